// One map of the map and mission catalogue: its names, the player mesh and
// equipment rules, its flags and the file names derived from its name.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

class FConfigCache;

// Bits of FStartMap::MapFlags, from the tokens of the map ini's "Flag" key.
enum
{
	MAPFLAG_Menu = 0x01,
	MAPFLAG_Training = 0x02,
	MAPFLAG_FirstMap = 0x04,
	MAPFLAG_LastMap = 0x08,
	MAPFLAG_NoBriefing = 0x10,
	MAPFLAG_HasTraining = 0x20,
	MAPFLAG_TravelItemsToNextMap = 0x40,
};

class FStartMap
{
public:
	FStartMap() = default;
	virtual ~FStartMap() = default;
	// Section "General" (and "BRIEFING" for the image) of the map ini at Path; 1.
	virtual INT ReadIni(FConfigCache* Cache, const TCHAR* Path);

	FString GetMapName() const { return MapName; }
	FString GetLocalizationFile() const { return LocalizationFile; }

	// Folder of the map's data: Folder with UseOwnFolder, else the program's data folder.
	FString GetBaseFolder() const;
	FString GetLocalizationFolder() const;
	FString GetMapLocalizationFile(UBOOL WithFolder) const;
	FString GetCommonLocalizationFile(UBOOL WithFolder) const;
	FString GetMapPackage(UBOOL WithFolder) const;
	FString GetScreensFolder() const;
	FString GetVideosFolder() const;
	FString GetLoadingPictureName() const;
	// Suffix one of "_loading.bik", "_prebriefing.bik", "_intro.bik", "_outro.bik".
	FString GetMapVideo(const TCHAR* Suffix, UBOOL WithFolder) const;
	FString GetMapIni() const;
	FString GetTextureStreamFile(UBOOL WithFolder) const;
	FString GetStaticMeshStreamFile(UBOOL WithFolder) const;

	// The map's name with its map file extension cut off.
	FString NameWithoutExtension() const;

	FString MapName;
	FString StartMap;
	FString CorvinMesh;
	INT PushBufferByteSize = 0x200000;
	INT NumDynamicVertexBuffers = 15;
	UBOOL MasterMap = 0;
	INT Identity = -1;
	UBOOL Multiplayer = 0;
	DWORD UseOwnFolder = 0;
	FString Folder;
	FString LocalizationFile;
	FString MapIcon;
	FString MapImage;
	UBOOL UseCustomEquipment = 0;
	UBOOL UseCustomCharacter = 0;
	BYTE MapFlags = 0;

	// Allocated with the tag "FStartMap".
	static void* operator new(size_t Size);
	static void operator delete(void* Ptr);
};

// The MapFlags bits of a "Flag" value: tokens split at "|", compared ignoring
// case and surrounding blanks; unknown tokens are ignored.
BYTE appParseMapFlags(const TCHAR* Text);
// The map file extension the catalogue was loaded with (with its dot; empty before a load).
const TCHAR* appCatalogueMapExtension();
// The program's data folder: the program's folder, "..\" and the platform's data folder.
FString appGameDataFolder();
