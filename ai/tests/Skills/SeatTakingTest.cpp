// An NPC whose Wait names a chair or a bed walks over a generated floor to
// the spot the seat is taken from and sits (or lies) down there: in front of
// a chair, beside a bed on a side it offers. An actor that is no seat is
// never sat on.
#include "../Events/AIEventFixture.h"
#include "../NavMesh/NavMeshFixture.h"

#include "ai/Controller/EAIControllerHost.h"
#include "SkillWalkFrame.h"
#include "ai/NavMesh/NavMesh.h"

// Furniture as the NPC sees it: a seat kind, and for a bed the sides it may be lain on from.
class ASeatTestFurniture : public AActor
{
	DECLARE_CLASS(ASeatTestFurniture, AActor, 0, AITest)
public:
	INT Kind = 0;
	INT Left = 1, Right = 1;
	INT GetSeatKind() override { return Kind; }
	void GetSeatSides(INT& OutLeft, INT& OutRight) override
	{
		OutLeft = Left;
		OutRight = Right;
	}
};
IMPLEMENT_CLASS(ASeatTestFurniture)

namespace
{
	using aitest::AIWorldTest;

	constexpr FLOAT SeatFrame = 0.1f;

	class SeatTakingTest : public AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			Mesh = navtest::NewMesh();
			navtest::FillGrid(*Mesh, 6, 3);
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
			Mesh->BuildFlagBoundaryEdges();
		}
		void TearDown() override
		{
			for (AEAIController* C : Npcs) C->NavMesh = nullptr;
			AIWorldTest::TearDown();
			for (ASeatTestFurniture* F : Made) F->Destroy();
			delete Mesh;
		}
		ASeatTestFurniture* Furniture(INT Kind, INT Yaw, INT Left, INT Right)
		{
			ASeatTestFurniture* F = ::ConstructObject<ASeatTestFurniture>(ASeatTestFurniture::StaticClass(), GTransientPackage);
			F->Kind = Kind;
			F->Location = FVector(400.f, 150.f, 0.f);
			F->Rotation = FRotator(0, Yaw, 0);
			F->Left = Left;
			F->Right = Right;
			Made.push_back(F);
			return F;
		}
		// An NPC at the west end told to wait at Target.
		AEAIController* WaitAt(AActor* Target)
		{
			AEAIController* C = AddNpc(100.f);
			C->EPawn->Location = FVector(100.f, 150.f, 0.f);
			C->EPawn->CollisionRadius = 20.f;
			C->EPawn->CollisionHeight = 50.f;
			C->NavMesh = Mesh;
			C->Host = new FEAIControllerHost(*C, nullptr);
			UEGoal* G = appNewGoal(GTransientPackage, Manager->Goals);
			G->GoalType = GOAL_Wait;
			G->GoalName = FName(TEXT("WaitAtSeat"));
			G->Priority = 50;
			G->Target = Target;
			G->GoalLocation = FVector(550.f, 250.f, 0.f);
			C->AddGoal(G, 0);
			return C;
		}

		UENavMesh* Mesh = nullptr;
		std::vector<ASeatTestFurniture*> Made;
	};

	TEST_F(SeatTakingTest, AWaitAtASeatWalksToWhereItIsTakenFromAndSitsOrLiesDownThere)
	{
		const struct { const char* What; INT Kind; INT Yaw; INT Left, Right; UBOOL bSeated; FVector Spot; } Cases[] = {
			// Facing west: its front is toward the NPC.
			{"a chair", 1, 32768, 1, 1, 1, FVector(330.f, 150.f, 15.f)},
			// Facing east, offering its left (north, -y) side only.
			{"a bed from the one side it offers", 2, 0, 1, 0, 1, FVector(400.f, 80.f, 15.f)},
			{"a crate", 0, 0, 1, 1, 0, FVector(0.f, 0.f, 0.f)},
		};
		for (const auto& Case : Cases)
		{
			ASeatTestFurniture* Seat = Furniture(Case.Kind, Case.Yaw, Case.Left, Case.Right);
			AEAIController* C = WaitAt(Seat);
			// The NPCs of the cases before sit elsewhere, out of this one's way.
			for (AEAIController* Earlier : Npcs)
				if (Earlier != C) Earlier->Pawn->Location = FVector(-5000.f, 0.f, 0.f);
			INT SeatedAt = -1;
			for (INT F = 0; F < 80 && SeatedAt < 0; ++F)
			{
				skilltest::WalkFrame(*Manager, {C}, SeatFrame);
				if (C->Seat.State == SST_Seated) SeatedAt = F;
			}
			if (!Case.bSeated)
			{
				EXPECT_EQ(SeatedAt, -1) << Case.What;
				EXPECT_EQ(C->SeatCandidate, nullptr) << Case.What;
				EXPECT_EQ(C->SeatObject, nullptr) << Case.What;
				continue;
			}
			ASSERT_GE(SeatedAt, 0) << Case.What;
			EXPECT_EQ(C->SeatObject, Seat) << Case.What;
			EXPECT_EQ(C->Seat.Point, Case.Spot) << Case.What;
			EXPECT_LT((C->Pawn->Location - Case.Spot).Size2D(), 30.f) << Case.What;
			// Seated, it stays: further frames neither walk it nor sit it down again.
			const FVector Sat = C->Pawn->Location;
			for (INT F = 0; F < 10; ++F) skilltest::WalkFrame(*Manager, {C}, SeatFrame);
			EXPECT_EQ(C->Pawn->Location, Sat) << Case.What;
			EXPECT_EQ(C->Seat.State, SST_Seated) << Case.What;
		}
	}

	TEST_F(SeatTakingTest, NoWalkStartsWhileThePawnSits)
	{
		AEAIController* C = WaitAt(Furniture(1, 32768, 1, 1));
		for (INT F = 0; F < 80 && C->Seat.State != SST_Seated; ++F) skilltest::WalkFrame(*Manager, {C}, SeatFrame);
		ASSERT_EQ(C->Seat.State, SST_Seated);
		const struct { const char* What; BYTE Type; BYTE State; UBOOL bStarts; } Cases[] = {
			{"a walk while seated", GOAL_MoveTo, SST_Seated, 0},
			{"a wait while sitting down", GOAL_Wait, SST_Taking, 0},
			{"a walk once up again", GOAL_MoveTo, SST_None, 1},
		};
		INT Priority = 60;
		for (const auto& Case : Cases)
		{
			C->Seat.State = Case.State;
			UEGoal* G = appNewGoal(GTransientPackage, Manager->Goals);
			G->GoalType = Case.Type;
			G->GoalName = FName(TEXT("Elsewhere"));
			G->Priority = static_cast<BYTE>(Priority++);
			G->GoalLocation = FVector(550.f, 250.f, 0.f);
			C->AddGoal(G, 0);
			ASSERT_EQ(C->GoalList->Head, G) << Case.What;
			skilltest::WalkFrame(*Manager, {C}, SeatFrame);
			EXPECT_EQ(G->HasFlag(GF_Started) != 0, Case.bStarts) << Case.What;
		}
	}

	TEST_F(SeatTakingTest, APatrolHeadsForNoSeat)
	{
		AEAIController* C = WaitAt(Furniture(1, 32768, 1, 1));
		skilltest::WalkFrame(*Manager, {C}, SeatFrame);
		ASSERT_NE(C->SeatCandidate, nullptr);
		UEGoal* Patrol = appNewGoal(GTransientPackage, Manager->Goals);
		Patrol->GoalType = GOAL_Patrol;
		Patrol->Priority = 60;
		C->AddGoal(Patrol, 0);
		ASSERT_EQ(C->GoalList->Head, Patrol);
		skilltest::WalkFrame(*Manager, {C}, SeatFrame);
		EXPECT_EQ(C->SeatCandidate, nullptr);
	}
}
