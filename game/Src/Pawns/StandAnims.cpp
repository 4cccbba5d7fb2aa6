// The standing and turning-in-place animations script plays when a move
// hands the pawn back to its feet: the pawn's normal or alternate set for its
// posture, a named move of that set at a given speed, or the set's wait
// animation, or its turn played at a rate that follows how far the yaw has
// still to go, mirrored for a turn the other way.
#include "TraversalSupport.h"
#include "game/Pawns/PawnAnimChannels.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PhysicsRotation.h"
#include "core/Base/SafeArith.h"

#include <cstdlib>

using namespace traversal;

namespace
{
	// Channels of the pawn these animations use: the base, the layers over it and the upper body.
	constexpr INT BaseChannel = 0;
	constexpr INT UpperChannel = 6;
	constexpr FLOAT FadeOut = 0.1f;
	// The bone the upper body's layer starts from.
	const TCHAR* const UpperBodyBone = TEXT("B Spine1");

	struct FStandSet
	{
		FName Move, Wait, Turn;
	};

	// The normal set from the pawn's animation table, the alternate one from its
	// alternate names (idles 0-1, turns 2-3, moves 4-5), for the pawn's posture.
	FStandSet StandSetOf(const AEPawn& P, UBOOL bAlternate)
	{
		const UBOOL bCrouched = P.IsCrouched();
		if (bAlternate)
		{
			const FName* N = P.AltLocomotionSet.Names;
			return bCrouched ? FStandSet{N[5], N[1], N[3]} : FStandSet{N[4], N[0], N[2]};
		}
		const FLocomotionRecord& R = P.LocomotionParams[0];
		return bCrouched ? FStandSet{P.CrouchWalkAnim, P.CrouchIdleAnim, R.Turns[1]} : FStandSet{P.WalkAnim, P.IdleAnim, R.Turns[0]};
	}
}

FLOAT AEPlayerController::TurnInPlaceRate(INT YawLeft)
{
	return Clamp(static_cast<FLOAT>(std::abs(YawLeft)) * 0.003003f, 0.3f, 0.6f);
}

void AEPlayerController::PlayStandAnim(UBOOL bPlayNamed, FLOAT Value, UBOOL bBlendUpper, FLOAT Rate, UBOOL bNoLean, UBOOL bAlternate)
{
	AEPawn* P = PawnOf(this);
	if (!P) return;
	const FStandSet Set = StandSetOf(*P, bAlternate);
	P->SetPhysics(PM_Walking);
	const FPawnAnimChannels Ch(P->GetSkelInstance());
	USkeletalMeshInstance* Inst = Ch.Instance;
	if (Inst)
		for (INT Channel : {1, 3})
		{
			if (!Inst->IsValidChannel(Channel)) continue;
			const FAnimChannel& A = Inst->Channels(Channel);
			// A finished or stopped one-shot no longer holds its layer.
			if (!(A.AnimFlags & ANIMF_Looping) && (A.BlendAlpha == 0.f || A.AnimRate < 0.0001f)) Ch.Fade(Channel, 0.f, FadeOut, 1);
		}
	P->ReleaseSynchronisedUpperBody(FadeOut);
	// The yaw still to turn, as a signed turn.
	const INT Desired = P->RotationParams ? P->RotationParams->DesiredRotation.Yaw : P->Rotation.Yaw;
	const INT YawLeft = static_cast<SWORD>(static_cast<_WORD>(appWrapSub(Desired, P->Rotation.Yaw)));
	if (bPlayNamed)
	{
		P->GroundSpeed = Value;
		Ch.Play(BaseChannel, Set.Move, Rate, 0.3f, 1);
	}
	else
	{
		P->GroundSpeed = 0.f;
		for (INT Channel : {4, 6}) Ch.Fade(Channel, 0.f, FadeOut, 1);
		if (YawLeft == 0)
		{
			Ch.Play(BaseChannel, Set.Wait, 1.f, 0.3f, 1);
			if (bNoLean) P->UpdateBodyLean(0);
		}
		else
		{
			// One turn sequence serves both ways: a turn to the smaller yaw plays it mirrored.
			if (P->MeshInstance) P->MeshInstance->SetMirrorState(YawLeft < 0 ? 1 : 0, 0);
			Ch.Play(BaseChannel, Set.Turn, TurnInPlaceRate(YawLeft), 0.1f, 1);
		}
	}
	if (bBlendUpper && (bPlayNamed || YawLeft != 0))
	{
		Ch.PlayBlended(UpperChannel, Set.Wait, 0.3f, 1, -1, 1.f, FName(UpperBodyBone));
		Ch.SetAlpha(UpperChannel, 1.f);
	}
}

static void intAEPlayerControllerexecPlayStandAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bPlayNamed)
	P_GET(FLOAT, Value)
	P_GET(UBOOL, bBlendUpper)
	P_GET_OPT(FLOAT, Rate, 1.f)
	P_GET(UBOOL, bNoLean)
	P_GET(UBOOL, bAlternate)
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->PlayStandAnim(bPlayNamed, Value, bBlendUpper, Rate, bNoLean, bAlternate);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecPlayStandAnim, 1179)
