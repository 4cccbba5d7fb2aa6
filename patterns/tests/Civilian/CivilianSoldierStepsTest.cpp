// The steps soldier script takes through the civilian's table, asked from
// script: a point to fall back to (1582), giving up a held door (2105) and
// taking up the paired pawn as the one to follow (1568).
#include "CivilianFixture.h"

#include "NavMesh/NavMeshGrid.h"
#include "ScriptTestSupport.h"
#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Skills/DoorUse.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	// Calls three natives on a civilian standing on a 10 by 8 grid mesh and checks what they
	// change. Two of them show their effect only in the controller's state, the door in use and
	// the followed pawns, so Call drops their answer. The retreat point comes back through a
	// script variable, for which Retreat builds its own frame with storage for locals. The cases
	// of a test share the same objects, so each loop sets the state it depends on again before the
	// call.
	class CivilianSoldierStepsTest : public civtest::CivilianNativesTest
	{
	protected:
		void SetUp() override
		{
			CivilianNativesTest::SetUp();
			// Retreat writes the Local token into its code, so the test tokens are registered
			// before any test body runs.
			scripttest::RegisterTestTokens();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 8);
			Mind = Npcs[0];
			Mind->NavMesh = Mesh;
			Mind->Pawn->CollisionHeight = 0.f;
			Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		}
		// Runs 1582 with Point as an out parameter. Point is copied to the start of the locals,
		// the Local token with byte 0 refers to it there, and whatever the native wrote is copied
		// back. A call that writes nothing therefore returns Point as it came in.
		UBOOL Retreat(FVector& Point)
		{
			alignas(16) BYTE Locals[16] = {};
			*reinterpret_cast<FVector*>(Locals) = Point;
			FScriptAssembler Code;
			Code.Native(1582).Token(scripttest::Local).Byte(0);
			Code.EndParms();
			// Neither 0 nor 1, so a native that stores no answer matches no expected value.
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Civilian, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Civilian, &Answer);
			Point = *reinterpret_cast<const FVector*>(Locals);
			return Answer;
		}
		void Call(INT Native)
		{
			FScriptAssembler Code;
			Code.Native(Native);
			Ask(Code);
		}
		UENavMesh* Mesh = nullptr;
		AEAIController* Mind = nullptr;
		AEAIPawn* Enemy = nullptr;
	};

	TEST_F(CivilianSoldierStepsTest, TheRetreatPointLies360StraightAwayFromTheEnemyWhereThePawnCanRunNow)
	{
		AEPawn* Body = Cast<AEPawn>(Mind->Pawn);
		ASSERT_NE(nullptr, Body);
		// The pawn counts as running by its actual velocity, so the cases give it the speed of
		// move type 8, or none.
		const FLOAT Running = Body->GetMoveSpeedForType(8);
		struct FCase
		{
			const char* What;
			FVector Pawn;
			FVector Enemy;
			UBOOL bEnemy, bRunning;
			UBOOL bAnswer;
			FVector Point;
		} const Cases[] = {
			{"back along X", FVector(500, 400, 0), FVector(400, 400, 0), 1, 1, 1, FVector(860, 400, 0)},
			{"back along Y, whatever the distance", FVector(500, 400, 0), FVector(500, -2000, 0), 1, 1, 1, FVector(500, 760, 0)},
			{"the point off the mesh", FVector(800, 400, 0), FVector(700, 400, 0), 1, 1, 0, FVector(-1, -1, -1)},
			{"not running", FVector(500, 400, 0), FVector(400, 400, 0), 1, 0, 0, FVector(-1, -1, -1)},
			{"no enemy", FVector(500, 400, 0), FVector(400, 400, 0), 0, 1, 0, FVector(-1, -1, -1)},
		};
		// In the first case the enemy is 100 behind along X, so the point is 500 + 360 = 860. In
		// the second it is 2400 away and the step is still 360, to y 760. From x 800 the point
		// would be 1160, beyond the mesh's edge at 1000, and is refused.
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Body->Location = Case.Pawn;
			// Drops the triangle belonging to the position of the case before.
			Mind->PawnTriangle = -1;
			Body->Velocity = Case.bRunning ? FVector(Running, 0, 0) : FVector(0, 0, 0);
			Enemy->Location = Case.Enemy;
			Mind->Enemy = Case.bEnemy ? Enemy : nullptr;
			// A refusal must leave the point untouched, so the refused cases expect these values
			// back.
			FVector Point(-1, -1, -1);
			EXPECT_EQ(Case.bAnswer, Retreat(Point));
			EXPECT_NEAR(Case.Point.X, Point.X, 0.01f);
			EXPECT_NEAR(Case.Point.Y, Point.Y, 0.01f);
			EXPECT_NEAR(Case.Point.Z, Point.Z, 0.01f);
		}
	}

	TEST_F(CivilianSoldierStepsTest, OnlyADoorHeldAndNothingElseMarkedIsGivenUp)
	{
		AActor* Door = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		const struct
		{
			const char* What;
			DWORD Flags;
			UBOOL bReleased;
		} Cases[] = {
			{"a door in use", EUB_DoorInUse, 1},
			{"a door in use and another mark", EUB_DoorInUse | 0x1, 0},
			{"no mark", 0, 0},
		};
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// The mark has to equal the door flag exactly: with 0x1 added the door is kept,
			// although the door flag is still set.
			Mind->MarkedEdge = FMarkedEdge{0, 1, Case.Flags};
			// Set anew for each case, because giving up the door clears both the actor and the
			// point.
			Mind->DoorUse.Door = Door;
			Mind->DoorUse.Point = FVector(50, 50, 0);
			Call(2105);
			EXPECT_EQ(Case.bReleased ? nullptr : Door, Mind->DoorUse.Door);
			EXPECT_EQ(Case.bReleased ? FVector(0, 0, 0) : FVector(50, 50, 0), Mind->DoorUse.Point);
		}
	}

	TEST_F(CivilianSoldierStepsTest, ThePairedPawnIsFollowedAndFollowsBackUnlessItLeadsAPairAlready)
	{
		AEAIController* Other = AddNpc(300.f, 0);
		// The second controller gets a host of its own, since the cases set and read its Mover.
		Other->Host = new FEAIControllerHost(*Other, nullptr);
		AEAIPawn* Partner = Cast<AEAIPawn>(Other->Pawn);
		AEAIPawn* Own = Cast<AEAIPawn>(Mind->Pawn);
		// Belongs to neither side of the pair, so a link that still names it was not changed by
		// the call.
		AEAIPawn* Stranger = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		enum EPartner { None, TheNpc };
		const struct
		{
			const char* What;
			EPartner Pair;
			UBOOL bFollowsSomeone, bPartnerLeads;
			APawn* Followed;
			APawn* PartnerFollows;
			UBOOL bInitiator;
		} Cases[] = {
			{"free partner: each follows the other, this one leads", TheNpc, 0, 0, Partner, Own, 1},
			{"a partner leading a pair already follows on", TheNpc, 0, 1, Partner, Stranger, 0},
			{"already following someone", TheNpc, 1, 0, Stranger, Stranger, 0},
			{"no partner", None, 0, 0, nullptr, Stranger, 0},
		};
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Own->PairPartner = Case.Pair == TheNpc ? Partner : nullptr;
			Mind->Host->Mover.FollowedPawn = Case.bFollowsSomeone ? Stranger : nullptr;
			Mind->Host->Mover.bPairInitiator = 0;
			// The partner follows someone in all the cases, and the free one is still redirected
			// to this pawn. Only its initiator flag keeps its link as it is.
			Other->Host->Mover.FollowedPawn = Stranger;
			Other->Host->Mover.bPairInitiator = Case.bPartnerLeads;
			Call(1568);
			EXPECT_EQ(Case.Followed, Mind->Host->Mover.FollowedPawn);
			EXPECT_EQ(Case.PartnerFollows, Other->Host->Mover.FollowedPawn);
			EXPECT_EQ(Case.bInitiator, Mind->Host->Mover.bPairInitiator);
		}
	}
}
