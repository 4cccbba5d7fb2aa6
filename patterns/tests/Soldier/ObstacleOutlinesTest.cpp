// The peek corner of a soldier beside a square obstacle (x and y 500..700)
// whose outline runs with the floor on its left: asked from script, the
// corner the soldier may peek round, the side, the wall's far end and how far
// the soldier stands from the wall's line.
#include "PatternFixture.h"

#include "patterns/Soldier/BaseSoldier.h"

#include "ScriptTestSupport.h"
#include "ai/NavMesh/NavMesh.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace patterntest;

namespace
{
	class ObstacleOutlinesTest : public PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			for (const FVector& P : {FVector(500.f, 500.f, 0.f), FVector(700.f, 500.f, 0.f), FVector(700.f, 700.f, 0.f), FVector(500.f, 700.f, 0.f)})
				Mesh->Vertices.AddItem(P);
			// Bottom face right to left, then up the left face, along the top and down the right face.
			for (INT X : {1, 0, 6, 0, 3, 6, 3, 2, 6, 2, 1, 6}) Mesh->Edges.AddItem(X);
			Soldier = AddPatternNpc<ABaseSoldier>(0.f);
			Npcs.back()->NavMesh = Mesh;
		}
		struct FAnswer
		{
			FVector Corner, EdgePoint;
			INT Side;
			FLOAT Distance;
		};
		// Native 1490 as script calls it, the outputs in locals that start as marks.
		FAnswer Ask(const FVector& A, const FVector& B)
		{
			scripttest::RegisterTestTokens();
			alignas(16) BYTE Locals[48] = {};
			const FVector Mark(-1.f, -1.f, -1.f);
			const INT Side = 9;
			const FLOAT Distance = -7.f;
			std::memcpy(Locals, &Mark, sizeof(FVector));
			std::memcpy(Locals + 12, &Side, sizeof(INT));
			std::memcpy(Locals + 16, &Mark, sizeof(FVector));
			std::memcpy(Locals + 28, &Distance, sizeof(FLOAT));
			FScriptAssembler Code;
			Code.Native(1490).VectorConst(A.X, A.Y, A.Z).VectorConst(B.X, B.Y, B.Z);
			Code.Token(scripttest::Local).Byte(0).Token(scripttest::Local).Byte(12);
			Code.Token(scripttest::Local).Byte(16).Token(scripttest::Local).Byte(28).EndParms();
			FScriptFrame Frame(nullptr, Soldier, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Soldier, nullptr);
			FAnswer Out;
			std::memcpy(&Out.Corner, Locals, sizeof(FVector));
			std::memcpy(&Out.Side, Locals + 12, sizeof(INT));
			std::memcpy(&Out.EdgePoint, Locals + 16, sizeof(FVector));
			std::memcpy(&Out.Distance, Locals + 28, sizeof(FLOAT));
			return Out;
		}

		UENavMesh* Mesh = nullptr;
		ABaseSoldier* Soldier = nullptr;
	};

	TEST_F(ObstacleOutlinesTest, ThePeekCornerIsTheNearestUsableCornerAheadWhoseWallLineTheSoldierStandsOn)
	{
		const FVector Zero(0.f, 0.f, 0.f);
		struct FCase
		{
			const char* What;
			FVector At;
			INT Yaw;
			FVector Target;
			INT BottomFlags;
			FVector Corner, EdgePoint;
			INT Side;
			FLOAT Distance;
			INT UsedAfter;
		} const Cases[] = {
			{"at the lower left corner facing it: peek up the left face", {520.f, 480.f, 0.f}, 32768, {500.f, 1000.f, 0.f}, 6,
				{500.f, 500.f, 0.f}, {500.f, 700.f, 100.f}, 1, 20.f, 1},
			{"150 off the left face's line: too far, the distance still told", {650.f, 480.f, 0.f}, 32768, {500.f, 1000.f, 0.f}, 6, Zero,
				Zero, 9, 150.f, 0},
			{"both targets behind the face: no corner, nothing measured", {520.f, 480.f, 0.f}, 32768, {500.f, 0.f, 0.f}, 6, Zero, Zero, 9,
				-7.f, 0},
			{"facing away, the right-hand corner ahead is 180 off its wall's line", {520.f, 480.f, 0.f}, 0, {500.f, 1000.f, 0.f}, 6, Zero,
				Zero, 9, 180.f, 0},
			{"the corner's own wall open: the next corner ahead stands beside neither wall and is used up", {520.f, 480.f, 0.f}, 32768,
				{500.f, 1000.f, 0.f}, 1, Zero, Zero, 9, -7.f, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Mesh->Edges(2) = Case.BottomFlags;
			Soldier->UsedCorners.Empty();
			Soldier->UsedCorners.AddItem(FVector(1.f, 2.f, 3.f));
			APawn* Pawn = Soldier->GetPawn();
			Pawn->Location = Case.At;
			Pawn->Rotation = FRotator(0, Case.Yaw, 0);
			const FAnswer Out = Ask(Case.Target, Case.Target);
			EXPECT_TRUE(Out.Corner.Equals(Case.Corner, 1e-3f));
			EXPECT_TRUE(Out.EdgePoint.Equals(Case.EdgePoint, 1e-3f));
			EXPECT_EQ(Case.Side, Out.Side);
			EXPECT_NEAR(Case.Distance, Out.Distance, 0.01f);
			// A found corner is the only one remembered; a corner beside neither wall joins the old one.
			if (!(Out.Corner == Zero))
			{
				ASSERT_EQ(1, Soldier->UsedCorners.Num());
				EXPECT_EQ(Case.Corner, Soldier->UsedCorners(0));
			}
			else
				EXPECT_EQ(1 + Case.UsedAfter, Soldier->UsedCorners.Num());
		}
	}

	TEST_F(ObstacleOutlinesTest, AUsedCornerIsPassedOverAndBadOutlineEntriesAreIgnored)
	{
		APawn* Pawn = Soldier->GetPawn();
		Pawn->Location = FVector(520.f, 480.f, 0.f);
		Pawn->Rotation = FRotator(0, 32768, 0);
		Soldier->UsedCorners.AddItem(FVector(500.f, 500.f, 0.f));
		for (INT X : {0, 4000, 6, -5, 0, 6}) Mesh->Edges.AddItem(X);
		Mesh->Edges.AddItem(2); // a last entry cut short
		const FAnswer Out = Ask(FVector(500.f, 1000.f, 0.f), FVector(500.f, 1000.f, 0.f));
		EXPECT_EQ(FVector(0.f, 0.f, 0.f), Out.Corner) << "the corner above stands beside neither of its walls";
		ASSERT_EQ(2, Soldier->UsedCorners.Num());
		EXPECT_EQ(FVector(500.f, 700.f, 0.f), Soldier->UsedCorners(1));
	}
}
