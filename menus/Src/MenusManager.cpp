/*
 * Runs one player's menus: it opens the UI packages into the player's own group, puts pages on
 * that group's stack, and owns the dialogs, the loading screen, the settings and the sound and
 * video handlers. Init must come before the pages and dialogs are used, and Shutdown drops what
 * points into the packages before unloading them. Page calls go through ShowPage to the page
 * stack, while calls about the player go through the interaction's viewport to the controller with
 * this player's index. Many lookups may find nothing, so the methods check for null and fall back
 * to a neutral answer.
 */
#include "menus/MenusManager.h"
#include "menus/OptionsManager.h"

#include "menus/LoadingScreenPage.h"
#include "menus/MenuSoundListener.h"
#include "menus/MenuVideoPlayer.h"

#include "engine/Game/SaveGameManager.h"

#include "ui/Engine/PackageManagerVortan.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/PageStack.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/TarskInteraction.h"
#include "engine/Input/LockStepCommands.h"
#include "engine/Input/UnInput.h"
#include "engine/Level/Actor.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/GameEngine.h"
#include "engine/Session/UnEngine.h"

#include "game/Pawns/EPlayerController.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/Localization.h"
#include "core/System/PlatformTables.h"

#include <cstring>
#include <vector>

namespace
{
	std::string Narrow(const TCHAR* Text)
	{
		// Characters from 256 up become 127, and a null text gives an empty string.
		std::string Out;
		for (const TCHAR* C = Text ? Text : TEXT(""); *C; ++C) Out += static_cast<char>(*C < 256 ? *C : 127);
		return Out;
	}

	const uint32_t GChatPageId = tarsk::NameCrc("P_ChatIngame");
	const uint32_t GLoadingScreenId = tarsk::NameCrc("P_LoadingScreen");

	// One travel puts up the loading screen of the menus that leave, then of the
	// menus made for the map that comes, and a saved game's load once more: the
	// log tells of the load once, until some player's menus face another page.
	bool GMapLoadTold = false;

	// The pages the menus open, by the names their packages give them: a page
	// knows only the id of its name.
	const char* const GPageNames[] = {"P_MenuGameType", "P_MenuSolo", "P_Profiles", "P_CreateProfile", "P_Difficulty", "P_MenuLoadLevel",
		"P_MenuLoadGame", "P_MenuSaveGame", "P_Pause", "P_MenuGameOver", "P_hud", "P_hudCoop", "P_endmission", "P_LoadingScreen", "P_MsgBox",
		"P_OptionPopup", "P_ContextMenu", "P_Progress", "P_SavingScreen", "P_ChatIngame", "P_Organiser", "P_Goals", "P_Goals_details", "P_Notes",
		"P_Datas", "P_Email", "P_Image", "P_Sound", "P_Map", "P_Equipment", "P_QuickInventory_pc", "P_DisplaySettings", "P_DisplayAdvanced",
		"P_SoundSettings", "P_Controls_keyboard", "P_Controls_joystick", "P_Controls_Popup_Selection", "P_Extras", "P_MusicsList", "P_MusicsBio",
		"P_Movies", "P_TrainingVideoMain", "P_TrainingVideo", "P_MsgBox_Training", "P_MenuCoop", "P_MenuRoomCreateLan", "P_MenuRoomListLan",
		"P_LobbyLan", "P_ManageGame", "P_MenuOnline", "P_Login", "P_CreateAccount", "P_OnlineTermsOfUse", "P_ManageAccount", "P_MenuLobbyList",
		"P_LobbyOnline", "P_RoomOnline", "P_OnlineCreate", "P_EnterServerPassword", "P_OnlineQuickMatchFilter", "P_FriendsManagement",
		"P_PrivateMessage", "P_OfflineOnline", "P_PauseOnline", "P_GameOverOnline", "P_Briefing", "P_LoadOut", "P_LoadOut_Selection", "P_ObjectiveReview",
		"P_MissionStatistics"};

	FString PageName(uint32_t Id)
	{
		// An id is a one-way checksum, so the name is found by hashing each known name again. An
		// id outside the list is shown in hexadecimal: 0x1A2B gives "the page 00001a2b".
		for (const char* Name : GPageNames)
			if (tarsk::NameCrc(Name) == Id) return FString(Name);
		return FString::Printf(TEXT("the page %08x"), Id);
	}
}

CMenusManager::CMenusManager(UGHTarskInteraction* InInteraction, BYTE InPlayerIndex)
    : tarsk::PageStackLink(*tarsk::GetPackageManagerVortan(), InPlayerIndex), Interaction(InInteraction), PlayerIndex(InPlayerIndex)
{
}

CMenusManager::~CMenusManager()
{
	// Shutdown leaves the sound and video handlers alive for a later Init, so they are released
	// here.
	Shutdown();
	if (SoundListener)
	{
		// Controls of packages kept elsewhere may still hold it: it must find no manager.
		SoundListener->Manager = nullptr;
		SoundListener->Release();
		SoundListener = nullptr;
	}
	if (VideoPlayer)
	{
		// Closed while its Manager is still set: the player reaches the canvas through it, and
		// would otherwise leave the video running.
		VideoPlayer->Close();
		VideoPlayer->Manager = nullptr;
		VideoPlayer->Release();
		VideoPlayer = nullptr;
	}
}

tarsk::PackageManagerVortan& CMenusManager::Packages() const { return *tarsk::GetPackageManagerVortan(); }

bool CMenusManager::Init()
{
	if (bInitialised) return true;
	if (!VideoPlayer)
	{
		// May already exist from before a Shutdown. The reference taken here is the manager's own
		// and is given back in its destructor.
		VideoPlayer = new CMenuVideoPlayer(this, TEXT("PH_Video"));
		VideoPlayer->AddRef();
	}
	if (!SoundListener)
	{
		SoundListener = new CMenuSoundListener(this);
		SoundListener->AddRef();
	}
	UViewport* Viewport = Interaction ? Interaction->EffectiveViewport() : nullptr;
	// The group comes first, since the packages below are opened into it.
	Packages().CreateGroup(Viewport, GetGroupId());
	const char* Format = GPlatform == PLATFORM_PC ? "..\\%sTarsk\\DataPC" : "..\\%sTarsk\\Data";
	const std::string Data = Narrow(appGetPlatformDataFolder());
	DataFolder = Format;
	// Only the "%s" is replaced, so both formats must contain it. A platform folder of "X" gives
	// "..\XTarsk\DataPC" on the PC and "..\XTarsk\Data" elsewhere.
	DataFolder.replace(DataFolder.find("%s"), 2, Data);
	// A package that can't be opened is logged and passed over; the result of Init depends on the
	// three dialogs.
	for (const std::string& Name : PackageNames)
		if (!Packages().OpenPackage(GetGroupId(), DataFolder, Name + ".mgm") && GLog)
			GLog->Logf(TEXT("The menus found no UI package %s in %s"), *FString(Name.c_str()), *FString(DataFolder.c_str()));
	// Every dialog looks for its page, whichever of them is missing.
	const bool Box = MessageBox.Init(this);
	const bool Popup = OptionPopup.Init(this);
	const bool Menu = ContextMenu.Init(this);
	bInitialised = Box && Popup && Menu;
	FindScreens();
	if (LoadingScreen) LoadingScreen->Init(FindPackage("system_PC"));
	// Done once in the manager's life: Shutdown resets the data but leaves the mark set. The
	// remote partner in a network game gets no record here.
	if (!bHasProfileRecord && !(IsNetworkCoop() && IsRemotePartner()))
	{
		ProfileData.Reset();
		bHasProfileRecord = true;
	}
	return bInitialised;
}

bool CMenusManager::Shutdown()
{
	// What points into the packages goes first, while the pages still exist. The message box needs
	// this order, since its Reset may still pop its page from this group's stack.
	if (LoadingScreen)
	{
		LoadingScreen->Release();
		delete LoadingScreen;
		LoadingScreen = nullptr;
	}
	Settings.reset();
	MessageBox.Reset();
	OptionPopup.Reset();
	ContextMenu.Reset();
	ProgressPage = nullptr;
	ProgressText = nullptr;
	SavingPage = nullptr;
	bMenuMusicStarted = false;
	Packages().UnloadGroup(GetGroupId());
	Packages().RemoveGroup(GetGroupId());
	bInitialised = false;
	// Back to "no page", so the first page after a new Init is logged even if it is the one last
	// reported.
	ReportedTopId = 0;
	ProfileName = FString();
	ProfileData.Reset();
	return true;
}

bool CMenusManager::ExecCommand(const FString& Command)
{
	UViewport* Viewport = Interaction ? Interaction->EffectiveViewport() : nullptr;
	// The log doubles as the output device of the command, so without a log the command isn't run
	// and the answer is false.
	return Viewport && GLog && Viewport->Exec(*Command, *GLog);
}

void CMenusManager::SetLoadingScreenPicture(INT Tip)
{
	if (LoadingScreen) LoadingScreen->SetTip(Tip);
}

void CMenusManager::ShowLoadingScreenFor(UBOOL On, const TCHAR* MapText, INT WaitForKey)
{
	if (!LoadingScreen) return;
	if (On) LoadingScreen->SetMap(FString(MapText ? MapText : TEXT("")));
	// The mark is shared by the managers of all players: if two of them show the loading screen
	// for the same travel, only the first one writes the line.
	if (On && GLog && !GMapLoadTold) GLog->Logf(TEXT("The menus of player %i load the map %s"), PlayerIndex, MapText ? MapText : TEXT(""));
	if (On) GMapLoadTold = true;
	LoadingScreen->Show(On != 0, WaitForKey != 0);
}

UBOOL CMenusManager::IsLoadingScreenOnTop() { return LoadingScreen && LoadingScreen->IsShown(); }

void CMenusManager::SetLoadingScreenValue(INT Done)
{
	// A report that comes while the screen is hidden is dropped, not kept for the next time it is
	// shown.
	if (LoadingScreen && LoadingScreen->IsShown()) LoadingScreen->SetLoadingDone(Done != 0);
}

bool CMenusManager::CloseAll()
{
	// Drops the queued message boxes without answering their callbacks. Other pages stay on the
	// stack.
	MessageBox.Clear();
	return true;
}

void CMenusManager::Advance(INT Milliseconds, FLOAT Seconds)
{
	// The stack and the tick go first, so the report sees the page that is on top after both had
	// their chance to change it.
	tarsk::PageStackLink::Advance(Milliseconds, Seconds);
	Tick(Seconds);
	ReportTopPage();
}

void CMenusManager::ReportTopPage()
{
	// The game's log tells which page a player faces, once per change, so that a
	// run of the game can be followed from its log alone.
	tarsk::Page* Top = GetTopPage();
	const uint32_t Id = Top ? Top->nameId : 0;
	// Stands before the test for an unchanged page, so the mark is also cleared when the same
	// ordinary page simply stays on top.
	if (Id != GLoadingScreenId) GMapLoadTold = false;
	if (Id == ReportedTopId) return;
	ReportedTopId = Id;
	if (!GLog) return;
	if (Id) GLog->Logf(TEXT("The menus of player %i show %s on top"), PlayerIndex, *PageName(Id));
	else GLog->Logf(TEXT("The menus of player %i show no page"), PlayerIndex);
}

UBOOL CMenusManager::IsPageOnTop(const TCHAR* Name)
{
	if (!Name) return 0;
	std::string Narrow;
	// Characters from 128 up become '?', so a name holding one is hashed in that altered form.
	for (const TCHAR* C = Name; *C; ++C) Narrow.push_back(*C < 128 ? static_cast<char>(*C) : '?');
	return IsPageOnTop(Narrow.c_str());
}

void CMenusManager::SetStateReport(const tarsk::Page* Page, std::function<bool(INT)> Report)
{
	// Keeps at most one report for a page: a new one replaces the old, and an empty function
	// removes it. The loop returns straight after the erase, since the indexes behind it have
	// moved.
	if (!Page) return;
	for (size_t i = 0; i < StateReports.size(); ++i)
		if (StateReports[i].first == Page)
		{
			if (Report) StateReports[i].second = std::move(Report);
			else StateReports.erase(StateReports.begin() + static_cast<std::ptrdiff_t>(i));
			return;
		}
	if (Report) StateReports.emplace_back(Page, std::move(Report));
}

UBOOL CMenusManager::IsMenuStateReached(INT State)
{
	// Only the top page answers: a covered lobby's partner may be ready while a box asks something else.
	const tarsk::Page* Top = GetTopPage();
	for (const auto& Entry : StateReports)
		if (Top && Entry.first == Top) return Entry.second(State) ? 1 : 0;
	// A top page without a report, or no page at all, counts as "not reached".
	return 0;
}

void CMenusManager::SendTypedKey(INT Character, INT MenuKeys, const TCHAR* Binding)
{
	(void)MenuKeys;
	(void)Binding;
	if (TextHook) TextHook->OnTypedCharacter(Character);
}

void CMenusManager::ShowMessageBox(const TCHAR* Title, const TCHAR* Message, INT Kind)
{
	(void)Kind;
	// The highest possible priority puts this box over any box of lower priority. It has no
	// callback, so its id of -1 is never handed to anyone and the single button merely closes it.
	ShowMessageBox(-1, FString(Title ? Title : TEXT("")), FString(Message ? Message : TEXT("")), MB_OneButton, 0xFFFFFFFFu);
}

bool CMenusManager::ShowLocalizedBox(INT Id, const TCHAR* Section, const TCHAR* TitleKey, const TCHAR* MessageKey, const TCHAR* File, DWORD Flags,
    DWORD Priority, IMessageBoxCallback* Callback)
{
	return ShowMessageBox(Id, FString(Localize(Section, TitleKey, File)), FString(Localize(Section, MessageKey, File)), Flags, Priority, Callback);
}

bool CMenusManager::ShowMessageBox(INT Id, const FString& Title, const FString& Message, DWORD Flags, DWORD Priority,
    IMessageBoxCallback* Callback, const FString& AcceptText, const FString& CancelText, bool Locked, bool Modal, bool Backdrop)
{
	CMessageBox::FEntry Entry;
	Entry.Id = Id;
	Entry.Title = Title;
	Entry.Message = Message;
	Entry.Flags = Flags;
	Entry.Priority = Priority;
	Entry.Callback = Callback;
	Entry.AcceptText = AcceptText;
	Entry.CancelText = CancelText;
	Entry.bLocked = Locked;
	Entry.bModal = Modal;
	Entry.bBackdrop = Backdrop;
	MessageBox.Show(Entry);
	return true;
}

tarsk::PageStack* CMenusManager::GetPageStack() const { return Packages().FindPageStack(GetGroupId()); }

tarsk::Page* CMenusManager::GetTopPage() const
{
	tarsk::PageStack* Stack = GetPageStack();
	return Stack ? Stack->GetPage(false) : nullptr;
}

bool CMenusManager::IsSplitScreenGame() const
{
	// A cooperative session without a network session means that both players sit at this machine;
	// IsNetworkGame tests for the opposite case.
	const UEngine* Engine = Packages().engine;
	return Engine && Engine->CoopSession && !Engine->NetworkSession;
}

tarsk::PackageVortan* CMenusManager::FindPackage(const std::string& Name) const
{
	std::string Wanted = Name;
	UViewport* Viewport = Interaction ? Interaction->EffectiveViewport() : nullptr;
	UEngine* Engine = Packages().engine;
	UClient* Client = Engine ? Engine->Client : nullptr;
	// Split screen: the second player's screens have packages of their own.
	if (IsSplitScreenGame() && Client && Client->Viewports.Num() > 1 && Client->Viewports(1) == Viewport)
		for (const char* Split : {"hud_split", "organiser_split", "computer_split", "mission_review_split"})
			if (Wanted == Split)
			{
				// For the second viewport "hud_split" is looked up as "hud_split2", while a name
				// outside the list, such as "system_PC", is looked up as given.
				Wanted += "2";
				break;
			}
	tarsk::PackageGroup* Group = Packages().FindGroup(GetGroupId());
	if (!Group) return nullptr;
	for (tarsk::Package* Package : Group->GetPackages())
		if (Package && Package->GetName() == Wanted) return static_cast<tarsk::PackageVortan*>(Package);
	return nullptr;
}

bool CMenusManager::ShowPage(tarsk::Page* Page, bool Show, bool Exclusive, int8_t Layer)
{
	tarsk::PageStack* Stack = GetPageStack();
	if (!Page || !Stack) return false;
	tarsk::Page* Top = Stack->GetPage(false);
	// The chat page gives way before any other page is shown or hidden, so it doesn't stay on top
	// of the change.
	if (Top && Page->nameId != GChatPageId && Top->nameId == GChatPageId) Stack->Pop(false, MENU_LAYER_Pages);
	if (Show) Stack->Push(Page, Exclusive, Layer);
	else if (Stack->FindPage(false, Layer) == Page) Stack->Pop(false, Layer);
	// True means that there were a page and a stack. Hiding a page that the layer's search doesn't
	// return also ends here, without popping it.
	return true;
}

bool CMenusManager::IsTopPageId(uint32_t Id) const
{
	tarsk::Page* Top = GetTopPage();
	return Top && Top->nameId == Id;
}

bool CMenusManager::IsPageOnTop(const char* Name) const { return Name && IsTopPageId(tarsk::NameCrc(Name)); }

// Without the null test, a null page would match an empty stack, whose top page is null as well.
bool CMenusManager::IsTopPage(const tarsk::Page* Page) const { return Page && GetTopPage() == Page; }

bool CMenusManager::CloseTopPage()
{
	tarsk::PageStack* Stack = GetPageStack();
	if (!Stack) return false;
	// An empty stack needs no pop and still counts as success; only a missing stack gives false.
	if (Stack->GetPage(false)) Stack->Pop(false, MENU_LAYER_Dialogs);
	return true;
}

bool CMenusManager::AttachCursor(tarsk::Page* Page)
{
	tarsk::PackageVortan* System = FindPackage("system_PC");
	tarsk::Area* Cursor = System ? System->FindDefinitionById(tarsk::NameCrc("A_Cursor")) : nullptr;
	if (!Page || !Cursor) return false;
	Page->PushOverlay(Cursor, true);
	return true;
}

FEngineController* CMenusManager::GetPlayerController() const
{
	UViewport* Viewport = Interaction ? Interaction->EffectiveViewport() : nullptr;
	UObject* Controller = Viewport && Viewport->LocalPlayers ? Viewport->LocalPlayers->FindController(PlayerIndex) : nullptr;
	// Asks the controller for its engine interface rather than for a class, so it can serve
	// controllers that GetGamePlayer turns away.
	return appInterfaceOf<FEngineController>(Controller);
}

AEPlayerController* CMenusManager::GetGamePlayer() const
{
	UViewport* Viewport = Interaction ? Interaction->EffectiveViewport() : nullptr;
	UObject* Controller = Viewport && Viewport->LocalPlayers ? Viewport->LocalPlayers->FindController(PlayerIndex) : nullptr;
	// The class test is what makes the static cast valid; a controller of another class gives
	// null, which callers treat as no game player.
	return Controller && Controller->IsA(AEPlayerController::StaticClass()) ? static_cast<AEPlayerController*>(Controller) : nullptr;
}

void CMenusManager::SetPlayerMenuFlag(bool On)
{
	if (AEPlayerController* Player = GetGamePlayer())
		Player->MenuFlags = On ? (Player->MenuFlags | PMENU_MenuHold) : (Player->MenuFlags & ~PMENU_MenuHold);
}

void CMenusManager::SetPlayerInputLocked(bool Locked)
{
	AEPlayerController* Player = GetGamePlayer();
	if (!Player) return;
	Player->MenuFlags = Locked ? (Player->MenuFlags | PMENU_InputLocked) : (Player->MenuFlags & ~PMENU_InputLocked);
	// The flag and bAcceptInput change together and must stay opposites: IsPlayerInputLocked reads
	// the first, PlayerAcceptsInput the second.
	Player->bAcceptInput = Locked ? 0 : 1;
}

bool CMenusManager::IsPlayerInputLocked() const
{
	const AEPlayerController* Player = GetGamePlayer();
	return Player && (Player->MenuFlags & PMENU_InputLocked);
}

bool CMenusManager::PlayerAcceptsInput() const
{
	const AEPlayerController* Player = GetGamePlayer();
	// With no game player there is nobody to lock, so input counts as accepted.
	return !Player || Player->bAcceptInput;
}

// Only presses are held back. A release still passes, so a key pressed before the lock can be let
// go during it.
bool CMenusManager::KeepsKeyFromBindings(BYTE Action) const { return Action == KA_Press && !PlayerAcceptsInput(); }

bool CMenusManager::IsRemotePartner() const
{
	const AEPlayerController* Player = GetGamePlayer();
	return Player && Player->bRemotePartner;
}

UEngine* CMenusManager::GetEngine() const { return tarsk::GetPackageManagerVortan() ? tarsk::GetPackageManagerVortan()->engine : nullptr; }

INT CMenusManager::LocalSlot() const { return appEngineServices().Network->GetLocalPlayerSlot(); }

void CMenusManager::PostSyncValues(INT Kind, std::initializer_list<INT> Values)
{
	if (!GLockStepCommands) return;
	// Values lie in memory order, little-endian on every station; a slot alone is the first value's low word.
	std::vector<BYTE> Payload(Values.size() * sizeof(INT));
	size_t At = 0;
	for (const INT Value : Values)
	{
		// Copied byte by byte into one block without gaps: the values 1 and 258 make the eight
		// bytes 1, 0, 0, 0, 2, 1, 0, 0. The receiver must read the same number of values in the
		// same order.
		std::memcpy(Payload.data() + At, &Value, sizeof Value);
		At += sizeof Value;
	}
	GLockStepCommands->PostEvent(Kind, Payload.data(), static_cast<INT>(Payload.size()));
}

bool CMenusManager::IsNetworkCoop() const
{
	const UGameEngine* Engine = Cast<UGameEngine>(GetEngine());
	// Asks for a running sync session, which is a different test from IsNetworkGame, where it is
	// enough that both session objects exist.
	return Engine && Engine->IsSyncSessionActive();
}

UAudioSubsystem* CMenusManager::GetAudio() const
{
	UEngine* Engine = Interaction ? GetEngine() : nullptr;
	return Engine ? Engine->Audio : nullptr;
}

void CMenusManager::PlayInterfaceSound(USound* Sound) const
{
	// Silent until Init has succeeded and again after Shutdown, even though the sound listener
	// lives on and may still call.
	UAudioSubsystem* Audio = bInitialised ? GetAudio() : nullptr;
	if (!Audio || !Sound) return;
	FEngineController* Controller = GetPlayerController();
	// The sound is tied to the player's pawn where there is one; without a controller or pawn it
	// plays with a null actor.
	Audio->PlaySound(Cast<AActor>(Controller ? Controller->GetPawn() : nullptr), Sound, 3);
}

void CMenusManager::SetReturnPage(INT Page)
{
	if (Interaction) Interaction->SetMenuPage(Page);
}

void CMenusManager::GetUIScreenSize(INT& Width, INT& Height)
{
	GetScreenSize(Width, Height);
	// Guarantees positive sizes to the callers; SetCursorPosition divides by the height.
	if (Width <= 0 || Height <= 0)
	{
		Width = 640;
		Height = 480;
	}
}

void CMenusManager::SetCursorPosition(INT X, INT Y)
{
	INT Width = 0, Height = 0;
	GetUIScreenSize(Width, Height);
	// Both ends are allowed: on a width of 640, -5 becomes 0, 700 becomes 640, and 640 itself
	// stays.
	X = X < 0 ? 0 : (X > Width ? Width : X);
	Y = Y < 0 ? 0 : (Y > Height ? Height : Y);
	// The interaction moves the cursor from here with the next mouse movement.
	if (Interaction)
	{
		Interaction->CursorX = X;
		Interaction->CursorY = Y;
	}
	SendMouseMove(X, Y);
	// A game screen under the menus finds the cursor in the viewport's pixels.
	AEPlayerController* Player = GetGamePlayer();
	if (Player && (Player->MenuFlags & PMENU_MenuMouse))
	{
		// Interaction needs no test here, since GetGamePlayer finds a player only through it.
		UViewport* Viewport = Interaction->EffectiveViewport();
		// The height alone sets the scale for both axes. With a UI height of 480 and a viewport
		// height of 1080 the scale is 2.25, so an X of 320 becomes 720.
		const FLOAT Scale = static_cast<FLOAT>(Viewport && Viewport->SizeY > 0 ? Viewport->SizeY : 480) / static_cast<FLOAT>(Height);
		Player->MenuMouseX = Scale * static_cast<FLOAT>(X);
		Player->MenuMouseY = Scale * static_cast<FLOAT>(Y);
	}
}

void CMenusManager::CenterCursor()
{
	INT Width = 0, Height = 0;
	GetUIScreenSize(Width, Height);
	SetCursorPosition(Width / 2, Height / 2);
}

bool CMenusManager::GetKeyDisplayName(INT Key, FString& Out) const
{
	// Emptied first, so a missing input or an unnamed key leaves no earlier text behind.
	Out.Empty();
	const UInput* Input = GetPlayerInput();
	if (!Input) return false;
	const FString Name = Input->GetKeyName(Key);
	if (!Name.Len()) return false;
	return Input->LocalizedKeyName(Key, *Name, Out) != 0;
}

bool CMenusManager::CreateSettings()
{
	// Built at the first request and kept until Shutdown; Init is called on each request.
	if (!Settings) Settings = std::make_unique<COptionsManager>(this);
	return Settings->Init();
}

bool CMenusManager::ShowSettings(bool Show, bool Refresh)
{
	if (!Settings || !Settings->bInitialised) return false;
	// Refresh matters only when showing, and loading comes first so that the pages open with the
	// loaded values.
	if (Show && Refresh) Settings->LoadAll();
	return Settings->Show(Show);
}

void CMenusManager::SaveSettings()
{
	if (!Settings) return;
	// The settings are saved before the profile, so that SaveProfile writes the player's keys and
	// options after any change made here.
	Settings->SaveAll();
	SaveProfile();
}

bool CMenusManager::AreSettingsModified() const { return Settings && Settings->IsAnyModified(); }

void CMenusManager::RevertSettings()
{
	if (Settings) Settings->RevertAll();
}

bool CMenusManager::IsNetworkGame() const
{
	const UEngine* Engine = GetEngine();
	return Engine && Engine->CoopSession && Engine->NetworkSession;
}
