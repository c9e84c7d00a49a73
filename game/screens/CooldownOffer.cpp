/*
 * Runs a claim dialog from opening to its own destruction. Open creates it and calls
 * ShowMessageBox, which sets UpdateTime repeating; UpdateTime turns the age of the last claim into
 * allowClick and the bar's fill. An allowed click stamps the claim, names the grant in Modules and
 * goes through CallReward to Granted and Close. The base class does all of this and asks Kind()
 * for what varies, while each subclass keeps a THIS reference to its dialog.
 */
#include "game/screens/CooldownOffer.h"

#include "engine/core/ReflectTable.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Graphics.h"
#include "game/services/AllLanguages.h"
#include "game/state/GameClock.h"
#include "game/state/Modules.h"

namespace {

void SetText(const eng::Ref<eng::ui::Text>& label, const std::string& text) {
    if (eng::ui::Text* t = label.get()) t->text = text;
}

// The dialog's close clip is over by then.
constexpr float kCloseTime = 0.3f;

}  // namespace

void CooldownOffer::ShowMessageBox() {
    const Offer offer = Kind();
    SetText(textTitle, AllLanguages::Text(*offer.title));
    SetText(textInfo, AllLanguages::Text(*offer.info));
    // The full bar and the click text hold only until UpdateTime first runs. allowClick is not set
    // here, so a new dialog refuses claims until then.
    if (eng::ui::Image* bar = runProgress.get()) bar->fillAmount = 1;
    SetText(textStatus, AllLanguages::Text(AllLanguages::menuClickView));
    ShowStock();
    // Cancelled first, so showing the same dialog twice does not leave two timers running.
    CancelInvoke("UpdateTime");
    InvokeRepeating("UpdateTime", 0, 1);
}

void CooldownOffer::ShowStock() {
    if (const int* stock = Kind().stock) SetText(textNumMenu, std::to_string(*stock));
}

void CooldownOffer::UpdateTime() {
    const Offer offer = Kind();
    long long elapsed = GameClock::SecondsBetween(Modules::LoadOldDateTime(offer.record), GameClock::Now());
    if (elapsed < 0) {
        // The last claim lies in the future: the clock was set back or the
        // time zone moved. The cool-down starts over from now; what the
        // player owns is theirs whatever the clock says.
        eng::Log::Info("Cooldown ", offer.record, ": the last claim is ", -elapsed,
                       " s in the future, the cool-down starts over");
        Modules::SaveNewDateTime(offer.record);
        elapsed = 0;
    }
    // A cool-down of zero or less counts as complete, which also avoids dividing by zero. With 15
    // s, 6 s elapsed gives 0.4 and the claim stays shut; 15 s gives 1 and opens it.
    const float progress = secondsCooldown > 0 ? static_cast<float>(elapsed) / static_cast<float>(secondsCooldown) : 1;
    allowClick = progress >= 1;
    SetText(textStatus, AllLanguages::Text(allowClick ? AllLanguages::menuClickView : AllLanguages::menuPleaseWait));
    if (eng::ui::Image* bar = runProgress.get()) bar->fillAmount = allowClick ? 1 : std::clamp(progress, 0.0f, 1.0f);
    ShowStock();
}

void CooldownOffer::ButtonViewAdsClick() {
    Modules::PlayAudioClipFree(Modules::audioButton, false);
    // The dialog outlives Close by kCloseTime, so a second click in that gap must not claim again.
    if (!allowClick || closing_) return;
    const Offer offer = Kind();
    Modules::SaveNewDateTime(offer.record);   // the cool-down restarts with this claim
    Modules::itemBonusViewAds = offer.grant;
    // CallReward ignores calls while this is false, so it has to be set before the call below.
    adShowKey = true;
    // No video is asked for before this grant: the claim is the reward.
    CallReward(true);
}

// Clearing adShowKey first makes each claim pay at most once. With success false the claim is
// dropped and the dialog stays open, but the stamp already saved still restarts the cool-down.
void CooldownOffer::CallReward(bool success) {
    if (!adShowKey) return;
    adShowKey = false;
    if (!success) return;
    Modules::RewardKeysSkis();
    Granted();
}

// Reached from CallReward as well as from Key() or Skis(), so it may run twice for one dialog;
// Close tolerates that.
void CooldownOffer::Granted() {
    ShowStock();
    Close();
}

void CooldownOffer::ButtonCloseClick() {
    Modules::PlayAudioClipFree(Modules::audioButton, false);
    Close();
}

void CooldownOffer::Close() {
    // Stopping the timer keeps UpdateTime from setting allowClick again after it is cleared below.
    CancelInvoke("UpdateTime");
    if (closing_) return;
    closing_ = true;
    allowClick = false;
    if (eng::GameObject* box = messageBox.get())
        if (auto* animator = box->GetComponent<eng::Animator>()) animator->SetTrigger("TriClose");
    eng::Destroy(gameObject(), kCloseTime);
}

CooldownOffer* CooldownOffer::Open(const std::string& prefab) {
    try {
        eng::GameObject* tmpl = eng::Content::LoadPrefab(prefab);
        eng::GameObject* dialog = eng::World::Get().Instantiate(*tmpl);
        dialog->name = tmpl->name;
        dialog->SetActive(true);
        auto* offer = dialog->GetComponent<CooldownOffer>();
        // The instance is already in the scene by now, so it is destroyed before null is returned.
        if (!offer) {
            eng::Log::Error(prefab, ": the dialog has no CooldownKey or CooldownSkis");
            eng::Destroy(dialog);
            return nullptr;
        }
        offer->ShowMessageBox();
        return offer;
    } catch (const eng::ContentError& e) {
        eng::Log::Error(e.what());
        return nullptr;
    }
}

// ---- the free key ----

void CooldownKey::Start() { THIS = this; }

void CooldownKey::OnDestroy() {
    // A newer dialog may have taken THIS while this one was still closing; its reference must
    // survive.
    if (THIS.get() == this) THIS.reset();
}

void CooldownKey::Key() { Granted(); }

CooldownOffer::Offer CooldownKey::Kind() const {
    // The last entry points at the live counter, so ShowStock reads the current count each time.
    return {"GetKey", "Key", &AllLanguages::menuGetKeys, &AllLanguages::menuNoteKeys, &Modules::totalKey};
}

// ---- the free hoverboards ----

void CooldownSkis::Start() { THIS = this; }

void CooldownSkis::OnDestroy() {
    if (THIS.get() == this) THIS.reset();
}

void CooldownSkis::Skis() { Granted(); }

CooldownOffer::Offer CooldownSkis::Kind() const {
    return {"GetSkis", "Skis", &AllLanguages::menuGetHoverboard, &AllLanguages::menuNoteHoverboard, &Modules::totalSkis};
}

// Members shared by both dialogs are listed once here, and each class adds its own grant method.
#define COOLDOWN_FIELDS                                                                                   \
    ENG_FIELD(secondsCooldown), ENG_FIELD(runProgress), ENG_FIELD(textNumMenu), ENG_FIELD(messageBox),    \
        ENG_STATE(allowClick), ENG_FIELD(textTitle), ENG_FIELD(textInfo), ENG_FIELD(textStatus),         \
        ENG_STATE(adShowKey), ENG_METHOD(ShowMessageBox), ENG_METHOD(UpdateTime),                         \
        ENG_METHOD(ButtonViewAdsClick), ENG_METHOD(ButtonCloseClick), ENG_METHOD(CallReward)

ENG_REFLECT(CooldownKey, COOLDOWN_FIELDS, ENG_METHOD(Key))
ENG_REFLECT(CooldownSkis, COOLDOWN_FIELDS, ENG_METHOD(Skis))
