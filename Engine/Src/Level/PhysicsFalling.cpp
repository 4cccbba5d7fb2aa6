// Falling under the physics volume's gravity (actors and pawns) and the
// step-up that lifts a moving actor over low obstacles.
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Level.h"
#include "engine/Level/Brush.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"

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

	UBOOL Move(AActor* Actor, const FVector& Delta, FCheckResult& Hit, UBOOL bIgnorePawns = 0)
	{
		Hit = NewHit();
		const UBOOL bMoved = Actor->Level->MoveActor(Actor, Delta, Actor->Rotation, Hit, 0, bIgnorePawns, 0, 0);
		KeepFreeMoveClean(Hit);
		return bMoved;
	}
}

void AActor::PhysFalling(FLOAT DeltaTime, INT Iterations)
{
	if (Region.ZoneNumber == 0)
	{
		eventFellOutOfWorld();
		return;
	}
	const FVector SavedAcceleration = Acceleration;
	INT Bounces = 0;
	FLOAT Remaining = DeltaTime;
	while (Remaining > 0.f && Iterations < MaxIterations)
	{
		const FLOAT Tick = SubStep(Remaining);
		Remaining -= Tick;
		const FVector OldLocation = Location;
		const FVector OldVelocity = Velocity;
		bJustTeleported = 0;

		Velocity += (Acceleration + VolumeGravity(this)) * 0.5f * Tick;
		const FVector Delta = (Velocity + VolumeZoneVelocity(this)) * Tick;
		FCheckResult Hit;
		Move(this, Delta, Hit);
		if (IsPendingDestroy()) return;
		Iterations++;

		if (Hit.Time < 1.f)
		{
			if (HasFlag4(AF4_Bounce))
			{
				ProcessHitWall(Hit.Normal, Hit.Actor);
				if (Physics == PM_None || IsPendingDestroy()) return;
				if (Bounces < RefundedBounces) Remaining += (1.f - Hit.Time) * Tick;
				Bounces++;
			}
			else if (Hit.Normal.Z >= WalkableFloorZ)
			{
				Remaining += (1.f - Hit.Time) * Tick;
				if (!bJustTeleported && Hit.Time > LandingRecomputeTime && Hit.Time * Tick > LandingRecomputeSpan)
					Velocity = (Location - OldLocation) / (Hit.Time * Tick);
				ProcessLanded(Hit.Normal, Hit.Actor, Remaining, Iterations);
				return;
			}
			else
			{
				ProcessHitWall(Hit.Normal, Hit.Actor);
				if (IsPendingDestroy()) return;
				const FVector OldHitNormal = Hit.Normal;
				FVector Slide = SlideDelta(Delta, Hit.Normal, Hit.Time);
				if ((Slide | Delta) >= 0.f)
				{
					if (Slide.Z > 0.f) Slide *= 0.5f;
					Move(this, Slide, Hit);
					if (Hit.Time < 1.f)
					{
						if (Hit.Normal.Z >= WalkableFloorZ)
						{
							ProcessLanded(Hit.Normal, Hit.Actor, 0.f, Iterations);
							return;
						}
						ProcessHitWall(Hit.Normal, Hit.Actor);
						if (IsPendingDestroy()) return;
						TwoWallAdjust(Delta.SafeNormal(), Slide, Hit.Normal, OldHitNormal, Hit.Time);
						const bool bDitch = OldHitNormal.Z > 0.f && Hit.Normal.Z > 0.f && Slide.Z == 0.f && (OldHitNormal | Hit.Normal) < 0.f;
						const FCheckResult DitchHit = Hit;
						Move(this, Slide, Hit);
						if (bDitch || Hit.Normal.Z >= WalkableFloorZ)
						{
							// A ditch between two slopes that leaves the last move free lands on the slope that formed it.
							const FCheckResult& Landing = Hit.Time < 1.f ? Hit : DitchHit;
							ProcessLanded(Landing.Normal, Landing.Actor, 0.f, Iterations);
							return;
						}
					}
				}
			}
		}
		if (!HasFlag4(AF4_Bounce) && !bJustTeleported) Velocity = EndOfStepVelocity(this, OldLocation, OldVelocity, Tick);
	}
	Acceleration = SavedAcceleration;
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
	const FVector Extent = CylinderExtent(this);

	// Air control: how much of the acceleration the pawn may use in the air.
	FLOAT AirControlNow = AirControl;
	if (AirControl > MinAirControl)
	{
		FCheckResult Probe = NewHit();
		const FVector End = Location + (Velocity + Acceleration.SafeNormal() * AirControl * AccelRate) * DeltaTime;
		Level->SingleLineCheck(Probe, this, End, Location, AirControlTrace, Extent);
		if (Probe.Actor) AirControlNow = 0.f;
	}
	FLOAT TickAirControl = AirControlNow * AccelRate;
	FLOAT MaxAirSpeed = -1.f;
	const FLOAT HorizontalSpeed = Velocity.Size2D();
	if (HorizontalSpeed < MinAirSpeed && AirControlNow > 0.f)
		TickAirControl += (MinAirSpeed - HorizontalSpeed) / DeltaTime;
	else if (HorizontalSpeed >= GroundSpeed)
	{
		if (AirControlNow <= MinAirControl) TickAirControl = 1.f;
		else MaxAirSpeed = HorizontalSpeed;
	}
	if (Acceleration.SizeSquared() > TickAirControl * TickAirControl) Acceleration = Acceleration.SafeNormal() * TickAirControl;

	const FVector SavedAcceleration = Acceleration;
	INT Bounces = 0;
	FLOAT Remaining = DeltaTime;
	while (Remaining > 0.f && Iterations < MaxIterations)
	{
		const FLOAT Tick = SubStep(Remaining);
		Remaining -= Tick;
		const FVector OldLocation = Location;
		const FVector OldVelocity = Velocity;
		bJustTeleported = 0;

		Velocity = NewFallVelocity(Velocity, VolumeGravity(this) + Acceleration, Tick);
		if (MaxAirSpeed >= 0.f && Velocity.SizeSquared2D() > MaxAirSpeed * MaxAirSpeed)
		{
			const FLOAT Scale = MaxAirSpeed / Velocity.Size2D();
			Velocity.X *= Scale;
			Velocity.Y *= Scale;
		}
		const FVector Delta = (Velocity + VolumeZoneVelocity(this)) * Tick;
		FCheckResult Hit;
		Move(this, Delta, Hit);
		if (IsPendingDestroy()) return;
		Iterations++;

		if (Hit.Time < 1.f)
		{
			if (Hit.Time == 0.f && Acceleration.IsZero())
			{
				// Started embedded: look for room nearby, first close, then a little farther.
				FCheckResult Probe = NewHit();
				if (!Level->SingleLineCheck(Probe, this, Location, Location, FloorTrace, Extent))
				{
					const DWORD RoomTrace = IsPlayerPawn() ? TF_Channel1 : TF_Channel2;
					for (INT Attempt = 0; Attempt < 8; Attempt++)
					{
						const FVector Spot = Location + appRandomUnitVector() * (Attempt < 4 ? 2.f : 4.f);
						FCheckResult Room = NewHit();
						if (Level->SinglePointCheck(Spot, Extent, RoomTrace, this, &Room))
						{
							Level->FarMoveActor(this, Spot, 0, 1, 0);
							break;
						}
					}
					return;
				}
			}
			if (HasFlag4(AF4_Bounce))
			{
				ProcessHitWall(Hit.Normal, Hit.Actor);
				if (Physics == PM_None || IsPendingDestroy()) return;
				if (Bounces < RefundedBounces) Remaining += (1.f - Hit.Time) * Tick;
				Bounces++;
			}
			else if (Hit.Normal.Z >= WalkableFloorZ)
			{
				Remaining += (1.f - Hit.Time) * Tick;
				if (!bJustTeleported && Hit.Time > LandingRecomputeTime && Hit.Time * Tick > LandingRecomputeSpan)
					Velocity = (Location - OldLocation) / (Hit.Time * Tick);
				AActor* const Landed = Hit.Actor;
				const FVector LandedNormal = Hit.Normal;
				ProcessLanded(LandedNormal, Landed, Remaining, Iterations);
				if (Landed && Landed->IsPlayerPawn() && !IsPendingDestroy()) SetBase(Landed, LandedNormal, 1);
				return;
			}
			else
			{
				ProcessHitWall(Hit.Normal, Hit.Actor);
				if (IsPendingDestroy()) return;
				const FVector OldHitNormal = Hit.Normal;
				FVector Slide = SlideDelta(Delta, Hit.Normal, Hit.Time);
				if ((Slide | Delta) >= 0.f)
				{
					if (Slide.Z > 0.f) Slide *= 0.5f;
					Move(this, Slide + OldHitNormal * WallSlideOffset, Hit);
					if (Hit.Time < 1.f && Hit.Actor && Hit.Actor->IsPawnActor())
					{
						// Shove the pawn slid into aside and up so the two do not lock.
						AActor* Other = Hit.Actor;
						const FVector Away = FVector(-Hit.Normal.X, -Hit.Normal.Y, 0.f).SafeNormal() + FVector(0.f, 0.f, 1.f);
						FCheckResult OtherHit = NewHit();
						Level->MoveActor(Other, Away, Other->Rotation, OtherHit, 0, 0, 0, 0);
					}
					if (Hit.Time < 1.f)
					{
						if (Hit.Normal.Z >= WalkableFloorZ)
						{
							ProcessLanded(Hit.Normal, Hit.Actor, 0.f, Iterations);
							return;
						}
						ProcessHitWall(Hit.Normal, Hit.Actor);
						if (IsPendingDestroy()) return;
						TwoWallAdjust(Delta.SafeNormal(), Slide, Hit.Normal, OldHitNormal, Hit.Time);
						const bool bDitch = OldHitNormal.Z > 0.f && Hit.Normal.Z > 0.f && Slide.Z == 0.f && (OldHitNormal | Hit.Normal) < 0.f;
						const FCheckResult DitchHit = Hit;
						Move(this, Slide + DitchHit.Normal * WallSlideOffset, Hit);
						if (bDitch || Hit.Normal.Z >= WalkableFloorZ)
						{
							const FCheckResult& Landing = Hit.Time < 1.f ? Hit : DitchHit;
							ProcessLanded(Landing.Normal, Landing.Actor, 0.f, Iterations);
							return;
						}
					}
				}
			}
		}
		if (!HasFlag4(AF4_Bounce) && !bJustTeleported) Velocity = EndOfStepVelocity(this, OldLocation, OldVelocity, Tick);
	}
	Acceleration = SavedAcceleration;
}

void AActor::StepUp(const FVector& GravDir, const FVector& DesiredDir, const FVector& Delta, FCheckResult& Hit)
{
	const FVector Down = GravDir * StepHeight;
	const bool bVertical = Hit.Normal.Z < VerticalFaceZ && Hit.Normal.Z > -VerticalFaceZ;
	if (bVertical)
	{
		Move(this, -Down, Hit);
		Move(this, Delta, Hit);
	}
	else
		Move(this, Delta + FVector(0.f, 0.f, Delta.Size() * Hit.Normal.Z), Hit);

	if (Hit.Time < 1.f)
	{
		const bool bVerticalAgain = Hit.Normal.Z < VerticalFaceZ && Hit.Normal.Z > -VerticalFaceZ;
		if (bVerticalAgain && Hit.Time * Delta.SizeSquared() > StepRetryArea)
		{
			FCheckResult Blocking = Hit;
			Move(this, Down, Hit);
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
			Move(this, Slide, Hit);
			if (Hit.Time < 1.f)
			{
				ProcessHitWall(Hit.Normal, Hit.Actor);
				if (Physics == PM_Falling) return;
				TwoWallAdjust(DesiredDir, Slide, Hit.Normal, N, Hit.Time);
				Move(this, Slide, Hit);
			}
		}
	}
	Move(this, Down, Hit);
}

void APawn::StepUp(const FVector& GravDir, const FVector& DesiredDir, const FVector& Delta, FCheckResult& Hit)
{
	const FVector Down = GravDir * StepHeight;
	// A direct-move pawn steps and slides without wall notifications.
	const bool bNotifyWalls = Physics != PM_DirectMove;
	const bool bVertical = Hit.Normal.Z < VerticalFaceZ && Hit.Normal.Z > -VerticalFaceZ;
	if (bVertical)
	{
		Move(this, -Down, Hit);
		Move(this, Delta, Hit);
	}
	else if (Hit.Normal.Z >= WalkableFloorZ || Physics != PM_Walking)
	{
		// Up a slope: the climb is averaged with the flat length so a slope is not faster than the floor.
		FVector Climb = Delta + FVector(0.f, 0.f, Delta.Size() * Hit.Normal.Z);
		Climb.ScaleToLength(0.5f * (Climb.Size() + Delta.Size()));
		Move(this, Climb, Hit);
	}
	// A walking pawn against a face between vertical and walkable makes no first move: it slides.

	if (Hit.Time < 1.f)
	{
		const bool bVerticalAgain = Hit.Normal.Z < VerticalFaceZ && Hit.Normal.Z > -VerticalFaceZ;
		if (bVertical && bVerticalAgain && IsPlayerPawn())
		{
			// A player-style pawn that does not pass over the full step tries a half step.
			Move(this, Down, Hit);
			Move(this, -Down * 0.5f, Hit);
			Move(this, Delta, Hit);
		}
		else if (bVerticalAgain && Hit.Time * Delta.SizeSquared() > StepRetryArea)
		{
			FCheckResult Blocking = Hit;
			Move(this, Down, Hit);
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
			Move(this, Slide, Hit);
			if (Hit.Time < 1.f)
			{
				if (bNotifyWalls)
				{
					ProcessHitWall(Hit.Normal, Hit.Actor);
					if (Physics == PM_Falling) return;
				}
				TwoWallAdjust(DesiredDir, Slide, Hit.Normal, N, Hit.Time);
				Move(this, Slide, Hit);
			}
		}
	}
	Move(this, Down, Hit);
}
