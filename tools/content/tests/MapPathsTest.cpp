// The first map's navigation points as the game loads them: the patrol's path
// nodes and the player start in the level's list, with reach specs between
// the nodes of room B that the route search follows.
#include "FirstMapPlay.h"
#include "MapCoop.h"
#include "MapNpcs.h"

#include "engine/Level/NavigationPoint.h"
#include "engine/Level/ReachPath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

class FirstMapPathsTest : public firstmapplay::FirstMapPlayTest
{
};

TEST_F(FirstMapPathsTest, RoomBsPathNodesAreListedAndRoutesRunOverTheirSpecsBetweenThePatrolStops)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	ASSERT_NE(nullptr, Map.Npc);
	ALevelInfo* Info = Map.Level->GetLevelInfo();
	ASSERT_NE(nullptr, Info->FirstNavPoint);

	// Every navigation point of the actor list is in the level's chain, once.
	std::vector<ANavigationPoint*> Listed;
	for (ANavigationPoint* N = Info->FirstNavPoint; N && Listed.size() < 100; N = N->NextNavPoint) Listed.push_back(N);
	std::vector<ANavigationPoint*> InActors;
	for (AActor* A : Map.Level->Actors)
		if (A && A->IsA(ANavigationPoint::StaticClass())) InActors.push_back(static_cast<ANavigationPoint*>(A));
	ASSERT_EQ(InActors.size(), Listed.size());
	for (ANavigationPoint* N : InActors) EXPECT_EQ(1, std::count(Listed.begin(), Listed.end(), N)) << enginetest::Narrow(N->GetName());

	// A path node at each patrol stop, each with a walking way on that fits the scout's size.
	std::vector<ANavigationPoint*> Stops;
	for (const FirstMap::FPatrolStop& Stop : FirstMap::PatrolStops)
	{
		ANavigationPoint* Nearest = nullptr;
		for (ANavigationPoint* N : Listed)
			if (N->IsA(APathNode::StaticClass()) && (N->Location - Stop.Location).Size2D() < 1.f) Nearest = N;
		ASSERT_NE(nullptr, Nearest) << "no path node at a patrol stop";
		Stops.push_back(Nearest);
		ASSERT_GT(Nearest->OutPaths.Num(), 0) << "every patrol stop has a way on";
		for (UReachSpec* S : Nearest->OutPaths)
		{
			ASSERT_NE(S, nullptr);
			EXPECT_EQ(S->Start, Nearest);
			ASSERT_NE(S->End, nullptr);
			EXPECT_NE(S->ReachFlags & R_WALK, 0);
			EXPECT_EQ(S->CollisionRadius, 36);
			EXPECT_EQ(S->CollisionHeight, 88);
		}
	}

	// A walker of the guard's size finds a route from each stop to the next and to the opposite one.
	// The guard walks the navigation mesh and carries no walking reach bit of its own; the
	// game's load hands every actor the level information, whose chain the search resets.
	APawn* Walker = Map.Npc;
	Walker->PawnFlags |= PF_CanWalk;
	Walker->LevelInfo = Info;
	ASSERT_LE(Walker->CollisionRadius, 36.f);
	ASSERT_LE(Walker->CollisionHeight, 88.f);
	for (size_t i = 0; i < Stops.size(); ++i)
		for (size_t Ahead : {size_t(1), size_t(2)})
		{
			ANavigationPoint* To = Stops[(i + Ahead) % Stops.size()];
			const INT Cost = Walker->RouteCostBetween(Stops[i], To);
			EXPECT_GE(Cost, static_cast<INT>((To->Location - Stops[i]->Location).Size())) << i << " to " << Ahead << " ahead";
			EXPECT_LT(Cost, NAV_NoRouteCost) << i;
		}
}

class FirstMapPathsBuiltTest : public firstmapplay::FirstMapBuiltTest
{
};

// The co-operative map's partner start comes after the paths are built: it still joins the chain.
TEST_F(FirstMapPathsBuiltTest, TheCoopMapsPartnerStartJoinsTheNavigationPoints)
{
	FString Error;
	ASSERT_TRUE(appMakeFirstMapCoop(Level, Error)) << enginetest::Narrow(Error);
	INT Listed = 0, Starts = 0;
	for (ANavigationPoint* N = Level->GetLevelInfo()->FirstNavPoint; N && Listed < 100; N = N->NextNavPoint, ++Listed)
		Starts += N->IsA(APlayerStart::StaticClass());
	INT InActors = 0;
	for (AActor* A : Level->Actors) InActors += A && A->IsA(ANavigationPoint::StaticClass());
	EXPECT_EQ(InActors, Listed);
	EXPECT_EQ(2, Starts);
}
