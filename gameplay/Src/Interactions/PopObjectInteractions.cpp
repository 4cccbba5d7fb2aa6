// The close-up interactions' common half, and lock picking through the rig.
#include "gameplay/Interactions/PopObjectInteractions.h"

#include "../GameplayNatives.h"
#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Objects/EPickLockSystem.h"

IMPLEMENT_CLASS(AEPopObjectInteraction)
IMPLEMENT_CLASS(AEPickLockInteraction)

namespace
{
	const UBOOL GPopInteractionsInstalled = appInstallStaticClassAccessor(TEXT("AEPopObjectInteraction"), &AEPopObjectInteraction::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AEPickLockInteraction"), &AEPickLockInteraction::StaticClass);

	// The interaction kind whose GUI shows its flags only.
	constexpr BYTE GUI_FLAGS_ONLY_KIND = 123;
	// The quarter of a turn less a little that a picking pawn stands off the door's facing.
	constexpr INT PICK_YAW_OFFSET = 7000;

	const FName& PopRopeState()
	{
		static const FName Name(TEXT("s_CoopHackRopePrimary"), NameAddPermanent);
		return Name;
	}

	UBOOL PopUserIsPlayer(AController* C) { return Cast<APlayerController>(C) != nullptr; }

	FCoords Axes(const FRotator& R) { return FCoords(FVector(0.f, 0.f, 0.f)) * R; }
	FVector AxisX(const FRotator& R) { return FVector(1.f, 0.f, 0.f).TransformVectorBy(Axes(R)); }
	FVector AxisY(const FRotator& R) { return FVector(0.f, 1.f, 0.f).TransformVectorBy(Axes(R)); }
}

void AEPopObjectInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("PopUser"), CPP_PROPERTY_OFFSET(PopUser), NMK_Object, 1, AController::StaticClass()},
		{TEXT("PopLocation"), CPP_PROPERTY_OFFSET(PopLocation), NMK_Vector},
		{TEXT("PopRotation"), CPP_PROPERTY_OFFSET(PopRotation), NMK_Rotator},
		{TEXT("PopObject"), CPP_PROPERTY_OFFSET(PopObject), NMK_Object, 1, AActor::StaticClass()},
		{TEXT("PopGUIType"), CPP_PROPERTY_OFFSET(PopGUIType), NMK_Byte},
		{TEXT("PopFlags"), CPP_PROPERTY_OFFSET(PopFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEPopObjectInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	if (Cast<AEGameplayObject>(Owner)) PopObject = Owner;
}

void AEPopObjectInteraction::InitInteract(AController* User, BYTE Kind)
{
	PopUser = User;
	if (User)
	{
		if (User->IsInState(PopRopeState())) appSetSecondaryInteraction(User, this);
		else appSetCurrentInteraction(User, this);
	}
	PopFlags &= ~PF_NoReturn;
	if (AEPlayerController* Player = Cast<AEPlayerController>(User))
	{
		Player->SetInteractionGUIVisible(PopGUIType, 1, Kind == GUI_FLAGS_ONLY_KIND);
		if (PopObject)
		{
			// Only a split-screen game moves the device; elsewhere the interaction's own placement holds.
			if (AEGameplayObject* Device = Cast<AEGameplayObject>(PopObject)) Device->GetCoopViewPlacement(PopLocation, PopRotation);
			PopObject->SetBase(User, FVector(0.f, 0.f, 1.f));
			PopObject->SetRelativeRotation(PopRotation);
			PopObject->SetRelativeLocation(PopLocation);
		}
	}
	AEInteractObject::InitInteract(User, Kind);
}

void AEPopObjectInteraction::StopInteract(AController* User)
{
	const UBOOL bRope = User && User->IsInState(PopRopeState());
	AEInteractObject* Slot = !User ? nullptr : bRope ? appSecondaryInteractionOf(User) : appCurrentInteractionOf(User);
	AEPlayerController* Player = Cast<AEPlayerController>(User);
	if (PopObject)
	{
		if (Player && Slot == this) Player->SetInteractionGUIVisible(PopGUIType, 0, 0);
		PopObject->GotoState(FName(TEXT("s_Idle")));
	}
	if (User)
	{
		if (bRope) appSetSecondaryInteraction(User, nullptr);
		else appSetCurrentInteraction(User, nullptr);
	}
	if (PopUserIsPlayer(User) && !(PopFlags & PF_NoReturn)) User->RaiseEvent(FName(TEXT("ReturnFromInteraction")));
	AEInteractObject::StopInteract(User);
}

INT AEPopObjectInteraction::InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
{
	(void)Value;
	(void)bAutomatic;
	if (InputEvent == PIN_Press && Key == PKEY_Escape)
	{
		StopInteract(PopUser);
		return 1;
	}
	if (Action == FString(TEXT("Duck")) && PopUser)
	{
		if (KeepsNumPadDuck() && Key >= PKEY_NumPad0 && Key <= PKEY_NumPad9) return 0;
		StopInteract(PopUser);
		return 1;
	}
	return 0;
}

void AEPickLockInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("PickDoor"), CPP_PROPERTY_OFFSET(PickDoor), NMK_Object, 1, AEBaseDoor::StaticClass()},
		{TEXT("PickLockable"), CPP_PROPERTY_OFFSET(PickLockable), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{TEXT("PickSystem"), CPP_PROPERTY_OFFSET(PickSystem), NMK_Object, 1, AEPickLockSystem::StaticClass()},
		{TEXT("PickFlags"), CPP_PROPERTY_OFFSET(PickFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEPickLockInteraction::PostBeginPlay()
{
	AEPopObjectInteraction::PostBeginPlay();
	PickSystem = Cast<AEPickLockSystem>(Owner);
}

void AEPickLockInteraction::InitInteract(AController* User, BYTE Kind)
{
	if (PickFlags & 0x1) return;
	PickFlags |= 0x1;
	AEPopObjectInteraction::InitInteract(User, Kind);
}

void AEPickLockInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	if (PickDoor) PickDoor->Unlock();
	else if (PickLockable)
	{
		if (AEInteractObject* Its = Cast<AEInteractObject>(PickLockable->InteractionZone)) Its->InteractFlags &= ~IF_Locked;
	}
	else
	{
		AEGameplayObject* Other = Cast<AEGameplayObject>(PickHandCuffs ? PickHandCuffs : PickDualLock);
		if (AEInteractObject* Its = Other ? Cast<AEInteractObject>(Other->InteractionZone) : nullptr) Its->Interact(User);
	}
}

void AEPickLockInteraction::StopInteract(AController* User)
{
	AEPopObjectInteraction::StopInteract(User);
	if (PickDoor)
	{
		// The handles' uses were held while the lock was worked.
		for (AEDoorOpener* Knob : {PickDoor->FrontOpener, PickDoor->BackOpener})
			if (AEInteractObject* Its = Knob ? Cast<AEInteractObject>(Knob->InteractionZone) : nullptr) Its->InteractFlags &= ~IF_Locked;
	}
	if (PickLockable)
		if (AEInteractObject* Its = Cast<AEInteractObject>(PickLockable->InteractionZone)) Its->InteractFlags &= ~IF_Locked;
	PickDoor = nullptr;
	PickLockable = nullptr;
	PickHandCuffs = nullptr;
	PickDualLock = nullptr;
	PickFlags &= ~0x1u;
}

void AEPickLockInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn) return;
	if (!PickDoor)
	{
		AEGameplayObject* Other = PickLockable ? PickLockable : Cast<AEGameplayObject>(PickDualLock);
		if (AEInteractObject* Its = Other ? Cast<AEInteractObject>(Other->InteractionZone) : nullptr) Its->SetPawnPosition(UserPawn);
		return;
	}
	const UBOOL bSide1 = PickDoor->GetSide(UserPawn->Location, 0) == 1;
	AActor* Knob = bSide1 ? static_cast<AActor*>(PickDoor->FrontOpener) : static_cast<AActor*>(PickDoor->BackOpener);
	if (!Knob) Knob = PickDoor;
	const FVector X = AxisX(Knob->Rotation) * (bSide1 ? 1.f : -1.f);
	const FVector Y = AxisY(Knob->Rotation);
	const FLOAT R = UserPawn->CollisionRadius;
	FPawnPlacement Placement;
	Placement.StartLocation = UserPawn->Location;
	Placement.StartRotation = UserPawn->Rotation;
	Placement.TargetLocation = Knob->Location - Y * (1.2f * R) - X * (0.8f * R);
	Placement.TargetLocation.Z = UserPawn->Location.Z;
	FRotator Facing = X.Rotation();
	Facing.Yaw += bSide1 ? -PICK_YAW_OFFSET : PICK_YAW_OFFSET;
	Placement.TargetRotation = Facing;
	appSetPawnPlacement(UserPawn, Placement);
}

static void intAEPickLockInteractionexecBeginPickLock(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, User)
	P_FINISH
	if (AEPickLockInteraction* I = GameplayNativeSelf<AEPickLockInteraction>(Self, Stack)) I->InitInteract(Cast<AController>(User), 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPickLockInteractionexecBeginPickLock, 2009)
