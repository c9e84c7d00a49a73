// The small helpers of the game state store that every component shares:
// the in-run consumable buttons, sounds, step counts, child lookup, layers.
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "game/state/Modules.h"

// ---- in-run consumable buttons ---------------------------------------------------------------

void Modules::DisableBuyPanels() {
    // Acts only while useBonus is true, so the flag must be set before this call. enableBuyPanels
    // needs the opposite and must come after the flag is cleared.
    if (!useBonus) return;
    eng::GameObject* contain = containButtonBuy.get();
    if (!contain) return;
    for (int i = 0; i < contain->childCount(); ++i)
        if (auto* animator = contain->GetChild(i)->GetComponent<eng::Animator>()) animator->SetTrigger("TriClose");
    contain->SetActive(false);
}

void Modules::enableBuyPanels() {
    if (useBonus) return;
    eng::GameObject* contain = containButtonBuy.get();
    if (!contain) return;
    // The container is shown even when nothing is in stock; the loop then opens only the buttons
    // the player can use.
    contain->SetActive(true);
    // Seam: ButtonItemBuy.codeItem of the shop's buy button; the copies carry
    // their item code as their name until it exists.
    for (int i = 0; i < contain->childCount(); ++i) {
        eng::GameObject* button = contain->GetChild(i);
        // Names are compared exactly, so a renamed button never opens. Each is paired with its own
        // stock count, and one item is enough.
        const bool stocked = (button->name == "headStart" && totalHeadStart >= 1) ||
                             (button->name == "scoreBooster" && totalScoreBooster >= 1) ||
                             (button->name == "hoveboard" && totalSkis >= 1);
        if (!stocked) continue;
        if (auto* animator = button->GetComponent<eng::Animator>()) animator->SetTrigger("TriOpen");
    }
}

// ---- sounds ----------------------------------------------------------------------------------

void Modules::PlayAudioClipFree(const eng::Ref<eng::AudioClip>& audio, bool typeCoin) {
    eng::AudioClip* clip = audio.get();
    if (!clip || volumeAction < 1) return;

    const float now = static_cast<float>(eng::Time::time);
    if (typeCoin) {
        // Returns before the pitch and oldTime are touched, so a coin dropped by the 0.1 s limit
        // doesn't advance the run.
        if (now - oldTimePlayCoin < 0.1f) return;
        // An oldTime of 0 means no coin has sounded yet. Coins less than 0.5 s apart climb from
        // 0.75 through 0.79, 0.83, 0.87 and 0.91 to the 0.95 cap; a longer gap starts again at
        // 0.75.
        if (oldTime == 0) {
            pitchCoin = minPitchCoin;
        } else if (now - oldTime < 0.5f) {
            pitchCoin += numChangePith;
            if (pitchCoin > maxPitchCoin) pitchCoin = maxPitchCoin;
        } else {
            pitchCoin = minPitchCoin;
        }
        oldTime = now;
    }

    eng::AudioSource* player = nullptr;
    eng::AudioSource* firstLive = nullptr;
    // Takes the first idle player in list order and skips dead references. firstLive is kept as
    // the fallback when every live player is busy.
    for (const auto& ref : audioSource) {
        eng::AudioSource* s = ref.get();
        if (!s) continue;
        if (!firstLive) firstLive = s;
        if (!s->IsPlaying()) {
            player = s;
            break;
        }
    }
    if (!player) player = firstLive;   // all busy: the oldest slot is cut off
    if (!player) return;

    player->SetClip(clip);
    if (typeCoin) {
        player->pitch = pitchCoin;
        oldTimePlayCoin = now;
    } else {
        // The players are shared, so without this reset a plain sound would inherit the pitch of
        // the last coin played on the same one.
        player->pitch = 1.0f;
    }
    player->Play();
}

void Modules::PlayAudioClipLoop(const eng::Ref<eng::AudioClip>& audio, eng::GameObject* tran) {
    eng::AudioClip* clip = audio.get();
    if (!clip || !tran) return;
    auto* player = tran->GetComponent<eng::AudioSource>();
    // An existing player is reused, so a second call on the same object replaces its loop instead
    // of layering another over it.
    if (!player) player = tran->AddComponent<eng::AudioSource>();
    player->SetClip(clip);
    // The setting is copied at this moment. At 0 the loop still starts, but silently, whereas
    // PlayAudioClipFree returns without playing.
    player->volume = static_cast<float>(volumeBackground);
    player->loop = true;
    player->Play();
}

// ---- helpers ---------------------------------------------------------------------------------

int Modules::SecondsToTimePerFrame(float seconds) {
    // Written as a negation so that NaN gives 0 steps too, like zero and negative times.
    if (!(seconds > 0)) return 0;
    // The tolerance keeps float noise from adding a step: 0.3 s is 15 steps
    // of 0.02 s, not 16, although 0.3f / 0.02f is a hair above 15.
    const double steps = static_cast<double>(seconds) / static_cast<double>(eng::Time::fixedDeltaTime);
    // With 0.02 s steps, 0.05 s is 2.5 steps and becomes 3.
    return static_cast<int>(std::ceil(steps - 1e-4));
}

eng::GameObject* Modules::GetChildObject(eng::GameObject* obj, const std::string& name) {
    if (!obj) return nullptr;
    for (int i = 0; i < obj->childCount(); ++i) {
        eng::GameObject* child = obj->GetChild(i);
        // obj itself is not tested. A child's whole subtree is searched before its next sibling,
        // so a deep match under the first child wins over a direct second child.
        if (child->name == name) return child;
        if (child->childCount() > 0)
            if (eng::GameObject* found = GetChildObject(child, name)) return found;
    }
    return nullptr;
}

void Modules::SetLayer(eng::GameObject* parent, const std::string& layerName, bool includeChildren) {
    if (!parent) return;
    const int layer = eng::Layers::NameToLayer(layerName);
    // Checked before anything is written, so an unknown name leaves the object and its whole
    // subtree unchanged.
    if (layer < 0) {
        eng::Log::Error("SetLayer: no layer named \"", layerName, "\" (object '", parent->Path(), "'), left as it is");
        return;
    }
    parent->layer = layer;
    if (!includeChildren) return;
    // Passing true carries the layer down to every depth, overwriting layers the descendants had
    // of their own.
    for (int i = 0; i < parent->childCount(); ++i) SetLayer(parent->GetChild(i), layerName, true);
}
