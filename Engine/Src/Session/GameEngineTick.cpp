// The game engine's frame: the tick in its steps, pause, the mouse hooks and
// the drawing of a viewport frame and of the load screen.
#include "engine/Session/GameEngine.h"
#include "engine/Game/EPCGameOptions.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Canvas/SceneRenderer.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Render/RenderInterface.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Session/EngineLevel.h"
#include "engine/Session/EngineServices.h"
#include "engine/Game/GameFlow.h"
#include "engine/Input/UnInput.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/SafeArith.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/MallocLiveBytes.h"
#include "core/Base/MemoryCache.h"
#include "core/Base/OutputDevice.h"
#include "core/System/FileManager.h"
#include "core/System/StartUp.h"

namespace
{
	// Seconds of frame time between two checks of the application's focus.
	constexpr FLOAT FOCUS_CHECK_SECONDS = 0.5f;
	// Game-flow event after a pending load.
	constexpr INT GAMEFLOW_LoadDone = 14;
	// Keys that end a full-screen video: Enter, Escape, Space.
	constexpr INT VIDEO_SKIP_KEYS[] = {13, 27, 32};

	// The first two are bits of the Buttons word that the mouse button hook receives. The last is
	// tested against the viewport's MouseFlags, a separate word, so the values belong to two
	// different sets.
	enum { MOUSE_FirstPressFlag = 0x8, MOUSE_LastReleaseFlag = 0x10, VIEWPORT_NoCapture = 0x2 };
}

// The order of the steps matters. Pause is applied before anything ticks, services run before the
// levels, and saves, loads and collections wait for the end, when the levels and the client have
// finished. Two paths leave early: a client without viewports, and a pending travel.
void UGameEngine::Tick(FLOAT DeltaSeconds)
{
	// SetGroupFlag just records the wanted state. Applying it here gives all the level's
	// controllers the same state before the level ticks.
	if (GameFlags & GAMEFLAG_PauseApplyPending)
	{
		if (GLevel)
			for (INT i = 0; i < GLevel->NumPlayerControllers(); ++i)
				if (FEngineController* C = appInterfaceOf<FEngineController>(GLevel->GetPlayerController(i)))
					C->SetPaused((GameFlags & GAMEFLAG_PausedState) != 0);
		GameFlags &= ~GAMEFLAG_PauseApplyPending;
	}
	appAdvanceFrameSeconds(DeltaSeconds);
	// Having no client at all is allowed and the tick goes on. A client whose viewports are all
	// gone asks for exit.
	if (Client && Client->Viewports.Num() == 0)
	{
		appRequestExit(0);
		return;
	}
	GMemoryCache.Tick();

	// The time restarts from zero after a check, and the remainder is not carried over. With
	// frames of 0.2 seconds the sum goes 0.2, 0.4, 0.6, so the third frame checks.
	FocusCheckTime += DeltaSeconds;
	if (FocusCheckTime > FOCUS_CHECK_SECONDS && Client)
	{
		const UBOOL Active = Client->IsApplicationActive();
		const UBOOL WasActive = (GameFlags & GAMEFLAG_WindowActive) != 0;
		// The stored flag turns a polled state into a change: GainedFocus and LostFocus are called
		// once per switch, not at each check.
		if (Active && !WasActive)
		{
			GameFlags |= GAMEFLAG_WindowActive;
			Client->GainedFocus();
		}
		else if (!Active && WasActive)
		{
			GameFlags &= ~GAMEFLAG_WindowActive;
			if (CoopSession && NetworkSession) EndMultiplayerSession(1);
			ForwardToAllMenus(MENUFORWARD_FocusLost, 0, 0);
			Client->LostFocus();
		}
		FocusCheckTime = 0.0f;
	}

	FEngineServices& Services = appEngineServices();
	Services.Network->Tick();
	if (appUseVoiceChat()) Services.Voice->Pump();
	Services.Online->Tick();
	if (Audio) Audio->Update(DeltaSeconds);

	// The levels tick before TravelURL is read, so a travel requested during their tick is taken
	// in this same frame.
	TickLevels(DeltaSeconds);

	UViewport* First = FirstViewport();
	if (First && First->TravelURL.Len())
	{
		TakePendingTravel(First);
		// After a travel the rest of the frame is skipped, including the frame count and any
		// pending save or load. A load that the travel has just queued therefore runs at the end
		// of the next tick, not now.
		return;
	}
	if (First) First->InputReadThisFrame = 0;
	if (IsLocalCoop() && Client && Client->Viewports.Num() > 1) Client->Viewports(1)->InputReadThisFrame = 0;
	if (Client) Client->Tick();
	// Cleared after the levels have ticked, so a step requested for this frame does not carry into
	// the next one.
	if (GLevel) GLevel->GetLevelInfo().MapFlags &= ~LEVELMAP_StepPausedFrame;
	if (GFrameCounter == 0 && GLog) GLog->Log(NAME_Init, TEXT("The game engine runs its first tick"));
	// Counted before the save or load below. A save taken as the counter goes from 499 to 500
	// stores 500; loading it puts 500 back, and the next tick continues with 501.
	++GFrameCounter;
	if (PendingSave || PendingLoad) TakePendingSaveOrLoad();
	if (PendingCollect)
	{
		PendingCollect = 0;
		// Class objects stay, as after a load: code that looked a class up may still hold it.
		CollectGarbageKeepingEngine(1);
		if (GLog) GLog->Logf(TEXT("The heap holds %llu bytes after a collection"), static_cast<unsigned long long>(appMallocLiveBytes()));
	}
}

void UGameEngine::TickLevels(FLOAT DeltaSeconds)
{
	if (GLevel)
	{
		if (Client)
		{
			FEngineLevelInfo& Info = GLevel->GetLevelInfo();
			// Both flags are set or cleared afresh from this frame's time alone, so one fast frame
			// ends the slow state. They are written before the level ticks, which lets its tick
			// see them.
			Info.StateFlags = DeltaSeconds > SLOW_FRAME_SECONDS ? (Info.StateFlags | LEVEL_SlowFrame) : (Info.StateFlags & ~LEVEL_SlowFrame);
			Info.StateFlags = DeltaSeconds > VERY_SLOW_FRAME_SECONDS ? (Info.StateFlags | LEVEL_VerySlowFrame) : (Info.StateFlags & ~LEVEL_VerySlowFrame);
		}
		GLevel->Tick(2, DeltaSeconds);
	}
	// The entry level may also be the current level; without the second test it would tick twice
	// in one frame.
	if (GEntry && GEntry != GLevel) GEntry->Tick(2, DeltaSeconds);
}

// Turns the viewport's travel request into a Browse. TravelInfo becomes "MAPNAME=... ", then
// "SAVEGAME=... " if a save comes along, then whatever the controller adds. It is gathered before
// the browse, while the old level's controller can still be asked.
void UGameEngine::TakePendingTravel(UViewport* Viewport)
{
	FString Travel = FString::Printf(TEXT("MAPNAME=%s "), *Viewport->TravelURL);
	if (Viewport->TravelSaveGame.Len())
	{
		GIsTravelLoad = 1;
		PendingSaveFile = Viewport->TravelSaveGame;
		Travel += FString::Printf(TEXT("SAVEGAME=%s "), *Viewport->TravelSaveGame);
	}
	if (FEngineController* C = Viewport->GetController()) C->WriteTravelData(Travel, Viewport->TravelItems);
	TravelInfo = Travel;
	PrepareLocalPlayersForTravel(Client);
	// Restarting at 1, not 0, keeps the first-tick log line in Tick from appearing again after a
	// travel.
	GFrameCounter = 1;
	// The URL has to be built before the Empty calls below, which clear the string it is built
	// from.
	const FURL URL(&LastURL, *Viewport->TravelURL, static_cast<ETravelType>(Viewport->TravelType));
	// The request is dropped before the browse: a travel that fails is not retried every tick.
	Viewport->TravelURL.Empty();
	Viewport->TravelSaveGame.Empty();
	FString Error;
	const UBOOL Arrived = Browse(URL, Error);
	// A travel that carries a save loads it over the map it arrived on, at the end of the next frame.
	if (GIsTravelLoad)
	{
		// GIsTravelLoad stays set after a successful arrival until TakePendingSaveOrLoad picks up
		// the load. After a failed one no load follows, so it is cleared here.
		PendingLoad = Arrived;
		if (!Arrived) GIsTravelLoad = 0;
	}
}

// Handles one request per call, the save first. If both are pending, the load keeps its flag and
// is taken at the end of a later tick.
void UGameEngine::TakePendingSaveOrLoad()
{
	UViewport* First = FirstViewport();
	FEngineController* C = FirstController();
	if (C) C->SetSaveLoadMarker();
	if (PendingSave)
	{
		// The flag is dropped before the work, so a save that fails is reported once and not tried
		// again each tick.
		PendingSave = 0;
		const UBOOL Saved = SaveGame(*PendingSaveFile);
		if (C)
		{
			C->SetSaveFailed(!Saved);
			// The event's number is the failure, not the success: 0 for a game that was saved, 1
			// for one that was not. The load event below follows the same rule.
			C->SendMenuEvent(MENUEVENT_SaveDone, !Saved, *PendingSaveFile);
		}
	}
	else if (PendingLoad)
	{
		PendingLoad = 0;
		GIsTravelLoad = 0;
		if (GFileManager && GFileManager->FileExists(*PendingSaveFile))
		{
			const UBOOL Loaded = LoadGame(*PendingSaveFile);
			if (C)
			{
				C->SetLoadFailed(!Loaded);
				C->SendMenuEvent(MENUEVENT_LoadDone, !Loaded, *PendingSaveFile);
			}
			// Display options that were held back are applied once the load has ended, whether or
			// not it succeeded.
			if (First && First->DisplayOptionsPending)
			{
				First->DisplayOptionsPending = 0;
				First->ApplyDisplayOptions();
			}
			if (GEngineGameFlow) GEngineGameFlow->OnEvent(GAMEFLOW_LoadDone, nullptr);
		}
	}
	if (C) C->SetSaveLoadMarker();
}

// Only the lowest bit of Flag counts: 1 and 3 ask for pause, 0 and 2 for its end. Nothing reaches
// the controllers until the next Tick, so of several calls before it the last one wins.
void UGameEngine::SetGroupFlag(DWORD Flag)
{
	GameFlags = (GameFlags & ~GAMEFLAG_PausedState) | ((Flag & 1) ? GAMEFLAG_PausedState : 0) | GAMEFLAG_PauseApplyPending;
}

// Acts on changes only: asking twice for the same state does nothing the second time. The result
// is 0 on every path and does not tell whether the state changed.
UBOOL UGameEngine::SetPaused(UBOOL Pause)
{
	FEngineNetworkBridge* Bridge = appEngineServices().Network;
	if (CoopSession)
	{
		// In a co-op session the pause is posted as a sync event and nothing is changed locally
		// here.
		if (Pause) Bridge->PostSyncEvent3(Pause);
		return 0;
	}
	UViewport* First = FirstViewport();
	FEngineController* C = FirstController();
	if (!C) return 0;
	FEngineMenuInteraction* Menu = MenuInteractionOf(First);
	if (Pause && !(GameFlags & GAMEFLAG_Paused))
	{
		GameFlags |= GAMEFLAG_Paused;
		// Remembers the controller's answer for the unpause. If it was nonzero, the unpause branch
		// skips its GameFlowSetPause(0) call; if it was 0, that call is made.
		if (C->GameFlowSetPause(Pause)) GameFlags |= GAMEFLAG_PauseEventResult;
		else GameFlags &= ~GAMEFLAG_PauseEventResult;
		if (Bridge->IsNetworkInitialized() && Bridge->IsInSession() && !Bridge->IsSessionMaster() && Bridge->IsLocalPlayerReady())
			Bridge->SetReady(0, 1);
		if (Audio)
		{
			if (Menu && Menu->MenuHookF()) Audio->PauseMenuSounds();
			else if (Menu && Menu->MenuHookG())
			{
				Audio->PauseOverlaySounds();
				Menu->MenuHookH(Pause);
			}
			else Audio->PauseSound();
		}
	}
	else if (!Pause && (GameFlags & GAMEFLAG_Paused))
	{
		GameFlags &= ~GAMEFLAG_Paused;
		if (!(GameFlags & GAMEFLAG_PauseEventResult)) C->GameFlowSetPause(0);
		GameFlags &= ~GAMEFLAG_PauseEventResult;
		if (Audio)
		{
			// These tests mirror the pause branch in the same order, because each resume call has
			// to match the pause call made earlier. Change both together.
			if (Menu && Menu->MenuHookF()) Audio->ResumeMenuSounds();
			else if (Menu && Menu->MenuHookG())
			{
				Audio->ResumeOverlaySounds();
				Menu->MenuHookH(0);
			}
			else Audio->ResumeSound();
		}
	}
	return 0;
}

void UGameEngine::MouseButtonHook(UViewport* Viewport, DWORD Buttons, FLOAT X, FLOAT Y)
{
	(void)X; (void)Y;
	if (!Viewport || !Client) return;
	// A first press captures the mouse only for a single windowed viewport with a running,
	// unpaused level. The last release lets it go unless the client keeps the mouse captured.
	if ((Buttons & MOUSE_FirstPressFlag) && Client->Viewports.Num() == 1 && GLevel && !Viewport->IsFullscreen()
		&& GLevel->GetLevelInfo().PausedBy == 0 && !(Viewport->MouseFlags & VIEWPORT_NoCapture))
		Viewport->SetMouseCapture(1, 1, 1);
	else if ((Buttons & MOUSE_LastReleaseFlag) && !Client->CaptureMouse)
		Viewport->SetMouseCapture(0, 0, 0);
}

UViewport* UGameEngine::MousePositionHook(UViewport* Viewport, FLOAT X, FLOAT Y)
{
	if (Viewport)
	{
		Viewport->PointerX = X;
		Viewport->PointerY = Y;
	}
	return Viewport;
}

void UGameEngine::UpdateStreamers(UViewport* Viewport)
{
	if (GIsSavingOrLoading || !GLevel || !Viewport) return;
	FEngineLevelInfo& Info = GLevel->GetLevelInfo();
	if (!Info.TextureStreaming && !Info.StaticMeshStreaming) return;
	// In a networked co-op session streaming follows the controller with ID 1 only; a pass drawing
	// another actor leaves the streamers alone.
	if (NetworkSession && CoopSession && (!Viewport->LocalPlayers || Viewport->Actor != Viewport->LocalPlayers->FindController(1))) return;
	FEngineController* C = Viewport->GetController();
	if (Info.PausedBy && C && C->IsPaused()) return;
	GLevel->UpdateStreamers(Viewport);
}

void UGameEngine::Draw(UViewport* Viewport, UBOOL Present, BYTE* HitData, INT* HitSize)
{
	if (!GMainLoopRunning || !Viewport) return;
	// Which player this pass draws; a split view's second pass with no player left draws nothing.
	UBOOL SecondPass = Viewport->SecondaryRenderPending;
	if (Viewport->LocalPlayers && Viewport->LocalPlayers->Num() > 1)
	{
		// Read before the call below, which receives the address of this same flag and may change
		// it.
		SecondPass = Viewport->DrawingSecondary;
		if (!Viewport->SelectAlternatePlayer(&Viewport->DrawingSecondary) && SecondPass) return;
	}
	if (NetworkSession && CoopSession && !GIsEditor) Present = !SecondPass;

	FEngineController* C = Viewport->GetController();
	UObject* ViewActor = Viewport->Actor;
	FVector Location(0.0f, 0.0f, 0.0f);
	FRotator Rotation(0, 0, 0);
	if (C) C->PlayerCalcView(ViewActor, Location, Rotation);
	FEngineLevelInfo* Info = GLevel ? &GLevel->GetLevelInfo() : nullptr;
	if (Info && (Info->StateFlags & LEVEL_CameraSway) && C && C->IsSwayActive())
	{
		const FLOAT Time = Info->LevelTime;
		// The three axes sample the noise at times shifted by 0, 1 and 2, so equal frequencies
		// still give different movements. Rotation is a local copy: the sway affects this drawing,
		// not the controller's own rotation.
		Rotation.Yaw = appWrapAdd(Rotation.Yaw, appTruncToInt(GLevel->Noise(Time * Info->SwayFrequency[0]) * Info->SwayAmplitude[0]));
		if (!C->IsVerticalSwayOff())
			Rotation.Pitch = appWrapAdd(Rotation.Pitch, appTruncToInt(GLevel->Noise((Time + 1.0f) * Info->SwayFrequency[1]) * Info->SwayAmplitude[1]));
		Rotation.Roll = appWrapAdd(Rotation.Roll, appTruncToInt(GLevel->Noise((Time + 2.0f) * Info->SwayFrequency[2]) * Info->SwayAmplitude[2]));
	}

	// Put back after the main frame. A return added between here and there would leave the level
	// in the secondary-pass state.
	const BYTE SavedEngineState = Info ? Info->EngineState : 0;
	const UBOOL Secondary = Viewport->SecondaryRenderPending && !Viewport->NoSecondaryMode;
	if (Info && Secondary) Info->EngineState = ENGINESTATE_SecondaryPass;
	// Two players on one machine share one window and one present: the frame is shown when
	// the first half of the next one begins, with both halves drawn, whichever half asked.
	const UBOOL SecondHalf = IsLocalCoop() && Client && Client->Viewports.Num() > 1 && Viewport != Client->Viewports(0);
	// Presenting lags one frame: a Draw sets the flag at its end, and the next Draw shows that
	// picture before it begins its own.
	if ((GameFlags & GAMEFLAG_PresentPending) && !SecondHalf)
	{
		Viewport->Present(1);
		GameFlags &= ~GAMEFLAG_PresentPending;
	}
	if (!SecondPass)
	{
		const UBOOL MenuMap = GLevel && appStristr(GLevel->GetMapName(), TEXT("menu"));
		// The flag survives until a viewport with a render device draws, so the mode is set once
		// per load. A map counts as a menu map when its name contains "menu" anywhere.
		if (FirstDrawAfterLoad && Viewport->RenderDevice)
		{
			FirstDrawAfterLoad = 0;
			Viewport->RenderDevice->SetMenuMap(MenuMap);
			Viewport->RenderDevice->SetRes(Viewport, Viewport->SizeX, Viewport->SizeY, Viewport->IsFullscreen());
		}
		if (Viewport->RenderDevice) Viewport->RenderDevice->UpdateGamma();
	}

	UCanvas* Canvas = Cast<UCanvas>(Viewport->Canvas);
	FEngineSceneRenderer* Scene = appSceneRenderer();
	const FLOAT FieldOfView = C ? C->GetFOV() : 90.0f;
	if (Viewport->BeginFrame(HitData, HitSize))
	{
		// A played demo measures its frames only once the first drawn ones are
		// behind it. A headless viewport's device draws its frames offscreen:
		// they cost what a window's do, short of the present.
		if (UInput* Input = dynamic_cast<UInput*>(Viewport->GetEngineInput())) Input->CountPlaybackFrame();
		FRenderInterface* RI = Viewport->RenderInterface;
		UpdateStreamers(Viewport);
		const UBOOL ShowsVideo = Canvas && Canvas->VideoPlaying;
		// Only the first pass clears the target; clearing in the second would wipe what the first
		// has drawn. While a video plays, depth and stencil are left uncleared.
		if (!SecondPass)
		{
			RI->SetViewport(0, 0, Viewport->SizeX, Viewport->SizeY);
			RI->Clear(1, FColor(0, 0, 0, 0), !ShowsVideo, 1.0f, !ShowsVideo, 0);
		}
		if (!ShowsVideo)
		{
			Viewport->RenderingScene = 1;
			if (Scene) Scene->RenderCameraScene(Viewport, RI, ViewActor, Location, Rotation, FieldOfView, 0);
			Viewport->RenderingScene = 0;
		}
		else
		{
			Canvas->Flush();
			if (Viewport->RenderDevice) Viewport->RenderDevice->UpdateVideo(Canvas);
			if (!Canvas->Video) Canvas->VideoStop(0);
			// A split window's interactions go over both halves when the frame is presented.
			if (FEngineInteractionMaster* Master = Client && !ComposesSplitScreenOverlay() ? appInterfaceOf<FEngineInteractionMaster>(Client->InteractionMaster) : nullptr)
				Master->PostRender(Viewport);
			if (DrawKeyCheck)
				for (INT Key : VIDEO_SKIP_KEYS)
					if (Viewport->IsKeyDown(Key))
					{
						Canvas->VideoStop(0);
						Canvas->VideoClose();
						break;
					}
		}
		Viewport->EndFrame();
		// The second half can set the flag but not clear it: if the first half asked for a present
		// and the second did not, the shared window is still shown.
		if (Present) GameFlags |= GAMEFLAG_PresentPending;
		else if (!SecondHalf) GameFlags &= ~GAMEFLAG_PresentPending;
	}

	if (Info) Info->EngineState = SavedEngineState;
	if (Secondary)
	{
		// Cleared before the frame is tried, so a request that the level forbids or that
		// BeginFrame refuses is dropped, not carried to the next draw.
		Viewport->SecondaryRenderPending = 0;
		if (!(Info && Info->NoSecondaryPass) && Viewport->BeginFrame(nullptr, nullptr))
		{
			Viewport->DrawingSecondary = 1;
			if (Scene) Scene->RenderCameraScene(Viewport, Viewport->RenderInterface, ViewActor, Location, Rotation, FieldOfView, 1);
			Viewport->DrawingSecondary = 0;
			Viewport->EndFrame();
		}
	}
	// Undoes the player switch made for a split view, so code that runs after the draw finds
	// player 0 selected.
	if (Viewport->LocalPlayers) Viewport->LocalPlayers->SelectPlayer(0);
	if (GEngineGameFlow) GEngineGameFlow->OnEvent(0, nullptr);
}

void UGameEngine::DrawLoadScreen(UBOOL Present)
{
	UViewport* First = FirstViewport();
	if (!First || !First->RenderDevice) return;
	if (!First->BeginFrame(nullptr, nullptr)) return;
	FRenderInterface* RI = First->RenderInterface;
	RI->SetViewport(0, 0, First->SizeX, First->SizeY);
	if (FEngineInteractionMaster* Master = appInterfaceOf<FEngineInteractionMaster>(Client->InteractionMaster)) Master->PostRender(First);
	RI->SetSceneViewport(First->SizeX, First->SizeY);
	First->EndFrame();
	// Shows the picture only if a present was already pending; drawing the load screen does not
	// raise that flag itself.
	if ((GameFlags & GAMEFLAG_PresentPending) && Present)
	{
		First->Present(1);
		GameFlags &= ~GAMEFLAG_PresentPending;
	}
}
