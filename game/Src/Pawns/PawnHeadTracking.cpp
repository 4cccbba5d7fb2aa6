// The character's head-tracking poses: a pose held on one channel of a head
// pair while the pair's other channel fades out, so that a new pose always
// blends in over the old one; shown only while a player stands near and does
// not look the pawn's way.
#include "game/Pawns/EPawn.h"
#include "game/Pawns/PawnAnimChannels.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/PlayerController.h"

namespace
{
	constexpr FLOAT HeadTrackingRange = 1000.f;
	constexpr FLOAT HeadTrackingStopTime = 0.2f;
	// The poses are held at the middle of their sequence.
	constexpr FLOAT HeldPoseFrame = 0.5f;
	// The kind of sequence that never hides the channels below it.
	constexpr FLOAT LayerSequenceKind = 2.f;

	FVector FlatFacing(const AActor* A)
	{
		FVector F = A->Rotation.Vector();
		F.Z = 0.f;
		return F.SafeNormal();
	}
}

UBOOL AEPawn::IsHeadTrackingWanted() const
{
	if (!Level) return 0;
	UBOOL bNear = 0, bTurnedAway = 0, bScanEnded = 0;
	const FVector Own = FlatFacing(this);
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		const APlayerController* C = Cast<APlayerController>(Level->Actors(i));
		if (!C) continue;
		const APawn* P = C->Pawn;
		if (!P)
		{
			// The players are read in order up to the first one without a body.
			bScanEnded = 1;
			continue;
		}
		if ((P->Location - Location).SizeSquared() <= HeadTrackingRange * HeadTrackingRange) bNear = 1;
		if (!bScanEnded && (FlatFacing(P) | Own) < 0.f) bTurnedAway = 1;
	}
	return bNear && (bTurnedAway || bScanEnded);
}

void AEPawn::UpdateHeadTracking(const FHeadTrackingRequest& Request)
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance) return;
	if (!IsHeadTrackingWanted())
	{
		StopHeadTracking();
		return;
	}
	FMeshAnimSeq* Seq = Request.Anim != FName(NAME_None) ? Instance->FindSequence(Request.Anim) : nullptr;
	if (!Seq || Instance->GetSequenceKind(Seq) != LayerSequenceKind) return;
	const FPawnAnimChannels Ch(Instance);
	const INT Lower = Request.bStandingPair ? PAC_HeadLowerA : PAC_HeadLowerB;
	const INT Upper = Lower + 1;
	const auto StartOn = [&](INT Channel)
	{
		Ch.Fade(Channel, Request.Alpha, Request.FadeTime, 1);
		Ch.Play(Channel, Request.Anim, 1.f, 0.f, 0);
		Ch.SetFrame(Channel, HeldPoseFrame);
		Instance->SetStartBone(Channel, HeadBone);
	};
	// The channel that holds the pose now keeps it; otherwise the pose starts on its partner.
	const UBOOL bLowerShows = Ch.FadeTarget(Lower) != 0.f;
	const INT Shown = bLowerShows ? Lower : Upper, Other = bLowerShows ? Upper : Lower;
	if (Ch.Sequence(Shown) == Request.Anim)
		Ch.Fade(Shown, Request.Alpha, Request.FadeTime, 1);
	else
	{
		StartOn(Other);
		Ch.Fade(Shown, 0.f, Request.FadeTime, 1);
	}
	Ch.Hold(Lower);
	Ch.Hold(Upper);
}

void AEPawn::StartHeadTracking(FLOAT AlphaLower, FLOAT TimeLower, FLOAT AlphaUpper, FLOAT TimeUpper)
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance) return;
	const FPawnAnimChannels Ch(Instance);
	for (INT Channel : {PAC_HeadLowerA, PAC_HeadUpperA})
		if (Instance->EnsureChannel(Channel)) Instance->SetStartBone(Channel, HeadBone);
	Ch.Fade(PAC_HeadLowerA, AlphaLower, TimeLower, 1);
	Ch.Fade(PAC_HeadUpperA, AlphaUpper, TimeUpper, 1);
}

void AEPawn::StopHeadTracking()
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	if (!Ch.Instance) return;
	for (INT Channel : {PAC_HeadLowerA, PAC_HeadUpperA, PAC_HeadLowerB, PAC_HeadUpperB}) Ch.Fade(Channel, 0.f, HeadTrackingStopTime, 1);
}

static void intAEPawnexecUpdateHeadTracking(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Anim)
	P_GET_OPT(FLOAT, Alpha, 1.f)
	P_GET_OPT(FLOAT, Time, 0.5f)
	P_FINISH
	if (AEPawn* Pawn = Cast<AEPawn>(Self))
	{
		FHeadTrackingRequest Request;
		Request.Anim = Anim;
		Request.Alpha = Alpha;
		Request.FadeTime = Time;
		Pawn->UpdateHeadTracking(Request);
	}
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecUpdateHeadTracking, 1547)
