/*
 * Changes an account's password from the name, the current password and a new one typed twice. The
 * texts are checked in turn, and the first that fails shows its box and ends the attempt with the
 * fields untouched. When they pass, the new password goes to the client, the request starts and
 * the fields are wiped.
 */
#include "menus/ManageAccountPage.h"

#include "menus/AccountTabs.h"
#include "menus/CreateAccountPage.h"
#include "menus/MenusManager.h"
#include "menus/OnlinePage.h"
#include "menus/PageUtilities.h"

#include "online/OnlineClient.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

namespace
{
	const uint32_t GModifyId = tarsk::NameCrc("B_Modify");
}

bool CManageAccountPage::FindControls()
{
	// The management tab's boxes of malformed texts leave the progress screen to the request.
	bMarksOwnBoxes = false;
	Page = FindPage("P_ManageAccount");
	BindField(UserName, "L_UserNameEnter");
	BindField(Password, "L_CurrentPasswordEnter");
	BindField(NewPassword, "L_NewPasswordEnter");
	BindField(Confirmation, "L_ConfirmPasswordEnter");
	// OnActivate reads the confirmation box's id without a null test and relies on this check.
	return Page && UserName.GetBox() && Password.GetBox() && NewPassword.GetBox() && Confirmation.GetBox();
}

void CManageAccountPage::OnInitDone()
{
	const TCHAR* const Section = TEXT("AuthenticationMenu");
	SetCaptionById(Page, tarsk::NameCrc("L_Title"), Section, TEXT("ManageTitle"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Login"), Section, TEXT("UserNameCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_Password"), Section, TEXT("PasswordCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_NewPassword"), Section, TEXT("NewPasswordCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("L_NewPasswordConfirm"), Section, TEXT("ConfirmPasswordCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GModifyId, Section, TEXT("ModifyAccountCaption"), MENU_PreGameFile, true);
	appCaptionAccountTabs(Page);
}

void CManageAccountPage::Modify()
{
	if (!OnlineClient_IsValidName(UserName.Text().c_str(), false))
	{
		ShowAccountError(MSGBOX_OnlineError, TEXT("CreateAccountNameMalformed"));
		return;
	}
	if (!OnlineClient_IsValidName(Password.Text().c_str(), true) || !OnlineClient_IsValidName(NewPassword.Text().c_str(), true))
	{
		ShowAccountError(MSGBOX_OnlineError, TEXT("CreateAccountPwdMalformed"));
		return;
	}
	// The new password has passed its own check by now, so an equal confirmation needs none.
	if (NewPassword.Text() != Confirmation.Text())
	{
		ShowAccountError(MSGBOX_PasswordMismatch, TEXT("ModifyAccountPasswordMismatch"));
		return;
	}
	OnlineClient_ClearLastError();
	// The request itself carries only the name and the current password, so the new one must reach
	// the client before it starts.
	OnlineClient_SetNewPassword(NewPassword.Text().c_str());
	StartRequest(REQUEST_ModifyAccount, UserName.Text(), Password.Text());
	// Stored in place of the remembered one once the service took it.
	KeepPendingPassword(NewPassword.Text());
	// Wiped only now, because the request and the pending copy above still read the fields.
	Password.Wipe();
	NewPassword.Wipe();
	Confirmation.Wipe();
}

bool CManageAccountPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return false;
	// This tab is passed as null, being the page already open.
	if (CMenuPage* Tab = appAccountTabPage(Control, LoginTab, CreateTab, nullptr))
	{
		Show(false);
		Tab->Show(true);
		return true;
	}
	if (FocusNextField(Control)) return true;
	if (Control->nameId != GModifyId && Control->nameId != Confirmation.GetBox()->nameId) return CAccountPage::OnActivate(Control);
	Modify();
	if (Manager) Manager->bInputConsumed = true;
	return false;
}
