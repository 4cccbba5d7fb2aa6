#pragma once
// The account-creation tab ("P_CreateAccount"): a new user name and its
// password, typed twice, go to the online service once the player accepted
// the terms of use ("P_OnlineTermsOfUse").
#include "menus/AccountPage.h"

enum { MSGBOX_PasswordMismatch = 13 };

class CTermsOfUsePage : public CMenuPage
{
public:
	using CMenuPage::CMenuPage;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;

	// The terms: sixteen headings and seventy-three lines of section "OnlineTermsOfUse", in their order.
	static FString BuildText();

	bool bAccepted = false;
};

class CCreateAccountPage : public CAccountPage
{
public:
	CCreateAccountPage(CMenusManager* InManager, CLobbyListPage& InLobbyList) : CAccountPage(InManager, InLobbyList), TermsPage(InManager) {}

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;

	// "B_Create": the texts checked, then the terms shown.
	void Create();

	FAccountField UserName{EAccountText::UserName};
	FAccountField Password{EAccountText::Password};
	FAccountField Confirmation{EAccountText::Password};
	CTermsOfUsePage TermsPage;
	// Set by the owning log-in page: the other tabs.
	CMenuPage* LoginTab = nullptr;
	CMenuPage* ManageTab = nullptr;
};
