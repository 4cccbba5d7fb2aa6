// How a device builds one of its visible parts: the part's mesh and where it
// sits on what it hangs from. Maps and saved games store the record with the
// device that owns it.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

class UClass;
class UStaticMesh;
class UStruct;

struct FDevicePart
{
	UStaticMesh* Mesh = nullptr;
	// The script half's word; not read natively.
	INT ScriptWord = 0;
	FVector RelativeLocation{0.f, 0.f, 0.f};
	FRotator RelativeRotation{0, 0, 0};
};

// The record's reflected structure inside Owner's class, made once.
UStruct* appDevicePartStruct(UClass* Owner);

class AActor;
class AEGameplayObject;

// A part of a device shown in front of Viewer's view (a control stick's
// stick, a missile head's buttons): spawned into Slot when it is empty, it
// has no collision, hangs from Device at the place given and, like the
// device, is one of its parts and is shown to Viewer as his own view is.
AEGameplayObject* appPlaceShownPart(AEGameplayObject* Device, AEGameplayObject*& Slot, UStaticMesh* Mesh, const FVector& RelativeLocation,
	const FRotator& RelativeRotation, AActor* Viewer);
