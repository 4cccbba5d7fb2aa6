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
				new (&N) FPatrolNode();
				N.Location = Where[i];
				N.WaitTime = Wait;
				N.Variants[0].Chance = 100;
				N.Variants[0].SampleCount = 24;
				const FVector To = Where[(i + 1) % 3];
				const FVector Mid = (Where[i] + To) * 0.5f + FVector(0.f, 40.f, 0.f);
				N.Variants[0].ControlPoints.AddItem(Where[i]);
				N.Variants[0].ControlPoints.AddItem(Mid);
				N.Variants[0].ControlPoints.AddItem(To);
			}
			return P;
		}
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
		for (INT i = 0; i < 2400 && Patrol->Visited.Num() < 6; ++i) Step();
		EXPECT_EQ(Visited(), (std::vector<INT>{0, 1, 2, 1, 0, 1}));
		EXPECT_TRUE(Host.Reports.empty()) << "a patrol never completes";
	}

	TEST_F(PatrolTest, AClosedPathGoesRound)
	{
		AddPath(PPF_Loop, 0.5f);
		StartPatrol();
		for (INT i = 0; i < 2400 && Patrol->Visited.Num() < 5; ++i) Step();
		EXPECT_EQ(Visited(), (std::vector<INT>{0, 1, 2, 0, 1}));
	}

	TEST_F(PatrolTest, ANodeWaitingForEverKeepsTheNpcThere)
	{
		FPatrolPath& P = AddPath(0, 0.5f);
		P.Nodes(1).WaitTime = -1.f;
		StartPatrol();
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
		Node.Variants[2].Chance = 1;
		for (INT i = 0; i < 50; ++i) EXPECT_EQ(Patrol->PickLegVariant(Node), 2);
	}

	TEST_F(PatrolTest, GoingBackFromTheFirstNodeTurnsAround)
	{
		AddPath(0, 0.f);
		UEGoal* G = StartPatrol();
		Patrol->Path = 0;
		G->SetFlag(PGF_Backward, 1);
		INT Index = 0;
		ASSERT_TRUE(Patrol->FindNearestNode(0, Index, *G, 1));
		EXPECT_EQ(Index, 0);
		EXPECT_FALSE(G->HasFlag(PGF_Backward));
		EXPECT_FALSE(Patrol->FindNearestNode(7, Index, *G, 0));
	}
}
