/*
 * Lets one controller at a time occupy a comm interaction and turns its button input into move
 * events. Starting it stores the controller in CommUser and sends it to state s_AltComm; starting
 * it again while occupied stops it instead. CommUser thus decides which text is offered, which
 * state counts as reachable and who receives the moves.
 */
#include "gameplay/Interactions/CommInteraction.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PopObjectInteractions.h"

IMPLEMENT_CLASS(AECommInteraction)

namespace
{
	const UBOOL GCommInteractionInstalled = appInstallStaticClassAccessor(TEXT("AECommInteraction"), &AECommInteraction::StaticClass);

	// The moves the partner can show, in the order of the event's parameters.
	const TCHAR* const CommMoves[] = {TEXT("MoveForward"), TEXT("MoveBackward"), TEXT("StrafeLeft"), TEXT("StrafeRight"), TEXT("AltFire"), TEXT("Fire")};
	constexpr INT CommMoveCount = sizeof(CommMoves) / sizeof(CommMoves[0]);
	// The jump flag follows the six listed moves, at index 6, so the event takes seven flags.
	constexpr INT CommJumpParm = CommMoveCount;

	// Exactly one flag is set per event: StrafeLeft is index 2, giving 0,0,1,0,0,0,0. Without a
	// controller nothing is raised.
	void RaiseCommMove(AController* C, INT Which)
	{
		if (!C) return;
		UBOOL Parms[CommMoveCount + 1] = {};
		Parms[Which] = 1;
		C->RaiseEvent(FName(TEXT("PlayAltComMove")), Parms);
	}
}

void AECommInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("CommUser"), CPP_PROPERTY_OFFSET(CommUser), NMK_Object, 1, AController::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL AECommInteraction::IsReachable()
{
	if (!UserController) return 0;
	return UserController->IsInState(FName(CommUser ? TEXT("s_AltComm") : TEXT("s_PlayerWalking")));
}

void AECommInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AddInteractText(Out, Localize(TEXT("Interaction"), CommUser ? TEXT("Abort") : TEXT("CryoComm"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
}

void AECommInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEInteractObject::InitInteract(User, Kind);
	if (CommUser)
	{
		StopInteract(User);
		return;
	}
	CommUser = User;
	appSetCurrentInteraction(User, this);
	eventActorGotoState(User, FName(TEXT("s_AltComm")), NAME_None);
}

void AECommInteraction::StopInteract(AController* User)
{
	AEInteractObject::StopInteract(User);
	appSetCurrentInteraction(User, nullptr);
	// Must come before CommUser is cleared, or the occupant would never get the event.
	if (CommUser) CommUser->RaiseEvent(FName(TEXT("ReturnFromInteraction")));
	CommUser = nullptr;
}

INT AECommInteraction::InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
{
	(void)Value;
	(void)Key;
	(void)bAutomatic;
	if (InputEvent == PIN_Press)
	{
		for (INT i = 0; i < CommMoveCount; ++i)
			if (Action == FString(CommMoves[i])) RaiseCommMove(CommUser, i);
	}
	else if (InputEvent == PIN_Release && Action == FString(TEXT("Jump")) && appCommJumpOf(CommUser)) RaiseCommMove(CommUser, CommJumpParm);
	return 0;
}
