#pragma once
// The base of the online account pages (log in, create an account, change a
// password): a request waits for the client's router connection, is then
// handed to the client, and the client's answer either shows the lobby list
// or the service's error in a box. A log-in or a new account is remembered
// in the local account list with the page's two check boxes.
#include "menus/AccountText.h"
#include "menus/MenuHooks.h"
#include "menus/MenuPage.h"

#include "core/Base/DynamicArray.h"

#include <cstdint>
#include <utility>
#include <vector>

class CLobbyListPage;
class UVelAccountManager;

namespace tarsk {
class CheckBoxControl;
}

class CAccountPage : public CMenuPage, public IMenuTextHook
{
public:
	enum ERequest { REQUEST_Login = 0, REQUEST_CreateAccount = 1, REQUEST_ModifyAccount = 2, REQUEST_None = 3 };

	CAccountPage(CMenusManager* InManager, CLobbyListPage& InLobbyList);
	~CAccountPage() override;
	CAccountPage(const CAccountPage&) = delete;
	CAccountPage& operator=(const CAccountPage&) = delete;

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	// Shown, the page takes the typed characters and starts the client when there is none.
	bool OnPageOpened(tarsk::Page* Opened) override;
	// Shown by the player's choice, the page starts with its fields empty.
	bool Show(bool bShow) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	// A typed character goes to the field that has the focus.
	void OnTypedCharacter(INT Character) override;

	// The page's typed fields, bound to their controls by name in FindControls.
	void BindField(FAccountField& Field, const char* Control);
	// Enter in a field moves on to the next one; false for the last one (or another control).
	bool FocusNextField(tarsk::InteractiveElement* Control);

	// A box of the account pages: the text's key of section "AUTHENTICATION" under the online title.
	void ShowAccountError(INT Id, const TCHAR* Key);
	// The page hears the message box close: a box the page marked takes the progress screen with it.
	void ListenToMessageBox();
	// Hands the name and password to a client that is not logged in yet and,
	// with bConnect, starts its connection; the request follows once the
	// router connection is ready.
	void StartRequest(ERequest Kind, const std::u16string& UserName, const std::u16string& Password, bool bConnect = true);
	// The client's connection started, with the progress screen while it runs.
	void Connect();
	// The client's answer to the waiting request, once per frame.
	void WatchRequest();

	// "Check01" (remember the password) and "Check02" (log in by itself), where the page has them.
	void BindCheckBoxes();
	// The boxes' rules, before the clicked box toggles itself: the password
	// stays remembered while the automatic log-in is on, is not remembered
	// while a field is empty, and the automatic log-in remembers it.
	void OnCheckBoxClicked(tarsk::InteractiveElement* Control, const FAccountField& Name, const FAccountField& Secret);
	// Neither box stays checked while a field is empty.
	void ClearBoxesWhenEmpty(const FAccountField& Name, const FAccountField& Secret);
	// The flags the request stores with its account, from the boxes.
	void TakeBoxStates();
	// The password stored once the request succeeds, kept only enciphered as the account file keeps it.
	void KeepPendingPassword(const std::u16string& Secret);
	void WipePendingPassword();

	UVelAccountManager* Accounts = nullptr;
	tarsk::CheckBoxControl* RememberBox = nullptr;
	tarsk::CheckBoxControl* AutomaticBox = nullptr;
	TArray<BYTE> PendingPassword;
	// The message box page this page listens to, while it does.
	tarsk::Page* HeardMessageBox = nullptr;

	CLobbyListPage& LobbyList;
	std::vector<std::pair<uint32_t, FAccountField*>> Fields;
	bool bRequestPending = false;
	// An error box of this page is up; closing it hides the progress screen.
	bool bMessageShown = false;
	// Whether the page's own boxes of malformed texts (id 9) mark the box shown.
	bool bMarksOwnBoxes = true;
	bool bRememberPassword = false;
	bool bAutomaticLogin = false;
	ERequest Request = REQUEST_None;

private:
	// The logged-in account into the list: a new one or a log-in adds it, a changed password replaces the stored one.
	void StoreAccount();
};
