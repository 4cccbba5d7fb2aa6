// MoveToDestination from script: when it starts a latent move, a pawn walked
// to its point and turned to its yaw, a blocked pawn's failure, the yaw
// compared without wrapping; and the pawn's IK weight fade, also as the
// animation advances it.
#include "PhysicsTestWorld.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/NativeTables.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	constexpr INT NativeMoveToDestination = 1100;
	constexpr INT NativePollMoveToDestination = 1101;
	constexpr FLOAT Frame = 0.05f;

	void CallNative(INT Index, UObject* Self, FScriptAssembler& Code)
	{
		FLOAT Delta = Frame;
		RunPhysicsNative(Index, Self, Code, &Delta);
	}

	// MoveToDestination(Speed, bKeepOnGround, Anim None, TurnRate and BlendTime left out).
	void MoveToDestination(AController* C, FLOAT Speed, UBOOL bKeepOnGround)
	{
		FScriptAssembler Code;
		Code.FloatConst(Speed).Token(bKeepOnGround ? EX_True : EX_False).NameConst(NAME_None).Token(EX_Nothing).Token(EX_Nothing).EndParms();
		CallNative(NativeMoveToDestination, C, Code);
	}
	void Poll(AController* C)
	{
		FScriptAssembler Code;
		CallNative(NativePollMoveToDestination, C, Code);
	}
	INT LatentOf(AController* C) { return C->GetStateFrame()->LatentAction; }

	// A direct-move pawn standing at the origin with a controller that has a state frame.
	APhysicsTestController* AddMover(FPhysicsWorld& W, ATestEventPawn*& OutPawn)
	{
		OutPawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
		APhysicsTestController* C = W.AddController(OutPawn);
		C->CreateStateFrame();
		C->GetStateFrame()->LatentAction = 0;
		OutPawn->Physics = PM_DirectMove;
		W.Info->FrameDeltaTime = Frame;
		return C;
	}
}

TEST(MoveToDestination, StartsALatentMoveOnlyWhenThereIsAWayToGoOrAYawToTurn)
{
	struct FCase { const char* What; FVector Destination; INT Yaw, DesiredYaw; bool bLatent; FLOAT AccelX; };
	const FLOAT Z = FPhysicsWorld::StandZ;
	const FCase Cases[] = {
		{"standing there, facing the yaw", FVector(0.f, 0.f, Z), 1000, 1000, false, 0.f},
		{"standing there, four units off the yaw", FVector(0.f, 0.f, Z), 1000, 1004, false, 0.f},
		// Only turning: the acceleration is left as it was.
		{"standing there, five units off the yaw", FVector(0.f, 0.f, Z), 1000, 1005, true, 1.f},
		// Compared as plain numbers: 65534 and 1 lie 65533 apart, so the pawn turns the long way round.
		{"a yaw across the wrap", FVector(0.f, 0.f, Z), 65534, 1, true, 1.f},
		// 200 units/s for 0.05 s is 10 units this frame: the acceleration is that step per second.
		{"100 units away", FVector(100.f, 0.f, Z), 0, 0, true, 200.f},
		// The step would overshoot 4 units: it is cut to them.
		{"4 units away", FVector(4.f, 0.f, Z), 0, 0, true, 4.f / Frame},
	};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		ATestEventPawn* Pawn = nullptr;
		APhysicsTestController* Ctl = AddMover(W, Pawn);
		Pawn->Rotation = FRotator(0, C.Yaw, 0);
		Pawn->MoveDestination = C.Destination;
		Pawn->DesiredYaw = C.DesiredYaw;
		Pawn->Acceleration = FVector(1.f, 1.f, 1.f);
		MoveToDestination(Ctl, 200.f, 1);
		EXPECT_EQ(LatentOf(Ctl), C.bLatent ? 1101 : 0) << C.What;
		EXPECT_FLOAT_EQ(Pawn->DestinationSpeed, 200.f) << C.What;
		EXPECT_FLOAT_EQ(Pawn->DestinationTurnRate, 80000.f) << C.What;
		EXPECT_NEAR(Pawn->Acceleration.X, C.AccelX, 1e-3f) << C.What;
		EXPECT_EQ((Ctl->ControllerFlags & CF_KeepOnGround) != 0, C.bLatent) << C.What;
		EXPECT_EQ(FPhysicsWorld::CountEvents("MoveToDestinationSucceeded", Ctl), 0) << C.What;
	}
}

TEST(MoveToDestination, ThePawnWalksThereTurnsAndTheControllerHearsOnce)
{
	struct FCase { const char* What; bool bWall; const char* Event; };
	const FCase Cases[] = {{"a clear way", false, "MoveToDestinationSucceeded"}, {"a wall at 60", true, "MoveToDestinationFailed"}};
	for (const FCase& C : Cases)
	{
		FPhysicsWorld W;
		if (C.bWall) W.AddBox(FVector(60.f, -1000.f, 0.f), FVector(100.f, 1000.f, 500.f));
		ATestEventPawn* Pawn = nullptr;
		APhysicsTestController* Ctl = AddMover(W, Pawn);
		Pawn->MoveDestination = FVector(100.f, 0.f, FPhysicsWorld::StandZ);
		Pawn->DesiredYaw = 16384;
		MoveToDestination(Ctl, 200.f, 1);
		ASSERT_EQ(LatentOf(Ctl), 1101) << C.What;
		// 100 units at 200/s take 10 frames; the quarter turn at 80000/s takes 5.
		INT Frames = 0;
		while (LatentOf(Ctl) == 1101 && Frames < 40)
		{
			Pawn->PerformPhysics(Frame);
			Poll(Ctl);
			++Frames;
		}
		EXPECT_EQ(LatentOf(Ctl), 0) << C.What;
		EXPECT_EQ(FPhysicsWorld::CountEvents(C.Event, Ctl), 1) << C.What;
		EXPECT_EQ(Pawn->Rotation.Yaw & 0xFFFF, 16384) << C.What;
		EXPECT_TRUE(Pawn->Acceleration.IsZero()) << C.What;
		EXPECT_FALSE(Ctl->ControllerFlags & CF_KeepOnGround) << C.What;
		if (C.bWall)
			EXPECT_LE(Pawn->Location.X, 60.f - FPhysicsWorld::Radius + 0.01f) << C.What;
		else
		{
			EXPECT_NEAR(Pawn->Location.X, 100.f, 0.01f) << C.What;
			EXPECT_LE(Frames, 12) << C.What;
		}
	}
}

TEST(MoveToDestination, AFrameOfNoTimeLeavesTheAccelerationFinite)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = nullptr;
	APhysicsTestController* Ctl = AddMover(W, Pawn);
	W.Info->FrameDeltaTime = 0.f;
	Pawn->MoveDestination = FVector(100.f, 0.f, FPhysicsWorld::StandZ);
	MoveToDestination(Ctl, 200.f, 1);
	EXPECT_TRUE(std::isfinite(Pawn->Acceleration.X));
	EXPECT_TRUE(Pawn->Acceleration.IsZero());
}

TEST(PawnIKFade, FadesLinearlySnapsOnFromNothingAndResetsAtZero)
{
	FPhysicsWorld W;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
	Pawn->Rotation = FRotator(0, 4321, 0);
	FPawnIKFade& F = Pawn->IKFade;

	// From nothing the weight goes straight to 1 and the fade is over.
	Pawn->StartIKFade(0.5f, 1.f);
	EXPECT_FLOAT_EQ(F.Current, 1.f);
	EXPECT_FLOAT_EQ(F.Target, 1.f);
	EXPECT_TRUE(Pawn->IsIKFadeDone());

	// From 1 to 0 over 0.5 s: halfway after 0.25 s.
	Pawn->StartIKFade(0.f, 0.5f);
	EXPECT_FALSE(Pawn->IsIKFadeDone());
	Pawn->TickIKFade(0.25f);
	EXPECT_FLOAT_EQ(F.Current, 0.5f);
	EXPECT_FLOAT_EQ(F.Mirror, 0.5f);
	// Asking for the weight it has now changes nothing.
	Pawn->StartIKFade(0.5f, 3.f);
	EXPECT_FLOAT_EQ(F.Remaining, 0.25f);
	// Reaching 0 resets the limb blend state.
	F.LimbBlendA[2] = 5.f;
	F.LimbOnes[3] = 7.f;
	F.LimbFlags = 0x7;
	Pawn->TickIKFade(0.3f);
	EXPECT_FLOAT_EQ(F.Current, 0.f);
	EXPECT_TRUE(Pawn->IsIKFadeDone());
	EXPECT_FLOAT_EQ(F.LimbBlendA[2], 0.f);
	EXPECT_FLOAT_EQ(F.LimbOnes[3], 1.f);
	EXPECT_FLOAT_EQ(F.LimbMinusOnes[0], -1.f);
	EXPECT_EQ(F.LimbFlags, 0u);
	EXPECT_FLOAT_EQ(F.LimbYaw, 4321.f);

	// A fade to a weight above zero ends on it and keeps the limbs as they are.
	Pawn->ResetIKFade(0);
	Pawn->StartIKFade(0.4f, 0.2f);
	F.LimbBlendA[0] = 3.f;
	Pawn->TickIKFade(0.1f);
	EXPECT_FLOAT_EQ(F.Current, 0.7f);
	Pawn->TickIKFade(0.15f);
	EXPECT_FLOAT_EQ(F.Current, 0.4f);
	EXPECT_FLOAT_EQ(F.LimbBlendA[0], 3.f);
}

TEST(PawnIKFade, TheAnimationAdvancesTheFadeWhenTheFeetTakeIK)
{
	for (DWORD Limbs : {0u, 1u})
	{
		FPhysicsWorld W;
		ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ));
		appInstallActorLinks();
		Pawn->Mesh = worldtest::NewObject<USkeletalMesh>();
		Pawn->DrawType = 2;
		ASSERT_NE(Cast<USkeletalMeshInstance>(Pawn->Mesh->MeshGetInstance(Pawn)), nullptr);
		Pawn->IKEnableFlags = Limbs;
		Pawn->ResetIKFade(0);
		Pawn->StartIKFade(0.5f, 1.f);
		Pawn->TickMeshAnimation(0.5f);
		EXPECT_FLOAT_EQ(Pawn->IKFade.Current, Limbs ? 0.75f : 1.f) << Limbs;
	}
}

TEST(PhysicsNatives, TheMoveCrawlAndSlopeIndicesHoldTheirOwnHandlers)
{
	appRegisterNativePlaceholders();
	for (INT Index : {NativeMoveToDestination, NativePollMoveToDestination, 1104, 1229})
	{
		EXPECT_NE(GNativeFunctions[Index], &execBadToken) << Index;
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), -1) << Index;
		const FNativeRegistrationRow* Row = appFindNativeRegistration(Index);
		ASSERT_NE(Row, nullptr) << Index;
		EXPECT_STREQ(Row->Module, "Engine") << Index;
	}
	EXPECT_TRUE(appIsLatentPoll(NativePollMoveToDestination));
}
