#pragma once
// The track's one lane width: lane n (-1, 0, 1) has its middle at
// x = kLaneWidth * n. The piece expander lays obstacles and coins by it, the
// sky items follow it, and the hero's own lane step starts from it.
inline constexpr float kLaneWidth = 5.0f;
