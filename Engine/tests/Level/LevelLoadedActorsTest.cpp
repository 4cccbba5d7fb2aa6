// What the level's actors put right about themselves once a map is read.
#include "engine/Level/Actor.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace worldtest;

// A stored base chain that runs in a circle would never end a walk along it
// (standing checks, attached moves): post-load cuts the circle once, at the
// first of its actors to be post-loaded; chains with an end, and actors that
// only stand on a circle, keep their bases.
TEST(LevelLoadedActors, BaseChainsThatRunInACircleAreCutOnce)
{
	struct FCase
	{
		const char* What;
		std::vector<int> Bases; // Bases[i]: index of actor i's base, -1 none
		int Cut;                 // the actor that loses its base, -1 none
	};
	const FCase Cases[] = {
		{"no base", {-1}, -1},
		{"chain with an end", {1, 2, -1}, -1},
		{"on itself", {0}, 0},
		{"two in a circle", {1, 0}, 0},
		{"tail into a circle of three", {1, 2, 3, 1}, 1},
		{"long chain with an end", {1, 2, 3, 4, 5, -1}, -1},
	};
	for (const FCase& C : Cases)
	{
		std::vector<AActor*> Actors;
		for (size_t i = 0; i < C.Bases.size(); ++i) Actors.push_back(NewObject<AActor>());
		for (size_t i = 0; i < C.Bases.size(); ++i) Actors[i]->Base = C.Bases[i] < 0 ? nullptr : Actors[C.Bases[i]];
		for (AActor* A : Actors) A->PostLoad();
		for (size_t i = 0; i < C.Bases.size(); ++i)
		{
			AActor* Stored = C.Bases[i] < 0 ? nullptr : Actors[C.Bases[i]];
			EXPECT_EQ(static_cast<int>(i) == C.Cut ? nullptr : Stored, Actors[i]->Base) << C.What << ": actor " << i;
		}
		for (AActor* A : Actors) A->Base = nullptr;
		for (AActor* A : Actors) delete A;
	}
}
