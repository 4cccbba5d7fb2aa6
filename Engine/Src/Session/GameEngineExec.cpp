// The game engine's console commands: map changes, saves, loads and collections are
// recorded as requests for the next tick; everything else falls through to
// the level, the game rules actor's script and the base engine.
#include "engine/Session/GameEngine.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Session/AVICapture.h"
#include "engine/Session/EngineLevel.h"
#include "engine/Session/EngineServices.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/MapNames.h"
#include "engine/Game/SaveFileNames.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/CoreClasses.h"
#include "core/System/FileManager.h"

namespace
{
	const INT MaxCaptureRate = 240;

	void MakeSaveFolder()
	{
		if (GFileManager) GFileManager->MakeDirectory(*appEngineSaveFolder(), 1);
	}

	void LogRefusedSaveName(const TCHAR* Name)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Save name '%s' refused: a save is a plain name or a file in a save folder"), Name);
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
		return FString::Printf(TEXT("%s\\%s"), *appEngineSaveFolder(), *NumberedSaveName(GLevel ? GLevel->GetMapName() : TEXT(""), Slot));
	}
	if (appStricmp(*Name, TEXT("AUTO")) == 0)
	{
		IsAuto = 1;
		return FString::Printf(TEXT("%s\\AutoSave.sav"), *appEngineSaveFolder());
	}
	FString File;
	if (!appResolveSaveName(*Name, File))
	{
		Refused = 1;
		LogRefusedSaveName(*Name);
	}
	return File;
}

UBOOL UGameEngine::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	const TCHAR* Str = Cmd;
	CommandRefused = 0;
	UViewport* First = FirstViewport();
	// The game flow only keeps the command's text here; its next step acts on
	// it. Stepping it from here would run the travel command it is running
	// again (its campaign start executes a TRAVEL) and advance its count-downs.
	FGameFlowBase* Flow = GEngineGameFlow;
	if (appParseCommand(&Str, TEXT("OPEN")))
	{
		if (!First)
		{
			CommandRefused = 1;
			return 1;
		}
		if (Flow && Flow->HasFileManager()) Flow->SetCommandText(Cmd, 0);
		SetPendingTravel(First, Str, 0, TRAVEL_Partial, TEXT(""));
		return 1;
	}
	if (appParseCommand(&Str, TEXT("TRAVEL")))
	{
		FString Map;
		if (!First || !appParseString(Str, TEXT("MAPNAME="), Map))
		{
			CommandRefused = 1;
			return 1;
		}
		UBOOL Items = 0;
		appParseBool(Str, TEXT("ITEMS="), Items);
		FString Save;
		appParseString(Str, TEXT("SAVEGAME="), Save);
		if (Save.Len())
		{
			FString File;
			if (!appResolveSaveName(*Save, File))
			{
				LogRefusedSaveName(*Save);
				CommandRefused = 1;
				return 1;
			}
			Save = File;
		}
		if (Flow && Flow->HasFileManager()) Flow->SetCommandText(Cmd, 0);
		SetPendingTravel(First, *Map, Items, TRAVEL_Absolute, *Save);
		return 1;
	}
	const UBOOL Saving = appParseCommand(&Str, TEXT("SAVEGAME"));
	if (Saving || appParseCommand(&Str, TEXT("LOADGAME")))
	{
		UBOOL CoopFriendly = 0;
		appParseBool(Str, TEXT("COOPFRIENDLY="), CoopFriendly);
		// Every refusal is taken silently, as the console expects; the save-game manager learns of it through CommandRefused.
		CommandRefused = 1;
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
		CommandRefused = 0;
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
			if (Flow && Flow->HasFileManager() && !Flow->IsLoadScreenMode()) Flow->SetCommandText(Cmd, 0);
		}
		return 1;
	}
	if (appParseCommand(&Str, TEXT("CAPTUREAVI")))
	{
		CommandRefused = 1;
		if (appParseCommand(&Str, TEXT("STOP")))
		{
			CommandRefused = 0;
			StopAVICapture();
			return 1;
		}
		FString Name(TEXT("Capture"));
		appParseString(Str, TEXT("FILENAME="), Name);
		INT Rate = 30;
		appParseInt(Str, TEXT("RATE="), Rate);
		// A recording goes beside the program and nowhere else; a rate beyond any
		// player's would turn every frame into a step of almost no time.
		if (!First || !appIsPlainFileName(*Name) || Rate < 1 || Rate > MaxCaptureRate)
		{
			Ar.Logf(NAME_Warning, TEXT("CAPTUREAVI refused: FILENAME= takes a plain file name, RATE= 1 to %i frames a second"), MaxCaptureRate);
			return 1;
		}
		if (Name.Len() < 4 || appStricmp(*Name.Right(4), TEXT(".avi")) != 0) Name += TEXT(".avi");
		StartAVICapture(*Name, this, Rate, First);
		if (!GAVICapture.IsCapturing())
		{
			Ar.Logf(NAME_Warning, TEXT("CAPTUREAVI: %s could not be recorded"), *Name);
			return 1;
		}
		CommandRefused = 0;
		return 1;
	}
	const TCHAR* Obj = Cmd;
	if (appParseCommand(&Obj, TEXT("OBJ")) && appParseCommand(&Obj, TEXT("GARBAGE")))
	{
		PendingCollect = 1;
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
