// The upper body follows the eyes: an NPC whose look point lies off to one
// side turns its shoulders part of the way there, smoothly, and straightens
// again when it sits, is held in place or has nothing to look at.
#include "ai/Controller/EAIController.h"
#include "ai/Skills/InterestPoint.h"
#include "ai/Skills/LookAround.h"

#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/ETransitionController.h"
#include "game/Pawns/PawnAnimChannels.h"

namespace
{
	constexpr FLOAT StraightenTime = 0.3f;
	// Below this blend the straightened channel lets go of its animation.
	constexpr FLOAT ReleasedAlpha = 0.01f;

	// The pawn's right in the plane: a quarter turn of the facing toward growing yaw.
	FVector RightOf(const FVector& Facing) { return FVector(-Facing.Y, Facing.X, 0.f); }
}

void AEAIController::UpdateUpperBodyTwist(const FVector& Facing, UBOOL bSuppress)
{
	// A transition turns the head its own way while it plays, moving the pawn or not.
	if (!EPawn || bTransitionHolds || (Transition && Transition->IsTransitioning())) return;
	const UBOOL bSeatAction = Seat.State == SST_Seated || Seat.State == SST_Taking;
	const UBOOL bApplies = (TwistEnabled & TWE_Allowed) && !bSuppress && !bSeatAction && !(StanceFlags & ASTF_HeldInPlace);
	if (!bApplies)
	{
		TwistAlpha = 0.f;
		LookYawOffset = 0.f;
		const FPawnAnimChannels Ch(EPawn->GetSkelInstance());
		if (!Ch.Instance) return;
		if (Ch.Alpha(PAC_HeadTurn) < ReleasedAlpha) Ch.ClearBlend(PAC_HeadTurn);
		else Ch.Fade(PAC_HeadTurn, 0.f, StraightenTime, 0);
		return;
	}
	if (TwistPause > 0.f)
	{
		TwistPause -= FrameDelta;
		return;
	}
	const FVector Flat = FVector(Facing.X, Facing.Y, 0.f).SafeNormal();
	const FTwist Wanted = WantedTwist(EPawn->Location, FocusPoint, EPawn->Location + Flat, RightOf(Flat));
	const FTwist Now = StepTwist(FTwist{TwistAlpha, (TwistEnabled & TWE_RightSide) != 0}, Wanted, FrameDelta);
	TwistAlpha = Now.Alpha;
	SetBit(TwistEnabled, TWE_RightSide, Now.bRight);
	SetHeadTurn(Now.bRight ? Now.Alpha : -Now.Alpha, 0.f);
}
