/*
 * Adds name entry and saving to the page that lists the saves. Typed characters arrive through the
 * manager's TextHook, which the page takes when it opens and gives back when it closes, is
 * released or is destroyed. Selecting a save copies its name into the box. A free name is saved at
 * once, while a taken one waits in PendingName until the overwrite box is accepted; both ways end
 * in SaveAs.
 */
#include "menus/SaveGamePage.h"

#include "menus/InGameMenusManager.h"
#include "menus/MissionTexts.h"
#include "menus/NameFilter.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Game/GameFlowEngine.h"
#include "engine/Game/SaveGameManager.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "core/Base/CharFunctions.h"

namespace
{
	const uint32_t GSaveNameBoxId = tarsk::NameCrc("E_SaveName");
	const uint32_t GSaveCreateId = tarsk::NameCrc("B_Create");
	const uint32_t GSaveRowsListId = tarsk::NameCrc("Lst_Saves");
}

CSaveGamePage::~CSaveGamePage()
{
	// The hook is cleared only if it still points here, so a page that has taken it since keeps
	// it.
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
}

bool CSaveGamePage::FindControls()
{
	const bool Found = CSaveLoadPage::FindControls();
	EnteredName.Bind(FindChildById(Page, GSaveNameBoxId));
	return Found && EnteredName.GetBox();
}

bool CSaveGamePage::ReleasePage()
{
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	return CSaveLoadPage::ReleasePage();
}

void CSaveGamePage::OnInitDone()
{
	CSaveLoadPage::OnInitDone();
	SetCaption(Page, "L_Title", TEXT("MenuSaveGame"), TEXT("Title"), MENU_PreGameFile);
}

bool CSaveGamePage::Show(bool bShow)
{
	if (bShow && CreateButton) CreateButton->SetVisible(true);
	return CSaveLoadPage::Show(bShow);
}

void CSaveGamePage::RefreshDetails()
{
	CSaveLoadPage::RefreshDetails();
	const INT Index = GetSelectedIndex();
	// With no save selected the box keeps what the player has typed.
	if (Index >= 0) EnteredName.Set(std::u16string(*Manager->ProfileData.Saves(Index).Name));
}

bool CSaveGamePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !Manager) return false;
	const FStartMap* Current = appStartMapList().GetCurrentMap();
	const INT Identity = Current ? Current->Identity : -1;
	// The map's name begins the save's name, as far as the filter lets it through.
	EnteredName.SetFiltered(appMenuMapText(Identity));
	// These lines replace the selected save's details with those of the running mission, which is
	// what a new save would hold. Without a current map the identity is -1.
	SetElementText(MapValue, appMenuMapText(Identity));
	FGameFlowEngine* Engine = Manager->FlowEngine();
	SetElementText(DifficultyValue, appMenuDifficultyText(Engine ? Engine->GetMissionDifficulty() : 0));
	MapPicture.Show(Identity);
	Manager->TextHook = this;
	return false;
}

bool CSaveGamePage::OnPageClosed(tarsk::Page* Closed)
{
	if (Page && Closed == Page && Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	return false;
}

void CSaveGamePage::OnTypedCharacter(INT Character)
{
	// Holding the hook is not enough: characters that arrive while the page is not shown are
	// dropped.
	if (IsShown()) EnteredName.Type(Character);
}

bool CSaveGamePage::GetEnteredName(std::u16string& Out) const
{
	// The trimmed text is what gets compared and saved. A name with nothing left after trimming
	// counts as missing.
	Out = appTrimmedName(EnteredName.Text());
	return !Out.empty();
}

INT CSaveGamePage::FindSaveByName(const std::u16string& Name) const
{
	if (!Manager || !Manager->HasProfile()) return -1;
	const FString Wanted(Name.c_str());
	const TArray<FSaveRecord>& Saves = Manager->ProfileData.Saves;
	// The comparison ignores case, so typing "alpha" finds a save called "Alpha" and leads to the
	// overwrite question.
	for (INT i = 0; i < Saves.Num(); ++i)
		if (appStricmp(*Saves(i).Name, *Wanted) == 0) return i;
	return -1;
}

bool CSaveGamePage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (CSaveLoadPage::OnActivate(Control) || !Control || !Manager) return true;
	std::u16string Name;
	if (Control->nameId == GSaveCreateId || Control->nameId == GSaveNameBoxId)
	{
		if (!GetEnteredName(Name))
			Manager->ShowLocalizedBox(MSGBOX_NoSaveName, TEXT("MenuSaveGame"), TEXT("Title"), TEXT("WaringNoSaveGameName"), MENU_PreGameFile, MB_OneButton, 0, this);
		else if (FindSaveByName(Name) < 0)
			SaveAs(Name);
		else
		{
			// The name is kept because the answer comes later, through OnMessageBoxAccept, which
			// receives nothing but the box's id.
			PendingName = Name;
			Manager->ShowLocalizedBox(MSGBOX_OverwriteSave, TEXT("MenuSaveGame"), TEXT("Title"), TEXT("WarningOverwriteExistingSaveGame"), MENU_PreGameFile, MB_YesNo, 0, this);
		}
		Manager->bInputConsumed = true;
		return true;
	}
	if (Control->nameId == GSaveRowsListId)
	{
		// The row has to be selected, but the name comes from the box. RefreshDetails put the
		// row's name there, and the player may have edited it since.
		if (GetSelectedIndex() >= 0 && GetEnteredName(Name))
		{
			PendingName = Name;
			Manager->ShowLocalizedBox(MSGBOX_OverwriteSave, TEXT("MenuSaveGame"), TEXT("Title"), TEXT("WarningOverwriteExistingSaveGame"), MENU_PreGameFile, MB_YesNo, 0, this);
		}
		Manager->bInputConsumed = true;
		return true;
	}
	return false;
}

void CSaveGamePage::OnMessageBoxAccept(INT Id)
{
	// The base handles its own boxes first, such as the one for deleting a save; the overwrite id
	// passes through it without effect.
	CSaveLoadPage::OnMessageBoxAccept(Id);
	if (Id == MSGBOX_OverwriteSave) SaveAs(PendingName);
}

void CSaveGamePage::SaveAs(const std::u16string& Name)
{
	// The page can be gone by the time a box is answered, so all conditions are tested again
	// before saving.
	if (!IsShown() || !Manager || !Manager->HasProfile()) return;
	// Typed names are filtered already; a name from elsewhere is checked again by the save-game manager.
	const FString SaveName(Name.c_str());
	const UBOOL Saved = Manager->SaveGames().SaveGame(*Manager->ProfileName, Manager->ProfileData, *SaveName);
	// Runs whether or not the save succeeded, and only when the manager is the in-game one. A
	// failure is reported afterwards, by name; a success is not reported from here.
	if (CInGameMenusManager* InGame = dynamic_cast<CInGameMenusManager*>(Manager)) InGame->TogglePause(true);
	if (!Saved) Manager->HandleTextEvent(MENUEVENT_SaveResult, 1, *SaveName);
}
