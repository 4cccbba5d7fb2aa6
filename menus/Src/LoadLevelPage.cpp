/*
 * Offers the profile's unlocked solo missions and passes the chosen one to a difficulty page.
 * Opening the page fills the list and then the details; moving the focus to the list refreshes the
 * details, and activating the list or the load button goes on to the difficulty. The link between
 * these steps is the value stored with each row, an index into the profile's SoloMissions.
 */
#include "menus/LoadLevelPage.h"

#include "menus/MenusManager.h"
#include "menus/MissionTexts.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

namespace
{
	const uint32_t GLevelListId = tarsk::NameCrc("Lst_Maps");
	const uint32_t GLevelLoadId = tarsk::NameCrc("B_Load");
}

// All six controls are required: one missing makes the search fail, even if the page itself was
// found.
bool CLoadLevelPage::FindControls()
{
	Page = FindPage("P_MenuLoadLevel");
	List = FindList(Page, "Lst_Maps");
	MapImage = FindChild(AreaShownBy(FindChild(Page, "A_map")), "I_Maps");
	SaveInfo = AreaShownBy(FindChild(Page, "AInst_SaveInfo"));
	RatingValue = FindChild(SaveInfo, "L_RatingValue");
	TimePlayedValue = FindChild(SaveInfo, "L_TimePlayedValue");
	return Page && List && MapImage && SaveInfo && RatingValue && TimePlayedValue;
}

bool CLoadLevelPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	List->options |= tarsk::ListInstance::OptShowSelection | tarsk::ListInstance::OptAlwaysShowSelection;
	DifficultyPage.Init(InPackage);
	MapPicture.Bind(Manager, InPackage, MapImage);
	bInitialised = true;
	return true;
}

bool CLoadLevelPage::ReleasePage()
{
	DifficultyPage.ReleasePage();
	return CMenuPage::ReleasePage();
}

void CLoadLevelPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MenuLoadGame"), TEXT("Title"), MENU_PreGameFile);
	SetCaption(Page, "B_LoadSave", TEXT("MenuLoadGame"), TEXT("Saves"), MENU_PreGameFile);
	SetCaption(Page, "A_press", TEXT("MenuLoadGame"), TEXT("Missions"), MENU_PreGameFile);
	SetCaption(Page, "B_Load", TEXT("MenuLoadGame"), TEXT("Load"), MENU_PreGameFile);
	SetCaption(Page, "L_Level", TEXT("MenuLoadGame"), TEXT("Level"), MENU_PreGameFile);
	tarsk::Area* Level = Package ? dynamic_cast<tarsk::Area*>(Package->FindDefinitionById(tarsk::NameCrc("A_SaveInfo_level"))) : nullptr;
	SetCaption(Level, "L_Rating", TEXT("LOADSAVE"), TEXT("RatingInfo"), MENU_PreGameMenusFile);
}

bool CLoadLevelPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	// The list is filled first because the details are read from its selected row.
	FillList();
	ShowDetails();
	return false;
}

void CLoadLevelPage::FillList()
{
	if (!List) return;
	// Clearing comes before the profile check, so without a profile the list ends up empty instead
	// of keeping old rows.
	List->Clear();
	if (!Manager || !Manager->HasProfile()) return;
	const TArray<FProfileMission>& Missions = Manager->ProfileData.SoloMissions;
	for (INT i = 0; i < Missions.Num(); ++i)
	{
		const FStartMap* Map = appStartMapList().FindByIdentity(Missions(i).MapIdentity);
		if (!Map || !Missions(i).Unlocked || Map->Multiplayer || (Map->MapFlags & MAPFLAG_NoBriefing)) continue;
		// The row keeps the mission's index, not its place in the list. With missions 0 and 2
		// unlocked and 1 locked, rows 0 and 1 carry the values 0 and 2.
		List->AddItemText(MenuUpperCase(appMenuMapText(Missions(i).MapIdentity)), i);
	}
}

void CLoadLevelPage::ShowDetails()
{
	if (!Manager || !Manager->HasProfile()) return;
	const INT Mission = SelectedRowValue(List);
	const FMissionRecord* Record = Mission >= 0 ? Manager->ProfileData.SoloRecordAt(Mission) : nullptr;
	if (!Record)
	{
		ClearDetails();
		return;
	}
	SetElementText(RatingValue, std::u16string(*FString::Printf(TEXT("%u%%"), static_cast<DWORD>(Record->Values[MISSIONRECORD_Rating]))));
	// ClearDetails hides the image, so a mission with a record has to bring it back.
	if (MapImage) MapImage->SetVisible(true);
	// The record comes from a separate lookup, so the index is checked again before SoloMissions
	// is read.
	const FProfileMission* Entry = Mission < Manager->ProfileData.SoloMissions.Num() ? &Manager->ProfileData.SoloMissions(Mission) : nullptr;
	if (Entry) MapPicture.Show(Entry->MapIdentity);
}

void CLoadLevelPage::ClearDetails()
{
	SetElementText(RatingValue, u"");
	SetElementText(TimePlayedValue, u"");
	MapPicture.Clear();
	if (MapImage) MapImage->SetVisible(false);
}

bool CLoadLevelPage::OnSetFocus(tarsk::InteractiveElement* Control)
{
	if (Control && Control->nameId == GLevelListId) ShowDetails();
	return false;
}

bool CLoadLevelPage::OnActivate(tarsk::InteractiveElement* Control)
{
	const bool Handled = CMenuPage::OnActivate(Control);
	if (!Control || (Control->nameId != GLevelListId && Control->nameId != GLevelLoadId)) return Handled;
	// The list and the load button act alike, both on the selected row. Without a valid selection
	// no page opens, yet the input still counts as consumed.
	const INT Mission = SelectedRowValue(List);
	if (Manager && Manager->HasProfile() && Mission >= 0 && Mission < Manager->ProfileData.SoloMissions.Num())
	{
		// The difficulty page is told its mission before it is shown.
		DifficultyPage.SetMission(Mission);
		DifficultyPage.Show(true);
	}
	if (Manager) Manager->bInputConsumed = true;
	return true;
}
