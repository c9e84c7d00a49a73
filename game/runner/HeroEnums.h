#pragma once
// The hero's motion state (also what the chaser replays) and the clip kinds
// it picks from. Numeric values are part of content and of the chaser's
// recordings, so the order is fixed.
#include "engine/core/Reflect.h"

enum class StatusHero {
    idle = 0,    // never set on the hero
    run = 1,
    jump = 2,
    down = 3,    // never set on the hero
    left = 4,    // never set on the hero
    right = 5,   // never set on the hero
    fall = 6,
    fallA = 7,   // crash to the front or back
    fallB = 8,   // crash into the side; also the stopped hero
    fallC = 9    // caught by the chaser
};
ENG_ENUM(StatusHero, "idle", "run", "jump", "down", "left", "right", "fall", "fallA", "fallB", "fallC")

// typeAniRun only holds the run variants runNormal..runJumper; mesAniRunNow
// holds the kind of the clip last started.
enum class TypeAniRun {
    none = 0,
    idleMenu = 1,
    runNormal = 2,
    runMagnet = 3,
    runSkis = 4,
    runSkisMagnet = 5,
    runRocket = 6,
    runRocketMagnet = 7,
    runCable = 8,
    runCableMagnet = 9,
    runJumper = 10,
    runBonus = 11,
    jumpNormal = 12,
    jumpPower = 13,
    jumpMagnet = 14,
    jumpMagnetPower = 15,
    jumpSkis = 16,
    jumpSkisPower = 17,
    jumpSkisMagnet = 18,
    jumpSkisMagnetPower = 19,
    fallNormal = 20,
    fallMagnet = 21,
    fallSkis = 22,
    fallSkisMagnet = 23,
    fallRocket = 24,
    fallCable = 25,
    fallJumper = 26,
    moveNormalLeft = 27,
    moveMagnetLeft = 28,
    moveSkisLeft = 29,
    moveSkisMagnetLeft = 30,
    moveRocketLeft = 31,
    moveRocketMagnetLeft = 32,
    moveCableLeft = 33,
    moveCableMagnetLeft = 34,
    moveNormalRight = 35,
    moveMagnetRight = 36,
    moveSkisRight = 37,
    moveSkisMagnetRight = 38,
    moveRocketRight = 39,
    moveRocketMagnetRight = 40,
    moveCableRight = 41,
    moveCableMagnetRight = 42,
    downNormal = 43,
    downMagnet = 44,
    downSkis = 45,
    downSkisMagnet = 46,
    callSkis = 47,
    balloonUp = 48,
    balloonDown = 49,
    balloonDriver = 50,
    seeSideLeft = 51,
    seeSideRight = 52,
    wallLeftSkis = 53,
    wallRightSkis = 54,
    wallLeftSkisMagnet = 55,
    wallRightSkisMagnet = 56,
    dieFront = 57,
    dieBack = 58,
    dieBackScene = 59,   // never started
    dieCatch = 60
};
ENG_ENUM(TypeAniRun, "none", "idleMenu", "runNormal", "runMagnet", "runSkis", "runSkisMagnet", "runRocket",
         "runRocketMagnet", "runCable", "runCableMagnet", "runJumper", "runBonus", "jumpNormal", "jumpPower",
         "jumpMagnet", "jumpMagnetPower", "jumpSkis", "jumpSkisPower", "jumpSkisMagnet", "jumpSkisMagnetPower",
         "fallNormal", "fallMagnet", "fallSkis", "fallSkisMagnet", "fallRocket", "fallCable", "fallJumper",
         "moveNormalLeft", "moveMagnetLeft", "moveSkisLeft", "moveSkisMagnetLeft", "moveRocketLeft",
         "moveRocketMagnetLeft", "moveCableLeft", "moveCableMagnetLeft", "moveNormalRight", "moveMagnetRight",
         "moveSkisRight", "moveSkisMagnetRight", "moveRocketRight", "moveRocketMagnetRight", "moveCableRight",
         "moveCableMagnetRight", "downNormal", "downMagnet", "downSkis", "downSkisMagnet", "callSkis", "balloonUp",
         "balloonDown", "balloonDriver", "seeSideLeft", "seeSideRight", "wallLeftSkis", "wallRightSkis",
         "wallLeftSkisMagnet", "wallRightSkisMagnet", "dieFront", "dieBack", "dieBackScene", "dieCatch")
