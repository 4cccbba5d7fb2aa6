#pragma once
// The base of the online account pages (log in, create an account, change a
// password): a request waits for the client's router connection, is then
// handed to the client, and the client's answer either shows the lobby list
// or the service's error in a box.
#include "menus/MenuPage.h"

class CLobbyListPage;

class CAccountPage : public CMenuPage
{
public:
	enum ERequest { REQUEST_Login = 0, REQUEST_CreateAccount = 1, REQUEST_ModifyAccount = 2, REQUEST_None = 3 };

	CAccountPage(CMenusManager* InManager, CLobbyListPage& InLobbyList) : CMenuPage(InManager), LobbyList(InLobbyList) {}

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;

	// A box of the account pages: the text's key of section "AUTHENTICATION" under the online title.
	void ShowAccountError(INT Id, const TCHAR* Key);
	// Hands the name and password to a client that is not logged in yet and
	// starts its connection, with the progress screen while it runs; the
	// request follows once the router connection is ready.
	void StartRequest(ERequest Kind, const std::u16string& UserName, const std::u16string& Password);
	// The client's answer to the waiting request, once per frame.
	void WatchRequest();

	CLobbyListPage& LobbyList;
	bool bRequestPending = false;
	bool bRememberPassword = false;
	bool bAutomaticLogin = false;
	ERequest Request = REQUEST_None;
};
