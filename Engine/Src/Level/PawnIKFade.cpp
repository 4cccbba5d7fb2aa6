// The pawn's IK weight fade: the foot and hand placement weigh their IK by
// it, so limbs ease onto and off their targets instead of snapping.
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"

namespace
{
	// Below this the weight counts as off: a fade starting there snaps on, one ending there resets.
	constexpr FLOAT IKFadeOff = 0.0001f;
	// A fade with no more than this left is done.
	constexpr FLOAT IKFadeDoneTime = 1e-6f;

	FPawnIKFade* FadeOf(AActor* Actor)
	{
		APawn* Pawn = Cast<APawn>(Actor);
		return Pawn ? &Pawn->IKFade : nullptr;
	}
}

void AActor::StartIKFade(FLOAT Target, FLOAT Duration)
{
	FPawnIKFade* F = FadeOf(this);
	if (!F || Target == F->Current) return;
	F->Target = Target;
	F->Remaining = Duration;
	F->Duration = Duration;
	F->Start = F->Current;
	// From nothing there is no weight to fade from: the limbs take the full weight at once.
	if (F->Current < IKFadeOff) ResetIKFade(0);
}

void AActor::TickIKFade(FLOAT DeltaTime)
{
	FPawnIKFade* F = FadeOf(this);
	if (!F || F->Remaining <= IKFadeDoneTime) return;
	F->Remaining -= DeltaTime;
	if (F->Remaining <= 0.f)
	{
		F->Current = F->Mirror = F->Start = F->Target;
		F->Remaining = F->Duration = 0.f;
		if (F->Target < IKFadeOff) ResetIKFade(1);
	}
	else if (F->Duration <= 0.f)
	{
		F->Target = F->Start = F->Current;
		F->Remaining = F->Duration = 0.f;
	}
	else
		F->Current = F->Mirror = F->Target + (F->Start - F->Target) * F->Remaining / F->Duration;
}

void AActor::ResetIKFade(UBOOL bToZero)
{
	FPawnIKFade* F = FadeOf(this);
	if (!F) return;
	F->Remaining = F->Duration = 0.f;
	for (FLOAT& V : F->LimbBlendA) V = 0.f;
	for (FLOAT& V : F->LimbBlendB) V = 0.f;
	F->LimbFlags &= ~static_cast<DWORD>(FPawnIKFade::LimbFlagA | FPawnIKFade::LimbFlagB | FPawnIKFade::Active);
	F->LimbInts[0] = F->LimbInts[1] = 0;
	F->LimbYaw = static_cast<FLOAT>(Rotation.Yaw);
	for (FLOAT& V : F->LimbOnes) V = 1.f;
	for (FLOAT& V : F->LimbMinusOnes) V = -1.f;
	const FLOAT W = bToZero ? 0.f : 1.f;
	F->Current = F->Target = F->Start = F->Mirror = W;
}

UBOOL AActor::IsIKFadeDone() const
{
	const APawn* Pawn = Cast<APawn>(this);
	return !Pawn || Pawn->IKFade.Remaining <= IKFadeDoneTime;
}
