// The game engine's map load: the old level taken down, the map package
// loaded, the game rules actor spawned, play begun in its passes, the actor
// list sorted, the player starts linked and, on a travel from a running
// level, the local players spawned and the menus reloaded.
#include "engine/Session/GameEngine.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/InputSeams.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/MapNames.h"
#include "engine/Game/StartMapList.h"
#include "engine/Level/Info.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelPhysics.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/EngineEvents.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/LevelActorOrder.h"
#include "engine/Session/LevelBeginPlay.h"
#include "engine/Session/LoadedLevel.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Hashes.h"
#include "core/Base/MallocLiveBytes.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/PackageFiles.h"
#include "core/System/FileManager.h"
#include "core/Package/UnLinker.h"
#include "core/System/ConfigCache.h"
#include "core/System/StartUp.h"
#include "core/System/IniSeeding.h"
#include "core/System/Shell.h"

namespace
{
	// The player controller's view-flag bit of a player sharing the screen with a second viewport.
	constexpr DWORD LoadMapSplitViewBit = 0x2;
	// The pawn's third flag-word bit that lets it direct the scene (switch DIRECTORMODE).
	constexpr DWORD LoadMapDirectorBit = 0x80;
	// The local player id whose pawn directs.
	constexpr BYTE LoadMapDirectorId = 2;
	// How long a map's lock-step start waits for the partner's objects.
	constexpr INT LoadMapSyncTimeoutMs = 60000;
	// The player options a client writes back to its user ini after a load. Class and OverrideClass
	// stay out: a class named by one travel URL must not be loaded by every later login.
	const TCHAR* const LoadMapPlayerOptions[] = {TEXT("Name"), TEXT("Team"), TEXT("Skin"), TEXT("Face"), TEXT("Voice")};

	void LoadMapProgress(INT Step)
	{
		if (GEngineGameFlow) GEngineGameFlow->MapLoadStep(Step);
	}

	// The map name without folder, extension or options.
	FString LoadMapPackageName(const FString& Map)
	{
		INT Start = 0;
		for (INT i = 0; i < Map.Len(); ++i)
			if (Map[i] == '/' || Map[i] == '\\' || Map[i] == ':') Start = i + 1;
		INT End = Start;
		while (End < Map.Len() && Map[End] != '.' && Map[End] != '?') ++End;
		return Map.Mid(Start, End - Start);
	}

	FLevelURL LoadMapLevelURL(const FURL& URL)
	{
		FLevelURL Out;
		Out.Protocol = URL.Protocol;
		Out.Host = URL.Host;
		Out.Port = URL.Port;
		Out.Map = URL.Map;
		Out.Op = URL.Op;
		Out.Portal = URL.Portal;
		Out.Valid = URL.Valid;
		return Out;
	}

	UBOOL LoadMapIsIdentifier(const TCHAR* S, INT Len)
	{
		if (Len <= 0) return 0;
		for (INT i = 0; i < Len; ++i)
			if (!appIsAlnum(S[i]) && S[i] != '_') return 0;
		return 1;
	}
}

FString UGameEngine::MissionGameClassText(const TCHAR* Text, const TCHAR* MapPackage)
{
	// Only "Package.Class" of a code package already loaded by the game; never the map's own package.
	const TCHAR* Dot = Text ? appStrchr(Text, '.') : nullptr;
	if (!Dot || appStrlen(Text) > 255) return FString();
	const INT PackageLen = static_cast<INT>(Dot - Text);
	if (!LoadMapIsIdentifier(Text, PackageLen) || !LoadMapIsIdentifier(Dot + 1, appStrlen(Dot + 1))) return FString();
	const FString Package(PackageLen, Text);
	if (MapPackage && appStricmp(*Package, MapPackage) == 0) return FString();
	if (!UObject::FindObject(UPackage::StaticClass(), nullptr, *Package)) return FString();
	return FString(Text);
}

UClass* UGameEngine::GameRulesClassFor(const FURL& URL, const TCHAR* MapPackage)
{
	UClass* Base = AGameInfo::StaticClass();
	const TCHAR* Requested = URL.FindOptionValue(TEXT("GAME="), TEXT(""));
	if (*Requested)
	{
		const FString Allowed = MissionGameClassText(Requested, MapPackage);
		UClass* Class = Allowed.Len() ? appLoadClass(Base, nullptr, *Allowed, nullptr, LOAD_NoOpenFiles | LOAD_QuietMissing) : nullptr;
		if (Class) return Class;
		if (GLog) GLog->Logf(NAME_Warning, TEXT("GAME=%s refused: only game rules of the game's own packages are spawned"), Requested);
	}
	if (appStricmp(MapPackage, TEXT("Entry")) != 0 && GConfig)
	{
		FString Name;
		if (GConfig->GetFString(TEXT("Engine.Engine"), GIsClient ? TEXT("DefaultGame") : TEXT("DefaultServerGame"), Name) && Name.Len())
			if (UClass* Class = appLoadClass(Base, nullptr, *Name, nullptr, LOAD_QuietMissing)) return Class;
	}
	return Base;
}

void UGameEngine::ReleaseLocalPlayers()
{
	if (!Client) return;
	for (INT v = 0; v < Client->Viewports.Num(); ++v)
	{
		UViewport* Viewport = Client->Viewports(v);
		if (FActorInputSelector* Players = Viewport->LocalPlayers)
			for (BYTE i = 0; i < Players->Num(); ++i)
			{
				AController* C = Cast<AController>(Players->GetController(i));
				if (!C) continue;
				if (APlayerController* PC = Cast<APlayerController>(C)) PC->Player = nullptr;
				APawn* Pawn = C->Pawn;
				if (C->Level) C->Level->DestroyActor(C);
				if (Pawn && Pawn->Level) Pawn->Level->DestroyActor(Pawn);
				Players->SetController(i, nullptr);
			}
		Viewport->Actor = nullptr;
	}
}

FEngineLevel* UGameEngine::OwnedLevelAt(INT Index) const
{
	return LoadedLevels(Index);
}

void UGameEngine::UnloadLevel(FEngineLevel* Level)
{
	if (!Level) return;
	INT Owned = INDEX_NONE;
	for (INT i = 0; i < LoadedLevels.Num(); ++i)
		if (OwnedLevelAt(i) == Level) Owned = i;
	if (Owned == INDEX_NONE) return;
	FLoadedLevel* Loaded = LoadedLevels(Owned);
	if (ULevel* L = Loaded->GetLevel())
	{
		GRootSet.RemoveItem(L);
		if (UObject* Package = L->GetOuter()) appResetPackageLoaders(Package);
	}
	LoadedLevels.Remove(Owned);
	delete Loaded;
}

FEngineLevel* UGameEngine::LoadMap(const FURL& URL, FString& Error)
{
	Error.Empty();
	const UBOOL HadLevel = GLevel != nullptr;
	const FString PackageName = LoadMapPackageName(URL.Map);
	if (GEngineGameFlow && GEngineGameFlow->HasFileManager())
	{
		GEngineGameFlow->SetEngine(this);
		appStartMapList().SelectMap(*PackageName);
		GEngineGameFlow->OnEvent(8, nullptr);
	}
	if (Client && Client->Viewports.Num() && HadLevel)
	{
		LoadingScreenIndex = static_cast<INT>(appFrand() * 6.0f) % 6;
		ShowLoadingScreens(*URL.Map);
		DrawLoadScreen(1);
		LoadMapProgress(0);
		FEngineLevelInfo& Old = GLevel->GetLevelInfo();
		Old.EngineState = ENGINESTATE_Loading;
		Old.PausedBy = 0;
		if (Audio) Audio->SetViewport(Audio->GetViewport());
		Old.EngineState = ENGINESTATE_Normal;
	}
	LoadMapProgress(1);
	ReleaseLocalPlayers();
	if (Audio)
	{
		Audio->StopAllSounds();
		Audio->ClearLevelFlags();
	}
	if (HadLevel)
	{
		if (GLevel != GEntry) UnloadLevel(GLevel);
		GLevel = nullptr;
	}
	LoadMapProgress(2);
	// A networked game that comes from the menus is set up here, between the
	// old level and the new, as a game of the command line is before its first
	// map: the shared game's random numbers then start alike on both stations,
	// with the map's load, and the front end's one-player screen takes the
	// partner's entry.
	if (CoopSession && NetworkSession)
	{
		if (Client && Client->Viewports.Num()) Client->Viewports(0)->AddPlayerEntries(2);
		appEngineServices().Network->SetUpLockStepGame(LoadMapSyncTimeoutMs);
	}

	// A missing or unreadable map is no fatal error: the caller falls back to the default map.
	UPackage* Package = UObject::CreatePackage(nullptr, *PackageName);
	// The map's physics world, stored at the end of its file, waits for the level's physics data.
	UBOOL ReadsPhysicsWorld = 0;
	if (GLevelPhysics && GConfig) GConfig->GetBool(TEXT("Init"), TEXT("UsePhyskitFile"), ReadsPhysicsWorld);
	if (ReadsPhysicsWorld && !appParseParam(appCmdLine(), TEXT("NOPHYSKITFILE")))
	{
		// The file the package loader reads: a path as it is, a plain name through the search paths.
		TCHAR MapFile[1024];
		const UBOOL Direct = (appStrchr(*URL.Map, '/') || appStrchr(*URL.Map, '\\')) && GFileManager && GFileManager->FileSize(*URL.Map) >= 0;
		if (Direct) GLevelPhysics->ReadWorldFile(*URL.Map);
		else if (appFindPackageFile(*URL.Map, nullptr, MapFile, 1024)) GLevelPhysics->ReadWorldFile(MapFile);
	}
	ULevel* Level = Package ? Cast<ULevel>(appLoadObjectByPath(ULevel::StaticClass(), Package, TEXT("MyLevel"), *URL.Map, LOAD_None)) : nullptr;
	// A world the level did not take (a failed load, or a level without physics data) is no one's.
	if (GLevelPhysics) GLevelPhysics->ReleasePendingWorld();
	if (!Level || !Level->GetLevelInfo())
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("The map %s could not be loaded"), *URL.Map);
		if (Package) appResetPackageLoaders(Package);
		return nullptr;
	}
	FLoadedLevel* Loaded = new FLoadedLevel(Level, this);
	Loaded->AdoptActors();
	LoadedLevels.AddItem(Loaded);
	GRootSet.AddUniqueItem(Level);
	GLevel = Loaded;
	const UBOOL IsEntry = appStricmp(*PackageName, TEXT("Entry")) == 0;
	if (IsEntry && !GEntry) GEntry = Loaded;
	LoadMapProgress(3);
	LoadMapProgress(4);

	ALevelInfo* Info = Level->GetLevelInfo();
	Info->NoiseSuppression = 0;
	Info->ComputerName = appComputerName();
	if (!URL.HasOption(TEXT("load"))) Level->URL = LoadMapLevelURL(URL);
	Info->EngineVersion = FString::Printf(TEXT("%i"), 829);
	Info->MinNetVersion = FString::Printf(TEXT("%i"), 600);
	if (!IsEntry)
	{
		// The engine holds the new level.
		CollectGarbageKeepingEngine(0);
		// Once the level before is collected the heap holds this level and the
		// engine alone: a run that travels again and again shows here whether a
		// load leaves anything behind.
		if (GLog) GLog->Logf(TEXT("The heap holds %llu bytes with the map %s loaded"), static_cast<unsigned long long>(appMallocLiveBytes()), *PackageName);
		LoadMapProgress(5);
	}
	if (CoopSession && !ExtraLocalPlayer)
	{
		appEngineServices().Network->ClearSyncGlobals();
		CoopSession = Info->IsCoopMap();
	}
	Level->SetActorCollision(1);
	Level->UpdateTime(Info);

	if (!Info->Game)
		Info->Game = Cast<AGameInfo>(Level->SpawnActor(GameRulesClassFor(URL, *PackageName), FName(NAME_None), FVector(0, 0, 0), FRotator(0, 0, 0)));
	LoadMapProgress(6);
	Level->FirstDynamicActor = 0;

	if (!Info->HasBegunPlay())
	{
		FMissionSettings Mission;
		Mission.Mode = Info->MissionMode;
		Mission.Difficulty = Info->MissionDifficulty;
		Mission.FriendlyFire = Info->HasFriendlyFire();
		appReadMissionOptions(URL.FindOptionValue(TEXT("MISSIONMODE="), TEXT("")), URL.FindOptionValue(TEXT("MISSIONDIFF="), TEXT("")),
			URL.FindOptionValue(TEXT("FFIRE="), TEXT("")), Mission);
		Info->MissionMode = Mission.Mode;
		Info->MissionDifficulty = Mission.Difficulty;
		AActor::SetBit(Info->MissionFlags, LIM_FriendlyFire, Mission.FriendlyFire);
	}
	appBeginLevelPlay(Level);
	LoadMapProgress(7);

	const FLevelActorBoundaries Bounds = appSortLevelActors(Level, 1);
	Loaded->StaticKindsEnd = Bounds.StaticKindsEnd;
	Loaded->StaticOthersEnd = Bounds.StaticOthersEnd;
	const INT NumPlayerStarts = Loaded->LinkPlayerStarts();

	if (CoopSession && SessionRole == SESSION_Host)
	{
		if (Info->Game) Info->Game->GameInfoFlags |= GIF_HostsGame;
		if (Info->IsCoopMap() && NumPlayerStarts < 2) CoopSession = NetworkSession = 0;
	}
	if (CoopSession && NetworkSession)
	{
		// Both players of a networked game are entries of the first viewport's
		// list; before the first viewport exists that list will hold the two.
		const FActorInputSelector* Players = Client && Client->Viewports.Num() ? Client->Viewports(0)->LocalPlayers : nullptr;
		const INT Entries = Players && Players->Num() ? Players->Num() : 2;
		SetSyncSession(appEngineServices().Network->StartSyncSession(Entries, LoadMapSyncTimeoutMs));
	}

	if (Client && Client->Viewports.Num() && HadLevel)
	{
		UViewport* First = Client->Viewports(0);
		FActorInputSelector* Players = First->LocalPlayers;
		if (CoopSession && NetworkSession)
		{
			if (UClass* ManagerClass = appGetStaticClass(TEXT("UGlobalInteractionManager")))
				Info->InteractionManager = ConstructObject(ManagerClass, Package);
			SpawnNetworkPlayers(First);
			if (Players && appParseParam(appCmdLine(), TEXT("DIRECTORMODE")))
				for (BYTE i = 0; i < Players->Num(); ++i)
					if (AController* C = Cast<AController>(Players->GetController(i)); C && C->Pawn && Players->GetEntryId(i) == LoadMapDirectorId)
						C->Pawn->ActorFlags3 |= LoadMapDirectorBit;
			if (Players) Players->SelectPlayer(0);
			SetLocalStartFrames(Players);
		}
		else
		{
			SpawnPlayActor(First, 0, 1);
			if (FEngineInput* In = First->GetEngineInput()) In->SetNetworkPlayer(GLocalNetPlayers[1].Player);
		}
		LoadMapProgress(8);
		UBOOL TarskVisible = 1;
		if (GConfig) GConfig->GetBool(TEXT("Init"), TEXT("TarskVisible"), TarskVisible);
		for (INT v = 0; v < Client->Viewports.Num(); ++v) Client->Viewports(v)->UnloadMenus();
		LoadMenus(URL, TarskVisible, 1);
		ShowLoadingScreens(*URL.Map);
		LoadMapProgress(9);
		INT RenderMode = 0;
		if (Players && GConfig && GConfig->GetInt(TEXT("Init"), TEXT("defaultRMode"), RenderMode) && RenderMode >= 1 && RenderMode <= 43)
			for (BYTE i = 0; i < Players->Num(); ++i)
				if (FEngineController* C = appInterfaceOf<FEngineController>(Players->GetController(i))) C->SetRenderMode(RenderMode);
		// Keys held while the old map was left are let go of, for the second local player as well.
		for (INT v = 0; v < Client->Viewports.Num(); ++v)
		{
			UViewport* Viewport = Client->Viewports(v);
			if (FEngineInput* In = Viewport->GetEngineInput()) In->ResetInput(0);
			if (CoopSession && Viewport->LocalPlayers && Viewport->LocalPlayers->Num() > 1 && Viewport->LocalPlayers->SelectPlayer(1))
			{
				if (FEngineInput* In = Viewport->GetEngineInput()) In->ResetInput(0);
				Viewport->LocalPlayers->SelectPlayer(0);
			}
			if (URenderDevice* Device = Viewport->RenderDevice) Device->FlushResources(Viewport);
		}
	}
	LastURL = URL;
	if (GIsClient)
		for (const TCHAR* Key : LoadMapPlayerOptions) URL.SaveOptionToIni(Key, TEXT("DefaultPlayer"), appGetUserIniName());
	LoadMapProgress(10);
	FirstDrawAfterLoad = 1;
	if (Audio)
	{
		if (Audio->GetViewport())
		{
			Audio->SetViewport(Audio->GetViewport());
			Audio->LoadLevelSoundMap(*Info->SoundMapName);
			Audio->LoadMapSounds(*URL.Map);
		}
		Audio->MuteSoundTypes();
	}
	if (GEngineGameFlow && GEngineGameFlow->HasFileManager())
	{
		GEngineGameFlow->OnEvent(10, nullptr);
		if (GEngineGameFlow->GetState() == 1 && Client)
			for (INT v = 0; v < Client->Viewports.Num(); ++v)
				if (FEngineMenuInteraction* Menu = MenuInteractionOf(Client->Viewports(v))) Menu->ShowLoadingScreen(0, *URL.Map, 0);
	}
	return GLevel;
}

FURL UGameEngine::LoginURLFor(UBOOL NetworkPlayer, INT PlayerIndex) const
{
	FURL URL;
	URL.AddOptionsFromIni(NetworkPlayer ? TEXT("NetPlayer") : TEXT("DefaultPlayer"), appGetUserIniName());
	URL.AddOption(*FString::Printf(TEXT("PlayerID=%d"), PlayerIndex));
	URL.AddOption(CoopSession ? TEXT("Multi=True") : TEXT("Multi=False"));
	return URL;
}

void UGameEngine::SpawnNetworkPlayers(UViewport* First)
{
	FActorInputSelector* Players = First ? First->LocalPlayers : nullptr;
	for (INT i = 0; i < 2; ++i)
	{
		const FLocalNetPlayer& Net = GLocalNetPlayers[i];
		const INT Id = Net.Player ? Net.Id : i;
		SpawnPlayActor(First, Id, Net.Player ? Net.Index : i + 1);
		// The spawn puts a player mastered here in entry 1 and a partner's in
		// entry 0, whatever their places in the session's list; that entry's
		// input plays the player's shared input, on every map of the session.
		const BYTE Entry = Id != 0 ? 1 : 0;
		if (FEngineInput* In = appInterfaceOf<FEngineInput>(Players ? Players->GetInput(Entry) : nullptr)) In->SetNetworkPlayer(Net.Player);
		if (FSharedInput* Shared = dynamic_cast<FSharedInput*>(Net.Player)) Shared->SetPlayerIndex(Entry);
	}
}

UObject* UGameEngine::SpawnPlayActor(UViewport* Viewport, INT PlayerId, INT Index)
{
	FLoadedLevel* Loaded = nullptr;
	for (INT i = 0; i < LoadedLevels.Num(); ++i)
		if (OwnedLevelAt(i) == GLevel) Loaded = LoadedLevels(i);
	ULevel* Level = Loaded ? Loaded->GetLevel() : nullptr;
	if (!Viewport || !Level) return nullptr;
	const UBOOL NetworkPlayer = PlayerId != 0;
	const FURL Login = LoginURLFor(NetworkPlayer, Index);
	FString Error;
	APlayerController* Controller = Level->SpawnPlayActor(Viewport, LoadMapLevelURL(Login), Error, NetworkPlayer, Index);
	if (!Controller)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("The player could not log in: %s"), Error.Len() ? *Error : TEXT("the game refused"));
		return nullptr;
	}
	if (AGameInfo* Game = Level->GetLevelInfo() ? Level->GetLevelInfo()->Game : nullptr)
	{
		struct { UBOOL Network; APlayerController* Controller; } Parms{NetworkPlayer, Controller};
		Game->RaiseEvent(ENGINE_Setup, &Parms);
	}
	if (Viewport->LocalPlayers) Viewport->LocalPlayers->SelectPlayer(static_cast<BYTE>(NetworkPlayer));
	if (IsLocalCoop()) AActor::SetBit(Controller->ViewFlags, LoadMapSplitViewBit, Client && Client->Viewports.Num() == 2);
	return Controller;
}
