/*
 * Opens and closes the key pad page, holding back the player's input while it is shown and telling
 * the game's player controller through a flag.
 */
#include "menus/KeyPadScreen.h"

#include "menus/InGameMenusManager.h"

#include "ui/Page.h"

#include "game/Pawns/EPlayerController.h"

CKeyPadScreen::CKeyPadScreen(CInGameMenusManager* InOwner) : CMenuPage(InOwner), Owner(InOwner) {}

bool CKeyPadScreen::FindControls()
{
	Page = FindPage("P_KeyPad");
	return Page != nullptr;
}

// Either source counts: the flag set by Show or the page's own state.
bool CKeyPadScreen::IsShown() { return bShown || CMenuPage::IsShown(); }

bool CKeyPadScreen::Show(bool bShow)
{
	if (!Page || !Owner) return false;
	FHudPlayer* Player = Owner->Hud.Player;
	if (bShow)
	{
		// Showing twice succeeds without repeating the work, while hiding a page that is not shown
		// returns false.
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
	if (!Page || Opened != Page || !Owner) return false;
	// The game takes the clicks on the key pad while its page is open.
	if (AEPlayerController* Player = Owner->GetGamePlayer()) Player->KeyPadOpenFlag = 1;
	Owner->CenterCursor();
	return false;
}

bool CKeyPadScreen::OnPageClosed(tarsk::Page* Closed)
{
	// Clears the flag that opening set, whichever way the page was closed.
	if (Page && Closed == Page && Owner)
		if (AEPlayerController* Player = Owner->GetGamePlayer()) Player->KeyPadOpenFlag = 0;
	return false;
}
