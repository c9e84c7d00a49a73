#include "game/runner/AppearRule.h"

#include "game/state/GameConstants.h"
#include "game/state/Modules.h"

bool MayAppearOnTrack(float frontEdge) {
    // Nothing in the tutorial: its own hurdles teach the moves.
    if (!GameConstants::TutorialDone()) return false;
    switch (Modules::statusGame) {
        case StatusGame::play:
            return true;
        case StatusGame::bonusEffect:
            if (Modules::useBonus) return true;
            [[fallthrough]];
        case StatusGame::menu:
        case StatusGame::start:
        case StatusGame::flyScene:
            // Nothing may appear right in front of a hero who is not running yet.
            return frontEdge > Modules::rangeTakeOff;
        default:
            return false;
    }
}
