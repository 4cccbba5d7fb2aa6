/*
 * Assembles a car from separate part actors described by records. SetupObject goes through the
 * fixed records and then the extra ones, and PlacePart spawns or reuses an actor for each and
 * fixes it to the car or to a door. The actors live in slots parallel to their records, and these
 * slots are what the car later destroys or lists as related.
 */
#include "gameplay/Objects/Car.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Objects/Glass.h"

IMPLEMENT_CLASS(AECar)

namespace
{
	const UBOOL GCarInstalled = appInstallStaticClassAccessor(TEXT("AECar"), &AECar::StaticClass);

	// The doors are records 4 to 7: each carries its pane (records 9 to 12),
	// and the two front doors a fitting (records 15 and 16).
	constexpr INT FirstDoor = 4;
	constexpr INT FirstDoorPane = 9;
	constexpr INT LastDoorPane = 12;
	constexpr INT FirstFixedPane = 13;
	constexpr INT LastFixedPane = 14;
	constexpr INT FirstDoorFitting = 15;
	constexpr INT LastDoorFitting = 16;
}

void AECar::StaticConstructor()
{
	// One struct describes both the fixed and the extra records, so their fields are registered
	// once.
	UStruct* Part = appDevicePartStruct(GetClass());
	const FNativeMember Members[] = {
		{TEXT("CarParts"), CPP_PROPERTY_OFFSET(CarParts), NMK_Struct, CAR_PartCount, nullptr, Part},
		{TEXT("CarPartActors"), CPP_PROPERTY_OFFSET(CarPartActors), NMK_Object, CAR_PartCount, AActor::StaticClass()},
		{TEXT("ExtraPartActors"), CPP_PROPERTY_OFFSET(ExtraPartActors), NMK_ObjectArray, 1, AActor::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	UArrayProperty* Extra = appRegisterNativeProperty<UArrayProperty>(GetClass(), TEXT("ExtraPartRecords"), CPP_PROPERTY_OFFSET(ExtraPartRecords), TEXT(""), CPF_Edit);
	appRegisterStructProperty(Extra, TEXT("ExtraPartRecordsElement"), 0, Part, TEXT(""), CPF_Edit);
}

UBOOL AECar::IsGlassRecord(INT Index)
{
	return (Index >= FirstDoorPane && Index <= LastDoorPane) || (Index >= FirstFixedPane && Index <= LastFixedPane);
}

// Gives the door that carries a part, or -1 for a part fixed to the car itself. Pane 10 gives 4 +
// (10 - 9) = 5, and fitting 16 gives 5 as well, so both move with door 5.
INT AECar::BaseRecordOf(INT Index)
{
	if (Index >= FirstDoorPane && Index <= LastDoorPane) return FirstDoor + (Index - FirstDoorPane);
	if (Index >= FirstDoorFitting && Index <= LastDoorFitting) return FirstDoor + (Index - FirstDoorFitting);
	return -1;
}

// Slot is a reference into the part lists, so a spawned actor is kept there. A filled slot is used
// again, which lets SetupObject run twice without doubling the parts.
void AECar::PlacePart(AActor*& Slot, const FDevicePart& Record, AActor* Base, UBOOL bGlass)
{
	// Base is null when a door was not made, and then its pane and fitting are left out too.
	if (!Base || !Record.Mesh) return;
	if (!Slot && Level)
		Slot = Level->SpawnActor(bGlass ? AEGlass::StaticClass() : AEGameplayObject::StaticClass(), NAME_None, FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0), nullptr, 1);
	if (!Slot) return;
	Slot->SetStaticMesh(Record.Mesh);
	Slot->SetBase(Base, FVector(0.f, 0.f, 1.f));
	// Placed after SetBase, as the offset is measured from the base.
	Slot->SetRelativeLocation(Record.RelativeLocation);
	Slot->SetRelativeRotation(Record.RelativeRotation);
}

void AECar::SetupObject()
{
	AEGameplayObject::SetupObject();
	// In record order: the doors are there before what hangs from them.
	for (INT i = 0; i < CAR_PartCount; ++i)
	{
		const INT BaseRecord = BaseRecordOf(i);
		AActor* Base = BaseRecord < 0 ? this : CarPartActors[BaseRecord];
		PlacePart(CarPartActors[i], CarParts[i], Base, IsGlassRecord(i));
	}
	for (INT i = 0; i < ExtraPartRecords.Num(); ++i)
	{
		while (ExtraPartActors.Num() <= i) ExtraPartActors.AddItem(nullptr);
		// The list has just been padded with nulls up to i, so record and actor share an index.
		PlacePart(ExtraPartActors(i), ExtraPartRecords(i), this, 0);
	}
}

void AECar::OnDestroyActor()
{
	AEGameplayObject::OnDestroyActor();
	auto Destroy = [this](AActor*& Part)
	{
		// A part already marked for deletion is not destroyed twice, but its slot is cleared all
		// the same.
		if (Part && Level && !Part->IsPendingDelete()) Level->DestroyActor(Part);
		Part = nullptr;
	};
	for (AActor*& Part : CarPartActors) Destroy(Part);
	for (INT i = 0; i < ExtraPartActors.Num(); ++i) Destroy(ExtraPartActors(i));
	ExtraPartActors.Empty();
}

void AECar::CollectRelatedActors(TArray<AActor*>& OutList, INT Flag)
{
	AEGameplayObject::CollectRelatedActors(OutList, Flag);
	// Added uniquely, so an actor already gathered by the base class is not listed again.
	for (AActor* Part : CarPartActors)
		if (Part) OutList.AddUniqueItem(Part);
	for (INT i = 0; i < ExtraPartActors.Num(); ++i)
		if (ExtraPartActors(i)) OutList.AddUniqueItem(ExtraPartActors(i));
}

UBOOL AECar::CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask)
{
	if (!AEGameplayObject::CollectVisibleMeshes(List, Mask)) return 0;
	// Meshes come from the records and not from the actors, so they are gathered even for a part
	// that was never spawned.
	for (const FDevicePart& Part : CarParts) appGatherResource(Part.Mesh, List);
	for (const FDevicePart& Part : ExtraPartRecords) appGatherResource(Part.Mesh, List);
	return 1;
}
