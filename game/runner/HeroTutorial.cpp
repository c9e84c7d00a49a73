// The swipe guide of the first run: one step at a time, each unlocked by
// doing the swipe it shows.
#include "engine/ui/Graphics.h"
#include "game/runner/HeroController.h"
#include "game/services/AllLanguages.h"
#include "game/runner/TutorialTriggerScript.h"
#include "game/state/GameConstants.h"
#include "game/state/Modules.h"

namespace {

// A null root gives null, so lookups can be chained and only the last result needs a test.
eng::GameObject* FindUnder(eng::GameObject* root, const std::string& name) {
    return root ? Modules::GetChildObject(root, name) : nullptr;
}

}  // namespace

// Without a panel this returns before the switch, so neither DisableControls nor the step 3
// trigger is touched. A missing text or arrow costs only that part, and the step itself still
// runs.
void HeroController::SetTutorialState() {
    eng::GameObject* panel = Modules::panelGameGuide.get();
    if (!panel) {
        warn_.Warn("panelGameGuide", "HeroController on '", gameObject()->Path(),
                   "': no panelGameGuide registered, the tutorial guide is skipped");
        return;
    }
    eng::GameObject* text = FindUnder(panel, "TextGuide");
    eng::GameObject* arrow = FindUnder(panel, "ArrowGuide");
    if (!text)
        warn_.Warn("TextGuide", "guide panel '", panel->Path(), "' has no \"TextGuide\", its text is left as it is");
    if (!arrow)
        warn_.Warn("ArrowGuide", "guide panel '", panel->Path(), "' has no \"ArrowGuide\", its arrow is left as it is");

    // One arrow picture serves four directions by turning around z: 0 is the left swipe, 180 the
    // right one.
    auto show = [arrow, text](float arrowAngle, const std::vector<std::string>& guide) {
        if (arrow) arrow->SetLocalEulerAngles(eng::Vec3{0, 0, arrowAngle});
        if (auto* label = text ? text->GetComponent<eng::ui::Text>() : nullptr) label->text = AllLanguages::Text(guide);
    };

    const int step = CurrentTutorialStep();
    switch (step) {
        case 0:   // SWIPE_LEFT
            DisableControls = false;
            show(0, AllLanguages::playSwipeLeft);
            break;
        case 1:   // SWIPE_RIGHT
            DisableControls = false;
            show(180, AllLanguages::playSwipeRight);
            break;
        case 2:   // SWIPE_UP
            DisableControls = false;
            show(270, AllLanguages::playSwipeUp);
            break;
        case 3:   // SWIPE_DOWN: the trigger stops the world in front of the hero
            DisableControls = true;
            show(90, AllLanguages::playSwipeDown);
            // Text and arrow are filled in first, so the hidden panel already holds the right
            // guide when it is shown again.
            panel->SetActive(false);
            if (auto trigger = TutorialTriggerScript::instance) trigger->OnThis();
            break;
        case 4:   // HOVER_BOARD
            ShowHoverboardTutorial();
            // UpdateTutorialStep has just switched the panel on, so a step that does not use it
            // has to switch it off again.
            panel->SetActive(false);
            break;
        default:
            warn_.Warn("step" + std::to_string(Modules::stepGuide), "HeroController: tutorial step ",
                       Modules::stepGuide, " has no guide, skipped");
            break;
    }
}

// The panel goes on before SetTutorialState runs, because steps 3 and 4 hide it again and must
// have the last word. Going from 2 to 3, for instance, turns the panel on, fills it with the down
// swipe and hides it.
void HeroController::UpdateTutorialStep() {
    if (GameConstants::TutorialDone()) return;
    if (eng::GameObject* panel = Modules::panelGameGuide.get()) panel->SetActive(true);
    Modules::stepGuide += 1;
    // Steps 0 to 4 have a guide, so reaching 5 ends the tutorial.
    if (Modules::stepGuide >= 5) RemoveGuide();
    else SetTutorialState();
}

// The guard at the top keeps a finished tutorial from being reported again.
void HeroController::RemoveGuide() {
    if (GameConstants::TutorialDone()) return;
    GameConstants::Set_TutorialValue(1);
    AllowHoverbike(true);
    ReportTutorialEnded();
    ShowPauseButton(true);
    if (eng::GameObject* panel = Modules::panelGameGuide.get()) panel->SetActive(false);
}

// A missing panel, arrow, icon or image all end in the same warning, since FindUnder passes null
// along. Only the image component is switched, so the icon object stays active.
void HeroController::SetGuideIconEnabled(bool enabled) {
    eng::GameObject* arrow = FindUnder(Modules::panelGameGuide.get(), "ArrowGuide");
    eng::GameObject* icon = FindUnder(arrow, "Icon");
    auto* image = icon ? icon->GetComponent<eng::ui::Image>() : nullptr;
    if (!image) {
        warn_.Warn("Icon", "guide panel: no image \"Icon\" under \"ArrowGuide\", left as it is");
        return;
    }
    image->SetEnabled(enabled);
}
