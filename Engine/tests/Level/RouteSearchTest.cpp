// Route search over navigation points: costs over random grids against a
// plain shortest-path search, the candidate list's order, the crouch cost,
// blocked and scripted-cost points, the stored route and reach-spec pruning.
#include "ActorTestFixtures.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/ReachPath.h"
#include "engine/Level/RouteSearch.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <queue>
#include <random>
#include <vector>

namespace
{
	// The level, pawn and controller shared by the route tests, with path nodes that a test places
	// and links by hand. Pawn and controller point at each other, since one runs the search and
	// the other stores the route. The constructor also changes APawn's default object, which
	// belongs to the class and outlives this world, so the destructor has to put the old height
	// back or later tests in the same process would run with 78.
	struct FRouteWorld : FActorWorld
	{
		APawn* Pawn;
		AController* Controller;
		std::vector<APathNode*> Nodes;
		FLOAT OldDefaultHeight;

		FRouteWorld()
		{
			Pawn = Spawn<APawn>();
			Controller = Spawn<AController>();
			Pawn->Controller = Controller;
			Controller->Pawn = Pawn;
			Pawn->CollisionRadius = 34.f;
			Pawn->CollisionHeight = 78.f;
			Pawn->CrouchRadius = 34.f;
			Pawn->CrouchHeight = 50.f;
			Pawn->MaxFallSpeed = 1200.f;
			Pawn->PawnFlags |= PF_CanWalk;
			// Paths below the class's standing height cost the crouch factor.
			APawn* Defaults = static_cast<APawn*>(APawn::StaticClass()->GetDefaultObject());
			OldDefaultHeight = Defaults->CollisionHeight;
			Defaults->CollisionHeight = 78.f;
		}
		~FRouteWorld() { static_cast<APawn*>(APawn::StaticClass()->GetDefaultObject())->CollisionHeight = OldDefaultHeight; }

		// Appends to the level's singly linked list: the first node becomes Info->FirstNavPoint
		// and a later one hangs off the current tail. Nodes keeps the same creation order, which
		// the grid test relies on to find a node by its coordinates.
		APathNode* Node(const FVector& Where)
		{
			APathNode* N = Spawn<APathNode>(Where);
			N->CollisionRadius = 40.f;
			N->CollisionHeight = 40.f;
			if (!Nodes.empty()) Nodes.back()->NextNavPoint = N;
			else Info->FirstNavPoint = N;
			Nodes.push_back(N);
			return N;
		}
		// Makes a one-way connection: the spec goes into From's OutPaths and To is not touched, so
		// a two-way path takes two calls. The defaults describe a passage that the standing pawn,
		// radius 34 and height 78, walks through without crouching.
		UReachSpec* Link(ANavigationPoint* From, ANavigationPoint* To, INT Distance, INT Radius = 40, INT Height = 90, INT Flags = R_WALK)
		{
			UReachSpec* S = ConstructObject<UReachSpec>(UReachSpec::StaticClass(), GTransientPackage);
			S->Start = From;
			S->End = To;
			S->Distance = Distance;
			S->CollisionRadius = Radius;
			S->CollisionHeight = Height;
			S->ReachFlags = Flags;
			From->OutPaths.AddItem(S);
			return S;
		}
	};

	// The cost rule of the search, applied by a plain priority-queue search.
	INT Dijkstra(const FRouteWorld& W, ANavigationPoint* Start, ANavigationPoint* Goal)
	{
		const APawn& P = *W.Pawn;
		const INT MoveFlags = W.Pawn->GetReachFlags();
		std::map<ANavigationPoint*, INT> Cost;
		using FEntry = std::pair<INT, INT>;
		// Queue entries carry a node's index instead of its pointer, so entries of equal cost are
		// ordered by creation and not by memory address.
		std::map<ANavigationPoint*, INT> IndexOf;
		for (size_t i = 0; i < W.Nodes.size(); ++i) IndexOf[W.Nodes[i]] = static_cast<INT>(i);
		std::priority_queue<FEntry, std::vector<FEntry>, std::greater<FEntry>> Open;
		Cost[Start] = 0;
		Open.push({0, IndexOf[Start]});
		while (!Open.empty())
		{
			const auto [C, I] = Open.top();
			Open.pop();
			ANavigationPoint* N = W.Nodes[I];
			// A node is pushed again when a cheaper way to it turns up. The older entry stays in
			// the queue and is recognised here because its cost no longer matches the best known
			// one.
			if (C != Cost[N]) continue;
			// The goal is tested before the blocked flag, so a blocked goal can still be reached,
			// while a blocked node on the way is not expanded.
			if (N == Goal) return C;
			if (N->HasNavFlag(NPF_Blocked)) continue;
			for (INT s = 0; s < N->OutPaths.Num(); ++s)
			{
				const UReachSpec* R = N->OutPaths(s);
				// A pawn that can crouch is measured by its crouched cylinder, 34 by 50, which
				// fits a path 60 high. The standing height of 78 does not.
				const FLOAT Radius = P.bCrouchCapable ? P.CrouchRadius : P.CollisionRadius;
				const FLOAT Height = P.bCrouchCapable ? P.CrouchHeight : P.CollisionHeight;
				if (!R->Supports(static_cast<INT>(Radius), static_cast<INT>(Height), MoveFlags, static_cast<INT>(P.MaxFallSpeed))) continue;
				// From height 78 up, a step costs the distance plus the entry cost of the node it
				// leads to. Below that the distance is scaled first: 300 at a crouch scale of 0.5
				// becomes 660, and an entry cost of 50 makes it 710. The sum is formed in floats
				// and truncated once at the end; the test compares costs exactly, so another order
				// of rounding could put it off by one.
				const INT Step = R->CollisionHeight >= 78 ? R->End->FixedCost + R->Distance
					: static_cast<INT>(static_cast<FLOAT>(R->Distance) * (1.1f / P.CrouchCostScale) + static_cast<FLOAT>(R->End->FixedCost));
				const INT New = C + Step;
				auto Known = Cost.find(R->End);
				if (Known != Cost.end() && Known->second <= New) continue;
				Cost[R->End] = New;
				Open.push({New, IndexOf[R->End]});
			}
		}
		// Zero means no route. A start equal to the goal would give zero as well, so the caller
		// skips such pairs.
		return 0;
	}
}

TEST(RouteSearch, CostsOverRandomGridsEqualAPlainShortestPathSearch)
{
	// MissingLinks is the chance that one direction of a neighbour link is left out. Seed drives
	// the random draws and also decides whether the pawn can crouch.
	struct FCase { INT Side; FLOAT MissingLinks; DWORD Seed; };
	const FCase Cases[] = {{6, 0.1f, 1u}, {12, 0.25f, 2u}, {20, 0.15f, 3u}, {25, 0.35f, 4u}};
	for (const FCase& Case : Cases)
	{
		FRouteWorld W;
		// One generator feeds the grid, the links and the queries, so adding, removing or moving a
		// draw changes what comes after it for that seed.
		std::mt19937 Random(Case.Seed);
		std::uniform_real_distribution<FLOAT> Unit(0.f, 1.f);
		std::uniform_int_distribution<INT> Extra(0, 400), Fixed(0, 150);
		for (INT y = 0; y < Case.Side; ++y)
			for (INT x = 0; x < Case.Side; ++x)
			{
				APathNode* N = W.Node(FVector(x * 300.f, y * 300.f, 40.f));
				if (Unit(Random) < 0.2f) N->FixedCost = Fixed(Random);
				if (Unit(Random) < 0.03f) N->NavFlags |= NPF_Blocked;
			}
		// Relies on the nodes being created row by row: with Side 6, At(2, 1) is Nodes[8].
		auto At = [&](INT x, INT y) { return W.Nodes[y * Case.Side + x]; };
		for (INT y = 0; y < Case.Side; ++y)
			for (INT x = 0; x < Case.Side; ++x)
				for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{-1, 1}})
				{
					// The four offsets cover all eight neighbours without meeting a pair twice,
					// because the other four are the same pairs seen from the far node. Both
					// directions are then drawn separately, so a pair may be joined one way.
					const INT nx = x + dx, ny = y + dy;
					if (nx < 0 || ny < 0 || nx >= Case.Side || ny >= Case.Side) continue;
					for (INT Dir = 0; Dir < 2; ++Dir)
					{
						if (Unit(Random) < Case.MissingLinks) continue;
						ANavigationPoint* From = Dir ? At(nx, ny) : At(x, y);
						ANavigationPoint* To = Dir ? At(x, y) : At(nx, ny);
						// Up to 400 is added to the straight distance of 300 or 424, so a direct
						// link can cost more than a detour and the cheapest route is not simply
						// the one with the fewest hops.
						const INT Distance = static_cast<INT>((To->Location - From->Location).Size()) + Extra(Random);
						const FLOAT Kind = Unit(Random);
						if (Kind < 0.1f) W.Link(From, To, Distance, 40, 60);             // low: crouch cost
						else if (Kind < 0.15f) W.Link(From, To, Distance, 20);           // too narrow
						else if (Kind < 0.2f) W.Link(From, To, Distance, 40, 90, 0x2);   // a move the pawn lacks
						else W.Link(From, To, Distance);
					}
				}
		// The scale falls between 0.5 and 1.5, so the factor on a low path's distance runs from
		// 1.1 / 0.5 = 2.2 down to about 0.73.
		W.Pawn->CrouchCostScale = 0.5f + Unit(Random);
		// A pawn that can crouch takes the low paths too, at their higher cost.
		W.Pawn->bCrouchCapable = Case.Seed % 2;
		std::uniform_int_distribution<INT> Pick(0, static_cast<INT>(W.Nodes.size()) - 1);
		INT Routes = 0;
		for (INT q = 0; q < 60; ++q)
		{
			ANavigationPoint* S = W.Nodes[Pick(Random)];
			ANavigationPoint* T = W.Nodes[Pick(Random)];
			if (S == T) continue;
			const INT Expected = Dijkstra(W, S, T);
			// A mismatch stops the test at once, and the seed and query number in the message are
			// enough to find the failing pair again.
			ASSERT_EQ(W.Pawn->RouteCostBetween(S, T), Expected) << "seed " << Case.Seed << " query " << q;
			Routes += Expected > 0;
			if (!Expected) continue;
			// The way back through RoutePrev adds up to the cost and starts at S.
			INT Hops = 0;
			ANavigationPoint* N = T;
			// The hop limit ends the walk if the links loop without meeting S, and a null link
			// ends it too. In both cases N differs from S, which the next check reports.
			for (; N != S && N && Hops <= static_cast<INT>(W.Nodes.size()); N = N->RoutePrev) ++Hops;
			EXPECT_EQ(N, S);
		}
		// Without this floor a badly connected grid could pass by comparing zero with zero in
		// nearly all of its 60 queries.
		EXPECT_GT(Routes, 30) << "the grid must leave most pairs connected";
	}
}

TEST(RouteSearch, CrouchCostBlockedStartAndScriptedCost)
{
	FRouteWorld W;
	ANavigationPoint* A = W.Node(FVector(0, 0, 40));
	ANavigationPoint* B = W.Node(FVector(500, 0, 40));
	ANavigationPoint* C = W.Node(FVector(1000, 0, 40));
	// The height of 60 lies between the crouched 50 and the standing 78, so the crouch ability
	// alone decides whether this path can be used.
	W.Link(A, B, 500, 40, 60);
	W.Link(B, C, 500);
	EXPECT_EQ(W.Pawn->RouteCostBetween(A, B), 0) << "a low path does not fit a pawn that cannot crouch";
	W.Pawn->bCrouchCapable = 1;
	W.Pawn->CrouchCostScale = 0.5f;
	// 500 x 1.1 / 0.5 = 1100 for the low path, 500 for the standing one.
	EXPECT_EQ(W.Pawn->RouteCostBetween(A, B), 1100);
	EXPECT_EQ(W.Pawn->RouteCostBetween(A, C), 1600);
	// A blocked start is weighted but never expanded.
	A->NavFlags |= NPF_Blocked;
	EXPECT_EQ(W.Pawn->RouteCostBetween(A, C), 0);
	// The flag has to go before the entry costs are tried, or the blocked start would explain the
	// zero expected below.
	A->NavFlags &= ~NPF_Blocked;
	// Costs beyond the search's range saturate instead of wrapping.
	B->FixedCost = 2147483000;
	EXPECT_EQ(W.Pawn->RouteCostBetween(A, C), 0) << "an entry cost at the no-route value leaves C unreached";
	// Taken literally, this would turn the first step of 1100 into -3900. The unchanged total of
	// 1600 shows that it was counted as 0.
	B->FixedCost = -5000;
	EXPECT_EQ(W.Pawn->RouteCostBetween(A, C), 1600) << "a negative cost counts as none";
}

TEST(RouteSearch, CandidateListKeepsTheNearestAndPutsLaterEqualsFirst)
{
	FRouteWorld W;
	std::vector<ANavigationPoint*> Points;
	for (INT i = 0; i < 40; ++i) Points.push_back(W.Node(FVector(static_cast<FLOAT>(i), 0, 0)));
	FNavCandidateList List;
	// Distances 39, 38, ... 0, with 10 given twice.
	for (INT i = 39; i >= 0; --i) List.Insert(Points[i], i);
	// The second 10 takes index 10 and moves the old one to 11. Everything behind shifts by one,
	// so 31 drops out and 30 becomes the last.
	List.Insert(Points[0], 10);
	ASSERT_EQ(List.Count, 32);
	for (INT i = 1; i < List.Count; ++i) EXPECT_LE(List.DistSq[i - 1], List.DistSq[i]);
	EXPECT_EQ(List.Nodes[10], Points[0]) << "a later entry goes before an equal one";
	EXPECT_EQ(List.Nodes[11], Points[10]);
	EXPECT_EQ(List.DistSq[31], 30) << "the farthest fell off the end";
	FNavCandidateList Full = List;
	Full.Insert(Points[5], 1000);
	EXPECT_EQ(Full.DistSq[31], 30) << "a point beyond a full list is dropped";
}

TEST(RouteSearch, StoreRouteFillsStepsAndEndsACycledWayBack)
{
	FRouteWorld W;
	ANavigationPoint* N[20];
	for (INT i = 0; i < 20; ++i) N[i] = W.Node(FVector(i * 100.f, 0, 40));
	for (INT i = 0; i + 1 < 20; ++i) W.Link(N[i], N[i + 1], 100);
	// The search is run for what it leaves behind: the RoutePrev links that StoreRoute follows
	// back from the goal. The returned cost is not needed.
	W.Pawn->RouteCostBetween(N[0], N[19]);
	// No pawn distance to the first node: the route starts at its second node.
	W.Controller->StoreRoute(N[19], 0.f, 25.f);
	EXPECT_EQ(W.Controller->RouteEnd, N[19]);
	EXPECT_FLOAT_EQ(W.Controller->RouteLength, 1900.f + 25.f);
	// N[0] is where the route starts, so step i holds N[i + 1]. With 20 nodes this stays inside
	// the array as long as ROUTE_STEPS is at most 19.
	for (INT i = 0; i < AController::ROUTE_STEPS; ++i) EXPECT_EQ(W.Controller->RouteSteps[i], N[i + 1]) << i;
	// A short route leaves the later steps empty.
	W.Pawn->RouteCostBetween(N[0], N[3]);
	W.Controller->StoreRoute(N[3], 0.f, 0.f);
	EXPECT_EQ(W.Controller->RouteSteps[2], N[3]);
	EXPECT_EQ(W.Controller->RouteSteps[3], nullptr);
	// A way back left by an earlier search may loop: the walk still ends.
	N[2]->RoutePrev = N[3];
	// The two nodes now name each other, so a walk back from N[3] meets neither the start nor a
	// null link. That StoreRoute returns at all is the main thing tested here.
	N[3]->RoutePrev = N[2];
	W.Controller->StoreRoute(N[3], 0.f, 0.f);
	EXPECT_EQ(W.Controller->RouteEnd, N[3]);
}

TEST(RouteSearch, PruningDropsADirectSpecThatAnEasierChainReplaces)
{
	// ViaSecond is the length of the second leg. With 600 the chain is 500 + 600 = 1100 against
	// 1000 direct, and the direct spec goes although it is shorter. With 750 the chain is 1250 and
	// the direct spec stays.
	struct FCase { INT ViaSecond; UBOOL bPruned; };
	const FCase Cases[] = {{600, 1}, {750, 0}};
	for (const FCase& C : Cases)
	{
		FRouteWorld W;
		ANavigationPoint* A = W.Node(FVector(0, 0, 40));
		ANavigationPoint* B = W.Node(FVector(500, 0, 40));
		ANavigationPoint* End = W.Node(FVector(1000, 0, 40));
		UReachSpec* Direct = W.Link(A, End, 1000);
		W.Link(A, B, 500);
		W.Link(B, End, C.ViaSecond);
		EXPECT_EQ(A->PruneReachSpecs(), C.bPruned ? 1 : 0) << C.ViaSecond;
		// Checks which spec went and not just how many, since the leg to B sits in the same
		// OutPaths array.
		EXPECT_EQ(A->OutPaths.FindItemIndex(Direct) != INDEX_NONE, !C.bPruned) << C.ViaSecond;
	}
}

TEST(RouteSearch, ReachSpecsAreBuiltByWalkingTheScoutBetweenNearPoints)
{
	FRouteWorld W;
	APawn* Scout = W.Spawn<APawn>(FVector(0, 0, 88));
	Scout->PawnFlags |= PF_CanWalk;
	Scout->StandHeight = 88.f;
	Scout->StandRadius = 36.f;
	Scout->AccelRate = 2048.f;
	// Points stand where the scout stands on the floor.
	ANavigationPoint* A = W.Node(FVector(0, 0, 88));
	ANavigationPoint* B = W.Node(FVector(600, 0, 88));
	// Far is 2300 from A, past the reach of 1600, while B at 600 is well inside it.
	ANavigationPoint* Far = W.Node(FVector(2300, 0, 88));
	for (ANavigationPoint* N : {A, B, Far})
	{
		N->CollisionHeight = 0.f;
		W.Level->Actors.AddItem(N);
	}
	A->AddReachSpecs(Scout, 0);
	ASSERT_EQ(A->OutPaths.Num(), 1) << "a point more than 1600 away gets no spec";
	const UReachSpec* S = A->OutPaths(0);
	EXPECT_EQ(S->Start, A);
	EXPECT_EQ(S->End, B);
	EXPECT_EQ(S->Distance, 600);
	EXPECT_EQ(S->CollisionRadius, 36);
	EXPECT_EQ(S->CollisionHeight, 88);
	EXPECT_NE(S->ReachFlags & R_WALK, 0);
	EXPECT_FLOAT_EQ(Scout->MaxFallSpeed, 2500.f) << "the scout's settings stay";
	// A forced path is made without the scout, a blocked one is marked.
	A->OutPaths.Empty();
	// Far was out of reach for the walked build above, so a spec to it now can come from the
	// forced name alone.
	A->ForcedPathNames[0] = Far->GetFName();
	A->BlockedPathNames[1] = B->GetFName();
	A->AddReachSpecs(nullptr, 0);
	// The indexed checks below depend on this order: the blocked B first, the forced Far second.
	ASSERT_EQ(A->OutPaths.Num(), 2);
	EXPECT_EQ(A->OutPaths(0)->End, B);
	EXPECT_EQ(A->OutPaths(0)->ReachFlags, 0x80);
	EXPECT_EQ(A->OutPaths(1)->End, Far);
	EXPECT_EQ(A->OutPaths(1)->ReachFlags, 0x100);
	EXPECT_EQ(A->OutPaths(1)->CollisionHeight, 92);
}

TEST(RouteSearch, ADestroyedPointLeavesTheLevelsList)
{
	FRouteWorld W;
	ANavigationPoint* A = W.Node(FVector(0, 0, 40));
	ANavigationPoint* B = W.Node(FVector(100, 0, 40));
	ANavigationPoint* C = W.Node(FVector(200, 0, 40));
	B->OnDestroyActor();
	EXPECT_EQ(A->NextNavPoint, C);
	// B had a predecessor whose link could be moved on to C. A is the head of the list, so this
	// time the level's own FirstNavPoint has to move.
	A->OnDestroyActor();
	EXPECT_EQ(W.Info->FirstNavPoint, C);
}

TEST(RouteSearch, PathChecksRefuseFarBehindAndBlockedPoints)
{
	FRouteWorld W;
	ANavigationPoint* A = W.Node(FVector(0, 0, 40));
	// One unit past the limit of 1600, so the distance alone refuses it.
	ANavigationPoint* Far = W.Node(FVector(1601, 0, 40));
	ANavigationPoint* Ahead = W.Node(FVector(500, 0, 40));
	ANavigationPoint* Behind = W.Node(FVector(-500, 0, 40));
	// The result tells the cases apart: 0 lets the path be made, 1 refuses it for distance or
	// direction, and 2 reports a point named as blocked.
	EXPECT_EQ(A->CheckPathTo(Far), 1);
	EXPECT_EQ(A->CheckPathTo(Ahead), 0);
	EXPECT_EQ(A->CheckPathTo(Behind), 0);
	A->NavFlags |= NPF_OneWayPath;
	EXPECT_EQ(A->CheckPathTo(Behind), 1) << "a one-way point links only forward";
	EXPECT_EQ(A->CheckPathTo(Ahead), 0);
	// Slots 0 and 1 are not filled here, so the check has to look past them to find the name.
	A->BlockedPathNames[2] = Ahead->GetFName();
	EXPECT_EQ(A->CheckPathTo(Ahead), 2);
}

TEST(RouteSearch, NoHarderThanHasALandingSpeedFloor)
{
	FRouteWorld W;
	ANavigationPoint* A = W.Node(FVector(0, 0, 40));
	ANavigationPoint* B = W.Node(FVector(100, 0, 40));
	// Both specs join the same points with equal distance, size and moves, so the landing speed is
	// the one thing the cases vary.
	UReachSpec* This = W.Link(A, B, 100);
	UReachSpec* Other = W.Link(A, B, 100);
	struct FCase { INT Mine, Theirs; UBOOL bNoHarder; };
	// Against a spec that asks for 0, landing speeds of 1000 and 1200 still count as no harder,
	// while 1300 does not. It passes once the other spec asks for 1300 too.
	const FCase Cases[] = {{1000, 0, 1}, {1300, 0, 0}, {1300, 1300, 1}, {1200, 0, 1}};
	for (const FCase& C : Cases)
	{
		This->MaxLandingSpeed = C.Mine;
		Other->MaxLandingSpeed = C.Theirs;
		EXPECT_EQ(*This <= *Other, C.bNoHarder) << C.Mine << " vs " << C.Theirs;
	}
	// The speeds are made equal again so that the extra move flag is the sole difference left.
	This->MaxLandingSpeed = Other->MaxLandingSpeed = 0;
	This->ReachFlags = R_WALK | 0x40;
	EXPECT_FALSE(*This <= *Other) << "a move the other does not need";
}
