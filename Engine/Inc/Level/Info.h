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

	UBOOL HostsGame() const { return (GameInfoFlags & GIF_HostsGame) != 0; }

	virtual INT GameHook() { return 0; }
};
