// The first map's pipe and beam as a player meets them: logged in through the
// game and played frame by frame with the forward axis, the pawn walks up to
// the pipe, takes hold, climbs as high as it goes and back down to step off
// at its foot; and walks onto the beam toward its middle, along it and off
// its far end.
#include "MapClimbables.h"
#include "MapTraversal.h"

#include "core/Object/UnPropertyKinds.h"
#include "engine/Level/GeometryElements.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/TraversalFlags.h"
#include "game/Rules/GameScriptClasses.h"
#include "gameplay/Names/TesseraNames.h"
#include "FirstMapPlay.h"

using namespace firstmapplay;

namespace
{
	class FirstMapClimbablesTest : public FirstMapPlayerTest
	{
	protected:
		void SetUp() override
		{
			FirstMapPlayerTest::SetUp();
			if (HasFatalFailure()) return;
			Forward = Cast<UFloatProperty>(C->GetClass()->FindProperty(TEXT("aBaseY")));
			ASSERT_NE(nullptr, Forward);
		}
		void StandAt(const FVector& At, INT Yaw)
		{
			ASSERT_TRUE(Level->FarMoveActor(P, At, 0, 1));
			P->SetRotation(FRotator(0, Yaw, 0));
			C->Rotation = FRotator(0, Yaw, 0);
			P->Velocity = P->Acceleration = FVector(0.f, 0.f, 0.f);
			P->SetPhysics(PM_Walking);
		}
		// The forward axis as a key or a full stick gives it: +1 forward, -1 back.
		void Push(FLOAT Amount) { *reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(C) + Forward->Offset) = 300.f * Amount; }
		// One frame as the game runs it for the player: his input and moves, the scans of his tick, the pawn's physics.
		void Frame()
		{
			Level->GetLevelInfo()->FrameDeltaTime = Dt;
			struct { FLOAT DeltaTime; } Parms{Dt};
			appCallScriptEvent(C, Tick, &Parms);
			C->CheckSpecialGeometry();
			C->CheckFeetGeometry();
			P->PerformPhysics(Dt);
		}
		// Frames until Done holds, at most Limit; how many it took (Limit when never).
		template <class F> INT FramesUntil(INT Limit, F Done)
		{
			for (INT i = 0; i < Limit; ++i)
			{
				Frame();
				if (Done()) return i;
			}
			return Limit;
		}

		UFloatProperty* Forward = nullptr;
	};
}

TEST_F(FirstMapClimbablesTest, ThePipeAndTheBeamAreSpecialGeometryWhereTheMapPutsThem)
{
	using namespace FirstMap;
	struct FCase
	{
		const char* Name;
		FVector At;
		BYTE Kind;
	};
	const FCase Cases[] = {{"pipe", (PipeFoot + PipeTop) * 0.5f, GEK_Pipe}, {"beam", BeamAt + FVector(0.f, 0.f, BeamHalfSize), GEK_Beam}};
	for (const FCase& K : Cases)
	{
		TArray<FCollisionElement*> Found;
		const FVector Reach(4.f, 4.f, 4.f);
		ASSERT_TRUE(Level->GeometryTree.QueryElements(K.At - Reach, K.At + Reach, Found)) << K.Name;
		ASSERT_EQ(Found.Num(), 1) << K.Name;
		EXPECT_EQ(Found(0)->GetKind(), K.Kind) << K.Name;
	}
}

TEST_F(FirstMapClimbablesTest, ThePlayerWalksUpToThePipeClimbsAsHighAsItGoesAndStepsOffAtItsFoot)
{
	using namespace FirstMap;
	// In front of the pipe, facing it.
	StandAt(FVector(PipeFoot.X - 200.f, PipeFoot.Y, RoomBFloor + P->CollisionHeight + 1.f), 0);
	Push(1.f);
	ASSERT_LT(FramesUntil(120, [&] { return C->TraversalMove == TMV_Pipe; }), 120) << "walked into the pipe, the hands take it";
	// Held: the body off the pipe on the room's side by its hang distance.
	const INT Climbing = FramesUntil(240, [&] { return P->Location.Z + P->PipeHandHeight >= PipeTop.Z - 0.5f; });
	ASSERT_LT(Climbing, 240) << "forward climbs to the top";
	EXPECT_NEAR(P->Location.X, PipeFoot.X - P->PipeHangDistance, 0.5f);
	EXPECT_NEAR(P->Location.Y, PipeFoot.Y, 0.5f);
	// Nothing to stand on above it against the wall: the hands stay at the top while forward is held.
	for (INT i = 0; i < 10; ++i) Frame();
	EXPECT_EQ(C->TraversalMove, TMV_Pipe);
	EXPECT_NEAR(P->Location.Z + P->PipeHandHeight, PipeTop.Z, 0.5f);
	// Down to the foot and off it onto the floor.
	Push(-1.f);
	ASSERT_LT(FramesUntil(400, [&] { return C->TraversalMove == TMV_None; }), 400) << "back climbs down and steps off";
	EXPECT_EQ(P->Physics, PM_Walking);
	EXPECT_NEAR(P->Location.Z, PipeFoot.Z + P->CollisionHeight + 2.f, 3.f) << "standing on room B's floor";
	EXPECT_TRUE(C->IsInState(FName(TEXT("s_PlayerWalking"))));
}

TEST_F(FirstMapClimbablesTest, ThePlayerStepsOntoTheBeamTowardItsMiddleWalksItAndStepsOffItsEnd)
{
	using namespace FirstMap;
	const FLOAT BeamTop = BeamAt.Z + BeamHalfSize;
	const FLOAT NearX = BeamAt.X - BeamHalfLength;
	// Beside the beam near its -X end, turned a little across it toward its far end.
	StandAt(FVector(NearX + 60.f, BeamAt.Y - 40.f, RoomBFloor + P->CollisionHeight + 1.f), 4096);
	Push(1.f);
	ASSERT_LT(FramesUntil(60, [&] { return C->TraversalMove == TMV_Beam; }), 60) << "walking onto it toward its middle";
	ASSERT_LT(FramesUntil(30, [&] { return C->TraversalPhase == 2; }), 30);
	EXPECT_NEAR(P->Location.Z, BeamTop + P->CollisionHeight + 1.f, 0.01f) << "standing on its top";
	EXPECT_NEAR(P->Location.Y, BeamAt.Y, 0.01f) << "on its line";
	const FLOAT OnX = P->Location.X;
	Frame();
	EXPECT_GT(P->Location.X, OnX) << "forward walks along it toward its far end";
	ASSERT_LT(FramesUntil(200, [&] { return C->TraversalMove == TMV_None; }), 200) << "off the far end";
	EXPECT_GT(P->Location.X, BeamAt.X + BeamHalfLength) << "beyond the far end";
	EXPECT_EQ(P->Physics, PM_Falling) << "stepped down off it";
}
