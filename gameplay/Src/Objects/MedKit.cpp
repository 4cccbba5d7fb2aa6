/*
 * Builds a box at the start of play from separately spawned items and a lid, all based on the box
 * so that they move with it. The lid is turned by the engine's physics: OpenLid fills the shared
 * LidTurn settings and points the lid at them, and IsLidClosed reads the result from the actual
 * rotations. That pointer leads into the box itself, so it has to be withdrawn when the box is
 * destroyed.
 */
#include "gameplay/Objects/MedKit.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/StaticMesh.h"

#include <cstddef>

IMPLEMENT_CLASS(AEMedKit)

namespace
{
	const UBOOL GMedKitInstalled = appInstallStaticClassAccessor(TEXT("AEMedKit"), &AEMedKit::StaticClass);

	// A yaw in -32768..32767.
	INT NormalisedYaw(INT Yaw) { return static_cast<INT>(static_cast<SWORD>(static_cast<_WORD>(Yaw & 0xFFFF))); }
}

void AEMedKit::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("ItemCount"), CPP_PROPERTY_OFFSET(ItemCount), NMK_Int},
		{TEXT("HealAmount"), CPP_PROPERTY_OFFSET(HealAmount), NMK_Int},
		{TEXT("Lid"), CPP_PROPERTY_OFFSET(Lid), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{TEXT("LidMesh"), CPP_PROPERTY_OFFSET(LidMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
		{TEXT("Items"), CPP_PROPERTY_OFFSET(Items), NMK_ObjectArray, 1, AEGameplayObject::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	// The slots are what a map lays the items out by: they are stored with it,
	// so that a loaded box fills them again at its start.
	const FNativeMember SlotMembers[] = {
		{TEXT("Mesh"), static_cast<INT>(offsetof(FMedItemSlot, Mesh)), NMK_Object, 1, UStaticMesh::StaticClass()},
		{TEXT("ScriptWord"), static_cast<INT>(offsetof(FMedItemSlot, ScriptWord)), NMK_Int},
		{TEXT("RelLocation"), static_cast<INT>(offsetof(FMedItemSlot, RelLocation)), NMK_Vector},
		{TEXT("RelRotation"), static_cast<INT>(offsetof(FMedItemSlot, RelRotation)), NMK_Rotator},
	};
	// The offsets and the total size come from the C++ struct, so the array elements that the
	// property system steps through match those used in PostBeginPlay.
	UStruct* Slot = appMakeNativeMemberStruct(GetClass(), TEXT("MedItemSlot"), SlotMembers, appNativeMemberCount(SlotMembers),
		static_cast<INT>(sizeof(FMedItemSlot)));
	UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(GetClass(), TEXT("ItemSlots"), CPP_PROPERTY_OFFSET(ItemSlots), TEXT(""), CPF_Edit);
	// The element type hangs on the array property and not on the class, so the array has to be
	// registered first.
	appRegisterStructProperty(A, TEXT("ItemSlotsElement"), 0, Slot, TEXT(""), CPF_Edit);
}

void AEMedKit::PostBeginPlay()
{
	AEGameplayObject::PostBeginPlay();
	if (!Level) return;
	// A box without slots has nowhere to lay items out: it holds none.
	const INT Count = ItemSlots.Num() > 0 ? ItemCount : 0;
	for (INT i = 0; i < Count; ++i)
	{
		// Slots are reused in turn when there are more items than slots: five items on three slots
		// take 0, 1, 2, 0, 1, and those sharing a slot get the same place and rotation.
		const FMedItemSlot& Slot = ItemSlots(i % ItemSlots.Num());
		AEGameplayObject* Item = Cast<AEGameplayObject>(
			Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1));
		// An item that could not be spawned is skipped, so Items can end up shorter than
		// ItemCount.
		if (!Item) continue;
		Item->SetStaticMesh(Slot.Mesh);
		// Attached before the relative placement below, which is measured from the box.
		Item->SetBase(this);
		Item->SetCollisionSize(MEDKIT_ItemSize, MEDKIT_ItemSize);
		Item->SetRelativeLocation(Slot.RelLocation);
		Item->SetRelativeRotation(Slot.RelRotation);
		Item->DamageFlags &= ~GDF_Destructible;
		Items.AddItem(Item);
	}
	// Keeps the count in line with the empty box, since the loop above spawned nothing.
	if (ItemSlots.Num() == 0) ItemCount = 0;
	Lid = Cast<AEGameplayObject>(Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, Location, Rotation, nullptr, 1));
	if (!Lid) return;
	Lid->SetCollision(1);
	Lid->SetBase(this);
	Lid->SetRelativeLocation(MEDKIT_LidOffset);
	Lid->SetRelativeRotation(FRotator(0, 0, 0));
	Lid->SetStaticMesh(LidMesh);
	Lid->DamageFlags &= ~GDF_Destructible;
}

void AEMedKit::OnDestroyActor()
{
	// Only a pointer to this box's own LidTurn is cleared; without that, a lid outliving the box
	// would read freed memory.
	if (Lid && Lid->RotationParams == &LidTurn) Lid->RotationParams = nullptr;
	AEGameplayObject::OnDestroyActor();
}

// Can be called while the lid is still turning, since it only sets a new goal. Closing is the same
// turn with a goal of 0, and without a lid nothing happens.
void AEMedKit::OpenLid(UBOOL bOpen)
{
	if (!Lid) return;
	LidTurn.Flags |= FRotationParams::ToDesired;
	LidTurn.RotationRate = FRotator(0, MEDKIT_LidRate, 0);
	// The lid rides on the box: its turn is measured from the box's own.
	LidTurn.DesiredRotation = FRotator(0, bOpen ? -MEDKIT_LidOpenYaw : 0, 0);
	Lid->RotationParams = &LidTurn;
	// Given the box as its floor the lid keeps riding on it instead of finding another base.
	Lid->SetPhysics(PM_Mode4, this);
}

// A box without a lid counts as closed. Both yaws are normalised first: a lid at 65530 on a box at
// 10 gives -6 - 10 = -16 and not 65520. The tolerance accepts a lid that rests slightly off the
// box's yaw on either side.
UBOOL AEMedKit::IsLidClosed() const
{
	if (!Lid) return 1;
	const INT Difference = NormalisedYaw(Lid->Rotation.Yaw) - NormalisedYaw(Rotation.Yaw);
	return Difference >= -MEDKIT_LidClosedTolerance && Difference <= MEDKIT_LidClosedTolerance;
}
