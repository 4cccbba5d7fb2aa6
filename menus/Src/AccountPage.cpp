/*
 * Sends a log-in, account creation or account change to the online client and follows it from the
 * page's frame updates until it succeeds or an error arrives. StartRequest hands over the name and
 * password and only marks the request as pending; WatchRequest sends it once the router is
 * connected, and after the log-in stores the account and opens the lobby list. The password to
 * remember waits encoded in PendingPassword between those two steps. Typed characters arrive
 * through the manager's text hook, which the page takes when it opens and gives back when it
 * closes, is released or is destroyed.
 */
#include "menus/AccountPage.h"

#include "menus/LobbyListPage.h"
#include "menus/MenusManager.h"
#include "menus/OnlinePage.h"
#include "menus/LanSession.h"
#include "menus/PageUtilities.h"

#include "online/OnlineClient.h"
#include "online/game/GameOnlineClient.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Game/VelAccountManager.h"

#include "core/Object/UnObjectTable.h"
#include "core/System/Localization.h"

#include <algorithm>

namespace
{
	const uint32_t GRememberId = tarsk::NameCrc("Check01");
	const uint32_t GAutomaticId = tarsk::NameCrc("Check02");

	bool IsChecked(const tarsk::CheckBoxControl* Box) { return Box && Box->IsChecked(); }

	// Zeroes the characters before emptying the string, since releasing the memory alone would
	// leave the password readable in it.
	void WipeText(FString& Text)
	{
		TArray<TCHAR>& Chars = Text.GetCharArray();
		for (INT i = 0; i < Chars.Num(); ++i) Chars(i) = 0;
		Text.Empty();
	}
}

CAccountPage::CAccountPage(CMenusManager* InManager, CLobbyListPage& InLobbyList) : CMenuPage(InManager), LobbyList(InLobbyList)
{
	// Without the object system Accounts stays null, and StoreAccount then does nothing.
	if (!UObject::IsObjectSystemReady()) return;
	Accounts = static_cast<UVelAccountManager*>(UObject::ConstructObject(UVelAccountManager::StaticClass(), GTransientPackage));
	if (!Accounts) return;
	// The menus manager goes at every travel, the collector's sweeps run between: the list stays until its page lets it go.
	Accounts->AddToRootSet();
	Accounts->LoadConfig();
}

CAccountPage::~CAccountPage()
{
	// The hook is dropped only while it is still this page's: another page may have taken it
	// since.
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	WipePendingPassword();
	// After the object system's exit the list went with every other object.
	if (Accounts && UObject::IsObjectSystemReady())
	{
		Accounts->RemoveFromRootSet();
		delete Accounts;
	}
}

void CAccountPage::BindCheckBoxes()
{
	RememberBox = dynamic_cast<tarsk::CheckBoxControl*>(FindChildById(Page, GRememberId));
	AutomaticBox = dynamic_cast<tarsk::CheckBoxControl*>(FindChildById(Page, GAutomaticId));
}

// Runs before the clicked box toggles. With automatic log-in ticked, a click on the remember box
// first unticks it and the toggle ticks it again, so it can't be turned off while automatic log-in
// needs it. With an empty name or password the box is ticked first and so ends unticked.
void CAccountPage::OnCheckBoxClicked(tarsk::InteractiveElement* Control, const FAccountField& Name, const FAccountField& Secret)
{
	if (!Control || !RememberBox || !AutomaticBox) return;
	if (Control == RememberBox)
	{
		// Set the other way first: the toggle that follows leaves the box as the rule wants it.
		if (AutomaticBox->IsChecked()) RememberBox->SetChecked(false);
		else if (Name.Text().empty() || Secret.Text().empty()) RememberBox->SetChecked(true);
	}
	else if (Control == AutomaticBox && !AutomaticBox->IsChecked())
		RememberBox->SetChecked(true);
}

// One empty field is enough to untick both boxes, as there is then no complete account to
// remember.
void CAccountPage::ClearBoxesWhenEmpty(const FAccountField& Name, const FAccountField& Secret)
{
	if (!Name.Text().empty() && !Secret.Text().empty()) return;
	if (RememberBox) RememberBox->SetChecked(false);
	if (AutomaticBox) AutomaticBox->SetChecked(false);
}

// Must run before StartRequest, which reads bRememberPassword to decide whether the password is
// kept. A missing box counts as unticked.
void CAccountPage::TakeBoxStates()
{
	bRememberPassword = IsChecked(RememberBox);
	bAutomaticLogin = IsChecked(AutomaticBox);
}

void CAccountPage::KeepPendingPassword(const std::u16string& Secret)
{
	WipePendingPassword();
	FString Text(Secret.c_str());
	UVelAccountManager::EncodeAccountText(*Text, UVelAccountManager::AccountCipherKey, PendingPassword);
	WipeText(Text);
}

void CAccountPage::WipePendingPassword()
{
	for (INT i = 0; i < PendingPassword.Num(); ++i) PendingPassword(i) = 0;
	PendingPassword.Empty();
}

// Reads Request and both box flags, so WatchRequest resets them only after this call.
void CAccountPage::StoreAccount()
{
	if (!Accounts) return;
	char16_t Name[UVelAccountManager::NameBufferSize] = {};
	OnlineClient_GetUserName(Name, UVelAccountManager::NameBufferSize);
	FString Secret = UVelAccountManager::DecodeAccountText(PendingPassword, UVelAccountManager::AccountCipherKey);
	WipePendingPassword();
	// Another account page may have stored an account since this list was read: it is read again, so none is lost.
	Accounts->LoadConfig();
	if (Request == REQUEST_ModifyAccount)
	{
		const INT Index = Accounts->FindAccount(Name);
		// A name the list doesn't hold gives a negative index and nothing is changed.
		if (Index >= 0) Accounts->SetPassword(Index, *Secret);
	}
	else
		Accounts->AddAccount(Name, *Secret, bRememberPassword, bAutomaticLogin);
	WipeText(Secret);
}

void CAccountPage::BindField(FAccountField& Field, const char* Control)
{
	const uint32_t Id = tarsk::NameCrc(Control);
	Field.Bind(FindChildById(Page, Id));
	// A control bound again keeps its field's place and only its id changes. The order of first
	// binding matters: it is the order FocusNextField follows, and Show focuses the first entry.
	for (auto& Bound : Fields)
		if (Bound.second == &Field) Bound.first = Id;
	if (std::none_of(Fields.begin(), Fields.end(), [&](const auto& Bound) { return Bound.second == &Field; })) Fields.emplace_back(Id, &Field);
}

bool CAccountPage::FocusNextField(tarsk::InteractiveElement* Control)
{
	// The last field has no successor: with three fields, only indexes 0 and 1 move the focus on.
	// There is no wrap to the first, and false tells the caller that the focus stayed.
	for (size_t i = 0; Control && Page && i + 1 < Fields.size(); ++i)
		if (Fields[i].first == Control->nameId)
		{
			Page->SetFocus(static_cast<tarsk::InteractiveElement*>(Fields[i + 1].second->GetBox()));
			return true;
		}
	return false;
}

void CAccountPage::OnTypedCharacter(INT Character)
{
	// The focused control's id picks the field, so characters typed while a check box or button
	// has the focus go nowhere.
	if (!IsShown() || !Page->GetFocused()) return;
	for (auto& [Id, Field] : Fields)
		if (Id == Page->GetFocused()->nameId) Field->Type(Character);
}

bool CAccountPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !Manager) return false;
	appSetOnlineServiceDisconnected(false);
	if (!OnlineClient_GetManager()) appStartGameOnlineClient();
	Manager->TextHook = this;
	return false;
}

bool CAccountPage::Show(bool bShow)
{
	// A page the player goes to starts empty; one uncovered again by a closed box keeps what was typed.
	const bool bFresh = bShow && !IsShown();
	// Emptied before the page opens: what the page's opening fills in stays.
	if (bFresh && Page)
		for (auto& Bound : Fields) Bound.second->Wipe();
	const bool bResult = CMenuPage::Show(bShow);
	if (!bFresh || !Page) return bResult;
	// Typing starts in the first field, whatever the tabs above it.
	if (!Fields.empty() && Fields.front().second->GetBox())
		Page->SetFocus(static_cast<tarsk::InteractiveElement*>(Fields.front().second->GetBox()));
	return bResult;
}

bool CAccountPage::OnPageClosed(tarsk::Page* Closed)
{
	// bMessageShown tells this page's own message from other uses of the shared box; only its own
	// closing takes the progress display down.
	if (Closed && Closed == HeardMessageBox && bMessageShown)
	{
		bMessageShown = false;
		if (Manager) Manager->ShowProgress(false, FString());
		return false;
	}
	if (Page && Closed == Page && Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	return false;
}

void CAccountPage::ListenToMessageBox()
{
	tarsk::Page* Box = Manager ? Manager->MessageBox.GetPage() : nullptr;
	// A box already heard is skipped, so repeated calls don't register the listener twice.
	if (!Box || Box == HeardMessageBox) return;
	// The box's page takes over a reference, as the page's own does.
	PageListenerHandle->AddRef();
	Box->AddListener(PageListenerHandle);
	HeardMessageBox = Box;
}

bool CAccountPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	// On failure bInitialised stays false, so a later call tries again.
	if (!CMenuPage::Init(InPackage)) return false;
	LobbyList.Init(InPackage);
	bInitialised = true;
	return true;
}

bool CAccountPage::ReleasePage()
{
	if (!bInitialised) return true;
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	for (auto& Bound : Fields) Bound.second->Bind(nullptr);
	RememberBox = AutomaticBox = nullptr;
	// The remembered pointer is compared with the manager's current box before it is used, because
	// the box may have been given another page since.
	if (HeardMessageBox && Manager && Manager->MessageBox.GetPage() == HeardMessageBox) HeardMessageBox->RemoveListener(PageListenerHandle);
	HeardMessageBox = nullptr;
	LobbyList.ReleasePage();
	CMenuPage::ReleasePage();
	bInitialised = false;
	return true;
}

void CAccountPage::ShowAccountError(INT Id, const TCHAR* Key)
{
	if (!Manager) return;
	// Set before the box opens, so that OnPageClosed recognises it when it closes.
	if (Id == MSGBOX_OnlineError && bMarksOwnBoxes) bMessageShown = true;
	Manager->ShowMessageBox(Id, COnlinePage::OnlineTitle(), FString(Localize(TEXT("AUTHENTICATION"), Key, MENU_PreGameFile)));
}

void CAccountPage::Connect()
{
	// The game makes its client at start-up; a program without one makes it here.
	if (!OnlineClient_GetManager()) appStartGameOnlineClient();
	// The order counts: a client already logged in starts no second log-in, and the progress box
	// appears only when one has really started.
	if (OnlineClient_IsLoggedIn() || !OnlineClient_StartLogin() || !Manager) return;
	char16_t Name[MENU_UserNameLimit + 2] = {};
	OnlineClient_GetUserName(Name, MENU_UserNameLimit + 2);
	Manager->ShowProgress(true, FString::Printf(Localize(TEXT("AUTHENTICATION"), TEXT("LoginProgressCaption"), MENU_PreGameMenusFile), Name));
}

void CAccountPage::StartRequest(ERequest Kind, const std::u16string& UserName, const std::u16string& Password, bool bConnect)
{
	if (!OnlineClient_GetManager()) appStartGameOnlineClient();
	// While logged in, the client keeps its current name and password, and only the request itself
	// is queued.
	if (!OnlineClient_IsLoggedIn())
	{
		OnlineClient_SetUserName(UserName.c_str());
		OnlineClient_SetPassword(Password.c_str());
		if (bConnect) Connect();
	}
	bRequestPending = true;
	if (!appLanSession().IsNetworkInitialized()) appLanSession().InitNetwork(1);
	Request = Kind;
	// The client never gives a password back: the one to remember waits here until the log-in succeeds.
	if (Kind != REQUEST_ModifyAccount && bRememberPassword) KeepPendingPassword(Password);
	else WipePendingPassword();
}

// Advances at most one stage per call: a pending request is sent in one frame, and its success is
// looked for from the next frame on. Request keeps its kind after sending, which marks that an
// answer is still awaited.
void CAccountPage::WatchRequest()
{
	if (bRequestPending)
	{
		if (OnlineClient_IsRouterConnected())
		{
			switch (Request)
			{
			case REQUEST_Login: OnlineClient_RequestLogin(); break;
			case REQUEST_CreateAccount: OnlineClient_RequestCreateAccount(); break;
			case REQUEST_ModifyAccount: OnlineClient_RequestLoginAndChangeAccount(); break;
			default: break;
			}
			// Cleared at once so the request goes out a single time, not again each frame.
			bRequestPending = false;
		}
	}
	else if (OnlineClient_IsLoggedIn() && Request != REQUEST_None)
	{
		if (Manager) Manager->ShowProgress(false, FString());
		StoreAccount();
		bRememberPassword = bAutomaticLogin = false;
		Request = REQUEST_None;
		LobbyList.Show(true);
	}
	FString Error;
	// Checked in both stages, so a failed connection also ends a request that was never sent, and
	// the kept password is wiped with it.
	if (COnlinePage::TakeOnlineError(Error))
	{
		if (Manager)
		{
			Manager->ShowProgress(false, FString());
			bMessageShown = true;
			Manager->ShowMessageBox(MSGBOX_OnlineError, COnlinePage::OnlineTitle(), Error);
		}
		bRequestPending = false;
		Request = REQUEST_None;
		WipePendingPassword();
	}
}

bool CAccountPage::OnPageUpdate(tarsk::Page* Updated, float)
{
	if (Page && Updated == Page) WatchRequest();
	return false;
}
