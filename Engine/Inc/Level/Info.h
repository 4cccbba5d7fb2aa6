// Information actors: the base class, the reflection info and the game information.
#pragma once

#include "engine/Level/Actor.h"
#include "core/Base/Strings.h"

class AInfo : public AActor
{
	DECLARE_CLASS(AInfo, AActor, 0, Engine)
};

class AReflectionReferInfo : public AInfo
{
	DECLARE_CLASS(AReflectionReferInfo, AInfo, 0, Engine)
};

// Bits of AGameInfo::GameInfoFlags.
enum EGameInfoFlags : DWORD
{
	// These game rules host the co-operative session.
	GIF_HostsGame = 0x8,
};

class AGameInfo : public AInfo
{
	DECLARE_CLASS(AGameInfo, AInfo, 0, Engine)
	void StaticConstructor();

	FString GameText1;
	TArray<INT> GameEntries;
	FString GameText2;
	DWORD GameInfoFlags = 0;
	// The light levels NPCs tell shadow from light by, on the level's 0-255 scale: below the
	// first is shadow, from the second on lit; the way ahead is dark below the threshold.
	static constexpr FLOAT DefaultShadowLightLevel = 10.f, DefaultLitLightLevel = 30.f, DefaultDarknessThreshold = 20.f;
	FLOAT ShadowLightLevel = DefaultShadowLightLevel;
	FLOAT LitLightLevel = DefaultLitLightLevel;
	FLOAT DarknessThreshold = DefaultDarknessThreshold;

	UBOOL HostsGame() const { return (GameInfoFlags & GIF_HostsGame) != 0; }

	virtual INT GameHook() { return 0; }
};
