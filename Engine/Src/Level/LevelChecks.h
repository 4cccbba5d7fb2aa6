// What the level's moves share with its checks.
#pragma once

#include "core/Base/CoreTypes.h"

class UModel;
class AActor;
class ULevel;
struct FCheckResult;
struct FVector;

// Whether the surface of a model node lets water and channel-7 traces (and
// the fake-backdrop probe of a move) through: polygon flag 0x80 or surface flag 0x8.
UBOOL appModelSurfaceIsPassable(const UModel* Model, INT NodeIndex);

// Whether two actors overlap for the touch relation: a volume by its brush
// holding the other's cylinder, other actors by their cylinders (equal
// distances do not overlap); two brushes, or an actor and its level
// information, never do.
UBOOL appActorsOverlap(AActor* A, AActor* B);

// Records a hit for every ocean surface of the level's zones that the segment
// crosses strictly inside, at most Max of them; Time is the distance from
// Start in world units. Answers the number recorded.
INT appCollectWaterHits(ULevel& Level, const FVector& Start, const FVector& End, FCheckResult* Hits, INT Max);
