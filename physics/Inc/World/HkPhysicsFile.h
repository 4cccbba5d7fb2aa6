// The level's physics world in map and save files: the kit's archive of the
// world in the block at the end of the package file, the hand-over of a world
// read from a file to the level physics data that loads next, and references
// from engine objects into the kit world, kept by name.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

class FArchive;
class KitWorld;
class KitRigidBody;
class KitNameRegistry;
class KitReferenced;

// The world's archive with the engine filter's class registered; false with the reason.
UBOOL appWritePhysicsArchive(const KitWorld& World, TArray<BYTE>& Out, FString& Error);
// A world read from archive bytes (one reference for the caller), or null with the reason.
KitWorld* appReadPhysicsArchive(const BYTE* Data, INT Size, KitNameRegistry* Names, FString& Error);

// Reads the block at the end of the file, if any, into the pending slots; an
// earlier pending world is released first. False when a block is there but refused.
UBOOL LoadPhysicsFile(const TCHAR* FileName);
// The same for archive bytes already read from Source (named in the refusal).
UBOOL appReadPendingPhysics(const BYTE* Data, INT Size, const TCHAR* Source);
// The pending world, handed over with its reference (null when none).
KitWorld* appTakePendingPhysicsWorld();
// Releases the pending world and name registry (a failed load, or after adoption).
void appReleasePendingPhysics();

// A reference to a kit body by name: named on save from a fixed-width serial and
// the low 32 bits of the frame counter; on load looked up in the pending registry.
FArchive& appSerializeHkObjectRef(FArchive& Ar, KitReferenced*& Object);
FArchive& appSerializeHkObjectRef(FArchive& Ar, KitRigidBody*& Body);
// The frame counter whose low 32 bits enter the names (the engine's, by default).
void appSetHkNameFrame(QWORD Frame);
