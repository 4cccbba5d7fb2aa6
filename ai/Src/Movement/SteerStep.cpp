// One steering step: the kind of movement, the way around whatever blocks
// the straight line to the target, the pawn's acceleration and speed, and
// whether the target is reached within this frame.
#include "ai/Movement/NpcMover.h"

#include "core/Math/MathFunctions.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr FLOAT BlockedWait = 1.f;
	constexpr FLOAT NearBlockerSq = 120.f * 120.f;
	constexpr FLOAT AccelerationScale = 10000.f;
	constexpr INT ArriveExactly = 0x100;
	constexpr BYTE SteerPhysSpider = 3;
	// Close to what it walks round, the NPC slows toward a walk at this rate a second.
	constexpr FLOAT NearBypassSq = 100.f * 100.f;
	constexpr FLOAT NearBypassSlowing = 2.f;

	FVector FlatOf(const FVector& V) { return FVector(V.X, V.Y, 0.f); }

	BYTE AlertedKind(BYTE Kind)
	{
		switch (Kind)
		{
		case MK_Walk: return MK_Alerted;
		case MK_Hurry: return MK_Run;
		case MK_Sneak: return MK_SneakRun;
		default: return Kind;
		}
	}
}

UBOOL FNpcMover::PassesPoint(const FVector& Point, const FVector& Offset) const
{
	if (Pawn->Velocity.IsZero()) return Offset.X == 0.f && Offset.Y == 0.f;
	const FVector Forward = Pawn->Rotation.Vector();
	const FVector Next = Point - (Pawn->Location + Pawn->Velocity * Host.GetDeltaTime());
	FLOAT A = Offset | Forward, B = Next | Forward;
	if ((Pawn->Velocity | Forward) < 0.f)
	{
		A = -A;
		B = -B;
	}
	return !(0.f < B && B < A);
}

INT FNpcMover::SteerStep(const FSteerRequest& Request)
{
	BYTE Kind = Request.MoveKind == MK_None ? static_cast<BYTE>(MK_Walk) : Request.MoveKind;
	if (Host.IsAlerted()) Kind = AlertedKind(Kind);
	MoveKind = Kind;
	const FLOAT Dt = Host.GetDeltaTime();
	BypassTimer -= Dt;
	BlockedEventCooldown -= Dt;
	// The pawn's transition moves it this frame.
	if (Host.IsMoveHeld()) return 0;
	if (Host.TakeSeat()) return 0;

	FVector Toward = Request.Target;
	const FVector FlatPawn = FlatOf(Pawn->Location), FlatTarget = FlatOf(Request.Target);
	if (FlatPawn == FlatTarget)
		BypassState &= ~1u;
	else
	{
		const INT Answer = ComputeBypass(FlatPawn, FlatTarget, Toward);
		Host.NoteBlockingPawn(Answer == -1 && BypassActor && Host.IsNPCPawn(BypassActor) ? BypassActor : nullptr);
		if (Answer == -1 && BypassActor)
		{
			AActor* Blocker = BypassActor;
			if (!Host.IsNPCPawn(Blocker))
			{
				BypassTimer = BlockedWait;
				StandStill();
				return 0;
			}
			if (Blocker->Velocity.IsZero())
			{
				if (BlockedEventCooldown < 0.f)
				{
					Host.SendBlockedEvent(Blocker);
					BlockedEventCooldown = 1.f;
				}
			}
			else if ((Blocker->Location - Pawn->Location).SizeSquared2D() < NearBlockerSq)
			{
				// A slower NPC walking ahead the same way waits for this one to pass.
				const FLOAT Mine = Pawn->Velocity.Size(), His = Blocker->Velocity.Size();
				const FVector ToMe = (Pawn->Location - Blocker->Location).SafeNormal();
				if (Mine > 10.f && His > 10.f && His < Mine && (Pawn->Velocity | Blocker->Velocity) > 0.f &&
					(Blocker->Velocity.SafeNormal() | ToMe) < 0.09f)
				{
					FNpcMover* Other = Host.MoverOf(Blocker);
					if (Other && Other->BypassTimer < 0.f) Other->BypassTimer = 1.f;
				}
				else
				{
					BypassTimer = BlockedWait;
					StandStill();
					return 0;
				}
			}
		}
		else
		{
			if (BypassTimer > 0.f)
			{
				StandStill();
				return 0;
			}
			if (Answer == 0 && !BypassActor) BypassState &= ~1u;
		}
	}
	if (BypassTimer > 0.f)
	{
		StandStill();
		return 0;
	}

	if (!Request.bBackward)
	{
		// A start from standing, a stop on the destination or a turn may play before the pawn is steered.
		const FVector Way = FlatOf(Toward - Pawn->Location);
		const FVector End = Request.Destination.IsZero() ? Request.Target : Request.Destination;
		const UBOOL bStop = Request.bAllowStop && !Request.bIntermediate;
		const FVector StopOffset = bStop ? FlatOf(Request.Target - Pawn->Location) : FVector(0.f, 0.f, 0.f);
		if (!Way.IsZero() && Host.CheckMoveTransition(End, Way, Kind, StopOffset, bStop, Request.SpeedValue)) return 0;
	}

	FMoveSpeedAsk Ask;
	Ask.Kind = Kind;
	Ask.SpeedValue = Request.SpeedValue;
	Ask.PawnDefault = PawnDefaultMoveSpeed(Kind);
	Host.AskMoveSpeed(Ask);
	StepMoveSpeed(MoveSpeed, SpeedRamp, Ask, Dt);

	if (!Request.bIntermediate)
	{
		const FVector Offset = Request.Target - Pawn->Location;
		if (Offset.X == 0.f && Offset.Y == 0.f) return 1;
		const UBOOL bExactly = PawnTriangle == GoalTriangle && TriangleHasFlags(PawnTriangle, ArriveExactly);
		if ((bExactly || Pawn->ReachedDestination(Offset, nullptr, 1)) && PassesPoint(Request.Target, Offset)) return 1;
	}

	FVector Direction = Toward - Pawn->Location;
	if (Pawn->Physics != SteerPhysSpider) Direction.Z = 0.f;
	Direction = Direction.SafeNormal();
	Pawn->Acceleration = Direction * AccelerationScale;
	// The walking physics holds an NPC to its ground speed times the physics'
	// speed factor, so that factor is full and the pace is in the ground speed.
	if (BypassActor && (BypassActor->Location - Pawn->Location).SizeSquared() < NearBypassSq)
		MoveSpeed = Max(0.f, MoveSpeed - NearBypassSlowing * Dt);
	Pawn->SpeedFactor = 1.f;
	Pawn->GroundSpeed = Host.TransitionPace(PaceForMoveSpeed(MoveSpeed, WalkSpeed, RunSpeed));
	if (!Direction.IsZero())
	{
		// Facing: forward, or away from the movement when walking backwards.
		const FRotator Facing = (Request.bBackward ? Direction * -1.f : Direction).Rotation();
		Pawn->Rotation = FRotator(0, Facing.Yaw, 0);
	}
	return 0;
}
