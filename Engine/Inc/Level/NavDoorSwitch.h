// A door switch: one switchable state of a level (a door, a gate) and what it
// changes on a navigation mesh and in the level when it is applied. The level
// information keeps the level's switches and the actors gliding to a switch's pose.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

class AActor;
class FArchive;

// Bits of FNavDoorSwitch::SwitchFlags.
enum ENavSwitchFlags : BYTE
{
	NSF_AltState = 0x1, // applied in the alternate state the build makes
	NSF_SmoothMove = 0x2, // actors glide to their second pose
	NSF_Applied = 0x4,
};

// An actor the switch moves between its pose with the switch off (A) and on (B).
struct FNavSwitchMove
{
	AActor* Actor = nullptr;
	FVector LocationA{0.f, 0.f, 0.f};
	FRotator RotationA{0, 0, 0};
	FVector LocationB{0.f, 0.f, 0.f};
	FRotator RotationB{0, 0, 0};
};

struct FNavDoorSwitch
{
	FName Key;
	// The navigation-mesh actor whose mesh the switch edits.
	AActor* NavMeshActor = nullptr;
	TArray<FNavSwitchMove> Moves;
	TArray<FName> GeometryOff;
	TArray<FName> GeometryOn;
	TArray<INT> EnableTriangles;
	TArray<INT> DisableTriangles;
	TArray<INT> BlockTriangles;
	TArray<INT> CrouchTriangles;
	TArray<INT> ClearTriangles;
	// {vertex, vertex, flags} triples the switch brings; written by the build.
	TArray<INT> EdgeChanges;
	BYTE SwitchFlags = 0;
};

// An actor gliding from one pose to another over Duration seconds.
struct FNavPendingMove
{
	AActor* Actor = nullptr;
	FVector StartLocation{0.f, 0.f, 0.f};
	FVector EndLocation{0.f, 0.f, 0.f};
	FRotator StartRotation{0, 0, 0};
	FRotator EndRotation{0, 0, 0};
	FLOAT Time = 0.f;
	FLOAT Duration = 0.5f;
};

// The stored forms; every list's count is checked against what the archive holds.
FArchive& operator<<(FArchive& Ar, FNavSwitchMove& Move);
FArchive& operator<<(FArchive& Ar, FNavDoorSwitch& Switch);
FArchive& operator<<(FArchive& Ar, FNavPendingMove& Move);
