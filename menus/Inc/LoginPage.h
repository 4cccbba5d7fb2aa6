#pragma once
// The log-in page of the online service ("P_Login"): a user name and a
// password go to the online client, and the lobby list follows its log-in.
// The page owns the lobby list the account pages lead to.
#include "menus/AccountPage.h"
#include "menus/AccountText.h"
#include "menus/LobbyListPage.h"
#include "menus/MenuHooks.h"

class CLoginPage : public CAccountPage, public IMenuTextHook
{
public:
	explicit CLoginPage(CMenusManager* InManager) : CAccountPage(InManager, OwnLobbyList), OwnLobbyList(InManager) {}
	~CLoginPage() override;

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	void OnTypedCharacter(INT Character) override;

	// The "B_Login" button: the texts checked, then the request started.
	void LogIn();

	FAccountField UserName{EAccountText::UserName};
	FAccountField Password{EAccountText::Password};

private:
	CLobbyListPage OwnLobbyList;
};
