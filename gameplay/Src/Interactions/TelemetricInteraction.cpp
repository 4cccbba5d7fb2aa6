/*
 * Handles a pair of linked locks, where a device placed on one lets the other be picked. The
 * shared state is the script byte LockState on both locks: InitInteract writes it when placing
 * starts, AddInteractItems reads it to choose the offer, and Interact reads it to tell a finished
 * placement from a finished pick. Interact ends in StopInteract, which destroys this interaction,
 * so its members must not be used after either call.
 */
#include "gameplay/Interactions/TelemetricInteraction.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Localization.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PawnPlacement.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Objects/EPickLockSystem.h"
#include "gameplay/Objects/RetinalScanner.h"

IMPLEMENT_CLASS(AETelemetricLockInteraction)

namespace
{
	const UBOOL GTelemetricInstalled =
		appInstallStaticClassAccessor(TEXT("AETelemetricLockInteraction"), &AETelemetricLockInteraction::StaticClass);

	constexpr INT PickLockGuiType = 2;

	// SetPawnPosition takes the result as the direction leading out from the lock. A zero rotation
	// gives (1, 0, 0).
	FVector LockAxisX(const FRotator& R) { return FVector(1.f, 0.f, 0.f).TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * R); }
}

void AETelemetricLockInteraction::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("TelemetricUser"), CPP_PROPERTY_OFFSET(TelemetricUser), NMK_Object, 1, AController::StaticClass()},
		{TEXT("DualLock"), CPP_PROPERTY_OFFSET(DualLock), NMK_Object, 1, AEDualLock::StaticClass()},
		{TEXT("TelemetricDevice"), CPP_PROPERTY_OFFSET(TelemetricDevice), NMK_Object, 1, AETelemetricDevice::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Finds the script variable by name and type and returns a pointer into the lock itself, so
// writing through it changes the lock. Callers must test for null before using it.
BYTE* AETelemetricLockInteraction::LockStateOf(AActor* Lock)
{
	return appScriptMemberSlot<BYTE>(Lock, TEXT("LockState"), UByteProperty::StaticClass());
}

AEDualLock* AETelemetricLockInteraction::PartnerOf(AActor* Lock)
{
	AActor* const* P = appScriptMemberSlot<AActor*>(Lock, TEXT("PartnerLock"), UObjectProperty::StaticClass());
	return P ? Cast<AEDualLock>(*P) : nullptr;
}

void AETelemetricLockInteraction::PostBeginPlay()
{
	AEInteractObject::PostBeginPlay();
	DualLock = Cast<AEDualLock>(Owner);
}

void AETelemetricLockInteraction::AddInteractItems(TArray<FInteractionText>& Out, AController* User)
{
	(void)User;
	const BYTE* State = LockStateOf(DualLock);
	// A lock whose state cannot be read falls to the place offer, like one in a state other than
	// DLS_PartnerPlaced.
	if (State && *State == DLS_PartnerPlaced)
		AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("TelemetricPick"), TEXT("HUD")), TU_Pick);
	else
		AddInteractText(Out, Localize(TEXT("Interaction"), TEXT("TelemetricPlace"), TEXT("HUD")), TU_Place);
}

AETelemetricDevice* AETelemetricLockInteraction::Device(AController* User)
{
	// Each place or pick reuses this lock's device: a device a player walked away from is not left behind twice.
	if (!TelemetricDevice && Level)
		TelemetricDevice = Cast<AETelemetricDevice>(
			Level->SpawnActor(AETelemetricDevice::StaticClass(), NAME_None, Location, Rotation, nullptr, 1, 0, User));
	return TelemetricDevice;
}

void AETelemetricLockInteraction::SeatDevice()
{
	// Position and rotation are set before the base, so the device is attached where the lock
	// stands.
	if (!TelemetricDevice || !DualLock) return;
	TelemetricDevice->SetLocation(DualLock->Location);
	TelemetricDevice->SetRotation(DualLock->Rotation);
	TelemetricDevice->SetBase(DualLock, FVector(0.f, 0.f, 1.f));
}

void AETelemetricLockInteraction::InitInteract(AController* User, BYTE Kind)
{
	AEInteractObject::InitInteract(User, Kind);
	TelemetricUser = User;
	if (!User || !DualLock) return;
	if (Kind == TU_Place)
	{
		appSetCurrentInteraction(User, this);
		// Placing on lock A marks A as DLS_DevicePlaced and its partner B as DLS_PartnerPlaced.
		// From then on B's interaction offers the pick, while A's Interact takes the placement
		// branch.
		if (BYTE* Mine = LockStateOf(DualLock)) *Mine = DLS_DevicePlaced;
		if (BYTE* Theirs = LockStateOf(PartnerOf(DualLock))) *Theirs = DLS_PartnerPlaced;
		AETelemetricDevice* D = Device(User);
		if (D) D->InteractionZone = this;
		struct { AActor* Object; BYTE Slot; } P{D, 0};
		User->RaiseEvent(FName(TEXT("ChangeHandObject")), &P);
		eventActorGotoState(User, FName(TEXT("s_PlaceObject")), FName(TEXT("MoveToWall")));
		return;
	}
	// Reached for a pick. When this lock has no device yet, one is spawned, given the mesh named
	// by its own script and seated at once, since no placing animation will do it. An existing
	// device is left as it is.
	if (!TelemetricDevice && Device(User))
	{
		UObject* const* Mesh = appScriptMemberSlot<UObject*>(TelemetricDevice, TEXT("DeviceMesh"), UObjectProperty::StaticClass());
		if (Mesh) TelemetricDevice->SetStaticMesh(*Mesh);
		SeatDevice();
	}
	DualLock->NotifyObjectEvent(0, nullptr);
	AEPlayerController* Player = Cast<AEPlayerController>(User);
	// The rig is asked for when the user is an AEPlayerController. Other controllers skip it but
	// still enter the s_PickLock state below.
	if (AEPickLockSystem* Rig = Player ? Cast<AEPickLockSystem>(Player->GetInteractionGUI(PickLockGuiType, AEPickLockSystem::StaticClass())) : nullptr)
	{
		INT Pins[PICK_LOCK_VALUE_COUNT] = {};
		// The slot lookup yields one typed pointer, so the struct wraps the whole pin array to
		// reach its elements. If the lock has no LockPins, the zeros above are passed on.
		struct FPins { INT V[PICK_LOCK_VALUE_COUNT]; };
		if (const FPins* Held = appScriptMemberSlot<FPins>(DualLock, TEXT("LockPins"), UIntProperty::StaticClass()))
			for (INT i = 0; i < PICK_LOCK_VALUE_COUNT; ++i) Pins[i] = Held->V[i];
		Rig->StartPicking(User, DualLock, Pins, 1);
	}
	eventActorGotoState(User, FName(TEXT("s_PickLock")), NAME_None);
}

void AETelemetricLockInteraction::Interact(AController* User)
{
	AEInteractObject::Interact(User);
	const BYTE* State = LockStateOf(DualLock);
	if (State && *State == DLS_DevicePlaced)
	{
		// The hand is emptied before seating, so the last attachment made is the one to the lock.
		if (User) appSetHandItem(User->Pawn, nullptr);
		SeatDevice();
	}
	else if (DualLock)
		DualLock->NotifyObjectEvent(6, nullptr);
	StopInteract(User);
}

void AETelemetricLockInteraction::StopInteract(AController* User)
{
	AEInteractObject::StopInteract(User);
	// Stopping ends this interaction's life whether the use was finished or broken off. The
	// pending-delete test prevents a second destruction.
	if (Level && !IsPendingDelete()) Level->DestroyActor(this);
}

void AETelemetricLockInteraction::SetPawnPosition(APawn* UserPawn)
{
	if (!UserPawn || !DualLock) return;
	const FVector X = LockAxisX(DualLock->Rotation);
	// The user stands 1.3 radii out from the lock and faces back towards it: a radius of 20 gives
	// a distance of 26.
	appPlaceInteractionUser(this, UserPawn, DualLock->Location + X * (1.3f * UserPawn->CollisionRadius), (-X).Rotation());
}
