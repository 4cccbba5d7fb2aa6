// Saving and loading games: the running level's package written to a file
// (with the physics trailer when the level has physics data) and read back
// over the level, the local players re-bound to the restored controllers by
// their place in the list, and the frame counter restored.
#include "engine/Session/GameEngine.h"

#include "engine/Anim/MeshAnimation.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/GameFlow.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/SaveGameMode.h"
#include "engine/Render/RenderGlobals.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/LevelActorOrder.h"
#include "engine/Session/LoadedLevel.h"
#include "engine/Session/SaveGameTrailer.h"
#include "engine/Level/LevelPhysics.h"
#include "engine/World/Model.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManager.h"
#include "core/System/TextFiles.h"

#include <memory>

namespace
{
	void SaveLoadProgress(INT Step)
	{
		if (GEngineGameFlow) GEngineGameFlow->SaveLoadStep(Step);
	}

	// Sets the save-game form of the stored data for one package write or read:
	// the level's, and the render resources' (cache ids, save-game words), which
	// must be written and read under the same switch or the stream goes out of step.
	struct FSaveGameFormScope
	{
		UBOOL Saved = GSaveGameSerialize;
		UBOOL SavedRender = GIsSaveGame;
		FSaveGameFormScope() { GSaveGameSerialize = GIsSaveGame = 1; }
		~FSaveGameFormScope()
		{
			GSaveGameSerialize = Saved;
			GIsSaveGame = SavedRender;
		}
	};

	// Writes Bytes over Filename through the atomic writer: the old file stays until the new one is on the disk.
	UBOOL SaveWholeFile(const TArray<BYTE>& Bytes, const TCHAR* Filename)
	{
		if (!GFileManager) return 0;
		// A write that fails says why (a full disk, a folder that refuses) in the log.
		std::unique_ptr<FArchive> Writer(GFileManager->CreateFileWriter(Filename, FILEWRITE_Atomic | FILEWRITE_EvenIfReadOnly, GLog));
		if (!Writer) return 0;
		if (Bytes.Num()) Writer->Serialize(const_cast<BYTE*>(Bytes.GetData()), Bytes.Num());
		return Writer->Close();
	}

	// Every animation set in memory the save can refer to, each once, so the load brings the same sets back.
	// Another package's private set is left out: a save that referred to it would be refused as a whole.
	void SaveListAnimations(ALevelInfo* Info, UObject* Package)
	{
		Info->SavedAnimations.Empty();
		for (TObjectIterator<UMeshAnimation> It; It; ++It)
			if ((It->GetFlags() & OF_Public) || It->IsIn(Package)) Info->SavedAnimations.AddUniqueItem(*It);
	}

	// The zones' actor lists are the running level's: the actors fill them again as they take their zones.
	void SaveEmptyZoneActors(UModel* Model)
	{
		if (!Model) return;
		for (INT z = 0; z < Model->Zones.Num(); ++z) Model->Zones(z).ZoneActors.Empty();
	}

	// A controller the load gives back to its viewport, with the viewport's menu interaction and its place in the client.
	struct FSaveRememberedPlayer
	{
		UViewport* Viewport;
		INT Position;
		UObject* MenuInteraction;
		INT ViewportIndex;
	};
}

FLoadedLevel* UGameEngine::CurrentLoadedLevel() const
{
	for (INT i = 0; i < LoadedLevels.Num(); ++i)
		if (OwnedLevelAt(i) == GLevel) return LoadedLevels(i);
	return nullptr;
}

void UGameEngine::CollectGarbageKeepingEngine(UBOOL KeepClassObjects)
{
	const UBOOL Rooted = GRootSet.ContainsItem(this);
	if (!Rooted) GRootSet.AddItem(this);
	UObject::CollectGarbage(OF_Native, KeepClassObjects);
	if (!Rooted) GRootSet.RemoveItem(this);
}

UBOOL UGameEngine::ShowLoadScreen(UBOOL On, const TCHAR* Text, INT Variant)
{
	if (GEngineGameFlow && GEngineGameFlow->IsLoadScreenMode())
	{
		GameFlags &= ~GAMEFLAG_PresentPending;
		if (Client)
			for (INT v = 0; v < Client->Viewports.Num(); ++v)
				if (FEngineMenuInteraction* Menu = MenuInteractionOf(Client->Viewports(v))) Menu->ShowLoadingScreen(On, GetCurrentMapText(), 0);
		if (On) DrawLoadScreen(1);
		return 1;
	}
	// Without a menu interaction there is no message to refuse: the screen is drawn all the same.
	if (FEngineMenuInteraction* Menu = MenuInteractionOf(FirstViewport()))
	{
		const TCHAR* Message = Text ? Text : TEXT("");
		UBOOL Shown = 1;
		if (Variant == LOADSCREEN_Save) Shown = Menu->ShowSaveMessage(On, Message, IsSyncSessionActive());
		else if (Variant == LOADSCREEN_Load) Shown = Menu->ShowLoadMessage(On, Message);
		if (!Shown) return 0;
	}
	if (On)
	{
		if (IsLocalCoop()) SplitLoadFlag = 0;
		DrawLoadScreen(1);
	}
	return 1;
}

void UGameEngine::ShowLoadingScreens(const TCHAR* MapText)
{
	if (!Client) return;
	for (INT v = 0; v < Client->Viewports.Num(); ++v)
		if (FEngineMenuInteraction* Menu = MenuInteractionOf(Client->Viewports(v)))
		{
			Menu->SetLoadingState(LoadingScreenIndex);
			Menu->ShowLoadingScreen(1, MapText, 0);
		}
}

void UGameEngine::SetLocalStartFrames(FActorInputSelector* Players)
{
	if (!Players) return;
	for (BYTE i = 0; i < Players->Num(); ++i)
		if (FEngineController* C = appInterfaceOf<FEngineController>(Players->GetController(i))) C->SetStartFrame(GFrameCounter + COOP_START_FRAMES);
}

UBOOL UGameEngine::SaveGame(const TCHAR* FileName)
{
	FLoadedLevel* Loaded = CurrentLoadedLevel();
	ULevel* Level = Loaded ? Loaded->GetLevel() : nullptr;
	if (!Level || !FileName || !*FileName || !GFileManager)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Nothing to save: no level is loaded"));
		GIsAutoSave = 0;
		return 0;
	}
	appEngineServices().Network->ResetStepWait();
	const FString Temp = FString(FileName) + TEXT(".tmp");
	if (Audio) Audio->StartSoundThread();
	if (GEngineGameFlow && GEngineGameFlow->HasFileManager()) GEngineGameFlow->SetSavingMarker(1);
	if (Client)
		for (INT v = 0; v < Client->Viewports.Num(); ++v)
			if (FEngineMenuInteraction* Menu = MenuInteractionOf(Client->Viewports(v))) Menu->InitMenusManagers();
	ShowLoadScreen(1, TEXT(""), LOADSCREEN_Save);
	GIsSavingOrLoading = 1;

	// Sound requests made for the running level are not part of the save.
	if (Audio) Audio->PrepareForSave();
	PrepareLocalPlayersForTravel(Client);
	Level->CleanupDestroyed(1);
	FEngineLevelInfo& Info = Loaded->GetLevelInfo();
	Info.EngineState = ENGINESTATE_Saving;
	Level->SavedFrameCounter = static_cast<SQWORD>(GFrameCounter);
	if (ALevelInfo* Actor = Level->GetLevelInfo())
	{
		Actor->LevelTime = static_cast<FLOAT>(Level->TimeSeconds);
		SaveListAnimations(Actor, Level->GetOuter());
	}
	appCaptureAnimSnapshots(Level);

	DrawSaveLoadBar(0.1f);
	GFileManager->Delete(*Temp, 0, 1);
	UBOOL Written;
	{
		FSaveGameFormScope Scope;
		Written = appSavePackage(Level->GetOuter(), Level, 0, *Temp);
	}
	// Why the save failed, for the log: the package writer records its reason.
	FString Why = Written ? FString() : FString(appGetLastRecordedError());
	DrawSaveLoadBar(0.7f);
	TArray<BYTE> Bytes;
	if (Written && !(Written = appLoadFileToArray(Bytes, *Temp)))
		Why = FString::Printf(TEXT("%s could not be read back"), *Temp);
	if (Written && Level->PhysicsData)
	{
		// Written after the package, whose references into the world named its objects;
		// a level without a world still marks the file with an empty trailer.
		TArray<BYTE> World;
		if (GLevelPhysics) GLevelPhysics->WriteWorldArchive(Level, World);
		appAppendSaveTrailer(Bytes, World);
	}
	DrawSaveLoadBar(0.75f);
	appReleaseAnimSnapshots(Level);
	DrawSaveLoadBar(0.8f);
	Info.EngineState = ENGINESTATE_Normal;
	GIsSavingOrLoading = 0;
	if (Written && !(Written = SaveWholeFile(Bytes, FileName)))
		Why = FString::Printf(TEXT("%s could not be written"), FileName);
	GFileManager->Delete(*Temp, 0, 1);
	DrawSaveLoadBar(1.0f);
	ShowLoadScreen(0, TEXT(""), LOADSCREEN_Save);

	if (GEngineGameFlow) GEngineGameFlow->SetSavingMarker(0);
	GIsAutoSave = 0;
	if (Audio) Audio->StopSoundThread();
	if (!Written && GLog)
	{
		// The writes replace the save whole or not at all: a save there before is still there.
		const UBOOL Kept = GFileManager->FileSize(FileName) >= 0;
		GLog->Logf(NAME_Warning, TEXT("The game could not be saved to %s (%s)%s"), FileName, Why.Len() ? *Why : TEXT("no reason given"),
			Kept ? TEXT("; the earlier save there is kept") : TEXT(""));
	}
	return Written;
}

UBOOL UGameEngine::LoadGame(const TCHAR* FileName)
{
	FLoadedLevel* Loaded = CurrentLoadedLevel();
	ULevel* Level = Loaded ? Loaded->GetLevel() : nullptr;
	UObject* Package = Level ? Level->GetOuter() : nullptr;
	if (!Package || !FileName || !*FileName) return 0;

	// The whole file is checked before the running level is touched.
	TArray<BYTE> Bytes;
	FSaveTrailerView Trailer;
	const UBOOL TrailerOk = appLoadFileToArray(Bytes, FileName) && appFindSaveTrailer(Bytes.GetData(), Bytes.Num(), Trailer) != SAVETRAILER_Damaged;
	// The package's own tables are read (and checked) by opening its reader over the level's package.
	appResetPackageLoaders(Package);
	if (!TrailerOk || !appLoadPackageFile(Package, FileName, LOAD_None))
	{
		appResetPackageLoaders(Package);
		if (GLog) GLog->Logf(NAME_Warning, TEXT("%s is no readable save game"), FileName);
		return 0;
	}
	appEngineServices().Network->ResetStepWait();
	if (GEngineGameFlow && GEngineGameFlow->HasFileManager()) GEngineGameFlow->OnEvent(12, nullptr);
	PrepareLocalPlayersForTravel(Client);
	if (Audio) Audio->StopAllSounds();
	ForwardToAllMenus(33, 0, 0);
	if (Client) ShowLoadScreen(1, TEXT(""), LOADSCREEN_Load);
	SaveLoadProgress(0);
	GIsSavingOrLoading = 1;

	Level->CleanupDestroyed(1);
	FEngineLevelInfo& Info = Loaded->GetLevelInfo();
	Info.EngineState = ENGINESTATE_Loading;
	Info.PausedBy = 0;
	SaveLoadProgress(1);
	SaveLoadProgress(2);
	DrawSaveLoadBar(0.3f);

	TArray<FSaveRememberedPlayer> Remembered;
	for (INT i = 0; i < Loaded->NumPlayerControllers(); ++i)
		if (APlayerController* PC = Cast<APlayerController>(Loaded->GetPlayerController(i)))
			if (UViewport* Viewport = Cast<UViewport>(PC->Player))
				Remembered.AddItem(FSaveRememberedPlayer{Viewport, i, Viewport->MenuInteraction, Client ? Client->Viewports.FindItemIndex(Viewport) : INDEX_NONE});

	Level->SetActorCollision(0);
	UModel* Model = Level->Model;
	SaveEmptyZoneActors(Model);
	SaveLoadProgress(3);
	// The bodies of the running level go with its world; the save's world waits for the level's physics data.
	if (GLevelPhysics)
	{
		GLevelPhysics->ReleaseLevelWorld(Level);
		if (Trailer.Size > 0) GLevelPhysics->ReadWorldArchive(&Bytes(Trailer.Offset), Trailer.Size);
	}
	UObject* Result;
	{
		FSaveGameFormScope Scope;
		Result = appLoadPackageContents(Package, FileName, LOAD_None);
	}
	appResetPackageLoaders(Package);
	if (GLevelPhysics) GLevelPhysics->ReleasePendingWorld();
	SaveLoadProgress(4);

	Level->Model = Model;
	Loaded->Connect();
	Loaded->AdoptActors();
	Level->SetActorCollision(1);
	if (ALevelInfo* Actor = Level->GetLevelInfo())
	{
		Level->UpdateTime(Actor);
		Level->TimeSeconds = Actor->LevelTime;
		Actor->NoiseSuppression = 0;
	}
	for (INT r = 0; r < Remembered.Num(); ++r)
	{
		APlayerController* PC = Cast<APlayerController>(Loaded->GetPlayerController(Remembered(r).Position));
		if (!PC) continue;
		UViewport* Viewport = Remembered(r).Viewport;
		PC->eventInitInputSystem();
		PC->ViewSizeX = static_cast<FLOAT>(Viewport->SizeX);
		PC->ViewSizeY = static_cast<FLOAT>(Viewport->SizeY);
		if (const UClient* Client = Viewport->GetClient()) PC->SetGlowRequested(Client->Glow != 0);
		PC->Player = Viewport;
		Viewport->Actor = PC;
		if (Viewport->LocalPlayers)
		{
			const BYTE Slot = Viewport->LocalPlayers->Num() > 1 && r > 0 ? 1 : 0;
			Viewport->LocalPlayers->SetControllerWithId(Slot, PC, static_cast<BYTE>(Remembered(r).Position));
		}
	}
	appSortLevelActors(Level, ACTORSORT_KeepDynamicOrder);
	SaveLoadProgress(5);
	DrawSaveLoadBar(0.75f);
	Info.EngineState = ENGINESTATE_Normal;
	if (Audio) Audio->RestoreAfterLoad();
	GFrameCounter = static_cast<QWORD>(Level->SavedFrameCounter);
	GIsSavingOrLoading = 0;
	DrawSaveLoadBar(0.85f);
	// What the old level held and the file did not bring back goes now. Class objects stay
	// whether or not anything refers to them: code that looked a class up before the load may still hold it.
	CollectGarbageKeepingEngine(1);
	SaveLoadProgress(6);
	DrawSaveLoadBar(1.0f);
	// A lock-step game starts its local players again together, with nothing held from before the load.
	if (IsSyncSessionActive() && appEngineServices().Network->IsNetworkInitialized() && Client)
	{
		appEngineServices().Network->DropSyncReferences();
		for (INT v = 0; v < Client->Viewports.Num(); ++v)
			if (FActorInputSelector* Players = Client->Viewports(v)->LocalPlayers)
			{
				SetLocalStartFrames(Players);
				for (BYTE i = 0; i < Players->Num(); ++i)
					if (FEngineInput* In = appInterfaceOf<FEngineInput>(Players->GetInput(i))) In->ResetInput(1);
			}
	}
	ShowLoadScreen(0, TEXT(""), LOADSCREEN_Load);
	// The menus start again for the players of the loaded game: the first player's viewport,
	// and the second viewport's when it has a player too.
	for (INT r = 0; r < Remembered.Num(); ++r)
	{
		if (r > 0 && Remembered(r).ViewportIndex != 1) continue;
		Remembered(r).Viewport->MenuInteraction = Remembered(r).MenuInteraction;
		if (FEngineMenuInteraction* Menu = MenuInteractionOf(Remembered(r).Viewport)) Menu->StartMenusManagers();
		if (r > 0) break;
	}
	SaveLoadProgress(7);
	if (GEngineGameFlow && GEngineGameFlow->IsLoadScreenMode())
	{
		ShowLoadingScreens(GetCurrentMapText());
		DrawLoadScreen(1);
	}
	if (Result && GLevelPhysics) GLevelPhysics->GameRestored(Level);
	Level->PostLoadGame();
	SaveLoadProgress(8);
	if (!Result && GLog) GLog->Logf(NAME_Warning, TEXT("The save game %s could not be read"), FileName);
	return Result != nullptr;
}
