// The door moves' animations: each phase's sequence for the standing or the
// crouched pawn, mirrored for a door on its left, and the opening driven frame
// by frame from the forward input until the door is open or let go.
#include "TraversalSupport.h"
#include "game/Pawns/PawnAnimChannels.h"
#include "game/Pawns/TraversalFlags.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Anim/SkeletalMeshInstance.h"

using namespace traversal;

namespace
{
	struct FDoorPhase
	{
		const TCHAR* Phase;
		const TCHAR* Standing;
		const TCHAR* Crouched;
	};
	const FDoorPhase DoorPhases[] = {
		{TEXT("OpenBegin"), TEXT("DoorStAlBgr"), TEXT("DoorCrAlBgr")},
		{TEXT("OpenEnd"), TEXT("DoorStAlEdr"), TEXT("DoorCrAlEdr")},
		{TEXT("SlideBegin"), TEXT("DoorStSlBg0R"), TEXT("DoorCrSlBg0R")},
		{TEXT("SlideEnd"), TEXT("DoorStSlEd0R"), TEXT("DoorCrSlEd0R")},
		{TEXT("SlideClose"), TEXT("DoorStSlCl0R"), TEXT("DoorCrSlCl0R")},
		{TEXT("QuickBash"), TEXT("DoorStFcEdR"), TEXT("DoorCrFcBgR")},
		{TEXT("BashBegin"), TEXT("DoorStKiBgR"), TEXT("DoorCrFcBgR")},
		{TEXT("PeekBegin"), TEXT("DoorStPkBgR"), TEXT("DoorCrPkBgR")},
		{TEXT("PeekEnd"), TEXT("DoorStPkEdR"), TEXT("DoorCrPkEdR")},
		{TEXT("PeekFreeze"), TEXT("DoorStPkEdR"), TEXT("DoorCrPkEdR")},
	};
	// How far the door animation runs before the door counts as open.
	constexpr FLOAT OpenFrameStanding = 0.5f;
	constexpr FLOAT OpenFrameCrouched = 0.74f;

	void RaiseFinish(AEPlayerController* C, UBOOL bOpened)
	{
		struct { UBOOL bOpened; } Parms{bOpened};
		C->RaiseEvent(FName(TEXT("FinishDoorOpening")), &Parms);
	}
}

void AEPlayerController::PlayDoorAnim(FName Phase, FLOAT TweenTime, UBOOL bNoTween)
{
	AEPawn* P = PawnOf(this);
	if (!P) return;
	const UBOOL bCrouched = P->HasPawnFlag(PF_IsCrouched);
	const UBOOL bOnLeft = (P->PawnFlagsA & DOOR_OnLeft) != 0;
	FLOAT Tween = bNoTween ? 0.f : TweenTime;
	FName Anim;
	if (Phase == FName(TEXT("Break")))
	{
		Anim = FName(bOnLeft ? TEXT("DoorCrAlLt0_knife") : TEXT("DoorCrAlRt0_knife"));
		Tween = 0.15f;
	}
	else
	{
		for (const FDoorPhase& Row : DoorPhases)
			if (Phase == FName(Row.Phase)) Anim = FName(bCrouched ? Row.Crouched : Row.Standing);
		if (Anim == FName(NAME_None)) return;
		if (Phase == FName(TEXT("QuickBash")) && bCrouched) Tween = 0.1f;
		// One set of door animations serves both sides: a door on the left plays them mirrored.
		if (P->MeshInstance) P->MeshInstance->SetMirrorState(bOnLeft ? 1 : 0, 0);
	}
	const FPawnAnimChannels Channels(P->GetSkelInstance());
	Channels.Play(0, Anim, 1.f, Tween, 0);
	if (Phase == FName(TEXT("PeekFreeze")))
	{
		Channels.SetFrame(0, 0.f);
		Channels.Hold(0);
	}
	else if (Phase == FName(TEXT("QuickBash")) && bCrouched)
		Channels.SetFrame(0, 0.25f);
}

void AEPlayerController::UpdateDoorOpening(FLOAT Step)
{
	AEPawn* P = PawnOf(this);
	if (!P || InputForward == 0.f) return;
	const FPawnAnimChannels Channels(P->GetSkelInstance());
	const FLOAT Frame = Clamp(Channels.Frame(0), 0.f, 1.f);
	FLOAT Next = Frame + Step * InputForward;
	if (Next < 0.f)
	{
		RaiseFinish(this, 0);
		return;
	}
	// A blocked door does not open further, but it can still be let go.
	if ((P->PawnFlagsA & DOOR_Blocked) && InputForward > 0.f) return;
	Next = Clamp(Next, 0.f, 1.f);
	Channels.SetFrame(0, Next);
	if (Next > (P->HasPawnFlag(PF_IsCrouched) ? OpenFrameCrouched : OpenFrameStanding)) RaiseFinish(this, 1);
}

static void intAEPlayerControllerexecPlayDoorAnim(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Phase)
	P_GET_OPT(FLOAT, TweenTime, 0.f)
	P_GET_OPT(UBOOL, bNoTween, 0)
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->PlayDoorAnim(Phase, TweenTime, bNoTween);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecPlayDoorAnim, 1188)

static void intAEPlayerControllerexecUpdateDoorOpening(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, Step)
	P_FINISH
	if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->UpdateDoorOpening(Step);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecUpdateDoorOpening, 1189)
