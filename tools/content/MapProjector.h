// The first map's projector: a lamp high in room A that throws the picture of
// a barred window onto the back wall, behind the player start, the way
// moonlight through a window would fall.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// Where the projector hangs and where the middle of its picture lands on the back wall (x = -512).
	inline const FVector ProjectorAt(-200.f, 0.f, 200.f);
	inline const FVector ProjectedPictureAt(-512.f, 0.f, 140.f);
	// How far the projector reaches, and its picture's side on the wall in texels.
	inline constexpr FLOAT ProjectorRadius = 1000.f;
	inline constexpr INT WindowPictureSize = 64;
	// How bright the picture comes into the lit passes (out of 255, taken 8/255 at a time).
	inline constexpr unsigned char ProjectorDiffuseBrightness = 128;

	// The co-operative map's casting projector: in front of the crate at the far left corner of room A
	// (256, 320), at the height of its middle, throwing the partners' mark onto the crate's near face.
	inline const FVector MarkProjectorAt(120.f, 320.f, -52.f);
	inline constexpr INT MarkPictureSize = 32;
	// The mark covers 64 of the face's 96 units; the volume reaches well past the crate's face.
	inline constexpr FLOAT MarkScale = 2.f;
	inline constexpr INT MarkReach = 256;
}

// The window picture: bright panes, dark bars between them and round the frame. Call after the
// light maps are baked (the projector lights the walls as it draws, not through them); false with
// Error when the light or its picture cannot be made.
bool appPlaceFirstMapProjector(UObject* Package, ULevel* Level, FString& Error);

// The partners' mark: a bright ring round a cross on black, so that added to the crate it lights the
// ring and the cross alone. Places the co-operative map's casting projector that throws it onto the
// crate; false with Error when the picture or the projector cannot be made.
bool appPlaceCoopMapProjector(UObject* Package, ULevel* Level, FString& Error);
