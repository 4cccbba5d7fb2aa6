// The share of an explosion's damage a victim takes, and the damage as the
// integer the victim's handler reads.
#pragma once

#include "core/Base/CoreTypes.h"

// Full up to the inner radius, then falling linearly, never below 0.01 inside
// the outer radius; distances below 1 count as 1. Radii that meet (or cross)
// give the full share instead of dividing by their difference.
FLOAT appBlastScale(FLOAT Distance, FLOAT InnerRadius, FLOAT OuterRadius);
// Scale times damage, saturated to the integer range and never negative.
INT appBlastDamage(FLOAT Scale, FLOAT Damage);
