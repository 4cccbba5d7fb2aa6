// The player's locomotion step: the torso's yaw lags behind the pawn's and the
// difference is spread over three twist values; walking crouched, each foot is
// locked through a window of the walk cycle and released gradually after it.
#include "game/Pawns/EPlayerController.h"

#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/EPawn.h"

#include <cmath>

namespace
{
	// With 65536 rotation units to a full turn, 31860 is about 175 degrees and 10620 about 58.
	constexpr INT TorsoWrap = 31860;
	constexpr INT TorsoLag = 10620;

	// A null instance or a channel past the end reads as 0, so UpdateLocomotion can use a failed
	// cast without testing it.
	FLOAT ChannelAlpha(const USkeletalMeshInstance* I, INT Channel) { return I && Channel < I->Channels.Num() ? I->Channels(Channel).BlendAlpha : 0.f; }
	FLOAT ChannelFrame(const USkeletalMeshInstance* I, INT Channel) { return I && Channel < I->Channels.Num() ? I->Channels(Channel).AnimFrame : 0.f; }

	struct FFootWindow
	{
		FLOAT Start, End, ReleaseEnd;
	};

	// One foot through its window; its weight 0..1 (1 fully locked).
	FLOAT StepFoot(AEPawn* P, INT Foot, DWORD StateBit, FFootWindow W, FLOAT Phase, FLOAT Turn, FLOAT Speed, FLOAT Decay)
	{
		// A window may run past the end of the cycle, so a phase before its start counts as one
		// cycle later. With a window from 0.7 to 1.15, phase 0.1 becomes 1.1 and is still inside.
		const FLOAT PhaseInCycle = Phase < W.Start ? Phase + 1.f : Phase;
		if (P->FootLockState & StateBit)
		{
			// Too little turn or speed moves the stored end just behind the current phase, so the
			// release branch below is taken in this same call.
			if (P->FootTurnLimit[Foot] > 0.f && PhaseInCycle < P->FootLockEnd[Foot] && Turn < P->FootTurnLimit[Foot]) P->FootLockEnd[Foot] = PhaseInCycle - 0.001f;
			if (P->FootSpeedLimit[Foot] > 0.f && PhaseInCycle < P->FootLockEnd[Foot] && Speed < P->FootSpeedLimit[Foot]) P->FootLockEnd[Foot] = PhaseInCycle - 0.001f;
			// An end that was cut short outlives the call that cut it. Otherwise the stored end
			// follows the window, which shifts with the channel blend.
			if (P->FootLockEnd[Foot] < W.End) W.End = P->FootLockEnd[Foot];
			else P->FootLockEnd[Foot] = W.End;
		}
		FLOAT Weight = 0.f;
		if (W.Start <= PhaseInCycle && PhaseInCycle < W.End)
		{
			if (!(P->FootLockState & StateBit))
			{
				P->FootLockState |= StateBit;
				P->FootLockEnd[Foot] = W.End;
				P->FootReleaseWeight[Foot] = 1.f;
			}
			Weight = 1.f;
		}
		else if (W.End <= PhaseInCycle && PhaseInCycle < W.ReleaseEnd)
		{
			// Two fades run together and the smaller wins: this one by time, the next by phase.
			// With a window end of 0.65 and a release end of 0.87, phase 0.76 gives 0.5.
			P->FootReleaseWeight[Foot] *= Decay;
			Weight = (W.ReleaseEnd - PhaseInCycle) / (W.ReleaseEnd - W.End);
			if (Weight < 0.001f || P->FootReleaseWeight[Foot] < 0.001f)
			{
				P->FootLockState &= ~StateBit;
				Weight = 0.f;
			}
			Weight = Min(Weight, P->FootReleaseWeight[Foot]);
		}
		else
			P->FootLockState &= ~StateBit;
		if (Weight == 1.f)
		{
			P->FootLockAlpha[Foot] = 0.7f;
			P->FootLocked[Foot] = 1.f;
		}
		else
			P->FootReleaseA[Foot] = P->FootReleaseB[Foot] = Weight;
		return Weight;
	}
}

INT AEPlayerController::UpdateLocomotion(FLOAT DeltaTime)
{
	AEPawn* P = PlayerPawn;
	if (!P || !P->MeshInstance) return 0;
	if (!(P->LocomotionStepFlags & 0x1) || !(P->LocomotionStepGate > 0.f)) return 1;
	const USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(P->MeshInstance);
	// 2.
	const FLOAT X = 30.f * DeltaTime;
	// What remains of a fade after this step, at any frame rate: 0.65 for a thirtieth of a second,
	// about 0.806 for a sixtieth, and two of those multiply to 0.65 again.
	const FLOAT Y = static_cast<FLOAT>(std::pow(0.65, static_cast<DOUBLE>(X)));
	// 3. The sign of s, before the wrap and the clamp, chooses the twist goals.
	const INT Yaw = P->Rotation.Yaw;
	INT H = appTruncToInt(P->SmoothedYaw);
	const INT S = appWrapSub(H, Yaw);
	// Brings the old yaw onto the same turn as the new one before the clamp. From -32000 to 32000
	// the difference is -64000, so H becomes 33535, only 1535 ahead.
	if (std::abs(static_cast<DOUBLE>(S)) > TorsoWrap) H = Yaw > 0 ? appWrapAdd(H, 65535) : appWrapSub(H, 65535);
	if (static_cast<DOUBLE>(H) > static_cast<DOUBLE>(Yaw) + TorsoLag) H = appWrapAdd(Yaw, TorsoLag);
	else if (static_cast<DOUBLE>(H) < static_cast<DOUBLE>(Yaw) - TorsoLag) H = appWrapSub(Yaw, TorsoLag);
	// 4.
	const FLOAT O = ChannelAlpha(Instance, 4);
	const FLOAT D = ChannelFrame(Instance, 0);
	const FLOAT F = 1.f - O;
	// StepFoot writes only some of these for each foot, and the upright branch none, so last
	// step's values must go first.
	for (INT Foot = 0; Foot < 2; ++Foot) P->FootLockAlpha[Foot] = P->FootLocked[Foot] = P->FootReleaseA[Foot] = P->FootReleaseB[Foot] = 0.f;
	// 5.
	const UEGameSettings* Set = Settings();
	const FLOAT Full = Set ? Set->InputFullThreshold : 1.f;
	const FLOAT Dead = Set ? Set->InputDeadZone : 0.f;
	FLOAT T = appClamp(GetInputMagnitude(), 0.f, Full);
	// Above the dead zone the input rises five times as fast and is full from 0.2 on: 0.1 gives
	// 0.5.
	T = T <= Dead ? 0.f : (T <= 0.2f ? T * 5.f : 1.f);
	FLOAT E = 0.f, C = 0.f, Dg = 0.f, A, B;
	if (P->IsCrouched())
	{
		// 6.
		const FLOAT Cw = P->CrouchGaitStyle ? 0.75f : 0.65f;
		const FLOAT Bw = P->CrouchGaitStyle ? 0.97f : 0.87f;
		// O blends between two sets of limits. With O at 0 and the style off, this foot has 0.2,
		// 0.65 and 0.87, and the other has 0.7, 1.15 and 1.37, half a cycle later.
		const FFootWindow Second{0.2f * F + 0.28f * O, Cw * F + 0.68f * O, Bw * F + 0.95f * O};
		const FFootWindow First{0.7f * F + 0.78f * O, (Cw + 0.5f) * F + 1.18f * O, (Bw + 0.5f) * F + 1.45f * O};
		const FLOAT Turn = 62.f * F + 69.75f * O;
		const FLOAT Speed = T * (25.f * F + 50.f * O) + (1.f - T) * 10.f;
		const FLOAT W2 = StepFoot(P, 1, 0x2, Second, D, Turn, Speed, Y);
		const FLOAT W1 = StepFoot(P, 0, 0x1, First, D, Turn, Speed, Y);
		// The comparison is strict, so with equal weights neither foot leads and all three goals
		// stay 0.
		const UBOOL bFirstLeads = (P->FootLockState & 0x1) && W1 > W2;
		const UBOOL bSecondLeads = (P->FootLockState & 0x2) && W2 > W1;
		if (S > 0)
		{
			if (bFirstLeads) E = C = Dg = 1.f;
			else if (bSecondLeads) { E = 0.9f; C = 0.f; Dg = 1.f; }
		}
		else
		{
			if (bFirstLeads) { E = 0.9f; C = 1.f; Dg = 0.f; }
			else if (bSecondLeads) E = C = Dg = 1.f;
		}
		P->UpperBodyTwist = 0.f;
		A = 0.1f * T;
		B = 0.2f * T;
	}
	else
	{
		// 7.
		const FLOAT Upper = ChannelAlpha(Instance, 2);
		// Once the channel has faded out, a twist that had begun goes to full, while one still at
		// 0, as crouching leaves it, stays there.
		if (Upper > 0.0001f) P->UpperBodyTwist = 1.f - Upper;
		else if (P->UpperBodyTwist > 0.001f) P->UpperBodyTwist = 1.f;
		A = B = P->UpperBodyTwist;
	}
	// 8.
	const FLOAT G = static_cast<FLOAT>(std::pow(static_cast<DOUBLE>(1.f - A), static_cast<DOUBLE>(X)));
	// G is the part of the lag that is kept: with A at 0 the torso holds H, with A at 1 it takes
	// the pawn's yaw as soon as time passes.
	P->SmoothedYaw = (1.f - G) * static_cast<FLOAT>(Yaw) + G * static_cast<FLOAT>(H);
	// 9.
	P->TwistBlendA = 1.f;
	P->TwistBlendB = 0.66f;
	// 10, 11.
	const FLOAT Hs = static_cast<FLOAT>(std::pow(static_cast<DOUBLE>(1.f - B), static_cast<DOUBLE>(X)));
	const FLOAT Goals[3] = {E, C, Dg};
	for (INT i = 0; i < 3; ++i)
	{
		P->TwistShare[i] = (1.f - Hs) * Goals[i] + Hs * P->TwistShare[i];
		// Uses the clamped H from before the smoothing, so no twist exceeds its share of TorsoLag.
		// The subtraction is done in double because the yaw may be near the integer limits.
		P->TwistAmount[i] = static_cast<FLOAT>(static_cast<DOUBLE>(H) - Yaw) * P->TwistShare[i];
	}
	return 1;
}

static void intAEPlayerControllerexecUpdateLocomotion(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, DeltaTime)
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->UpdateLocomotion(DeltaTime);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecUpdateLocomotion, 2510)
