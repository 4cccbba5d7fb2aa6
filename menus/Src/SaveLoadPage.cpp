/*
 * Lists a profile's saves and shows the details of the selected one, as the base for pages that
 * load or write them. Rows are added in the order of ProfileData.Saves, so a row's number is also
 * the save's index, and details, loading and deleting all rely on that. After the saves change,
 * FillList has to run before RefreshDetails, which reads the selection. Questions to the player
 * are answered in OnMessageBoxAccept, which works on the selection or on the name kept in
 * LoadErrorFile.
 */
#include "menus/SaveLoadPage.h"

#include "menus/MenusManager.h"
#include "menus/MissionTexts.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Game/SaveGameManager.h"

#include "core/System/FileManager.h"

namespace
{
	const uint32_t GSaveLoadListId = tarsk::NameCrc("Lst_Saves");
	const uint32_t GSaveLoadDeleteId = tarsk::NameCrc("B_Delete");

	tarsk::Area* ChildArea(tarsk::Area* Parent, const char* Name) { return AreaShownBy(FindChild(Parent, Name)); }
}

std::u16string appSaveDateText(const FString& Year, const FString& Month, const FString& Day, const FString& Hour, const FString& Minute)
{
	// The parts are joined as they come: hour "9" and minute "5" give "9:5", so any leading zeros
	// must already be in the strings.
	return std::u16string(*FString::Printf(TEXT("%s-%s-%s %s:%s"), *Year, *Month, *Day, *Hour, *Minute));
}

bool CSaveLoadPage::FindControls()
{
	Page = FindPage(PageName.c_str());
	List = FindList(Page, "Lst_Saves");
	// The picture lies inside the area that A_map shows and not on the page itself, so it takes
	// two lookups.
	tarsk::Area* MapArea = ChildArea(Page, "A_map");
	MapImage = FindChild(MapArea, "I_Maps");
	CreateButton = FindChild(Page, "B_Create");
	DeleteButton = FindChild(Page, "B_Delete");
	SaveInfo = ChildArea(Page, "AInst_SaveInfo");
	MapValue = FindChild(SaveInfo, "L_MapValue");
	DifficultyValue = FindChild(SaveInfo, "L_DifficultyValue");
	// One missing control fails the whole lookup, which is why derived pages combine their own
	// result with this one.
	return Page && List && MapImage && CreateButton && DeleteButton && SaveInfo && MapValue && DifficultyValue;
}

bool CSaveLoadPage::Init(tarsk::PackageVortan* InPackage)
{
	// A second run would add the two columns again.
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	// List is used without a test, so CMenuPage::Init must not succeed unless the list has been
	// found.
	List->options |= tarsk::ListInstance::OptShowSelection | tarsk::ListInstance::OptAlwaysShowSelection;
	TextColumn = List->AddColumnByName("L_Text");
	DateColumn = List->AddColumnByName("L_Date");
	MapPicture.Bind(Manager, InPackage, MapImage);
	bInitialised = true;
	return true;
}

void CSaveLoadPage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MenuLoadGame"), TEXT("Title"), MENU_PreGameFile);
	SetCaption(Page, "B_LoadSave", TEXT("MenuLoadGame"), TEXT("Saves"), MENU_PreGameFile);
	SetCaption(Page, "B_LoadMission", TEXT("MenuLoadGame"), TEXT("Missions"), MENU_PreGameFile);
	SetCaption(Page, "B_Load", TEXT("MenuLoadGame"), TEXT("Load"), MENU_PreGameFile);
	SetCaption(Page, "B_Delete", TEXT("Misc"), TEXT("Delete"), MENU_PreGameFile);
	SetCaption(Page, "B_Create", TEXT("Misc"), TEXT("Create"), MENU_PreGameFile);
	SetCaption(Page, "L_Name", TEXT("MenuLoadGame"), TEXT("Name"), MENU_PreGameFile);
	SetCaption(Page, "L_Date_time", TEXT("MenuLoadGame"), TEXT("DateTime"), MENU_PreGameFile);
	tarsk::Area* Single = Package ? dynamic_cast<tarsk::Area*>(Package->FindDefinitionById(tarsk::NameCrc("A_SaveInfo_single"))) : nullptr;
	// The same captions go to the area shown on the page and to the separate A_SaveInfo_single
	// definition, which is null when there is no package.
	for (tarsk::Area* Info : {SaveInfo, Single})
	{
		SetCaption(Info, "L_Map", TEXT("LOADSAVE"), TEXT("MissionInfo"), MENU_PreGameMenusFile);
		SetCaption(Info, "L_Difficulty", TEXT("LOADSAVE"), TEXT("DifficultyInfo"), MENU_PreGameMenusFile);
	}
}

bool CSaveLoadPage::Show(bool bShow)
{
	if (bShow)
	{
		// List and details are brought up to date before the page appears; hiding it leaves them
		// alone.
		FillList();
		RefreshDetails();
	}
	return CMenuPage::Show(bShow);
}

void CSaveLoadPage::FillList()
{
	// Without a profile the function returns before Clear, so rows from an earlier fill stay.
	if (!List || !Manager || !Manager->HasProfile()) return;
	FSaveGameManager& Saves = Manager->SaveGames();
	const FProfile& Profile = Manager->ProfileData;
	List->Clear();
	for (INT i = 0; i < Profile.Saves.Num(); ++i)
	{
		// A row is added even for a save whose file has no readable date, as skipping it would
		// shift the rows after it. If the second of three saves has no file, row 1 stays blank and
		// the third save is still row 2.
		const int16_t Row = List->AddItem(u"YOU SHOULD NOT SEE THIS", i);
		FString Year, Month, Day, Hour, Minute;
		const FString File = Saves.SaveFile(*Manager->ProfileName, *Profile.Saves(i).Name);
		if (GFileManager && GFileManager->GetFileDateParts(*File, Year, Month, Day, Hour, Minute))
		{
			List->SetItemText(Row, TextColumn, *Profile.Saves(i).Name);
			List->SetItemText(Row, DateColumn, appSaveDateText(Year, Month, Day, Hour, Minute).c_str());
			// The row's own text is the name, so that finding a save by its row never reads the placeholder.
			List->rows[static_cast<size_t>(Row)].text = *Profile.Saves(i).Name;
		}
		else List->rows[static_cast<size_t>(Row)].text.clear();
	}
}

INT CSaveLoadPage::GetSelectedIndex() const
{
	if (!List || !Manager || !Manager->HasProfile()) return -1;
	const INT Row = List->GetSelected();
	// The row is checked against both the saves and the list, since the profile can change between
	// two fills. Anything out of range becomes -1, which callers treat as no selection.
	return Row >= 0 && Row < Manager->ProfileData.Saves.Num() && Row < List->GetRowCount() ? Row : -1;
}

void CSaveLoadPage::RefreshDetails()
{
	if (!Manager || !Manager->HasProfile()) return;
	const INT Index = GetSelectedIndex();
	if (Index < 0)
	{
		ClearDetails();
		return;
	}
	const FSaveRecord& Save = Manager->ProfileData.Saves(Index);
	SetElementText(MapValue, appMenuMapText(Save.MapIdentity));
	SetElementText(DifficultyValue, appMenuDifficultyText(Save.Difficulty));
	// ClearDetails hides the picture, so it has to be made visible again here.
	if (MapImage) MapImage->SetVisible(true);
	MapPicture.Show(Save.MapIdentity);
}

void CSaveLoadPage::ClearDetails()
{
	SetElementText(MapValue, u"");
	SetElementText(DifficultyValue, u"");
	MapPicture.Clear();
	if (MapImage) MapImage->SetVisible(false);
}

bool CSaveLoadPage::OnSetFocus(tarsk::InteractiveElement* Control)
{
	if (Control && Control->nameId == GSaveLoadListId) RefreshDetails();
	return false;
}

bool CSaveLoadPage::OnActivate(tarsk::InteractiveElement* Control)
{
	const bool Handled = CMenuPage::OnActivate(Control);
	// The question is asked only when the list has rows. It does not store which save is meant:
	// the one selected when the box is accepted gets deleted.
	if (!Control || Control->nameId != GSaveLoadDeleteId || !List || List->GetRowCount() == 0) return Handled;
	Manager->ShowLocalizedBox(MSGBOX_DeleteSave, TEXT("MenuLoadGame"), TEXT("DeleteSaveTitle"), TEXT("DeleteSaveMsg"), MENU_PreGameFile, MB_YesNo, 1, this);
	Manager->bInputConsumed = true;
	return true;
}

void CSaveLoadPage::OnMessageBoxAccept(INT Id)
{
	if (!Manager || !Manager->HasProfile()) return;
	FSaveGameManager& Saves = Manager->SaveGames();
	switch (Id)
	{
	case MSGBOX_DeleteSave:
		Saves.DeleteSave(*Manager->ProfileName, Manager->ProfileData, GetSelectedIndex());
		// The rows still match the old saves at this point, so the list is rebuilt before anything
		// reads an index from it.
		FillList();
		RefreshDetails();
		break;
	case MSGBOX_SaveUnreadable:
		// Only a save of this profile, by its plain name: the manager refuses any path out of the profile's save folder.
		if (LoadErrorFile.Len()) Saves.DeleteSaveByPath(*Manager->ProfileName, Manager->ProfileData, *LoadErrorFile);
		// Emptied after use, so that a later answer cannot act on the same name again.
		LoadErrorFile.Empty();
		FillList();
		RefreshDetails();
		break;
	case MSGBOX_LoadDuringPlay: LoadSelected(); break;
	default: break;
	}
}

// Returns true only if the save was loaded. A failed load opens a box, and accepting that deletes
// the save.
bool CSaveLoadPage::LoadSelected()
{
	if (!Manager || !Manager->HasProfile()) return false;
	const INT Index = GetSelectedIndex();
	if (Index < 0) return false;
	if (Manager->SaveGames().LoadSave(*Manager->ProfileName, Manager->ProfileData, Index)) return true;
	// The name is kept and not the index, because the selection may have moved by the time the box
	// is answered.
	LoadErrorFile = Manager->ProfileData.Saves(Index).Name;
	Manager->ShowLocalizedBox(MSGBOX_SaveUnreadable, TEXT("LOADSAVE"), TEXT("LoadGameErrorTitle"), TEXT("LoadGameErrorMsg"), MENU_PreGameFile, MB_YesNo, 1, this);
	return false;
}
