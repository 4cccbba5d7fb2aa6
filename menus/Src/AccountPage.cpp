#include "menus/AccountPage.h"

#include "menus/LobbyListPage.h"
#include "menus/MenusManager.h"
#include "menus/OnlinePage.h"
#include "menus/LanSession.h"
#include "menus/PageUtilities.h"

#include "online/OnlineClient.h"
#include "online/game/GameOnlineClient.h"

#include "core/System/Localization.h"

bool CAccountPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	LobbyList.Init(InPackage);
	bInitialised = true;
	return true;
}

bool CAccountPage::ReleasePage()
{
	if (!bInitialised) return true;
	LobbyList.ReleasePage();
	CMenuPage::ReleasePage();
	bInitialised = false;
	return true;
}

void CAccountPage::ShowAccountError(INT Id, const TCHAR* Key)
{
	if (!Manager) return;
	Manager->ShowMessageBox(Id, COnlinePage::OnlineTitle(), FString(Localize(TEXT("AUTHENTICATION"), Key, MENU_PreGameFile)));
}

void CAccountPage::StartRequest(ERequest Kind, const std::u16string& UserName, const std::u16string& Password)
{
	// The game makes its client at start-up; a program without one makes it here.
	if (!OnlineClient_GetManager()) appStartGameOnlineClient();
	if (!OnlineClient_IsLoggedIn())
	{
		OnlineClient_SetUserName(UserName.c_str());
		OnlineClient_SetPassword(Password.c_str());
		if (OnlineClient_StartLogin() && Manager)
		{
			FString Name(UserName.c_str());
			Manager->ShowProgress(true, FString::Printf(Localize(TEXT("AUTHENTICATION"), TEXT("LoginProgressCaption"), MENU_PreGameMenusFile), *Name));
		}
	}
	bRequestPending = true;
	if (!appLanSession().IsNetworkInitialized()) appLanSession().InitNetwork(1);
	Request = Kind;
}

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
			bRequestPending = false;
		}
	}
	else if (OnlineClient_IsLoggedIn() && Request != REQUEST_None)
	{
		if (Manager) Manager->ShowProgress(false, FString());
		bRememberPassword = bAutomaticLogin = false;
		Request = REQUEST_None;
		LobbyList.Show(true);
	}
	FString Error;
	if (COnlinePage::TakeOnlineError(Error))
	{
		if (Manager)
		{
			Manager->ShowProgress(false, FString());
			Manager->ShowMessageBox(MSGBOX_OnlineError, COnlinePage::OnlineTitle(), Error);
		}
		bRequestPending = false;
		Request = REQUEST_None;
	}
}

bool CAccountPage::OnPageUpdate(tarsk::Page* Updated, float)
{
	if (Page && Updated == Page) WatchRequest();
	return false;
}
