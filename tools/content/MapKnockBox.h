// The first map's knocking box: a small wooden box of the gameplay kind held
// above room A's floor with a rigid body, which falls when play begins and
// knocks on the floor with the synthesised contact sound, as hard as it lands.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

class UObject;
class ULevel;

namespace FirstMap
{
	// Behind the player start, clear of the pick-able crate, the standing crates and the sentry's beat.
	inline constexpr FLOAT KnockBoxHalfSize = 10.f;
	inline const FVector KnockBoxDrop(-320.f, -130.f, RoomAFloor + 160.f);
	inline constexpr FLOAT KnockBoxMass = 4.f;
	// A dull landing: it settles near where it fell.
	inline constexpr FLOAT KnockBoxRestitution = 0.2f;
	inline constexpr FLOAT KnockBoxRadius = 1.f;
	inline constexpr const TCHAR* KnockSoundName = TEXT("Impact_Knock");
}

// Places the knocking box; false with Error when its mesh, its sound or its body fails.
bool appPlaceFirstMapKnockBox(UObject* Package, ULevel* Level, FString& Error);
