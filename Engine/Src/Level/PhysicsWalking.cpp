// Pawn walking: velocity from acceleration with ground friction and braking,
// sub-stepped moves over the floor with step-ups and slides, floor follow,
// slope sliding, the ledge push, and the hand-over to falling.
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Level.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/StaticMesh.h"

#include "core/Math/MathFunctions.h"
#include "core/Math/Rotator.h"

using namespace Physics;

void APawn::CalcVelocity(FVector AccelDir, FLOAT DeltaTime, FLOAT MaxSpeed, FLOAT Friction, INT bFluid, INT bBrake, INT bBuoyant)
{
	(void)bBuoyant;
	FVector V = Velocity;
	if (bBrake && Acceleration.IsZero())
	{
		// Braking in fixed slices so the stop does not depend on the frame rate;
		// the result is the mean velocity over the frame.
		const FVector V0 = V;
		FVector Sum(0.f, 0.f, 0.f);
		FLOAT T = DeltaTime;
		while (T > BrakingSlice)
		{
			V = V - V * 2.f * BrakingSlice * Friction;
			if ((V0 | V) > 0.f) Sum += V * BrakingSlice / DeltaTime;
			T -= BrakingSlice;
		}
		V = V - V * 2.f * T * Friction;
		if ((V0 | V) > 0.f) Sum += V * T / DeltaTime;
		V = Sum;
		if ((V0 | V) < 0.f || V.SizeSquared() < MinWalkSpeedSquared) V = FVector(0.f, 0.f, 0.f);
	}
	else
	{
		const FLOAT Speed = V.Size();
		if (Acceleration.SizeSquared() > AccelRate * AccelRate) Acceleration = AccelDir * AccelRate;
		// Turns the velocity toward the acceleration, keeping its speed.
		V = V - (V - AccelDir * Speed) * DeltaTime * Friction;
	}
	V = V * (1.f - DeltaTime * Friction * (bFluid ? 1.f : 0.f)) + Acceleration * DeltaTime;
	const FLOAT Limit = IsPlayerPawn() ? MaxSpeed : MaxSpeed * SpeedFactor;
	if (V.SizeSquared() > Limit * Limit) V = V.SafeNormal() * Limit;
	Velocity = V;
}

namespace
{
	struct FWalkFrame
	{
		APawn* Pawn;
		FVector Down;
		FVector GravDir;
		FVector Extent;
		DWORD RoomTrace;

		UBOOL Move(const FVector& Delta, FCheckResult& Hit, UBOOL bIgnorePawns) const
		{
			// Every move starts from a fresh record: a free move leaves a zero normal.
			Hit = NewHit();
			const UBOOL bMoved = Pawn->Level->MoveActor(Pawn, Delta, Pawn->Rotation, Hit, 0, bIgnorePawns, 0, 0);
			KeepFreeMoveClean(Hit);
			return bMoved;
		}
		// The floor check writes into the frame's record; when it finds nothing only
		// the time and the actor change, so the last move's normal stays.
		void FloorCheck(FCheckResult& Hit) const
		{
			FCheckResult Probe = NewHit();
			if (Pawn->Level->SingleLineCheck(Probe, Pawn, Pawn->Location + Down, Pawn->Location, FloorTrace, Extent))
			{
				Hit.Time = 1.f;
				Hit.Actor = nullptr;
			}
			else
				Hit = Probe;
		}
		// Up to four random nearby spots; the first free one is taken.
		UBOOL Unstuck() const
		{
			for (INT Attempt = 0; Attempt < 4; Attempt++)
			{
				const FVector Spot = Pawn->Location + appRandomUnitVector();
				FCheckResult Room = NewHit();
				if (Pawn->Level->SinglePointCheck(Spot, Extent, RoomTrace, Pawn, &Room))
				{
					Pawn->Level->FarMoveActor(Pawn, Spot, 0, 1, 0);
					return 1;
				}
			}
			return 0;
		}
		// Down a slope too steep to stand on, by the up vector projected on it.
		void SlopeSlide(FCheckResult& Hit) const
		{
			const FVector Up(0.f, 0.f, StepHeight);
			const FVector N = Hit.Normal;
			const FVector U = Up - N * (N | Up);
			const FLOAT FrameTime = Pawn->LevelInfo ? Pawn->LevelInfo->FrameDeltaTime : 0.f;
			Move(U * (-4.f * FrameTime), Hit, 1);
		}
	};

	FLOAT RefundedTime(const FVector& Delta, const FVector& LoopStart, const FVector& Location, FLOAT Tick)
	{
		const FLOAT Desired = Delta.Size();
		if (Desired == 0.f) return 0.f;
		const FLOAT Actual = (Location - LoopStart).Size2D();
		const FLOAT Ratio = Actual / Desired;
		return Tick * (1.f - (Ratio < 1.f ? Ratio : 1.f));
	}
}

namespace
{
// The ledge push: a pawn standing on an edge with its centre over a drop is
// eased off toward the drop so it does not hang on the rim.
void PushOffLedge(APawn* Pawn, FLOAT DeltaTime, const FVector& Down)
{
	ULevel* const Level = Pawn->Level;
	const FVector& Location = Pawn->Location;
	const FLOAT R = Pawn->CollisionRadius;
	const FLOAT H = Pawn->CollisionHeight;
	const FVector Small(LedgeProbeBox * R, LedgeProbeBox * R, H);

	// Only a pawn whose centre stands over a drop is pushed.
	FCheckResult Centre = NewHit();
	if (!Level->SingleLineCheck(Centre, Pawn, Location + Down, Location, FloorTrace, Small)) return;

	const FVector ProbeBase(Location.X, Location.Y, Location.Z - (-0.5f * Down.Z + H));
	FVector Sum(0.f, 0.f, 0.f);
	for (INT Yaw = 0; Yaw < 65536; Yaw += 8192)
	{
		const FVector Dir = FRotator(0, Yaw, 0).Vector();
		FCheckResult Probe = NewHit();
		if (!Level->SingleLineCheck(Probe, Pawn, ProbeBase + Dir * (LedgeProbeReach * R), ProbeBase, LedgeProbeTrace, Small))
		{
			// The push points away from the ground the probe met.
			Probe.Normal = -Dir;
			Sum += Probe.Normal;
		}
	}
	if (Sum.IsZero()) return;

	const FVector P = Sum.SafeNormal();
	const FLOAT Toward = P | Pawn->Velocity;
	const FLOAT Speed = Toward < 0.f ? (LedgePushSpeed - Toward) * DeltaTime : LedgePushSpeed * DeltaTime;
	const FVector Push = P * Speed;
	FCheckResult Way = NewHit();
	if (!Level->SingleLineCheck(Way, Pawn, Location + Push * 10.f, Location, FloorTrace, CylinderExtent(Pawn))) return;
	Pawn->LedgeFlags |= LEDGE_PushedOffLedge;
	FCheckResult Moved = NewHit();
	Level->MoveActor(Pawn, Push, Pawn->Rotation, Moved, 0, 0, 0, 0);
}
}

void APawn::PhysWalking(FLOAT DeltaTime, INT Iterations)
{
	if (LedgeFlags & LEDGE_PushedOffLedge)
	{
		Acceleration = FVector(0.f, 0.f, 0.f);
		LedgeFlags &= ~LEDGE_PushedOffLedge;
	}
	Velocity.Z = 0.f;
	Acceleration.Z = 0.f;

	const FVector Gravity = PhysicsVolume ? PhysicsVolume->Gravity : FVector(0.f, 0.f, 0.f);
	const FLOAT GroundFriction = PhysicsVolume ? PhysicsVolume->GroundFriction : 0.f;
	const FVector ZoneVelocity = PhysicsVolume ? PhysicsVolume->ZoneVelocity : FVector(0.f, 0.f, 0.f);

	const FVector AccelDir = Acceleration.IsZero() ? Acceleration : Acceleration.SafeNormal();
	CalcVelocity(AccelDir, DeltaTime, GroundSpeed, GroundFriction, 0, 1, 0);

	FVector DesiredMove = Velocity;
	if (!ZoneVelocity.IsZero() && (IsPlayerPawn() || ZoneVelocity.SizeSquared() > ZoneVelocityThresholdSquared))
		DesiredMove += ZoneVelocity * ZoneVelocityGain * DeltaTime;

	const FVector OldLocation = Location;
	bJustTeleported = 0;
	FLOAT Remaining = DeltaTime;
	UBOOL bCalledMayFall = 0;

	const FLOAT G = Gravity.Z > 0.f ? 1.f : -1.f;
	FWalkFrame Frame;
	Frame.Pawn = this;
	Frame.Down = FVector(0.f, 0.f, FloorProbeDepth * G);
	Frame.GravDir = FVector(0.f, 0.f, G);
	Frame.Extent = FVector(CollisionRadius, CollisionRadius, CollisionHeight);
	Frame.RoomTrace = IsPlayerPawn() ? TF_Channel1 : TF_Channel2;
	const UBOOL bIgnorePawns = IsLowPosture() ? 1 : 0;

	// One record for the whole frame (see FloorCheck).
	FCheckResult Hit = NewHit();

	// Leaves walking for falling (or what script chose) with the unused part of the sub-step.
	auto ExitFalling = [&](FLOAT Rest)
	{
		eventFalling();
		if (Physics == PM_Flying)
		{
			Velocity = FVector(0.f, 0.f, AirSpeed);
			Acceleration = FVector(0.f, 0.f, AccelRate);
		}
		StartNewPhysics(Rest, Iterations);
	};

	while (Remaining > 0.f && Iterations < MaxIterations)
	{
		Iterations++;
		FLOAT Tick = Remaining;
		const FLOAT Reach = DesiredMove.Size2D() * Remaining;
		const FLOAT RadiusSquared = CollisionRadius * CollisionRadius;
		if (Remaining > MaxSubStep && (IsPlayerPawn() || Reach * Reach > (RadiusSquared < SubStepReachSquared ? RadiusSquared : SubStepReachSquared)))
			Tick = SubStep(Remaining);
		Remaining -= Tick;
		const FVector LoopStart = Location;
		const FVector StepDelta(DesiredMove.X * Tick, DesiredMove.Y * Tick, 0.f);
		FVector Delta = StepDelta;
		const bool bZeroDelta = IsNearlyZero(Delta);
		UBOOL bStepped = 0;
		FCheckResult SavedHit;
		FVector StepStart = Location;

		if (bZeroDelta)
			Remaining = 0.f;
		else
		{
			Frame.Move(Delta, Hit, bIgnorePawns);
			if (Hit.Time < 1.f)
			{
				const FVector DesiredDir = Delta.SafeNormal();
				if (IsPlayerPawn() && Hit.Normal.Z > 0.05f && Hit.Normal.Z < WalkableFloorZ)
				{
					// Player-style pawns slide along wall-like slopes instead of climbing them.
					const FVector N = Flattened(Hit.Normal);
					Delta = SlideDelta(StepDelta, N, Hit.Time);
					if ((Delta | StepDelta) >= 0.f)
					{
						Frame.Move(Delta, Hit, bIgnorePawns);
						if (Hit.Time < 1.f)
						{
							ProcessHitWall(Hit.Normal, Hit.Actor);
							if (Physics == PM_Falling)
							{
								ExitFalling(Remaining + RefundedTime(StepDelta, LoopStart, Location, Tick));
								return;
							}
							TwoWallAdjust(DesiredDir, Delta, Hit.Normal, N, Hit.Time);
							Frame.Move(Delta, Hit, bIgnorePawns);
						}
					}
				}
				else
				{
					SavedHit = Hit;
					StepStart = Location;
					bStepped = 1;
					StepUp(Frame.GravDir, DesiredDir, Delta * (1.f - Hit.Time), Hit);
					if (Physics == PM_Falling)
					{
						ExitFalling(Remaining + RefundedTime(StepDelta, LoopStart, Location, Tick));
						return;
					}
				}
				if (Physics != PM_Walking && Physics != PM_Falling)
				{
					// Script changed the mode from a wall event: the new mode gets the rest of the frame.
					StartNewPhysics(Remaining + RefundedTime(StepDelta, LoopStart, Location, Tick), Iterations);
					return;
				}
			}
		}

		Frame.FloorCheck(Hit);
		if (IsPlayerPawn() && bStepped && (Hit.Time >= 1.f || Hit.Normal.Z < WalkableFloorZ))
		{
			// A player-style pawn never steps up onto nothing or onto a steep face: undo, slide instead.
			Level->FarMoveActor(this, StepStart, 0, 1, 0);
			const FVector N = Flattened(SavedHit.Normal);
			Delta = SlideDelta(StepDelta, N, SavedHit.Time);
			if ((Delta | StepDelta) >= 0.f)
			{
				Frame.Move(Delta, Hit, bIgnorePawns);
				if (Hit.Time == 0.f)
					Frame.Unstuck();
				else if (Hit.Time < 1.f)
				{
					ProcessHitWall(Hit.Normal, Hit.Actor);
					if (Physics == PM_Falling)
					{
						ExitFalling(Remaining + RefundedTime(StepDelta, LoopStart, Location, Tick));
						return;
					}
					TwoWallAdjust(StepDelta.SafeNormal(), Delta, Hit.Normal, SavedHit.Normal, Hit.Time);
					Frame.Move(Delta, Hit, bIgnorePawns);
				}
			}
			Frame.FloorCheck(Hit);
		}

		const FLOAT FloorDist = Hit.Time * FloorProbeDepth;
		const UBOOL bStuck = Hit.Time == 0.f && !IsPlayerPawn() && Hit.Primitive && Hit.Actor
			&& Cast<UStaticMesh>(reinterpret_cast<UObject*>(Hit.Primitive)) && !Hit.Normal.IsZero();
		SetBit(PawnFlags, PF_StuckInStaticMesh, bStuck);
		FloorNormal = Hit.Normal;

		if (bStuck)
			FloorNormal = FVector(0.f, 0.f, 1.f);
		else
		{
			bool bToBaseUpdate = false;
			if (Hit.Normal.Z < WalkableFloorZ)
			{
				if (!bZeroDelta && (Delta | Hit.Normal) < 0.01f)
				{
					Frame.SlopeSlide(Hit);
					bToBaseUpdate = true;
				}
				else if (bZeroDelta)
				{
					if (Hit.Time == 0.f)
					{
						if (Frame.Unstuck()) Frame.Move(Frame.Down, Hit, 1);
					}
					else if (Hit.Normal.Z > 0.f)
					{
						FVector Off(Hit.Normal.X, Hit.Normal.Y, 0.f);
						Off.ScaleToLength(2.f);
						Frame.Move(Off, Hit, 1);
						Frame.Move(Frame.Down, Hit, 1);
					}
					bToBaseUpdate = true;
				}
			}
			if (!bToBaseUpdate && Hit.Time < 1.f)
			{
				// Floor follow: keep the cylinder within the gap band above the floor.
				if (Hit.Actor != Base || FloorDist > FloorGapMax)
				{
					Frame.Move(Frame.Down, Hit, 0);
					if (Hit.Actor != Base && Physics == PM_Walking && !(Hit.Actor && Hit.Actor->IsPawnActor()))
						SetBase(Hit.Actor, Hit.Normal, 1);
					if (IsPlayerPawn() && Hit.Normal.Z < WalkableFloorZ && !bZeroDelta) Frame.SlopeSlide(Hit);
				}
				else if (FloorDist < FloorGapMin)
				{
					// The lift keeps the floor found; only the gap changes.
					const FCheckResult FloorHit = Hit;
					Frame.Move(-Frame.GravDir * (FloorGapTarget - FloorDist), Hit, 0);
					Hit = FloorHit;
					Hit.Time = 0.f;
				}
			}
			if (Hit.Actor != Base && Physics == PM_Walking && !(Hit.Actor && Hit.Actor->IsPawnActor()))
				SetBase(Hit.Actor, Hit.Normal, 1);
		}

		if (Hit.Time < 1.f && Hit.Normal.Z >= WalkableFloorZ && !bStuck)
		{
			if (Hit.Normal.Z < 1.f && Hit.Normal.Z * GroundFriction < SlopeFrictionLimit)
			{
				// A slippery slope: slide down it by what gravity gives over the frame.
				const FLOAT Friction = GroundFriction > MinSlideFriction ? GroundFriction : MinSlideFriction;
				const FVector S = Gravity * DeltaTime * DeltaTime / (2.f * Friction);
				const FVector Along = S - Hit.Normal * (S | Hit.Normal);
				if ((Along | S) >= 0.f) Frame.Move(Along, Hit, 0);
			}
			else if (LedgeFlags & LEDGE_PushOffLedges)
				PushOffLedge(this, DeltaTime, Frame.Down);
			continue;
		}

		// No floor to stand on (or stuck).
		if (HasPawnFlag(PF_CanMayFall) && !bCalledMayFall && Controller && !bStuck && Controller->IsProbing(NAME_MayFall))
		{
			bCalledMayFall = 1;
			Controller->eventMayFall();
		}
		if (bStuck)
		{
			const FVector Carry = Hit.Actor ? Hit.Actor->Velocity * DeltaTime : FVector(0.f, 0.f, 0.f);
			Level->FarMoveActor(this, Location - Hit.Normal + Carry, 0, 1, 0);
			continue;
		}
		// Player-style pawns never walk off into a fall.
		if (IsPlayerPawn()) continue;

		Remaining += RefundedTime(StepDelta, LoopStart, Location, Tick);
		if (StepDelta.Size() == 0.f) Remaining = 0.f;
		Velocity.Z = 0.f;
		eventFalling();
		if (Physics == PM_Walking) SetPhysics(PM_Falling, nullptr, FVector(0.f, 0.f, 1.f));
		if (Physics == PM_Flying)
		{
			Velocity = FVector(0.f, 0.f, AirSpeed);
			Acceleration = FVector(0.f, 0.f, AccelRate);
		}
		StartNewPhysics(Remaining, Iterations);
		return;
	}

	if (!bJustTeleported) Velocity = (Location - OldLocation) / DeltaTime;
	Velocity.Z = 0.f;
}

