// Bits of the actors' flag words that the level's moves and spawns test but
// the actor headers do not name yet (their meaning differs between readings
// of the flag words; they are named here once, until one reading is agreed).
#pragma once

#include "core/Base/CoreTypes.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelServices.h"

namespace LevelActorBits
{
	inline constexpr DWORD Flag1BeingDestroyed = 0x40000000;
	inline constexpr DWORD Flag1TouchVolumes = 0x80000000u;
	inline constexpr DWORD Flag2IgnoreMovers = 0x1;
	inline constexpr DWORD Flag2LightingCached = 0x2;
	inline constexpr DWORD Flag2SoftBlocker = 0x4;
	inline constexpr DWORD Flag2IsAIPawn = 0x40;
	inline constexpr DWORD Flag2MoverEncroacher = 0x80;
	inline constexpr DWORD Flag2PawnPlatform = 0x100;
	inline constexpr DWORD Flag2Channel3Mover = 0x10000;
	inline constexpr DWORD Flag2KitMover = 0x40000;
	inline constexpr DWORD Flag3CollideWhenPlacing = 0x10;
	inline constexpr DWORD Flag3EdMovable = AF3_EdMovable;
	inline constexpr DWORD Flag3NoDelete = 0x100;
	inline constexpr DWORD Flag3SweepChannel3 = 0x400000;
	inline constexpr DWORD Flag3SweepChannel1 = 0x800000;
	inline constexpr DWORD Flag3SweepChannel2 = 0x1000000;
	inline constexpr DWORD Flag3NoEncroachPush = 0x80000000u;
	inline constexpr DWORD Flag4DynamicLightMove = 0x4;

	inline UBOOL IsEditorLevel(const ULevel* Level) { return Level->Services && Level->Services->IsEditor(); }
}
