// Two NPCs walk a generated hall whose ladder edge spans x = 800 (a ladder
// stands there in the level): the first to come within six radii holds the
// edge, finds the ladder by its hands, steps to its foot and sends its pattern
// into the ladder label; the second stands until the first gives the edge
// back, then takes the ladder in turn.
#include "CoreTestSupport.h"
#include "SkillHallWalk.h"
#include "SkillWalkFrame.h"

#include "ai/NavMesh/NavMesh.h"
#include "engine/Level/GeometryElements.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EGameSettings.h"

#include <string>
#include <vector>


namespace
{
	constexpr FLOAT LadderStepSeconds = 0.1f;

	class LadderWalkTest : public skilltest::HallWalkTest
	{
	protected:
		void SetUp() override
		{
			HallWalkTest::SetUp();
			// The triangles either side of x = 800 carry the ladder: no straight walk crosses them.
			for (const FVector& At : {FVector(795.f, 10.f, 0.f), FVector(805.f, 90.f, 0.f), FVector(795.f, 90.f, 0.f), FVector(805.f, 10.f, 0.f)})
			{
				const INT T = Locate(At);
				ASSERT_GE(T, 0);
				Mesh->Triangles(T).Flags |= NTF_NoStraightLine;
				LadderTriangles.push_back(T);
			}
			Mesh->BuildFlagBoundaryEdges();
			Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
			// Upright at x = 800, its climbers standing on the -x side.
			GENarrowLadder* Ladder = new GENarrowLadder();
			Ladder->PointA = FVector(800.f, 50.f, 0.f);
			Ladder->PointB = FVector(800.f, 50.f, 300.f);
			Ladder->PointC = FVector(790.f, 50.f, 0.f);
			Level->GeometryTree.AddElement(Ladder);
			Settings = Cast<UEGameSettings>(UEGameSettings::StaticClass()->GetDefaultObject());
			SavedReach = Settings->LadderGrabMaxDist;
			Settings->LadderGrabMaxDist = 150.f;
		}
		void TearDown() override
		{
			Settings->LadderGrabMaxDist = SavedReach;
			HallWalkTest::TearDown();
			Level->GeometryTree.Empty();
		}
		AEAIController* Walker(FLOAT X)
		{
			AEAIController* C = HallWalker(X, 1150.f);
			AEAIPawn* Body = C->EPawn;
			Body->GrabOffset = FVector(30.f, 0.f, 0.f);
			Body->GrabRadius = 60.f;
			Body->LadderHandHeight = 30.f;
			C->Host->Level = Level;
			if (FEdgeUseTable* Table = C->EdgeUseTable())
				for (const INT T : LadderTriangles) Table->Mark(T, EUB_Ladder);
			return C;
		}

		ULevel* Level = nullptr;
		UEGameSettings* Settings = nullptr;
		FLOAT SavedReach = 0.f;
		std::vector<INT> LadderTriangles;
	};

	TEST_F(LadderWalkTest, TheFirstNpcTakesTheLadderAndTheSecondWaitsUntilItsEdgeIsGivenBack)
	{
		AEAIController* First = Walker(500.f);
		AEAIController* Second = Walker(380.f);
		INT FirstTook = -1, SecondTook = -1;
		FLOAT SecondFurthest = 0.f;
		std::vector<AEAIController*> Walkers = {First, Second};
		for (INT F = 0; F < 200 && SecondTook < 0; ++F)
		{
			skilltest::WalkFrame(*Manager, Walkers, LadderStepSeconds);
			if (FirstTook < 0 && First->bOnLadder) FirstTook = F;
			if (Second->bOnLadder) SecondTook = F;
			if (FirstTook >= 0 && SecondTook < 0) SecondFurthest = std::max(SecondFurthest, Second->Pawn->Location.X);
			// The climb takes the first NPC twenty frames; its pattern gives the edge back at the top, where it stays.
			if (FirstTook >= 0 && F == FirstTook + 20)
			{
				First->ReleaseMarkedEdge();
				First->Pawn->Location = FVector(900.f, 50.f, 300.f);
				Walkers = {Second};
			}
		}
		ASSERT_GE(FirstTook, 0) << "the first NPC took the ladder";
		ASkillTestPattern& Mine = PatternOf(First);
		ASSERT_EQ(Mine.Labels.size(), 1u);
		EXPECT_EQ(Mine.Labels[0], "GO_STATE_LADDER");
		EXPECT_EQ(Mine.Interrupts, 1);
		// Its body holds the ladder and steps to its foot, on the climbers' side.
		const AEPawn* Body = First->EPawn;
		EXPECT_EQ(Body->GEPointA, FVector(800.f, 50.f, 0.f));
		EXPECT_EQ(Body->GEPointB, FVector(800.f, 50.f, 300.f));
		EXPECT_EQ(Body->GEDirection, FVector(-1.f, 0.f, 0.f));
		EXPECT_EQ(First->Destination, FVector(770.f, 50.f, 52.f));
		// Where it comes off at the top, and the way it faces there.
		EXPECT_EQ(First->LadderPoint, FVector(840.f, 50.f, 352.f));
		EXPECT_EQ(First->LadderDirection, FVector(1.f, 0.f, 0.f));

		ASSERT_GE(SecondTook, FirstTook + 20) << "the second NPC waited for the edge";
		EXPECT_LT(SecondFurthest, 800.f - 20.f) << "and stood short of the ladder while it waited";
		ASSERT_EQ(PatternOf(Second).Labels.size(), 1u);
		EXPECT_EQ(PatternOf(Second).Labels[0], "GO_STATE_LADDER");
	}

	// A ladder edge held by an NPC that then waits somewhere is given back once
	// the Wait has arrived, unless a door of the edge is being opened.
	TEST_F(LadderWalkTest, AWaitThatHasArrivedGivesBackAHeldLadderEdge)
	{
		const struct { const char* What; DWORD Held; DWORD Passage; UBOOL bReleased; } Cases[] = {
			{"a ladder edge", EUB_LadderClaimed, 0, 1},
			{"a ladder edge while a door is being opened", EUB_LadderClaimed, DPB_Interacting, 0},
			{"a doorway", EUB_DoorInUse, 0, 0},
		};
		for (const auto& Case : Cases)
		{
			AEAIController* C = Walker(300.f);
			C->GoalList->RemoveAllButDefault();
			FEdgeUseTable* Table = C->EdgeUseTable();
			ASSERT_TRUE(Table->Claim(C->MarkedEdge, LadderTriangles[0], LadderTriangles[1], Case.Held));
			C->DoorUse.Passage = Case.Passage;
			for (INT F = 0; F < 15; ++F) skilltest::WalkFrame(*Manager, {C}, LadderStepSeconds);
			EXPECT_EQ(!C->MarkedEdge.IsSet(), Case.bReleased) << Case.What;
			EXPECT_EQ(!Table->Test(LadderTriangles[0], Case.Held), Case.bReleased) << Case.What;
			Table->Release(C->MarkedEdge);
			C->Pawn->Location = FVector(-5000.f, 0.f, 0.f);
		}
	}
}
