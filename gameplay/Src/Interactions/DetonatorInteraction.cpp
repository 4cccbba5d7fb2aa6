/*
 * Runs a player's use of a detonator through a close-up copy taken from his interaction GUIs.
 * InitInteract records the user on the owning detonator, prepares the copy and moves both player
 * and detonator into their use states. InteractInput then changes the selected button or confirms
 * the press together with the partner's detonator. StopInteract cuts the link to the copy, which
 * is also how InteractInput knows that the use is over.
 */
#include "gameplay/Interactions/DetonatorInteraction.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/CoopDeviceConfirm.h"
#include "gameplay/Interactions/PawnPlacement.h"
#include "gameplay/Objects/Detonator.h"

IMPLEMENT_CLASS(AEDetonatorInteraction)

namespace
{
	const UBOOL GDetonatorInteractionInstalled =
		appInstallStaticClassAccessor(TEXT("AEDetonatorInteraction"), &AEDetonatorInteraction::StaticClass);

	// The close-up detonator's slot among the player's interaction GUIs.
	constexpr INT DETONATOR_GUI_TYPE = 5;
	// How far before the detonator its user stands, in his collision radii.
	constexpr FLOAT DETONATOR_STAND_OFF = 1.3f;

	void DetonatorUseCancel(AController* C, INT bCancel)
	{
		if (C) C->RaiseEvent(FName(TEXT("AltComCancel")), &bCancel);
	}

	UBOOL DetonatorUseActionIs(const FString& Action, const TCHAR* A, const TCHAR* B) { return Action == FString(A) || Action == FString(B); }
}

void AEDetonatorInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("Detonator"), CPP_PROPERTY_OFFSET(Detonator), NMK_Object, 1, AEDetonator::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEDetonatorInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("Defuse"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
}

void AEDetonatorInteraction::InitInteract(AController* User, BYTE Kind)
{
	// Looked up on each use. If Owner is no detonator the field becomes null, and the pop-up use
	// still starts, without a close-up.
	Detonator = Cast<AEDetonator>(Owner);
	if (Detonator)
	{
		Detonator->User = User;
		if (AEPlayerController* Player = Cast<AEPlayerController>(User))
			if (AEDetonator* Copy = Cast<AEDetonator>(Player->GetInteractionGUI(DETONATOR_GUI_TYPE, AEDetonator::StaticClass())); Copy && Copy != Detonator)
			{
				Detonator->MakeCloseUp(Copy);
				PopObject = Copy;
			}
	}
	// The same event carries 0 when a use starts and 1 when StopInteract gives one up early.
	DetonatorUseCancel(User, 0);
	AEPopObjectInteraction::InitInteract(User, Kind);
	eventActorGotoState(User, FName(TEXT("s_KeyPadInteract")), NAME_None);
	if (Detonator) eventActorGotoState(Detonator, FName(TEXT("s_Use")), NAME_None);
}

void AEDetonatorInteraction::StopInteract(AController* User)
{
	AEPopObjectInteraction::StopInteract(User);
	AEDetonator* D = Detonator;
	if (!D) return;
	if (D->CloseUpDetonator)
	{
		// Both directions of the link are cut, the copy's pointer first, since it is reached
		// through the detonator's.
		D->CloseUpDetonator->InteractionZone = nullptr;
		D->CloseUpDetonator = nullptr;
	}
	// Once both players are past their first press, leaving keeps the readiness told.
	if (D->Phase < DETPHASE_Completed && D->User)
	{
		DetonatorUseCancel(D->User, 1);
		D->GotoState(FName(TEXT("s_Idle")));
	}
	// Cleared last, because the cancel event above still needs to reach this user.
	D->User = nullptr;
}

void AEDetonatorInteraction::SetPawnPosition(APawn* UserPawn)
{
	// Falls back on Owner, so a pawn can be placed before InitInteract has filled the field.
	AEDetonator* D = Detonator ? Detonator : Cast<AEDetonator>(Owner);
	if (!UserPawn || !D) return;
	// With a collision radius of 40 the pawn stands 1.3 * 40 = 52 units out along the detonator's
	// forward axis, facing back at it.
	const FVector X = FVector(1.f, 0.f, 0.f).TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * D->Rotation);
	appPlaceInteractionUser(this, UserPawn, D->Location + X * (DETONATOR_STAND_OFF * UserPawn->CollisionRadius), (-X).Rotation());
}

INT AEDetonatorInteraction::InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
{
	const INT Result = AEPopObjectInteraction::InteractInput(Action, InputEvent, Value, Key, bAutomatic);
	// The use may have ended above: the detonator is read only while its close-up copy is there.
	AEDetonator* D = Detonator;
	// Detonator stays set after a stop, so it cannot show that the use has ended; the close-up
	// pointer can, because StopInteract empties it.
	if (InputEvent != PIN_Press || !D || !D->CloseUpDetonator) return Result;
	if (DetonatorUseActionIs(Action, TEXT("AnalogLeft"), TEXT("StrafeLeft"))) D->SelectNext(0);
	else if (DetonatorUseActionIs(Action, TEXT("AnalogRight"), TEXT("StrafeRight"))) D->SelectNext(1);
	else if (Action == FString(TEXT("Interaction")))
	{
		AEDetonator* Partner = D->Partner;
		// The partner counts as ready when the button he has selected is the lit one. A missing
		// partner, or one that is this same detonator, does not count.
		const UBOOL bPartnerValid = Partner && Partner != D && Partner->SelectedButton == Partner->LitButton;
		appConfirmCoopDevice(D->User, D->SelectedButton == D->LitButton, bPartnerValid, [D] { D->PressSelected(); },
			[D, Partner]
			{
				// Presses this detonator's button first, then the partner's if there is a separate
				// one.
				D->PressSelected();
				if (Partner && Partner != D) Partner->PressSelected();
			});
	}
	return Result;
}
