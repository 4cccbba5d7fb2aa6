#include "game/Pawns/NpcTransitions.h"

#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/PawnAnimChannels.h"

#include "core/Math/Quaternion.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include <algorithm>
#include <cmath>

namespace
{
	constexpr FLOAT StandingSpeedSquared = 10.f;
	constexpr FLOAT StartDistanceSquared = 400.f;
	constexpr FLOAT LongStartDistanceSquared = 15625.f;
	constexpr INT StartSuppressFrames = 5;
	constexpr FLOAT TurnDot = 0.996f;
	constexpr FLOAT StopDot = 0.99f;
	constexpr FLOAT StopSpeedConstant = 36.079f;
	constexpr DWORD NoTurnPatternFlag = 0x10;
	constexpr DWORD NoTurnPawnFlag = 0x40000000;
	constexpr INT SpeedBlendChannel = 10;

	UBOOL OnPositiveSide(const FVector& Facing, const FVector& Direction)
	{
		const FVector Side(-Facing.Y, Facing.X, 0.f);
		return (Side | Direction) > 0.f;
	}

	FLOAT AngleBetween(const FVector& A, const FVector& B)
	{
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

	// The start's predicted end: the root displacement at the end of the two band animations,
	// blended by the in-band fraction, in the pawn's yaw frame and at its height.
	UBOOL PredictStartEnd(const AEPawn& Pawn, const FAnimBandPick& Pick, const FVector& Facing, FVector& OutEnd)
	{
		USkeletalMeshInstance* Inst = Pawn.GetSkelInstance();
		if (!Inst) return 0;
		FVector A, B;
		FQuaternion QA, QB;
		if (!Inst->GetRootBonePose(Pick.First, 1.f, A, QA) || !Inst->GetRootBonePose(Pick.Second, 1.f, B, QB)) return 0;
		const FVector Local = A + (B - A) * Pick.Fraction;
		const FVector Side(-Facing.Y, Facing.X, 0.f);
		OutEnd = Pawn.Location + Facing * Local.X + Side * Local.Y;
		return 1;
	}

	void QueueTurnInPlace(const FTransitionCheckArgs& Args)
	{
		UETransitionController& C = *Args.Controller;
		const BYTE Sub = OnPositiveSide(Args.Facing, Args.Direction) ? 15 : 14;
		if (FTransitionStep* Step = C.QueueAnimTransition(Args.Facing, Sub, 1.f, 0.0001f, 0.15f, 1.f))
			Step->VectorB = Args.Direction;
		C.QueueTurn(Args.Direction, Args.Facing, 0.f);
	}
}

FLOAT appTransitionDistanceSquared(const FVector& From, const FVector& To, FLOAT CollisionHeight)
{
	FVector D = To - From;
	if (std::fabs(D.Z) < 1.5f * CollisionHeight) D.Z = 0.f;
	return D.SizeSquared();
}

FLOAT appPredictStopPhase(FLOAT DPrime, FLOAT V, FLOAT S, FLOAT P, FLOAT N, FLOAT R, FLOAT K)
{
	if (N <= 0.f || V + S <= 0.f) return P;
	const FLOAT T = 2.f * DPrime / (V + S);
	const FLOAT Phase = (N * P + R * T * K) / N;
	return Phase - std::floor(Phase);
}

INT appStopFootFits(FLOAT Phase, FLOAT DPrime, UBOOL bHolding, UBOOL bRight)
{
	const FLOAT K = DPrime < 50.f ? DPrime * 0.02f * (bHolding ? 0.35f : 0.4f) : 0.f;
	FLOAT P = Phase + 0.1f;
	P -= std::floor(P);
	if (bRight) return (P > 0.45f - K && P < (bHolding ? 0.6f : 0.55f)) ? 1 : 0;
	return (P < (bHolding ? 0.1f : 0.05f) || P > 0.95f - K) ? 2 : 0;
}

INT appNpcCheckStart(const FTransitionCheckArgs& Args)
{
	AEPawn* Pawn = Args.Pawn;
	if (!Pawn || !Args.Owner || Args.Location == Args.LastLocation) return 0;
	if (AEAIPawn* AI = Cast<AEAIPawn>(Pawn)) AI->AIPawnFlags &= ~AIPF_NearTarget;
	if (Args.Mode != 0 || Pawn->Velocity.SizeSquared() >= StandingSpeedSquared) return 0;
	if (appTransitionDistanceSquared(Pawn->Location, Args.Location, Pawn->CollisionHeight) <= StartDistanceSquared) return 0;
	// A start right after a finished start or stop would restart the same feet: wait a few frames.
	const UETransitionController& C = *Args.Controller;
	const INT Since = static_cast<INT>(Args.Owner->GetFrameCounter()) - C.LastFinishedFrame;
	if (C.LastFinishedKind <= 1 && Since <= StartSuppressFrames) return 0;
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
	if (!Pawn || !Anims || Anims->Starts[0][1] == FName(NAME_None) || Anims->Starts[1][1] == FName(NAME_None))
	{
		C.NextTransition();
		return;
	}
	const INT Side = OnPositiveSide(Args.Facing, Args.Direction) ? 1 : 0;
	const FLOAT Angle = AngleBetween(Args.Direction, Args.Facing);
	const FAnimBandPick Pick = appPickStartBand(*Anims, Side, Angle);
	FVector End;
	const UBOOL bFits = PredictStartEnd(*Pawn, Pick, Args.Facing, End) && (End - Pawn->Location).Size2D() < Distance2D
		&& Args.Owner->BothOnNavMesh(Pawn->Location, End) && Args.Owner->IsSpaceFree(Pawn->Location, End, FreeSpaceExtent(*Pawn));
	if (!bFits)
	{
		QueueTurnInPlace(Args);
		C.NextTransition();
		return;
	}
	const FLOAT Rate = IsAnyOf(Args.MoveType, {1, 3, 11}) ? 1.f : (G > 0.f ? 1.f + 0.625f * G : 1.f);
	C.QueueStep(TSK_Wait, TET_FirstFoot, 0.f, 0);
	C.QueueReservation(End, 1);
	C.QueueAnimTransition(Args.Facing, static_cast<BYTE>(Side ? 2 : 1), 1.f, Anims->StartPhase[Side], 0.15f, Rate);
	C.QueueReservation(End, 0);
	C.QueueMove(Anims->StartOffset[Side], Args.Direction * 1000.f, 0, 0);
	C.QueueBlendTime(0.f, TET_AtOnce);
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
	UETransitionController& C = *Args.Controller;
	// The running start needs its animation's end confirmed on the mesh; without that the pawn
	// only turns toward the way it goes.
	if ((Args.Facing | Args.Direction) < TurnDot) C.QueueTurn(Args.Direction, Args.Facing, 0.2f);
	bOutParallel = 0;
	C.NextTransition();
}

INT appNpcCheckTurnInPlace(const FTransitionCheckArgs& Args)
{
	AEPawn* Pawn = Args.Pawn;
	if (!Pawn || !Args.Owner || Args.Mode != 1) return 0;
	if (AEAIPawn* AI = Cast<AEAIPawn>(Pawn); AI && (AI->AIPawnFlags & AIPF_NoCheck3)) return 0;
	if (Pawn->PawnFlagsA & NoTurnPawnFlag) return 0;
	DWORD PatternFlags = 0;
	if (Pawn->GetControllerPatternFlags(PatternFlags) && (PatternFlags & NoTurnPatternFlag)) return 0;
	return (Args.Facing | Args.Direction) < TurnDot ? 1 : 0;
}

void appNpcActionTurnInPlace(const FTransitionCheckArgs& Args, FLOAT G, FLOAT Distance2D, UBOOL& bOutParallel)
{
	(void)G;
	(void)Distance2D;
	QueueTurnInPlace(Args);
	bOutParallel = 1;
	Args.Controller->NextTransition();
}

INT appNpcCheckPreciseStop(const FTransitionCheckArgs& Args)
{
	AEPawn* Pawn = Args.Pawn;
	if (!Pawn || !Args.Owner || Args.Mode != 0 || Args.E == 0) return 0;
	if (!IsAnyOf(Args.MoveType, {1, 2, 5, 6, 11})) return 0;
	if (AEAIPawn* AI = Cast<AEAIPawn>(Pawn); AI && (AI->AIPawnFlags & AIPF_NearTarget)) return 0;
	const FVector Flat(Args.Vector.X, Args.Vector.Y, 0.f);
	if ((Flat.SafeNormal() | Args.Facing) < StopDot) return 0;
	const UBOOL bLong = Args.MoveType == 6 || Args.MoveType == 11;
	const FLOAT D = Flat.Size();
	if (!(D < 120.f && D > (bLong ? 40.f : 30.f))) return 0;

	UETransitionController& C = *Args.Controller;
	const FTransitionAnims* Anims = C.Table ? &C.Table->Anims : nullptr;
	const FPawnAnimChannels Ch(Pawn->GetSkelInstance());
	USkeletalMeshInstance* Inst = Ch.Instance;
	const FName StopAnim = Anims ? Anims->StopGlides[bLong][1] : FName(NAME_None);
	const FLOAT LStop = Ch.Length(StopAnim), LWalk = Ch.Length(Pawn->WalkAnim), LRun = Ch.Length(Pawn->RunAnim);
	const FLOAT B = Pawn->LocomotionBlend;
	const FLOAT K = 0.5f * ((LStop > 0.f ? LWalk / LStop : 0.f) + (LRun > 0.f ? LWalk / LRun : 0.f) * B + (1.f - B));
	const FLOAT P = Inst ? Ch.Frame(0) : 0.f;
	const FLOAT N = Inst ? Inst->GetChannelFrameCount(0) : 0.f;
	const FLOAT R = Inst ? Inst->GetChannelSeqRate(0) : 0.f;
	const FLOAT V = PawnSpeed(*Pawn);
	const FLOAT Shift[2][2] = {{Args.F ? 5.f : 19.18f, Args.F ? 5.f : 18.66f}, {Args.F ? 5.f : 34.2f, Args.F ? 5.f : 5.16f}};
	INT Foot = 0;
	FLOAT T = 0.f;
	for (INT Right = 1; Right >= 0 && !Foot; --Right)
	{
		const FLOAT DPrime = D - Shift[bLong][Right ? 0 : 1];
		Foot = appStopFootFits(appPredictStopPhase(DPrime, V, StopSpeedConstant, P, N, R, K), DPrime, 0, Right);
		T = V + StopSpeedConstant > 0.f ? 2.f * DPrime / (V + StopSpeedConstant) : 0.f;
	}
	if (!Foot || T <= 0.f) return 0;
	const FVector StopPoint = Pawn->Location + Args.Vector;
	if (!Args.Owner->IsSpaceFree(Pawn->Location, StopPoint, FreeSpaceExtent(*Pawn))) return 0;

	const UBOOL bRight = Foot == 1;
	const FLOAT Fade = Args.F ? 5.f : Shift[bLong][bRight ? 0 : 1];
	C.QueueOverlay(Anims ? Anims->StopOverlays[bLong] : FName(NAME_None), StopSpeedConstant, 0.f, 1.f, 0.f, 0.f, 1);
	if (FTransitionStep* Step = C.QueueOverlayFade(1.f / T, T, StopPoint, Fade, StopSpeedConstant, !Args.F))
		Step->Flags &= ~TSF_Blocking;
	if (!Args.F)
	{
		const BYTE Sub = bLong ? (bRight ? 19 : 18) : (bRight ? 6 : 5);
		if (FTransitionStep* Step = C.QueueAnimTransition(Args.Direction, Sub, 1.f, 0.f, 0.1f, 1.f)) Step->VectorB = StopPoint;
	}
	C.StepParity |= 0x1;
	C.NextTransition();
	return 1;
}

void appBuildNpcTransitionTable(const AEPawn& Pawn, FTransitionTable& Out)
{
	Out = appNpcTransitionTable();
	const FPawnAnimChannels Ch(Pawn.GetSkelInstance());
	auto Have = [&](const TCHAR* Name) { return Ch.Instance && Ch.Length(FName(Name)) > 0.f ? FName(Name) : FName(NAME_None); };
	static const TCHAR* const Starts[2][4] = {{TEXT("WalkStBgFd0"), TEXT("WalkStBgLt1"), TEXT("WalkStBgLt2"), TEXT("WalkStBgBk0")},
		{TEXT("WalkStBgFd0"), TEXT("WalkStBgRt1"), TEXT("WalkStBgRt2"), TEXT("WalkStBgBk0")}};
	static const TCHAR* const Turns[2][3] = {{TEXT("TurnStNmLt1"), TEXT("TurnStNmLt2"), TEXT("TurnStNmLt3")},
		{TEXT("TurnStNmRt1"), TEXT("TurnStNmRt2"), TEXT("TurnStNmRt3")}};
	static const TCHAR* const Stops[2][2] = {{TEXT("WalkStEdLf0"), TEXT("WalkStEdRf0")}, {TEXT("RunStEdLf0"), TEXT("RunStEdRf0")}};
	static const TCHAR* const StopOverlays[2] = {TEXT("WalkStEdFd0"), TEXT("RunStEdFd0")};
	FTransitionAnims& A = Out.Anims;
	A = FTransitionAnims();
	for (INT Side = 0; Side < 2; ++Side)
	{
		for (INT i = 0; i < 4; ++i) A.Starts[Side][i] = Have(Starts[Side][i]);
		for (INT i = 0; i < 3; ++i) A.Turns[Side][i] = Have(Turns[Side][i]);
		A.StartPhase[Side] = Side ? 0.5f : 0.f;
	}
	A.Neutral = Pawn.IdleAnim;
	for (INT Long = 0; Long < 2; ++Long)
	{
		// Without a stop of its own the pawn glides onto the point on its own cycle.
		const FName Cycle = Long ? Pawn.RunAnim : Pawn.WalkAnim;
		for (INT Right = 0; Right < 2; ++Right)
		{
			const FName Own = Have(Stops[Long][Right]);
			A.StopGlides[Long][Right] = Own != FName(NAME_None) ? Own : Cycle;
		}
		A.StopOverlays[Long] = Have(StopOverlays[Long]);
	}
}

const FTransitionTable& appNpcTransitionTable()
{
	static const FTransitionTable Table = [] {
		FTransitionTable T;
		T.Checks[0] = &appNpcCheckStart;
		T.Checks[1] = &appNpcCheckLongStart;
		T.Checks[3] = &appNpcCheckTurnInPlace;
		T.Checks[4] = &appNpcCheckPreciseStop;
		T.Actions[0] = &appNpcActionStart;
		T.Actions[1] = &appNpcActionLongStart;
		T.Actions[3] = &appNpcActionTurnInPlace;
		return T;
	}();
	return Table;
}
