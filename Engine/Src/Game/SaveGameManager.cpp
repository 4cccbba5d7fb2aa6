/*
 * Keeps player profiles and their saves on disk, and turns saving, loading and mission starts into
 * text commands for the game engine. Each profile has a folder of its own with a data file, an ini
 * and a folder for saves. The caller holds the FProfile in use; the methods change it in memory
 * and write it out through SaveProfile. Loading a profile also brings its mission lists up to date
 * with the catalogue and drops save records that no longer hold good.
 */
#include "engine/Game/SaveGameManager.h"

#include "engine/Game/GameFlow.h"
#include "engine/Game/GameFlowEngine.h"
#include "engine/Game/MapNames.h"
#include "engine/Game/SaveFileNames.h"
#include "engine/Game/StartMapList.h"

#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/System/FileManager.h"
#include "core/System/FileManagerArchive.h"
#include "core/System/Folders.h"
#include "core/System/IniSeeding.h"
#include "core/System/TextFiles.h"

#include <memory>

namespace
{
	FString SaveSubfolder()
	{
		return GSys && GSys->SavePath.Len() ? GSys->SavePath : FString(TEXT("Save"));
	}

	// A path goes into a command between quotes, and in a travel command a '?'
	// begins the URL's options: a path holding either is never sent, so that no
	// name read from a profile record can change the command.
	UBOOL AppendQuoted(FString& Cmd, const FString& Path)
	{
		if (Path.InStr(TEXT("\"")) >= 0 || Path.InStr(TEXT("?")) >= 0) return 0;
		Cmd += FString(TEXT("\"")) + Path + TEXT("\"");
		return 1;
	}

	// The space is reserved for a new save only: an existing one already holds
	// it, and truncating it here would lose it if the engine's save then failed.
	// Created tells whether this call made the file.
	UBOOL ReserveSaveFile(const FString& File, UBOOL& Created)
	{
		Created = 0;
		if (GFileManager->FileSize(*File) >= 0) return 1;
		std::unique_ptr<FArchive> Writer(GFileManager->CreateFileWriter(*File, FILEWRITE_Atomic));
		if (!Writer) return 0;
		Created = 1;
		// One byte written at the last offset gives the file its full size: for 100 reserved bytes
		// the seek would go to 99.
		Writer->Seek(static_cast<INT>(SAVEGAME_ReservedBytes - 1));
		BYTE Zero = 0;
		Writer->Serialize(&Zero, 1);
		if (Writer->Close()) return 1;
		GFileManager->Delete(*File, 0, 1);
		return 0;
	}

	FString CurrentMapName(FGameFlowEngine* Engine)
	{
		FString Map = Engine ? Engine->GetCurrentMapText() : TEXT("");
		// Each cut keeps only what stands before the mark, so the order of the two does not
		// matter: "Harbor.vtm#Start?Mode=1" becomes "Harbor.vtm#Start", then "Harbor.vtm", and
		// "Harbor" once the extension is off.
		for (const TCHAR* Stop : {TEXT("?"), TEXT("#")})
		{
			const INT At = Map.InStr(Stop);
			if (At >= 0) Map = Map.Left(At);
		}
		return appMapNameWithoutExtension(*Map, appCatalogueMapExtension());
	}
}

// The engine and a given catalogue are kept as pointers, so both must outlive the manager. A null
// engine is allowed: commands then fail, while the profile files can still be handled.
FSaveGameManager::FSaveGameManager(FGameFlowEngine* InEngine, const TCHAR* ProfilesFolder, FStartMapList* InCatalogue)
	: DefaultUserIni(appGetDefaultUserIniName()), Engine(InEngine), Catalogue(InCatalogue ? InCatalogue : &appStartMapList())
{
	if (ProfilesFolder)
		Profiles = ProfilesFolder;
	else
		Profiles = appProfilesFolder();
}

// Stricter than a plain name because the name ends up inside a quoted command as well as a path: a
// quote would end the argument early and a '?' would begin travel options.
UBOOL FSaveGameManager::IsValidName(const TCHAR* Name)
{
	if (!appIsPlainName(Name)) return 0;
	for (const TCHAR* At = Name; *At; ++At)
		if (*At == '"' || *At == '?' || *At < 32 || *At == 127) return 0;
	return 1;
}

// A null or empty name gives the folder that holds all profiles, so anything that creates or
// deletes must check the name first.
FString FSaveGameManager::ProfileFolder(const TCHAR* P) const
{
	return P && *P ? Profiles + TEXT("\\") + P : Profiles;
}

// For the profile "Player1" this is Player1\Player1.dat below the profiles folder; the ini follows
// the same pattern.
FString FSaveGameManager::ProfileFile(const TCHAR* P) const
{
	return FString::Printf(TEXT("%s\\%s.dat"), *ProfileFolder(P), P ? P : TEXT(""));
}

FString FSaveGameManager::ProfileIni(const TCHAR* P) const
{
	return FString::Printf(TEXT("%s\\%s.ini"), *ProfileFolder(P), P ? P : TEXT(""));
}

FString FSaveGameManager::SaveFolder(const TCHAR* P) const
{
	return P && *P ? ProfileFolder(P) + TEXT("\\") + SaveSubfolder() : Profiles;
}

FString FSaveGameManager::SaveFile(const TCHAR* P, const TCHAR* S) const
{
	return S && *S ? SaveFolder(P) + TEXT("\\") + S + TEXT(".sav") : SaveFolder(P);
}

// Adds the rotation's maps to the solo and co-op lists. With Update set, a position already filled
// by a map the catalogue knows is left alone: with two such entries and three maps in the
// rotation, only the third map is added.
void FSaveGameManager::FillCampaign(FProfile& R, UBOOL Update) const
{
	for (INT Coop = 0; Coop < 2; ++Coop)
	{
		TArray<FStartMap*> Maps;
		Catalogue->ReadCampaign(Coop ? TEXT("MissionCoop[%i]") : TEXT("MissionSP[%i]"), Maps, *RotationFile);
		TArray<FProfileMission>& Missions = Coop ? R.CoopMissions : R.SoloMissions;
		TArray<FMissionRecord>& Progress = Coop ? R.CoopProgress : R.SoloProgress;
		for (INT i = 0; i < Maps.Num(); ++i)
		{
			// An existing profile keeps its entries; a map new to the rotation joins at the end.
			if (Update && i < Missions.Num() && Catalogue->FindByIdentity(Missions(i).MapIdentity)) continue;
			FProfileMission M;
			M.MapIdentity = Maps(i)->Identity;
			// Co-op maps are open from the start; solo maps begin locked, and StartCampaign opens
			// the first.
			M.Unlocked = Coop ? 1 : 0;
			Missions.AddItem(M);
			// Added in step with the mission, since a mission's index is also the index of its
			// progress record.
			Progress.AddItem(FMissionRecord());
		}
	}
}

UBOOL FSaveGameManager::MakeProfileIni(const TCHAR* P) const
{
	// A default user ini packed in the configuration archive is read from there as text.
	if (GArchiveFileManager && GArchiveFileManager->FindEntry(*DefaultUserIni))
	{
		FString Text;
		return appLoadFileToString(Text, *DefaultUserIni, GArchiveFileManager) && appSaveStringToFile(Text, *ProfileIni(P), GFileManager);
	}
	return GFileManager->Copy(*ProfileIni(P), *DefaultUserIni, 1, 1) == COPY_OK;
}

// Folders come first, then the ini, then the data file; if either file fails, the profile folder
// is removed again so that no half-made profile is left. An existing profile of the same name is
// not looked for and would get a fresh data file, so a caller who means to keep it has to ask
// ProfileExists beforehand.
UBOOL FSaveGameManager::CreateProfile(const TCHAR* P)
{
	if (!GFileManager || !IsValidName(P)) return 0;
	if (!GFileManager->MakeDirectory(*ProfileFolder(P), 1) || !GFileManager->MakeDirectory(*SaveFolder(P), 1)) return 0;
	if (!MakeProfileIni(P))
	{
		GFileManager->DeleteDirectory(*ProfileFolder(P), 0, 1);
		return 0;
	}
	FProfile R;
	FillCampaign(R, 0);
	// Needed before the save: with another version Serialize would write the version and nothing
	// after it.
	R.Version = PROFILE_Version;
	if (!SaveProfile(P, R))
	{
		GFileManager->DeleteDirectory(*ProfileFolder(P), 0, 1);
		return 0;
	}
	return 1;
}

UBOOL FSaveGameManager::DeleteProfile(const TCHAR* P)
{
	// Only a named profile's own folder: an empty or unsafe name never reaches the profiles folder itself.
	if (!GFileManager || !IsValidName(P)) return 0;
	return GFileManager->DeleteDirectory(*ProfileFolder(P), 1, 1);
}

UBOOL FSaveGameManager::ProfileExists(const TCHAR* P) const
{
	if (!GFileManager || !IsValidName(P)) return 0;
	// Greater than zero rather than not negative, so an empty file counts as missing too. Both
	// files are required.
	return GFileManager->FileSize(*ProfileFile(P)) > 0 && GFileManager->FileSize(*ProfileIni(P)) > 0;
}

UBOOL FSaveGameManager::LoadProfile(const TCHAR* P, FProfile& R) const
{
	if (!ProfileExists(P)) return 0;
	std::unique_ptr<FArchive> Reader(GFileManager->CreateFileReader(*ProfileFile(P)));
	if (!Reader) return 0;
	R.Reset();
	R.Serialize(*Reader);
	const UBOOL Failed = Reader->IsError() || !Reader->Close();
	// The version is tested separately because Serialize just returns on a foreign one without
	// raising an archive error. R is cleared either way, so a failed load leaves no partial data
	// behind.
	if (Failed || R.Version != PROFILE_Version)
	{
		R.Reset();
		return 0;
	}
	// The maps added here and the saves dropped below change R only; the file keeps its old
	// content until the next SaveProfile.
	FillCampaign(R, 1);
	// Runs backwards because removing an entry moves the later ones down, and a forward loop would
	// skip the one after it.
	for (INT i = R.Saves.Num() - 1; i >= 0; --i)
		if (!IsSaveValid(P, R.Saves(i))) R.Saves.Remove(i);
	return 1;
}

UBOOL FSaveGameManager::SaveProfile(const TCHAR* P, const FProfile& R) const
{
	if (!GFileManager || !IsValidName(P)) return 0;
	GFileManager->MakeDirectory(*ProfileFolder(P), 1);
	// Written beside the old file and put in its place only once it is whole on the disk.
	std::unique_ptr<FArchive> Writer(GFileManager->CreateFileWriter(*ProfileFile(P), FILEWRITE_Atomic | FILEWRITE_EvenIfReadOnly));
	if (!Writer) return 0;
	// Serialize works in both directions and so is not const; the copy lets R stay const.
	FProfile Copy = R;
	Copy.Serialize(*Writer);
	return Writer->Close();
}

// Loads the whole profile into a throwaway record, so listing the valid profiles reads the data
// file of each one that exists.
UBOOL FSaveGameManager::IsProfileValid(const TCHAR* P) const
{
	FProfile R;
	return LoadProfile(P, R);
}

void FSaveGameManager::ListProfileFolders(TArray<FString>& Out) const
{
	Out.Empty();
	if (!GFileManager) return;
	Out = GFileManager->FindFiles(*(Profiles + TEXT("\\*")), 0, 1);
}

void FSaveGameManager::ListValidProfiles(TArray<FString>& Out) const
{
	TArray<FString> Folders;
	ListProfileFolders(Folders);
	Out.Empty();
	for (INT i = 0; i < Folders.Num(); ++i)
		if (IsProfileValid(*Folders(i))) Out.AddItem(Folders(i));
}

UBOOL FSaveGameManager::GetLastUsedProfile(FString& Out) const
{
	TArray<FString> Valid;
	ListValidProfiles(Valid);
	if (Valid.Num() == 0) return 0;
	TArray<FString> Files;
	for (INT i = 0; i < Valid.Num(); ++i) Files.AddItem(ProfileFile(*Valid(i)));
	// Files was filled in the order of Valid, so the index fits both; an index out of range falls
	// back to the first profile. Without a file manager the valid list is empty, and the return
	// above has already been taken.
	const INT Newest = GFileManager->GetNewestFile(Files, 1);
	Out = Valid(Newest >= 0 && Newest < Valid.Num() ? Newest : 0);
	return 1;
}

// A record holds good only if its name is valid, its path is a file and not a folder, the
// catalogue knows its map and its difficulty lies between 1 and 3.
UBOOL FSaveGameManager::IsSaveValid(const TCHAR* P, const FSaveRecord& Save) const
{
	if (!GFileManager || !IsValidName(*Save.Name)) return 0;
	UBOOL IsFolder = 0;
	if (!GFileManager->FileExists(*SaveFile(P, *Save.Name), &IsFolder) || IsFolder) return 0;
	return Catalogue->FindByIdentity(Save.MapIdentity) && Save.Difficulty >= 1 && Save.Difficulty <= 3;
}

// Takes the order of the records from the times of their files. Paths runs parallel to R.Saves, so
// finding a sorted path in it also finds the record: records A and B with files sorted as B, A end
// up as B, A. If the sort fails or the counts do not agree, the old order stays and only invalid
// records are removed.
void FSaveGameManager::OrderSaves(const TCHAR* P, FProfile& R) const
{
	TArray<FString> Paths, Ordered;
	for (INT i = 0; i < R.Saves.Num(); ++i) Paths.AddItem(SaveFile(P, *R.Saves(i).Name));
	if (GFileManager && GFileManager->SortFilesByTime(Paths, Ordered) && Ordered.Num() == R.Saves.Num())
	{
		TArray<FSaveRecord> Sorted;
		for (INT j = 0; j < Ordered.Num(); ++j)
			for (INT i = 0; i < Paths.Num(); ++i)
				if (appStricmp(*Paths(i), *Ordered(j)) == 0)
				{
					Sorted.AddItem(R.Saves(i));
					break;
				}
		if (Sorted.Num() == R.Saves.Num())
		{
			R.Saves = Sorted;
			return;
		}
	}
	for (INT i = R.Saves.Num() - 1; i >= 0; --i)
		if (!IsSaveValid(P, R.Saves(i))) R.Saves.Remove(i);
}

// Does more than ask: a profile that does not exist gets a fresh data file on the spot. An invalid
// name fails in both calls and gives 0, and the two save methods rely on this as their check of P.
UBOOL FSaveGameManager::ExistsOrWritable(const TCHAR* P)
{
	if (ProfileExists(P)) return 1;
	FProfile Fresh;
	Fresh.Version = PROFILE_Version;
	FillCampaign(Fresh, 0);
	return SaveProfile(P, Fresh);
}

UBOOL FSaveGameManager::Exec(const FString& Cmd)
{
	return Engine && Engine->ExecFlowCommand(*Cmd);
}

// The file is reserved first, then the engine writes it, and only after that does R get its
// record, so a refused command leaves the list of saves unchanged.
UBOOL FSaveGameManager::SaveGame(const TCHAR* P, FProfile& R, const TCHAR* S)
{
	if (!Engine || Engine->IsFlowMenuLevel() || !GFileManager || !IsValidName(S) || !ExistsOrWritable(P)) return 0;
	const FString File = SaveFile(P, S);
	GFileManager->MakeDirectory(*SaveFolder(P), 1);
	UBOOL Reserved = 0;
	if (!ReserveSaveFile(File, Reserved)) return 0;
	// A save the engine refuses is no save: neither its record nor the space reserved for it stays.
	FString Cmd(TEXT("SAVEGAME FILENAME="));
	if (!AppendQuoted(Cmd, File) || !Exec(Cmd))
	{
		if (Reserved) GFileManager->Delete(*File, 0, 1);
		return 0;
	}
	// Saving again under a name replaces its record instead of adding a second one; as case is
	// ignored, "slot1" replaces "Slot1".
	const INT Old = R.FindSave(S);
	if (Old >= 0) R.Saves.Remove(Old);
	FSaveRecord Record;
	Record.Name = S;
	const FStartMap* Map = Catalogue->FindByName(*CurrentMapName(Engine));
	// The identity is kept in one byte, so catalogue identities have to stay within 0 to 255 to be
	// found again. A map the catalogue does not know is stored as 0.
	Record.MapIdentity = static_cast<BYTE>(Map ? Map->Identity & 0xFF : 0);
	Record.Difficulty = static_cast<BYTE>(Engine->GetMissionDifficulty());
	R.Saves.AddItem(Record);
	OrderSaves(P, R);
	// The save itself is already on disk here; a 0 from this call means that the profile's data
	// file was not written.
	return SaveProfile(P, R);
}

// Leaves R alone and adds no record, so this save does not show up among the profile's own. One
// fixed name for each side, host and client, means that a new quick save takes the place of the
// last.
UBOOL FSaveGameManager::CoopQuickSave(const TCHAR* P, FProfile& R)
{
	(void)R;
	if (!Engine || Engine->IsFlowMenuLevel() || !GFileManager || !ExistsOrWritable(P)) return 0;
	const FString Cache = appCacheSaveFolder();
	// The cache folder text carries no separator at its end: without one the
	// file would sit beside the cache folder, where the engine takes no save.
	const FString File = Cache + TEXT("\\") + FString::Printf(TEXT("CoopQuickSave%s"), Engine->IsSessionMasterStation() ? TEXT("Host") : TEXT("Client")) + TEXT(".sav");
	GFileManager->MakeDirectory(*Cache, 1);
	UBOOL Reserved = 0;
	if (!ReserveSaveFile(File, Reserved)) return 0;
	FString Cmd(TEXT("SAVEGAME COOPFRIENDLY=1 FILENAME="));
	if (AppendQuoted(Cmd, File) && Exec(Cmd)) return 1;
	if (Reserved) GFileManager->Delete(*File, 0, 1);
	return 0;
}

UBOOL FSaveGameManager::LoadSave(const TCHAR* P, FProfile& R, INT Index)
{
	if (Index < 0 || Index >= R.Saves.Num() || !IsSaveValid(P, R.Saves(Index))) return 0;
	const FStartMap* Map = Catalogue->FindByIdentity(R.Saves(Index).MapIdentity);
	if (!Map || Map->MapName.IsEmpty()) return 0;
	const FString File = SaveFile(P, *R.Saves(Index).Name);
	// A save of the map now running is loaded in place; for another map the engine has to travel
	// there and take the save along. The names are compared without extension or options, ignoring
	// case.
	FString Cmd = appStricmp(*Map->NameWithoutExtension(), *CurrentMapName(Engine)) == 0 ? FString(TEXT("LOADGAME FILENAME="))
		: FString::Printf(TEXT("TRAVEL MAPNAME=%s SAVEGAME="), *Map->MapName);
	if (!AppendQuoted(Cmd, File)) return 0;
	Exec(Cmd);
	// Tells that the save was valid and its command was issued, not whether the engine carried it
	// out.
	return 1;
}

UBOOL FSaveGameManager::QuickLoad(const TCHAR* P, FProfile& R)
{
	const INT Index = R.FindSave(SAVEGAME_QuickSaveName);
	return Index >= 0 && LoadSave(P, R, Index);
}

UBOOL FSaveGameManager::DeleteSave(const TCHAR* P, FProfile& R, INT Index)
{
	if (!GFileManager || Index < 0 || Index >= R.Saves.Num() || !IsSaveValid(P, R.Saves(Index))) return 0;
	// The file goes before the record: if it cannot be deleted, the record stays and the save is
	// still listed.
	if (!GFileManager->Delete(*SaveFile(P, *R.Saves(Index).Name), 0, 1)) return 0;
	R.Saves.Remove(Index);
	OrderSaves(P, R);
	return SaveProfile(P, R);
}

// Accepts a bare name or a full path, with or without the extension. "X\slot1.sav" is cut to
// "X\slot1" and split into the folder "X" and the name "slot1"; a bare "slot1" leaves the folder
// empty and is looked for in the profile's save folder.
UBOOL FSaveGameManager::DeleteSaveByPath(const TCHAR* P, FProfile& R, const TCHAR* Text)
{
	FString Path = Text ? Text : TEXT("");
	const INT Ext = Path.InStr(TEXT(".sav"), 1);
	if (Ext >= 0) Path = Path.Left(Ext);
	while (Path.Len() && (Path[Path.Len() - 1] == '\\' || Path[Path.Len() - 1] == '/')) Path = Path.LeftChop(1);
	FString Folder, Name = Path;
	const INT Slash = Path.InStr(TEXT("\\"), 1);
	if (Slash >= 0)
	{
		Folder = Path.Left(Slash);
		Name = Path.Mid(Slash + 1);
	}
	// Only a save of this profile: a folder must be the profile's own save folder.
	if (!IsValidName(*Name)) return 0;
	if (Folder.Len() && appStricmp(*Folder, *SaveFolder(P)) != 0) return 0;
	const INT Index = R.FindSave(*Name);
	// A missing record is no obstacle: a file that R does not list is deleted all the same.
	if (Index >= 0) R.Saves.Remove(Index);
	if (GFileManager && !GFileManager->Delete(*SaveFile(P, *Name), 0, 1)) return 0;
	OrderSaves(P, R);
	return SaveProfile(P, R);
}

UBOOL FSaveGameManager::StartMission(const TCHAR* P, FProfile& R, INT Index, INT Mode, INT Difficulty)
{
	if (Index < 0 || Index >= R.SoloMissions.Num()) return 0;
	const FStartMap* Map = Catalogue->FindByIdentity(R.SoloMissions(Index).MapIdentity);
	if (!Map) return 0;
	SaveProfile(P, R);
	// The options are strung onto the map name: for the map "Harbor", mode 1 and difficulty 2 the
	// command reads "TRAVEL MAPNAME=Harbor?MISSIONMODE=1?MISSIONDIFF=2".
	return Exec(FString::Printf(TEXT("TRAVEL MAPNAME=%s"), *Map->MapName) + FString::Printf(TEXT("?MISSIONMODE=%i"), Mode)
		+ FString::Printf(TEXT("?MISSIONDIFF=%i"), Difficulty));
}

UBOOL FSaveGameManager::StartCampaign(const TCHAR* P, FProfile& R, INT Difficulty)
{
	if (R.SoloMissions.Num() == 0) return 0;
	const FStartMap* Map = Catalogue->FindByIdentity(R.SoloMissions(0).MapIdentity);
	if (!Map) return 0;
	// Opened before the save below, so that the unlocked first mission reaches the data file.
	R.SoloMissions(0).Unlocked = 1;
	SaveProfile(P, R);
	const FString Cmd = FString::Printf(TEXT("TRAVEL MAPNAME=%s"), *Map->MapName) + FString::Printf(TEXT("?MISSIONMODE=%i"), 1)
		+ FString::Printf(TEXT("?MISSIONDIFF=%i"), Difficulty);
	if (!GEngineGameFlow) return 0;
	// The travel command goes along as the text of the intro event instead of through Exec, so
	// this path needs the global game flow and not the Engine pointer.
	GEngineGameFlow->OnEvent(GAMEFLOW_CampaignIntro, *Cmd);
	return 1;
}

UBOOL FSaveGameManager::HasSpaceForProfile() const
{
	QWORD Free = 0;
	return GFileManager && GFileManager->HasFreeSpace(SAVEGAME_ProfileBytes, Free);
}

UBOOL FSaveGameManager::HasSpaceForSaves(INT Count) const
{
	QWORD Free = 0;
	// The count is widened before the multiplication, so a large one is not worked out in 32 bits.
	// Negative counts must be refused first, as -1 would turn into the largest 64-bit value.
	return GFileManager && Count >= 0 && GFileManager->HasFreeSpace(QWORD(Count) * SAVEGAME_ReservedBytes, Free);
}
