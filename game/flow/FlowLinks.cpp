// The run lifecycle's calls into parts not built yet (see FlowLinks.h).
// Each body says which part fills it.
#include "game/flow/FlowLinks.h"

#include "game/runner/HeroController.h"

namespace FlowLinks {

void ResetItemUse() {
    // The flags themselves are cleared by the continue.
    if (auto hero = HeroController::instance) hero->ResetItemUse();
}

void ResetMissions() {
    // Missions and challenges: Modules.ResetMissions.
}

void ResetChallenge() {
    // Missions and challenges: Modules.ResetChallenge.
}

void ReportEvent(const std::string&) {
    // Analytics: the façade's event.
}

void LoadMenu(const std::string&) {
    // Screen manager: MenuManager.instance.LoadMenu(the MenuState of that
    // name); without it nothing opens.
}

}  // namespace FlowLinks
