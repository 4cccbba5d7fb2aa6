// ALevelInfo: the zone information that heads a level's actor list and holds
// the level-wide settings and state actors consult.
#pragma once

#include "engine/Level/ZoneInfo.h"

class AGameInfo;

enum ELevelInfoFlags : DWORD
{
	LIF_WetnessOff = 0x1,
	LIF_BegunPlay = 0x2,
	// Falling pawns lose horizontal speed over time.
	LIF_FallDamping = 0x4,
	// While paused, the level still runs its main pass.
	LIF_PauseTicks = 0x8,
	// Every tick of the level is restricted.
	LIF_RestrictedTicks = 0x10,
};

class ALevelInfo : public AZoneInfo
{
	DECLARE_CLASS(ALevelInfo, AZoneInfo, 0, Engine)
	void StaticConstructor();

	FLOAT LevelTime = 0.f;
	DWORD LevelFlags = 0;
	UObject* Streamers = nullptr;
	AGameInfo* Game = nullptr;
	AActor* RainVolume = nullptr;
	// Length of the level's current frame (the physics scales nudges and slides by it).
	FLOAT FrameDeltaTime = 0.f;
	// Who paused the level (0: not paused).
	DWORD Pauser = 0;
	// The local date and time, copied in every level frame.
	INT Year = 0, Month = 0, DayOfWeek = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Millisecond = 0;

	// The level's default physics volume, spawned on first use.
	APhysicsVolume* GetDefaultPhysicsVolume();

	UBOOL HasBegunPlay() const { return (LevelFlags & LIF_BegunPlay) != 0; }
	UBOOL IsWetnessOff() const { return (LevelFlags & LIF_WetnessOff) != 0; }
	UBOOL HasFallDamping() const { return (LevelFlags & LIF_FallDamping) != 0; }
	void SetBegunPlay(UBOOL On) { SetBit(LevelFlags, LIF_BegunPlay, On); }
};
