#include "menus/InGameMenusManager.h"

#include "menus/LanSession.h"
#include "menus/PageUtilities.h"

#include "menus/LoadingScreenPage.h"

#include "engine/Game/SaveGameManager.h"

#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/PageStack.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/LockStepCommands.h"
#include "engine/Level/PlayerInput.h"
#include "engine/Input/TarskInteraction.h"
#include "engine/Input/UnInput.h"

#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Session/EngineLevel.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/GameEngine.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/LoadedLevel.h"

#include "core/Base/CharFunctions.h"
#include "core/System/Localization.h"
#include "core/System/FileManager.h"
#include "core/System/StartUp.h"

#include "game/Pawns/EPlayerController.h"

#include <cstring>
#include <memory>

FString appTravelToMenuCommand(INT Page) { return FString::Printf(TEXT("TRAVEL MAPNAME=%s?MENUPAGE=%i"), TEXT("menu"), Page); }

CInGameMenusManager::CInGameMenusManager(UGHTarskInteraction* InInteraction, BYTE InPlayerIndex)
    : CMenusManager(InInteraction, InPlayerIndex), PausePage(this, this), PlayerView(this), Hud(this)
{
}

CInGameMenusManager::~CInGameMenusManager() { Shutdown(); }

bool CInGameMenusManager::Init()
{
	if (!LoadingScreen) LoadingScreen = new CLoadingScreenPage(this);
	CMenusManager::Init();
	MenuMode = 1;
	if (FEngineController* Controller = GetPlayerController()) Controller->SetPaused(0);
	HandleEvent(MENUEVENT_MenusLoaded, 0, 0);
	Hud.Player = &PlayerView;
	// Two players on one machine each have the HUD of their half of the window.
	tarsk::PackageVortan* HudPackage = FindPackage(IsSplitScreenGame() ? "hud_split" : "hud_PC");
	bInitialised = Hud.Init(HudPackage);
	HudPage = Hud.HudPage;
	// At most one of the two pause pages serves a game: the networked one needs both stations.
	bNetworked = IsNetworkCoop();
	// The session's own menus are the ones a networked game returns to.
	if (bNetworked) MenuMode = 4;
	if (bNetworked)
	{
		PauseOnlinePage.Init(FindPackage("pause_PC"));
		GameOverOnlinePage.Init(FindPackage("pause_PC"));
	}
	if (bNetworked && !IsRemotePartner() && !bSessionListener)
	{
		appLanSession().AddListener(this);
		bSessionListener = true;
		OnBindingsChanged();
	}
	else
		PausePage.Init(FindPackage("pause_PC"));
	CreateSettings();
	KeyPad.Init(HudPackage);
	Goggles.Init(HudPackage);
	OpticCable.Init(HudPackage);
	CameraScreen.Init(HudPackage);
	RemoteView.Init(HudPackage);
	Sniper.Init(HudPackage);
	Ruler.Init(HudPackage);
	QuickInventory.Player = &ScreenView;
	QuickInventory.Init(HudPackage);
	Organiser.Player = &ScreenView;
	Organiser.Init(FindPackage("organiser_PC"));
	ComputerScreen.Init(FindPackage(IsSplitScreenGame() ? "computer_split" : "computer_PC"));
	const FStartMap* Map = appStartMapList().GetCurrentMap();
	if (Map && (Map->MapFlags & MAPFLAG_Training)) EnableTraining();
	Chat.Init(HudPage);
	ChatPage.Init(HudPackage);
	if (bInitialised) Hud.Show(true);
	TravelState = TRAVEL_Active;
	return bInitialised;
}

bool CInGameMenusManager::Shutdown()
{
	if (bSessionListener) appLanSession().RemoveListener(this);
	bSessionListener = false;
	PausePage.ReleasePage();
	PauseOnlinePage.Close();
	PauseOnlinePage.ReleasePage();
	GameOverOnlinePage.Close();
	GameOverOnlinePage.ReleasePage();
	KeyPad.Reset();
	KeyPad.ReleasePage();
	Organiser.Close();
	Organiser.Shutdown();
	QuickInventory.Reset();
	ComputerScreen.Reset();
	ComputerScreen.Exit();
	OpticCable.Reset();
	OpticCable.Exit();
	CameraScreen.Reset();
	CameraScreen.Exit();
	RemoteView.Show(false);
	RemoteView.Exit();
	Sniper.Reset();
	Sniper.Exit();
	Ruler.Release();
	Goggles.Reset();
	if (Training)
	{
		Training->Reset();
		Training->Hide();
		delete Training;
		Training = nullptr;
	}
	ChatPage.Show(false);
	ChatPage.Release();
	Chat.Release();
	Hud.Shutdown();
	HudPage = nullptr;
	TravelState = TRAVEL_None;
	return CMenusManager::Shutdown();
}

bool CInGameMenusManager::CloseAll()
{
	CMenusManager::CloseAll();
	while (GetTopPage() && CloseTopPage()) {}
	return GetTopPage() == nullptr;
}

bool CInGameMenusManager::OnPreLevelChange()
{
	if (!GetPlayerController()) return false;
	OpenPageIds.clear();
	if (tarsk::PageStack* Stack = GetPageStack())
		for (const tarsk::PageStack::Entry& E : Stack->GetEntries())
		{
			const uint32_t Id = E.page ? E.page->nameId : 0;
			if (Id && Id != tarsk::NameCrc("P_Pause") && Id != tarsk::NameCrc("P_MenuSaveGame") && Id != tarsk::NameCrc("P_PauseOnline")) OpenPageIds.push_back(Id);
		}
	// The save holds them, for menus that never saw the game it comes back into.
	TArray<DWORD> Saved;
	for (const uint32_t Id : OpenPageIds) Saved.AddItem(Id);
	if (Hud.Player) Hud.Player->SetSavedPages(Saved);
	return false;
}

bool CInGameMenusManager::OnPostLevelChange()
{
	if (FEngineController* Controller = GetPlayerController()) Controller->SetPaused(0);
	// A loaded game gives the player back his input, whatever held it when it was saved.
	SetPlayerMenuFlag(false);
	SetPlayerInputLocked(false);
	if (AEPlayerController* Player = GetGamePlayer()) Player->MenuFlags &= ~PMENU_ClearedOnLoad;
	if (LoadingScreen) LoadingScreen->Show(false, false);
	if (PausePage.IsShown()) PausePage.CloseAndResume();
	PausePage.CloseAll();
	PauseOnlinePage.Close();
	GameOverOnlinePage.Close();
	KeyPad.Reset();
	Organiser.Close();
	QuickInventory.Show(false);
	ComputerScreen.Reset();
	OpticCable.Reset();
	CameraScreen.Reset();
	RemoteView.Show(false);
	Sniper.Reset();
	if (Training) Training->Reset();
	Hud.Restore();
	// The goggles are worn in the loaded game as its gadget state says.
	Goggles.Set(false, false, this);
	if (AEPlayerController* Player = GetGamePlayer()) Goggles.Set(Player->VisionMode != GOGGLES_NoOverlayVision, false, this);
	// Everything above the HUD goes; the HUD comes back when it was up, as the loaded save
	// kept it, or, for a save that kept no pages, as these menus saw them at their last save.
	while (GetTopPage() && GetTopPage() != HudPage && CloseTopPage()) {}
	TArray<DWORD> Saved;
	if (Hud.Player) Hud.Player->GetSavedPages(Saved);
	if (Saved.Num())
	{
		OpenPageIds.clear();
		for (const DWORD Id : Saved) OpenPageIds.push_back(Id);
	}
	for (const uint32_t Id : OpenPageIds)
		if (HudPage && Id == HudPage->nameId && !Hud.IsShown()) Hud.Show(true);
	// A loaded game goes on where it was saved, not at the mission's briefing.
	Hud.ShowBriefing(false);
	HandleEvent(MENUEVENT_MenusLoaded, 0, 0);
	return false;
}

void CInGameMenusManager::Tick(FLOAT Seconds)
{
	// The life meter follows the pawn under every page, the pause page's included.
	Hud.UpdateLifeMeter(Seconds);
	Hud.UpdateTimer(Seconds);
	Hud.UpdateCommunications(Seconds);
	if (Chat.bInitialised) Chat.Update(Seconds);
	if (Training) Training->Tick();
	bBlockPause = false;
}

void CInGameMenusManager::OnPauseRequest()
{
	// Pages above the HUD (a box, the loading screen) keep the pause page shut.
	const bool Idle = MessageBox.CurrentId() < 0 && (!GetTopPage() || GetTopPage() == HudPage || PausePage.IsShown());
	if (!Idle || bBlockPause) return;
	if (PausePage.IsShown())
	{
		PausePage.ForceClose();
		return;
	}
	FEngineController* Controller = GetPlayerController();
	const bool bPaused = Controller && Controller->IsPaused();
	// Both stations pause together when the lock-step game delivers the request; the partner's controller asks nothing.
	if (IsNetworkCoop())
	{
		if (!IsRemotePartner() && !bPaused) appEngineServices().Network->PostSyncEvent3(1);
		return;
	}
	TogglePause(!bPaused);
}

void CInGameMenusManager::TogglePause(bool bOpen)
{
	if (bNetworked)
	{
		if (!PauseOnlinePage.Page) return;
		if (bOpen) PauseOnlinePage.Show(true);
		else PauseOnlinePage.CloseAndResume();
		return;
	}
	if (!PausePage.Page) return;
	if (PausePage.IsShown())
	{
		if (bOpen) PausePage.CloseAndResume();
		else PausePage.Show(false);
		return;
	}
	FEngineController* Controller = GetPlayerController();
	if (Controller && Controller->IsPaused()) return;
	PausePage.Show(true);
}

bool CInGameMenusManager::IsMenuBlocking() const
{
	return MessageBox.CurrentId() >= 0 || PausePage.bShown || PauseOnlinePage.bActive || KeyPad.bShown || ComputerScreen.IsShown() || IsPageOnTop("P_LoadingScreen") || IsPageOnTop("P_endmission");
}

bool CInGameMenusManager::CanOpenQuickInventory() const
{
	const AEPlayerController* Player = GetGamePlayer();
	if (!GetPlayerController() || (Player && (Player->MenuFlags & PMENU_MenuHold))) return false;
	return !IsMenuBlocking() && !Organiser.IsOpen();
}

bool CInGameMenusManager::HandleEvent(INT Code, INT Param1, INT Param2)
{
	switch (Code)
	{
	case MENUEVENT_PauseKey: OnPauseRequest(); return true;
	case MENUEVENT_MissionEnded:
		if (PausePage.IsShown()) PausePage.CloseAndResume();
		PauseOnlinePage.CloseAndResume();
		QuickInventory.Show(false);
		Organiser.Close();
		ComputerScreen.Reset();
		CameraScreen.Reset();
		Hud.ShowEndMission(true);
		return true;
	case MENUEVENT_InteractionsChanged:
		Hud.Interactions.Player = Hud.Player;
		Hud.Interactions.Rebuild();
		return true;
	case MENUEVENT_WeaponChanged: Hud.SelectReticle(0); return true;
	// Of the view changes only the throw move's reticle is built here.
	case MENUEVENT_VisionChanged:
	{
		// Over the gun's or the device's screen, or an interaction's, the frame comes and goes at once.
		const AEPlayerController* Player = GetGamePlayer();
		const bool bAnimate = !Sniper.IsShown() && !RemoteView.IsShown() && !(Player && Player->HasInteractionGUI());
		Goggles.Set(Param1 != 0, bAnimate, this);
		return true;
	}
	case MENUEVENT_ViewChanged:
		// The scope's own toggle is no view change of the HUD or the other screens.
		if (Param1 == 4)
		{
			Sniper.Show(!Sniper.IsShown());
			return false;
		}
		if (Param1 == FHudPlayer::VIEW_RemoteDevice)
		{
			// The game's menu events carry one value: without a second one the device's view decides.
			RemoteView.Show(Param2 != 0 || (Hud.Player && Hud.Player->IsActiveView(FHudPlayer::VIEW_RemoteDevice)));
			return true;
		}
		if (Param1 != 9)
		{
			UpdateViewScreens();
			return true;
		}
		Hud.SelectReticle(5);
		return true;
	case MENUEVENT_ShowBriefing: Hud.ShowBriefing(true); return true;
	case MENUEVENT_GoalAdded: Hud.ShowGoalsIcon(); return true;
	case MENUEVENT_GoalsSeen: Hud.HideGoalsIcon(); return true;
	case MENUEVENT_NoteAdded: Hud.ShowNotesIcon(); return true;
	case MENUEVENT_NotesSeen: Hud.HideNotesIcon(); return true;
	case MENUEVENT_ShowTimer: Hud.ShowTimer(Param1 != 0); return true;
	case MENUEVENT_MissionMessage: Hud.OnMissionMessageEvent(nullptr); return true;
	// A first parameter of 0 starts the fade over; any other goes on with it.
	case MENUEVENT_FadeToBlack: Hud.SetFadeToBlack(Param1 == 0, true); return true;
	case MENUEVENT_DialogLineQueued: Hud.ClearCommunications(); return true;
	case MENUEVENT_ToggleHud: Hud.Show(!Hud.IsShown()); return true;
	case MENUEVENT_KeyPad: KeyPad.Show(Param1 != 0); return true;
	case MENUEVENT_TrainingAck:
		if (Training) Training->OnPartnerAcknowledged();
		return true;
	case MENUEVENT_ComputerView:
		if (Param1 == 1)
		{
			// An ended mission keeps its last screen.
			if (IsPageOnTop("P_endmission")) return true;
			QuickInventory.Show(false);
			ComputerScreen.Computer = ComputerTerminal;
		}
		ComputerScreen.Show(Param1 == 1);
		return true;
	case MENUEVENT_OrganiserKey:
		if (Param2 == 1 || IsMenuBlocking())
		{
			Organiser.Close();
			return Param2 == 1;
		}
		QuickInventory.Show(false);
		Organiser.Show(!Organiser.IsOpen());
		return true;
	// The chat's key opens the page a line is typed in, over play only.
	case MENUEVENT_ChatKey:
	case MENUEVENT_ChatClose:
		if (Code == MENUEVENT_ChatKey && Chat.bInitialised && !IsMenuBlocking()) ChatPage.Show(true);
		else if (Code == MENUEVENT_ChatClose) ChatPage.Show(false);
		return true;
	case MENUEVENT_QuickInventoryKey:
		if (CanOpenQuickInventory()) QuickInventory.Show(true);
		else QuickInventory.Show(false);
		return true;
	case MENUEVENT_MenusLoaded: OnMenusLoaded(FString()); return true;
	case MENUEVENT_BlockPause: bBlockPause = true; return true;
	case MENUEVENT_SaveResult:
		if (Param1 && !IsTopPageId(tarsk::NameCrc("P_MsgBox")))
			ShowLocalizedBox(MSGBOX_SaveFailed, TEXT("LOADSAVE"), TEXT("SaveGameErrorSaveTitle"), TEXT("SaveGameErrorSaveMsg"), MENU_PreGameMenusFile, MB_OneButton, 1, this);
		SaveProfile();
		return true;
	case MENUEVENT_InGameLoadResult:
		if (Param1 == 1 && !IsMessageBoxQueued(MSGBOX_InGameLoadFailed) && GetTopPage() && !IsPageOnTop("P_LoadingScreen"))
			ShowLocalizedBox(MSGBOX_InGameLoadFailed, TEXT("LOADSAVE"), TEXT("SaveGameErrorLoadTitle"), TEXT("SaveGameErrorLoadMsg"), MENU_PreGameMenusFile, MB_OneButton, 1, this);
		return true;
	case MENUEVENT_SessionFailed: TravelState = TRAVEL_SessionLost; return true;
	case MENUEVENT_AutoSaveWritten:
		bHasAutoSave = Param1 != 0;
		bBlockPause = true;
		return true;
	case MENUEVENT_SaveStarts:
		bBlockPause = true;
		MessageBox.Clear();
		PausePage.CloseAll();
		return true;
	case MENUEVENT_ExitRequest:
		if (Param1 == 1)
		{
			OnMessageBoxAccept(MSGBOX_InGameConfirmExit);
			return true;
		}
		// The partner's keys play back here too: his station asks for him, or this one would ask its own player.
		if (IsNetworkCoop())
		{
			if (!IsRemotePartner()) PostSyncEvent(SYNCEVENT_ExitQuestion, 1, LocalSlot());
		}
		else
			ShowExitQuestion();
		return true;
	default: return false;
	}
}

namespace
{
	// The save file holds only the space reserved for a save that never came: no earlier game is in it.
	bool HoldsNoGame(const TCHAR* File)
	{
		if (!GFileManager) return false;
		std::unique_ptr<FArchive> Reader(GFileManager->CreateFileReader(File));
		if (!Reader) return true;
		BYTE Head[16] = {};
		const INT Size = Reader->TotalSize();
		const INT Count = Size < 0 ? 0 : (Size < INT(sizeof(Head)) ? Size : INT(sizeof(Head)));
		Reader->Serialize(Head, Count);
		if (Reader->IsError()) return false;
		for (INT i = 0; i < Count; ++i)
			if (Head[i]) return false;
		return true;
	}
}

void CInGameMenusManager::UpdateViewScreens()
{
	OpticCable.Show(Hud.Player && Hud.Player->IsActiveView(FHudPlayer::VIEW_OpticCable));
	CameraScreen.Update(Hud.Player && Hud.Player->IsActiveView(FHudPlayer::VIEW_StickyCamera));
}

bool CInGameMenusManager::UpdateRuler(const tarsk::Rect& Rect)
{
	_WORD Heading = 0;
	if (!GetPlayerController() || !Hud.Player || !Hud.Player->GetCompassHeading(Heading)) return false;
	INT Width = 0, Height = 0;
	GetUIScreenSize(Width, Height);
	Ruler.Update(Rect, static_cast<FLOAT>(Heading) * RULER_YawScale, Width);
	return true;
}

bool CInGameMenusManager::EnableTraining()
{
	if (!Training) Training = new CTrainingUI(this);
	return Training->Init(FindPackage("training_PC"));
}

bool CInGameMenusManager::HandleTextEvent(INT Code, INT Param1, const TCHAR* Text)
{
	if (Code == MENUEVENT_TrainingMessage)
	{
		if (Training) Training->OnMessage(FString(Text ? Text : TEXT("")), Param1 != 0);
		return true;
	}
	if (Code == MENUEVENT_MissionMessage)
	{
		Hud.OnMissionMessageEvent(Text);
		return true;
	}
	if (Code == MENUEVENT_SaveResult && Param1 && Text && *Text)
	{
		if (!HasProfile()) return true;
		// The engine writes a save whole or not at all: a save it failed to write over
		// keeps the earlier game, which stays listed; only the reservation goes.
		const FString File = appStrchr(Text, '\\') || appStrchr(Text, '/') ? FString(Text) : SaveGames().SaveFile(*ProfileName, Text);
		if (HoldsNoGame(*File)) SaveGames().DeleteSaveByPath(*ProfileName, ProfileData, Text);
	}
	return HandleEvent(Code, Param1, 0);
}

namespace
{
	// A payload's value at byte Offset, little-endian as every station writes it;
	// Fallback for an event that came without one.
	template <typename T>
	INT PayloadValue(const BYTE* Payload, INT Offset, INT Fallback)
	{
		if (!Payload) return Fallback;
		T Value;
		std::memcpy(&Value, Payload + Offset, sizeof Value);
		return static_cast<INT>(Value);
	}
}

bool CInGameMenusManager::OnSyncEvent(INT Kind, const BYTE* Payload)
{
	FEngineNetworkBridge* Network = appEngineServices().Network;
	// The events of a leaving player name him by his slot; the other station's player is the partner.
	const bool bPartnerSlot = PayloadValue<_WORD>(Payload, 0, 0) != Network->GetLocalPlayerSlot();
	switch (Kind)
	{
	case SYNCEVENT_Pause:
	{
		const INT Value = PayloadValue<INT>(Payload, 4, 1);
		if (Value == 0)
		{
			// The partner's end of the pause also answers an exit question this player left open.
			if (!IsRemotePartner() && MessageBox.CurrentId() == MSGBOX_InGameConfirmExit)
			{
				MessageBox.Close(MSGBOX_InGameConfirmExit);
				OnMessageBoxCancel(MSGBOX_InGameConfirmExit);
			}
			PauseFromPartner = 0;
			TogglePause(false);
			// Play goes on as it went before the pause: ready, as the lobby left both players.
			if (bNetworked) appLanSession().SetReady(true, true);
		}
		else if (!bBlockPause)
		{
			PauseFromPartner = Value;
			// The lobby's ready flag says nothing of the pause: each player ticks it again on the page.
			if (bNetworked) appLanSession().SetReady(false, true);
			TogglePause(true);
		}
		return true;
	}
	case SYNCEVENT_CoopSave:
		ShowProgress(false, FString());
		if (HasProfile()) SaveGames().CoopQuickSave(*ProfileName, ProfileData);
		bCoopSaveDone = true;
		return true;
	case SYNCEVENT_RetryMission:
		if (bNetworked && !PauseOnlinePage.IsShown()) ChatPage.Show(false);
		ShowProgress(false, FString());
		if (PayloadValue<INT>(Payload, 0, 1) == 0) RestartMission();
		else ReloadMission(true);
		return true;
	case SYNCEVENT_PlayerLeaves:
		ShowProgress(false, FString());
		Network->EndCoopSession();
		if (bPartnerSlot) ShowSessionLost(true);
		else QuitToMenu();
		return true;
	case SYNCEVENT_PartnerOptions:
		ShowProgress(false, FString());
		if (AEPlayerController* Player = IsRemotePartner() ? GetGamePlayer() : nullptr)
		{
			Player->OptionFlags = (Player->OptionFlags & ~1u) | (PayloadValue<INT>(Payload, 4, 0) & 1u);
			// The partner's mouse moves his controller here as it does on his station; the moves bound a wild value.
			UPlayerInput* Options = Payload ? appGetInputOptions(Player) : nullptr;
			if (Options)
			{
				Options->bInvertMouseUp = PayloadValue<INT>(Payload, 4, 0) & 1;
				Options->MouseSensitivity = static_cast<FLOAT>(PayloadValue<INT>(Payload, 8, MOUSE_NeutralSensitivity));
			}
		}
		return true;
	case SYNCEVENT_ReturnToLobby:
		if (bNetworked && !PauseOnlinePage.IsShown()) ChatPage.Show(false);
		ShowProgress(false, FString());
		ReturnToLobby(PayloadValue<INT>(Payload, 0, 0));
		return true;
	case SYNCEVENT_PlayerQuits:
		ShowProgress(false, FString());
		Network->EndCoopSession();
		appEngineServices().Online->Logout();
		if (bPartnerSlot) ShowSessionLost(true);
		else
		{
			Network->ResetNetwork(0);
			appRequestExit(0);
		}
		return true;
	case SYNCEVENT_ExitQuestion:
		if (PayloadValue<INT>(Payload, 0, 0) == 0)
		{
			PlayerView.SetIgnoringInput(false);
			return true;
		}
		PlayerView.SetIgnoringInput(true);
		if (!IsRemotePartner()) ShowExitQuestion();
		return true;
	default: return false;
	}
}

void CInGameMenusManager::OnPlayerLeft(const GameNet::FNetPlayerInfo&)
{
	AEPlayerController* Controller = GetGamePlayer();
	if (TravelState == TRAVEL_Active && Controller) Controller->RaiseEvent(FName(TEXT("EscapeView")));
	TravelState = TRAVEL_SessionLost;
}

void CInGameMenusManager::OnBindingsChanged()
{
	if (!IsNetworkCoop()) return;
	UViewport* Viewport = Interaction ? Interaction->EffectiveViewport() : nullptr;
	FActorInputSelector* Players = Viewport ? Viewport->LocalPlayers : nullptr;
	UInput* Partner = nullptr;
	for (BYTE i = 0; Players && i < Players->Num() && !Partner; ++i)
	{
		const AEPlayerController* Controller = Cast<AEPlayerController>(Players->GetController(i));
		if (Controller && Controller->bRemotePartner) Partner = Cast<UInput>(Players->GetInput(i));
	}
	if (!Partner) return;
	FString Bindings[NUM_BINDABLE_CODES];
	// Nothing of his is known yet: his controller keeps the keys it has.
	if (!appLanSession().GetRemoteBindings(Bindings, NUM_BINDABLE_CODES)) return;
	for (INT Key = 0; Key < NUM_BINDABLE_CODES; ++Key) Partner->Bindings[Key] = Bindings[Key];
}

void CInGameMenusManager::ShowExitQuestion()
{
	ShowLocalizedBox(MSGBOX_InGameConfirmExit, TEXT("Misc"), TEXT("ConfirmExitTitle"), TEXT("ConfirmExitMsg"), MENU_PreGameFile, MB_TwoButtons | MB_YesNo, 5, this);
}

void CInGameMenusManager::ShowSessionLost(bool bPartnerLeft)
{
	if (IsMessageBoxQueued(MSGBOX_SessionLost) || IsMessageBoxQueued(MSGBOX_NetworkLost)) return;
	if (IsNetworkCoop())
		if (UGameEngine* Engine = Cast<UGameEngine>(GetEngine())) Engine->EndMultiplayerSession(0);
	appEngineServices().Online->Logout();
	SetPlayerMenuFlag(true);
	const TCHAR* TitleSection = MenuMode == 3 || MenuMode == 4 ? TEXT("CoopCommon") : TEXT("MainMenuCoop");
	const TCHAR* TitleKey = MenuMode == 3 ? TEXT("MainTitleOnline") : MenuMode == 4 ? TEXT("MainTitleLan") : TEXT("MainMenuCoopTitle");
	const FString Text = bPartnerLeft ? FString(Localize(TEXT("CoopCommon"), TEXT("OtherPlayerLeft"), MENU_PreGameFile))
	                                  : FString(Localize(TEXT("COMMON"), TEXT("SessionDisconnectMsg"), MENU_PreGameMenusFile));
	ShowMessageBox(MSGBOX_SessionLost, FString(Localize(TitleSection, TitleKey, MENU_PreGameFile)), Text, MB_OneButton, 3, this);
}

void CInGameMenusManager::OnMessageBoxAccept(INT Id)
{
	if (Id == MSGBOX_SessionLost) QuitToMenu();
	if (Id == MSGBOX_InGameConfirmExit && IsNetworkCoop())
	{
		TravelState = TRAVEL_Leaving;
		PostSyncEvent(SYNCEVENT_PlayerQuits, LocalSlot(), 0);
	}
	else if (Id == MSGBOX_InGameConfirmExit)
		appRequestExit(0);
	if (Id == MSGBOX_SaveFailed)
		if (FEngineController* Controller = GetPlayerController()) Controller->SetPaused(0);
}

void CInGameMenusManager::OnMessageBoxCancel(INT Id)
{
	// The question closes on both stations, as it opened.
	if (Id == MSGBOX_InGameConfirmExit && IsNetworkCoop() && !IsRemotePartner()) PostSyncEvent(SYNCEVENT_ExitQuestion, 0, LocalSlot());
}

FEngineController* CInGameMenusManager::GetLocalController(BYTE Index) const
{
	UViewport* Viewport = Interaction ? Interaction->EffectiveViewport() : nullptr;
	UObject* Controller = Viewport && Viewport->LocalPlayers ? Viewport->LocalPlayers->FindController(Index) : nullptr;
	return appInterfaceOf<FEngineController>(Controller);
}

GameNet::FNetSessionInfo CInGameMenusManager::MissionSessionRecord() const
{
	GameNet::FNetSessionInfo Record;
	if (const FStartMap* Map = appStartMapList().GetCurrentMap()) Record.Mission = Map->Identity;
	const AEPlayerController* Player = GetGamePlayer();
	if (const ALevelInfo* Level = Player ? Player->LevelInfo : nullptr)
	{
		Record.Mode = Level->MissionMode;
		Record.Difficulty = Level->MissionDifficulty;
		Record.FriendlyFire = Level->HasFriendlyFire() ? 1 : 0;
	}
	return Record;
}

void CInGameMenusManager::ReturnToLobby(INT NextMission)
{
	FLanSessionService& Session = appLanSession();
	GameNet::FNetSessionInfo Record;
	// The lobby the players come back to offers the next mission.
	const bool bHasRecord = Session.GetSessionInfo(Record);
	if (bHasRecord && NextMission && Session.IsSessionMaster())
	{
		Record.Mission = NextMission;
		Session.UpdateSessionDescription(Record);
	}
	Session.SetReady(false, true);
	// The front end takes the players straight back into their lobby rather than to its main menu.
	if (bHasRecord) Session.ChooseSession(Record, Session.IsSessionMaster() ? CHOSEN_HostReturns : CHOSEN_ClientReturns);
	else if (!Session.IsNetworkInitialized()) Session.ChooseSession(MissionSessionRecord(), CHOSEN_HostReturns);
	appEngineServices().Network->EndCoopSession();
	ExecCommand(appTravelToMenuCommand(ReturnPage()));
	TravelState = TRAVEL_Active;
}

void CInGameMenusManager::OnMenusLoaded(const FString& Name)
{
	FString Chosen = Name.Len() ? Name : ProfileName;
	if (Chosen.IsEmpty()) SaveGames().GetLastUsedProfile(Chosen);
	if (Chosen.IsEmpty() || !SelectProfile(Chosen)) SelectDefaultProfile();
}

void CInGameMenusManager::QuitToMenu()
{
	ExecCommand(appTravelToMenuCommand(ReturnPage()));
	TravelState = TRAVEL_Active;
}

const FEngineLevelInfo* CInGameMenusManager::CurrentLevelInfo() const
{
	UGameEngine* Engine = dynamic_cast<UGameEngine*>(FlowEngine());
	FEngineLevel* Running = Engine ? Engine->GLevel : nullptr;
	return Running ? &Running->GetLevelInfo() : nullptr;
}

void CInGameMenusManager::LoadLevel(INT Identity)
{
	const FStartMap* Entry = appStartMapList().FindByIdentity(Identity);
	if (!Entry) return;
	if (bNetworked)
	{
		PostSyncValues(SYNCEVENT_ReturnToLobby, {Identity});
		return;
	}
	const FEngineLevelInfo* Info = CurrentLevelInfo();
	const FStartMap* Current = appStartMapList().GetCurrentMap();
	FString Command = FString::Printf(TEXT("TRAVEL MAPNAME=%s?MENUPAGE=%i"), *Entry->MapName, ReturnPage())
		+ FString::Printf(TEXT("?MISSIONMODE=%i?MISSIONDIFF=%i"), Info ? Info->MissionMode : 1, Info ? Info->MissionDifficulty : 2);
	// The mission goes on on the next map with what the player carries.
	if (Current && (Current->MapFlags & MAPFLAG_TravelItemsToNextMap)) Command += TEXT(" ITEMS=1");
	ExecCommand(Command);
	TravelState = TRAVEL_Active;
}

void CInGameMenusManager::RestartMission()
{
	const FStartMap* Current = appStartMapList().GetCurrentMap();
	if (!Current) return;
	UGameEngine* Engine = dynamic_cast<UGameEngine*>(FlowEngine());
	FEngineLevel* Running = Engine ? Engine->GLevel : nullptr;
	const FEngineLevelInfo* Info = CurrentLevelInfo();
	FLoadedLevel* Loaded = dynamic_cast<FLoadedLevel*>(Running);
	const ALevelInfo* Actor = Loaded && Loaded->GetLevel() ? Loaded->GetLevel()->GetLevelInfo() : nullptr;
	ExecCommand(FString::Printf(TEXT("TRAVEL MAPNAME=%s?MENUPAGE=%i"), *Current->MapName, ReturnPage())
		+ FString::Printf(TEXT("?MISSIONMODE=%i?MISSIONDIFF=%i?FFIRE=%i"), Info ? Info->MissionMode : 1, Info ? Info->MissionDifficulty : 2,
		    Actor && Actor->HasFriendlyFire() ? 1 : 0));
	TravelState = TRAVEL_Active;
}

void CInGameMenusManager::ReloadMission(bool bCoopFriendly)
{
	if (!bCoopFriendly && bHasAutoSave)
	{
		ExecCommand(TEXT("LOADGAME FILENAME=AUTO"));
		TravelState = TRAVEL_Active;
		return;
	}
	RestartMission();
}

FString CInGameMenusManager::UpdatePlayerName()
{
	FString Name;
	if (!IsNetworkCoop() || !appEngineServices().Network->GetSessionPlayerName(IsRemotePartner(), Name)) return CMenusManager::UpdatePlayerName();
	return GivePlayerName(Name);
}
