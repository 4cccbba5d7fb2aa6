/*
 * Decides when an NPC plays a start, a stop, a turn, a stance switch or a swap of places with
 * another pawn, and queues the steps for it on the pawn's transition controller. The check
 * functions sit in a table and return nonzero when their transition applies. For the starts, the
 * stance switch and the turn, an action function in the same slot then queues the steps; the stops
 * and the swap queue theirs inside the check. The long start's check also leaves a flag on the
 * pawn that the stop checks read. The table is built once, and each pawn gets a copy with the
 * animations its own mesh has.
 */
#include "game/Pawns/NpcTransitions.h"

#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/PawnAnimChannels.h"

#include "core/Math/Quaternion.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include <algorithm>
#include <cmath>

namespace
{
	// The first three limits are squares, to be compared without a root: a speed of about 3.2, and
	// distances of 20 and 125 units.
	constexpr FLOAT StandingSpeedSquared = 10.f;
	constexpr FLOAT StartDistanceSquared = 400.f;
	constexpr FLOAT LongStartDistanceSquared = 15625.f;
	constexpr INT StartSuppressFrames = 5;
	// Limits on the dot product of two unit vectors: 0.996 is about 5 degrees and 0.99 about 8.
	// Further down, 0.93 is about 22 and 0.96 about 16.
	constexpr FLOAT TurnDot = 0.996f;
	constexpr FLOAT StopDot = 0.99f;
	constexpr FLOAT StopSpeedConstant = 36.079f;
	constexpr FLOAT HoldingStopSpeedConstant = 88.3f;
	constexpr DWORD NoTurnPatternFlag = 0x10;
	constexpr DWORD NoTurnPawnFlag = 0x40000000;
	constexpr INT SpeedBlendChannel = 10;
	constexpr FLOAT LeadAngle = 0.7854f;
	constexpr FLOAT StraightWayDot = 0.93f;
	constexpr FLOAT FacesNextDot = 0.96f;

	UBOOL OnPositiveSide(const FVector& Facing, const FVector& Direction)
	{
		// The facing turned a quarter in the plane: (1, 0) gives (0, 1). A direction straight
		// ahead or straight behind gives 0 and so counts as the other side.
		const FVector Side(-Facing.Y, Facing.X, 0.f);
		return (Side | Direction) > 0.f;
	}

	FLOAT AngleBetween(const FVector& A, const FVector& B)
	{
		// Both vectors must have unit length. The clamp is needed because rounding can push their
		// product past 1, where acos gives no number.
		return std::acos(std::clamp(A | B, -1.f, 1.f));
	}

	UBOOL IsAnyOf(INT Value, std::initializer_list<INT> Values)
	{
		return std::find(Values.begin(), Values.end(), Value) != Values.end();
	}

	FLOAT PawnSpeed(const AEPawn& Pawn)
	{
		const FLOAT B = Pawn.LocomotionBlend;
		return (1.f - B) * Pawn.LocomotionParams[0].Speed + B * Pawn.LocomotionParams[1].Speed;
	}

	FVector FreeSpaceExtent(const AEPawn& Pawn)
	{
		return FVector(Pawn.CollisionRadius - 0.1f, Pawn.CollisionRadius - 0.1f, Pawn.CollisionHeight - 32.f);
	}

	// Where an animation leaves the root: its world place at the animation's end (the mesh's
	// frame is the pawn's), at the pawn's height. Two band animations are blended by the
	// in-band fraction.
	UBOOL PredictRootEnd(const AEPawn& Pawn, FName First, FName Second, FLOAT Fraction, FVector& OutEnd)
	{
		USkeletalMeshInstance* Inst = Pawn.GetSkelInstance();
		if (!Inst || First == FName(NAME_None)) return 0;
		FVector A, B;
		FQuaternion QA, QB;
		if (!Inst->GetRootBonePose(First, 1.f, A, QA)) return 0;
		// When both names are the same, B stays equal to A and the fraction has no effect. The
		// running start relies on this and passes one name twice.
		B = A;
		if (Second != First && !Inst->GetRootBonePose(Second, 1.f, B, QB)) return 0;
		OutEnd = A + (B - A) * Fraction;
		OutEnd.Z = Pawn.Location.Z;
		return 1;
	}

	void QueueTurnInPlace(const FTransitionCheckArgs& Args)
	{
		UETransitionController& C = *Args.Controller;
		const BYTE Sub = OnPositiveSide(Args.Facing, Args.Direction) ? 15 : 14;
		// The animation step may come back null. The turn below is queued either way, so the pawn
		// still comes round without a turn animation.
		if (FTransitionStep* Step = C.QueueAnimTransition(Args.Facing, Sub, 1.f, 0.0001f, 0.15f, 1.f))
			Step->VectorB = Args.Direction;
		C.QueueTurn(Args.Direction, Args.Facing, 0.f);
	}
}

FLOAT appTransitionDistanceSquared(const FVector& From, const FVector& To, FLOAT CollisionHeight)
{
	FVector D = To - From;
	// A height difference under one and a half collision heights is ignored, so slopes and steps
	// do not count as distance. With a height of 40, 50 units up is dropped but 70 is kept.
	if (std::fabs(D.Z) < 1.5f * CollisionHeight) D.Z = 0.f;
	return D.SizeSquared();
}

FLOAT appPredictStopPhase(FLOAT DPrime, FLOAT V, FLOAT S, FLOAT P, FLOAT N, FLOAT R, FLOAT K)
{
	if (N <= 0.f || V + S <= 0.f) return P;
	// The time to cover the distance while the speed changes evenly from V to S. For 60 units from
	// 84 down to 36 it is 1 second. At 15 frames a second over 30 frames, with K at 1, phase 0.25
	// then becomes 0.75.
	const FLOAT T = 2.f * DPrime / (V + S);
	const FLOAT Phase = (N * P + R * T * K) / N;
	return Phase - std::floor(Phase);
}

INT appStopFootFits(FLOAT Phase, FLOAT DPrime, UBOOL bHolding, UBOOL bRight)
{
	// Close to the point the window opens earlier, as there is less way left to wait for a better
	// phase. At 25 units K is 0.2 when not holding, so the right foot fits from 0.25 instead of
	// 0.45.
	const FLOAT K = DPrime < 50.f ? DPrime * 0.02f * (bHolding ? 0.35f : 0.4f) : 0.f;
	FLOAT P = Phase + 0.1f;
	P -= std::floor(P);
	if (bRight) return (P > 0.45f - K && P < (bHolding ? 0.6f : 0.55f)) ? 1 : 0;
	// The left foot's window lies across the end of the cycle, so either half is enough. The
	// result is 1 for the right foot, 2 for the left and 0 for none, and QueuePreciseStop reads it
	// that way.
	return (P < (bHolding ? 0.1f : 0.05f) || P > 0.95f - K) ? 2 : 0;
}

INT appNpcCheckStart(const FTransitionCheckArgs& Args)
{
	AEPawn* Pawn = Args.Pawn;
	if (!Pawn || !Args.Owner || Args.Location == Args.LastLocation) return 0;
	// Cleared for each new target before the other tests can return, so the mark of an earlier
	// short run does not hold back the stop at this one.
	if (AEAIPawn* AI = Cast<AEAIPawn>(Pawn)) AI->AIPawnFlags &= ~AIPF_NearTarget;
	if (Args.Mode != 0 || Pawn->Velocity.SizeSquared() >= StandingSpeedSquared) return 0;
	if (appTransitionDistanceSquared(Pawn->Location, Args.Location, Pawn->CollisionHeight) <= StartDistanceSquared) return 0;
	// A start right after a finished start or stop would restart the same feet: wait a few frames.
	const UETransitionController& C = *Args.Controller;
	const INT Since = static_cast<INT>(Args.Owner->GetFrameCounter()) - C.LastFinishedFrame;
	if (C.LastFinishedKind <= 1 && Since <= StartSuppressFrames) return 0;
	// Types 7 and 8 are left to the long start's check.
	if (!IsAnyOf(Args.MoveType, {1, 2, 3, 4, 5, 11, 14})) return 0;
	Args.Owner->ResetPassTimer();
	return 1;
}

void appNpcActionStart(const FTransitionCheckArgs& Args, FLOAT G, FLOAT Distance2D, UBOOL& bOutParallel)
{
	AEPawn* Pawn = Args.Pawn;
	UETransitionController& C = *Args.Controller;
	const FTransitionAnims* Anims = C.Table ? &C.Table->Anims : nullptr;
	bOutParallel = 1;
	// Without the second start animation on both sides nothing is queued, and the controller only
	// moves on.
	if (!Pawn || !Anims || Anims->Starts[0][1] == FName(NAME_None) || Anims->Starts[1][1] == FName(NAME_None))
	{
		C.NextTransition();
		return;
	}
	const INT Side = OnPositiveSide(Args.Facing, Args.Direction) ? 1 : 0;
	const FLOAT Angle = AngleBetween(Args.Direction, Args.Facing);
	const FAnimBandPick Pick = appPickStartBand(*Anims, Side, Angle);
	FVector End;
	// The order matters: End is set only when the prediction succeeds, and the later tests use it.
	// The animation must also end short of the target, or it would carry the pawn past it.
	const UBOOL bFits = PredictRootEnd(*Pawn, Pick.First, Pick.Second, Pick.Fraction, End) && (End - Pawn->Location).Size2D() < Distance2D
		&& Args.Owner->BothOnNavMesh(Pawn->Location, End) && Args.Owner->IsSpaceFree(Pawn->Location, End, FreeSpaceExtent(*Pawn));
	if (!bFits)
	{
		QueueTurnInPlace(Args);
		C.NextTransition();
		return;
	}
	// Types 1, 3 and 11 play at normal speed. The others speed up with G: 0.4 gives 1.25, and 0 or
	// less gives 1.
	const FLOAT Rate = IsAnyOf(Args.MoveType, {1, 3, 11}) ? 1.f : (G > 0.f ? 1.f + 0.625f * G : 1.f);
	C.QueueStep(TSK_Wait, TET_FirstFoot, 0.f, 0);
	// The end point is reserved before the animation and given up after it, so these two calls
	// must stay on either side of it.
	C.QueueReservation(End, 1);
	C.QueueAnimTransition(Args.Facing, static_cast<BYTE>(Side ? 2 : 1), 1.f, Anims->StartPhase[Side], 0.15f, Rate);
	C.QueueReservation(End, 0);
	C.QueueMove(Anims->StartOffset[Side], Args.Direction * 1000.f, 0, 0);
	C.QueueBlendTime(0.f, TET_AtOnce);
	// The walk's upper body comes in from the start's pose over a second.
	if (IsAnyOf(Args.MoveType, {1, 3, 5}))
		C.QueueOverlay(Anims->StartOverlays[Pawn->HasFlashLightOn() ? 1 : 0], Pawn->GetMoveSpeedForType(2), 1.2f, 0.f, 1.f, 0.474f, 1);
	else if (Args.MoveType == 14)
		C.QueueOverlay(Anims->SprintOverlay, Pawn->GetMoveSpeedForType(4), 1.2f, 0.f, 1.f, 0.469f, 1);
	// The speed channel fades out and the blend goes to 0 together, so PawnSpeed then reads the
	// first set of parameters alone.
	const FPawnAnimChannels Ch(Pawn->GetSkelInstance());
	if (Ch.Instance) Ch.Fade(SpeedBlendChannel, 0.f, 1.f, 1);
	Pawn->LocomotionBlend = 0.f;
	C.NextTransition();
}

INT appNpcCheckLongStart(const FTransitionCheckArgs& Args)
{
	AEPawn* Pawn = Args.Pawn;
	if (!Pawn || !Args.Owner || Args.Location == Args.LastLocation) return 0;
	AEAIPawn* AI = Cast<AEAIPawn>(Pawn);
	// Cleared and then set again below only if this target is near. Both stop checks refuse while
	// it is set, so a short run gets neither a start nor a stop of its own.
	if (AI) AI->AIPawnFlags &= ~AIPF_NearTarget;
	if (Args.Mode != 0 || Pawn->Velocity.SizeSquared() >= StandingSpeedSquared) return 0;
	if (Args.MoveType != 7 && Args.MoveType != 8) return 0;
	if (appTransitionDistanceSquared(Pawn->Location, Args.Location, Pawn->CollisionHeight) > LongStartDistanceSquared) return 1;
	// Too near for a running start: the walk ends at the target without one.
	if (AI) AI->AIPawnFlags |= AIPF_NearTarget;
	return 0;
}

void appNpcActionLongStart(const FTransitionCheckArgs& Args, FLOAT G, FLOAT Distance2D, UBOOL& bOutParallel)
{
	(void)G;
	(void)Distance2D;
	AEPawn* Pawn = Args.Pawn;
	UETransitionController& C = *Args.Controller;
	const FTransitionAnims* Anims = C.Table ? &C.Table->Anims : nullptr;
	bOutParallel = 0;
	// Index 1 of the paired names is for a pawn with its flashlight on.
	const INT Light = Pawn && Pawn->HasFlashLightOn() ? 1 : 0;
	// Where the running start would end: its root's displacement at its end, in the pawn's frame.
	FVector End(0.f, 0.f, 0.f);
	const FName Start = Anims ? Anims->RunStarts[Light] : FName(NAME_None);
	// A null pawn or table fails here, before the owner is used, so past the next branch both are
	// known to be there.
	const UBOOL bPossible = Pawn && PredictRootEnd(*Pawn, Start, Start, 0.f, End) && Args.Owner->StraightOnNavMesh(Pawn->Location, End)
		&& Args.Owner->IsSpaceFree(Pawn->Location, End, FreeSpaceExtent(*Pawn));
	if (!bPossible)
	{
		// Without room for the running start the pawn only turns toward the way it goes.
		if ((Args.Facing | Args.Direction) < TurnDot) C.QueueTurn(Args.Direction, Args.Facing, 0.2f);
		C.NextTransition();
		return;
	}
	const UBOOL bHolding = appNpcIsHolding(*Pawn);
	if (bHolding) C.QueueReservation(End, 1);
	if (FTransitionStep* Head = C.QueueAnimTransition(Args.Facing, 9, 1.f, 0.f, 0.2f, 1.f))
	{
		// This step ends after 0.2 seconds by the timer, whatever the length of its animation.
		Head->EndType = TET_Timer;
		Head->Time = 0.2f;
	}
	// The body leads the turn past 45 degrees, the more the wider the turn.
	const FLOAT Theta = AngleBetween(Args.Facing, Args.Direction);
	// The time stays at 0.2 up to a turn of about 135 degrees and reaches 0.3 at 180.
	const FLOAT T = Theta > LeadAngle ? std::clamp((Theta - LeadAngle) * 0.1273240573414425f, 0.2f, 0.3f) : 0.2f;
	if (Theta > LeadAngle)
	{
		// W is the part of the angle beyond 45 degrees. For a turn of 90 it is 0.5, so the body
		// first aims at 45; for 135 it is two thirds.
		const FLOAT W = (Theta - LeadAngle) / Theta;
		const FVector Lead = (Args.Direction * W + Args.Facing * (1.f - W)).SafeNormal();
		if (FTransitionStep* Body = C.QueueTurn(Lead, Args.Facing, T - 0.03f)) Body->Flags |= TSF_Parallel;
	}
	if (bHolding) C.QueueAnimTransition(Args.Facing, 10, 0.f, 0.f, T, 1.f);
	C.QueueBlendTime(0.2f, TET_AtOnce);
	if (bHolding) C.QueueReservation(End, 0);
	if (bHolding && Args.MoveType == 7)
		C.QueueOverlay(Anims->RunOverlays[Light], Pawn->GetMoveSpeedForType(12), 1.2f, 0.f, 1.f, 0.3f, 1);
	Pawn->LocomotionBlend = 0.f;
	C.NextTransition();
}

INT appNpcCheckStanceSwitch(const FTransitionCheckArgs& Args)
{
	AEPawn* Pawn = Args.Pawn;
	FTransitionOwner* Owner = Args.Owner;
	if (!Pawn || !Owner || Args.Mode != 0 || Args.F != 0) return 0;
	const DWORD Stance = Owner->GetStanceFlags();
	// Needs stance bit 0x1 and one of two move types. Bit 0x4 then tells which way the switch
	// goes.
	if (!(Stance & 0x1) || (Args.MoveType != 4 && Args.MoveType != 14)) return 0;
	const UBOOL bAlternate = (Stance & 0x4) != 0;
	// The switch starts where the cycle lets the feet change over.
	const FPawnAnimChannels Ch(Pawn->GetSkelInstance());
	const FLOAT P = Ch.Instance ? Ch.Frame(0) : 0.f;
	// The window that is not the alternate one lies across the end of the cycle, hence the two
	// halves. Without a mesh instance the phase is 0, which passes here and fails for the
	// alternate switch.
	if (bAlternate ? !(P > 0.52f && P < 0.64f) : !(P < 0.1f || P > 0.98f)) return 0;
	const FLOAT Free = bAlternate ? 100.f : 400.f;
	TArray<FVector> Path;
	Owner->GetPathAhead(Path);
	const FVector Here(Pawn->Location.X, Pawn->Location.Y, 0.f);
	// With one or two points only the distance to the first counts. An empty path skips the tests
	// on the way ahead, and just the free space below decides.
	if (Path.Num() > 0 && Path.Num() < 3)
	{
		if ((FVector(Path(0).X, Path(0).Y, 0.f) - Here).Size() < Free) return 0;
	}
	else if (Path.Num() >= 3)
	{
		// The way ahead must run nearly straight for the switch's length.
		FVector From = Here, Before(0.f, 0.f, 0.f);
		FLOAT Walked = 0.f;
		for (INT i = 0; i + 1 < Path.Num() && Walked < Free; ++i)
		{
			const FVector To(Path(i).X, Path(i).Y, 0.f);
			const FVector Dir = (To - From).SafeNormal();
			// The first stretch has nothing to be compared with. After that, a bend of about 22
			// degrees or more within the required length refuses the switch.
			if (i > 0 && (Dir | Before) <= StraightWayDot) return 0;
			Walked += (To - From).Size();
			Before = Dir;
			From = To;
		}
	}
	// For the alternate switch the free space is looked for behind the facing, and farther: 95
	// units instead of 45.
	const FVector Facing = bAlternate ? Args.Facing * -1.f : Args.Facing;
	if (!bAlternate && Path.Num() > 0 && (Facing | (FVector(Path(0).X, Path(0).Y, 0.f) - Here).SafeNormal()) <= FacesNextDot) return 0;
	const FVector Ahead = Pawn->Location + Facing * (bAlternate ? 95.f : 45.f);
	const FVector Box(Pawn->CollisionRadius + 5.f, Pawn->CollisionRadius + 5.f, Pawn->CollisionHeight - 32.f);
	return Owner->IsSpaceFree(Pawn->Location, Ahead, Box) ? 1 : 0;
}

void appNpcActionStanceSwitch(const FTransitionCheckArgs& Args, FLOAT G, FLOAT Distance2D, UBOOL& bOutParallel)
{
	(void)G;
	(void)Distance2D;
	UETransitionController& C = *Args.Controller;
	// The stance is read again here and not handed over by the check, so it must not change
	// between the two calls.
	const UBOOL bAlternate = (Args.Owner->GetStanceFlags() & 0x4) != 0;
	const FLOAT Phase = Args.MoveType == 14 ? (bAlternate ? 0.1f : 0.5f) : (bAlternate ? 0.f : 0.52f);
	// Even a start phase of 0 is set: the cycle after the switch starts on its other foot.
	if (FTransitionStep* Step = C.QueueAnimTransition(Args.Direction, bAlternate ? 13 : 12, 1.f, Phase, 0.15f, 1.f))
		Step->Flags |= TSF_SetStartPhase;
	C.QueueBlendTime(0.f, TET_AtOnce);
	bOutParallel = 1;
	C.NextTransition();
}

INT appNpcCheckTurnInPlace(const FTransitionCheckArgs& Args)
{
	AEPawn* Pawn = Args.Pawn;
	// This check wants mode 1, where the others want 0, so it never competes with a start or a
	// stop.
	if (!Pawn || !Args.Owner || Args.Mode != 1) return 0;
	if (AEAIPawn* AI = Cast<AEAIPawn>(Pawn); AI && (AI->AIPawnFlags & AIPF_NoCheck3)) return 0;
	if (Pawn->PawnFlagsA & NoTurnPawnFlag) return 0;
	DWORD PatternFlags = 0;
	// The flags count only when the call reports that it filled them in.
	if (Pawn->GetControllerPatternFlags(PatternFlags) && (PatternFlags & NoTurnPatternFlag)) return 0;
	return (Args.Facing | Args.Direction) < TurnDot ? 1 : 0;
}

void appNpcActionTurnInPlace(const FTransitionCheckArgs& Args, FLOAT G, FLOAT Distance2D, UBOOL& bOutParallel)
{
	(void)G;
	(void)Distance2D;
	// The same steps that a start falls back on when its animation does not fit.
	QueueTurnInPlace(Args);
	bOutParallel = 1;
	Args.Controller->NextTransition();
}

namespace
{
	// The two stops on a foot: the walking one (short or long) and the one while holding.
	struct FStopKind
	{
		UBOOL bHolding;
		FLOAT MinDistance, MaxDistance;
		FLOAT SpeedConstant;
		INT Row; // of the stop glides and overlays: 0 short, 1 long, 2 holding
		// d minus these is where the glide starts (right foot, left foot), and the overlay's fade distance.
		FLOAT RightShift, LeftShift;
		BYTE RightSub, LeftSub;
	};

	// Works out on which foot the pawn can stop exactly at the point and queues that stop. All
	// tests come before the first queued step, so a result of 0 leaves the queue as it was. The
	// callers have already tested the pawn and the owner.
	INT QueuePreciseStop(const FTransitionCheckArgs& Args, const FStopKind& Kind)
	{
		AEPawn* Pawn = Args.Pawn;
		const FVector Flat(Args.Vector.X, Args.Vector.Y, 0.f);
		if ((Flat.SafeNormal() | Args.Facing) < StopDot) return 0;
		const FLOAT D = Flat.Size();
		if (!(D < Kind.MaxDistance && D > Kind.MinDistance)) return 0;

		UETransitionController& C = *Args.Controller;
		const FTransitionAnims* Anims = C.Table ? &C.Table->Anims : nullptr;
		const FPawnAnimChannels Ch(Pawn->GetSkelInstance());
		USkeletalMeshInstance* Inst = Ch.Instance;
		const FName StopAnim = Anims ? Anims->StopGlides[Kind.Row][1] : FName(NAME_None);
		const FLOAT LStop = Ch.Length(StopAnim), LWalk = Ch.Length(Pawn->WalkAnim), LRun = Ch.Length(Pawn->RunAnim);
		const FLOAT B = Pawn->LocomotionBlend;
		// Scales the cycle's rate for the glide: the mean of the walk's length over the stop's and
		// the blended walk and run ratio. With lengths of 1 for the walk, 0.8 for the stop and 0.5
		// for the run, and a blend of 0.5, it is 1.375. A length of 0 adds nothing instead of
		// dividing by it.
		const FLOAT K = 0.5f * ((LStop > 0.f ? LWalk / LStop : 0.f) + (LRun > 0.f ? LWalk / LRun : 0.f) * B + (1.f - B));
		const FLOAT P = Inst ? Ch.Frame(0) : 0.f;
		const FLOAT N = Inst ? Inst->GetChannelFrameCount(0) : 0.f;
		const FLOAT R = Inst ? Inst->GetChannelSeqRate(0) : 0.f;
		const FLOAT V = PawnSpeed(*Pawn);
		const FLOAT S = Kind.SpeedConstant;
		// The short stop asked for (F) starts its fade 5 units short on either foot.
		const FLOAT Shift[2] = {Args.F && !Kind.bHolding ? 5.f : Kind.LeftShift, Args.F && !Kind.bHolding ? 5.f : Kind.RightShift};
		INT Foot = 0;
		FLOAT T = 0.f;
		// The right foot is tried first and the left only if it does not fit. T keeps the time of
		// the last foot tried, which is the one that fits if either does.
		for (INT Right = 1; Right >= 0 && !Foot; --Right)
		{
			const FLOAT DPrime = D - Shift[Right];
			Foot = appStopFootFits(appPredictStopPhase(DPrime, V, S, P, N, R, K), DPrime, Kind.bHolding, Right);
			T = V + S > 0.f ? 2.f * DPrime / (V + S) : 0.f;
		}
		if (!Foot || T <= 0.f) return 0;
		const FVector StopPoint = Pawn->Location + Args.Vector;
		if (!Args.Owner->IsSpaceFree(Pawn->Location, StopPoint, FreeSpaceExtent(*Pawn))) return 0;

		const UBOOL bRight = Foot == 1;
		const UBOOL bAsked = Args.F && !Kind.bHolding;
		// A stop asked for through F tells the owner which foot it lands on, and no stop animation
		// is queued for it below.
		if (bAsked) Args.Owner->RecordStopFoot(bRight);
		C.QueueOverlay(Anims ? Anims->StopOverlays[Kind.Row] : FName(NAME_None), S, 0.f, 1.f, 0.f, 0.f, 1);
		// The fade lasts the predicted time, so the weight falls at 1 / T a second. It is made
		// non-blocking so that the steps after it need not wait for it.
		if (FTransitionStep* Step = C.QueueOverlayFade(1.f / T, T, StopPoint, Shift[bRight ? 1 : 0], S, !bAsked))
			Step->Flags &= ~TSF_Blocking;
		if (!bAsked)
		{
			if (FTransitionStep* Step = C.QueueAnimTransition(Args.Direction, bRight ? Kind.RightSub : Kind.LeftSub, 1.f, 0.f, 0.1f, 1.f))
				Step->VectorB = StopPoint;
		}
		if (Kind.bHolding) C.QueueTurn(Args.Direction, Args.Facing, 0.f);
		C.StepParity |= 0x1;
		Args.Owner->OnTransitionStarted();
		C.NextTransition();
		return 1;
	}
}

UBOOL appNpcIsHolding(const AEPawn& Pawn)
{
	// An empty hand is not holding, even when the pawn has no primary weapon either and both
	// pointers are null.
	return Pawn.HandItem && Pawn.HandItem == Pawn.PrimaryWeapon;
}

INT appNpcCheckPreciseStop(const FTransitionCheckArgs& Args)
{
	AEPawn* Pawn = Args.Pawn;
	if (!Pawn || !Args.Owner || Args.Mode != 0 || Args.E == 0) return 0;
	if (!IsAnyOf(Args.MoveType, {1, 2, 5, 6, 11})) return 0;
	AEAIPawn* AI = Cast<AEAIPawn>(Pawn);
	if (AI && (AI->AIPawnFlags & AIPF_NearTarget)) return 0;
	// A walk whose start's overlay still fades out stops without a second overlay over it.
	const UETransitionController& C = *Args.Controller;
	const FTransitionAnims* Anims = C.Table ? &C.Table->Anims : nullptr;
	if (Args.MoveType == 1 && (Pawn->PawnFlagsB & PAFB_OverlayFading) && Anims && Pawn->OverlayAnim != FName(NAME_None)
		&& Pawn->OverlayAnim == Anims->StartOverlays[Pawn->HasFlashLightOn() ? 1 : 0])
		return 0;
	// Type 5 takes the long stop only with the weapon in hand, types 6 and 11 in any case.
	const UBOOL bLong = Args.MoveType == 6 || Args.MoveType == 11 || (Args.MoveType == 5 && appNpcIsHolding(*Pawn));
	// Applies strictly between 30 and 120 units. At 100 units the right foot's glide is reckoned
	// over 80.82 and the left one's over 81.34.
	const FStopKind Short = {0, 30.f, 120.f, StopSpeedConstant, 0, 19.18f, 18.66f, 6, 5};
	const FStopKind Long = {0, 40.f, 120.f, StopSpeedConstant, 1, 34.2f, 5.16f, 19, 18};
	return QueuePreciseStop(Args, bLong ? Long : Short);
}

INT appNpcCheckHoldingStop(const FTransitionCheckArgs& Args)
{
	AEPawn* Pawn = Args.Pawn;
	if (!Pawn || !Args.Owner || Args.Mode != 0 || Args.E == 0) return 0;
	if (Args.MoveType != 7 && Args.MoveType != 8) return 0;
	if (!appNpcIsHolding(*Pawn)) return 0;
	if (AEAIPawn* AI = Cast<AEAIPawn>(Pawn); AI && (AI->AIPawnFlags & AIPF_NearTarget)) return 0;
	// Reaches farther out than the other two stops, and its holding mark makes QueuePreciseStop
	// ignore F.
	const FStopKind Holding = {1, 70.f, 140.f, HoldingStopSpeedConstant, 2, 35.85f, 32.85f, 8, 7};
	return QueuePreciseStop(Args, Holding);
}

namespace
{
	constexpr FLOAT PassReach = 72.f;
	constexpr FLOAT PassRetry = 0.5f;
	constexpr FLOAT PairedTimer = 0.2f;
	constexpr FLOAT SwappedTimer = 5.f;
	constexpr BYTE PassRefusedEvent = 158;
	constexpr DWORD FastPairPatternFlag = 0x10;
}

FName appNpcPairingAnim(AEPawn& A, AEPawn& B, const UETransitionController& C, INT MoveType, FLOAT& OutRate)
{
	const FTransitionAnims* Anims = C.Table ? &C.Table->Anims : nullptr;
	// Start at 0, so a pawn whose flags cannot be read counts as not hurried.
	DWORD FlagsA = 0, FlagsB = 0;
	A.GetControllerPatternFlags(FlagsA);
	B.GetControllerPatternFlags(FlagsB);
	const UBOOL bHurried = MoveType == 7 || MoveType == 8 || ((FlagsA | FlagsB) & FastPairPatternFlag);
	// A pawn that holds its weapon may take the fast pairing, but at the normal pace.
	const UBOOL bHeld = !bHurried && appNpcIsHolding(A) && C.Owner && C.Owner->PatternAllowsHeldPair();
	const UBOOL bFast = bHurried || bHeld;
	// Hurrying raises the rate even when the normal animation has to stand in for the fast one.
	// Either pawn's flag is enough, so both sides of a swap agree on the hurry.
	OutRate = bHurried ? 1.5f : 1.f;
	if (!Anims) return NAME_None;
	// A pawn without the fast pairing plays the normal one faster.
	return bFast && Anims->PairAnims[1] != FName(NAME_None) ? Anims->PairAnims[1] : Anims->PairAnims[0];
}

// Queues one pawn's half of a swap, and is called once for each side. The other's location comes
// as an argument because both halves must use the places taken before either pawn moves.
void appNpcQueueSwap(AEPawn& A, UETransitionController& C, AEPawn& B, const FVector& BLocation, INT MoveType)
{
	FLOAT Rate = 1.f;
	const FName Anim = appNpcPairingAnim(A, B, C, MoveType, Rate);
	const FPawnAnimChannels Ch(A.GetSkelInstance());
	if (Ch.Instance && Anim != FName(NAME_None) && Ch.Play(0, Anim, 1.f, 0.2f, 0)) Ch.Instance->SetChannelFlag80(0, 1);
	A.Velocity = FVector(0.f, 0.f, 0.f);
	A.Acceleration = FVector(0.f, 0.f, 0.f);
	A.GroundSpeed = 0.f;

	const FVector Forward = A.Rotation.Vector();
	const FVector Facing = FVector(Forward.X, Forward.Y, 0.f).SafeNormal();
	const FVector ToB = FVector(BLocation.X - A.Location.X, BLocation.Y - A.Location.Y, 0.f).SafeNormal();
	C.QueueTurn(ToB, Facing, 0.2f);
	C.QueuePartnerPoint(&B, 0);
	// Thin while the two go past each other, so neither's collision stops the other.
	C.QueueCollisionSize(0, 5.f, A.CollisionHeight);
	C.QueueReservation(BLocation, 1);
	C.QueueAnimTransition(ToB, 20, 1.f, 0.05f, 0.f, Rate);
	C.QueuePartnerPoint(&B, 1);
	C.QueueReservation(BLocation, 0);
	// Gives the pawn its own size back. The radius is read now, while the steps are queued and
	// before the thin size is applied.
	C.QueueCollisionSize(1, A.CollisionRadius, A.CollisionHeight);
	// The heights are measured from the middle, so their difference puts the feet level with where
	// the other's stood, plus 1 unit. Heights of 90 and 80 raise the target by 11.
	C.QueueMove(BLocation + FVector(0.f, 0.f, 1.f + A.CollisionHeight - B.CollisionHeight), FVector(0.f, 0.f, 0.f), 1, 1);
	C.ControlFlags |= TCF_HoldMovement;
	C.StepParity &= ~0x1u;
	C.NextTransition();
	if (C.Owner) C.Owner->ForgetBlockingPawn();
}

INT appNpcCheckPassing(const FTransitionCheckArgs& Args)
{
	AEPawn* Pawn = Args.Pawn;
	FTransitionOwner* Owner = Args.Owner;
	if (!Pawn || !Owner || Args.Mode != 0) return 0;
	AEAIPawn* Other = Cast<AEAIPawn>(Owner->GetBlockingPawn());
	// The pass timer must be below 0. Each refusal further down sets it to half a second, which
	// spaces out the attempts.
	if (!Other || Other == Pawn || !Other->AIController || Owner->GetPassTimer() >= 0.f) return 0;
	static const FName Grabbed(TEXT("s_Grabbed"), NameAddPermanent);
	if (Other->IsInState(Grabbed)) return 0;
	const UBOOL bStill = Other->Velocity.SizeSquared() < StandingSpeedSquared;
	// A moving pawn is swapped with only if it is itself blocked by this one. Otherwise it may
	// simply walk out of the way.
	if (!bStill && Owner->BlockingPawnOf(Other) != Pawn) return 0;
	const FVector ToOther(Other->Location.X - Pawn->Location.X, Other->Location.Y - Pawn->Location.Y, 0.f);
	if (ToOther.Size() > PassReach) return 0;
	// This pawn must be moving toward the other, so one that stands still never begins a swap.
	if ((ToOther | Pawn->Velocity) <= 0.f) return 0;
	const FVector ToDestination(Args.Location.X - Pawn->Location.X, Args.Location.Y - Pawn->Location.Y, 0.f);
	if ((ToOther | ToDestination) < 0.f) return 0;
	FVector Next;
	if (Owner->GetNextPathPoint(Next))
	{
		// A way that bends round the other right here has room to walk past: no swap.
		const FVector ToNext(Next.X - Pawn->Location.X, Next.Y - Pawn->Location.Y, 0.f);
		// How far along the line to the other the next point lies, 0 being here and 1 at the
		// other. With the other 60 ahead and the point 40 ahead and 20 aside, it is about 0.67.
		const FLOAT Along = ToOther.SizeSquared() > 0.f ? (ToNext | ToOther) / ToOther.SizeSquared() : 0.f;
		const FVector Beside(Next.X - Other->Location.X, Next.Y - Other->Location.Y, 0.f);
		if (Beside.Size() <= Other->CollisionRadius && Along > 0.f && Along < 1.f)
		{
			Owner->SetPassTimer(PassRetry);
			return 0;
		}
	}
	AEAIPawn* Self = Cast<AEAIPawn>(Pawn);
	UETransitionController* OtherC = Owner->GetPartnerController(Other);
	// The same two do not pair again until the timer has run out, or they could change places back
	// and forth.
	const UBOOL bRecent = Self && Self->PairPartner == Other && Self->PairTimer > 0.f;
	if (bRecent || !Self || !OtherC || !Owner->CanPerformSwitchTransition(Pawn) || !Owner->CanPerformSwitchTransition(Other))
	{
		Owner->SetPassTimer(PassRetry);
		Owner->SendEventTo(Other, PassRefusedEvent);
		return 0;
	}
	// Here the pair is only recorded and handed to the owner, and no steps are queued in this
	// function.
	if (Self->CanPairWith(Other))
	{
		Self->PairPartner = Other;
		Other->PairPartner = Self;
		Owner->PairWith(Other);
		Self->PairTimer = Other->PairTimer = PairedTimer;
		return 1;
	}
	// Without its pairing animation a swap would jump each pawn onto the other's place: the
	// other is asked to make way instead.
	const FTransitionAnims* MineAnims = Args.Controller->Table ? &Args.Controller->Table->Anims : nullptr;
	const FTransitionAnims* TheirAnims = OtherC->Table ? &OtherC->Table->Anims : nullptr;
	if (!MineAnims || !TheirAnims || MineAnims->PairAnims[0] == FName(NAME_None) || TheirAnims->PairAnims[0] == FName(NAME_None))
	{
		Owner->SetPassTimer(PassRetry);
		Owner->SendEventTo(Other, PassRefusedEvent);
		return 0;
	}
	// Each must name the other, so that the test for a recent pairing holds whichever of them
	// checks next.
	Self->PairPartner = Other;
	Other->PairPartner = Self;
	Self->PairTimer = Other->PairTimer = SwappedTimer;
	// Both take the other's place as it is now.
	const FVector Mine = Pawn->Location, Theirs = Other->Location;
	appNpcQueueSwap(*Pawn, *Args.Controller, *Other, Theirs, Args.MoveType);
	appNpcQueueSwap(*Other, *OtherC, *Pawn, Mine, Args.MoveType);
	// The other pawn's own check did not choose these steps, so they are marked here with 6, the
	// slot of this check in the table.
	for (INT i = 0; i < OtherC->Steps.Num(); ++i) OtherC->Steps(i).TransitionKind = 6;
	if (OtherC->Owner) OtherC->Owner->OnTransitionStarted();
	return 1;
}

void appBuildNpcTransitionTable(const AEPawn& Pawn, FTransitionTable& Out)
{
	// Takes the shared checks and actions first and then fills in the names, so the shared table
	// itself is never changed.
	Out = appNpcTransitionTable();
	const FPawnAnimChannels Ch(Pawn.GetSkelInstance());
	// Gives a name only if the mesh has an animation of that name with some length. The checks and
	// actions compare with NAME_None to pick a fallback.
	auto Have = [&](const TCHAR* Name) { return Ch.Instance && Ch.Length(FName(Name)) > 0.f ? FName(Name) : FName(NAME_None); };
	// Row 0 is for the side where OnPositiveSide is false and row 1 for the other. Within a row
	// the turn grows from straight ahead to straight back, and both rows share the two ends.
	static const TCHAR* const Starts[2][4] = {{TEXT("WalkStBgFd0"), TEXT("WalkStBgLt1"), TEXT("WalkStBgLt2"), TEXT("WalkStBgBk0")},
		{TEXT("WalkStBgFd0"), TEXT("WalkStBgRt1"), TEXT("WalkStBgRt2"), TEXT("WalkStBgBk0")}};
	static const TCHAR* const Turns[2][3] = {{TEXT("TurnStNmLt1"), TEXT("TurnStNmLt2"), TEXT("TurnStNmLt3")},
		{TEXT("TurnStNmRt1"), TEXT("TurnStNmRt2"), TEXT("TurnStNmRt3")}};
	static const TCHAR* const Stops[3][2] = {{TEXT("WalkStEdLf0"), TEXT("WalkStEdRf0")}, {TEXT("RunStEdLf0"), TEXT("RunStEdRf0")},
		{TEXT("JogHdEdLf0"), TEXT("JogHdEdRf0")}};
	static const TCHAR* const StopOverlays[3] = {TEXT("WalkStEdFd0"), TEXT("RunStEdFd0"), TEXT("JogHdEdFd0")};
	static const TCHAR* const PairAnims[2] = {TEXT("PassStNmFd0"), TEXT("PassStNmFd1")};
	FTransitionAnims& A = Out.Anims;
	A = FTransitionAnims();
	for (INT Side = 0; Side < 2; ++Side)
	{
		for (INT i = 0; i < 4; ++i) A.Starts[Side][i] = Have(Starts[Side][i]);
		for (INT i = 0; i < 3; ++i) A.Turns[Side][i] = Have(Turns[Side][i]);
		A.StartPhase[Side] = Side ? 0.5f : 0.f;
	}
	A.Neutral = Pawn.IdleAnim;
	for (INT Row = 0; Row < 3; ++Row)
	{
		// Without a stop of its own the pawn glides onto the point on its own cycle.
		const FName Cycle = Row == 0 ? Pawn.WalkAnim : Pawn.RunAnim;
		for (INT Right = 0; Right < 2; ++Right)
		{
			const FName Own = Have(Stops[Row][Right]);
			// With the walk cycle standing in for the short stop, both lengths in QueuePreciseStop
			// are equal and their ratio is 1.
			A.StopGlides[Row][Right] = Own != FName(NAME_None) ? Own : Cycle;
		}
		A.StopOverlays[Row] = Have(StopOverlays[Row]);
	}
	// If the first of these is not found on either pawn, the passing check asks the other to make
	// way instead of swapping.
	for (INT i = 0; i < 2; ++i) A.PairAnims[i] = Have(PairAnims[i]);
	static const TCHAR* const RunStarts[2] = {TEXT("RunStBgFd0"), TEXT("RunStBgFd1")};
	static const TCHAR* const HoldStarts[2] = {TEXT("JogHdBgFd0"), TEXT("JogHdBgFd1")};
	static const TCHAR* const RunOverlays[2] = {TEXT("JogHdNmFd0"), TEXT("JogHdNmFd1")};
	static const TCHAR* const Switches[2][2] = {{TEXT("SwitchStNmIn0"), TEXT("SwitchStNmIn1")}, {TEXT("SwitchStNmOut0"), TEXT("SwitchStNmOut1")}};
	for (INT i = 0; i < 2; ++i)
	{
		A.RunStarts[i] = Have(RunStarts[i]);
		A.HoldStarts[i] = Have(HoldStarts[i]);
		A.RunOverlays[i] = Have(RunOverlays[i]);
		A.StanceSwitches[0][i] = Have(Switches[0][i]);
		A.StanceSwitches[1][i] = Have(Switches[1][i]);
	}
	A.StepAnim = Have(TEXT("SprintStNmSt0"));
	A.StartOverlays[0] = Have(TEXT("WalkStNmUp0"));
	A.StartOverlays[1] = Have(TEXT("WalkStNmUp1"));
	A.SprintOverlay = Have(TEXT("SprintStNmUp0"));
	A.HeadTurns[0] = Have(TEXT("HeadStNmLt0"));
	A.HeadTurns[1] = Have(TEXT("HeadStNmRt0"));
}

const FTransitionTable& appNpcTransitionTable()
{
	// Built on the first call and shared from then on. Slots 4 to 6 are given no action because
	// those checks queue their steps themselves. The slot numbers matter: the swap marks its steps
	// with 6.
	static const FTransitionTable Table = [] {
		FTransitionTable T;
		T.Checks[0] = &appNpcCheckStart;
		T.Checks[1] = &appNpcCheckLongStart;
		T.Checks[2] = &appNpcCheckStanceSwitch;
		T.Checks[3] = &appNpcCheckTurnInPlace;
		T.Checks[4] = &appNpcCheckPreciseStop;
		T.Checks[5] = &appNpcCheckHoldingStop;
		T.Checks[6] = &appNpcCheckPassing;
		T.Actions[0] = &appNpcActionStart;
		T.Actions[1] = &appNpcActionLongStart;
		T.Actions[2] = &appNpcActionStanceSwitch;
		T.Actions[3] = &appNpcActionTurnInPlace;
		return T;
	}();
	return Table;
}
