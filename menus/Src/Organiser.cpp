/*
 * Runs a stack of menu pages over the game: a main list leads to goals, notes, data entries, a map
 * and equipment, and some of these lead on to a detail page. Init finds the pages in a package and
 * attaches the listeners; Show pushes the main page, and the page notifications then fill the
 * lists from Player's data. A row's value is an index into the records behind its list, which is
 * how a selected row finds its record again. Input comes in through activated controls and through
 * hooked keys, and both end in the same pushes, pops and refills. The map page needs its map
 * switched off before it goes, and on some paths OnPageUpdate pops it later.
 */
#include "menus/Organiser.h"

#include "menus/E3DMapSystem.h"
#include "menus/ElementGeometry.h"
#include "menus/InGameMenusManager.h"
#include "menus/KeyActions.h"
#include "menus/MenuSoundListener.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Geometry.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Input/InputKeys.h"
#include "engine/Input/TarskInteraction.h"
#include "game/Pawns/EPlayerController.h"

#include "core/System/Localization.h"

#include <algorithm>

namespace
{
	const TCHAR* const GSection = TEXT("ORGANISERMENU");
	// The names are hashed once here, so that OnActivate and HandleKey can compare a control's
	// nameId with plain integers.
	const uint32_t GBackToGameId = tarsk::NameCrc("B_BackToGame");
	const uint32_t GBackToMainId = tarsk::NameCrc("B_BackToMain");
	const uint32_t GArrowPrevId = tarsk::NameCrc("B_ArrowPrev");
	const uint32_t GArrowNextId = tarsk::NameCrc("B_ArrowNext");
	const uint32_t GClosePageId = tarsk::NameCrc("B_ClosePage");
	const uint32_t GEquipmentId = tarsk::NameCrc("B_Equipment");
	const uint32_t GView1Id = tarsk::NameCrc("B_View1");
	const uint32_t GView2Id = tarsk::NameCrc("B_View2");
	const uint32_t GView3Id = tarsk::NameCrc("B_View3");
	const uint32_t GMainMenuId = tarsk::NameCrc("Lst_Main_Menu");
	const uint32_t GGoalsListId = tarsk::NameCrc("Lst_Goals");
	const uint32_t GDatasListId = tarsk::NameCrc("Lst_Datas");
	const uint32_t GSlotsListId = tarsk::NameCrc("Lst_Slots");
	// The equipment list shows at most this many rows at once.
	constexpr INT ORGANISER_VisibleSlots = 9;

	// A missing page or child gives null; SetFocusedControl accepts such a null and does nothing
	// with it.
	tarsk::InteractiveElement* OrganiserControl(tarsk::Page* Page, const char* Name)
	{
		tarsk::Element* Element = Page ? FindChild(Page, Name) : nullptr;
		return Element ? Element->AsInteractive() : nullptr;
	}

	FString OrganiserText(const TCHAR* Section, const TCHAR* Key, const TCHAR* File) { return FString(Localize(Section, Key, File)); }
	FString OrganiserUpper(const FString& Text) { return FString(MenuUpperCase(std::u16string(*Text)).c_str()); }
	FString GoalTypeKey(INT Type) { return FString::Printf(TEXT("GoalType[%i]"), Type); }
}

// Puts the lower State first and, within one state, the higher Order. Goals given as (state 1,
// order 9), (state 0, order 1), (state 0, order 5) come out as orders 5, 1, 9. Equal goals compare
// as 0, so the stable sort in FillGoals keeps them in the order the player object gave.
INT CompareGoals(const FScreenGoal& A, const FScreenGoal& B)
{
	if (A.State != B.State) return A.State < B.State ? -1 : 1;
	if (A.Order != B.Order) return A.Order > B.Order ? -1 : 1;
	return 0;
}

// Lowers ASCII capitals and the Latin-1 range 192 to 221; both lie 32 below their small letters,
// so 65 becomes 97 and 192 becomes 224. Other characters pass through unchanged.
FString ToLowerCase(const FString& Text)
{
	std::u16string Out(*Text);
	for (char16_t& C : Out)
		if ((C >= 'A' && C <= 'Z') || (C >= 192 && C <= 221)) C = static_cast<char16_t>(C + 32);
	return FString(Out.c_str());
}

// Builds the text of a mail as labelled header lines followed by the body, all in capitals. With
// the label "Date:" and the value "May" a line reads "DATE: MAY"; with an empty label it is just
// "MAY".
FString appEmailText(const FScreenDataView& Mail, const FString& FromLabel, const FString& ToLabel, const FString& DateLabel, const FString& SubjectLabel)
{
	FString Out;
	// A header without its text leaves no empty line behind; a blank parts a label from its text.
	auto Header = [&](const FString& Label, const FString& Value, const TCHAR* End) {
		if (Value.Len()) Out += Label + (Label.Len() ? TEXT(" ") : TEXT("")) + Value + End;
	};
	Header(FromLabel, Mail.From, TEXT("\n"));
	Header(ToLabel, Mail.To, TEXT("\n"));
	Header(DateLabel, Mail.Date, TEXT("\n"));
	// The second line break sets the body apart by an empty line. It belongs to the subject, so
	// without one the body starts right under the last header.
	Header(SubjectLabel, Mail.Subject, TEXT("\n\n"));
	Out += Mail.Body;
	return OrganiserUpper(Out);
}

// The goal rows' draw hook: the list draws its row template once a row, and the check box asks for that row's picture.
class COrganiserRowHook : public tarsk::DrawHook
{
public:
	explicit COrganiserRowHook(COrganiserMenu* InOwner) : Owner(InOwner) {}
	// A plain pointer that keeps nothing alive. The organiser's destructor sets it to null, which
	// is why BeforeDraw tests it.
	COrganiserMenu* Owner;
	bool BeforeDraw(tarsk::Element* Element) override
	{
		if (Owner) Owner->DrawGoalCheck(Element);
		return false;
	}
};

// This reference is the organiser's own and is given back by the destructor. Init takes another
// one for the goal list's check image.
COrganiserMenu::COrganiserMenu(CInGameMenusManager* InManager) : Manager(InManager), RowHook(new COrganiserRowHook(this)) { RowHook->AddRef(); }

COrganiserMenu::~COrganiserMenu()
{
	Shutdown();
	// A row template of a package that outlives the organiser may still hold the hook: it must find no organiser.
	RowHook->Owner = nullptr;
	RowHook->Release();
}

// One check image serves all goal rows, so its picture has to be set again just before each row is
// drawn. State 1 takes material 0 (checkbox_full), state 2 takes material 1 (checkbox_cancel), and
// any other state, or a row without a record, takes material 2 (checkbox_empty).
void COrganiserMenu::DrawGoalCheck(tarsk::Element* Check)
{
	// Shutdown sets GoalCheck to null, so a template that is still drawn afterwards fails this
	// test and is left as it is.
	if (!Check || Check != GoalCheck || !GoalsList) return;
	const tarsk::ListRow* Row = GoalsList->GetRow(GoalsList->GetDrawingRow());
	// A row's value is its place among the goal records, checked before it is used.
	const INT Record = Row ? Row->value : -1;
	const INT State = Record >= 0 && Record < static_cast<INT>(GoalRows.size()) ? GoalRows[Record].State : 0;
	SetImageMaterial(Check, CheckMaterials[State == 1 ? 0 : State == 2 ? 1 : 2]);
}

// Succeeds with just the main page and its list. Null pages can be passed on freely here, because
// FindList and FindChild answer null for a null area: a missing page leaves its list null as well.
bool COrganiserMenu::FindControls()
{
	// A definition of the right name that is not a page counts as missing.
	auto PageOf = [&](const char* Name) { return dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc(Name))); };
	MainPage = PageOf("P_Organiser");
	MainList = FindList(MainPage, "Lst_Main_Menu");
	// Cleared first, so that no rectangle from an earlier package stays behind if the lookup below
	// writes nothing.
	RulerRect = tarsk::Rect{};
	GetElementLayoutRect(FindChild(MainPage, "ruler"), RulerRect);
	// Every other page and control only disables what uses it.
	GoalsPage = PageOf("P_Goals");
	GoalDetailsPage = PageOf("P_Goals_details");
	NotesPage = PageOf("P_Notes");
	DatasPage = PageOf("P_Datas");
	EmailPage = PageOf("P_Email");
	ImagePage = PageOf("P_Image");
	SoundPage = PageOf("P_Sound");
	MapPage = PageOf("P_Map");
	EquipmentPage = PageOf("P_Equipment");
	GoalsList = FindList(GoalsPage, "Lst_Goals");
	NotesList = FindList(NotesPage, "Lst_Notes");
	DatasList = FindList(DatasPage, "Lst_Datas");
	SlotsList = FindList(EquipmentPage, "Lst_Slots");
	return MainPage && MainList;
}

// For texts in the organiser's own section of the in-game file, set in capitals. Captions from
// other sections, such as the exit button's, go to SetCaptionById directly.
void COrganiserMenu::Caption(tarsk::Page* On, const char* Name, const TCHAR* Key)
{
	if (On) SetCaptionById(On, tarsk::NameCrc(Name), GSection, Key, MENU_InGameFile, true);
}

// A second call before Shutdown returns true at once, so handlers, listeners and the draw hook are
// not attached twice. Nothing is attached until the package, the manager and the main controls are
// known to be there.
bool COrganiserMenu::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	Package = InPackage;
	if (!Package || !Manager || !FindControls()) return false;
	MainList->options |= tarsk::ListInstance::OptWrapAround;
	for (tarsk::Page* P : {MainPage, GoalsPage, GoalDetailsPage, NotesPage, DatasPage, EmailPage, ImagePage, SoundPage, MapPage, EquipmentPage})
	{
		if (!P) continue;
		AttachPageHandlers(P, EventHandle, Manager->SoundListener);
		// The page takes over a reference: this one is made for it.
		PageListenerHandle->AddRef();
		P->AddListener(PageListenerHandle);
		Manager->AttachCursor(P);
	}
	if (GoalsList) GoalsList->Clear();
	const char* const Checks[3] = {"checkbox_full", "checkbox_cancel", "checkbox_empty"};
	for (INT i = 0; i < 3; ++i) CheckMaterials[i] = Package->FindResourceById(tarsk::NameCrc(Checks[i]));
	// The check image belongs to the list's row template and not to the page, so it is searched
	// for in the area behind itemLink.
	GoalCheck = GoalsList ? FindChild(GoalsList->itemLink.GetArea(), "I_CheckCompleted") : nullptr;
	if (GoalCheck)
	{
		// This reference stands for the hook's place on the check image. Shutdown gives it back
		// after taking the hook off.
		RowHook->AddRef();
		GoalCheck->PushDrawHook(RowHook);
	}
	if (NotesList) NotesList->Clear();
	if (DatasList)
	{
		// The order sets the column numbers that FillDatas writes to: 0 type, 1 location, 2
		// sender, 3 name.
		for (const char* Column : {"L_Type", "L_Location", "L_From", "L_Name"}) DatasList->AddColumnByName(Column);
		DatasList->Clear();
	}
	tarsk::Point At;
	// The first time, the cursor starts on the button that leads back to the game. Closing through
	// Show later replaces this with the cursor's last place.
	if (GetElementPosition(FindChild(MainPage, "B_BackToGame"), At))
	{
		SavedCursorX = At.x;
		SavedCursorY = At.y;
	}
	SetCaptionById(MainPage, GBackToGameId, TEXT("Computer"), TEXT("Exit"), MENU_PreGameFile, true);
	MainList->Clear();
	INT Row = 0;
	// The values 0 to 4 index the Pages array in OnActivate. An entry added or moved here must be
	// added or moved there too, or a row opens the wrong page.
	for (const TCHAR* Entry : {TEXT("Goals"), TEXT("Notes"), TEXT("Datas"), TEXT("Map"), TEXT("Equipment")}) AddLocalizedRow(MainList, GSection, Entry, MENU_InGameFile, Row++);
	Caption(GoalsPage, "L_Title", TEXT("GoalsTitle"));
	Caption(GoalsPage, "L_GoalType", *GoalTypeKey(GoalType));
	Caption(NotesPage, "L_Title", TEXT("NotesTitle"));
	Caption(DatasPage, "L_Title", TEXT("DatasTitle"));
	Caption(DatasPage, "L_DatasType", TEXT("DatasType"));
	Caption(DatasPage, "L_DatasLocation", TEXT("DatasLocation"));
	Caption(DatasPage, "L_DatasFrom", TEXT("DatasFrom"));
	Caption(DatasPage, "L_DatasName", TEXT("DatasName"));
	const std::pair<const char*, const TCHAR*> MapCaptions[] = {{"L_Title", TEXT("MapTitle")}, {"L_Alarm", TEXT("MapAlarm")}, {"L_Objective", TEXT("MapObjective")},
	    {"L_Player", TEXT("MapPlayer")}, {"L_ObjectiveDetail", TEXT("MapObjectiveDetail")}, {"L_Location", TEXT("MapLocation")},
	    {"L_Alarm_triggered", TEXT("MapAlarmTriggered")}, {"L_show", TEXT("Show")}, {"L_hide", TEXT("Hide")}};
	for (const auto& [Name, Key] : MapCaptions) Caption(MapPage, Name, Key);
	Caption(EquipmentPage, "L_Title", TEXT("EquipmentTitle"));
	// The main page got its exit caption above and has no button back to itself, so only the pages
	// one step below it are listed.
	for (tarsk::Page* P : {GoalsPage, NotesPage, DatasPage, MapPage, EquipmentPage})
	{
		if (!P) continue;
		SetCaptionById(P, GBackToGameId, TEXT("Computer"), TEXT("Exit"), MENU_PreGameFile, true);
		SetCaptionById(P, GBackToMainId, TEXT("Keys"), TEXT("K_Organiser"), MENU_PreGameFile, true);
	}
	bInitialised = true;
	return true;
}

// Undoes Init and allows a new one. The bInitialised test makes a repeated call harmless, which
// the destructor relies on. Listeners are detached and lists emptied while the pointers still
// stand; only then are the pointers dropped.
void COrganiserMenu::Shutdown()
{
	if (!bInitialised) return;
	// The manager must not keep a pointer to an organiser that is going away, but a hook set by
	// someone else in the meantime stays.
	if (Manager && Manager->KeyHook == this) Manager->KeyHook = nullptr;
	for (tarsk::Page* P : {MainPage, GoalsPage, GoalDetailsPage, NotesPage, DatasPage, EmailPage, ImagePage, SoundPage, MapPage, EquipmentPage})
		if (P) DetachListeners(P);
	ClearGoals();
	ClearNotes();
	// The reference from Init is given back only if the hook was really taken off. Otherwise the
	// template may still hold it, and this release would be one too many.
	if (GoalCheck && GoalCheck->RemoveDrawHook(RowHook)) RowHook->Release();
	GoalCheck = nullptr;
	for (tarsk::Material*& Material : CheckMaterials) Material = nullptr;
	if (DatasList) DatasList->Clear();
	if (SlotsList) SlotsList->Clear();
	SlotItems.Empty();
	MainPage = GoalsPage = GoalDetailsPage = NotesPage = DatasPage = EmailPage = ImagePage = SoundPage = MapPage = EquipmentPage = DataPage = nullptr;
	MainList = GoalsList = NotesList = DatasList = SlotsList = nullptr;
	Package = nullptr;
	bOpen = bMapClosePending = false;
	bInitialised = false;
}

tarsk::Page* COrganiserMenu::TopPage() const { return Manager ? Manager->GetTopPage() : nullptr; }

// Looks at the topmost page only: with a page of another menu on top the answer is false, even if
// organiser pages lie beneath it.
bool COrganiserMenu::IsAnyPageOnTop() const
{
	tarsk::Page* Top = TopPage();
	if (!Top) return false;
	for (tarsk::Page* P : {MainPage, MapPage, GoalsPage, GoalDetailsPage, NotesPage, DatasPage, EmailPage, ImagePage, SoundPage, EquipmentPage})
		if (P && P == Top) return true;
	return false;
}

// A null target is ignored, so callers may pass pages the package lacks. The focus is set before
// the page is shown, which leaves OnPageOpened free to move it, as it does for an empty list.
void COrganiserMenu::Push(tarsk::Page* Target)
{
	if (!Target || !Manager) return;
	Target->FocusFirstInteractive();
	Manager->ShowPage(Target, true, true, MENU_LAYER_Pages);
}

// Also stops when a page of another menu comes to the top. The break is needed for a page the
// manager will not close: the top would stay the same and the loop would never end.
void COrganiserMenu::PopUntilMain()
{
	while (IsAnyPageOnTop() && TopPage() != MainPage)
		if (!Manager->CloseTopPage()) break;
}

// Opens or closes the whole organiser. Opening does nothing if one of its pages is already on top,
// and closing does nothing unless bOpen is set. Closing works from the top down: chat page, map,
// other pages, and the main page last.
void COrganiserMenu::Show(bool bShow)
{
	if (!MainPage || !Manager || !Manager->GetPlayerController()) return;
	if (bShow)
	{
		if (IsAnyPageOnTop()) return;
		// The player's input stays ignored while the organiser is up; closing it here or through
		// Close switches it on again.
		if (Manager->Hud.Player) Manager->Hud.Player->SetIgnoringInput(true);
		Manager->Goggles.ShowBack(true);
		bOpen = true;
		Manager->SetCursorPosition(SavedCursorX, SavedCursorY);
		// The map shows one player's level: a co-operative game leaves it out.
		SetControlEnabled(MainPage, "B_Map", !(Player && Player->IsCoopGame()));
		Push(MainPage);
		Manager->KeyHook = this;
		return;
	}
	if (!bOpen) return;
	// The chat page may cover an organiser page. While it is on top, TopPage matches none of the
	// organiser's pages, and the steps below would find nothing to close.
	if (Manager->IsPageOnTop("P_ChatIngame")) Manager->CloseTopPage();
	if (MapPage && TopPage() == MapPage)
	{
		// Has to come before bOpen is cleared, because UpdateMapPage plays the back sound only
		// while the organiser counts as open.
		UpdateMapPage(false);
		Manager->CloseTopPage();
	}
	PopUntilMain();
	if (Manager->Interaction)
	{
		// Kept for the next opening, which puts the cursor back here.
		SavedCursorX = Manager->Interaction->CursorX;
		SavedCursorY = Manager->Interaction->CursorY;
	}
	if (!Manager->IsSplitScreenGame()) Manager->SetPlayerMenuFlag(false);
	Manager->Goggles.ShowBack(false);
	bOpen = false;
	if (TopPage() == MainPage) Manager->ShowPage(MainPage, false, false, MENU_LAYER_Pages);
	if (Manager->Hud.Player) Manager->Hud.Player->SetIgnoringInput(false);
	if (Manager->KeyHook == this) Manager->KeyHook = nullptr;
}

// Takes the pages down whatever bOpen says, where Show(false) would return early. It does not save
// the cursor's place, so the next opening uses the one stored before.
void COrganiserMenu::Close()
{
	if (!Manager) return;
	if (!Manager->IsSplitScreenGame()) Manager->SetPlayerMenuFlag(false);
	if (MapPage && TopPage() == MapPage) UpdateMapPage(false);
	if (IsAnyPageOnTop())
	{
		PopUntilMain();
		bOpen = false;
		if (TopPage() == MainPage) Manager->ShowPage(MainPage, false, false, MENU_LAYER_Pages);
		if (Manager->Hud.Player) Manager->Hud.Player->SetIgnoringInput(false);
	}
	bOpen = false;
	if (Manager->KeyHook == this) Manager->KeyHook = nullptr;
}

// Goes one page back, or closes the organiser from its main page. The map page is popped at once
// here, without the wait for OnPageUpdate that GoBack uses.
void COrganiserMenu::Back()
{
	if (!IsAnyPageOnTop()) return;
	if (TopPage() == MainPage)
	{
		Show(false);
		return;
	}
	if (TopPage() == MapPage) UpdateMapPage(false);
	Manager->CloseTopPage();
}

// Goes one step back for the Duck key. The result tells HandleKey whether the top page was one
// that can be left this way; any other page gives false and the key counts as unhandled.
bool COrganiserMenu::GoBack()
{
	tarsk::Page* Top = TopPage();
	if (!Top) return false;
	if (Top == MainPage)
	{
		Show(false);
		return true;
	}
	if (Top == GoalsPage || Top == NotesPage || Top == DatasPage || Top == EquipmentPage || Top == GoalDetailsPage)
	{
		Manager->CloseTopPage();
		return true;
	}
	if (Top == MapPage)
	{
		// The page is not popped here: OnPageUpdate does it once the map is no longer active. The
		// flag tells it to go back one page; without the flag it would close the whole organiser.
		bMapClosePending = true;
		UpdateMapPage(false);
		return true;
	}
	// DataPage is whichever of the email, image and sound pages was opened last, so one test
	// covers all three.
	if (DataPage && Top == DataPage)
	{
		ShowDataPage(false);
		return true;
	}
	return false;
}

// Tells the controls apart by name id and, where pages share a button name, by the page on top. It
// returns true whether or not something was done; that answer goes into bInputConsumed instead.
bool COrganiserMenu::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || !Manager) return true;
	bool Acted = true;
	const uint32_t Id = Control->nameId;
	tarsk::Page* Top = TopPage();
	if (Id == GMainMenuId && MainList)
	{
		// Indexed by the row values given in Init: value 3 opens the map. With nothing selected
		// the value is -1, which the range test turns away.
		tarsk::Page* const Pages[] = {GoalsPage, NotesPage, DatasPage, MapPage, EquipmentPage};
		const INT Row = SelectedRowValue(MainList);
		if (Row >= 0 && Row < 5) Push(Pages[Row]);
		else Acted = false;
	}
	else if (Id == GEquipmentId) Push(EquipmentPage);
	else if (Id == GDatasListId) ShowDataPage(true);
	else if (Id == GBackToMainId)
	{
		if (Top == MapPage)
		{
			// As in GoBack, the page stays up until OnPageUpdate finds the map inactive.
			UpdateMapPage(false);
			bMapClosePending = true;
		}
		else if (Top == GoalsPage || Top == NotesPage || Top == DatasPage || Top == EquipmentPage) Manager->CloseTopPage();
	}
	else if (Id == GBackToGameId) Show(false);
	else if ((Id == GArrowPrevId || Id == GArrowNextId) && Top == GoalsPage)
	{
		if (Id == GArrowPrevId) PrevGoalType();
		else NextGoalType();
		// Comes after the change of type, because FillGoals filters by GoalType and renews the
		// caption from it.
		FillGoals();
	}
	else if (Id == GView1Id || Id == GView2Id || Id == GView3Id)
	{
		// The buttons count against the modes: view 1 sets mode 2, view 2 mode 1 and view 3 mode
		// 0. The Views array in OnPageUpdate holds the same pairing and must be changed along with
		// this.
		if (AE3DMapSystem* Map = Player ? Player->GetMapSystem() : nullptr) Map->SetVisibilityMode(Id == GView1Id ? 2 : Id == GView2Id ? 1 : 0);
	}
	else if (Id == GClosePageId)
	{
		// The same button name closes data pages and goal details. Data pages go through
		// ShowDataPage, which also stops a sound that is still playing.
		if (DataPage && Top == DataPage) ShowDataPage(false);
		else if (GoalDetailsPage && Top == GoalDetailsPage) Manager->CloseTopPage();
	}
	else if (Id == GGoalsListId && Top == GoalsPage && GoalsList && GoalsList->GetRowCount() > 0)
	{
		const INT Row = SelectedRowValue(GoalsList);
		// Text holds the goal's details and is empty for a goal without a detail key. A row out of
		// range is treated alike, so the page does not go on showing the goal opened before.
		const FString Details = Row >= 0 && Row < static_cast<INT>(GoalRows.size()) ? GoalRows[Row].Text : FString();
		if (GoalDetailsPage)
		{
			SetElementText(FindChild(GoalDetailsPage, "L_GoalDetails"), MenuUpperCase(std::u16string(*Details)));
			Push(GoalDetailsPage);
		}
	}
	else Acted = false;
	Manager->bInputConsumed = Acted;
	return true;
}

// Only marks the input as used. The step back for the Escape key itself is made in HandleKey.
bool COrganiserMenu::OnEscape(tarsk::InteractiveElement* Control)
{
	(void)Control;
	if (Manager) Manager->bInputConsumed = true;
	return false;
}

// Takes the focus from a button back into the list of the page on top, at its first or last row.
// Pages without a list, and empty lists, are left alone.
void COrganiserMenu::SelectEdgeRow(bool bLast)
{
	tarsk::Page* Top = TopPage();
	tarsk::ListInstance* List = nullptr;
	if (Top == MainPage) List = MainList;
	else if (Top == GoalsPage) List = GoalsList;
	else if (Top == NotesPage) List = NotesList;
	else if (Top == DatasPage) List = DatasList;
	else if (Top == EquipmentPage) List = SlotsList;
	if (!List || List->GetRowCount() == 0) return;
	tarsk::InteractiveElement* Control = nullptr;
	// The first name found on the page wins, as the search is skipped once Control is set.
	for (const char* Name : {"Lst_Main_Menu", "Lst_Goals", "Lst_Notes", "Lst_Datas", "Lst_Slots"})
		if (!Control) Control = OrganiserControl(Top, Name);
	if (Control) Top->SetFocus(Control);
	// Five rows give index 4 for the last one. The empty list was turned away above, so the index
	// cannot become -1.
	List->Select(bLast ? static_cast<int16_t>(List->GetRowCount() - 1) : 0, true, false);
}

// The order of the tests counts: a key bound to going back, to the organiser or to the pause menu
// is used up before it can be read as a direction. OnHookedKey has checked Manager before calling.
bool COrganiserMenu::HandleKey(INT Key)
{
	const TCHAR* Binding = appKeyBinding(*Manager, Key);
	tarsk::Page* Top = TopPage();
	if (IsKeyAction(Binding, TEXT("Duck"))) return GoBack();
	// The organiser's own key closes it from any of its pages.
	if (IsKeyAction(Binding, TEXT("ShowOrganiser")))
	{
		Show(false);
		return true;
	}
	// The pause key on the organiser goes one page back.
	if (IsKeyAction(Binding, TEXT("ShowMenu")) || Key == KEY_Escape)
	{
		Back();
		return true;
	}
	const EMenuDirection Direction = appKeyDirection(Binding, Key);
	if (Direction == DIR_None) return false;
	const bool bArrow = Key == KEYCODE_Left || Key == KEYCODE_Right || Key == KEYCODE_Up || Key == KEYCODE_Down;
	tarsk::InteractiveElement* Focused = Top ? Top->GetFocused() : nullptr;
	// Left and right change the goal type only while the list itself has the focus; on the page's
	// buttons they fall through to the rules at the end.
	if ((Direction == DIR_Left || Direction == DIR_Right) && Top == GoalsPage && GoalsList && Focused && Focused->nameId == GGoalsListId)
	{
		if (Direction == DIR_Left) PrevGoalType();
		else NextGoalType();
		FillGoals();
		return true;
	}
	if ((Direction == DIR_Up || Direction == DIR_Down) && Focused && (Focused->nameId == GBackToMainId || Focused->nameId == GBackToGameId))
	{
		// The list and the buttons form a ring: Up from a button lands on the last row, Down on
		// the first.
		SelectEdgeRow(Direction == DIR_Up);
		return true;
	}
	// The map's own keys go to the game; elsewhere the arrows move the page's lists.
	if (Top == MapPage) return false;
	// A key that is a direction through its binding, but is not one of the four arrows, is
	// reported as handled.
	return !bArrow;
}

// Lets keys pass while a page of another menu is on top or a message box is up, which a CurrentId
// of 0 or more shows. Only presses are looked at, so other actions on the same key go through
// untouched.
bool COrganiserMenu::OnHookedKey(INT Key, INT Action, FLOAT Delta)
{
	(void)Delta;
	if (!Manager || !IsAnyPageOnTop() || Manager->MessageBox.CurrentId() >= 0) return false;
	if (Action != KA_Press) return false;
	const bool bHandled = HandleKey(Key);
	Manager->bInputConsumed = bHandled;
	return bHandled;
}

// --- Goals -------------------------------------------------------------------------------

void COrganiserMenu::ClearGoals()
{
	// The list and its records are emptied together, since the row values are indices into
	// GoalRows.
	if (GoalsList) GoalsList->Clear();
	GoalRows.clear();
}

// Asks the player object afresh, because GoalRows holds only the goals of the type now shown.
bool COrganiserMenu::HasGoalsOfType(INT Type) const
{
	TArray<FScreenGoal> Goals;
	if (!Player || !Player->GetGoals(Goals)) return false;
	for (INT i = 0; i < Goals.Num(); ++i)
		if (Goals(i).Type == Type) return true;
	return false;
}

// Steps down through the types and wraps round: from 0 it goes to 3 if there are goals of type 3,
// otherwise to 2. Types 0 to 2 get their turn even when empty. The focus returns to the list so
// that left and right, which HandleKey accepts only there, keep working after a click on an arrow
// button.
void COrganiserMenu::PrevGoalType()
{
	if (GoalsPage && GoalsList) GoalsPage->SetFocus(OrganiserControl(GoalsPage, "Lst_Goals"));
	GoalType = GoalType > 0 ? GoalType - 1 : (HasGoalsOfType(3) ? 3 : 2);
}

// The way up: 0, 1, 2, 3, 0 when there are goals of type 3, and 0, 1, 2, 0 when there are none. If
// those goals disappear while type 3 is shown, the next step still leads to 0.
void COrganiserMenu::NextGoalType()
{
	if (GoalsPage && GoalsList) GoalsPage->SetFocus(OrganiserControl(GoalsPage, "Lst_Goals"));
	if (GoalType < 2) ++GoalType;
	else if (GoalType == 2 && HasGoalsOfType(3)) GoalType = 3;
	else GoalType = 0;
}

// Rebuilds the list for the current GoalType. The caption at the end is renewed even if no goals
// could be read, so it keeps step with the arrows.
void COrganiserMenu::FillGoals()
{
	ClearGoals();
	TArray<FScreenGoal> Goals;
	if (GoalsList && Player && Player->GetGoals(Goals))
	{
		std::vector<FScreenGoal> Sorted;
		for (INT i = 0; i < Goals.Num(); ++i) Sorted.push_back(Goals(i));
		std::stable_sort(Sorted.begin(), Sorted.end(), [](const FScreenGoal& A, const FScreenGoal& B) { return CompareGoals(A, B) < 0; });
		for (const FScreenGoal& Goal : Sorted)
		{
			if (Goal.Type != GoalType || Goal.Type == 4) continue;
			FOrganiserRow Row;
			// All three parts are needed to look a text up. If one is missing, the goal's own Text
			// becomes the title and the details stay empty.
			const bool bLocalised = Goal.Section.Len() && Goal.Key.Len() && Goal.File.Len();
			Row.Title = bLocalised ? OrganiserText(*Goal.Section, *Goal.Key, *Goal.File) : Goal.Text;
			if (bLocalised && Goal.DetailKey.Len()) Row.Text = OrganiserText(*Goal.Section, *Goal.DetailKey, *Goal.File);
			Row.State = Goal.State;
			// The size before push_back is the index the record is about to get: the first row has
			// value 0. Swapping the two steps would make each row point one record too far.
			GoalsList->AddItemText(MenuUpperCase(std::u16string(*Row.Title)), static_cast<int32_t>(GoalRows.size()));
			GoalRows.push_back(Row);
		}
		if (GoalsList->GetRowCount() > 0) GoalsList->Select(0, true, false);
	}
	Caption(GoalsPage, "L_GoalType", *GoalTypeKey(GoalType));
}

// --- Notes -------------------------------------------------------------------------------

void COrganiserMenu::ClearNotes()
{
	if (NotesList) NotesList->Clear();
	NoteRows.clear();
}

// Works like FillGoals but without sorting or filtering: notes keep the order in which the player
// object gives them.
void COrganiserMenu::FillNotes()
{
	ClearNotes();
	TArray<FScreenNote> Notes;
	if (!NotesList || !Player || !Player->GetNotes(Notes)) return;
	for (INT i = 0; i < Notes.Num(); ++i)
	{
		const FScreenNote& Note = Notes(i);
		const bool bLocalised = Note.Section.Len() && Note.Key.Len() && Note.File.Len();
		FOrganiserRow Row;
		Row.Title = bLocalised ? OrganiserText(*Note.Section, *Note.Key, *Note.File) : Note.Text;
		Row.Text = Row.Title;
		NotesList->AddItemText(MenuUpperCase(std::u16string(*Row.Title)), static_cast<int32_t>(NoteRows.size()));
		NoteRows.push_back(Row);
	}
	if (NotesList->GetRowCount() > 0) NotesList->Select(0, true, false);
}

// --- Data --------------------------------------------------------------------------------

void COrganiserMenu::FillDatas()
{
	if (!DatasList) return;
	DatasList->Clear();
	TArray<FScreenDataEntry> Entries;
	if (!Player || !Player->GetDataEntries(Entries)) return;
	for (INT i = 0; i < Entries.Num(); ++i)
	{
		const FScreenDataEntry& Entry = Entries(i);
		// Types 1 to 3 have their own label; any other value, say 7, shares the label DataType[0].
		const INT Kind = Entry.Type >= 1 && Entry.Type <= 3 ? Entry.Type : 0;
		const FString Type = OrganiserText(GSection, *FString::Printf(TEXT("DataType[%i]"), Kind), MENU_InGameFile);
		// The value is the place among the player's entries, not the row number. ShowDataPage
		// hands it to OpenDataEntry, so it must stay right even if an earlier entry got no row.
		const int16_t Row = DatasList->AddItemText(MenuUpperCase(std::u16string(*Type)), i);
		// A negative result means that no row was added, so there is none to write the columns to.
		if (Row < 0) continue;
		DatasList->SetItemText(Row, 0, MenuUpperCase(std::u16string(*Type)).c_str());
		DatasList->SetItemText(Row, 1, MenuUpperCase(std::u16string(*Player->MapDisplayName(Entry.MapName))).c_str());
		DatasList->SetItemText(Row, 2, MenuUpperCase(std::u16string(*Entry.From)).c_str());
		DatasList->SetItemText(Row, 3, MenuUpperCase(std::u16string(*Entry.Name)).c_str());
	}
}

// Opens the page that suits the selected entry, or closes the one on top. DataPage remembers which
// page that was, for GoBack and OnActivate.
void COrganiserMenu::ShowDataPage(bool bShow)
{
	if (!Manager) return;
	if (!bShow)
	{
		if (!DataPage || TopPage() != DataPage) return;
		if (Player) Player->StopPlayerSounds();
		Manager->CloseTopPage();
		return;
	}
	// A second activation while the page is already up must not open the entry again.
	if (DataPage && TopPage() == DataPage) return;
	const INT Entry = SelectedRowValue(DatasList);
	// Forgotten before the entry is opened, so that a failure below does not leave the page of the
	// previous entry behind.
	DataPage = nullptr;
	FScreenDataView View;
	if (Entry < 0 || !Player || !Player->OpenDataEntry(Entry, View)) return;
	switch (View.Kind)
	{
	case FScreenDataView::VIEW_Email:
		DataPage = EmailPage;
		if (!bEmailLabels)
		{
			// Looked up once and kept for the rest of the run.
			const TCHAR* const Keys[4] = {TEXT("EmailFrom"), TEXT("EmailTo"), TEXT("EmailDate"), TEXT("EmailSubject")};
			for (INT i = 0; i < 4; ++i) EmailLabels[i] = OrganiserText(TEXT("COMPUTER"), Keys[i], TEXT("HUD"));
			bEmailLabels = true;
		}
		if (DataPage)
			SetElementText(FindChild(DataPage, "T_datatext"), std::u16string(*appEmailText(View, EmailLabels[0], EmailLabels[1], EmailLabels[2], EmailLabels[3])));
		break;
	case FScreenDataView::VIEW_Image: DataPage = ImagePage; break;
	case FScreenDataView::VIEW_Sound: DataPage = SoundPage; break;
	default: break;
	}
	// DataPage is still null here for a kind without a page, or if the package lacks the page;
	// Push then does nothing.
	Push(DataPage);
}

// --- Equipment ---------------------------------------------------------------------------

void COrganiserMenu::FillSlots()
{
	if (!SlotsList) return;
	// The last time's rows never outlive the inventory they showed.
	SlotsList->Clear();
	SlotItems.Empty();
	TArray<FScreenItem> Items;
	INT Held = -1, Ammo = -1;
	if (!Player || !Player->GetItems(Items, Held, Ammo)) return;
	for (INT i = 0; i < Items.Num(); ++i)
	{
		// Items of category 1 get no row, so the row value counts SlotItems and not Items: with
		// categories 0, 1, 2 the third item gets value 1.
		if (Items(i).Category == 1) continue;
		SlotsList->AddItemText(std::u16string(), SlotItems.Num());
		SlotItems.AddItem(Items(i));
	}
	// Three items give 3 and twelve give 9. The limit is applied before the cast, so a long
	// inventory cannot wrap round in the 8-bit count. The layout is renewed afterwards because it
	// has to follow the new count.
	SlotsList->buttonCount = static_cast<uint8_t>(std::min<INT>(SlotItems.Num(), ORGANISER_VisibleSlots));
	SlotsList->UpdateLayout();
	if (SlotsList->GetRowCount() > 0) SlotsList->Select(0, true, false);
}

// Shows name, description, ammunition and icon of the selected row. With no row selected the page
// stays as it is; a row without an item shows the text for an empty slot and no icon.
void COrganiserMenu::ShowSlotDetails()
{
	if (!EquipmentPage || !SlotsList) return;
	const INT Row = SelectedRowValue(SlotsList);
	if (Row < 0) return;
	const FScreenItem* Item = Row < SlotItems.Num() ? &SlotItems(Row) : nullptr;
	const FString Empty = OrganiserText(TEXT("LOADOUT"), TEXT("LoadOutItemEmpty"), MENU_PreGameMenusFile);
	const TCHAR* const Equipments = TEXT("Equipments");
	FString Name = Empty, Infos = Empty, Ammo = Empty;
	if (Item)
	{
		// One key serves two lookups in different case: "Rifle" finds its texts in section RIFLE
		// and its picture under icon_rifle.
		const FString Section = OrganiserUpper(Item->Key);
		Name = OrganiserText(*Section, TEXT("Name"), Equipments);
		Infos = OrganiserText(*Section, TEXT("Description"), Equipments);
		// Only the main gun lists its attachments. The first is set off from the description by an
		// empty line, the second goes on the next line.
		if (Item->Kind == FScreenItem::ITEM_MainGun)
			for (INT i = 0; i < 2; ++i)
				if (Item->Attachments[i].Len()) Infos += FString(i == 0 ? TEXT("\n\n- ") : TEXT("\n- ")) + OrganiserText(*OrganiserUpper(Item->Attachments[i]), TEXT("Name"), Equipments);
		// Weapons show clip and total, such as "30 / 90"; other items show just their quantity.
		Ammo = Item->Kind == FScreenItem::ITEM_Weapon || Item->Kind == FScreenItem::ITEM_MainGun ? FString::Printf(TEXT("%i / %i"), Item->Clip, Item->Total)
		                                                                                         : FString::Printf(TEXT("%i"), Item->Quantity);
	}
	SetElementText(FindChild(EquipmentPage, "L_item"), MenuUpperCase(std::u16string(*Name)));
	SetElementText(FindChild(EquipmentPage, "L_infos"), MenuUpperCase(MenuLineBreaks(Infos)));
	SetElementText(FindChild(EquipmentPage, "L_ammo"), MenuUpperCase(std::u16string(*Ammo)));
	// Stays null when there is no item. It is still handed to the image below, so that the icon of
	// the previous item goes away.
	tarsk::Material* Icon = nullptr;
	if (Item && Package) Icon = Package->FindResourceById(tarsk::NameCrc(appToAnsi(*(FString(TEXT("icon_")) + ToLowerCase(Item->Key)))));
	SetImageMaterial(FindChild(EquipmentPage, "I_icon"), Icon);
}

// Keeps the details in step with the list. Push sets the focus before the page is on top, and the
// TopPage test passes over that one; OnPageOpened shows the details itself once the rows are
// there.
bool COrganiserMenu::OnSetFocus(tarsk::InteractiveElement* Control)
{
	if (Control && Control->nameId == GSlotsListId && EquipmentPage && TopPage() == EquipmentPage) ShowSlotDetails();
	return false;
}

// --- Map ---------------------------------------------------------------------------------

INT COrganiserMenu::UpdateMapPage(bool bOpening)
{
	// Serves both the opening and the closing of the map. It returns the number of alarms, or 0 if
	// there is no page or no manager.
	if (!MapPage || !Manager) return 0;
	if (bOpening && !Manager->IsSplitScreenGame()) Manager->SetPlayerMenuFlag(false);
	if (!bOpening && bOpen && Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->BackSound);
	AE3DMapSystem* Map = Player ? Player->GetMapSystem() : nullptr;
	// A map already closed is not closed again: that would give back its saved view a second time.
	if (Map && (bOpening || Map->bActive)) Map->SetActive(Player->GetMapViewer(), bOpening);
	// The alarms are told only on a map that shows what the rooms hold.
	const bool bContent = Map && Map->HasRoomContent();
	for (const char* Name : {"L_Alarm_triggered", "L_Alarm_triggered_nbr"})
		if (tarsk::Element* Text = FindChild(MapPage, Name)) Text->SetVisible(bContent);
	const INT Alarms = Player ? Player->GetAlarmCount() : 0;
	// Written with at least two digits: 3 becomes "03", 12 stays "12".
	SetElementText(FindChild(MapPage, "L_Alarm_triggered_nbr"), std::u16string(*FString::Printf(TEXT("%.2i"), Alarms)));
	return Alarms;
}

// --- Page notifications ------------------------------------------------------------------

bool COrganiserMenu::OnPageOpened(tarsk::Page* Opened)
{
	// The lists are filled anew on each opening, so they show the player's data of that moment.
	if (!Opened || !Manager) return false;
	if (Opened == GoalsPage)
	{
		Manager->HandleEvent(MENUEVENT_GoalsSeen, 0, 0);
		FillGoals();
	}
	else if (Opened == NotesPage)
	{
		Manager->HandleEvent(MENUEVENT_NotesSeen, 0, 0);
		FillNotes();
		// An empty list has no row to work with, so the focus goes to the button that leads back.
		if (NotesList && NotesList->GetRowCount() == 0) SetFocusedControl(NotesPage, OrganiserControl(NotesPage, "B_BackToMain"), true);
	}
	else if (Opened == DatasPage)
	{
		FillDatas();
		if (DatasList && DatasList->GetRowCount() == 0) SetFocusedControl(DatasPage, OrganiserControl(DatasPage, "B_BackToMain"), true);
	}
	else if (Opened == EquipmentPage)
	{
		FillSlots();
		// Has to follow FillSlots, which selects the first row; before that the selection would
		// still belong to the old rows.
		ShowSlotDetails();
		if (SlotsList && SlotsList->GetRowCount() == 0) SetFocusedControl(EquipmentPage, OrganiserControl(EquipmentPage, "B_BackToMain"), true);
	}
	else if (Opened == MapPage) UpdateMapPage(true);
	else if (Opened == MainPage && !Manager->IsSplitScreenGame()) Manager->SetPlayerMenuFlag(true);
	return false;
}

bool COrganiserMenu::OnPageClosed(tarsk::Page* Closed)
{
	if (!Closed || !Manager) return false;
	// Goals and notes are emptied with their page. The data and equipment rows stay until the next
	// opening or Shutdown.
	if (Closed == GoalsPage) ClearGoals();
	else if (Closed == NotesPage) ClearNotes();
	else if (Closed == MapPage && !Manager->IsSplitScreenGame()) Manager->SetPlayerMenuFlag(true);
	else if (Closed == MainPage && !IsAnyPageOnTop()) Manager->SetPlayerMenuFlag(false);
	return false;
}

bool COrganiserMenu::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	(void)Seconds;
	// Every page of the organiser carries the compass.
	if (Updated && Manager) Manager->UpdateRuler(RulerRect);
	// From here on only the map page matters, and only while nothing covers it: its buttons are
	// kept up to date and a delayed close is carried out.
	if (!Updated || Updated != MapPage || TopPage() != MapPage || !Manager) return false;
	AE3DMapSystem* Map = Player ? Player->GetMapSystem() : nullptr;
	AEPlayerController* Viewer = Player ? Player->GetMapViewer() : nullptr;
	if (!Map)
	{
		// Without a map of the level there is nothing to keep the page open: it goes back to the main page.
		bMapClosePending = false;
		// The pending flag was cleared first, so that an old request to close does not act on the
		// next visit to the map.
		Manager->CloseTopPage();
		return false;
	}
	// A paused player is still waiting for the map's streaming: the page waits with him.
	if (!Viewer || Viewer->bPlayersPaused) return false;
	if (Map->bActive)
	{
		// The buttons run from the closest view (1: the selected room) to the widest (3: every room).
		const char* const Views[3] = {"B_View3", "B_View2", "B_View1"};
		// The mode is the index into Views: mode 0 ticks B_View3 and mode 2 ticks B_View1. Mode 3
		// matches no index and leaves all three boxes empty.
		for (INT Mode = 0; Mode < 3; ++Mode)
			if (auto* Box = dynamic_cast<tarsk::CheckBoxControl*>(OrganiserControl(MapPage, Views[Mode]))) Box->SetChecked(Mode == Map->VisibilityMode);
		// Mode 3 has no button of its own and would read past the end of Views, so the focus stays
		// where it is.
		if (Map->VisibilityMode < 3) SetFocusedControl(MapPage, OrganiserControl(MapPage, Views[Map->VisibilityMode]), true);
		return false;
	}
	// The map is inactive here. If the player asked to go back, only the map page is popped; if
	// the map was switched off in some other way, the whole organiser closes.
	if (bMapClosePending)
	{
		bMapClosePending = false;
		Manager->CloseTopPage();
	}
	else Show(false);
	return false;
}
