/*
 * Runs a player's work at one side of a cryo tank, from inserting the blood vial to choosing and
 * injecting formula colours. InitInteract starts only once the tank holds a matching vial, then
 * attaches a close-up side from the player's GUI to the tank. InteractInput moves the selection on
 * that side and confirms it together with the other player's side. StopInteract releases the side
 * from the tank, and Interact does the same before it destroys this object.
 */
#include "gameplay/Interactions/CryoTankInteraction.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/CoopDeviceConfirm.h"
#include "gameplay/Interactions/PawnPlacement.h"
#include "gameplay/Inventory/CryoBloodVial.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Objects/CryoTank.h"

IMPLEMENT_CLASS(AECryoTankInteraction)

namespace
{
	const UBOOL GCryoTankInteractionInstalled =
		appInstallStaticClassAccessor(TEXT("AECryoTankInteraction"), &AECryoTankInteraction::StaticClass);

	// The close-up tank side's slot among the player's interaction GUIs.
	constexpr INT CRYO_SIDE_GUI_TYPE = 6;
	// Counted in the user's collision radii: a pawn of radius 40 stands 52 units out.
	constexpr FLOAT CRYO_STAND_OFF = 1.3f;
	// Side B is worked from the tank's far side: its close-up turns half round.
	constexpr INT CRYO_SIDE_B_TURN = 32767;

	UBOOL CryoUseActionIs(const FString& Action, const TCHAR* A, const TCHAR* B) { return Action == FString(A) || Action == FString(B); }
}

void AECryoTankInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("CryoTank"), CPP_PROPERTY_OFFSET(CryoTank), NMK_Object, 1, AECryoTank::StaticClass()},
		{TEXT("VialHolder"), CPP_PROPERTY_OFFSET(VialHolder), NMK_Object, 1, AActor::StaticClass()},
		{TEXT("TankSide"), CPP_PROPERTY_OFFSET(TankSide), NMK_Object, 1, AECryoTankSide::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AECryoTankInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	if (CryoTank) AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("Cryo"), TEXT("HUD")), INTERACT_KIND_OWN_POSITION);
}

// The first player controller in the level's actor list that is not being deleted counts as the
// first player. With A before B in the list, A gives 0 and B gives 1; once A is pending deletion,
// B gives 0 as well. A null user also gives 0.
UBOOL AECryoTankInteraction::IsSecondPlayer(AController* User)
{
	ULevel* L = User ? User->Level : nullptr;
	if (!L) return 0;
	for (INT i = 0; i < L->Actors.Num(); ++i)
	{
		APlayerController* P = Cast<APlayerController>(L->Actors(i));
		if (P && !P->IsPendingDelete()) return P != User;
	}
	return 0;
}

// The result tells whether the blood types match, not whether a vial was placed: a vial of the
// wrong type also ends up in the holder. With no pawn, inventory or vial the method returns 0 and
// moves nothing.
UBOOL AECryoTankInteraction::InsertVial(AController* User)
{
	UEInventory* Inventory = User && User->Pawn ? appInventoryOf(User->Pawn, 0) : nullptr;
	AECryoBloodVial* Vial = Inventory ? Cast<AECryoBloodVial>(Inventory->GetItemByClassName(FName(TEXT("ECryoBloodVial")))) : nullptr;
	if (!Vial) return 0;
	Vial->RaiseEvent(FName(TEXT("ProcessUseItem")));
	// Off the bone it was carried on, into the holder.
	if (Vial->Base) Vial->Base->DetachFromBone(Vial);
	// The base has to be set before the two relative calls, because they are measured from it.
	Vial->SetBase(VialHolder, FVector(0.f, 0.f, 1.f));
	Vial->SetRelativeLocation(FVector(-16.6f, 23.0f, -1.8f));
	Vial->SetRelativeRotation(FRotator(0, 32767, 0));
	return CryoTank && Vial->BloodType == CryoTank->BloodType;
}

void AECryoTankInteraction::InitInteract(AController* User, BYTE Kind)
{
	AECryoTank* Tank = CryoTank;
	if (!Tank) return;
	if (!(Tank->TankFlags & CTF_VialInserted))
	{
		// A vial of another tank stays in the holder, and the use does not start.
		if (!InsertVial(User)) return;
		// Set only after a match, so whoever uses the tank next, the other player included, skips
		// the vial step.
		Tank->TankFlags |= CTF_VialInserted;
	}
	AEPlayerController* Player = Cast<AEPlayerController>(User);
	TankSide = Player ? Cast<AECryoTankSide>(Player->GetInteractionGUI(CRYO_SIDE_GUI_TYPE, AECryoTankSide::StaticClass())) : nullptr;
	if (TankSide)
	{
		TankSide->AttachToTank(Tank, this, User, IsSecondPlayer(User));
		PopObject = TankSide;
	}
	AEPopObjectInteraction::InitInteract(User, Kind);
	// Tests which slot of the tank this side holds, so it has to follow AttachToTank. The turn is
	// added to the rotation the side has after the base class has started the use.
	if (TankSide && Tank->SideB == TankSide)
	{
		FRotator Turned = TankSide->RelativeRotation;
		Turned.Yaw += CRYO_SIDE_B_TURN;
		TankSide->SetRelativeRotation(Turned);
	}
	eventActorGotoState(User, FName(TEXT("s_InteractWithObject")), NAME_None);
}

void AECryoTankInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	// The stop must run while this object still exists, as it clears the tank's pointer to the
	// side. The pending-delete test avoids destroying the object twice.
	StopInteract(User);
	if (Level && !IsPendingDelete()) Level->DestroyActor(this);
}

void AECryoTankInteraction::StopInteract(AController* User)
{
	AEPopObjectInteraction::StopInteract(User);
	AECryoTank* Tank = CryoTank;
	AECryoTankSide* Side = TankSide;
	if (!Tank || !Side) return;
	// Only the slot that holds this very side is emptied, so the other player's side stays
	// attached.
	if (Tank->SideA == Side) Tank->SideA = nullptr;
	if (Tank->SideB == Side) Tank->SideB = nullptr;
	if (!Tank->IsSolved() && Side->User)
	{
		INT bCancel = 1;
		Side->User->RaiseEvent(FName(TEXT("AltComCancel")), &bCancel);
	}
}

void AECryoTankInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn) return;
	// X is this object's forward axis in the world. The user is put out along it and faces back
	// along -X, towards the object.
	const FVector X = FVector(1.f, 0.f, 0.f).TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * Rotation);
	appPlaceInteractionUser(this, UserPawn, Location + X * (CRYO_STAND_OFF * UserPawn->CollisionRadius), (-X).Rotation());
}

INT AECryoTankInteraction::InteractInput(const FString& Action, BYTE InputEvent, INT Value, INT Key, INT bAutomatic)
{
	const INT Result = AEPopObjectInteraction::InteractInput(Action, InputEvent, Value, Key, bAutomatic);
	AECryoTank* Tank = CryoTank;
	AECryoTankSide* Side = TankSide;
	// The use may have ended above; during the cool-down the tank takes nothing.
	if (InputEvent != PIN_Press || !Tank || !Side || Side->IsPendingDelete() || Tank->IsCoolingDown()) return Result;
	if (CryoUseActionIs(Action, TEXT("AnalogLeft"), TEXT("StrafeLeft"))) Side->SelectNext(0);
	else if (CryoUseActionIs(Action, TEXT("AnalogRight"), TEXT("StrafeRight"))) Side->SelectNext(1);
	else if (Action == FString(TEXT("Interaction")))
	{
		// The other slot may be empty, so both the partner's flag and the joint action test Other
		// before using it. The first action injects this side alone, the second injects both.
		AECryoTankSide* Other = Tank->SideA == Side ? Tank->SideB : Tank->SideA;
		appConfirmCoopDevice(Side->User, Tank->IsNextFormulaColor(Side), Other && Other != Side && Tank->IsNextFormulaColor(Other),
			[Side] { Side->InjectSelected(); },
			[Side, Other]
			{
				Side->InjectSelected();
				if (Other && Other != Side) Other->InjectSelected();
			});
	}
	return Result;
}
