#pragma once
// The run state and the kinds of pickup / track item. Their numeric values
// are part of saved data and content, so the order is fixed.
#include "engine/core/Reflect.h"

enum class StatusGame {
    menu = 0,         // no run; menus are shown
    start = 1,        // the opening sequence of a run is playing
    play = 2,         // the hero runs and takes input
    pause = 3,        // declared only: pausing stops game time instead
    flyScene = 4,     // balloon flight over the track
    over = 5,         // crashed or left; the run is ending
    bonusEffect = 6,  // the bonus-road sequence is playing
    stop = 7          // stopped for good, no save-me offer
};
ENG_ENUM(StatusGame, "menu", "start", "play", "pause", "flyScene", "over", "bonusEffect", "stop")

enum class TypeItems {
    coin = 0,
    key = 1,
    sneaker = 2,
    magnet = 3,
    jetpack = 4,
    trampoline = 5,
    xpoint = 6,
    hoverboard = 7,
    scoreBooster = 8,
    headStart = 9,
    mysteryBox = 10,
    hoverbike = 11,
    balloon = 12,
    missions = 13,
    challenge = 14,
    nextGate = 15,
    roadBonus = 16,
    boxBonus = 17,
    startTunner = 18,
    endTunner = 19,
    WishingStone = 20
};
ENG_ENUM(TypeItems, "coin", "key", "sneaker", "magnet", "jetpack", "trampoline", "xpoint", "hoverboard",
         "scoreBooster", "headStart", "mysteryBox", "hoverbike", "balloon", "missions", "challenge", "nextGate",
         "roadBonus", "boxBonus", "startTunner", "endTunner", "WishingStone")
