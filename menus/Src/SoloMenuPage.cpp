/*
 * Runs the solo menu, a list whose rows open the subpages, continue from a save or show the
 * settings. Init prepares the subpages from two packages, and ReleasePage lets them go before the
 * page itself. When the page opens, or is uncovered again, the profile name and the row states are
 * brought up to date from the manager's profile. The row constants serve as caption index, list
 * position and row value, so these must stay in step.
 */
#include "menus/SoloMenuPage.h"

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
	const uint32_t GSoloListId = tarsk::NameCrc("Lst_menu");
}

bool CSoloMenuPage::FindControls()
{
	Page = FindPage("P_MenuSolo");
	List = FindList(Page, "Lst_menu");
	return Page && List;
}

bool CSoloMenuPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	// The difficulty, load and training pages live in this other package. Their Init results are
	// not tested, so a subpage that fails does not stop the menu from opening.
	tarsk::PackageVortan* SaveLoad = Manager ? Manager->FindPackage("Save_Load_PC") : nullptr;
	DifficultyPage.Init(SaveLoad);
	LoadGamePage.Init(SaveLoad);
	ProfilesPage.Init(InPackage);
	TrainingPage.Init(SaveLoad);
	ExtrasPage.Init(InPackage);
	bInitialised = true;
	return true;
}

bool CSoloMenuPage::ReleasePage()
{
	DifficultyPage.ReleasePage();
	LoadGamePage.ReleasePage();
	ProfilesPage.ReleasePage();
	TrainingPage.ReleasePage();
	ExtrasPage.ReleasePage();
	return CMenuPage::ReleasePage();
}

void CSoloMenuPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MenuSolo"), TEXT("Title"), MENU_PreGameFile);
	SetElementText(FindChild(Page, "L_ProfileName"),
	    std::u16string(Localize(TEXT("Misc"), TEXT("CurrentProfile"), MENU_PreGameFile)) + u":");
	// Indexed by the row constants. The null entry marks the training row, whose caption comes
	// from another section and is added by the else branch.
	const TCHAR* const Keys[] = {TEXT("Continue"), TEXT("Loadgame"), TEXT("NewGame"), nullptr, TEXT("Settings"), TEXT("ProfileManagement"), TEXT("EXTRAS")};
	for (INT Row = ROW_Continue; Row <= ROW_Extras; ++Row)
		if (Keys[Row]) AddLocalizedRow(List, TEXT("MenuSolo"), Keys[Row], MENU_PreGameFile, Row);
		else AddLocalizedRow(List, TEXT("TRAINING"), TEXT("TrainingVideos"), TEXT("PreGameMenus"), Row);
}

bool CSoloMenuPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !Manager) return false;
	SetElementText(FindChild(Page, "L_ProfileValue"), MenuUpperCase(std::u16string(*Manager->ProfileName)));
	UpdateRowStates();
	return false;
}

bool CSoloMenuPage::OnPageUncovered(tarsk::Page* Covered, tarsk::Page* Closed)
{
	const bool Handled = CMenuPage::OnPageUncovered(Covered, Closed);
	// The subpage just closed may have changed the profile or its saves, so the same refresh as on
	// opening is run.
	if (Handled) OnPageOpened(Page);
	return Handled;
}

void CSoloMenuPage::UpdateRowStates()
{
	if (!Manager || !Manager->HasProfile() || !List) return;
	const FProfile& Profile = Manager->ProfileData;
	const bool HasSaves = Profile.Saves.Num() > 0;
	bool AnyUnlocked = false;
	// One unlocked mission is enough. With no saves but a mission unlocked, Continue is disabled
	// while loading stays open.
	for (INT i = 0; i < Profile.SoloMissions.Num(); ++i) AnyUnlocked |= Profile.SoloMissions(i).Unlocked != 0;
	List->SetRowDisabled(ROW_Continue, !HasSaves);
	List->SetRowDisabled(ROW_LoadGame, !HasSaves && !AnyUnlocked);
	// A disabled row keeps no selection: the first row that takes it does.
	if (const tarsk::ListRow* Row = List->GetRow(List->GetSelected()); !Row || Row->disabled)
		for (int16_t R = 0; R < List->GetRowCount(); ++R)
			if (List->Select(R, true, true)) break;
}

bool CSoloMenuPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || Control->nameId != GSoloListId) return CMenuPage::OnActivate(Control);
	switch (SelectedRowValue(List))
	{
	case ROW_Continue:
		// The saves are checked again before entry 0 is loaded, so this branch does not rely on
		// the row having been disabled.
		if (Manager && Manager->HasProfile() && Manager->ProfileData.Saves.Num() > 0)
			Manager->SaveGames().LoadSave(*Manager->ProfileName, Manager->ProfileData, 0);
		break;
	case ROW_LoadGame: LoadGamePage.Show(true); break;
	case ROW_Profiles: ProfilesPage.Show(true); break;
	case ROW_NewGame:
		// The difficulty page is told it starts a new campaign before it is shown.
		DifficultyPage.SetNewCampaign();
		DifficultyPage.Show(true);
		break;
	case ROW_Settings:
		if (Manager) Manager->ShowSettings(true);
		break;
	case ROW_TrainingVideos: TrainingPage.Show(true); break;
	case ROW_Extras: ExtrasPage.Show(true); break;
	default: break;
	}
	// The flag is cleared although the control was handled, while the return value still reports
	// it as handled.
	if (Manager) Manager->bInputConsumed = false;
	return true;
}
