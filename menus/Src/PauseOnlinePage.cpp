/*
 * Runs the co-operative pause menu and the co-operative game-over menu of a network session, each
 * a chat page with a list whose rows depend on whether this station is the session master.
 * OnInitDone stores a number with each row, OnActivate reads the selected number back and
 * OnMenuItem acts on it, in some cases after a yes/no box has returned through OnMessageBoxAccept.
 * Actions that concern both players leave as sync events posted through Owner. Readiness lives in
 * the LAN session; the pause page copies it into its boxes and row states. OnInitDone uses the
 * list without a null test, so FindControls has to succeed first.
 */
#include "menus/PauseOnlinePage.h"

#include "menus/GamePause.h"
#include "menus/InGameMenusManager.h"
#include "menus/LanSession.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Session/EngineServices.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "game/Pawns/EPlayerController.h"

#include "core/System/Localization.h"

namespace
{
	// Control names are hashed once so that OnActivate can compare numbers. The strings must match
	// the names used in FindControls: with a different one the control would still be found, but
	// its activation would go unrecognised.
	const uint32_t GListId = tarsk::NameCrc("Lst_menu");
	const uint32_t GLocalReadyId = tarsk::NameCrc("B_LocalReady");
	const uint32_t GRemoteReadyId = tarsk::NameCrc("B_RemoteReady");
	const uint32_t GResumeId = tarsk::NameCrc("B_ResumeGame");

	// A child of another type gives null just as a missing one does, so FindControls treats both
	// as a failure.
	tarsk::CheckBoxControl* FindCheckBox(tarsk::Area* Page, const char* Name)
	{
		return dynamic_cast<tarsk::CheckBoxControl*>(FindChild(Page, Name));
	}

	// A localised text with the player's name in place of its "%s": the text is data, never a format.
	std::u16string WithName(const TCHAR* Key, const std::u16string& Name)
	{
		std::u16string Text = Localize(TEXT("MenuPause"), Key, MENU_PreGameFile);
		// Only the first marker is replaced, and the result is not searched again, so a "%s"
		// inside the name stays as it is. A text without a marker comes back unchanged.
		const size_t At = Text.find(u"%s");
		if (At != std::u16string::npos) Text.replace(At, 2, Name);
		return Text;
	}

	// Value is the number that OnMenuItem later receives for the row. The row AddItemText returns
	// is the one whose first column then gets the text.
	void AddUpperRow(tarsk::ListInstance* List, const TCHAR* Section, const TCHAR* Key, int32_t Value)
	{
		const std::u16string Text = MenuUpperCase(Localize(Section, Key, MENU_PreGameFile));
		List->SetItemText(List->AddItemText(Text, Value), 0, Text.c_str());
	}

	// The name the session's record gives this station's player or the partner.
	std::u16string PlayerName(bool bRemote)
	{
		// Slot 1 is the partner and slot 0 this station's player. Without a network bridge or a
		// recorded name the result is empty, and WithName then shows the text with nothing in the
		// marker's place.
		FString Name;
		FEngineNetworkBridge* Network = appEngineServices().Network;
		if (!Network || !Network->GetSessionPlayerName(bRemote ? 1 : 0, Name)) return std::u16string();
		return std::u16string(*Name);
	}

	// Identity 0 stands for no current map; both pages send this number along with the return to
	// the lobby.
	INT CurrentMapIdentity()
	{
		const FStartMap* Current = appStartMapList().GetCurrentMap();
		return Current ? Current->Identity : 0;
	}

	// Events of a page whose controller the partner's station drives are his to act on, not this one's.
	bool DrivenRemotely(const CInGameMenusManager* Owner) { return Owner && Owner->IsRemotePartner(); }
}

// --- Pause -------------------------------------------------------------------------

CPauseOnlinePage::CPauseOnlinePage(CInGameMenusManager* InOwner) : CSessionChatPage(InOwner), Owner(InOwner) {}

bool CPauseOnlinePage::IsHost() const { return appLanSession().IsSessionMaster(); }

bool CPauseOnlinePage::IsDrivenRemotely() const { return DrivenRemotely(Owner); }

// Every control is required, as later code relies on them together. FindChatControls stands last,
// so the chat is not looked up when one of the page's own controls is missing.
bool CPauseOnlinePage::FindControls()
{
	Page = FindPage("P_PauseOnline");
	List = FindList(Page, "Lst_menu");
	LocalReady = FindCheckBox(Page, "B_LocalReady");
	RemoteReady = FindCheckBox(Page, "B_RemoteReady");
	tarsk::Element* Resume = FindChild(Page, "B_ResumeGame");
	// The button is enabled and disabled by role and readiness, so an element that is not
	// interactive counts as missing.
	ResumeButton = Resume && tarsk::IsInteractiveElement(*Resume) ? Resume->AsInteractive() : nullptr;
	return Page && List && LocalReady && RemoteReady && ResumeButton && FindChatControls();
}

bool CPauseOnlinePage::Init(tarsk::PackageVortan* InPackage)
{
	// A second call after a success changes nothing. When the base Init fails the flag stays
	// clear, so a later call tries again.
	if (bInitialised) return true;
	if (!CSessionChatPage::Init(InPackage)) return false;
	bInitialised = true;
	return true;
}

bool CPauseOnlinePage::ReleasePage()
{
	// The cached controls are parts of the page, so the pointers are dropped before the base class
	// releases it. bActive must go too, or the next Show(true) would take the page for already
	// open and neither pause nor display anything.
	List = nullptr;
	LocalReady = RemoteReady = nullptr;
	ResumeButton = nullptr;
	bActive = false;
	return CSessionChatPage::ReleasePage();
}

void CPauseOnlinePage::OnInitDone()
{
	// The role picks between two sets of row values. OnMenuItem asks IsHost again to know which
	// set a number belongs to, so the role when the list is built has to be the role when a row is
	// chosen.
	const bool Host = IsHost();
	SetCaption(Page, "L_Title", TEXT("MenuPause"), TEXT("Title"), MENU_PreGameFile);
	SetCaption(Page, "L_Infos", TEXT("MenuPause"), TEXT("PressReady"), MENU_PreGameFile);
	// The button serves the partner as a notice only: he reads that he waits for the host, and
	// OnActivate ignores his press.
	SetCaption(Page, "B_ResumeGame", TEXT("MenuPause"), Host ? TEXT("ResumeGame") : TEXT("WaitHost"), MENU_PreGameFile);
	// Clearing first keeps the rows from doubling if this runs again.
	List->Clear();
	if (Host)
	{
		AddLocalizedRow(List, TEXT("MenuPause"), TEXT("Retry"), MENU_PreGameFile, HOST_Retry);
		AddUpperRow(List, TEXT("Keys"), TEXT("K_QuickSave"), HOST_QuickSave);
		AddUpperRow(List, TEXT("Keys"), TEXT("K_QuickLoad"), HOST_QuickLoad);
		AddLocalizedRow(List, TEXT("MenuSolo"), TEXT("Settings"), MENU_PreGameFile, HOST_Settings);
		AddLocalizedRow(List, TEXT("MenuPause"), TEXT("QuitLobby"), MENU_PreGameFile, HOST_QuitLobby);
	}
	else
	{
		AddLocalizedRow(List, TEXT("MenuSolo"), TEXT("Settings"), MENU_PreGameFile, CLIENT_Settings);
		AddLocalizedRow(List, TEXT("MenuPause"), TEXT("QuitLobby"), MENU_PreGameFile, CLIENT_QuitLobby);
	}
}

// Brings one box in line with a ready state: check mark, caption with the player's name and, for
// the partner's box on the host, the rows that need his agreement. Without bForce an unchanged
// state returns at once, which lets OnPageUpdate call this on every update without rewriting the
// text.
void CPauseOnlinePage::UpdateReadyButton(bool bRemote, bool bReady, bool bForce)
{
	tarsk::CheckBoxControl* Button = bRemote ? RemoteReady : LocalReady;
	if (!Button || (Button->IsChecked() == bReady && !bForce)) return;
	Button->SetChecked(bReady);
	SetElementText(Button, WithName(bReady ? TEXT("PlayerReady") : TEXT("PlayerNotReady"), PlayerName(bRemote)));
	// Retry and the save need the partner's agreement.
	if (bRemote && IsHost() && List)
	{
		List->SetRowDisabled(HOST_Retry, !bReady);
		List->SetRowDisabled(HOST_QuickSave, !bReady);
	}
}

// Tells the session only. The box is the caller's to change through UpdateReadyButton.
void CPauseOnlinePage::SetLocalReady(bool bReady) { appLanSession().SetReady(bReady, true); }

bool CPauseOnlinePage::Show(bool bShow)
{
	if (!Page || !Manager) return false;
	if (bShow)
	{
		// A repeated request must not pause the game a second time, so it reports success and
		// leaves.
		if (bActive) return true;
		Manager->ShowSavingScreen(false, FString(), false);
		appPauseGameForPage(*Manager);
		Manager->CenterCursor();
		Page->FocusFirstInteractive();
		// Chat input left over from the last time the page was up does not carry over.
		Typed.Empty();
		Manager->ShowPage(Page, true, true, MENU_LAYER_Pages);
		bActive = true;
		return true;
	}
	if (!bActive) return false;
	if (Manager->IsTopPage(Page))
	{
		Manager->CenterCursor();
		appResumeGameFromPage(*Manager, true);
	}
	bActive = false;
	return true;
}

// Unlike Show(false), this closes whatever lies above the page, takes the page itself down and
// then resumes.
void CPauseOnlinePage::CloseAndResume()
{
	if (!bActive || !Manager) return;
	Manager->CenterCursor();
	// Ends when the page is on top, when the stack is empty or when a page refuses to close. The
	// refusal has to break the loop, since the top page would otherwise stay the same forever.
	while (Manager->GetTopPage() && !Manager->IsTopPage(Page))
		if (!Manager->CloseTopPage()) break;
	if (Manager->IsTopPage(Page)) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	appResumeGameFromPage(*Manager, true);
	bActive = false;
}

// Takes the menu away without resuming the game, for callers that go on to something else.
void CPauseOnlinePage::Close()
{
	if (!Manager || !Page) return;
	// The settings may lie above this page, and the page is hidden only when it is on top, so they
	// go first. They are closed even when the pause page is not active.
	Manager->ShowSettings(false);
	if (!bActive) return;
	if (Manager->IsTopPage(Page)) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	bActive = false;
}

bool CPauseOnlinePage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (IsDrivenRemotely()) return true;
	// The chat's own controls are sorted out before the ids are compared, and the base class
	// handles them entirely.
	if (IsChatControl(Control)) return CSessionChatPage::OnActivate(Control);
	if (!Control) return false;
	if (Control->nameId == GListId)
	{
		OnMenuItem(SelectedRowValue(List));
		return true;
	}
	if (Control->nameId == GLocalReadyId)
	{
		// The box has already toggled.
		const bool Ready = LocalReady && LocalReady->IsChecked();
		// Forced, because the check mark already equals the new state: after a click that sets the
		// box, IsChecked() and Ready are both true, and the unforced call would return before
		// changing the caption to the ready text.
		UpdateReadyButton(false, Ready, true);
		SetLocalReady(Ready);
		return true;
	}
	// The partner's box only displays his state; nobody at this station can change it for him.
	if (Control->nameId == GRemoteReadyId) return true;
	if (Control->nameId == GResumeId)
	{
		if (!IsHost()) return true;
		// The button does not resume the game directly. It posts the pause event with this
		// player's slot and 0, so ending the pause takes the same path as the other shared
		// actions.
		if (Owner) Owner->PostSyncValues(SYNCEVENT_Pause, {Owner->LocalSlot(), 0});
		return false;
	}
	return false;
}

void CPauseOnlinePage::OnMenuItem(INT Row)
{
	if (!Manager) return;
	if (!IsHost())
	{
		// Whatever row the client picks, his readiness is withdrawn first, as he is about to look
		// at something other than this menu. The host's resume button and ready-bound rows read
		// that state from the session and follow it.
		if (LocalReady && LocalReady->IsChecked()) UpdateReadyButton(false, false, false);
		SetLocalReady(false);
		if (Row == CLIENT_Settings) Manager->ShowSettings(true);
		else if (Row == CLIENT_QuitLobby) QuitToLobby();
		return;
	}
	switch (Row)
	{
	case HOST_Retry:
		// The box only asks. A yes comes back to OnMessageBoxAccept under the same id, and the
		// partner's readiness is tested there.
		Manager->ShowLocalizedBox(MSGBOX_CoopRetry, TEXT("MenuPause"), TEXT("RetryTitle"), TEXT("RetryMsg"), MENU_PreGameFile, MB_YesNo, 1, this);
		break;
	case HOST_QuickSave: RequestCoopSave(); break;
	case HOST_QuickLoad:
		Manager->ShowLocalizedBox(MSGBOX_CoopLoad, TEXT("MenuLoadGame"), TEXT("Load"), TEXT("LoadSaveMsg"), MENU_PreGameFile, MB_YesNo, 1, this);
		break;
	case HOST_Settings:
		// Resuming needs both players ready, so the host takes back his own readiness before he
		// leaves for the settings. The other rows leave it as it is.
		UpdateReadyButton(false, false, false);
		SetLocalReady(false);
		Manager->ShowSettings(true);
		break;
	case HOST_QuitLobby: QuitToLobby(); break;
	default: break;
	}
}

void CPauseOnlinePage::QuitToLobby()
{
	Manager->ShowLocalizedBox(MSGBOX_CoopQuitLobby, TEXT("MenuPause"), TEXT("QuitMainTitle"), TEXT("QuitLobbyMsg"), MENU_PreGameFile, MB_YesNo, 1, this);
}

// One save covers both players, so the partner's controller has to allow it as well as this one's.
// A missing controller counts as a refusal, and either refusal brings up the failure box instead
// of the event.
void CPauseOnlinePage::RequestCoopSave()
{
	if (!Manager || !Owner) return;
	FEngineController* Own = Manager->GetPlayerController();
	FEngineController* Partner = Owner->GetLocalController(1);
	if (Own && Own->CanSaveGame() && Partner && Partner->CanSaveGame())
	{
		Owner->PostSyncValues(SYNCEVENT_CoopSave, {1, 0, 0, 0, 0, 0});
		return;
	}
	Manager->ShowLocalizedBox(MSGBOX_SaveFailed, TEXT("LOADSAVE"), TEXT("SaveGameErrorSaveTitle"), TEXT("SaveGameErrorSaveMsg"), MENU_PreGameMenusFile,
	    MB_OneButton, 1, this);
}

void CPauseOnlinePage::ShowWaitBox()
{
	// The box borrows the retry id but names no listener, so dismissing this notice does not come
	// back to OnMessageBoxAccept as a yes to the retry.
	Manager->ShowLocalizedBox(MSGBOX_CoopRetry, TEXT("MenuPause"), TEXT("WaitRemoteTitle"), TEXT("WaitRemoteMsg"), MENU_PreGameFile, MB_OneButton, 1, nullptr);
}

void CPauseOnlinePage::OnMessageBoxAccept(INT Id)
{
	if (IsDrivenRemotely() || !Owner) return;
	// Read when the question is answered, not when it was asked: the partner may have withdrawn
	// his readiness while the box was up.
	const bool PartnerReady = appLanSession().IsPlayerReady(true);
	switch (Id)
	{
	case MSGBOX_CoopQuitLobby: Owner->PostSyncValues(SYNCEVENT_ReturnToLobby, {CurrentMapIdentity()}); break;
	case MSGBOX_CoopRetry:
		// One event serves both answers, and its number tells them apart: 0 for the retry, 1 for
		// loading the quick save. The game-over page sends the same two numbers.
		if (PartnerReady) Owner->PostSyncValues(SYNCEVENT_RetryMission, {0});
		else ShowWaitBox();
		break;
	case MSGBOX_CoopLoad:
		if (PartnerReady) Owner->PostSyncValues(SYNCEVENT_RetryMission, {1});
		else ShowWaitBox();
		break;
	default: break;
	}
}

bool CPauseOnlinePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || IsDrivenRemotely()) return false;
	CSessionChatPage::OnPageOpened(Opened);
	SetElementEnabled(ResumeButton, IsHost());
	SetElementEnabled(RemoteReady, false);
	FLanSessionService& Session = appLanSession();
	// Both boxes are forced on opening, since captions and row states have to be written even when
	// the check marks already agree with the session.
	UpdateReadyButton(true, Session.IsPlayerReady(true), true);
	UpdateReadyButton(false, Session.IsPlayerReady(false), true);
	bLastLoadDisabled = false;
	if (IsHost() && List)
	{
		// Loading needs a ready partner and a finished co-operative save. With the partner ready
		// but no save, !(true && false) is true and the row is disabled. The result is kept so
		// that OnPageUpdate can tell a change.
		bLastLoadDisabled = !(Session.IsPlayerReady(true) && Owner && Owner->bCoopSaveDone);
		List->SetRowDisabled(HOST_QuickLoad, bLastLoadDisabled);
		SetElementEnabled(ResumeButton, Session.IsPlayerReady(true) && Session.IsPlayerReady(false));
	}
	return false;
}

bool CPauseOnlinePage::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (!Page || Updated != Page || IsDrivenRemotely()) return false;
	UpdateChat(Seconds);
	FLanSessionService& Session = appLanSession();
	// The partner's state changes without any input at this station, so it is polled. The local
	// box is not refreshed here; clicks and menu rows keep it up to date.
	const bool PartnerReady = Session.IsPlayerReady(true);
	UpdateReadyButton(true, PartnerReady, false);
	if (IsHost() && List)
	{
		SetElementEnabled(ResumeButton, PartnerReady && Session.IsPlayerReady(false));
		const bool LoadDisabled = !(PartnerReady && Owner && Owner->bCoopSaveDone);
		// The row is touched only when the answer differs from the remembered one, for instance
		// when the partner withdraws his readiness.
		if (LoadDisabled != bLastLoadDisabled) List->SetRowDisabled(HOST_QuickLoad, LoadDisabled);
		bLastLoadDisabled = LoadDisabled;
	}
	return false;
}

// Escape has no action of its own on this page: leaving the pause takes the host's button with
// both players ready.
bool CPauseOnlinePage::OnEscape(tarsk::InteractiveElement*) { return true; }

bool CPauseOnlinePage::OnKeyDown(tarsk::InteractiveElement*, int)
{
	// Marks the input as consumed whatever the key is, and OnKeyUp does the same, so press and
	// release are treated alike.
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CPauseOnlinePage::OnKeyUp(tarsk::InteractiveElement*, int)
{
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

// --- Game over ---------------------------------------------------------------------

CGameOverOnlinePage::CGameOverOnlinePage(CInGameMenusManager* InOwner) : CSessionChatPage(InOwner), Owner(InOwner) {}

// This page has no ready boxes or resume button, so the list and the chat controls are all it
// requires.
bool CGameOverOnlinePage::FindControls()
{
	Page = FindPage("P_GameOverOnline");
	List = FindList(Page, "Lst_menu");
	return Page && List && FindChatControls();
}

bool CGameOverOnlinePage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CSessionChatPage::Init(InPackage)) return false;
	bInitialised = true;
	return true;
}

bool CGameOverOnlinePage::ReleasePage()
{
	List = nullptr;
	return CSessionChatPage::ReleasePage();
}

void CGameOverOnlinePage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MenuGameOver"), TEXT("Title"), MENU_PreGameFile);
	List->Clear();
	// The client gets a single row with the value 0. Any number would do, since OnMenuItem does
	// not look at it for him.
	if (appLanSession().IsSessionMaster())
	{
		AddUpperRow(List, TEXT("Keys"), TEXT("K_QuickLoad"), HOST_QuickLoad);
		AddLocalizedRow(List, TEXT("MenuPause"), TEXT("Retry"), MENU_PreGameFile, HOST_Retry);
		AddLocalizedRow(List, TEXT("MenuPause"), TEXT("QuitLobby"), MENU_PreGameFile, HOST_QuitLobby);
	}
	else
		AddLocalizedRow(List, TEXT("MenuPause"), TEXT("QuitLobby"), MENU_PreGameFile, 0);
}

bool CGameOverOnlinePage::Show(bool bShow)
{
	if (!Page || !Manager) return false;
	if (!bShow)
	{
		// Visibility is read from the page stack instead of a flag as on the pause page, so a page
		// covered by another is not hidden and the call reports false.
		if (!Manager->IsTopPage(Page)) return false;
		return Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	}
	if (Manager->IsTopPage(Page)) return true;
	if (Owner) Owner->PauseFromPartner = 1;
	appPauseGameNotSound(*Manager);
	Manager->ShowBackgroundVideo(true);
	Page->FocusFirstInteractive();
	Manager->ShowPage(Page, true, true, MENU_LAYER_Pages);
	Manager->CenterCursor();
	return true;
}

// The settings are left alone here, unlike in the pause page's Close, because no row of this menu
// opens them.
void CGameOverOnlinePage::Close() { Show(false); }

bool CGameOverOnlinePage::OnActivate(tarsk::InteractiveElement* Control)
{
	// The page's activation sound is the manager's sound listener's, as on every page.
	if (DrivenRemotely(Owner)) return false;
	if (IsChatControl(Control))
	{
		CSessionChatPage::OnActivate(Control);
		return false;
	}
	if (!Control || Control->nameId != GListId) return false;
	OnMenuItem(SelectedRowValue(List));
	return true;
}

void CGameOverOnlinePage::OnMenuItem(INT Row)
{
	if (!Manager || !Owner) return;
	// Every choice a client can make leads to the quit question. The host reaches it only through
	// the quit row; his other two rows post their event at once, without a box.
	if (!appLanSession().IsSessionMaster() || Row == HOST_QuitLobby)
	{
		Manager->ShowLocalizedBox(MSGBOX_CoopGameOverQuit, TEXT("MenuPause"), TEXT("QuitMainTitle"), TEXT("QuitLobbyMsg"), MENU_PreGameFile, MB_YesNo, 1, this);
		return;
	}
	// After a failed mission the host decides alone: no ready check.
	if (Row == HOST_QuickLoad) Owner->PostSyncValues(SYNCEVENT_RetryMission, {1});
	else if (Row == HOST_Retry) Owner->PostSyncValues(SYNCEVENT_RetryMission, {0});
}

void CGameOverOnlinePage::OnMessageBoxAccept(INT Id)
{
	if (Id == MSGBOX_CoopGameOverQuit && Owner) Owner->PostSyncValues(SYNCEVENT_ReturnToLobby, {CurrentMapIdentity()});
}

bool CGameOverOnlinePage::OnEscape(tarsk::InteractiveElement*)
{
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CGameOverOnlinePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || DrivenRemotely(Owner)) return false;
	CSessionChatPage::OnPageOpened(Opened);
	// Loading depends on a finished save alone, not on the partner's readiness. Without an Owner
	// there is no way to know of a save, so the row stays disabled.
	if (appLanSession().IsSessionMaster() && List) List->SetRowDisabled(HOST_QuickLoad, !(Owner && Owner->bCoopSaveDone));
	return false;
}
