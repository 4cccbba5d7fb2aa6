#include "menus/LoginPage.h"

#include "menus/AccountTabs.h"
#include "menus/MenusManager.h"
#include "menus/OnlinePage.h"
#include "menus/PageUtilities.h"

#include "online/OnlineClient.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

namespace
{
	const uint32_t GLoginId = tarsk::NameCrc("B_Login");
}

bool CLoginPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CAccountPage::Init(InPackage)) return false;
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
	return Page && UserName.GetBox() && Password.GetBox();
}

void CLoginPage::OnInitDone()
{
	const TCHAR* const Section = TEXT("AuthenticationMenu");
	SetCaptionById(Page, tarsk::NameCrc("L_Title"), Section, TEXT("LoginTitle"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Login"), Section, TEXT("UserNameCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Password"), Section, TEXT("PasswordCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GLoginId, Section, TEXT("LoginCaption"), MENU_PreGameFile, true);
	appCaptionAccountTabs(Page);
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
	if (CMenuPage* Tab = appAccountTabPage(Control, nullptr, &CreateAccountPage, &ManageAccountPage))
	{
		Tab->Show(true);
		return true;
	}
	// Enter in the name moves on to the password; in the password it logs in.
	if (FocusNextField(Control)) return true;
	if (Control->nameId != GLoginId && Control->nameId != Password.GetBox()->nameId) return CAccountPage::OnActivate(Control);
	LogIn();
	if (Manager) Manager->bInputConsumed = true;
	return true;
}
