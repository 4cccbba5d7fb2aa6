/*
 * Runs patrol goals in a small simulated world and checks the order of nodes reached and what
 * happens at them and between them. A route is put into the host's table, the goal at the head of
 * the list is turned into a patrol that finds the route by name, and Step then moves the world on
 * frame by frame. Results are read from the patrol's Visited list and from what the host recorded.
 * The leg tests at the end run no frames: they set the route's index themselves and call the
 * patrol's methods directly, so the order of those calls matters.
 */
#include "../Movement/WalkWorld.h"

#include <vector>

namespace
{
	using walktest::WalkTest;

	class PatrolTest : public WalkTest
	{
	protected:
		// Three nodes along a 1000 x 600 floor, each leg a curve bowing out to the side.
		FPatrolPath& AddPath(DWORD Flags, FLOAT Wait)
		{
			UseMesh(10, 6);
			FPatrolPath& P = Host.Table.Paths(Host.Table.Paths.AddZeroed());
			P.Name = FName(u"Round");
			P.Flags = Flags;
			const FVector Where[3] = {FVector(150.f, 150.f, 0.f), FVector(850.f, 150.f, 0.f), FVector(500.f, 500.f, 0.f)};
			for (INT i = 0; i < 3; ++i)
			{
				FPatrolNode& N = P.Nodes(P.Nodes.AddZeroed());
				// AddZeroed hands out zeroed memory without running a constructor. The placement
				// new runs it, so the fields not set below have the node's own defaults.
				new (&N) FPatrolNode();
				N.Location = Where[i];
				N.WaitTime = Wait;
				N.Variants[0].Chance = 100;
				N.Variants[0].SampleCount = 24;
				// The last node's leg leads back to node 0, which a looped path needs. For node 0
				// the middle control point is (500, 190, 0): halfway to node 1, then 40 to the
				// side.
				const FVector To = Where[(i + 1) % 3];
				const FVector Mid = (Where[i] + To) * 0.5f + FVector(0.f, 40.f, 0.f);
				N.Variants[0].ControlPoints.AddItem(Where[i]);
				N.Variants[0].ControlPoints.AddItem(Mid);
				N.Variants[0].ControlPoints.AddItem(To);
			}
			return P;
		}
		// Needs a path named Round in the table by the first Step, as the tag is what the patrol
		// looks it up by. The goal is returned so that a test can still change its tag or flags.
		UEGoal* StartPatrol()
		{
			UEGoal* G = List->Head;
			G->GoalType = GOAL_Patrol;
			G->Tag = FName(u"Round");
			return G;
		}
		std::vector<INT> Visited() const { return std::vector<INT>(Patrol->Visited.GetData(), Patrol->Visited.GetData() + Patrol->Visited.Num()); }
	};

	TEST_F(PatrolTest, AnOpenPathIsWalkedThereAndBack)
	{
		AddPath(0, 1.f);
		StartPatrol();
		// The step limit ends the loop when the patrol gets stuck, and the comparison below then
		// fails instead of the test hanging. Six arrivals are needed to see both turns, the one at
		// node 2 and the one at node 0.
		for (INT i = 0; i < 2400 && Patrol->Visited.Num() < 6; ++i) Step();
		EXPECT_EQ(Visited(), (std::vector<INT>{0, 1, 2, 1, 0, 1}));
		EXPECT_TRUE(Host.Reports.empty()) << "a patrol never completes";
		EXPECT_EQ(Host.TurnsBack, 2) << "at the far end and at the start";
	}

	TEST_F(PatrolTest, AClosedPathGoesRound)
	{
		AddPath(PPF_Loop, 0.5f);
		StartPatrol();
		for (INT i = 0; i < 2400 && Patrol->Visited.Num() < 5; ++i) Step();
		EXPECT_EQ(Visited(), (std::vector<INT>{0, 1, 2, 0, 1}));
		EXPECT_EQ(Host.TurnsBack, 0) << "round a closed path it never turns back";
	}

	// Walked for long, the patrol keeps only its latest arrivals, still in the route's order.
	TEST_F(PatrolTest, ALongPatrolKeepsOnlyItsLatestNodes)
	{
		AddPath(PPF_Loop, 0.f);
		StartPatrol();
		// Ten arrivals more than the list can hold, so that the oldest entries have to be dropped.
		constexpr INT Arrivals = FPatrolWalker::MaxVisited + 10;
		// The length of Visited stops growing at its limit, so arrivals are counted by watching
		// its last entry change. Last starts at -1, which is no node, so the first arrival counts
		// too.
		INT Seen = 0, Last = -1;
		for (INT i = 0; i < 40000 && Seen < Arrivals; ++i)
		{
			Step();
			// Along a round of three nodes each arrival is at a node other than the one before.
			if (Patrol->Visited.Num() && Patrol->Visited.Last() != Last)
			{
				Last = Patrol->Visited.Last();
				++Seen;
			}
		}
		ASSERT_EQ(Seen, Arrivals);
		const std::vector<INT> Kept = Visited();
		ASSERT_EQ(static_cast<INT>(Kept.size()), FPatrolWalker::MaxVisited);
		// Arrivals counted from 0 fall on node n % 3, and the last one has the number Arrivals -
		// 1. With 42 arrivals, for example, it would be number 41, at node 2.
		EXPECT_EQ(Kept.back(), (Arrivals - 1) % 3);
		for (size_t i = 1; i < Kept.size(); ++i) EXPECT_EQ(Kept[i], (Kept[i - 1] + 1) % 3) << i;
	}

	TEST_F(PatrolTest, ANodeWaitingForEverKeepsTheNpcThere)
	{
		FPatrolPath& P = AddPath(0, 0.5f);
		P.Nodes(1).WaitTime = -1.f;
		StartPatrol();
		// All the steps are run, with no early exit, because the point is that no third arrival
		// follows.
		for (INT i = 0; i < 1800; ++i) Step();
		EXPECT_EQ(Visited(), (std::vector<INT>{0, 1}));
		EXPECT_LT((Npc->Location - FVector(850.f, 150.f, Npc->Location.Z)).Size2D(), Npc->CollisionRadius);
	}

	TEST_F(PatrolTest, ANodeEventIsSentWhenTheNpcLeaves)
	{
		FPatrolPath& P = AddPath(0, 0.2f);
		P.Nodes(1).EventName = FName(u"Guards");
		P.Nodes(1).EventLabel = FName(u"Relieve");
		StartPatrol();
		// The third arrival proves that the NPC has left node 1. Exactly one event by then also
		// shows that it is not sent again on each frame of the wait.
		for (INT i = 0; i < 2400 && Patrol->Visited.Num() < 3; ++i) Step();
		ASSERT_EQ(Host.PatternEvents.size(), 1u);
		EXPECT_EQ(Host.PatternEvents[0].first, FName(u"Guards"));
		EXPECT_EQ(Host.PatternEvents[0].second, FName(u"Relieve"));
	}

	TEST_F(PatrolTest, ALegWhoseFirstSamplesCoincideIsStillWalkedToItsEnd)
	{
		FPatrolPath& P = AddPath(0, 0.f);
		// The first two control points repeat: the first two samples lie on each other.
		for (FPatrolNode& N : P.Nodes)
		{
			// The point is copied out first, because Insert shifts the elements and may move the
			// storage. Node 0 then has (150, 150), (150, 150), (500, 190) and (850, 150), so a
			// direction taken from the first sample to the second would have no length.
			const FVector First = N.Variants[0].ControlPoints(0);
			N.Variants[0].ControlPoints.Insert(0);
			N.Variants[0].ControlPoints(0) = First;
		}
		StartPatrol();
		for (INT i = 0; i < 2400 && Patrol->Visited.Num() < 4; ++i) Step();
		EXPECT_EQ(Visited(), (std::vector<INT>{0, 1, 2, 1}));
	}

	TEST_F(PatrolTest, AMissingPathFailsAtTheFirstFrame)
	{
		// Builds the floor directly instead of through AddPath, so the table gets no path that the
		// goal could find.
		UseMesh(4, 4);
		UEGoal* G = StartPatrol();
		G->Tag = FName(u"Nowhere");
		EXPECT_EQ(RunUntilReport(5), 1);
		EXPECT_EQ(Host.Reports.back().Code, GEV_GoalFailed);
	}

	TEST_F(PatrolTest, LegVariantsAreDrawnByChanceAndTheDrawEnds)
	{
		FPatrolNode Node;
		Node.Variants[0].Chance = 0;
		Node.Variants[1].Chance = 100;
		Node.Variants[2].Chance = 50;
		for (INT i = 0; i < 50; ++i) EXPECT_EQ(Patrol->PickLegVariant(Node), 1) << "chance 0 is never taken, 100 always wins first";
		Node.Variants[1].Chance = 0;
		Node.Variants[2].Chance = 0;
		EXPECT_EQ(Patrol->PickLegVariant(Node), 0) << "no positive chance: the first, and the draw ends";
		// A single pass over the variants would mostly miss a chance of 1, so fifty hits in a row
		// mean that the draw repeats until a variant wins. With no positive chance such a draw
		// would never end, hence the fallback to variant 0 checked above.
		Node.Variants[2].Chance = 1;
		for (INT i = 0; i < 50; ++i) EXPECT_EQ(Patrol->PickLegVariant(Node), 2);
	}

	TEST_F(PatrolTest, ANodePlaysItsAnimationsOnlyWhenItWinsItsChance)
	{
		const FName Salute(u"Salute"), Look(u"LookAround"), Shrug(u"Shrug");
		Host.Lengths = {{Salute, 0.3f}, {Look, 0.4f}, {Shrug, 0.2f}};
		struct FCase
		{
			const char* What;
			BYTE Chance;
			DWORD Flags;
			std::vector<FName> Want; // empty for the random pick
		};
		const FCase Cases[] = {
			{"chance 0: never", 0, 0, {}},
			{"chance 100: the list, each its count", 100, 0, {Salute, Salute, Look, Shrug}},
			{"one at random", 100, PNA_OneAtRandom, {}},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// The world is reused from case to case, so the route, the records and the patrol's
			// progress are cleared by hand. The old floor is deleted because AddPath builds
			// another; Mesh must not be used in between.
			Host.Table.Paths.Empty();
			Host.Played.clear();
			Patrol->Visited.Empty();
			Patrol->CurrentNode = -1;
			delete Mesh;
			Npc->Location = FVector(150.f, 350.f, 87.5f);
			FPatrolPath& P = AddPath(0, 0.f);
			FPatrolNode& Node = P.Nodes(1);
			Node.AnimChance = Case.Chance;
			Node.AnimFlags = Case.Flags;
			// Slots 1 and 3 stay empty, so the list has to pass over gaps and not stop at the
			// first one. Salute is to play twice, while the slots without a count set here play
			// once.
			Node.Anims[0] = Salute;
			Node.AnimRepeats[0] = 2;
			Node.Anims[2] = Look;
			Node.Anims[4] = Shrug;
			UEGoal* G = StartPatrol();
			// It is the same goal that the case before has already run. Without its started flag
			// it begins anew and looks the path up again.
			G->SetFlag(GF_Started, 0);
			for (INT i = 0; i < 2400 && Patrol->Visited.Num() < 3; ++i) Step();
			EXPECT_EQ(Visited(), (std::vector<INT>{0, 1, 2})) << "the animations end and the route goes on";
			if (Case.Chance == 0)
			{
				EXPECT_TRUE(Host.Played.empty());
				continue;
			}
			if (Case.Flags & PNA_OneAtRandom)
			{
				// One play even when Salute is drawn: the repeat count belongs to the full list
				// and not to the random pick.
				ASSERT_EQ(Host.Played.size(), 1u);
				EXPECT_TRUE(Host.Played[0].Anim == Salute || Host.Played[0].Anim == Look || Host.Played[0].Anim == Shrug);
				continue;
			}
			std::vector<FName> Names;
			for (const FGoalAnimPlay& Play : Host.Played) Names.push_back(Play.Anim);
			// Has to stop the test on a mismatch, as the lines below index the plays. Salute fills
			// places 0 and 1, so Look is at place 2.
			ASSERT_EQ(Names, Case.Want);
			EXPECT_EQ(Host.Played[0].Channel, 0) << "a salute takes the whole body";
			EXPECT_EQ(Host.Played[0].Tween, 0.2f);
			EXPECT_EQ(Host.Played[2].Channel, 18) << "looking about is the upper body's";
			EXPECT_EQ(Host.Played[2].Bone, FName(u"B Spine1"));
			EXPECT_EQ(Host.Played[2].Tween, 0.5f);
		}
	}

	TEST_F(PatrolTest, TheNpcWalksToWhereANodesActorWasMoved)
	{
		FPatrolPath& P = AddPath(0, 0.5f);
		AActor* Marker = Crate(P.Nodes(1).Location, 1.f, 1.f);
		// Taken off the pawn list so that the marker is a position to follow and not a body in the
		// NPC's way.
		Host.PawnList.RemoveItem(Marker);
		Marker->Location = P.Nodes(1).Location;
		P.Nodes(1).Actor = Marker;
		StartPatrol();
		for (INT i = 0; i < 30; ++i) Step();
		const FVector Moved(850.f, 450.f, 0.f);
		// The actor is moved after the patrol has begun, 300 units from the node's stored
		// location. Arriving at the new place shows that the actor's position is followed while
		// walking, not read once at the start.
		Marker->Location = Moved;
		for (INT i = 0; i < 2400 && Patrol->Visited.Num() < 2; ++i) Step();
		ASSERT_EQ(Visited(), (std::vector<INT>{0, 1}));
		EXPECT_LT((Npc->Location - Moved).Size2D(), Npc->CollisionRadius);
	}

	TEST_F(PatrolTest, OnItsWayTheNpcLooksAtTheNodesLookActorOrAhead)
	{
		FPatrolPath& P = AddPath(0, 0.2f);
		AActor* Painting = Crate(FVector(500.f, 50.f, 0.f), 1.f, 150.f);
		Host.PawnList.RemoveItem(Painting);
		P.Nodes(1).LookActor = Painting;
		StartPatrol();
		Step();
		ASSERT_EQ(Patrol->CurrentNode, 0);
		EXPECT_NEAR(Executor->FocusPoint.Z, Npc->Location.Z + Npc->BaseEyeHeight, 0.01f) << "ahead, at eye height";
		for (INT i = 0; i < 600 && Patrol->CurrentNode != 1; ++i) Step();
		ASSERT_EQ(Patrol->CurrentNode, 1);
		// One more frame lets the patrol set the focus for the leg to node 1; until then it may
		// still be that of the leg before.
		Step();
		EXPECT_EQ(Executor->FocusPoint, Painting->Location);
	}

	TEST_F(PatrolTest, GoingBackFromTheFirstNodeTurnsAround)
	{
		AddPath(0, 0.f);
		UEGoal* G = StartPatrol();
		// No frame runs here to look the path up by its tag, so its index is set by hand.
		Patrol->Path = 0;
		G->SetFlag(PGF_Backward, 1);
		INT Index = 0;
		// On an open path nothing lies before node 0, so the search stays there and clears the
		// backward flag. The 7 further down fits neither the one path in the table nor its three
		// nodes.
		ASSERT_TRUE(Patrol->FindNearestNode(0, Index, *G, 1));
		EXPECT_EQ(Index, 0);
		EXPECT_FALSE(G->HasFlag(PGF_Backward));
		EXPECT_FALSE(Patrol->FindNearestNode(7, Index, *G, 0));
	}
}

namespace
{
	class PatrolLegTest : public walktest::WalkTest
	{
	protected:
		// A route of two nodes joined by a straight leg of Samples samples, on a floor GX squares long and two wide.
		UEGoal* StraightRoute(INT GX, const FVector& A, const FVector& B, INT Samples)
		{
			UseMesh(GX, 2);
			FPatrolPath& P = Host.Table.Paths(Host.Table.Paths.AddZeroed());
			new (&P) FPatrolPath();
			P.Name = FName(u"Line");
			for (const FVector& Where : {A, B})
			{
				FPatrolNode& N = P.Nodes(P.Nodes.AddZeroed());
				new (&N) FPatrolNode();
				N.Location = Where;
				N.WaitTime = 1.f;
				N.Variants[0].Chance = 100;
				N.Variants[0].SampleCount = Samples;
				// Both nodes get the same leg from A to B, so it makes no difference which of the
				// two a leg is taken from.
				N.Variants[0].ControlPoints.AddItem(A);
				N.Variants[0].ControlPoints.AddItem((A + B) * 0.5f);
				N.Variants[0].ControlPoints.AddItem(B);
			}
			Npc->Location = A + FVector(0.f, 0.f, Npc->CollisionHeight);
			// Index 0 is right only while this is the first path in the table. A test that calls
			// this a second time has to empty the table before.
			Patrol->Path = 0;
			UEGoal* G = List->Head;
			G->GoalType = GOAL_Patrol;
			G->Tag = P.Name;
			return G;
		}
		FLOAT SampleDistance(INT Sample) const { return (Patrol->LegPoint(Sample) - Npc->Location).Size2D(); }
	};

	TEST_F(PatrolLegTest, TheSampleAtADistanceIsFoundInStepsOfFiveFromTheLegsStart)
	{
		struct FCase
		{
			const char* What;
			UBOOL bBackward;
			FLOAT Distance;
			UBOOL bWantEnd;
		};
		const FCase Cases[] = {
			{"forward", 0, 100.f, 0},
			{"backward", 1, 100.f, 0},
			{"beyond the leg", 0, 1e6f, 1},
			{"beyond the leg, backward", 1, 1e6f, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Host.Table.Paths.Empty();
			UEGoal* G = StraightRoute(8, FVector(50.f, 100.f, 0.f), FVector(750.f, 100.f, 0.f), 50);
			// Backwards the leg is walked from its far end, where the pawn then stands.
			if (Case.bBackward) Npc->Location = FVector(750.f, 100.f, Npc->CollisionHeight);
			Patrol->SetPatrolNode(*G, Case.bBackward ? 0 : 1, Case.bBackward);
			Patrol->FindSampleAtDistance(*G, Case.Distance);
			// If the 50 samples lay evenly over the 700 units, they would be some 14.3 apart:
			// sample 5 at 71 units, sample 10 at 143. For a distance of 100 the search would then
			// stop at 10 going forward and at 39 going backward from 49.
			const INT Last = Patrol->LegSamples - 1;
			EXPECT_LT((Patrol->LegPoint(Last) - FVector(750.f, 100.f, 0.f)).Size(), 1.f) << "the last sample is the leg's end";
			ASSERT_GT(Last, 10);
			const INT Start = Case.bBackward ? Last : 0;
			const INT Step = Case.bBackward ? -5 : 5;
			if (Case.bWantEnd)
			{
				// The end need not be a whole number of steps away. From 0 to 49 the steps reach
				// 45, and the search must then settle on 49 and not run past it.
				EXPECT_EQ(Patrol->LegSample, Case.bBackward ? 0 : Last) << "the steps stop at the leg's end";
				continue;
			}
			EXPECT_EQ((Patrol->LegSample - Start) % 5, 0);
			EXPECT_GE(SampleDistance(Patrol->LegSample), Case.Distance);
			EXPECT_LT(SampleDistance(Patrol->LegSample - Step), Case.Distance) << "the first such sample";
		}
	}

	TEST_F(PatrolLegTest, LeavingANodeWalkedThroughSearchesTheCorridorToTheNext)
	{
		UEGoal* G = StraightRoute(8, FVector(50.f, 100.f, 0.f), FVector(750.f, 100.f, 0.f), 30);
		FPatrolPath& P = Host.Table.Paths(0);
		FPatrolNode& Third = P.Nodes(P.Nodes.AddZeroed());
		new (&Third) FPatrolNode();
		Third.Location = FVector(750.f, 50.f, 0.f);
		Third.Variants[0].Chance = 100;
		for (UBOOL bPassThrough : {0, 1})
		{
			SCOPED_TRACE(bPassThrough ? "walked through" : "stopped at");
			P.Nodes(0).bPassThrough = bPassThrough;
			// Emptied on each pass, so that any triangles found below come from the call under
			// test.
			Mover->PathTriangles.Empty();
			Patrol->SetPatrolNode(*G, 0, 0);
			EXPECT_EQ(Patrol->SetPatrolNode(*G, 2, 0), bPassThrough);
			if (!bPassThrough)
			{
				EXPECT_EQ(Mover->PathTriangles.Num(), 0);
				continue;
			}
			ASSERT_GT(Mover->PathTriangles.Num(), 1);
			// Brings PawnTriangle up to date before it is compared with the corridor's first
			// triangle.
			Mover->LocatePawn();
			EXPECT_EQ(Mover->PathTriangles(0), Mover->PawnTriangle);
			FVector Dropped;
			EXPECT_EQ(Mover->PathTriangles.Last(), Mover->LocatePoint(Third.Location, Dropped, -1));
		}
	}

	TEST_F(PatrolLegTest, ABlockedLegIsAimedPastTheBlockerOrGivenUpAfterTenPoints)
	{
		UEGoal* G = StraightRoute(8, FVector(50.f, 100.f, 0.f), FVector(750.f, 100.f, 0.f), 24);
		Patrol->SetPatrolNode(*G, 1, 0);
		APawn* Other = aitest::NewPawn(FVector(100.f, 100.f, 87.5f), 0);
		Owned.push_back(Other);
		Host.PawnList.AddItem(Other);
		// Set by hand, as if the mover had just met this pawn. BypassOnLeg leaves it in place when
		// it finds a point with room and clears it when it gives up.
		Mover->BypassActor = Other;
		Patrol->BypassOnLeg(*G, 7.5f);
		EXPECT_EQ(Mover->BypassActor, Other) << "a point with room was found";
		EXPECT_EQ(Mover->FindPointBlocker(G->GoalLocation + FVector(0.f, 0.f, Npc->CollisionHeight)), nullptr);
		EXPECT_GT(G->GoalLocation.X, Other->Location.X + 2.f * Npc->CollisionRadius) << "beyond the pawn in the way";

		// On a leg long enough for ten doubled tries, with room nowhere, the walk gives up for three seconds.
		Host.Table.Paths.Empty();
		delete Mesh;
		Mesh = nullptr;
		G = StraightRoute(35, FVector(50.f, 100.f, 0.f), FVector(3450.f, 100.f, 0.f), 120);
		Patrol->SetPatrolNode(*G, 1, 0);
		// Centred on the leg with a radius of 4000, the crate covers it from end to end, 1700
		// units to either side, so no point tried can have room.
		AActor* Wall = Crate(FVector(1750.f, 100.f, 0.f), 4000.f, 100.f);
		Mover->BypassActor = Wall;
		// Cleared first, so that the 3 seconds checked below can only come from this call.
		Mover->BypassTimer = 0.f;
		Patrol->BypassOnLeg(*G, 1.f);
		EXPECT_EQ(Mover->BypassActor, nullptr);
		EXPECT_EQ(Mover->BypassTimer, 3.f);
		EXPECT_NE(G->GoalLocation, Patrol->NodeLocation) << "still on the leg after ten points";
	}
}
