// The first map's security: a camera high on the corridor's wall that sweeps
// the way toward the gate, and a lamp under the corridor's ceiling whose light
// the player can shoot out, leaving the corridor darker to the guards' eyes.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class ULevel;
class UObject;

namespace FirstMap
{
	inline const FVector SecurityCameraAt(560.f, -112.f, 140.f);
	inline constexpr int SecurityCameraYaw = 4096;
	inline constexpr int SecurityCameraPitch = -2048;
	// The lamp hangs under the corridor's low ceiling by its +Y wall, its light a little below it.
	inline const FVector CorridorLampAt(640.f, 110.f, 148.f);
	inline const FVector CorridorLampHalfSize(10.f, 10.f, 6.f);
	inline constexpr float CorridorLightDrop = 24.f;
	inline constexpr float CorridorLightRadius = 320.f;
	inline constexpr float CorridorLightBrightness = 60.f;
}

// The camera and the lamp with its light; false with Error when one of them cannot be made.
bool appPlaceFirstMapSecurity(UObject* Package, ULevel* Level, FString& Error);
