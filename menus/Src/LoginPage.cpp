#include "menus/LoginPage.h"

#include "menus/MenusManager.h"
#include "menus/OnlinePage.h"
#include "menus/PageUtilities.h"

#include "online/OnlineClient.h"
#include "online/game/GameOnlineClient.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

namespace
{
	const uint32_t GLoginId = tarsk::NameCrc("B_Login");
	const uint32_t GUserNameId = tarsk::NameCrc("L_LoginEnter");
	const uint32_t GPasswordId = tarsk::NameCrc("L_PasswordEnter");
}

CLoginPage::~CLoginPage()
{
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
}

bool CLoginPage::Init(tarsk::PackageVortan* InPackage)
{
	return CAccountPage::Init(InPackage);
}

bool CLoginPage::ReleasePage()
{
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	UserName.Bind(nullptr);
	Password.Bind(nullptr);
	return CAccountPage::ReleasePage();
}

bool CLoginPage::FindControls()
{
	Page = FindPage("P_Login");
	UserName.Bind(FindChildById(Page, GUserNameId));
	Password.Bind(FindChildById(Page, GPasswordId));
	return Page && UserName.GetBox() && Password.GetBox();
}

void CLoginPage::OnInitDone()
{
	const TCHAR* const Section = TEXT("AuthenticationMenu");
	SetCaptionById(Page, tarsk::NameCrc("L_Title"), Section, TEXT("LoginTitle"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Login"), Section, TEXT("UserNameCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Password"), Section, TEXT("PasswordCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GLoginId, Section, TEXT("LoginCaption"), MENU_PreGameFile, true);
}

bool CLoginPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !Manager) return false;
	appSetOnlineServiceDisconnected(false);
	if (!OnlineClient_GetManager()) appStartGameOnlineClient();
	UserName.Wipe();
	Password.Wipe();
	Page->FocusFirstInteractive();
	Manager->TextHook = this;
	return false;
}

bool CLoginPage::OnPageClosed(tarsk::Page* Closed)
{
	if (Page && Closed == Page && Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	return false;
}

void CLoginPage::OnTypedCharacter(INT Character)
{
	if (!IsShown() || !Page->GetFocused()) return;
	const uint32_t Focused = Page->GetFocused()->nameId;
	if (Focused == GUserNameId) UserName.Type(Character);
	else if (Focused == GPasswordId) Password.Type(Character);
}

void CLoginPage::LogIn()
{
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
	StartRequest(REQUEST_Login, UserName.Text(), Password.Text());
	// The client holds the password now: the page's copy goes.
	Password.Wipe();
}

bool CLoginPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	// Enter in the name moves on to the password; in the password it logs in.
	if (Control->nameId == GUserNameId)
	{
		if (Page) Page->SetFocus(static_cast<tarsk::InteractiveElement*>(Password.GetBox()));
		return true;
	}
	if (Control->nameId != GLoginId && Control->nameId != GPasswordId) return CAccountPage::OnActivate(Control);
	LogIn();
	if (Manager) Manager->bInputConsumed = true;
	return true;
}
