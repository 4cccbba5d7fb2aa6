#pragma once
// The log-in page of the online service ("P_Login"): a user name and a
// password go to the online client, and the lobby list follows its log-in.
// The page owns the lobby list the account pages lead to, and the tabs that
// create an account and change a password.
#include "menus/AccountPage.h"
#include "menus/CreateAccountPage.h"
#include "menus/LobbyListPage.h"
#include "menus/ManageAccountPage.h"

class CLoginPage : public CAccountPage
{
public:
	explicit CLoginPage(CMenusManager* InManager)
	    : CAccountPage(InManager, OwnLobbyList), OwnLobbyList(InManager), CreateAccountPage(InManager, OwnLobbyList),
	      ManageAccountPage(InManager, OwnLobbyList)
	{
	}

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;

	// The "B_Login" button: the texts checked, then the request started.
	void LogIn();

	FAccountField UserName{EAccountText::UserName};
	FAccountField Password{EAccountText::Password};

private:
	CLobbyListPage OwnLobbyList;

public:
	CCreateAccountPage CreateAccountPage;
	CManageAccountPage ManageAccountPage;
};
