// The jump button's move: a vault onto or over the obstacle ahead, or the
// start of a plain jump; and the built-in content's playing of the vault,
// which carries the pawn to the obstacle and then over it or up onto it.
#include "TraversalSupport.h"
#include "game/Pawns/TraversalFlags.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "core/Base/ChunkStack.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Brush.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"

#include <cmath>

using namespace traversal;

namespace
{
	// The built-in vault's pace: up to the obstacle, then over or onto it.
	constexpr FLOAT VaultAlignSeconds = 0.25f;
	constexpr FLOAT VaultCrossSeconds = 0.5f;
	// How far the body rises above the straight way over while it crosses.
	constexpr FLOAT VaultArc = 20.f;
	// Bit of a physics volume's flag word: a split jump may start inside it.
	constexpr DWORD VolumeAllowsSplitJump = 0x4;

	// The split jump from inside the first volume that allows one; the move record faces the walls.
	UBOOL TrySplitJump(AEPlayerController* C, AEPawn* P)
	{
		if (!P->Level->CollisionHash) return 0;
		FScopedStackMark Mark(GMem);
		for (FActorLink* Link = P->Level->CollisionHash->ActorOverlapCheck(GMem, P->Location, FVector(1.f, 1.f, 1.f)); Link; Link = Link->Next)
		{
			APhysicsVolume* Volume = Cast<APhysicsVolume>(Link->Actor);
			if (!Volume || !(Volume->ActorFlags2 & AF2_OutsideCollisionHash)) continue;
			if (!(Volume->VolumeFlags & VolumeAllowsSplitJump) || !Volume->EncompassesPoint(P->Location)) continue;
			const FVector Probes[3] = {FVector(65.f, 0.f, 0.f), FVector(40.f, 40.f, 0.f), FVector(40.f, -40.f, 0.f)};
			for (const FVector& Probe : Probes)
			{
				FRotator Facing;
				FVector Start;
				if (!C->FindSplitJumpSpot(Facing, Start, Probe)) continue;
				P->MoveStartLocation = P->MoveTargetLocation = P->Location;
				P->MoveStartRotation = P->Rotation;
				P->MoveTargetRotation = Facing;
				return 1;
			}
			return 0;
		}
		return 0;
	}
}

INT AEPlayerController::StartJump()
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	const UBOOL bCrouched = P->HasPawnFlag(PF_IsCrouched);
	if (TestObstacleVault())
	{
		SetBit(ActionFlags, 0x10, bCrouched);
		GotoState(FName(TEXT("s_PlayerWalking")));
		if (ActionFlags & TAF_ClimbOnto)
		{
			P->PawnFlags |= PF_WantsToCrouch;
			P->Crouch(0);
			return 1;
		}
		if (bCrouched) P->PawnFlags &= ~PF_WantsToCrouch;
		return 2;
	}
	if (TrySplitJump(this, P))
	{
		SetBit(ActionFlags, 0x10, bCrouched);
		P->UnCrouch(1);
		P->PawnFlags &= ~PF_WantsToCrouch;
		GotoState(FName(TEXT("s_Split")));
		return 4;
	}
	if (bCrouched)
	{
		// A crouched pawn under a low ceiling stays as it is.
		const FVector Standing(P->StandRadius, P->StandRadius, P->StandHeight);
		if (!TraceFree(P->Location + FVector(0.f, 0.f, P->StandHeight - P->CrouchHeight), P->Location, Standing, 1)) return 0;
	}
	GotoState(FName(TEXT("s_PlayerWalking")));
	return 3;
}

static void intAEPlayerControllerexecStartJump(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	UBOOL bStarted = 0;
	if (C)
	{
		static const FName Labels[5] = {FName(NAME_None), FName(TEXT("OnObstacle")), FName(TEXT("OverObstacle")), FName(TEXT("jumpstart")),
			FName(TEXT("Split"))};
		const INT Move = C->StartJump();
		if (Move > 0) bStarted = C->GotoLabel(Labels[Move]);
	}
	P_RESULT(UBOOL, bStarted)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecStartJump, 1187)

UBOOL AEPlayerController::PlayVaultMove(FLOAT DeltaTime, UBOOL bJumpPressed)
{
	AEPawn* P = PawnOf(this);
	const UBOOL bPress = bJumpPressed && !bJumpHeld;
	bJumpHeld = bJumpPressed ? 1 : 0;
	if (!P || !P->Level) return 0;
	if (!VaultMovePhase)
	{
		if (!bPress || P->Physics != PM_Walking) return 0;
		const INT Move = StartJump();
		if (Move != 1 && Move != 2) return 0;
		VaultMovePhase = 1;
		VaultMoveTime = 0.f;
		P->SetPhysics(PM_None);
	}
	P->Velocity = FVector(0.f, 0.f, 0.f);
	P->Acceleration = FVector(0.f, 0.f, 0.f);
	VaultMoveTime += DeltaTime;
	FVector At;
	if (VaultMovePhase == 1)
	{
		const FLOAT S = Clamp(VaultMoveTime / VaultAlignSeconds, 0.f, 1.f);
		At = P->MoveStartLocation + (P->MoveTargetLocation - P->MoveStartLocation) * S;
		if (S >= 1.f)
		{
			VaultMovePhase = 2;
			VaultMoveTime = 0.f;
		}
	}
	else
	{
		const FLOAT S = Clamp(VaultMoveTime / VaultCrossSeconds, 0.f, 1.f);
		// Up first and then across, the way hands pull a body over an edge.
		const FLOAT Rise = std::sqrt(S);
		At = FVector(P->MoveTargetLocation.X + (VaultLanding.X - P->MoveTargetLocation.X) * S,
			P->MoveTargetLocation.Y + (VaultLanding.Y - P->MoveTargetLocation.Y) * S,
			P->MoveTargetLocation.Z + (VaultLanding.Z - P->MoveTargetLocation.Z) * Rise + VaultArc * std::sin(3.14159265f * S));
		if (S >= 1.f)
		{
			VaultMovePhase = 0;
			At = VaultLanding;
		}
	}
	P->Level->FarMoveActor(P, At, 0, 1);
	P->SetRotation(P->MoveTargetRotation);
	if (!VaultMovePhase) P->SetPhysics(PM_Walking);
	return 1;
}
