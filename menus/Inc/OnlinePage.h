#pragma once
// The base of the pages that need a live connection to the online service.
// When the lobby server's connection is lost after a log-in, the first page
// that notices it logs the client off, tells the player once and marks the
// online menus disconnected; every online page then closes as soon as it is
// shown or updated, so the player falls back below the online pages.
#include "menus/MenuPage.h"

enum
{
	MSGBOX_OnlineLost = 47,
	MSGBOX_OnlineError = 9,
};

// The online menus' shared mark of a lost service connection: set by the
// page that noticed the loss, cleared by the log-in page when it is shown.
bool appIsOnlineServiceDisconnected();
void appSetOnlineServiceDisconnected(bool Disconnected);
// The online menus' shared mark of a player the lobby server took out of his
// room: set by the room page, told and cleared by the lobby when it is shown.
bool appIsPlayerBanned();
void appSetPlayerBanned(bool Banned);

// The log-in state a page of the online menus watches: it tells the loss of
// the service connection once, and closes the page while the menus are
// marked disconnected.
class FOnlineConnectionWatch
{
public:
	// True when this page told the loss (its box 47 answers to Listener).
	bool Check(CMenuPage& Owner, IMessageBoxCallback* Listener);
	// The page has seen the client logged in since it was last told of a loss.
	bool bLoggedInSeen = false;
};

// The "online" title of the online pages' boxes.
FString appOnlineTitle();
// The client's waiting result as its text, marked read; false when none waits.
bool appTakeOnlineError(FString& Text);

class COnlinePage : public CMenuPage
{
public:
	using CMenuPage::CMenuPage;

	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	void OnMessageBoxAccept(INT Id) override;

	// Derived pages run it first on their update and stop when it answers handled.
	bool CheckConnection() { return Watch.Check(*this, this); }
	static FString OnlineTitle() { return appOnlineTitle(); }
	// A box of the online pages with that text under the online title.
	void ShowOnlineBox(INT Id, const FString& Text, DWORD Priority, IMessageBoxCallback* Callback);
	static bool TakeOnlineError(FString& Text) { return appTakeOnlineError(Text); }

	FOnlineConnectionWatch Watch;
};
