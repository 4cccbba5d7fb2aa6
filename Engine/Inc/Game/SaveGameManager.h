// The profile and saved-game manager: creates, lists, loads, writes and
// deletes profiles (a folder each, with the profile file, the player's ini and
// the saved games), keeps each profile's list of saves newest first, and asks
// the engine, through its console commands, to save, load and start missions.
#pragma once

#include "engine/Game/Profile.h"

class FGameFlowEngine;
class FStartMapList;

constexpr QWORD SAVEGAME_ProfileBytes = 184;
constexpr QWORD SAVEGAME_ReservedBytes = 2500000;
#define SAVEGAME_QuickSaveName TEXT("QuickSave")

class FSaveGameManager
{
public:
	// ProfilesFolder: none for the common data folder's "Profiles"; Catalogue:
	// none for the program's catalogue.
	explicit FSaveGameManager(FGameFlowEngine* InEngine, const TCHAR* ProfilesFolder = nullptr, FStartMapList* InCatalogue = nullptr);

	// A profile or save name: not empty, no separator, no "..", no leading
	// dot, no quote, question mark or control character.
	static UBOOL IsValidName(const TCHAR* Name);

	FString ProfileFolder(const TCHAR* P) const;
	FString ProfileFile(const TCHAR* P) const;
	FString ProfileIni(const TCHAR* P) const;
	FString SaveFolder(const TCHAR* P) const;
	FString SaveFile(const TCHAR* P, const TCHAR* S) const;

	UBOOL CreateProfile(const TCHAR* P);
	UBOOL DeleteProfile(const TCHAR* P);
	UBOOL ProfileExists(const TCHAR* P) const;
	UBOOL LoadProfile(const TCHAR* P, FProfile& R) const;
	UBOOL SaveProfile(const TCHAR* P, const FProfile& R) const;
	UBOOL IsProfileValid(const TCHAR* P) const;
	void ListProfileFolders(TArray<FString>& Out) const;
	void ListValidProfiles(TArray<FString>& Out) const;
	UBOOL GetLastUsedProfile(FString& Out) const;

	UBOOL SaveGame(const TCHAR* P, FProfile& R, const TCHAR* S);
	UBOOL QuickSave(const TCHAR* P, FProfile& R) { return SaveGame(P, R, SAVEGAME_QuickSaveName); }
	UBOOL CoopQuickSave(const TCHAR* P, FProfile& R);
	UBOOL LoadSave(const TCHAR* P, FProfile& R, INT Index);
	UBOOL QuickLoad(const TCHAR* P, FProfile& R);
	UBOOL DeleteSave(const TCHAR* P, FProfile& R, INT Index);
	UBOOL DeleteSaveByPath(const TCHAR* P, FProfile& R, const TCHAR* Text);
	UBOOL IsSaveValid(const TCHAR* P, const FSaveRecord& Save) const;
	UBOOL StartMission(const TCHAR* P, FProfile& R, INT Index, INT Mode, INT Difficulty);
	UBOOL StartCampaign(const TCHAR* P, FProfile& R, INT Difficulty);
	UBOOL HasSpaceForProfile() const;
	UBOOL HasSpaceForSaves(INT Count) const;

	// Saves newest first by the files' write times; when the file manager
	// cannot order them all, the invalid records are dropped instead.
	void OrderSaves(const TCHAR* P, FProfile& R) const;

	// The default user ini a new profile's ini is copied from.
	FString DefaultUserIni;
	// The campaign lists' configuration file.
	FString RotationFile = TEXT("MapRotation");

private:
	void FillCampaign(FProfile& R, UBOOL Update) const;
	// The profile's ini from the default user ini.
	UBOOL MakeProfileIni(const TCHAR* P) const;
	UBOOL ExistsOrWritable(const TCHAR* P);
	UBOOL Exec(const FString& Cmd);

	FGameFlowEngine* Engine;
	FString Profiles;
	FStartMapList* Catalogue;
};
