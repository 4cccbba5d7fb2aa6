// The first map's shadow lamp: a spot high in room A beyond the crate on the
// left of the corridor, turned down past the crate so that the crate's shadow
// falls across the floor. Only shader materials draw in the shadow passes, so
// that crate and room A's floor are given basic materials of their own
// textures: the crate casts, the floor receives.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class UObject;
class ULevel;
class ALight;

namespace FirstMap
{
	// The crate that casts (of Crates()), where the lamp hangs and the floor point its beam's middle falls on.
	inline constexpr INT ShadowCrateIndex = 1;
	inline const FVector ShadowLampAt(440.f, -180.f, 200.f);
	inline const FVector ShadowLampAim(200.f, -300.f, -100.f);
	inline constexpr FLOAT ShadowLampRadius = 900.f;
	// How bright the beam comes into the lit passes (out of 255, taken 8/255 at a time).
	inline constexpr unsigned char ShadowLampDiffuseBrightness = 255;
}

// Spawns the lamp, turned toward its aim, and gives the crate and room A's floor their materials;
// false with Error when something cannot be made or found.
bool appPlaceFirstMapShadowLamp(UObject* Package, ULevel* Level, FString& Error);

// The level's shadow lamp, or none.
ALight* appFindFirstMapShadowLamp(ULevel* Level);
