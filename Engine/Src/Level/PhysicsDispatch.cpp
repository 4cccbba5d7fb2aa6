// Physics modes: changing mode, the per-frame dispatch of actors and pawns,
// the hand-over inside a frame, finding the base and the smooth move.
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PhysicsRotation.h"
#include "engine/Level/PhysicsMover.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include "PhysicsSkeletalInstance.h"

using namespace Physics;

namespace
{
	// After the mode's handler: the rotation physics, for an actor that has a rate and is not held still.
	void RunPhysicsRotation(AActor* Actor, FLOAT DeltaSeconds)
	{
		if (!Actor->RotationParams || Actor->HasFlag2(AF2_NoPhysicsRotation)) return;
		const FRotator& Rate = Actor->RotationParams->RotationRate;
		if ((Rate.Pitch & 0xFFFF) || (Rate.Yaw & 0xFFFF) || (Rate.Roll & 0xFFFF)) Actor->PhysicsRotation(DeltaSeconds);
	}

	// An actor whose volume was destroyed under it has none until a move zones
	// it again, and without gravity one at rest in the air never moves: it is
	// zoned first, which gives it the volume it is in (the level's default one
	// when no other holds it).
	void ZoneIfVolumeless(AActor* Actor)
	{
		if (!Actor->PhysicsVolume && Actor->Physics != PM_None && Actor->Level) Actor->SetZone(0, 0);
	}
}

void AActor::SetPhysics(BYTE NewPhysics, AActor* NewFloor, FVector FloorNormal)
{
	if (NewPhysics == Physics) return;
	const BYTE OldPhysics = Physics;
	// Leaving root motion the animation no longer moves the actor; the instance
	// remembers whether a ragdoll took over from it.
	if (OldPhysics == PM_RootMotion)
	{
		if (USkeletalMeshInstance* Instance = appPhysicsSkeletalInstance(this))
		{
			Instance->LockRootTrack(0);
			Instance->bRootMotionToRagdoll = NewPhysics == PM_Ragdoll;
		}
	}
	// Leaving root motion: an AI pawn does not keep the speed the animation gave it.
	if (OldPhysics == PM_RootMotion && HasFlag2(AF2_TracesChannel2)) Velocity = FVector(0.f, 0.f, 0.f);
	Physics = NewPhysics;

	const bool bOldBody = OldPhysics == PM_RigidBody || OldPhysics == PM_Ragdoll;
	const bool bNewBody = NewPhysics == PM_RigidBody || NewPhysics == PM_Ragdoll;
	if (bOldBody) HkTermBody();
	if (bNewBody) HkInitBody();

	switch (NewPhysics)
	{
	case PM_None:
	case PM_Walking:
	case PM_Mode4:
	case PM_RootMotion:
		if (!NewFloor) FindBase();
		else if (NewFloor != Base) SetBase(NewFloor, FloorNormal, 1);
		// Root motion is measured from where the root bone stands now.
		if (NewPhysics == PM_RootMotion)
		{
			if (USkeletalMeshInstance* Instance = appPhysicsSkeletalInstance(this)) Instance->LockRootTrack(1);
		}
		break;
	default:
		if (Base) SetBase(nullptr, FVector(0.f, 0.f, 1.f), 1);
		break;
	}
	if (NewPhysics == PM_None || NewPhysics == PM_Mode4)
	{
		Velocity = FVector(0.f, 0.f, 0.f);
		Acceleration = FVector(0.f, 0.f, 0.f);
	}
}

void APawn::SetPhysics(BYTE NewPhysics, AActor* NewFloor, FVector NewFloorNormal)
{
	AActor::SetPhysics(NewPhysics, NewFloor, NewFloorNormal);
}

void APawn::SetPhysics(BYTE NewPhysics, AActor* NewFloor, FVector NewFloorNormal, UBOOL bKeepOnGround)
{
	if (Controller) SetBit(Controller->ControllerFlags, CF_KeepOnGround, bKeepOnGround);
	SetPhysics(NewPhysics, NewFloor, NewFloorNormal);
}

void AActor::FindBase()
{
	if (!Level) return;
	FCheckResult Hit = NewHit();
	Level->SingleLineCheck(Hit, this, Location + FVector(0.f, 0.f, -8.f), Location, BaseTrace, CylinderExtent(this));
	if (Hit.Actor != Base) SetBase(Hit.Actor, Hit.Normal, 1);
}

void AActor::PerformPhysics(FLOAT DeltaSeconds)
{
	ZoneIfVolumeless(this);
	switch (Physics)
	{
	case PM_None: return;
	case PM_Falling: PhysFalling(DeltaSeconds, 0); break;
	case PM_FollowOwner: PhysFollowOwner(DeltaSeconds); break;
	case PM_RootMotion: PhysRootMotion(DeltaSeconds); break;
	default: break;
	}
	RunPhysicsRotation(this, DeltaSeconds);
}

void AMover::PerformPhysics(FLOAT DeltaSeconds)
{
	ZoneIfVolumeless(this);
	switch (Physics)
	{
	case PM_None: return;
	case PM_Falling: PhysFalling(DeltaSeconds, 0); break;
	case PM_FollowOwner: PhysFollowOwner(DeltaSeconds); break;
	case PM_Interpolating: PhysKeyframe(DeltaSeconds); break;
	default: break;
	}
	RunPhysicsRotation(this, DeltaSeconds);
}

void APawn::PerformPhysics(FLOAT DeltaSeconds)
{
	ZoneIfVolumeless(this);
	// Outside the world script decides what becomes of the pawn; it does not move.
	if (HasFlag3(AF3_CollideWorld) && Region.ZoneNumber == 0 && Physics != PM_Ragdoll)
	{
		if (!Controller || !(Controller->ControllerFlags & CF_NoFellOutOfWorld)) eventFellOutOfWorld();
		return;
	}

	// A change of posture changes the pawn's height on purpose: it is not a step to damp.
	bool bStayedWalking = Physics == PM_Walking;
	const FVector OldFloor = FloorNormal;
	OldZ = Location.Z;
	StepReference = Location;

	// Crouching belongs to walking: a pawn leaving the ground stands up.
	if (Physics == PM_Walking)
	{
		if (HasPawnFlag(PF_WantsToCrouch) && !IsCrouched() && !IsLowPosture())
		{
			Crouch(0);
			bStayedWalking = false;
		}
	}
	else if (Physics != PM_DirectMove && Physics != PM_RootMotion && IsCrouched())
	{
		UnCrouch(0);
		bStayedWalking = false;
	}

	StartNewPhysics(DeltaSeconds, 0);

	if (IsCrouched() && ((Physics != PM_Walking && Physics != PM_DirectMove && Physics != PM_RootMotion) || !HasPawnFlag(PF_WantsToCrouch)))
	{
		UnCrouch(0);
		bStayedWalking = false;
	}
	if (Controller && !(Controller->ControllerFlags & CF_MoveOnHold)) Controller->PhysicsTimer -= DeltaSeconds;
	SmoothedDeltaTime = SmoothedDeltaKeep * SmoothedDeltaTime + SmoothedDeltaGain * DeltaSeconds;
	LastAcceleration = Acceleration;
	if (bStayedWalking && Physics == PM_Walking) DampStep(OldFloor);
}

void APawn::DampStep(const FVector& OldFloor)
{
	USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(MeshInstance);
	if (!Instance || !Base) return;
	// Heights over the floor plane: walking along a slope is no step.
	const FLOAT HeightChange = (Location | FloorNormal) - (StepReference | FloorNormal);
	if ((OldFloor - FloorNormal).Size() < StepDampingFloorTurn && HeightChange < StepDampingHeight && HeightChange > -StepDampingHeight)
		return;
	// The mesh stays where it was and eases to the new height.
	Instance->StepDampingOffset += OldZ - Location.Z;
	if (Controller) Controller->eventStepDampingChanged();
}

void APawn::StartNewPhysics(FLOAT DeltaTime, INT Iterations)
{
	if (DeltaTime < MinTickTime) return;
	switch (Physics)
	{
	case PM_Walking: PhysWalking(DeltaTime, Iterations); break;
	case PM_Falling: PhysFalling(DeltaTime, Iterations); break;
	case PM_Flying: PhysFlying(DeltaTime, Iterations); break;
	case PM_FollowOwner: PhysFollowBase(DeltaTime, Iterations); break;
	case PM_RootMotion: PhysRootMotion(DeltaTime); break;
	case PM_DirectMove: PhysDirectMove(DeltaTime); break;
	case PM_SurfaceCrawl: PhysSurfaceCrawl(DeltaTime, Iterations); break;
	default: break;
	}
}

UBOOL AActor::MoveSmooth(const FVector& Delta)
{
	FCheckResult Hit = NewHit();
	const UBOOL bMoved = Level->MoveActor(this, Delta, Rotation, Hit, 0, 0, 0, 0);
	if (Hit.Time >= 1.f) return bMoved;

	FVector GravDir(0.f, 0.f, -1.f);
	if (PhysicsVolume && PhysicsVolume->Gravity.Z > 0.f) GravDir.Z = 1.f;
	const FVector DesiredDir = Delta.SafeNormal();
	const FLOAT UpDown = GravDir | DesiredDir;
	if (Hit.Normal.Z < 0.2f && Hit.Normal.Z > -0.2f && UpDown < 0.5f && UpDown > -0.2f)
	{
		StepUp(GravDir, DesiredDir, Delta * (1.f - Hit.Time), Hit);
		return bMoved;
	}
	FVector Slide = SlideDelta(Delta, Hit.Normal, Hit.Time);
	if ((Slide | Delta) >= 0.f)
	{
		const FVector OldHitNormal = Hit.Normal;
		Hit = NewHit();
		Level->MoveActor(this, Slide, Rotation, Hit, 0, 0, 0, 0);
		if (Hit.Time < 1.f)
		{
			NotifyHitWallDispatch(Hit.Normal, Hit.Actor);
			TwoWallAdjust(DesiredDir, Slide, Hit.Normal, OldHitNormal, Hit.Time);
			Hit = NewHit();
			Level->MoveActor(this, Slide, Rotation, Hit, 0, 0, 0, 0);
		}
	}
	return bMoved;
}
