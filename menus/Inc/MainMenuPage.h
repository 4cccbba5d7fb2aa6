#pragma once
// The front end's main page ("P_Main" of "Main"): Start opens the briefing
// through the package's own action, Quit asks for the exit like an exit button.
#include "menus/MenuPage.h"

class CMainMenuPage : public CMenuPage
{
public:
	using CMenuPage::CMenuPage;
	bool Init(tarsk::PackageVortan* InPackage) override;
	bool FindControls() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	// The main page stays: Escape on it is the exit question.
	bool OnEscape(tarsk::InteractiveElement* Control) override;
};
