/*
 * Shows the game over menu and carries out its choices: continue from the first save, open the
 * load page, retry the mission or quit to the main menu. Show pauses the game and brings the page
 * up; when the page opens, the continue row is enabled or disabled and a first row is selected.
 * Activating a row then acts on the row's value. Quitting goes through a confirmation box, whose
 * answer comes back to OnMessageBoxAccept.
 */
#include "menus/GameOverPage.h"

#include "menus/GamePause.h"
#include "menus/InGameMenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Game/GameFlowEngine.h"
#include "engine/Game/MapNames.h"
#include "engine/Game/SaveGameManager.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "core/Base/CharFunctions.h"

namespace
{
	const uint32_t GGameOverListId = tarsk::NameCrc("Lst_menu");
}

CGameOverPage::CGameOverPage(CInGameMenusManager* InOwner) : CMenuPage(InOwner), Owner(InOwner), LoadGamePage(InOwner) {}

bool CGameOverPage::FindControls()
{
	Page = FindPage("P_MenuGameOver");
	List = FindList(Page, "Lst_menu");
	return Page && List;
}

bool CGameOverPage::Init(tarsk::PackageVortan* InPackage)
{
	// Repeated calls return here, so the load page is not initialised twice.
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	LoadGamePage.Init(Manager ? Manager->FindPackage("Save_Load_PC") : nullptr);
	List->options |= tarsk::ListInstance::OptWrapAround;
	bInitialised = true;
	return true;
}

bool CGameOverPage::ReleasePage()
{
	LoadGamePage.ReleasePage();
	List = nullptr;
	bShown = false;
	return CMenuPage::ReleasePage();
}

void CGameOverPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MenuGameOver"), TEXT("Title"), MENU_PreGameFile);
	// The rows must be added in the order of the ROW_ constants: OnPageOpened uses those as row
	// indexes, while OnActivate reads them as row values.
	List->Clear();
	AddLocalizedRow(List, TEXT("MenuSolo"), TEXT("Continue"), MENU_PreGameFile, ROW_Continue);
	AddLocalizedRow(List, TEXT("MenuSolo"), TEXT("Loadgame"), MENU_PreGameFile, ROW_LoadGame);
	AddLocalizedRow(List, TEXT("MenuPause"), TEXT("Retry"), MENU_PreGameFile, ROW_Retry);
	AddLocalizedRow(List, TEXT("MenuPause"), TEXT("Quit"), MENU_PreGameFile, ROW_Quit);
}

// Showing a page already shown succeeds without pausing again; hiding one that is not shown
// returns false.
bool CGameOverPage::Show(bool bShow)
{
	if (!Page || !Manager) return false;
	if (bShow)
	{
		if (bShown) return true;
		appPauseGameNotSound(*Manager);
		Manager->ShowBackgroundVideo(true);
		Page->FocusFirstInteractive();
		Manager->ShowPage(Page, true, true, MENU_LAYER_Pages);
		Manager->CenterCursor();
		bShown = true;
		return true;
	}
	if (!bShown) return false;
	// Only the top page is taken down here. If another page covers this one, only the flag is
	// cleared.
	if (Manager->IsTopPage(Page)) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	bShown = false;
	return true;
}

// Unlike Show(false), this does not look at bShown first, so it also takes down a page whose flag
// is already clear.
void CGameOverPage::Restore()
{
	if (Manager && Page && Manager->IsTopPage(Page)) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	bShown = false;
}

// Continuing is offered only when the first save belongs to the map now running. The saved map is
// looked up by its identity, and the two names are compared without extension and without regard
// to case.
bool CGameOverPage::CanContinue() const
{
	if (!Manager || !Manager->HasProfile() || Manager->ProfileData.Saves.Num() == 0) return false;
	const FStartMap* Saved = appStartMapList().FindByIdentity(Manager->ProfileData.Saves(0).MapIdentity);
	FGameFlowEngine* Engine = Manager->FlowEngine();
	if (!Saved || !Engine) return false;
	FString Current = Engine->GetCurrentMapText();
	const INT Options = Current.InStr(TEXT("?"));
	// Map options have to go first, as the extension can only be removed at the end of the name:
	// "Level.ext?Opt=1" is cut to "Level.ext".
	if (Options >= 0) Current = Current.Left(Options);
	return appStricmp(*Saved->NameWithoutExtension(), *appMapNameWithoutExtension(*Current, appCatalogueMapExtension())) == 0;
}

bool CGameOverPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !List) return false;
	const bool Continue = CanContinue();
	List->SetRowDisabled(ROW_Continue, !Continue);
	// Starts at the first row expected to be usable and moves down until a row accepts the
	// selection.
	for (int16_t Row = Continue ? ROW_Continue : ROW_LoadGame; Row < List->GetRowCount(); ++Row)
		if (List->Select(Row, true, true)) break;
	return false;
}

bool CGameOverPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || Control->nameId != GGameOverListId) return CMenuPage::OnActivate(Control);
	bool Handled = true;
	switch (SelectedRowValue(List))
	{
	case ROW_Continue:
		// Checked again at the moment of use. A true result also guarantees the manager and the
		// save at index 0 that the next line uses.
		Handled = CanContinue();
		if (Handled) Manager->SaveGames().LoadSave(*Manager->ProfileName, Manager->ProfileData, 0);
		break;
	case ROW_LoadGame: LoadGamePage.Show(true); break;
	case ROW_Retry:
		if (Owner) Owner->ReloadMission(false);
		break;
	case ROW_Quit:
		// Nothing is quit yet: the box gets this page as its listener and reports back with the
		// same id.
		Manager->ShowLocalizedBox(MSGBOX_QuitToMain, TEXT("MenuPause"), TEXT("QuitMainTitle"), TEXT("QuitMainMsg"), MENU_PreGameFile, MB_YesNo, 0, this);
		break;
	default: Handled = false; break;
	}
	// An unknown row value leaves the input unconsumed, so it can still be handled elsewhere.
	Manager->bInputConsumed = Handled;
	return Handled;
}

void CGameOverPage::OnMessageBoxAccept(INT Id)
{
	if (Id == MSGBOX_QuitToMain && Owner) Owner->QuitToMenu();
}

// Swallows the key, so the player has to pick one of the rows to leave the page.
bool CGameOverPage::OnEscape(tarsk::InteractiveElement* Control)
{
	(void)Control;
	if (Manager) Manager->bInputConsumed = true;
	return true;
}
