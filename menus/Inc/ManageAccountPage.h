#pragma once
// The account-management tab ("P_ManageAccount"): the password of an
// existing account changes once the service accepts the current one.
#include "menus/AccountPage.h"

class CManageAccountPage : public CAccountPage
{
public:
	using CAccountPage::CAccountPage;

	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;

	// "B_Modify": the texts checked, then the request started.
	void Modify();

	FAccountField UserName{EAccountText::UserName};
	FAccountField Password{EAccountText::Password};
	FAccountField NewPassword{EAccountText::Password};
	FAccountField Confirmation{EAccountText::Password};
	CMenuPage* LoginTab = nullptr;
	CMenuPage* CreateTab = nullptr;
};
