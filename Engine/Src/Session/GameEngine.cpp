/*
 * Runs a game session on top of UEngine: it brings up a map, players, menus and sound, hands
 * requests on to viewports and services, and takes everything down again. Init depends on its
 * order: lookups and scene hooks first, then Browse for a level, then players, menus and audio,
 * which build on that level. CoopSession and NetworkSession together select single, split-screen
 * or networked play, and several steps switch them off when a session cannot be had. Exit lets go
 * of the render device and the menus, while Destroy closes the services and unloads the levels.
 */
#include "engine/Session/GameEngine.h"
#include "engine/Session/AVICapture.h"
#include "engine/Session/SessionNatives.h"
#include "engine/Game/EPCGameOptions.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/StandIn.h"
#include "engine/Scene/LevelSceneRender.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Session/EngineLevel.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/GameEngineInput.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorNatives.h"
#include "engine/Session/LoadedLevel.h"
#include "engine/Game/GameFlow.h"
#include "engine/Game/MapNames.h"
#include "engine/Game/StartMapList.h"

#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"
#include "core/Base/Malloc.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManager.h"
#include "core/System/StartUp.h"

IMPLEMENT_CLASS(UGameEngine)

QWORD GFrameCounter = 0;
UBOOL GIsAutoSave = 0;
UBOOL GIsTravelLoad = 0;
UBOOL GIsSavingOrLoading = 0;
FLocalNetPlayer GLocalNetPlayers[2];

namespace
{
	// The value is of no interest; initialising it registers the class accessor while static
	// objects are being set up.
	const UBOOL InstalledGameEngine = appInstallStaticClassAccessor(TEXT("UGameEngine"), &UGameEngine::StaticClass);

	// The object flag that keeps the interaction master alive.
	constexpr DWORD RF_KeepAlive = 0x8000000;
	// Network co-operative players' controllers start this many frames after the session's.
}

void* FProfileManagerLink::operator new(SIZE_T Size)
{
	// Paired with the operator delete below: memory from appMalloc has to go back through appFree,
	// so change both or neither.
	return appMalloc(Size, TEXT("ProfileMgr"));
}

void FProfileManagerLink::operator delete(void* Memory)
{
	appFree(Memory);
}

UGameEngine::UGameEngine(EInternal X)
	: UEngine(X), GLevel(nullptr), GEntry(nullptr), LastURL(TEXT("")), GameFlags(0), FocusCheckTime(0.0f),
	  ProfileManager(new FProfileManagerLink), LoadingScreenIndex(-1), FirstDrawAfterLoad(0), FramesPerSecond(0.0f)
{
	ProfileManager->Engine = this;
	ExtraLocalPlayer = 0;
}

UGameEngine::~UGameEngine()
{
	// The teardown runs while ProfileManager still exists; the link, which points back at this
	// engine, is deleted after it.
	DestroyOnce();
	delete ProfileManager;
	ProfileManager = nullptr;
}

namespace
{
	// A switch ("-LOG", "/LOG", the forms the switch parser reads) or a
	// command-line key ("PLAYTIMEDEMO=..."): a map's options only ever follow
	// its "?", so a "=" before any "?" is no map's.
	UBOOL IsCommandLineSwitch(const TCHAR* Token)
	{
		if (Token[0] == '-' || Token[0] == '/') return 1;
		for (const TCHAR* C = Token; *C && *C != '?'; ++C)
			if (*C == '=') return 1;
		return 0;
	}
}

FString UGameEngine::StartMapText(const TCHAR* CmdLine)
{
	const TCHAR* Str = CmdLine ? CmdLine : TEXT("");
	TCHAR Token[4096] = {};
	// Only the first token counts, after an optional SERVER: "SERVER Foo -LOG" gives Foo, while
	// "-LOG Foo" starts with a switch and gives the default map.
	UBOOL Got = appParseToken(&Str, Token, 4096, 0);
	if (Got && appStricmp(Token, TEXT("SERVER")) == 0) Got = appParseToken(&Str, Token, 4096, 0);
	if (!Got || IsCommandLineSwitch(Token)) return FURL::DefaultLocalMap;
	return FString(Token);
}

UViewport* UGameEngine::FirstViewport() const
{
	return Client ? Client->GetFirstViewport() : nullptr;
}

FEngineController* UGameEngine::FirstController() const
{
	UViewport* Viewport = FirstViewport();
	return Viewport ? Viewport->GetController() : nullptr;
}

FEngineMenuInteraction* UGameEngine::MenuInteractionOf(UViewport* Viewport) const
{
	return Viewport ? appInterfaceOf<FEngineMenuInteraction>(Viewport->MenuInteraction) : nullptr;
}

void UGameEngine::ForwardToAllMenus(INT Event, INT A, INT B)
{
	if (!Client) return;
	for (INT i = 0; i < Client->Viewports.Num(); ++i)
		if (FEngineMenuInteraction* Menu = MenuInteractionOf(Client->Viewports(i))) Menu->ForwardToAllMenus(Event, A, B);
}

void UGameEngine::Init()
{
	UEngine::Init();
	// The canvas natives are also found by name (a second install is refused, which is fine).
	appInstallNativeSymbolLookup(&appFindCanvasNativeSymbol);
	// The actors' natives by name, and what the meshes read of an actor.
	appInstallActorNativeLookups();
	appInstallNativeSymbolLookup(&appFindSessionNativeSymbol);
	appInstallActorLinks();
	// Players' input objects reach the engine from their first key on.
	appAttachGameEngineInput(this);
	// Frames show the level through the scene render from the first one on.
	appInstallLevelSceneRender();
	GameFlags &= ~(GAMEFLAG_PauseEventResult | GAMEFLAG_Paused);
	FEngineServices& Services = appEngineServices();
	if (!appStartMapList().Load(*FURL::DefaultMapExtension) && GLog)
		GLog->Logf(NAME_Init, TEXT("The map and mission catalogue is empty: the game data ini could not be read"));
	Services.UILibrary->Start(this);
	GLevel = nullptr;
	if (Client && Client->IsApplicationActive()) GameFlags |= GAMEFLAG_WindowActive;
	else GameFlags &= ~GAMEFLAG_WindowActive;

	const FURL DefaultURL;
	const FString Token = StartMapText(appCmdLine());
	FURL URL(&DefaultURL, *Token, TRAVEL_Partial);
	FString Error;
	// Whatever kept the first map from loading (missing, refused or not a
	// valid URL), the log says which and why, and the default map is next.
	if (!Browse(URL, Error))
	{
		if (GLog)
			GLog->Logf(NAME_Init, TEXT("The start map '%s' was not loaded: %s"), *Token,
				Error.Len() ? *Error : TEXT("no such map could be loaded"));
		// The default map is tried only if it is not the one that has just failed; the comparison
		// ignores case.
		if (appStricmp(*Token, *FURL::DefaultLocalMap) != 0)
		{
			// URL itself is replaced, not a copy, because the players, the menus and the audio
			// below are set up from it and must see the map that was tried last.
			URL = FURL(&DefaultURL, *FURL::DefaultLocalMap, TRAVEL_Partial);
			Browse(URL, Error);
		}
	}
	if (!GLevel && GLog) GLog->Logf(NAME_Init, TEXT("No map could be loaded: the engine runs without a level"));

	// InitLocalPlayers uses Client without testing it, so this check is its precondition.
	if (Client) InitLocalPlayers(URL);

	if (GEngineGameFlow) GEngineGameFlow->SetEngine(this);
	const TCHAR* Cmd = appCmdLine();
	if (!appParseParam(Cmd, TEXT("NOINTRO")) && !appParseFindKey(Cmd, TEXT("RECORDTIMEDEMO=")) && !appParseFindKey(Cmd, TEXT("PLAYTIMEDEMO=")))
		GameFlags |= GAMEFLAG_PlayIntro;
	// Both start at 1, so without a config the menus still load and show unless NOTARSK is on the
	// command line.
	UBOOL UseTarsk = 1, TarskVisible = 1;
	if (GConfig)
	{
		GConfig->GetBool(TEXT("Init"), TEXT("UseTarsk"), UseTarsk);
		GConfig->GetBool(TEXT("Init"), TEXT("TarskVisible"), TarskVisible);
	}
	// Has to follow InitLocalPlayers: GHE_LoadMenus passes over viewports that have no Actor yet.
	if (UseTarsk && !appParseParam(Cmd, TEXT("NOTARSK"))) LoadMenus(URL, TarskVisible, 1);
	LocalInitAudio(URL);
	if (UViewport* First = FirstViewport())
		if (First->RenderDevice) First->RenderDevice->UpdateGamma();
}

void UGameEngine::InitLocalPlayers(const FURL& URL)
{
	(void)URL;
	UClass* MasterClass = appLoadClass(appGetStaticClass(TEXT("UInteractionMaster")), nullptr, TEXT("engine.InteractionMaster"), nullptr, LOAD_QuietMissing);
	if (UObject* Master = MasterClass ? ConstructObject(MasterClass, GTransientPackage) : nullptr)
	{
		Master->SetFlags(RF_KeepAlive);
		Client->InteractionMaster = Master;
		if (FEngineInteractionMaster* M = appInterfaceOf<FEngineInteractionMaster>(Master))
		{
			M->SetClient(Client);
			M->CreateInteractions();
		}
		else
			appLogNotAvailable(TEXT("The interaction master (keys reach no interaction)"));
	}
	UViewport* First = Client->GetFirstViewport();
	// Networked co-operative play keeps both players in the first viewport's list.
	if (!First) First = Client->NewViewport(TEXT("Viewport0"), CoopSession && NetworkSession ? 2 : 1);
	if (!First) return;
	if (!First->RenderDevice) First->RenderDevice = RenderDevice;

	FEngineLevelInfo* Info = GLevel ? &GLevel->GetLevelInfo() : nullptr;
	// Co-operative play needs a level flagged for it. Without that flag, or without a level, the
	// session falls back to one player here, before the code below picks its branch by these two
	// flags.
	if (CoopSession && !(Info && (Info->MapFlags & LEVELMAP_CoopMap)))
		CoopSession = NetworkSession = 0;
	// In a networked session the players are not created here; that path goes straight to
	// SpawnNetworkPlayers.
	if (!(CoopSession && NetworkSession)) CreateSessionPlayers();
	if (CoopSession && Info)
		if (UClass* ManagerClass = appGetStaticClass(TEXT("UGlobalInteractionManager")))
		{
			UObject* Outer = GLevel->GetLevelPackage();
			Info->InteractionManager = ConstructObject(ManagerClass, Outer ? Outer : GTransientPackage);
		}

	// Taken once from the first viewport and possibly null, so the uses below test it.
	FActorInputSelector* Players = First->LocalPlayers;
	if (CoopSession && NetworkSession)
	{
		SpawnNetworkPlayers(First);
		SetLocalStartFrames(Players);
	}
	else
	{
		SpawnPlayActor(First, 0, 1);
		if (CoopSession)
		{
			First->SplitScreen = 1;
			if (UViewport* Second = Client->NewViewport(TEXT("Viewport1")))
			{
				SpawnPlayActor(Second, 0, 2);
				if (Second->LocalPlayers)
				{
					Second->LocalPlayers->SelectPlayer(0);
					if (FEngineInput* In = Second->GetEngineInput()) In->SetNetworkPlayer(nullptr);
				}
				Second->Console = nullptr;
			}
		}
		// ExtraLocalPlayer is tested only now because CreateSessionPlayers clears it when no
		// player object could be made; the second player is then left out.
		if (ExtraLocalPlayer && Info && Info->AllowSecondPlayer && Players)
		{
			SpawnPlayActor(First, 1, 2);
			Players->MarkActive(1, 2);
		}
		if (Players)
		{
			Players->SelectPlayer(0);
			// Only the first player's input is tied to a network player; the second one's is
			// cleared, so the two never share it.
			if (FEngineInput* In = First->GetEngineInput()) In->SetNetworkPlayer(GLocalNetPlayers[0].Player);
			if (FEngineInput* In = appInterfaceOf<FEngineInput>(Players->GetInput(1))) In->SetNetworkPlayer(nullptr);
		}
	}
	if (Players)
	{
		Players->SelectPlayer(0);
		INT RenderMode = 0;
		// Only modes 1 to 43 are applied: 0 or 44 in the ini leaves the controllers with the mode
		// they have.
		if (GConfig && GConfig->GetInt(TEXT("Init"), TEXT("defaultRMode"), RenderMode) && RenderMode >= 1 && RenderMode <= 43)
			for (BYTE i = 0; i < Players->Num(); ++i)
				if (FEngineController* C = appInterfaceOf<FEngineController>(Players->GetController(i))) C->SetRenderMode(RenderMode);
	}
	if (CoopSession && NetworkSession)
		First->OpenWindow(nullptr, 0, -1, -1, SessionRole == SESSION_Host ? 0 : Client->WindowedViewportX - 20,
			SessionRole == SESSION_Host ? 0 : Client->WindowedViewportY);
	else
		First->OpenWindow(nullptr, 0, -1, -1, -1, -1);

	// Split screen gives each viewport half the window's width, so 1280 becomes 640 each. Both
	// draw through the first viewport's device, which is why Exit detaches every viewport from it
	// before deleting it.
	if (IsLocalCoop() && Client->Viewports.Num() > 1)
	{
		UViewport* Second = Client->Viewports(1);
		Second->RenderDevice = First->RenderDevice;
		Second->SizeX = Client->WindowedViewportX / 2;
		for (UViewport* V : {First, Second})
			if (V->RenderDevice) V->RenderDevice->SetRes(V, Client->WindowedViewportX / 2, Client->WindowedViewportY, V->IsFullscreen());
	}
	for (INT v = 0; v < Client->Viewports.Num(); ++v)
		if (FActorInputSelector* L = Client->Viewports(v)->LocalPlayers)
			for (BYTE i = 0; i < L->Num(); ++i)
				if (FEngineInput* In = appInterfaceOf<FEngineInput>(L->GetInput(i))) In->StartTimeDemo(appCmdLine());
}

UBOOL UGameEngine::CreateSessionPlayers()
{
	FEngineNetworkBridge* Bridge = appEngineServices().Network;
	// Cleared before any return, so a failed or single-player call leaves no player of an earlier
	// session behind.
	GLocalNetPlayers[0] = FLocalNetPlayer();
	GLocalNetPlayers[1] = FLocalNetPlayer();
	const UBOOL Networked = CoopSession && NetworkSession;
	if (Networked && !Bridge->IsNetworkInitialized())
	{
		CoopSession = NetworkSession = 0;
		return 0;
	}
	Bridge->ReleaseNetworkPlayers();
	// Plain single play needs no network player, so empty slots count as success here.
	if (!Networked && !ExtraLocalPlayer) return 1;
	UObject* Made[2] = {};
	for (INT i = 0; i < (Networked ? 2 : 1); ++i)
	{
		Made[i] = Bridge->CreateNetworkPlayer();
		if (!Made[i])
		{
			// One missing player undoes the whole arrangement, including the extra local player,
			// so callers find flags that fit a one-player game.
			CoopSession = NetworkSession = 0;
			Bridge->EndCoopSession();
			ExtraLocalPlayer = 0;
			return 0;
		}
	}
	if (!Networked)
	{
		GLocalNetPlayers[0].Player = Made[0];
		GLocalNetPlayers[0].Id = 0;
		GLocalNetPlayers[0].Index = Bridge->GetPlayerIndex(Made[0]);
		return 1;
	}
	for (INT i = 0; i < 2; ++i)
	{
		const INT Index = Bridge->GetPlayerIndex(Made[i]);
		// The slot follows the bridge's index and not the order of creation: a player with index 2
		// goes to slot 1, and any other index goes to slot 0.
		const INT Slot = Index == 2 ? 1 : 0;
		GLocalNetPlayers[Slot].Player = Made[i];
		GLocalNetPlayers[Slot].Index = Index;
	}
	// Ids in slot order: a player mastered elsewhere is 0, the others count up from 1.
	INT NextId = 1;
	// If both are mastered here the ids are 1 and 2; if only slot 1 is, they are 0 and 1.
	for (INT Slot = 0; Slot < 2; ++Slot)
		GLocalNetPlayers[Slot].Id = Bridge->IsPlayerMastered(GLocalNetPlayers[Slot].Player) ? NextId++ : 0;
	return 1;
}

UBOOL UGameEngine::InitMultiplayerSession()
{
	FEngineNetworkBridge* Bridge = appEngineServices().Network;
	// The role is settled first because StartVoiceChat is told whether this machine is the host.
	SessionRole = Bridge->IsSessionMaster() ? SESSION_Host : SESSION_Client;
	if (appUseVoiceChat())
	{
		InitVoiceChat();
		StartVoiceChat(SessionRole == SESSION_Host, 15);
	}
	return 1;
}

UBOOL UGameEngine::EndMultiplayerSession(UBOOL Flag)
{
	FEngineNetworkBridge* Bridge = appEngineServices().Network;
	// Voice chat stops while the session still stands; the network is reset and the flags are
	// cleared after it.
	if (appUseVoiceChat()) StopVoiceChat();
	if (Bridge->IsNetworkInitialized()) Bridge->ResetNetwork(Flag);
	SessionRole = SESSION_None;
	CoopSession = NetworkSession = 0;
	Bridge->EndCoopSession();
	return 1;
}

void UGameEngine::SetSyncSession(UBOOL Active)
{
	CoopSession = NetworkSession = Active;
	// Only ending a session calls the bridge; switching one on just sets the two flags.
	if (!Active) appEngineServices().Network->EndCoopSession();
}

UBOOL UGameEngine::InitVoiceChat()
{
	return appEngineServices().Voice->Init(this) >= 0;
}

UBOOL UGameEngine::ShutdownVoiceChat()
{
	appEngineServices().Voice->Shutdown();
	return 1;
}

UBOOL UGameEngine::StartVoiceChat(UBOOL Host, INT Parameter)
{
	const INT Result = appEngineServices().Voice->Start(Host, Parameter);
	const UEPCGameOptions* Options = appGameOptions();
	// Applied whether or not the start succeeded; Result alone decides the return value. Without
	// an options object the volume is full.
	SetVoiceChatVolume(1.0f, Options ? Options->VoiceChatVolume() : 1.0f);
	return Result >= 0;
}

void UGameEngine::SetVoiceChatVolume(FLOAT Enabled, FLOAT Volume)
{
	appEngineServices().Voice->SetVolume(Enabled, Volume);
}

UBOOL UGameEngine::StopVoiceChat()
{
	appEngineServices().Voice->Stop();
	return 1;
}

UBOOL UGameEngine::IsVoiceChatStateOk(UBOOL Flag)
{
	(void)Flag;
	const INT State = appEngineServices().Voice->QueryState();
	return State == 0 || State == 0x150005 || State == 0x15000A;
}

INT UGameEngine::MenuTypeFor(const TCHAR* MapName) const
{
	// The name is compared whole, so it must come without an extension, as LoadMenus passes it.
	// The front end wins over any session: 1 for it, 2 for single play, 3 for networked and 4 for
	// local co-operative play.
	if (appStricmp(MapName, TEXT("menu")) == 0) return 1;
	if (!CoopSession) return 2;
	return NetworkSession ? 3 : 4;
}

namespace
{
	// The menus choose by the map's name alone, whatever its file's extension.
	FString MapWithoutAnyExtension(const FString& Map)
	{
		// "Menu.ext" becomes "Menu"; a name without a dot comes back unchanged.
		const INT Dot = Map.InStr(TEXT("."), 1);
		return Dot >= 0 ? Map.Left(Dot) : Map;
	}
}

UBOOL UGameEngine::LoadMenus(const FURL& URL, UBOOL Visible, UBOOL Flag)
{
	if (!Client) return 0;
	const FString Map = MapWithoutAnyExtension(URL.Map);
	// A URL without MENUPAGE opens page 0.
	const INT Page = appAtoi(URL.FindOptionValue(TEXT("MENUPAGE="), TEXT("0")));
	return GHE_LoadMenus(Page, MenuTypeFor(*Map), URL, Visible, Flag);
}

UBOOL UGameEngine::GHE_LoadMenus(INT Page, INT MenuType, const FURL& URL, UBOOL Visible, UBOOL Flag)
{
	(void)URL;
	if (!Client) return 0;
	for (INT i = 0; i < Client->Viewports.Num(); ++i)
	{
		UViewport* Viewport = Client->Viewports(i);
		if (Viewport->Actor) Viewport->LoadMenus(MenuType, Page, Visible, Flag);
	}
	ForwardToAllMenus(MENUFORWARD_MenusLoaded, 0, 0);
	return 1;
}

void UGameEngine::SendValueToInteractions(INT Value)
{
	if (!Client) return;
	for (INT i = 0; i < Client->Viewports.Num(); ++i)
		if (FEngineMenuInteraction* Menu = MenuInteractionOf(Client->Viewports(i))) Menu->SetLoadingValue(Value);
}

UBOOL UGameEngine::ShowEngineError(const TCHAR* Text)
{
	if (!Client) return 0;
	// The result says only that there is a client: it is 1 even when the first viewport has no
	// menu to show the text.
	if (FEngineMenuInteraction* Menu = MenuInteractionOf(FirstViewport())) Menu->ShowEngineError(Text);
	return 1;
}

void UGameEngine::LocalInitAudio(const FURL& URL)
{
	InitAudio(FirstViewport());
	InitVoiceChat();
	if (CoopSession && NetworkSession) StartVoiceChat(SessionRole == SESSION_Host, 15);
	// Voice chat is set up above this check, so a game without an audio subsystem still gets it.
	if (!Audio) return;
	Audio->SetViewport(FirstViewport());
	Audio->StopAllSounds();
	Audio->PlayOriginalVoices(0, 1);
	Audio->LoadLevelSoundMap(GLevel ? *GLevel->GetLevelInfo().SoundMapName : TEXT(""));
	Audio->LoadMapSounds(*URL.Map);
	// The player's volumes; full volume in a program without the options object.
	const UEPCGameOptions* Options = appGameOptions();
	Audio->ApplyVolumeSettings(Options ? Options->MusicVolume : 100.0f, Options ? Options->AmbientVolume : 100.0f, Options ? Options->SFXVolume : 100.0f);
}

void UGameEngine::SetPendingTravel(UViewport* Viewport, const TCHAR* URL, UBOOL Items, INT TravelType, const TCHAR* SaveGameName)
{
	if (!Viewport) return;
	// Nothing travels here: the request is only noted on the viewport. Null texts are stored as
	// empty ones.
	Viewport->TravelURL = URL ? URL : TEXT("");
	Viewport->TravelItems = Items;
	Viewport->TravelType = TravelType;
	Viewport->TravelSaveGame = SaveGameName ? SaveGameName : TEXT("");
}

DWORD UGameEngine::AnswerChallenge(DWORD Challenge)
{
	// A fixed mix, the same on every machine of a session.
	const DWORD Mixed = Challenge * 0x2F6B4E5Du;
	// Swaps the two 16-bit halves before the last mix: 0x12345678 would become 0x56781234.
	// Unsigned arithmetic wraps the same way everywhere, and a challenge of 0 gives 0x9E3779B9.
	// Changing any constant breaks the match with machines that keep the old ones.
	return ((Mixed << 16) | (Mixed >> 16)) ^ 0x9E3779B9u;
}

const TCHAR* UGameEngine::GetCurrentMapText()
{
	return GLevel ? GLevel->GetMapName() : TEXT("");
}

UBOOL UGameEngine::ExecFlowCommand(const TCHAR* Cmd)
{
	// Exec needs an output device, so without a log the command is not run and counts as failed.
	// CommandRefused can still turn an accepted command into a failure.
	return Cmd && GLog && Exec(Cmd, *GLog) && !CommandRefused;
}

INT UGameEngine::GetMissionDifficulty()
{
	return GLevel ? GLevel->GetLevelInfo().MissionDifficulty : 1;
}

void UGameEngine::SetPlayersPaused(UBOOL Paused)
{
	if (!Client) return;
	for (INT v = 0; v < Client->Viewports.Num(); ++v)
		if (FActorInputSelector* Players = Client->Viewports(v)->LocalPlayers)
			for (BYTE i = 0; i < Players->Num(); ++i)
				if (FEngineController* C = appInterfaceOf<FEngineController>(Players->GetController(i))) C->SetPaused(Paused);
}

UBOOL UGameEngine::IsMenuLevel()
{
	if (!GLevel || !*GLevel->GetMapName()) return 0;
	// Whatever extension the map file has: the ini's map extension need not be the front end's.
	return appStricmp(*MapWithoutAnyExtension(GLevel->GetMapName()), TEXT("menu")) == 0;
}

DOUBLE UGameEngine::GetLevelTimeSeconds()
{
	return GLevel ? GLevel->GetTimeSeconds() : 0.0;
}

UBOOL UGameEngine::IsTimeDemoActive()
{
	UViewport* First = FirstViewport();
	FEngineInput* Input = First ? First->GetEngineInput() : nullptr;
	return Input && Input->IsTimeDemoActive();
}

UBOOL UGameEngine::IsCapturingVideo() const { return GAVICapture.IsCapturing(); }
UBOOL UGameEngine::HasFixedFrameTime() const { return GAVICapture.HasFixedStep(); }
FLOAT UGameEngine::GetFixedFrameTime() const { return GAVICapture.GetFixedStep(); }

void UGameEngine::CaptureVideoFrame()
{
	// Only the first viewport is filmed, so in split screen the second player's half is not
	// recorded.
	if (Client && Client->Viewports.Num() > 0) CaptureAVIFrame(Client->Viewports(0));
}

void UGameEngine::Exit()
{
	// A capture reads through this engine's device, which goes below.
	if (GAVICapture.IsCapturing()) StopAVICapture();
	appDetachGameEngineInput(this);
	// The render keeps light maps and materials of this object system: they go with it.
	appReleaseLevelSceneRender();
	UEngine::Exit();
	if (RenderDevice)
	{
		if (Client)
			for (INT i = 0; i < Client->Viewports.Num(); ++i)
			{
				UViewport* Viewport = Client->Viewports(i);
				// Viewports may share this device, so each one that holds it is flushed and
				// cleared before the delete; a pointer left behind would dangle.
				if (Viewport->RenderDevice == RenderDevice)
				{
					// A movie still playing when the game quits is closed by the device that opened it, before that goes.
					if (UCanvas* Drawn = Cast<UCanvas>(Viewport->Canvas)) Drawn->VideoClose();
					RenderDevice->Flush(Viewport);
					Viewport->RenderDevice = nullptr;
				}
			}
		delete RenderDevice;
		RenderDevice = nullptr;
	}
	if (Client)
		for (INT i = 0; i < Client->Viewports.Num(); ++i) Client->Viewports(i)->UnloadMenus();
	FEngineUILibrary* UILibrary = appEngineServices().UILibrary;
	// The library is shut down after the viewports have unloaded their menus, and only if it did
	// start.
	if (UILibrary->IsStarted()) UILibrary->Shutdown();
}

void UGameEngine::Destroy()
{
	FEngineServices& Services = appEngineServices();
	// The network goes first, while the levels are still loaded, and gets one last pump before it
	// shuts down.
	if (Services.Network->IsNetworkInitialized())
	{
		Services.Network->PumpSyncSim();
		Services.Network->ShutdownNetwork(1);
	}
	ShutdownVoiceChat();
	Services.Online->Logout();
	Services.Online->Shutdown();
	while (LoadedLevels.Num()) UnloadLevel(OwnedLevelAt(LoadedLevels.Num() - 1));
	// The loop above ends only when LoadedLevels is empty, so each UnloadLevel has to shorten it.
	// These two pointers are cleared because the levels behind them may be gone by now.
	GLevel = nullptr;
	GEntry = nullptr;
	UEngine::Destroy();
}

void UGameEngine::Serialize(FArchive& Ar)
{
	UEngine::Serialize(Ar);
	// The archive gets local copies of the pointers: it sees which level objects the engine refers
	// to, but whatever it writes into them does not reach GLevel or GEntry.
	UObject* Level = GLevel ? GLevel->GetLevelObject() : nullptr;
	UObject* Entry = GEntry ? GEntry->GetLevelObject() : nullptr;
	Ar << Level << Entry;
}
