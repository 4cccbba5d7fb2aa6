// The map and mission catalogue: every playable map, found once at engine
// start-up by scanning the maps folder, with the start-up and end videos and
// the single-player and co-operative campaign lists.
#pragma once

#include "engine/Game/StartMap.h"

#include "core/Base/DynamicArray.h"

class FStartMapList
{
public:
	FStartMapList() = default;
	FStartMapList(const FStartMapList&) = delete;
	FStartMapList& operator=(const FStartMapList&) = delete;
	virtual ~FStartMapList();

	// Scans "<data>Maps\*<MapExtension>" in a sorted, case-folded order and reads
	// each map's ini; 0 without a file manager or game data ini. An empty maps
	// folder gives the one entry "NoMaps!". ProgramFolder defaults to the program's.
	virtual INT Load(const TCHAR* MapExtension, const TCHAR* ProgramFolder = nullptr);
	// Forgets every entry (also the ones a previous Load made).
	void Empty();

	FStartMap* FindByName(const TCHAR* Name) const;
	FStartMap* FindByIdentity(INT Identity) const;
	FStartMap* GetCurrentMap() const;
	// Makes the entry named Name current; false (and unchanged) when none is.
	UBOOL SelectMap(const TCHAR* Name);
	// Identity + 1 when both it and the next are in the catalogue, else -1.
	INT NextMapIdentity(INT Identity) const;
	// A campaign list of section "MAPS" of "MapRotation" through the global
	// configuration: KeyFormat is "MissionSP[%i]" or "MissionCoop[%i]"; the
	// list ends at the first missing key or unknown map.
	void ReadCampaign(const TCHAR* KeyFormat, TArray<FStartMap*>& Out, const TCHAR* RotationFile = TEXT("MapRotation")) const;

	FString LogosVideo, SplashScreen, SplashVideo, IntroVideo, ESRBVideo, FinalVideo, CreditsVideo;
	TArray<FStartMap*> Maps;
	TArray<FStartMap*> SinglePlayerMaps;
	TArray<FStartMap*> CoopMaps;
	INT CurrentMap = 0;
	INT MapCount = 0;
};

// The one catalogue of the program.
FStartMapList& appStartMapList();
