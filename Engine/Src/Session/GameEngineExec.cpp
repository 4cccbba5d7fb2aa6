// The game engine's console commands: map changes, saves and loads are
// recorded as requests for the next tick; everything else falls through to
// the level, the game rules actor's script and the base engine.
#include "engine/Session/GameEngine.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Session/EngineLevel.h"
#include "engine/Session/EngineServices.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/MapNames.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/CoreClasses.h"
#include "core/System/FileManager.h"

namespace
{
	const TCHAR* SaveFolder()
	{
		return GSys && GSys->SavePath.Len() ? *GSys->SavePath : TEXT("..\\Save");
	}

	// A save name from a command: a plain file name, no folder, no "..", no drive, no leading dot.
	UBOOL IsPlainSaveName(const TCHAR* Name)
	{
		if (!Name || !*Name || Name[0] == '.') return 0;
		for (const TCHAR* C = Name; *C; ++C)
			if (*C == '/' || *C == '\\' || *C == ':' || *C < 32) return 0;
		return 1;
	}

	// The save folder's file for a plain save name, with the save extension.
	FString SavePathFor(const TCHAR* Name)
	{
		FString Path = FString::Printf(TEXT("%s\\%s"), SaveFolder(), Name);
		const INT Length = appStrlen(Name);
		if (Length < 4 || appStricmp(Name + Length - 4, TEXT(".sav")) != 0) Path += TEXT(".sav");
		return Path;
	}

	void MakeSaveFolder()
	{
		if (GFileManager) GFileManager->MakeDirectory(SaveFolder(), 1);
	}
}

UBOOL UGameEngine::PlayersAllow(UBOOL Saving)
{
	if (!GLevel) return 1;
	for (INT i = 0; i < GLevel->NumPlayerControllers(); ++i)
		if (FEngineController* C = appInterfaceOf<FEngineController>(GLevel->GetPlayerController(i)))
			if (!(Saving ? C->CanSaveGame() : C->CanLoadGame())) return 0;
	return 1;
}

FString UGameEngine::NumberedSaveName(const TCHAR* MapText, INT Slot)
{
	// The map's own name only: a folder in the map text never leads the save out of the save folder.
	const TCHAR* Base = MapText ? MapText : TEXT("");
	for (const TCHAR* C = Base; *C; ++C)
		if (*C == '\\' || *C == '/' || *C == ':') Base = C + 1;
	FString Map = appMapNameWithoutExtension(Base, *FURL::DefaultMapExtension);
	const INT Dot = Map.InStr(TEXT("."));
	if (Dot >= 0) Map = Map.Left(Dot);
	return FString::Printf(TEXT("%s_%d.sav"), *Map, Slot);
}

FString UGameEngine::SaveFileFor(const TCHAR* Cmd, UBOOL& IsAuto, UBOOL& Refused)
{
	IsAuto = 0;
	Refused = 0;
	MakeSaveFolder();
	FString Name;
	if (!appParseString(Cmd, TEXT("FILENAME="), Name))
	{
		const INT Slot = appEngineServices().Network->GetLocalPlayerSlot();
		return FString::Printf(TEXT("%s\\%s"), SaveFolder(), *NumberedSaveName(GLevel ? GLevel->GetMapName() : TEXT(""), Slot));
	}
	if (appStricmp(*Name, TEXT("AUTO")) == 0)
	{
		IsAuto = 1;
		return FString::Printf(TEXT("%s\\AutoSave.sav"), SaveFolder());
	}
	if (!IsPlainSaveName(*Name))
	{
		Refused = 1;
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Save name '%s' refused: a save is named without a folder"), *Name);
		return FString();
	}
	return SavePathFor(*Name);
}

UBOOL UGameEngine::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	const TCHAR* Str = Cmd;
	UViewport* First = FirstViewport();
	FGameFlowBase* Flow = GEngineGameFlow;
	if (appParseCommand(&Str, TEXT("OPEN")))
	{
		if (!First) return 1;
		if (Flow && Flow->HasFileManager()) Flow->OnEvent(0, Cmd);
		SetPendingTravel(First, Str, 0, TRAVEL_Partial, TEXT(""));
		return 1;
	}
	if (appParseCommand(&Str, TEXT("TRAVEL")))
	{
		FString Map;
		if (!First || !appParseString(Str, TEXT("MAPNAME="), Map)) return 1;
		UBOOL Items = 0;
		appParseBool(Str, TEXT("ITEMS="), Items);
		FString Save;
		appParseString(Str, TEXT("SAVEGAME="), Save);
		if (Save.Len())
		{
			if (!IsPlainSaveName(*Save))
			{
				if (GLog) GLog->Logf(NAME_Warning, TEXT("Save name '%s' refused: a save is named without a folder"), *Save);
				return 1;
			}
			Save = SavePathFor(*Save);
		}
		if (Flow && Flow->HasFileManager()) Flow->OnEvent(0, Cmd);
		SetPendingTravel(First, *Map, Items, TRAVEL_Absolute, *Save);
		return 1;
	}
	const UBOOL Saving = appParseCommand(&Str, TEXT("SAVEGAME"));
	if (Saving || appParseCommand(&Str, TEXT("LOADGAME")))
	{
		UBOOL CoopFriendly = 0;
		appParseBool(Str, TEXT("COOPFRIENDLY="), CoopFriendly);
		if (CoopSession && !CoopFriendly) return 1;
		if (!PlayersAllow(Saving)) return 1;
		UBOOL IsAuto = 0, Refused = 0;
		const FString File = SaveFileFor(Str, IsAuto, Refused);
		if (Refused) return 1;
		if (Saving && GFileManager && GFileManager->FileExists(*File) && GFileManager->IsReadOnly(*File))
		{
			if (GLog) GLog->Logf(NAME_Warning, TEXT("Save file %s is read-only: the game is not saved over it"), *File);
			return 1;
		}
		PendingSaveFile = File;
		if (Saving)
		{
			PendingSave = 1;
			if (IsAuto)
			{
				GIsAutoSave = 1;
				ForwardToAllMenus(MENUFORWARD_AutoSave, 1, 0);
			}
		}
		else
		{
			PendingLoad = 1;
			if (Flow && Flow->HasFileManager() && !Flow->IsLoadScreenMode()) Flow->OnEvent(0, Cmd);
		}
		return 1;
	}
	const UBOOL QuickSave = appParseCommand(&Str, TEXT("QUICKSAVE"));
	if (QuickSave || appParseCommand(&Str, TEXT("QUICKLOAD")))
	{
		if (FEngineController* C = FirstController()) C->SendMenuEvent(QuickSave ? MENUEVENT_QuickSave : MENUEVENT_QuickLoad, 0, TEXT(""));
		return 1;
	}
	if (GLevel)
	{
		if (GLevel->Exec(Cmd, Ar)) return 1;
		if (UObject* Game = GLevel->GetGameRules())
			if (Game->ExecAsScriptFunction(Cmd, Ar)) return 1;
	}
	return UEngine::Exec(Cmd, Ar);
}
