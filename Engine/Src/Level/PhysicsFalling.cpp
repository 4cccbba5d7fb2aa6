// Falling under the physics volume's gravity (actors and pawns) and the
// step-up that lifts a moving actor over low obstacles.
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Level.h"
#include "engine/Level/Brush.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"

#include "engine/Mesh/StaticMesh.h"

#include "core/Math/MathFunctions.h"

using namespace Physics;

namespace
{
	FVector VolumeGravity(const AActor* Actor)
	{
		return Actor->PhysicsVolume ? Actor->PhysicsVolume->Gravity : FVector(0.f, 0.f, 0.f);
	}
	FVector VolumeZoneVelocity(const AActor* Actor)
	{
		return Actor->PhysicsVolume ? Actor->PhysicsVolume->ZoneVelocity : FVector(0.f, 0.f, 0.f);
	}

	// The end-of-step velocity from the step's displacement: under constant
	// acceleration the mean velocity doubled minus the start gives the end one,
	// which makes the integration exact for plain gravity.
	FVector EndOfStepVelocity(const AActor* Actor, const FVector& OldLocation, const FVector& OldVelocity, FLOAT Tick)
	{
		FVector V = (Actor->Location - OldLocation) / Tick - VolumeZoneVelocity(Actor);
		if (V.Z < OldVelocity.Z || OldVelocity.Z >= 0.f) V = V * 2.f - OldVelocity;
		if (Actor->PhysicsVolume)
		{
			const FLOAT Terminal = Actor->PhysicsVolume->TerminalVelocity;
			if (V.SizeSquared() > Terminal * Terminal) V = V.SafeNormal() * Terminal;
		}
		return V;
	}

	UBOOL FreshMove(AActor* Actor, const FVector& Delta, FCheckResult& Hit, UBOOL bIgnorePawns = 0)
	{
		Hit = NewHit();
		const UBOOL bMoved = Actor->Level->MoveActor(Actor, Delta, Actor->Rotation, Hit, 0, bIgnorePawns, 0, 0);
		KeepFreeMoveClean(Hit);
		return bMoved;
	}
}

namespace
{
	// What a pawn's fall adds to the actor's: the half-step velocity rule with its
	// air speed limit, the embedded-start recovery, slides kept off the wall,
	// the shove of a pawn slid into, and the base taken on a player-style pawn.
	struct FPawnFall
	{
		APawn* Pawn = nullptr;
		FLOAT MaxAirSpeed = -1.f;
	};

	// A move that starts inside a static mesh: an actor allowed to penetrate
	// goes on through when the way is clear, otherwise it meets an upright wall.
	bool PenetratedStaticMesh(AActor* Actor, const FCheckResult& Hit, const FVector& Delta)
	{
		if (Hit.Time != 0.f || !(Actor->ActorFlags2 & AF2_CanPenetrate) || !Hit.Primitive) return false;
		if (!Cast<UStaticMesh>(reinterpret_cast<UObject*>(Hit.Primitive))) return false;
		FCheckResult Way = NewHit();
		if (Actor->Level->SingleLineCheck(Way, Actor, Actor->Location + Delta, Actor->Location, PenetrateTrace, CylinderExtent(Actor)))
			Actor->Level->FarMoveActor(Actor, Actor->Location + Delta, 0, 1, 0);
		else
		{
			FVector Normal = Hit.Normal;
			if (Normal.Z < EmbeddedWallNormalZ) Normal.Z = EmbeddedWallNormalZ;
			Actor->ProcessHitWall(Normal, Hit.Actor);
		}
		return true;
	}

	// A pawn that starts a still fall inside the geometry looks for room nearby,
	// first close, then a little farther; true when the frame ends here.
	bool RecoveredFromEmbedding(APawn* Pawn, const FCheckResult& Hit)
	{
		if (Hit.Time != 0.f || !Pawn->Acceleration.IsZero()) return false;
		const FVector Extent = CylinderExtent(Pawn);
		FCheckResult Probe = NewHit();
		if (Pawn->Level->SingleLineCheck(Probe, Pawn, Pawn->Location, Pawn->Location, FloorTrace, Extent)) return false;
		const DWORD RoomTrace = Pawn->IsPlayerPawn() ? TF_Channel1 : TF_Channel2;
		for (INT Attempt = 0; Attempt < 8; Attempt++)
		{
			const FVector Spot = Pawn->Location + appRandomUnitVector() * (Attempt < 4 ? 2.f : 4.f);
			FCheckResult Room = NewHit();
			if (Pawn->Level->SinglePointCheck(Spot, Extent, RoomTrace, Pawn, &Room))
			{
				Pawn->Level->FarMoveActor(Pawn, Spot, 0, 1, 0);
				break;
			}
		}
		return true;
	}

	// The falling sub-steps shared by actors and pawns (Fall.Pawn set for a pawn).
	void RunFalling(AActor* Actor, const FPawnFall& Fall, FLOAT DeltaTime, INT Iterations)
	{
		APawn* const Pawn = Fall.Pawn;
		const FLOAT SlideOffset = Pawn ? WallSlideOffset : 0.f;
		const FVector SavedAcceleration = Actor->Acceleration;
		INT Bounces = 0;
		FLOAT Remaining = DeltaTime;
		while (Remaining > 0.f && Iterations < MaxIterations)
		{
			const FLOAT Tick = SubStep(Remaining);
			Remaining -= Tick;
			const FVector OldLocation = Actor->Location;
			const FVector OldVelocity = Actor->Velocity;
			Actor->bJustTeleported = 0;

			if (Pawn)
			{
				Pawn->Velocity = Pawn->NewFallVelocity(Pawn->Velocity, VolumeGravity(Pawn) + Pawn->Acceleration, Tick);
				if (Fall.MaxAirSpeed >= 0.f && Pawn->Velocity.SizeSquared2D() > Fall.MaxAirSpeed * Fall.MaxAirSpeed)
				{
					const FLOAT Scale = Fall.MaxAirSpeed / Pawn->Velocity.Size2D();
					Pawn->Velocity.X *= Scale;
					Pawn->Velocity.Y *= Scale;
				}
			}
			else
				Actor->Velocity += (Actor->Acceleration + VolumeGravity(Actor)) * 0.5f * Tick;
			const FVector Delta = (Actor->Velocity + VolumeZoneVelocity(Actor)) * Tick;
			FCheckResult Hit;
			FreshMove(Actor, Delta, Hit);
			if (Actor->IsPendingDestroy()) return;
			Iterations++;

			if (PenetratedStaticMesh(Actor, Hit, Delta))
			{
				if (Actor->IsPendingDestroy()) return;
			}
			else if (Hit.Time < 1.f)
			{
				if (Pawn && RecoveredFromEmbedding(Pawn, Hit)) return;
				if (Actor->HasFlag4(AF4_Bounce))
				{
					Actor->ProcessHitWall(Hit.Normal, Hit.Actor);
					if (Actor->Physics == PM_None || Actor->IsPendingDestroy()) return;
					if (Bounces < RefundedBounces) Remaining += (1.f - Hit.Time) * Tick;
					Bounces++;
				}
				else if (Hit.Normal.Z >= WalkableFloorZ)
				{
					Remaining += (1.f - Hit.Time) * Tick;
					if (!Actor->bJustTeleported && Hit.Time > LandingRecomputeTime && Hit.Time * Tick > LandingRecomputeSpan)
						Actor->Velocity = (Actor->Location - OldLocation) / (Hit.Time * Tick);
					AActor* const Landed = Hit.Actor;
					const FVector LandedNormal = Hit.Normal;
					Actor->ProcessLanded(LandedNormal, Landed, Remaining, Iterations);
					if (Pawn && Landed && Landed->IsPlayerPawn() && !Pawn->IsPendingDestroy()) Pawn->SetBase(Landed, LandedNormal, 1);
					return;
				}
				else
				{
					Actor->ProcessHitWall(Hit.Normal, Hit.Actor);
					if (Actor->IsPendingDestroy()) return;
					const FVector OldHitNormal = Hit.Normal;
					FVector Slide = SlideDelta(Delta, Hit.Normal, Hit.Time);
					if ((Slide | Delta) >= 0.f)
					{
						if (Slide.Z > 0.f) Slide *= 0.5f;
						FreshMove(Actor, Slide + OldHitNormal * SlideOffset, Hit);
						if (Pawn && Hit.Time < 1.f && Hit.Actor && Hit.Actor->IsPawnActor())
						{
							// Shove the pawn slid into aside and up so the two do not lock.
							AActor* Other = Hit.Actor;
							const FVector Away = FVector(-Hit.Normal.X, -Hit.Normal.Y, 0.f).SafeNormal() + FVector(0.f, 0.f, 1.f);
							FCheckResult OtherHit = NewHit();
							Actor->Level->MoveActor(Other, Away, Other->Rotation, OtherHit, 0, 0, 0, 0);
						}
						if (Hit.Time < 1.f)
						{
							if (Hit.Normal.Z >= WalkableFloorZ)
							{
								Actor->ProcessLanded(Hit.Normal, Hit.Actor, 0.f, Iterations);
								return;
							}
							Actor->ProcessHitWall(Hit.Normal, Hit.Actor);
							if (Actor->IsPendingDestroy()) return;
							Actor->TwoWallAdjust(Delta.SafeNormal(), Slide, Hit.Normal, OldHitNormal, Hit.Time);
							const bool bDitch = OldHitNormal.Z > 0.f && Hit.Normal.Z > 0.f && Slide.Z == 0.f && (OldHitNormal | Hit.Normal) < 0.f;
							const FCheckResult DitchHit = Hit;
							FreshMove(Actor, Slide + DitchHit.Normal * SlideOffset, Hit);
							if (bDitch || Hit.Normal.Z >= WalkableFloorZ)
							{
								// A ditch between two slopes that leaves the last move free lands on the slope that formed it.
								const FCheckResult& Landing = Hit.Time < 1.f ? Hit : DitchHit;
								Actor->ProcessLanded(Landing.Normal, Landing.Actor, 0.f, Iterations);
								return;
							}
						}
					}
				}
			}
			if (!Actor->HasFlag4(AF4_Bounce) && !Actor->bJustTeleported) Actor->Velocity = EndOfStepVelocity(Actor, OldLocation, OldVelocity, Tick);
		}
		Actor->Acceleration = SavedAcceleration;
	}
}

void AActor::PhysFalling(FLOAT DeltaTime, INT Iterations)
{
	if (Region.ZoneNumber == 0)
	{
		eventFellOutOfWorld();
		return;
	}
	RunFalling(this, FPawnFall(), DeltaTime, Iterations);
}

FVector APawn::NewFallVelocity(FVector OldVelocity, FVector Accel, FLOAT DeltaTime)
{
	FVector V = OldVelocity;
	if (LevelInfo && LevelInfo->HasFallDamping())
	{
		const FLOAT Damping = 1.f - 0.5f * DeltaTime;
		V.X *= Damping;
		V.Y *= Damping;
	}
	return V + Accel * DeltaTime * 0.5f;
}

void APawn::PhysFalling(FLOAT DeltaTime, INT Iterations)
{
	Acceleration.Z = 0.f;

	// Air control: how much of the acceleration the pawn may use in the air.
	FLOAT AirControlNow = AirControl;
	if (AirControl > MinAirControl)
	{
		FCheckResult Probe = NewHit();
		const FVector End = Location + (Velocity + Acceleration.SafeNormal() * AirControl * AccelRate) * DeltaTime;
		Level->SingleLineCheck(Probe, this, End, Location, AirControlTrace, CylinderExtent(this));
		if (Probe.Actor) AirControlNow = 0.f;
	}
	FPawnFall Fall;
	Fall.Pawn = this;
	FLOAT TickAirControl = AirControlNow * AccelRate;
	const FLOAT HorizontalSpeed = Velocity.Size2D();
	if (HorizontalSpeed < MinAirSpeed && AirControlNow > 0.f)
		TickAirControl += (MinAirSpeed - HorizontalSpeed) / DeltaTime;
	else if (HorizontalSpeed >= GroundSpeed)
	{
		if (AirControlNow <= MinAirControl) TickAirControl = 1.f;
		else Fall.MaxAirSpeed = HorizontalSpeed;
	}
	if (Acceleration.SizeSquared() > TickAirControl * TickAirControl) Acceleration = Acceleration.SafeNormal() * TickAirControl;
	RunFalling(this, Fall, DeltaTime, Iterations);
}

void AActor::StepUp(const FVector& GravDir, const FVector& DesiredDir, const FVector& Delta, FCheckResult& Hit)
{
	const FVector Down = GravDir * StepHeight;
	const bool bVertical = Hit.Normal.Z < VerticalFaceZ && Hit.Normal.Z > -VerticalFaceZ;
	if (bVertical)
	{
		FreshMove(this, -Down, Hit);
		FreshMove(this, Delta, Hit);
	}
	else
		FreshMove(this, Delta + FVector(0.f, 0.f, Delta.Size() * Hit.Normal.Z), Hit);

	if (Hit.Time < 1.f)
	{
		const bool bVerticalAgain = Hit.Normal.Z < VerticalFaceZ && Hit.Normal.Z > -VerticalFaceZ;
		if (bVerticalAgain && Hit.Time * Delta.SizeSquared() > StepRetryArea)
		{
			FCheckResult Blocking = Hit;
			FreshMove(this, Down, Hit);
			StepUp(GravDir, DesiredDir, Delta * (1.f - Blocking.Time), Blocking);
			Hit = Blocking;
			return;
		}
		ProcessHitWall(Hit.Normal, Hit.Actor);
		if (Physics == PM_Falling) return;
		const FVector N = Flattened(Hit.Normal);
		FVector Slide = SlideDelta(Delta, N, Hit.Time);
		if ((Slide | Delta) >= 0.f)
		{
			FreshMove(this, Slide, Hit);
			if (Hit.Time < 1.f)
			{
				ProcessHitWall(Hit.Normal, Hit.Actor);
				if (Physics == PM_Falling) return;
				TwoWallAdjust(DesiredDir, Slide, Hit.Normal, N, Hit.Time);
				FreshMove(this, Slide, Hit);
			}
		}
	}
	FreshMove(this, Down, Hit);
}

void APawn::StepUp(const FVector& GravDir, const FVector& DesiredDir, const FVector& Delta, FCheckResult& Hit)
{
	const FVector Down = GravDir * StepHeight;
	// A direct-move pawn steps and slides without wall notifications.
	const bool bNotifyWalls = Physics != PM_DirectMove;
	const bool bVertical = Hit.Normal.Z < VerticalFaceZ && Hit.Normal.Z > -VerticalFaceZ;
	if (bVertical)
	{
		FreshMove(this, -Down, Hit);
		FreshMove(this, Delta, Hit);
	}
	else if (Hit.Normal.Z >= WalkableFloorZ || Physics != PM_Walking)
	{
		// Up a slope: the climb is averaged with the flat length so a slope is not faster than the floor.
		FVector Climb = Delta + FVector(0.f, 0.f, Delta.Size() * Hit.Normal.Z);
		Climb.ScaleToLength(0.5f * (Climb.Size() + Delta.Size()));
		FreshMove(this, Climb, Hit);
	}
	// A walking pawn against a face between vertical and walkable makes no first move: it slides.

	if (Hit.Time < 1.f)
	{
		const bool bVerticalAgain = Hit.Normal.Z < VerticalFaceZ && Hit.Normal.Z > -VerticalFaceZ;
		if (bVertical && bVerticalAgain && IsPlayerPawn())
		{
			// A player-style pawn that does not pass over the full step tries a half step.
			FreshMove(this, Down, Hit);
			FreshMove(this, -Down * 0.5f, Hit);
			FreshMove(this, Delta, Hit);
		}
		else if (bVerticalAgain && Hit.Time * Delta.SizeSquared() > StepRetryArea)
		{
			FCheckResult Blocking = Hit;
			FreshMove(this, Down, Hit);
			StepUp(GravDir, DesiredDir, Delta * (1.f - Blocking.Time), Blocking);
			Hit = Blocking;
			return;
		}
	}
	if (Hit.Time < 1.f)
	{
		if (bNotifyWalls)
		{
			ProcessHitWall(Hit.Normal, Hit.Actor);
			if (Physics == PM_Falling) return;
		}
		const FVector N = Flattened(Hit.Normal);
		FVector Slide = SlideDelta(Delta, N, Hit.Time);
		if ((Slide | Delta) >= 0.f)
		{
			FreshMove(this, Slide, Hit);
			if (Hit.Time < 1.f)
			{
				if (bNotifyWalls)
				{
					ProcessHitWall(Hit.Normal, Hit.Actor);
					if (Physics == PM_Falling) return;
				}
				TwoWallAdjust(DesiredDir, Slide, Hit.Normal, N, Hit.Time);
				FreshMove(this, Slide, Hit);
			}
		}
	}
	FreshMove(this, Down, Hit);
}
