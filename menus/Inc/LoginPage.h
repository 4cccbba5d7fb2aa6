#pragma once
// The log-in page of the online service ("P_Login"): a user name and a
// password go to the online client, and the lobby list follows its log-in.
// The accounts remembered on this machine are listed beside the fields; one
// of them may log in by itself when the page first opens.
// The page owns the lobby list the account pages lead to, and the tabs that
// create an account and change a password.
#include "menus/AccountPage.h"
#include "menus/CreateAccountPage.h"
#include "menus/LobbyListPage.h"
#include "menus/ManageAccountPage.h"

namespace tarsk {
class ListInstance;
}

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
	bool OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;

	// The "B_Login" button: the texts checked, then the request started.
	void LogIn();
	// "Lst_LastLogin" again from the account file: a row per account, its value the account's index.
	void RefillLastLogins();
	// "B_Remove": the selected row's account leaves the list.
	void RemoveSelectedAccount();
	// A remembered account's name and password into the fields, its flags into the boxes.
	void FillFromRow(int16_t Row);
	// The automatic-login account logs in, once for this page.
	void LogInAutomatically();

	tarsk::ListInstance* LastLogins = nullptr;
	bool bAutomaticLoginDone = false;

	FAccountField UserName{EAccountText::UserName};
	FAccountField Password{EAccountText::Password};

private:
	// The account a row stands for, read again from the file: a row whose
	// index another page's change has moved finds its account by name; -1
	// when the account is gone.
	INT RowAccount(int16_t Row);

	CLobbyListPage OwnLobbyList;

public:
	CCreateAccountPage CreateAccountPage;
	CManageAccountPage ManageAccountPage;
};
