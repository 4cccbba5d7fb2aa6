// The first map's climbable pipe: up room B's far wall in its corner away
// from the beam, walked up to and climbed by the hands as high as it goes,
// and back down to step off at its foot.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Color.h"
#include "core/Math/Vector.h"

#include "MapLayout.h"

class AStaticMeshActor;
class UObject;
class ULevel;

namespace FirstMap
{
	// The pipe's foot on the floor, where a walk up to it takes hold, and its top below the ceiling;
	// it stands off the wall by its own thickness, climbed from the room's side.
	inline constexpr FLOAT PipeHalfThickness = 3.f;
	inline const FVector PipeFoot(RoomBEndX - 2.f * PipeHalfThickness, 440.f, RoomBFloor);
	inline const FVector PipeTop(RoomBEndX - 2.f * PipeHalfThickness, 440.f, RoomBFloor + 300.f);
	// The side it is climbed from: into the room, along -X.
	inline const FVector PipeFacing(RoomBEndX - 64.f, 440.f, RoomBFloor);
}

// A box of static mesh seen where the traversal geometry is, never walked into;
// none with Error when its mesh fails or it finds no room.
AStaticMeshActor* appPlaceTraversalMesh(UObject* Package, ULevel* Level, const TCHAR* Name, const FVector& At, const FVector& Half,
	const FColor& Colour, FString& Error);

// Adds the pipe to Level's special geometry with the mesh it is seen by; false with Error when it cannot.
bool appPlaceFirstMapClimbables(UObject* Package, ULevel* Level, FString& Error);
