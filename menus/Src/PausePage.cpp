/*
 * Stops the game and shows the pause menu, from which the player saves, loads, retries, changes
 * settings, watches training videos or quits. Show pauses and resumes, while ForceClose,
 * CloseAndResume and CloseAll end the menu from outside and first deal with pages lying above it.
 * bShown records that the menu is up and keeps a second opening or closing from taking effect.
 * Retry, quit and unsaved settings are decided by message boxes, whose answers arrive in
 * OnMessageBoxAccept and OnMessageBoxCancel.
 */
#include "menus/PausePage.h"

#include "menus/GamePause.h"
#include "menus/InGameMenusManager.h"
#include "menus/KeyboardControlsPage.h"
#include "menus/OptionsManager.h"
#include "menus/PageUtilities.h"
#include "menus/SettingsPage.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Client/PlayerInterfaces.h"

#include "game/Pawns/EPlayerController.h"

namespace
{
	// The list id must match the name FindControls uses, or activations of the list would fall
	// through to the base class.
	const uint32_t GPauseListId = tarsk::NameCrc("Lst_menu");
	const uint32_t GPauseBackId = tarsk::NameCrc("B_Back");
	const uint32_t GPauseMsgBoxId = tarsk::NameCrc("P_MsgBox");
}

bool CPausePage::FindControls()
{
	Page = FindPage("P_Pause");
	List = FindList(Page, "Lst_menu");
	return Page && List;
}

bool CPausePage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	// The save, load and training pages all come from this one package. Without a manager they are
	// handed null.
	tarsk::PackageVortan* SaveLoad = Manager ? Manager->FindPackage("Save_Load_PC") : nullptr;
	const bool Saves = SaveGamePage.Init(SaveLoad);
	const bool Loads = LoadGamePage.Init(SaveLoad);
	// A machine without training videos leaves the row without a page.
	TrainingPage.Init(SaveLoad);
	List->options |= tarsk::ListInstance::OptWrapAround;
	bInitialised = true;
	return Saves && Loads;
}

bool CPausePage::ReleasePage()
{
	// The pages held by this one are released before its own. bShown is cleared as well, or the
	// next Show(true) would return early without pausing.
	SaveGamePage.ReleasePage();
	LoadGamePage.ReleasePage();
	TrainingPage.ReleasePage();
	List = nullptr;
	bShown = false;
	return CMenuPage::ReleasePage();
}

void CPausePage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MenuPause"), TEXT("Title"), MENU_PreGameFile);
	List->Clear();
	AddLocalizedRow(List, TEXT("MenuPause"), TEXT("Savegame"), MENU_PreGameFile, ROW_SaveGame);
	AddLocalizedRow(List, TEXT("MenuSolo"), TEXT("Loadgame"), MENU_PreGameFile, ROW_LoadGame);
	AddLocalizedRow(List, TEXT("MenuPause"), TEXT("Retry"), MENU_PreGameFile, ROW_Retry);
	AddLocalizedRow(List, TEXT("MenuSolo"), TEXT("Settings"), MENU_PreGameFile, ROW_Settings);
	AddLocalizedRow(List, TEXT("TRAINING"), TEXT("TrainingVideos"), MENU_PreGameMenusFile, ROW_TrainingVideos);
	AddLocalizedRow(List, TEXT("MenuPause"), TEXT("Quit"), MENU_PreGameFile, ROW_Quit);
}

bool CPausePage::Show(bool bShow)
{
	if (!Page || !Manager) return false;
	if (bShow)
	{
		if (bShown) return true;
		appPauseGameForPage(*Manager);
		Manager->ShowBackgroundVideo(false);
		Manager->CenterCursor();
		Page->FocusFirstInteractive();
		Manager->ShowPage(Page, true, true, MENU_LAYER_Pages);
		bShown = true;
		return true;
	}
	// Closing works only from the top of the stack: with another page above, the menu and the
	// pause stay as they are. CloseAndResume clears the way first for that reason.
	if (!bShown || !Manager->IsTopPage(Page)) return false;
	Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	appResumeGameFromPage(*Manager, true);
	Manager->ShowBackgroundVideo(true);
	bShown = false;
	return true;
}

// Closes pages until the pause page is on top and returns true only then.
bool CPausePage::PopPagesAbove()
{
	while (Manager->GetTopPage() && !Manager->IsTopPage(Page))
	{
		// A message box waits for an answer and is not closed from here; the callers then leave
		// the menu up. A page that refuses to close has the same effect.
		if (Manager->IsTopPageId(GPauseMsgBoxId)) return false;
		if (!Manager->CloseTopPage()) return false;
	}
	// Also catches the case where the stack ran empty because the pause page was not on it.
	return Manager->IsTopPage(Page);
}

void CPausePage::ForceClose()
{
	if (!bShown || !Manager) return;
	// Escape is the pause key here; on the key prompt it only takes the prompt away, as it does in the front end.
	COptionsManager* Settings = Manager->GetSettings();
	CKeyboardControlsPage* Keys = Settings ? Settings->KeyboardPage.get() : nullptr;
	if (Keys && Keys->PromptPage && Manager->IsTopPage(Keys->PromptPage))
	{
		Keys->EndCapture();
		return;
	}
	// Settings changed on a page above are not lost to the pause key: it asks as leaving them does, and the answer ends the pause.
	if (appAreOpenSettingsModified(*Manager))
	{
		// Both answers lead to CloseAbove, after saving on a yes and after reverting on a no.
		appAskToSaveSettings(*Manager, this);
		return;
	}
	CloseAbove();
}

void CPausePage::CloseAbove()
{
	// When something above cannot be closed, nothing has been resumed and bShown is still set, so
	// a later attempt can finish the job.
	if (!bShown || !Manager || !PopPagesAbove()) return;
	Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	appResumeGameFromPage(*Manager, false);
	Manager->ShowBackgroundVideo(true);
	bShown = false;
}

void CPausePage::CloseAndResume()
{
	// Show(false) insists on the page being on top, which PopPagesAbove has just established.
	if (bShown && Manager && PopPagesAbove()) Show(false);
}

void CPausePage::CloseAll()
{
	// These pages can lie above the pause page, which is hidden further down only if it is on top,
	// so they are closed first. The video player goes before the training page.
	if (SaveGamePage.IsShown()) SaveGamePage.Show(false);
	if (LoadGamePage.IsShown()) LoadGamePage.Show(false);
	if (TrainingPage.PlayerPage.IsShown()) TrainingPage.PlayerPage.Show(false);
	if (TrainingPage.IsShown()) TrainingPage.Show(false);
	if (Manager) Manager->ShowSettings(false);
	if (!bShown || !Manager) return;
	Manager->ShowBackgroundVideo(true);
	if (Manager->IsTopPage(Page)) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	// The game stays stopped for whatever closed the menu, but the player's input is his again.
	if (AEPlayerController* Player = Manager->GetGamePlayer()) Player->EndIgnoreInput();
	bShown = false;
}

bool CPausePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !List) return false;
	FEngineController* Controller = Manager ? Manager->GetPlayerController() : nullptr;
	const bool CanSave = Controller && Controller->CanSaveGame();
	List->SetRowDisabled(ROW_SaveGame, !CanSave);
	// Selects the first row that accepts it, starting at the load row when saving is refused. The
	// loop uses row values as positions, so OnInitDone must add the rows in the order of their
	// values.
	for (int16_t Row = CanSave ? ROW_SaveGame : ROW_LoadGame; Row < List->GetRowCount(); ++Row)
		if (List->Select(Row, true, true)) break;
	return false;
}

bool CPausePage::OnPageClosed(tarsk::Page* Closed) { return Page && Closed == Page; }

bool CPausePage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || Control->nameId != GPauseListId) return CMenuPage::OnActivate(Control);
	switch (SelectedRowValue(List))
	{
	case ROW_SaveGame: SaveGamePage.Show(true); break;
	case ROW_LoadGame: LoadGamePage.Show(true); break;
	case ROW_Retry:
		Manager->ShowLocalizedBox(MSGBOX_PauseRetry, TEXT("MenuPause"), TEXT("RetryTitle"), TEXT("RetryMsg"), MENU_PreGameFile, MB_YesNo, 0, this);
		break;
	case ROW_Quit:
		Manager->ShowLocalizedBox(MSGBOX_QuitToMain, TEXT("MenuPause"), TEXT("QuitMainTitle"), TEXT("QuitMainMsg"), MENU_PreGameFile, MB_YesNo, 0, this);
		break;
	case ROW_Settings: Manager->ShowSettings(true); break;
	case ROW_TrainingVideos: TrainingPage.Show(true); break;
	default: break;
	}
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

void CPausePage::OnMessageBoxAccept(INT Id)
{
	// This answer needs only the manager, so it is handled before the test for Owner.
	if (Id == MSGBOX_SaveSettingsBeforeQuit && Manager)
	{
		Manager->SaveSettings();
		CloseAbove();
		return;
	}
	if (!Owner) return;
	if (Id == MSGBOX_PauseRetry) Owner->ReloadMission(false);
	else if (Id == MSGBOX_QuitToMain) Owner->QuitToMenu();
}

void CPausePage::OnMessageBoxCancel(INT Id)
{
	if (Id != MSGBOX_SaveSettingsBeforeQuit || !Manager) return;
	// A no throws the changes away but still ends the pause. Refusing the retry or quit box does
	// nothing, and the menu stays.
	Manager->RevertSettings();
	CloseAbove();
}

bool CPausePage::OnEscape(tarsk::InteractiveElement* Control)
{
	// Only the back control closes the menu here. For anything else the input is marked as not
	// consumed and false is returned, leaving the key to others.
	const bool Back = Control && Control->nameId == GPauseBackId;
	if (Back) Show(false);
	if (Manager) Manager->bInputConsumed = Back;
	return Back;
}
