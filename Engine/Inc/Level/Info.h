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

class AGameInfo : public AInfo
{
	DECLARE_CLASS(AGameInfo, AInfo, 0, Engine)

	FString GameText1;
	TArray<INT> GameEntries;
	FString GameText2;

	virtual INT GameHook() { return 0; }
};
