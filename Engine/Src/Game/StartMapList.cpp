#include "engine/Game/StartMapList.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManager.h"
#include "core/System/FileManagerArchive.h"
#include "core/System/Folders.h"
#include "core/System/PlatformTables.h"

#include <algorithm>
#include <string_view>

extern FString GStartMapExtension;

namespace
{
	// Case-folded, then exact, so that the order never depends on the file system's.
	bool FoldedLess(const FString& A, const FString& B)
	{
		const INT Folded = appStricmp(*A, *B);
		if (Folded != 0) return Folded < 0;
		return std::u16string_view(*A) < std::u16string_view(*B);
	}

	// The configuration archive serves the game's data when start-up opened one that holds files.
	FFileManagerArchive* StartMapArchive()
	{
		return GArchiveFileManager && GArchiveFileManager->NumEntries() > 0 ? GArchiveFileManager : nullptr;
	}

	// The archive's files matching Wildcard (a path relative to the program folder).
	TArray<FString> StartMapFindInArchive(const FFileManagerArchive& Archive, const FString& Wildcard)
	{
		TArray<FString> Found;
		const FString Pattern = FFileManagerArchive::NormalisePath(*Wildcard);
		for (INT i = 0; i < Archive.NumEntries(); ++i)
			if (const FFileManagerArchive::FEntry* E = Archive.EntryAt(i); E && FFileManagerArchive::MatchName(*Pattern, *E->Filename))
				Found.AddItem(E->Filename);
		return Found;
	}
}

FStartMapList::~FStartMapList()
{
	Empty();
}

void FStartMapList::Empty()
{
	for (INT i = 0; i < Maps.Num(); ++i) delete Maps(i);
	Maps.Empty();
	SinglePlayerMaps.Empty();
	CoopMaps.Empty();
	CurrentMap = 0;
	MapCount = 0;
}

INT FStartMapList::Load(const TCHAR* MapExtension, const TCHAR* ProgramFolder)
{
	if (!GFileManager) return 0;
	Empty();
	FString Ext = MapExtension ? MapExtension : TEXT("");
	if (Ext.Len() && Ext[0] != '.') Ext = FString(TEXT(".")) + Ext;
	GStartMapExtension = Ext;

	TCHAR Common[1024] = {};
	if (!appGetCommonDataFolder(Common, 1024)) return 0;
	FConfigCacheIni Cache;
	const FString GameIni = FString(Common) + TEXT("\\") + TEXT("glasshollow3.ini");
	if (GFileManager->FileSize(*GameIni) < 0) return 0;
	Cache.GetFString(TEXT("General"), TEXT("LogosVideo"), LogosVideo, *GameIni);
	Cache.GetFString(TEXT("General"), TEXT("SplashScreen"), SplashScreen, *GameIni);
	Cache.GetFString(TEXT("General"), TEXT("SplashVideo"), SplashVideo, *GameIni);
	Cache.GetFString(TEXT("General"), TEXT("IntroVideo"), IntroVideo, *GameIni);
	Cache.GetFString(TEXT("General"), TEXT("ESRBVideo"), ESRBVideo, *GameIni);
	Cache.GetFString(TEXT("General"), TEXT("FinalVideo"), FinalVideo, *GameIni);
	Cache.GetFString(TEXT("General"), TEXT("CreditsVideo"), CreditsVideo, *GameIni);

	// From the archive, paths stay relative to the program folder and every map's ini is taken as present.
	FFileManagerArchive* Archive = StartMapArchive();
	if (Archive) Cache.SetFileManagers(GFileManager, Archive);
	// One separator after the data folder: the archive matches its names exactly, where a folder would take two.
	const FString Data = (FString(Archive ? TEXT("") : (ProgramFolder ? ProgramFolder : appBaseDir())) + TEXT("..\\") + appGetPlatformDataFolder()) * TEXT("");
	TArray<FString> Found = Archive ? StartMapFindInArchive(*Archive, Data + TEXT("Maps\\*") + Ext) : GFileManager->FindFiles(*(Data + TEXT("Maps\\*") + Ext), 1, 0);
	if (Found.Num()) std::sort(&Found(0), &Found(0) + Found.Num(), FoldedLess);
	for (INT i = 0; i < Found.Num(); ++i)
	{
		// FindFiles answers names; a path in the answer keeps only its last component.
		FString File = Found(i);
		INT Slash = std::max(File.InStr(TEXT("\\"), 1), File.InStr(TEXT("/"), 1));
		if (Slash >= 0) File = File.Mid(Slash + 1);
		if (File.Len() < 4) continue;
		const FString Ini = FString::Printf(TEXT("%sMaps\\%s.ini"), *Data, *File.LeftChop(4));
		if (!Archive && GFileManager->FileSize(*Ini) < 0) continue;
		FStartMap* Map = new FStartMap;
		Map->ReadIni(&Cache, *Ini);
		Maps.AddItem(Map);
	}
	if (Maps.Num() == 0)
	{
		FStartMap* None = new FStartMap;
		None->MapName = TEXT("NoMaps!");
		None->StartMap = TEXT("NoMaps!");
		Maps.AddItem(None);
	}
	MapCount = Maps.Num();
	for (INT i = 0; i < Maps.Num(); ++i)
		(Maps(i)->Multiplayer ? CoopMaps : SinglePlayerMaps).AddItem(Maps(i));
	MapCount = Maps.Num();
	return 1;
}

FStartMap* FStartMapList::FindByName(const TCHAR* Name) const
{
	if (!Name || !*Name) return nullptr;
	for (INT i = 0; i < Maps.Num(); ++i)
		if (appStricmp(*Maps(i)->MapName, Name) == 0) return Maps(i);
	return nullptr;
}

FStartMap* FStartMapList::FindByIdentity(INT Identity) const
{
	if (Identity == -1) return nullptr;
	for (INT i = 0; i < Maps.Num(); ++i)
		if (Maps(i)->Identity == Identity) return Maps(i);
	return nullptr;
}

FStartMap* FStartMapList::GetCurrentMap() const
{
	return CurrentMap >= 0 && CurrentMap < Maps.Num() ? Maps(CurrentMap) : nullptr;
}

UBOOL FStartMapList::SelectMap(const TCHAR* Name)
{
	for (INT i = 0; Name && i < Maps.Num(); ++i)
		if (appStricmp(*Maps(i)->MapName, Name) == 0 || appStricmp(*Maps(i)->NameWithoutExtension(), Name) == 0)
		{
			CurrentMap = i;
			return 1;
		}
	return 0;
}

INT FStartMapList::NextMapIdentity(INT Identity) const
{
	if (Identity == -1 || !FindByIdentity(Identity) || !FindByIdentity(Identity + 1)) return -1;
	return Identity + 1;
}

void FStartMapList::ReadCampaign(const TCHAR* KeyFormat, TArray<FStartMap*>& Out, const TCHAR* RotationFile) const
{
	Out.Empty();
	if (!GConfig) return;
	for (INT i = 0;; ++i)
	{
		FString Name;
		if (!GConfig->GetFString(TEXT("MAPS"), *FString::Printf(KeyFormat, i), Name, RotationFile)) return;
		FStartMap* Map = FindByName(*Name);
		if (!Map) return;
		Out.AddItem(Map);
	}
}

FStartMapList& appStartMapList()
{
	static FStartMapList List;
	return List;
}
