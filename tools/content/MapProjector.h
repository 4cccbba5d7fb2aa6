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
}

// The window picture: bright panes, dark bars between them and round the frame. Call after the
// light maps are baked (the projector lights the walls as it draws, not through them); false with
// Error when the light or its picture cannot be made.
bool appPlaceFirstMapProjector(UObject* Package, ULevel* Level, FString& Error);
