// Where the navigation mesh gives no way, the walk follows the route over the
// level's navigation points step by step, and fails when they give none.
#include "WalkWorld.h"

namespace
{
	using walktest::WalkTest;

	// The NPC starts at (150, 350); the destination lies east, the route bends north.
	const FVector RouteGoal(1050.f, 350.f, 87.5f);
	const FVector RouteBend(600.f, 650.f, 87.5f);

	TEST_F(WalkTest, WhereTheMeshGivesNoWayTheWalkFollowsTheRouteOverTheNavigationPoints)
	{
		const struct
		{
			const char* Name;
			UBOOL bMesh;
		} Cases[] = {
			{ "no mesh", 0 },
			// A gap in the mesh across the floor: the route leads over it (a plank the mesh leaves out).
			{ "no corridor joins the floors", 1 },
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			Npc->Location = FVector(150.f, 350.f, 87.5f);
			Track.clear();
			if (C.bMesh) UseMesh(12, 7, {{6, 0}, {6, 1}, {6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 6}});
			Host.bRoute = 1;
			Host.Route = { RouteBend, RouteGoal };
			Host.RouteSearches = 0;
			MoveTo(RouteGoal);
			const INT Frames = RunUntilReport(900);
			ASSERT_GT(Frames, 0) << "the walk never ended";
			EXPECT_EQ(Host.Reports.back().Code, GEV_GoalSucceeded);
			EXPECT_LT((Npc->Location - RouteGoal).Size2D(), Npc->CollisionRadius);
			EXPECT_LE(ClosestApproach(RouteBend, RouteBend), Npc->CollisionRadius) << "the pawn went by the route's bend";
			EXPECT_EQ(Host.RouteSearches, 2u) << "one search at the start, one at the bend";
		}
	}

	TEST_F(WalkTest, AWalkWithNoWayOverMeshOrPointsFailsRatherThanArrives)
	{
		struct FCase
		{
			const char* Name;
			UBOOL bMesh, bRoute;
			std::vector<FVector> Route;
		} const Cases[] = {
			{ "no mesh and no points", 0, 0, {} },
			{ "no mesh, the points give no way", 0, 1, {} },
			{ "the points lose the way at the bend", 0, 1, { RouteBend } },
		};
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			Npc->Location = FVector(150.f, 350.f, 87.5f);
			Host.bRoute = C.bRoute;
			Host.Route = C.Route;
			Host.RouteSearches = 0;
			MoveTo(RouteGoal);
			ASSERT_GT(RunUntilReport(900), 0);
			EXPECT_EQ(Host.Reports.back().Code, GEV_GoalFailed);
			EXPECT_GT((Npc->Location - RouteGoal).Size2D(), 300.f);
		}
	}

	TEST_F(WalkTest, TheRouteWaitsForTheSearchTurn)
	{
		Host.bRoute = 1;
		Host.Route = { RouteBend, RouteGoal };
		Host.bSearchTurn = 0;
		MoveTo(RouteGoal);
		for (INT i = 0; i < 5; ++i) Step();
		EXPECT_EQ(Host.RouteSearches, 0u);
		EXPECT_EQ(Npc->Location, FVector(150.f, 350.f, 87.5f)) << "no step without a route";
		Host.bSearchTurn = 1;
		Step();
		EXPECT_EQ(Host.RouteSearches, 1u);
		EXPECT_NE(Npc->Location, FVector(150.f, 350.f, 87.5f));
	}
}
