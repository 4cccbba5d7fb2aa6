// Whether a player holding someone counts as taking a hostage for this NPC:
// how sure the NPC is of the player decides, and a barely lit hostage is only
// noticed by an NPC that sees the player fully.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"

#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Level/Controller.h"
#include "game/Pawns/EPawn.h"

namespace
{
	// Awareness levels as the sight score gives them.
	constexpr BYTE HostageDoubtfulAwareness = 3;
	constexpr BYTE HostageCertainAwareness = 122;

	UBOOL IsGrabbing(const AController* C)
	{
		static const FName Grab(TEXT("s_Grab"), NameAddPermanent);
		static const FName GrabTargeting(TEXT("s_GrabTargeting"), NameAddPermanent);
		return C && (C->IsInState(Grab) || C->IsInState(GrabTargeting));
	}
}

UBOOL AEAIController::IsHoldingHostage(AActor* Actor, UBOOL bCheckHeld, BYTE Awareness)
{
	APawn* Player = Actor && Actor->HasFlag2(AF2_IsPlayerPawn) ? Cast<APawn>(Actor) : nullptr;
	if (!Player || !IsGrabbing(Player->Controller)) return 0;
	// The grab leaves the pawn held in the player's script member "GrabbedNpc".
	UObject** Slot = appScriptMemberSlot<UObject*>(Player->Controller, TEXT("GrabbedNpc"), UObjectProperty::StaticClass());
	AEPawn* Held = Slot ? Cast<AEPawn>(*Slot) : nullptr;
	if (bCheckHeld && (!Held || (Held->PawnFlagsA & PAFA_HostageNoticed))) return 0;
	if (Awareness == 0) return 1;
	if (Awareness <= HostageDoubtfulAwareness) return 0;
	if (Awareness < HostageCertainAwareness)
	{
		const FLOAT Threshold = Host ? Host->GetRules().SightThresholdHigh : FSightRules().SightThresholdHigh;
		if (!Held || !(Held->GetVisibility() > Threshold)) return 0;
	}
	if (Held) Held->PawnFlagsA |= PAFA_HostageNoticed;
	return 1;
}
