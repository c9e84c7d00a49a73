#pragma once
// The animation module.
//
// Provides: keyframed clips (content/anim/clips) with position, rotation
// and scale curves on the animated object and its children, "active"
// switches, and events that call a method by name; the legacy clip player
// (Animation: play by name, per-clip state, cross-fade, wrap modes); the
// state-machine Animator with its controller asset (content/anim/controllers:
// parameters, states, transitions on triggers, bools, numbers and exit
// time); tweens of position, rotation, scale and plain values with Penner
// easings (Tween).
// Does not: skinned meshes or bone weights (characters are rigid parts),
// animation layers or blend trees, root motion, curves on component
// fields, or physics-rate updates (players step once a frame).
#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/Tween.h"
