// FLevelURL: the URL a level was opened with, kept by the level in the same
// stored form the engine's URLs use (protocol, host, map, portal, options,
// port, validity), so that the level needs nothing of the session layer.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"
#include "core/Base/DynamicArray.h"

class FArchive;

struct FLevelURL
{
	FString Protocol;
	FString Host;
	INT Port = 0;
	FString Map;
	TArray<FString> Op;
	FString Portal;
	UBOOL Valid = 0;

	friend FArchive& operator<<(FArchive& Ar, FLevelURL& U);
};
