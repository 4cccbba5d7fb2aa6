/*
 * Describes the device part structure to the member system and places a part as an actor attached
 * to its device. The caller owns Slot: appPlaceShownPart fills it on first use and reuses the
 * actor afterwards, so a repeated call updates mesh, pose and flags without spawning again.
 */
#include "gameplay/Objects/DevicePart.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "gameplay/Objects/EGameplayObject.h"

#include <cstddef>

UStruct* appDevicePartStruct(UClass* Owner)
{
	const FNativeMember Members[] = {
		{TEXT("Mesh"), static_cast<INT>(offsetof(FDevicePart, Mesh)), NMK_Object, 1, UStaticMesh::StaticClass()},
		{TEXT("ScriptWord"), static_cast<INT>(offsetof(FDevicePart, ScriptWord)), NMK_Int},
		{TEXT("RelativeLocation"), static_cast<INT>(offsetof(FDevicePart, RelativeLocation)), NMK_Vector},
		{TEXT("RelativeRotation"), static_cast<INT>(offsetof(FDevicePart, RelativeRotation)), NMK_Rotator},
	};
	return appMakeNativeMemberStruct(Owner, TEXT("DevicePart"), Members, appNativeMemberCount(Members), static_cast<INT>(sizeof(FDevicePart)));
}

namespace
{
	// A part of the device (first bit of the third flag word); shown to the
	// viewer (0x20000 of the first).
	constexpr DWORD DevicePartBit = 0x1;
	constexpr DWORD OwnViewBit = 0x20000;
}

AEGameplayObject* appPlaceShownPart(AEGameplayObject* Device, AEGameplayObject*& Slot, UStaticMesh* Mesh, const FVector& RelativeLocation,
	const FRotator& RelativeRotation, AActor* Viewer)
{
	if (!Device) return nullptr;
	// Level is needed only to spawn; an existing Slot is updated without it.
	if (!Slot && Device->Level)
		Slot = Cast<AEGameplayObject>(Device->Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, Device->Location, Device->Rotation,
			nullptr, 1, 0, Device));
	if (!Slot) return nullptr;
	Slot->SetCollision(0);
	Slot->SetStaticMesh(Mesh);
	Slot->SetBase(Device, FVector(0.f, 0.f, 1.f));
	// Follows SetBase because the offset and rotation are measured from that base.
	Slot->SetRelativeLocation(RelativeLocation);
	Slot->SetRelativeRotation(RelativeRotation);
	Slot->ActorFlags3 = (Slot->ActorFlags3 & ~DevicePartBit) | (Device->ActorFlags3 & DevicePartBit);
	// Clearing before copying lets a later call turn the bit off again. No viewer counts as the
	// bit being off.
	Slot->ActorFlags1 = (Slot->ActorFlags1 & ~OwnViewBit) | ((Viewer ? Viewer->ActorFlags1 : 0) & OwnViewBit);
	return Slot;
}
