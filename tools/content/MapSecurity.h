// The first map's security: a camera high in room B's far corner that sweeps
// the room's -Y wall and raises room B's alarm on whom it follows, and a lamp
// under the corridor's ceiling whose light the player can shoot out, leaving
// the corridor darker to the guards' eyes.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

class ULevel;
class UObject;

namespace FirstMap
{
	// It looks back along the -Y wall (yaw half a turn, a little toward the
	// wall) and down: its sweep and cone cover the wall's side of the room, and
	// its short sight ends before the straight way from the ledge to the
	// mission's item, which a careful player can walk unseen.
	inline const FVector SecurityCameraAt(2010.f, -490.f, 150.f);
	inline constexpr int SecurityCameraYaw = 32768 + 2048;
	inline constexpr int SecurityCameraPitch = -4096;
	inline constexpr float SecurityCameraSight = 650.f;
	// The lamp hangs under the corridor's low ceiling by its +Y wall, its light a little below it.
	inline const FVector CorridorLampAt(640.f, 110.f, 148.f);
	inline const FVector CorridorLampHalfSize(10.f, 10.f, 6.f);
	inline constexpr float CorridorLightDrop = 24.f;
	inline constexpr float CorridorLightRadius = 320.f;
	inline constexpr float CorridorLightBrightness = 60.f;
}

// The camera and the lamp with its light; false with Error when one of them cannot be made.
bool appPlaceFirstMapSecurity(UObject* Package, ULevel* Level, FString& Error);
