#pragma once
// The run lifecycle's calls into parts of the game not built yet: each is a
// named function here, empty until its part lands, so that landing a part
// changes this file and the place it fills.
#include <string>

namespace FlowLinks {

// Power-ups: the hero's power-up models and the multiplier's share come off
// before a continue (HeroController.ResetItemUse).
void ResetItemUse();
// Missions and challenges: a new run's missions and word challenge.
void ResetMissions();
void ResetChallenge();
// Analytics: an event of the game's catalogue, by name.
void ReportEvent(const std::string& name);
// Screen manager: open the screen the end of a run chose ("highscore_menu", ...).
void LoadMenu(const std::string& screen);

}  // namespace FlowLinks
