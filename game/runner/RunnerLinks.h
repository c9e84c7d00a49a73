#pragma once
// The runner's components' calls into the track and the HUD page, defined
// with the hero's own in HeroLinks.cpp. Each one answers as if the other side
// had nothing to say when it is not there (a menu display, a test fixture).

#include "engine/core/Math.h"

namespace eng {
class GameObject;
}

namespace RunnerLinks {

// The run's HUD page is up.
bool MainGamePageExists();
// The camera rig's intro has ended: the page starts the run.
void StartMainGame();
// The page whose ground the hero's shadow is cast on, or null.
eng::GameObject* ShadowPage();
// The oldest piece still laid on the track, or null.
eng::GameObject* OldestPiece();
// The laid piece whose length covers depth z, or null.
eng::GameObject* PieceAt(float z);
// Whether ground is a bonus-road slope; if so, trapStarted says whether its trap has started.
bool IsSlope(eng::GameObject* ground, bool& trapStarted);
// The sky items' sparkle on a coin coming into view.
void PlayCoinEffect(eng::GameObject* coin);
// The sparkle of a coin or another pickup taken at `point`.
void PlayCoinPickupEffect(const eng::Vec3& point);
void PlayItemPickupEffect(const eng::Vec3& point);
// The HUD's coin counter shows coinPlayer.
void ShowCoinCount();

}  // namespace RunnerLinks
