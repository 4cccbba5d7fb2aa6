#pragma once
// The menus manager of one local player during a mission: the HUD page, the
// pause page and the loading screen, the menu events of the game (the pause
// key, the exit question, save and load results) and the console commands
// that leave or restart the mission.
#include "menus/ComputerScreen.h"
#include "menus/ComputerScreenTerminal.h"
#include "menus/GogglesOverlay.h"
#include "menus/Hud.h"
#include "menus/InGameChat.h"
#include "menus/KeyPadScreen.h"
#include "menus/OpticCableScreen.h"
#include "menus/CameraScreen.h"
#include "menus/Organiser.h"
#include "menus/OrientationRuler.h"
#include "menus/QuickInventory.h"
#include "menus/RVDScreen.h"
#include "menus/SniperScreen.h"
#include "menus/TrainingMessages.h"
#include "menus/MenusManager.h"
#include "menus/PausePage.h"
#include "menus/PauseOnlinePage.h"
#include "menus/PawnHudPlayer.h"
#include "menus/PawnScreenPlayer.h"

#include "engine/Client/PlayerInterfaces.h"
#include "netbridge/Bridge/BridgeState.h"

struct FEngineLevelInfo;

#include <cstdint>
#include <initializer_list>
#include <vector>

// The menu events the in-game manager answers.
enum
{
	MENUEVENT_MissionEnded = 0,
	MENUEVENT_VisionChanged = 1,
	MENUEVENT_ViewChanged = 2,
	MENUEVENT_InteractionsChanged = 3,
	MENUEVENT_WeaponChanged = 4,
	MENUEVENT_ComputerView = 8,
	MENUEVENT_ShowTimer = 9,
	MENUEVENT_FadeToBlack = 10,
	MENUEVENT_TrainingMessage = 21,
	MENUEVENT_TrainingAck = 22,
	MENUEVENT_GoalAdded = 11,
	MENUEVENT_ShowBriefing = 15,
	MENUEVENT_GoalsSeen = 12,
	MENUEVENT_NoteAdded = 13,
	MENUEVENT_NotesSeen = 14,
	MENUEVENT_MenusLoaded = 17,
	MENUEVENT_BlockPause = 18,
	MENUEVENT_SaveResult = 19,
	MENUEVENT_InGameLoadResult = 20,
	MENUEVENT_MissionMessage = 23,
	MENUEVENT_DialogLineQueued = 24,
	MENUEVENT_SessionFailed = 28,
	MENUEVENT_AutoSaveWritten = 30,
	MENUEVENT_SaveStarts = 33,
	MENUEVENT_ToggleHud = 36,
	MENUEVENT_KeyPad = 37,
	MENUEVENT_ChatClose = 39,
};
// The in-game boxes: the session lost, the network lost, the exit question, a failed save and a failed load.
enum { MSGBOX_SessionLost = 44, MSGBOX_NetworkLost = 46, MSGBOX_InGameConfirmExit = 59, MSGBOX_SaveFailed = 92, MSGBOX_InGameLoadFailed = 93 };
// The lock-step game's events the menus act on, each on both stations in the same step.
enum
{
	SYNCEVENT_Pause = 3,
	SYNCEVENT_CoopSave = 4,
	SYNCEVENT_RetryMission = 5,
	SYNCEVENT_PlayerLeaves = 6,
	SYNCEVENT_PartnerOptions = 7,
	SYNCEVENT_ReturnToLobby = 8,
	SYNCEVENT_PlayerQuits = 11,
	SYNCEVENT_ExitQuestion = 13,
};

class CInGameMenusManager : public CMenusManager, public IMessageBoxCallback, public GameNet::FNetSessionListener
{
public:
	// 0 before Init and after Shutdown, 1 in play; 2 to 4 belong to co-operative play.
	enum ETravelState { TRAVEL_None = 0, TRAVEL_Active = 1, TRAVEL_LobbyCountdown = 2, TRAVEL_Leaving = 3, TRAVEL_SessionLost = 4 };

	CInGameMenusManager(UGHTarskInteraction* InInteraction, BYTE InPlayerIndex);
	// The session's news: of it the partner's changed keys, which his controller here plays with.
	void OnStateChanged(GameNet::NetBridgeState) override {}
	void OnPlayerJoined(const GameNet::FNetPlayerInfo&) override {}
	// The partner left: a view he held this player in is let go of, and the session is over here.
	void OnPlayerLeft(const GameNet::FNetPlayerInfo& Player) override;
	void OnBindingsChanged() override;
	~CInGameMenusManager() override;

	bool Init() override;
	bool Shutdown() override;
	void Tick(FLOAT Seconds) override;
	bool HandleEvent(INT Code, INT Param1, INT Param2) override;
	// A failed save's file goes with its entry, unless an earlier game is still in it.
	bool HandleTextEvent(INT Code, INT Param1, const TCHAR* Text) override;
	bool CloseAll() override;
	// The pages open under the game being saved, bottom first, never a pause or save page.
	bool OnPreLevelChange() override;
	// A loaded game plays on unpaused under the HUD and the screens open when it was saved.
	bool OnPostLevelChange() override;
	void OnMessageBoxAccept(INT Id) override;
	void OnMessageBoxCancel(INT Id) override;
	// In a networked co-operative game the player is named by the session's record of
	// him (the partner's record for the partner's controller); else by the profile.
	FString UpdatePlayerName() override;

	// Play is on screen: only the HUD, if anything, is up.
	bool IsInPlay() const { return !GetTopPage() || GetTopPage() == HudPage; }
	// The pause key: the pause page opens, or closes when it is up.
	void OnPauseRequest();
	void TogglePause(bool bOpen);
	// The profile the mission plays under: the one named, else the most recently used, else the default one.
	void OnMenusLoaded(const FString& Name);
	// Leaves the mission for the front end's given page.
	void QuitToMenu();
	// The mission again from its start.
	void RestartMission();
	// Back to the automatic save when there is one, else the mission again from its start.
	void ReloadMission(bool bCoopFriendly);
	// An event of the lock-step game (its kind and payload, none for some kinds), alike on
	// both stations; false for a kind the menus do not act on.
	bool OnSyncEvent(INT Kind, const BYTE* Payload);
	// Without a running network the lobby the players return to is made from the mission
	// played: its catalogue identity, the level's mode, difficulty and friendly fire.
	GameNet::FNetSessionInfo MissionSessionRecord() const;
	// The partner left or the session went: the game is over for this station, box 44 says why.
	void ShowSessionLost(bool bPartnerLeft);
	// The front end's page a return from the mission opens.
	// Listening to the session for the partner's keys.
	bool bSessionListener = false;
	INT ReturnPage() const { return MenuMode == 1 ? 3 : 4; }

	// Kept by the manager, which lives through a game's load, until the controller carries it in the save.
	std::vector<uint32_t> OpenPageIds;
	INT TravelState = TRAVEL_None;
	bool bBlockPause = false;
	bool bHasAutoSave = false;
	// The partner's pause request holds the pause page open (its value, 0 when none).
	INT PauseFromPartner = 0;
	bool bCoopSaveDone = false;
	// The HUD package had its page: play shows it beneath every other page.
	tarsk::Page* HudPage = nullptr;
	CPausePage PausePage;
	// The pause page of a co-operative game over the network, which takes the solo page's place there.
	CPauseOnlinePage PauseOnlinePage{this};
	// The game over of a co-operative game over the network, which the HUD shows in the solo page's place.
	CGameOverOnlinePage GameOverOnlinePage{this};
	// Init found a co-operative game over the network.
	bool bNetworked = false;
	// The pause page this game has up, either kind.
	bool IsPauseShown() { return bNetworked ? PauseOnlinePage.IsShown() : PausePage.IsShown(); }
	CKeyPadScreen KeyPad{this};
	// The HUD reads the player through it unless a test gives the HUD another.
	FPawnHudPlayer PlayerView;
	CHud Hud;
	// The organiser and the quick inventory read the player through it unless a test gives them another.
	FPawnScreenPlayer ScreenView{this};
	COrganiserMenu Organiser{this};
	CQuickInventory QuickInventory{this};
	// The screen of the computer the player sits at, and the computer as the game answers it unless a test gives another.
	FPawnComputerTerminal ComputerView{this};
	FComputerTerminal* ComputerTerminal = &ComputerView;
	CComputerScreen ComputerScreen{this};
	COpticCableScreen OpticCable{this};
	// The sticky camera's overlay, shown while the player looks through one.
	CCameraScreen CameraScreen{this};
	// The remote-view device's overlay, opened and closed by the device's view changes.
	CRVDScreen RemoteView{this};
	// The main gun's scope overlay, which the scope's toggle opens and closes.
	CSniperScreen Sniper{this};
	// The goggles' frame over the HUD.
	CGogglesOverlay Goggles{this};
	// The compass the screens with one show over the HUD.
	COrientationRuler Ruler{this};
	// A frame of a screen with a compass whose ruler lies at Rect: false without a player controller.
	bool UpdateRuler(const tarsk::Rect& Rect);
	// The view screens follow the player's view: each shows exactly while its view is on.
	void UpdateViewScreens();
	// The messages of a training map; none on other maps.
	CTrainingUI* Training = nullptr;
	// Makes the training messages (their package loaded), as a training map has them.
	bool EnableTraining();
	// The in-game screens ask it too.
	using CMenusManager::IsNetworkCoop;
	// The two players' chat over the network: the lines on the HUD and the page a line is typed in.
	CInGameChat Chat{this};
	CChatIngamePage ChatPage{this};
	// A received line for the chat display.
	void AddChatLine(const FString& Line) { Chat.AddLine(Line); }
	// A page the player cannot leave for the organiser or the quick inventory is up.
	bool IsMenuBlocking() const;
	bool CanOpenQuickInventory() const;

	// The controller of the local player of that number (1 the partner's in a networked game).
	FEngineController* GetLocalController(BYTE Index) const;
	// The running level's mission mode and difficulty; none outside a level.
	const FEngineLevelInfo* CurrentLevelInfo() const;
	// The catalogue's mission of that identity: over the network both stations leave for the
	// lobby with it, else this station travels to it; nothing for an identity the catalogue lacks.
	void LoadLevel(INT Identity);
	// Both stations leave the mission for the session's lobby, the session keeping that next mission (none for 0).
	void ReturnToLobby(INT NextMission);

private:
	// Box 59: does the player mean to leave the game?
	void ShowExitQuestion();
	void PostSyncEvent(INT Kind, INT First, INT Second) { PostSyncValues(Kind, {First, Second}); }
};

// A heading's share of a whole turn per unit of its 16 bits.
inline constexpr FLOAT RULER_YawScale = 1.0f / 65535.0f;

// The command that travels to the front end and opens its page Page.
FString appTravelToMenuCommand(INT Page);
