// The first demo's walk with the player's hand gun fired on the way: once in
// room A with the way ahead open to room B's far wall, and twice from where
// the walk comes to rest in room B.
#pragma once

#include "DemoWriter.h"

namespace WeaponDemo
{
	inline constexpr const TCHAR* FileName = TEXT("WeaponFire.dem");
	// The fire key of the default bindings ("F=Fire"), each press held for three frames.
	inline constexpr BYTE FireKey = 'F';
	inline constexpr INT PressFrames[] = {10, 190, 200};
	inline constexpr INT HeldFrames = 3;
	inline constexpr INT Frames = 240;
}

TArray<BYTE> appBuildWeaponDemo();
