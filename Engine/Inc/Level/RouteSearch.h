// Route search over the navigation points: the candidate list of start and
// goal nodes, and the weight functions a search can be run with.
#pragma once

#include "core/Base/CoreTypes.h"

class ANavigationPoint;
class APawn;

// A weight function: (point, pawn, best weight so far) -> the point's weight.
typedef FLOAT (*FRouteWeight)(ANavigationPoint* Point, APawn* Pawn, FLOAT BestWeight);

// 1 for a goal of the search, else 0.
FLOAT appRouteGoalWeight(ANavigationPoint* Point, APawn* Pawn, FLOAT BestWeight);
// A random value in 0..1, plus 1000 for a goal of the search.
FLOAT appRandomDestWeight(ANavigationPoint* Point, APawn* Pawn, FLOAT BestWeight);

// Up to 32 points, nearest first; a point goes before others of equal distance.
struct FNavCandidateList
{
	enum { CAPACITY = 32 };
	ANavigationPoint* Nodes[CAPACITY] = {};
	INT DistSq[CAPACITY] = {};
	INT Count = 0;

	void Insert(ANavigationPoint* Node, INT DistanceSquared);
};
