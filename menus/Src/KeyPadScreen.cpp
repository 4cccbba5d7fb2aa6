#include "menus/KeyPadScreen.h"

#include "menus/InGameMenusManager.h"

#include "ui/Page.h"

CKeyPadScreen::CKeyPadScreen(CInGameMenusManager* InOwner) : CMenuPage(InOwner), Owner(InOwner) {}

bool CKeyPadScreen::FindControls()
{
	Page = FindPage("P_KeyPad");
	return Page != nullptr;
}

bool CKeyPadScreen::IsShown() { return bShown || CMenuPage::IsShown(); }

bool CKeyPadScreen::Show(bool bShow)
{
	if (!Page || !Owner) return false;
	FHudPlayer* Player = Owner->Hud.Player;
	if (bShow)
	{
		if (IsShown()) return true;
		Owner->ShowPage(Page, true, true, MENU_LAYER_Pages);
		if (Player) Player->SetIgnoringInput(true);
		bShown = true;
		return true;
	}
	if (!IsShown()) return false;
	bShown = false;
	Owner->ShowPage(Page, false, false, MENU_LAYER_Pages);
	if (Player) Player->SetIgnoringInput(false);
	return true;
}

void CKeyPadScreen::Reset()
{
	if (Page && Owner && IsShown()) Owner->ShowPage(Page, false, false, MENU_LAYER_Pages);
	bShown = false;
}

bool CKeyPadScreen::OnPageOpened(tarsk::Page* Opened)
{
	if (Page && Opened == Page && Owner) Owner->CenterCursor();
	return false;
}
