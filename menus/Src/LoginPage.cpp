/*
 * Logs the player in with a typed, stored or automatic account, and owns the tabs that create and
 * manage accounts. Opening the page empties its fields, lists the stored accounts and may log in
 * by itself; a click on a listed account copies it into the fields. Both ways of logging in start
 * the same kind of request and wipe the password field right after it. The list keeps only names
 * and indices, so an account is looked up anew whenever a row is used.
 */
#include "menus/LoginPage.h"

#include "menus/AccountTabs.h"
#include "menus/MenusManager.h"
#include "menus/OnlinePage.h"
#include "menus/PageUtilities.h"

#include "online/OnlineClient.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Game/VelAccountManager.h"

namespace
{
	const uint32_t GLoginId = tarsk::NameCrc("B_Login");
	const uint32_t GRemoveId = tarsk::NameCrc("B_Remove");
	const uint32_t GLastLoginId = tarsk::NameCrc("Lst_LastLogin");

	// The array is taken by reference, so its size is deduced and the whole buffer is zeroed, not
	// just the text before the terminator.
	template <size_t N> void WipeBuffer(TCHAR (&Buffer)[N])
	{
		for (TCHAR& C : Buffer) C = 0;
	}
}

bool CLoginPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CAccountPage::Init(InPackage)) return false;
	ListenToMessageBox();
	// The three tabs are linked to each other before the other two are initialised.
	CreateAccountPage.LoginTab = ManageAccountPage.LoginTab = this;
	CreateAccountPage.ManageTab = &ManageAccountPage;
	ManageAccountPage.CreateTab = &CreateAccountPage;
	CreateAccountPage.Init(InPackage);
	ManageAccountPage.Init(InPackage);
	return true;
}

bool CLoginPage::ReleasePage()
{
	if (!bInitialised) return true;
	CAccountPage::ReleasePage();
	CreateAccountPage.ReleasePage();
	ManageAccountPage.ReleasePage();
	return true;
}

bool CLoginPage::FindControls()
{
	Page = FindPage("P_Login");
	BindField(UserName, "L_LoginEnter");
	BindField(Password, "L_PasswordEnter");
	BindCheckBoxes();
	LastLogins = FindList(Page, "Lst_LastLogin");
	// "B_Remove" is required although no pointer to it is kept: OnActivate recognises it by its
	// id.
	return Page && UserName.GetBox() && Password.GetBox() && RememberBox && AutomaticBox && LastLogins && FindChildById(Page, GRemoveId);
}

void CLoginPage::OnInitDone()
{
	const TCHAR* const Section = TEXT("AuthenticationMenu");
	SetCaptionById(Page, tarsk::NameCrc("L_Title"), Section, TEXT("LoginTitle"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Login"), Section, TEXT("UserNameCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Password"), Section, TEXT("PasswordCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GLoginId, Section, TEXT("LoginCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GRemoveId, Section, TEXT("RemoveCaption"), MENU_PreGameFile, true);
	appCaptionAccountBoxes(Page);
	appCaptionAccountTabs(Page);
}

void CLoginPage::LogIn()
{
	// An error left by an earlier request must not be taken for this one's.
	OnlineClient_ClearLastError();
	if (!OnlineClient_IsValidName(UserName.Text().c_str(), false))
	{
		ShowAccountError(MSGBOX_OnlineError, TEXT("CreateAccountNameMalformed"));
		return;
	}
	if (!OnlineClient_IsValidName(Password.Text().c_str(), true))
	{
		ShowAccountError(MSGBOX_OnlineError, TEXT("CreateAccountPwdMalformed"));
		return;
	}
	TakeBoxStates();
	StartRequest(REQUEST_Login, UserName.Text(), Password.Text());
	// A login by hand counts too: the next opening of the page does not start the automatic one.
	bAutomaticLoginDone = true;
	// The client holds the password now: the page's copy goes.
	Password.Wipe();
}

// Finds the stored account a row stands for, or -1 when it is gone. The row's value is only the
// index from the last refill, so the name decides: a row holding 2 whose account has moved to 1
// fails the direct comparison, and the search then returns 1. Names are cut to MENU_UserNameLimit
// on both sides because the list shows them cut.
INT CLoginPage::RowAccount(int16_t Row)
{
	const tarsk::ListRow* Shown = LastLogins ? LastLogins->GetRow(Row) : nullptr;
	if (!Shown || Shown->value < 0 || !Accounts) return -1;
	Accounts->LoadConfig();
	const FString Name(Shown->text.c_str());
	if (Accounts->GetAccountName(Shown->value).Left(MENU_UserNameLimit) == Name) return Shown->value;
	for (INT i = 0; i < Accounts->GetNumAccounts(); ++i)
		if (Accounts->GetAccountName(i).Left(MENU_UserNameLimit) == Name) return i;
	return -1;
}

void CLoginPage::RefillLastLogins()
{
	if (!LastLogins) return;
	LastLogins->Clear();
	// No account is chosen before the player clicks one: "B_Remove" never takes one he did not pick.
	LastLogins->selectFirstOnAdd = 0;
	if (!Accounts) return;
	Accounts->LoadConfig();
	// The index becomes the row's value, which RowAccount tries first.
	for (INT i = 0; i < Accounts->GetNumAccounts(); ++i)
		LastLogins->AddItem(*Accounts->GetAccountName(i).Left(MENU_UserNameLimit), i);
}

void CLoginPage::RemoveSelectedAccount()
{
	if (!LastLogins || LastLogins->GetRowCount() == 0 || !LastLogins->GetRow(LastLogins->GetSelected())) return;
	const INT Index = RowAccount(LastLogins->GetSelected());
	if (Index >= 0 && Accounts) Accounts->RemoveAccount(Index);
	// Removing an account can shift the indices of the others, so the rows are built again. This
	// also drops a row whose account was already gone.
	RefillLastLogins();
}

void CLoginPage::FillFromRow(int16_t Row)
{
	if (!LastLogins || !LastLogins->GetRow(Row)) return;
	LastLogins->Select(Row, false, false);
	const INT Index = RowAccount(Row);
	TCHAR Name[UVelAccountManager::NameBufferSize] = {};
	TCHAR Secret[UVelAccountManager::PasswordBufferSize] = {};
	// A null Accounts never gets dereferenced here: RowAccount has already answered -1 for it.
	if (Index < 0 || !Accounts->GetAccount(Index, Name, Secret)) return;
	UserName.Set(Name);
	Password.Set(Secret);
	// The password does not stay behind in the stack buffer; from here on the field supplies it.
	WipeBuffer(Secret);
	if (RememberBox) RememberBox->SetChecked(Accounts->IsPasswordRemembered(Index));
	if (AutomaticBox) AutomaticBox->SetChecked(Accounts->GetAutoLoginAccount() == Index);
}

void CLoginPage::LogInAutomatically()
{
	// Runs until one login has been started. With no automatic account the flag stays clear, and
	// the next opening looks again.
	if (bAutomaticLoginDone || !Accounts) return;
	const INT Index = Accounts->GetAutoLoginAccount();
	TCHAR Name[UVelAccountManager::NameBufferSize] = {};
	TCHAR Secret[UVelAccountManager::PasswordBufferSize] = {};
	if (Index < 0 || !Accounts->GetAccount(Index, Name, Secret)) return;
	UserName.Set(Name);
	Password.Set(Secret);
	WipeBuffer(Secret);
	// OnPageOpened has just unticked both boxes, so the two choices are set directly rather than
	// read from them.
	bRememberPassword = bAutomaticLogin = true;
	StartRequest(REQUEST_Login, UserName.Text(), Password.Text());
	Password.Wipe();
	bAutomaticLoginDone = true;
}

bool CLoginPage::OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event)
{
	if (!Control || !Page) return false;
	if (Control->nameId == GLastLoginId && LastLogins)
	{
		const int16_t Row = LastLogins->HitTest({Event.x, Event.y});
		// A negative row means the click met no entry; it is still used up by the list.
		if (Row >= 0) FillFromRow(Row);
		return true;
	}
	// The clicked box toggles itself afterwards, whatever the answer.
	OnCheckBoxClicked(Control, UserName, Password);
	return Control == AutomaticBox;
}

bool CLoginPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	CAccountPage::OnPageOpened(Opened);
	UserName.Wipe();
	Password.Wipe();
	if (RememberBox) RememberBox->SetChecked(false);
	if (AutomaticBox) AutomaticBox->SetChecked(false);
	RefillLastLogins();
	Page->FocusFirstInteractive();
	// Comes last, since the steps above wipe the very fields it fills.
	LogInAutomatically();
	return false;
}

bool CLoginPage::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (Page && Updated == Page) ClearBoxesWhenEmpty(UserName, Password);
	return CAccountPage::OnPageUpdate(Updated, Seconds);
}

bool CLoginPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	// The login tab is passed as null, being the page already open.
	if (CMenuPage* Tab = appAccountTabPage(Control, nullptr, &CreateAccountPage, &ManageAccountPage))
	{
		Tab->Show(true);
		return true;
	}
	// Enter in the name moves on to the password; in the password it logs in.
	if (FocusNextField(Control)) return true;
	if (Control->nameId == GRemoveId)
	{
		RemoveSelectedAccount();
		return false;
	}
	// The login button and Enter in the password field share the path below.
	if (Control->nameId != GLoginId && Control->nameId != Password.GetBox()->nameId) return CAccountPage::OnActivate(Control);
	LogIn();
	if (Manager) Manager->bInputConsumed = true;
	return true;
}
