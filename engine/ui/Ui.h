#pragma once
// The UI module: screens as widget trees on canvases.
//
// Provides: Canvas (reference resolution, scale to the screen), RectTransform
// (anchors, pivot, position, size; y down), LayoutGroup, RectMask, Image
// (vector icon or plain colour, tint, fill amount), Text (FreeType glyph
// atlas, colour markup, wrap, best fit, CJK fallback), Button, Slider,
// PointerArea, hit testing, and UiSystem, which lays the canvases out,
// hands them the pointer and builds the 2D draw list. Every widget has a
// reflection table, so screens are content prefabs.
//
// Does not: draw (the renderer draws the list), animate (tweens move the
// objects), scroll lists, or take keyboard focus.
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Fonts.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Icon.h"
#include "engine/ui/Markup.h"
#include "engine/ui/UiSystem.h"
