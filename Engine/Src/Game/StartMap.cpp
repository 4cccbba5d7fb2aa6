#include "engine/Game/StartMap.h"

#include "engine/Game/MapNames.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/Malloc.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManager.h"
#include "core/System/Folders.h"
#include "core/System/Localization.h"
#include "core/System/PlatformTables.h"

namespace
{
	struct FFlagToken
	{
		const TCHAR* Token;
		BYTE Bit;
	};
	const FFlagToken FlagTokens[] = {
		{TEXT("Menu"), MAPFLAG_Menu},
		{TEXT("Training"), MAPFLAG_Training},
		{TEXT("FirstMap"), MAPFLAG_FirstMap},
		{TEXT("LastMap"), MAPFLAG_LastMap},
		{TEXT("NoBriefing"), MAPFLAG_NoBriefing},
		{TEXT("HasTraining"), MAPFLAG_HasTraining},
		{TEXT("TravelItemsToNextMap"), MAPFLAG_TravelItemsToNextMap},
	};

	FString Trimmed(const FString& S)
	{
		INT Start = 0, End = S.Len();
		while (Start < End && appIsSpace(S[Start])) ++Start;
		while (End > Start && appIsSpace(S[End - 1])) --End;
		return S.Mid(Start, End - Start);
	}
}

// The map file extension of the catalogue's last Load; ".vtm" is always cut.
FString GStartMapExtension;

const TCHAR* appCatalogueMapExtension()
{
	return *GStartMapExtension;
}

BYTE appParseMapFlags(const TCHAR* Text)
{
	BYTE Flags = 0;
	FString Rest = Text ? Text : TEXT("");
	while (Rest.Len())
	{
		FString Piece;
		const INT Bar = Rest.InStr(TEXT("|"));
		if (Bar < 0)
		{
			Piece = Rest;
			Rest = FString();
		}
		else
		{
			Piece = Rest.Left(Bar);
			Rest = Rest.Mid(Bar + 1);
		}
		Piece = Trimmed(Piece);
		for (const FFlagToken& T : FlagTokens)
			if (appStricmp(*Piece, T.Token) == 0) Flags |= T.Bit;
	}
	return Flags;
}

FString appGameDataFolder()
{
	// The data folder ends with its separator; the program folder with its own,
	// so the text holds "..\" between them as the data layout expects.
	return FString(appBaseDir()) + TEXT("..\\") + appGetPlatformDataFolder() + TEXT("\\");
}

INT FStartMap::ReadIni(FConfigCache* Cache, const TCHAR* Path)
{
	if (!Cache) return 1;
	Cache->GetFString(TEXT("General"), TEXT("MapName"), MapName, Path);
	Cache->GetFString(TEXT("General"), TEXT("StartMap"), StartMap, Path);
	Cache->GetFString(TEXT("General"), TEXT("CorvinMesh"), CorvinMesh, Path);
	Cache->GetBool(TEXT("General"), TEXT("MasterMap"), MasterMap, Path);
	Cache->GetInt(TEXT("General"), TEXT("PushBufferByteSize"), PushBufferByteSize, Path);
	Cache->GetInt(TEXT("General"), TEXT("NumDynamicVertexBuffers"), NumDynamicVertexBuffers, Path);
	Cache->GetInt(TEXT("General"), TEXT("Identity"), Identity, Path);
	Cache->GetBool(TEXT("General"), TEXT("Multiplayer"), Multiplayer, Path);
	Cache->GetBool(TEXT("General"), TEXT("UseCustomEquipment"), UseCustomEquipment, Path);
	Cache->GetBool(TEXT("General"), TEXT("UseCustomCharacter"), UseCustomCharacter, Path);
	Cache->GetFString(TEXT("General"), TEXT("LocalizationFile"), LocalizationFile, Path);
	Cache->GetFString(TEXT("General"), TEXT("MapIcon"), MapIcon, Path);
	Cache->GetFString(TEXT("BRIEFING"), TEXT("MapImage"), MapImage, Path);
	MapFlags = 0;
	FString Flag;
	if (Cache->GetFString(TEXT("General"), TEXT("Flag"), Flag, Path)) MapFlags = appParseMapFlags(*Flag);
	return 1;
}

FString FStartMap::NameWithoutExtension() const
{
	return appMapNameWithoutExtension(*MapName, *GStartMapExtension);
}

FString FStartMap::GetBaseFolder() const
{
	return UseOwnFolder ? Folder : appGameDataFolder();
}

FString FStartMap::GetLocalizationFolder() const
{
	return GetBaseFolder() + TEXT("LMaps\\") + MapName + TEXT("\\");
}

FString FStartMap::GetMapLocalizationFile(UBOOL WithFolder) const
{
	return FString::Printf(TEXT("%s%s.lin"), WithFolder ? *GetLocalizationFolder() : TEXT(""), *MapName);
}

FString FStartMap::GetCommonLocalizationFile(UBOOL WithFolder) const
{
	if (!WithFolder) return FString(TEXT("common.lin"));
	if (!UseOwnFolder) return FString::Printf(TEXT("%scommon.lin"), *(GetBaseFolder() + TEXT("LMaps\\")));
	const FString Own = FString::Printf(TEXT("%scommon.lin"), *GetLocalizationFolder());
	if (GFileManager && GFileManager->FileSize(*Own) >= 0) return Own;
	return FString::Printf(TEXT("%scommon.lin"), *(FString(appBaseDir()) + TEXT("LMaps\\")));
}

FString FStartMap::GetMapPackage(UBOOL WithFolder) const
{
	return (WithFolder ? GetBaseFolder() + TEXT("Maps\\") : FString()) + MapName + TEXT(".vtm");
}

FString FStartMap::GetScreensFolder() const
{
	return GetBaseFolder() + TEXT("Screens\\") + appGetLanguage() + TEXT("\\");
}

FString FStartMap::GetVideosFolder() const
{
	return GetBaseFolder() + TEXT("Videos\\");
}

FString FStartMap::GetLoadingPictureName() const
{
	return MapName + TEXT("_loading");
}

FString FStartMap::GetMapVideo(const TCHAR* Suffix, UBOOL WithFolder) const
{
	return FString::Printf(TEXT("%s%s%s"), WithFolder ? *GetVideosFolder() : TEXT(""), *MapName, Suffix);
}

FString FStartMap::GetMapIni() const
{
	if (UseOwnFolder) return FString::Printf(TEXT("%sMaps\\%s.ini"), *Folder, *NameWithoutExtension());
	return FString::Printf(TEXT("%sMaps\\%s.ini"), *appGameDataFolder(), *NameWithoutExtension());
}

FString FStartMap::GetTextureStreamFile(UBOOL WithFolder) const
{
	return FString::Printf(TEXT("%s%s_tex.bin"), WithFolder ? *GetLocalizationFolder() : TEXT(""), *NameWithoutExtension());
}

FString FStartMap::GetStaticMeshStreamFile(UBOOL WithFolder) const
{
	return FString::Printf(TEXT("%s%s_sm.bin"), WithFolder ? *GetLocalizationFolder() : TEXT(""), *NameWithoutExtension());
}

void* FStartMap::operator new(size_t Size)
{
	return appMalloc(Size, TEXT("FStartMap"));
}

void FStartMap::operator delete(void* Ptr)
{
	appFree(Ptr);
}
