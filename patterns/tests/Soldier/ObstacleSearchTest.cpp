// The obstacle a pair of soldiers goes round: a floor of 10 x 10 squares
// with a block of 2 x 2 squares (400..600 each way) left out, the soldier at
// (150, 500) following its partner. Script asks through natives 1512 and 1500.
#include "PatternFixture.h"

#include "patterns/Soldier/BaseSoldier.h"

#include "NavMesh/NavMeshGrid.h"
#include "ScriptTestSupport.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/NavMesh/NavMesh.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

using namespace patterntest;

namespace
{
	// Builds the floor, its outlines and the pair of soldiers afresh, then asks the obstacle
	// natives through bytecode or calls the search methods on Self directly. The two soldiers
	// share one mesh, and Self counts as having a partner only through its mover's FollowedPawn. A
	// search leaves border points, loop starts and flank data behind, so the tables of cases call
	// TearDown and SetUp before every case.
	class ObstacleSearchTest : public PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 10);
			// Each square holds two triangles, numbered 2 * (j * 10 + i) and the next one. The
			// square i = 4, j = 4 is square 44, so its triangles are 88 and 89.
			for (INT j : {4, 5})
				for (INT i : {4, 5})
					for (INT t : {2 * (j * 10 + i), 2 * (j * 10 + i) + 1})
					{
						Mesh->Triangles(t).bEnabled = 0;
						Mesh->Triangles(t).Flags |= 0x1;
					}
			// Linking has to follow the switching off, because the border edges read below must
			// include those round the hole as well as those round the floor.
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
			// Border edges come as pairs of vertex indices, while an outline entry in Edges takes
			// three numbers: the two vertices and a flags value. The floor's rim gives 40 entries
			// and the block 8, which are the point counts the first test expects.
			for (INT e = 0; e + 1 < Mesh->BorderEdges.Num(); e += 2)
				for (INT X : {Mesh->BorderEdges(e), Mesh->BorderEdges(e + 1), 6}) Mesh->Edges.AddItem(X);
			Self = Soldier(FVector(150.f, 500.f, 0.f));
			Partner = Soldier(FVector(150.f, 300.f, 0.f));
			Self->Controller->Host->Mover.FollowedPawn = Partner->Controller->Pawn;
		}
		ABaseSoldier* Soldier(const FVector& Where)
		{
			// The helper takes only an x, so the full position is written to the pawn afterwards.
			ABaseSoldier* P = AddPatternNpc<ABaseSoldier>(Where.X);
			AEAIController* C = Npcs.back();
			C->Pawn->Location = Where;
			C->NavMesh = Mesh;
			C->Host = new FEAIControllerHost(*C, nullptr);
			return P;
		}
		// The outline entry whose first vertex stands at P; -1 when none does.
		INT EntryFrom(const FVector& P) const
		{
			for (INT e = 0; 3 * e + 2 < Mesh->Edges.Num(); ++e)
				if (Mesh->Vertices(Mesh->Edges(3 * e)).Equals(P, 0.01f)) return e;
			return -1;
		}
		INT FindObstacle(const FVector& Start, const FVector& End)
		{
			FScriptAssembler Code;
			Code.Native(1512).VectorConst(Start.X, Start.Y, Start.Z).VectorConst(End.X, End.Y, End.Z).EndParms();
			INT Answer = 7;
			FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Self, &Answer);
			return Answer;
		}

		UENavMesh* Mesh = nullptr;
		ABaseSoldier* Self = nullptr;
		ABaseSoldier* Partner = nullptr;
	};

	TEST_F(ObstacleSearchTest, TheWayFindsTheBlockItRunsIntoButNotTheFloorsOwnEdge)
	{
		struct FCase
		{
			const char* What;
			FVector Start, End;
			UBOOL bPartner;
			UBOOL bShare;
			INT Found;
			INT Points;
			UBOOL bRejectedLoop;
		} const Cases[] = {
			{"through the block", {150.f, 500.f, 0.f}, {850.f, 500.f, 0.f}, 1, 0, 1, 8, 0},
			{"without a partner nothing is searched", {150.f, 500.f, 0.f}, {850.f, 500.f, 0.f}, 0, 0, 0, 0, 0},
			{"beside the block", {150.f, 200.f, 0.f}, {850.f, 200.f, 0.f}, 1, 0, 0, 0, 0},
			{"out over the floor's edge: no obstacle's outline, remembered", {150.f, 500.f, 0.f}, {150.f, 1200.f, 0.f}, 1, 0, 0, 40, 1},
			{"the block used up by the partner, shared", {150.f, 500.f, 0.f}, {850.f, 500.f, 0.f}, 1, 1, 0, 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// The framework has already run SetUp once, so tearing down first keeps the two calls
			// paired; the last case is torn down by the framework.
			TearDown();
			SetUp();
			if (!Case.bPartner) Self->Controller->Host->Mover.FollowedPawn = nullptr;
			Self->Controller->SharePartnerOutlines = Case.bShare;
			if (Case.bShare)
			{
				// The block's loop, by the search itself, then marked used in the partner's list.
				ASSERT_EQ(1, FindObstacle(Case.Start, Case.End));
				// The used outlines are let go after a search through script, so the loop's number
				// has to come from a direct call. The points of the first search are emptied below
				// so that the expected count of 0 belongs to the second.
				INT Loop = -1;
				UBOOL bRejected = 0;
				Self->FindObstacleLoop(Case.Start, Case.End, Loop, bRejected, -1);
				Partner->UsedBorderEdges.AddItem(Loop);
				Self->BorderPoints.Empty();
				Partner->BorderPoints.Empty();
			}
			// A mark: a search that finds an obstacle resets the approach point to zero, and one
			// that finds none must leave the mark standing.
			Self->Controller->ApproachPoint = FVector(1.f, 1.f, 1.f);
			EXPECT_EQ(Case.Found, FindObstacle(Case.Start, Case.End));
			EXPECT_EQ(Case.Points, Self->BorderPoints.Num());
			EXPECT_EQ(Case.Points, Partner->BorderPoints.Num());
			EXPECT_EQ(Case.bRejectedLoop, Self->BorderLoopStart >= 0);
			EXPECT_EQ(Self->BorderLoopStart, Partner->BorderLoopStart);
			EXPECT_EQ(Case.Found ? FVector(0.f, 0.f, 0.f) : FVector(1.f, 1.f, 1.f), Self->Controller->ApproachPoint);
			EXPECT_EQ(0, Self->UsedBorderEdges.Num() + Partner->UsedBorderEdges.Num()) << "the used outlines are let go after each search";
			if (Case.bRejectedLoop)
			{
				UBOOL bRejected = 0;
				INT Loop = -1;
				EXPECT_FALSE(Self->FindObstacleLoop(Case.Start, Case.End, Loop, bRejected, -1));
				EXPECT_TRUE(bRejected) << "the remembered loop is refused at once";
			}
		}
	}

	TEST_F(ObstacleSearchTest, TheObstacleTowardAPointGivesItsExtremeCornersAndTheApproachOnThePointsSide)
	{
		FScriptAssembler Code;
		alignas(16) BYTE Locals[48] = {};
		scripttest::RegisterTestTokens();
		Code.Native(1500).VectorConst(850.f, 500.f, 0.f);
		for (BYTE Offset : {0, 16, 32}) Code.Token(scripttest::Local).Byte(Offset);
		Code.EndParms();
		INT Answer = 7;
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, Locals);
		Frame.Step(Self, &Answer);
		ASSERT_EQ(1, Answer);
		const FVector& ExtremeA = *reinterpret_cast<const FVector*>(Locals);
		const FVector& ExtremeB = *reinterpret_cast<const FVector*>(Locals + 16);
		const FVector& Approach = *reinterpret_cast<const FVector*>(Locals + 32);
		EXPECT_TRUE(ExtremeA.Equals(FVector(400.f, 400.f, 0.f), 0.01f)) << ExtremeA.X << ' ' << ExtremeA.Y;
		EXPECT_TRUE(ExtremeB.Equals(FVector(400.f, 600.f, 0.f), 0.01f)) << ExtremeB.X << ' ' << ExtremeB.Y;
		// The block's side nearest the point is x = 600, so the approach lies 60 out from it
		// toward (850, 500) and 20 above the floor.
		EXPECT_TRUE(Approach.Equals(FVector(660.f, 500.f, 20.f), 0.01f)) << Approach.X << ' ' << Approach.Y << ' ' << Approach.Z;
		EXPECT_EQ(Approach, Self->Controller->ApproachPoint);
		EXPECT_EQ(ExtremeA, Self->Controller->FlankVertexA);
		EXPECT_EQ(ExtremeB, Self->Controller->FlankVertexB);
		EXPECT_EQ(EntryFrom(FVector(400.f, 400.f, 0.f)), Self->FlankExtremeA);
		EXPECT_EQ(EntryFrom(FVector(400.f, 600.f, 0.f)), Self->FlankExtremeB);
		EXPECT_LE(Self->FlankLoopStart, Self->FlankNearestEdge);
		EXPECT_LE(Self->FlankNearestEdge, Self->FlankLoopEnd);
		EXPECT_EQ(7, Self->FlankLoopEnd - Self->FlankLoopStart) << "the block's eight edges";

	}
}

namespace
{
	TEST_F(ObstacleSearchTest, ThePairSplitsRoundTheBlockOnOppositeSidesWhenTheTwoWaysAreAlike)
	{
		const FVector Target(850.f, 500.f, 0.f);
		// For the last case, take straight lines round the corners. Self goes 269 to (400, 600),
		// 200 along the block and 269 to the target, about 738 in all, while the partner goes 14,
		// 200 and 269, about 483. 738 / 1.4 is 527, so the two ways are too unlike and there is no
		// split.
		struct FCase
		{
			const char* What;
			FVector Partner;
			UBOOL bPartner;
			INT Result;
			UBOOL bTakesFirst;
		} const Cases[] = {
			{"the partner below: it goes round below, this soldier above", {150.f, 300.f, 0.f}, 1, 1, 0},
			{"the partner above: the other way round", {150.f, 700.f, 0.f}, 1, 1, 1},
			{"no partner", {150.f, 300.f, 0.f}, 0, 0, 0},
			{"a partner beyond the target turns back on its first leg", {950.f, 300.f, 0.f}, 1, 0, 0},
			{"a partner at its corner has a way under 1 / 1.4 of this one's", {390.f, 390.f, 0.f}, 1, 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			TearDown();
			SetUp();
			Partner->Controller->Pawn->Location = Case.Partner;
			FVector A, B, Approach;
			ASSERT_TRUE(Self->FindObstacleToward(Target, A, B, Approach));
			// The partner is taken away only after the obstacle has been found, so the answer 0
			// comes from the split and not from the search.
			if (!Case.bPartner) Self->Controller->Host->Mover.FollowedPawn = nullptr;
			FScriptAssembler Code;
			Code.Native(1586).VectorConst(Target.X, Target.Y, Target.Z).VectorConst(A.X, A.Y, A.Z).VectorConst(B.X, B.Y, B.Z).EndParms();
			INT Answer = 7;
			FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Self, &Answer);
			EXPECT_EQ(Case.Result, Answer);
			if (!Case.Result) continue;
			EXPECT_EQ(Case.bTakesFirst, (Self->SoldierFlags2 & SDF2_TookFirstExtreme) != 0);
			// A is the corner at y = 400 and B the one at y = 600, so the soldier that took the
			// first extreme is the one below.
			ABaseSoldier* Above = Case.bTakesFirst ? Partner : Self;
			ABaseSoldier* Below = Case.bTakesFirst ? Self : Partner;
			EXPECT_EQ(Above->FlankPoint, B);
			EXPECT_EQ(Below->FlankPoint, A);
			for (ABaseSoldier* S : {Above, Below})
			{
				ASSERT_GT(S->FlankPathA.Num(), 0);
				EXPECT_EQ(S->FlankPathA(0), S->FlankPoint) << "the way starts past its extreme";
				for (const FVector& V : S->FlankPathA) EXPECT_TRUE(S == Above ? V.Y >= 600.f : V.Y <= 400.f) << V.X << ' ' << V.Y;
				EXPECT_TRUE(Mesh->FindPath(NAME_None, Target, S->FlankPathA.Last(), FVector(0.f, 0.f, 0.f), 0, -1, -1))
					<< "it ends where the way to the target opens";
				EXPECT_GT(S->FlankWalkLength, 0.f);
			}
			EXPECT_EQ(Self->FlankPathB.Num(), Partner->FlankPathA.Num()) << "each keeps a copy of the other's way";
			EXPECT_EQ(Partner->FlankPathB.Num(), Self->FlankPathA.Num());
			// FlankDirection is a point, not a unit vector. The extremes (400, 400) and (400, 600)
			// lie on a line along y, so straight across it is the x axis, and the target at x =
			// 850 picks the positive side: (150, 500) becomes (5150, 500).
			EXPECT_TRUE(Self->FlankDirection.Equals(Self->Controller->Pawn->Location + FVector(5000.f, 0.f, 0.f), 0.01f))
				<< "across the line of the extremes, on the target's side";
		}
	}
}

namespace
{
	TEST_F(ObstacleSearchTest, AnObstacleStandsInTheWayWhenTheSearchGivesUpOnTheLoopItRunsInto)
	{
		struct FCase
		{
			const char* What;
			FVector Point;
			UBOOL bBlockHandledLast;
			INT Result;
		} const Cases[] = {
			{"through the block: a loop found, and none beyond it", {850.f, 500.f, 0.f}, 0, 0},
			{"out over the floor's edge: no obstacle's outline", {150.f, 1200.f, 0.f}, 0, 2},
			{"through the block handled last time", {850.f, 500.f, 0.f}, 1, 2},
			{"beside the block: nothing", {850.f, 150.f, 0.f}, 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			TearDown();
			SetUp();
			// The loop is found first and then stored as the remembered one, so the native meets
			// it again and must refuse it. Without this step the same point answers 0, as the
			// first case shows.
			if (Case.bBlockHandledLast)
			{
				INT Loop = -1;
				UBOOL bRejected = 0;
				ASSERT_TRUE(Self->FindObstacleLoop(Self->Controller->Pawn->Location, Case.Point, Loop, bRejected, -1));
				Self->BorderLoopStart = Loop;
			}
			alignas(16) BYTE Locals[16] = {};
			scripttest::RegisterTestTokens();
			FScriptAssembler Code;
			Code.Native(2100).VectorConst(Case.Point.X, Case.Point.Y, Case.Point.Z).Token(scripttest::Local).Byte(0).EndParms();
			INT Answer = 7;
			FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Self, &Answer);
			EXPECT_EQ(Case.Result, Answer);
		}
	}
}
