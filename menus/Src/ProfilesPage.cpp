/*
 * Runs two menu pages that list, create, choose and delete player profiles; the list page owns the
 * creation page as a member and opens it from its Create button. Both reach the disk through the
 * manager's SaveGames() and make a profile current through the manager's SelectProfile. The list
 * shows names in upper case, while Names keeps the spelling found on disk and each row carries an
 * index into it. Questions go out as message boxes, and the accepted Id comes back to
 * OnMessageBoxAccept, where the name is read again from the box or the list instead of being
 * remembered.
 */
#include "menus/ProfilesPage.h"

#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Game/SaveGameManager.h"

#include "core/Base/CharFunctions.h"

namespace
{
	const uint32_t GProfileListId = tarsk::NameCrc("Lst_Profiles");
	const uint32_t GProfileCreateId = tarsk::NameCrc("B_Create");
	const uint32_t GProfileDeleteId = tarsk::NameCrc("B_Delete");
	const uint32_t GProfileSelectId = tarsk::NameCrc("B_Select");
	const uint32_t GProfileInputId = tarsk::NameCrc("E_Input");
	const TCHAR* const GProfilesSection = TEXT("MenuProfileManagement");

	// A folder name read from the disk names a profile only when it could have been typed.
	bool IsTypableName(const FString& Name)
	{
		// Grows with the loop, because each character is judged against the text before it, as
		// during typing: for "AB", A is tested against an empty text and B against "A".
		std::u16string Typed;
		for (const TCHAR* C = *Name; *C; ++C)
		{
			if (!appMenuNameAccepts(Typed, *C)) return false;
			Typed += *C;
		}
		// An empty name passes the loop without a single test, so it has to be refused here.
		return !Typed.empty() && FSaveGameManager::IsValidName(*Name);
	}
}

// --- The new profile's name -------------------------------------------------------------

CCreateProfilePage::~CCreateProfilePage()
{
	// The manager keeps a bare pointer to this object, which must not outlive it. The comparison
	// leaves the hook alone when something else has taken it since.
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
}

bool CCreateProfilePage::FindControls()
{
	Page = FindPage("P_CreateProfile");
	Name.Bind(FindChildById(Page, GProfileInputId));
	return Page && Name.GetBox();
}

bool CCreateProfilePage::ReleasePage()
{
	if (Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	return CMenuPage::ReleasePage();
}

void CCreateProfilePage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("MenuCreateProfile"), TEXT("Title"), MENU_PreGameFile);
	SetCaption(Page, "L_Instruction", TEXT("MenuCreateProfile"), TEXT("Instruction"), MENU_PreGameFile);
	SetCaption(Page, "B_Create", TEXT("Misc"), TEXT("Create"), MENU_PreGameFile);
}

// Each opening starts with an empty box and takes the typed characters; OnPageClosed gives the
// hook back.
bool CCreateProfilePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !Manager) return false;
	Name.Set(u"");
	Manager->TextHook = this;
	return false;
}

bool CCreateProfilePage::OnPageClosed(tarsk::Page* Closed)
{
	if (Page && Closed == Page && Manager && Manager->TextHook == this) Manager->TextHook = nullptr;
	return false;
}

void CCreateProfilePage::OnTypedCharacter(INT Character)
{
	if (IsShown()) Name.Type(Character);
}

// Returns false when nothing is left after trimming. Out is overwritten in that case too, with an
// empty string.
bool CCreateProfilePage::GetValidName(FString& Out) const
{
	const std::u16string Trimmed = appTrimmedName(Name.Text());
	Out = Trimmed.c_str();
	return !Trimmed.empty();
}

// An existing name is refused before anything is written. The page closes only when the new
// profile could also be selected; otherwise it stays up with its text, which OnMessageBoxAccept
// needs for a second try.
void CCreateProfilePage::CreateProfile()
{
	FString Wanted;
	if (!Manager || !GetValidName(Wanted)) return;
	FSaveGameManager& Saves = Manager->SaveGames();
	if (Saves.ProfileExists(*Wanted))
	{
		Manager->ShowLocalizedBox(MSGBOX_ProfileExists, TEXT("PROFILES"), TEXT("Profiles"), TEXT("ProfileExistsMsg"), MENU_PreGameMenusFile, MB_OneButton, 1, this);
		return;
	}
	if (!Saves.CreateProfile(*Wanted)) return;
	if (Manager->SelectProfile(Wanted))
	{
		Show(false);
		return;
	}
	Manager->ShowLocalizedBox(MSGBOX_ProfileDamaged, TEXT("PROFILES"), TEXT("ProfileErrorLoadTitle"), TEXT("ProfileErrorLoadMsg"), MENU_PreGameMenusFile, MB_YesNo, 1, this);
}

// Ids other than MSGBOX_ProfileDamaged fall through, so closing the "already exists" box changes
// nothing. The damaged profile is deleted first because CreateProfile stops at any name that still
// exists.
void CCreateProfilePage::OnMessageBoxAccept(INT Id)
{
	FString Wanted;
	if (Id != MSGBOX_ProfileDamaged || !Manager || !GetValidName(Wanted)) return;
	Manager->SaveGames().DeleteProfile(*Wanted);
	CreateProfile();
}

bool CCreateProfilePage::OnActivate(tarsk::InteractiveElement* Control)
{
	// Confirming in the input box does the same as pressing the Create button. The input counts as
	// consumed even when the name was refused.
	if (!Control || (Control->nameId != GProfileCreateId && Control->nameId != GProfileInputId)) return CMenuPage::OnActivate(Control);
	CreateProfile();
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

// --- The list of profiles ---------------------------------------------------------------

bool CProfilesPage::FindControls()
{
	Page = FindPage("P_Profiles");
	List = FindList(Page, "Lst_Profiles");
	return Page && List;
}

bool CProfilesPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	CreatePage.Init(InPackage);
	// Added with OR, which keeps the options the list already has.
	List->options |= tarsk::ListInstance::OptShowSelection | tarsk::ListInstance::OptAlwaysShowSelection;
	bInitialised = true;
	return true;
}

// List points into the page, so it is cleared along with it; RefreshList tests it for null.
bool CProfilesPage::ReleasePage()
{
	CreatePage.ReleasePage();
	List = nullptr;
	return CMenuPage::ReleasePage();
}

void CProfilesPage::OnInitDone()
{
	SetCaption(Page, "L_Title", GProfilesSection, TEXT("Title"), MENU_PreGameFile);
	SetCaption(Page, "B_Create", TEXT("Misc"), TEXT("Create"), MENU_PreGameFile);
	SetCaption(Page, "B_Delete", TEXT("Misc"), TEXT("Delete"), MENU_PreGameFile);
	SetCaption(Page, "B_Select", TEXT("Misc"), TEXT("Select"), MENU_PreGameFile);
	SetCaption(Page, "B_Rename", GProfilesSection, TEXT("Rename"), MENU_PreGameFile);
}

bool CProfilesPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	RefreshList();
	Page->FocusFirstInteractive();
	return false;
}

// Rows and Names grow together, and a refused folder uses up no index. With three folders of which
// the second is refused, the third becomes row 1 with value 1 and lies in Names[1].
void CProfilesPage::RefreshList()
{
	if (!List || !Manager) return;
	TArray<FString> Folders;
	Manager->SaveGames().ListProfileFolders(Folders);
	List->Clear();
	Names.clear();
	int16_t Current = 0;
	for (INT i = 0; i < Folders.Num(); ++i)
	{
		if (!IsTypableName(Folders(i))) continue;
		// Compared without regard to case. When no folder matches the current profile, Current
		// stays 0 and the first row is selected.
		if (appStricmp(*Folders(i), *Manager->ProfileName) == 0) Current = static_cast<int16_t>(Names.size());
		List->AddItemText(MenuUpperCase(std::u16string(*Folders(i))), static_cast<int32_t>(Names.size()));
		Names.push_back(Folders(i));
	}
	if (List->GetRowCount() > 0) List->Select(Current, true, true);
}

// Goes by the row's value and not its position, because DeleteProfile removes rows but leaves
// Names as it is. After row 1 of three is removed, the new row 1 still has value 2 and finds
// Names[2]. Without a usable selection the result is an empty string, which callers test.
FString CProfilesPage::SelectedName() const
{
	const int32_t Index = SelectedRowValue(List);
	return Index >= 0 && static_cast<size_t>(Index) < Names.size() ? Names[static_cast<size_t>(Index)] : FString();
}

bool CProfilesPage::SelectProfile()
{
	const FString Name = SelectedName();
	if (!Manager || Name.IsEmpty()) return false;
	// A trial load into a throwaway profile comes first, so an unreadable one is caught before the
	// manager is asked to switch to it.
	FProfile Probe;
	if (Manager->SaveGames().LoadProfile(*Name, Probe) && Manager->SelectProfile(Name))
	{
		Manager->SaveProfile();
		return true;
	}
	Manager->ShowLocalizedBox(MSGBOX_ProfileDamaged, GProfilesSection, TEXT("ProfileDamagedTitle"), TEXT("ProfileDamagedMsg"), MENU_PreGameFile, MB_YesNo, 1, this);
	return true;
}

// Runs twice for one deletion: first to ask, then with bConfirmed set from the message box. The
// checks for the last remaining profile and the default one come before the question and apply to
// both passes, so a damaged profile is held to them as well.
bool CProfilesPage::DeleteProfile(bool bConfirmed)
{
	const FString Name = SelectedName();
	if (!Manager || Name.IsEmpty()) return false;
	if (List->GetRowCount() == 1)
	{
		Manager->ShowLocalizedBox(MSGBOX_AlwaysOneProfile, GProfilesSection, TEXT("MsgBoxTitle"), TEXT("AlwaysHaveProfileMsg"), MENU_PreGameFile, MB_OneButton, 0, nullptr);
		return false;
	}
	if (appStricmp(*Name, CMenusManager::GetDefaultProfileName()) == 0)
	{
		Manager->ShowLocalizedBox(MSGBOX_DefaultProfileStays, GProfilesSection, TEXT("MsgBoxTitle"), TEXT("CantDeleteDefaultMsg"), MENU_PreGameFile, MB_OneButton, 0, nullptr);
		return false;
	}
	if (!bConfirmed)
	{
		Manager->ShowLocalizedBox(MSGBOX_DeleteProfile, GProfilesSection, TEXT("MsgBoxTitle"), TEXT("DeleteProfileMsg"), MENU_PreGameFile, MB_YesNo, 0, this);
		return true;
	}
	if (!Manager->SaveGames().DeleteProfile(*Name))
	{
		Manager->ShowLocalizedBox(MSGBOX_DeleteProfileFailed, GProfilesSection, TEXT("MsgBoxTitle"), TEXT("DeleteProfileFailedMsg"), MENU_PreGameFile, MB_OneButton, 0, nullptr);
		return true;
	}
	// The row that followed the deleted one takes the selection, or the last row.
	const int16_t Row = List->GetSelected();
	List->RemoveItem(Row);
	// Counted after the removal. Of rows 0 to 3, deleting 1 gives Last = 2 and selects 1, while
	// deleting 3 selects 2. A single row was turned away above, so Last can't be negative here.
	const int16_t Last = static_cast<int16_t>(List->GetRowCount() - 1);
	List->Select(Row < Last ? Row : Last, true, true);
	// Makes the newly selected row the current profile. If that one can't be loaded either, its
	// own damaged box comes up.
	SelectProfile();
	return true;
}

void CProfilesPage::OnMessageBoxAccept(INT Id)
{
	// Agreeing to replace a damaged profile counts as the confirmation, so no second question
	// follows.
	if (Id == MSGBOX_DeleteProfile || Id == MSGBOX_ProfileDamaged) DeleteProfile(true);
}

bool CProfilesPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control) return CMenuPage::OnActivate(Control);
	if (Control->nameId == GProfileCreateId) CreatePage.Show(true);
	else if (Control->nameId == GProfileDeleteId) DeleteProfile(false);
	else if (Control->nameId == GProfileSelectId || Control->nameId == GProfileListId)
	{
		SelectProfile();
		Show(false);
	}
	else return CMenuPage::OnActivate(Control);
	if (Manager) Manager->bInputConsumed = true;
	return true;
}
