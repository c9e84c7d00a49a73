// The two-line banner the HUD shows when the bonus road turns forward. The
// banner is scene content (Modules::panelTextEffectBonus): its child 1 holds
// the upper line (child 0) and the lower line (child 1), and its clip
// "TextEffectBonusRoadRun" pops it in and hides it again at its end.
#include <string>

#include "engine/anim/Animation.h"
#include "engine/core/Log.h"
#include "engine/ui/Graphics.h"
#include "game/services/AllLanguages.h"
#include "game/state/Modules.h"

namespace {

// The end colour of the lines' gradient; our texts have one colour, so it is theirs.
constexpr eng::Vec4 kBonusLineColor{1.0f, 150.0f / 255.0f, 0.0f, 1.0f};

eng::WarnOnce& Warn() {
    static eng::WarnOnce warn;
    return warn;
}

void SetLine(eng::GameObject* holder, int index, const std::vector<std::string>& texts) {
    eng::GameObject* line = holder && index < holder->childCount() ? holder->GetChild(index) : nullptr;
    auto* text = line ? line->GetComponent<eng::ui::Text>() : nullptr;
    if (!text) {
        Warn().Warn("line" + std::to_string(index), "ShowMessageBonusRoad: the banner has no text at child 1/",
                    index, ", that line is left out");
        return;
    }
    text->text = AllLanguages::Text(texts);
    text->color = kBonusLineColor;
}

}  // namespace

void Modules::ShowMessageBonusRoad(int typeMessage) {
    if (typeMessage != 2) {
        // The track only ever asks for the bonus-road kind.
        Warn().Warn("kind", "ShowMessageBonusRoad: no banner of kind ", typeMessage);
        return;
    }
    oldTypeMessage = typeMessage;
    eng::GameObject* panel = panelTextEffectBonus.get();
    if (!panel) {
        Warn().Warn("panel", "ShowMessageBonusRoad: no panelTextEffectBonus, the bonus-road banner is skipped");
        return;
    }
    panel->SetActive(true);
    eng::GameObject* lines = panel->childCount() > 1 ? panel->GetChild(1) : nullptr;
    SetLine(lines, 0, AllLanguages::playBonus);
    SetLine(lines, 1, AllLanguages::playRoad);

    static const std::string kRun = "TextEffectBonusRoadRun";
    auto* animation = panel->GetComponent<eng::Animation>();
    eng::AnimationState* run = animation ? animation->GetState(kRun) : nullptr;
    if (run) {
        // From the start, also when the banner is still showing from the last call.
        animation->Stop();
        run->time = 0;
        animation->Play(kRun);
    } else {
        Warn().Warn("clip", "ShowMessageBonusRoad: '", panel->Path(), "' has no clip ", kRun,
                    ", the banner stays until the run is reset");
    }
}
