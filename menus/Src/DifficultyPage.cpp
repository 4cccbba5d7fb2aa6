/*
 * Lets the player pick one of three difficulties and starts either a new campaign or a single
 * mission with it. SetNewCampaign or SetMission must run first: each stores what to start and sets
 * bEnabled, without which OnActivate ignores input. OnActivate turns the selected row into a
 * difficulty for StartGame, which calls the save game manager and then clears bEnabled again.
 */
#include "menus/DifficultyPage.h"

#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Game/SaveGameManager.h"

#include "core/System/Localization.h"

namespace
{
	const uint32_t GDifficultyListId = tarsk::NameCrc("Lst_Difficulty");
	const uint32_t GDifficultySelectId = tarsk::NameCrc("B_Select");
}

bool CDifficultyPage::FindControls()
{
	Page = FindPage("P_Difficulty");
	List = FindList(Page, "Lst_Difficulty");
	return Page && List;
}

bool CDifficultyPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	List->options |= tarsk::ListInstance::OptShowSelection | tarsk::ListInstance::OptAlwaysShowSelection;
	List->Select(1, true, true);
	bInitialised = true;
	return true;
}

void CDifficultyPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MenuNewGame"), TEXT("Title"), MENU_PreGameFile);
	SetCaption(Page, "B_Select", TEXT("Misc"), TEXT("Select"), MENU_PreGameFile);
	List->Clear();
	for (INT Level = 1; Level <= 3; ++Level)
		AddLocalizedRow(List, TEXT("OPTIONSVALUE"), *FString::Printf(TEXT("Difficulty[%i]"), Level), TEXT("PreGameMenus"), Level);
	// Rows count from 0, so row 1 is Difficulty[2], the middle choice. It is selected again here
	// because the list was just refilled.
	List->Select(1, true, true);
}

void CDifficultyPage::SetNewCampaign()
{
	MissionIndex = 0;
	Mode = MODE_NewCampaign;
	bEnabled = true;
}

void CDifficultyPage::SetMission(INT Index)
{
	MissionIndex = Index;
	Mode = MODE_Mission;
	bEnabled = true;
}

bool CDifficultyPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!bEnabled) return false;
	const bool Handled = CMenuPage::OnActivate(Control);
	if (!Control || (Control->nameId != GDifficultyListId && Control->nameId != GDifficultySelectId)) return Handled;
	const INT Row = List ? List->GetSelected() : -1;
	// Row 0 gives difficulty 1 and row 2 gives 3; no selection or any other row gives 0, which
	// StartGame turns into 2.
	StartGame(Row >= 0 && Row <= 2 ? Row + 1 : 0);
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CDifficultyPage::StartGame(INT Difficulty)
{
	// Without a profile nothing starts and bEnabled stays set, so the player can try again.
	if (!Manager || !Manager->HasProfile()) return false;
	if (Difficulty < 1 || Difficulty > 3) Difficulty = 2;
	if (Mode < 1 || Mode > 3) Mode = MODE_Mission;
	FSaveGameManager& Saves = Manager->SaveGames();
	UBOOL Started = 0;
	if (Mode == MODE_NewCampaign && MissionIndex == 0) Started = Saves.StartCampaign(*Manager->ProfileName, Manager->ProfileData, Difficulty);
	else if (Mode == MODE_Mission) Started = Saves.StartMission(*Manager->ProfileName, Manager->ProfileData, MissionIndex, 2, Difficulty);
	if (!Started)
		Manager->ShowLocalizedBox(MSGBOX_StartFailed, TEXT("MenuNewGame"), TEXT("ErrorTitle"), TEXT("ErrorMsg"), MENU_PreGameFile, MB_OneButton, 1, this);
	// Cleared on failure too, so a further activation does nothing until the page is set up again;
	// accepting the failure box hides the page.
	bEnabled = false;
	return Started != 0;
}

void CDifficultyPage::OnMessageBoxAccept(INT Id)
{
	if (Id == MSGBOX_StartFailed) Show(false);
}

bool CDifficultyPage::OnPageClosed(tarsk::Page* Closed)
{
	if (Page && Closed == Page) Mode = MODE_None;
	return false;
}
