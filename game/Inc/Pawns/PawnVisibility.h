// The sight helpers' shared values: how bright a body must be to be seen.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;

// The light (0..255) above which a body in a viewer's cone counts as seen,
// when the game class names no "VisibilityThreshold" of its own.
constexpr FLOAT PAWN_DEFAULT_VISIBILITY_THRESHOLD = 40.f;

// The game's visibility threshold: its float "VisibilityThreshold", else the default.
FLOAT appPawnVisibilityThreshold(AActor* Game);

// The angle in degrees whose cosine is Dot; dot products of unit vectors that
// land just outside -1..1 are taken as the nearest end.
FLOAT appSafeAcosDegrees(FLOAT Dot);
