#pragma once
// Track pieces are written compactly (content/pieces/<code>.json: lanes and
// distances of obstacles, coin lines and pickups); this turns one into the
// object tree a piece template has, for the content loader to build:
//
//   Terrain<code>   TerrainInformation
//     Road          the running surface (ZKT-Terrain); left out with
//                   "road": false, where the obstacles (the bonus road's
//                   tiles) are the surface and a dropped tile is a hole
//     Sides         SideLeft, SideRight: invisible walls along both road
//                   edges (ZKT-Barrier, BarrierInformation isWallLeft /
//                   isWallRight, neverDestroy): running into one is a side
//                   hit, a stumble and a bounce back
//     Displays      Obstacle<i>, Item<i>: shown whenever the piece is laid
//     Insteads      Obstacle<i>Instead, Item<i>Instead: their substitutes
//     CoinDisplays  CoinLine<i> / Coin<j>; a line with "arc" rises by that
//                   much half way along (coins over a jump); a line or a
//                   pickup with "high": true gets heightItem, shown only
//                   to a flying hero
//     CoinInsteads  substitutes that are coin lines
//     Props         Prop<i>: prefabs that ride with the piece and that the
//                   piece never hides or resets ("props": the tutorial hurdle)
//     Decor         the low walls seen where the sides are (only with
//                   "decor": true; hidden with reduced effects, the sides
//                   stay)
#include <string>

#include "engine/core/Reflect.h"

// `name` is the prefab name ("pieces/A01"); errors name its file and entry.
eng::Json ExpandPiece(const eng::Json& compact, const std::string& name);

// Lets eng::Content load "pieces/<code>" through ExpandPiece.
void RegisterPieceFormat();
