/*
 * Runs the first menu, where the player picks solo play, co-operative play or exit, and passes
 * control to the page behind the chosen row. A page is opened only once EnsureProfile has a
 * profile loaded; when it fails, TargetPage and ProfileName carry the choice over to the message
 * box's answer. A host or join request from the command line is turned into a session record when
 * the page opens, and the page's first update then goes straight on to the co-operative pages.
 */
#include "menus/GameTypePage.h"

#include "menus/LanSession.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Game/SaveGameManager.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "core/System/Localization.h"

namespace
{
	// OnActivate recognises the list by this hash, so the name has to stay the one FindControls
	// looks up.
	const uint32_t GGameTypeListId = tarsk::NameCrc("Lst_menu");
	const TCHAR* const GProgramVersion = TEXT("1.05.157");
	// The port a host started from the command line listens on.
	const INT GCommandLineHostPort = 9103;
}

// Turns the command line into a request: no address means hosting, a valid one means joining. On
// false, Record is blank and Code already says host, so callers must test the result before using
// either.
bool appMenuCommandLineSession(const FString& ConnectAddress, GameNet::FNetSessionInfo& Record, INT& Code)
{
	Record = GameNet::FNetSessionInfo();
	Code = CHOSEN_HostRequested;
	if (!ConnectAddress.Len()) return true;
	// The address goes into a station URL: one that could carry its separators is refused.
	if (!appMenuIsStationHost(*ConnectAddress)) return false;
	appSetRecordStation(Record, std::u16string(*ConnectAddress), GCommandLineHostPort);
	Record.Port = GCommandLineHostPort;
	// The join is refused unless the record is of the network the online pages use.
	Record.Online = 1;
	Code = CHOSEN_ConnectRequested;
	return true;
}

// A configured text wins, cut to 254 characters. Otherwise the program's version is cut before its
// second dot, and one with fewer dots stays whole.
FString appMenuVersionText(const FString& Displayed, const TCHAR* ProgramVersion)
{
	if (Displayed.Len()) return Displayed.Left(254);
	FString Version = ProgramVersion ? ProgramVersion : TEXT("");
	const INT First = Version.InStr(TEXT("."));
	// Second counts from just after the first dot. For "1.05.157" First is 1, the rest is
	// "05.157", Second is 2, and Left(1 + 1 + 2) gives "1.05".
	const INT Second = First >= 0 ? Version.Mid(First + 1).InStr(TEXT(".")) : -1;
	return Second >= 0 ? Version.Left(First + 1 + Second) : Version;
}

bool CGameTypePage::FindControls()
{
	Page = FindPage("P_MenuGameType");
	List = FindList(Page, "Lst_menu");
	return Page && List;
}

bool CGameTypePage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	// Before the page's own rows: the co-operative row is there only with its pages.
	CoopPage.Init(Manager ? Manager->FindPackage("online_PC") : nullptr);
	// The co-operative result above is not tested: without those pages the menu still works, since
	// OnInitDone looks at CoopPage.bInitialised before it adds their row.
	if (!CMenuPage::Init(InPackage)) return false;
	if (tarsk::Element* Back = FindChild(Page, "B_Back")) Back->SetVisible(false);
	const bool Solo = SoloPage.Init(InPackage);
	bInitialised = true;
	// The solo page is needed, so its result is the answer.
	return Solo;
}

// The two pages held as members go before the page that opens them.
bool CGameTypePage::ReleasePage()
{
	SoloPage.ReleasePage();
	CoopPage.ReleasePage();
	return CMenuPage::ReleasePage();
}

void CGameTypePage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MenuGameType"), TEXT("Title"), MENU_PreGameFile);
	FString Displayed;
	if (GConfig) GConfig->GetFString(TEXT("Misc"), TEXT("DisplayedVersion"), Displayed, TEXT("Settings.ini"));
	SetElementText(FindChild(Page, "L_Version"), std::u16string(*appMenuVersionText(Displayed, GProgramVersion)));
	// The versus program and the credits have no pages yet: their rows stay out.
	AddLocalizedRow(List, TEXT("MenuGameType"), TEXT("SinglePlayer"), MENU_PreGameFile, ROW_SinglePlayer);
	if (CoopPage.bInitialised) AddLocalizedRow(List, TEXT("MenuGameType"), TEXT("Cooperative"), MENU_PreGameFile, ROW_Cooperative);
	AddLocalizedRow(List, TEXT("Misc"), TEXT("ExitGame"), MENU_PreGameFile, ROW_Exit);
}

// Activations from other controls go to the base class. Within the list the answer is true even
// when no known row is selected.
bool CGameTypePage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || Control->nameId != GGameTypeListId) return CMenuPage::OnActivate(Control);
	switch (SelectedRowValue(List))
	{
	case ROW_SinglePlayer:
		// Set before the profile is checked: if EnsureProfile puts up a box, OnMessageBoxAccept
		// opens this page later.
		TargetPage = &SoloPage;
		if (EnsureProfile()) SoloPage.Show(true);
		break;
	case ROW_Cooperative:
		TargetPage = &CoopPage;
		if (EnsureProfile()) CoopPage.Show(true);
		break;
	case ROW_Exit:
		if (Manager) Manager->HandleEvent(MENUEVENT_ExitRequest, 0, 0);
		break;
	default:
		break;
	}
	return true;
}

// With no page to go back to, escape asks to exit. The comma expression drops HandleEvent's
// result, so the answer is true whenever the menu is shown.
bool CGameTypePage::OnEscape(tarsk::InteractiveElement* Control)
{
	(void)Control;
	if (Manager) Manager->bInputConsumed = true;
	return Manager && IsShown() && (Manager->HandleEvent(MENUEVENT_ExitRequest, 0, 0), true);
}

// Only stores the request in the LAN session service; OnPageUpdate acts on it. An address to
// connect to takes precedence over a request to host.
bool CGameTypePage::OnPageOpened(tarsk::Page* Opened)
{
	auto* Front = dynamic_cast<CPreGameMenusManagerPC*>(Manager);
	if (!Page || Opened != Page || !Front) return false;
	FString Address;
	const bool Connect = Front->GetConnectAddress(&Address);
	if (!Connect && !Front->IsHostRequested()) return false;
	GameNet::FNetSessionInfo Record;
	INT Code = 0;
	if (!appMenuCommandLineSession(Connect ? Address : FString(), Record, Code)) return false;
	FLanSessionService& Session = appLanSession();
	Session.SetOnlineMode(1);
	// The first update takes the request on to the co-operative menu and from there to the online lobby.
	Session.ChooseSession(Record, Code);
	Front->PlayMenuMusic();
	return false;
}

// Does its work once per showing, with bStarted as the latch.
bool CGameTypePage::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	(void)Seconds;
	if (!Page || Updated != Page || bStarted || !IsShown()) return false;
	bStarted = true;
	if (auto* Front = dynamic_cast<CPreGameMenusManagerPC*>(Manager)) Front->PlayMenuMusic();
	// Players back from a co-operative mission, or sent on by the command line, go on to their lobby, not to this menu.
	if (appLanSession().HasChosenSession() && CoopPage.bInitialised)
	{
		TargetPage = &CoopPage;
		if (EnsureProfile())
		{
			CoopPage.Show(true);
			// Only a successful hand-over opens the latch again, so coming back to this menu
			// restarts the music. After a failed profile check it stays closed, or the message box
			// would be put up again at each update.
			bStarted = false;
		}
	}
	return false;
}

// Selects the last used profile, recreating a missing default one on the way. With neither a last
// used nor a default profile, the new default is selected. With a default but no last used
// profile, the player is asked first. False means that a message box now waits for an answer.
bool CGameTypePage::EnsureProfile()
{
	if (!Manager) return false;
	FSaveGameManager& Saves = Manager->SaveGames();
	FString Name;
	const bool Found = Saves.GetLastUsedProfile(Name) != 0;
	const bool DefaultExists = Manager->DefaultProfileExists();
	if (Found || !DefaultExists)
	{
		if (!DefaultExists)
		{
			Manager->RecreateDefaultProfile();
			if (!Found) Name = Manager->GetDefaultProfileName();
		}
		if (Manager->SelectProfile(Name)) return true;
		// Kept for OnMessageBoxAccept, which deletes this profile if the player agrees.
		ProfileName = Name;
		Manager->ShowLocalizedBox(MSGBOX_ProfileLoadFailed, TEXT("PROFILES"), TEXT("ProfileErrorLoadTitle"), TEXT("ProfileErrorLoadMsg"), MENU_PreGameMenusFile, MB_TwoButtons, 1, this);
		return false;
	}
	Manager->ShowLocalizedBox(MSGBOX_DefaultProfileMissing, TEXT("MenuGameType"), TEXT("ErrorDefaultProfileTitle"), TEXT("ErrorDefaultProfileMsg"), MENU_PreGameFile, MB_TwoButtons, 1, this);
	return false;
}

// Agreeing to the first box only deletes the profile that failed to load; the player then chooses
// a row again. Agreeing to the second recreates and selects the default profile, and opens
// TargetPage only if both steps succeed.
void CGameTypePage::OnMessageBoxAccept(INT Id)
{
	if (!Manager) return;
	if (Id == MSGBOX_ProfileLoadFailed && ProfileName.Len()) Manager->SaveGames().DeleteProfile(*ProfileName);
	if (Id == MSGBOX_DefaultProfileMissing && Manager->RecreateDefaultProfile() && Manager->SelectProfile(Manager->GetDefaultProfileName()) && TargetPage)
		TargetPage->Show(true);
}
