#pragma once
// Whether an obstacle group or a pickup laid with its piece may show now:
// one rule for both, from the run state and where its front edge is.

// frontEdge: the depth of the object's nearest edge (a group's front, an
// item's own position). False: the caller hides it.
bool MayAppearOnTrack(float frontEdge);
