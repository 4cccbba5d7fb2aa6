/*
 * Lets the player bind keys and mouse buttons to actions, with several keys per action, and set
 * mouse sensitivity and inversion. LoadValues copies the live input's bindings into Bindings,
 * which is indexed by key code; edits change that copy and Apply writes it back. The grid is
 * derived from it: RebuildRows draws the cells and RowCodes remembers the key code behind each
 * one. Activating a cell opens the prompt, whose opening installs the hook, and OnHookedKey then
 * gives the key to the cell and closes the prompt. Joystick codes are neither shown, captured nor
 * written here.
 */
#include "menus/KeyboardControlsPage.h"

#include "menus/JoystickControlsPage.h"
#include "menus/MenusManager.h"
#include "menus/OptionsManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Input/UnInput.h"
#include "engine/Level/PlayerInput.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObject.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/ConfigCache.h"
#include "core/System/IniSeeding.h"
#include "core/System/Localization.h"

#include <algorithm>
#include <cmath>

namespace
{
	struct FActionRow
	{
		// Null except on the first action of a section.
		const TCHAR* Title;
		const TCHAR* NameKey;
		const TCHAR* Action;
	};
	// A row with a title opens a section; the action rows follow it.
	const FActionRow GActionRows[] = {
	    {TEXT("Title_Move"), TEXT("K_MoveForward"), TEXT("MoveForward")},
	    {nullptr, TEXT("K_MoveBackward"), TEXT("MoveBackward")},
	    {nullptr, TEXT("K_StrafeLeft"), TEXT("StrafeLeft")},
	    {nullptr, TEXT("K_StrafeRight"), TEXT("StrafeRight")},
	    {nullptr, TEXT("K_Jump"), TEXT("Jump")},
	    {nullptr, TEXT("K_Duck"), TEXT("Duck")},
	    {nullptr, TEXT("K_Accel"), TEXT("ZoomIn")},
	    {nullptr, TEXT("K_Decell"), TEXT("ZoomOut")},
	    {nullptr, TEXT("k_BackToWall"), TEXT("SwitchHand")},
	    {TEXT("Title_Actions"), TEXT("K_Fire"), TEXT("Fire")},
	    {nullptr, TEXT("K_AltFire"), TEXT("AltFire")},
	    {nullptr, TEXT("K_Interaction"), TEXT("Interaction")},
	    {nullptr, TEXT("K_Scope"), TEXT("Scope")},
	    {nullptr, TEXT("K_Reload"), TEXT("Reload")},
	    {nullptr, TEXT("K_Whistle"), TEXT("Whistle")},
	    {nullptr, TEXT("K_QuickInventory"), TEXT("QuickInventory")},
	    {nullptr, TEXT("K_SwitchAttach"), TEXT("SwitchAttachment")},
	    {TEXT("Title_Visions"), TEXT("K_Organiser"), TEXT("OrganiserMenu")},
	    {nullptr, TEXT("K_ZoomToggle"), TEXT("ZoomToggle")},
	    {nullptr, TEXT("K_NightVision"), TEXT("NightVision")},
	    {nullptr, TEXT("K_HeatVision"), TEXT("ThermalVision")},
	    {nullptr, TEXT("K_RVDVision"), TEXT("RVDMode")},
	    {nullptr, TEXT("K_StickyCam"), TEXT("StickyCamMode")},
	    {TEXT("Title_Coop"), TEXT("K_ShowChatIngame"), TEXT("ShowInGameChat")},
	    {nullptr, TEXT("K_CoopAction"), TEXT("CoopAction")},
	    {TEXT("Title_System"), TEXT("K_PauseMenu"), TEXT("PauseMenu")},
	    {nullptr, TEXT("K_QuickSave"), TEXT("QuickSave")},
	    {nullptr, TEXT("K_QuickLoad"), TEXT("QuickLoad")},
	};
	// Indexed by column number, in the order in which an action's keys are spread over the cells.
	const char* const GColumnNames[] = {"Lst_ControlItemA", "Lst_ControlItemB", "Lst_ControlItemC"};
	const TCHAR* const GKeysSection = TEXT("Keys");
	const TCHAR* const GMouseSection = TEXT("Engine.PlayerInput");
	// The partner's station plays this player's mouse as this one does.
	const INT GSyncPartnerOptions = 7;

	// Code 0 marks an empty cell, so this is asked before a cell's code is used to clear a
	// binding.
	bool IsCellCode(INT Code) { return Code >= 1 && Code <= 254; }

	std::u16string Localised(const TCHAR* Key) { return std::u16string(Localize(GKeysSection, Key, MENU_PreGameFile)); }
}

// Wider than the set of buttons the joystick page can map: 196 to 199 count as joystick codes but
// have no button.
bool appIsJoystickKeyCode(INT Key) { return (Key >= 196 && Key <= 215) || (Key >= 151 && Key <= 154); }

// Codes a capture refuses to bind. Escape, 27, is among them, so OnHookedKey has to deal with it
// before asking here.
bool appIsReservedKeyCode(INT Key)
{
	switch (Key)
	{
	case 0: case 27: case 91: case 92: case 93: case 112: case 116: case 119: case 232: case 233: case 255: return true;
	default: return (Key >= 196 && Key <= 199) || (Key >= 224 && Key <= 227);
	}
}

bool CKeyboardControlsPage::FindControls()
{
	Page = FindPage("P_Controls_keyboard");
	PromptPage = FindPage("P_Controls_Popup_Selection");
	if (!Page) return false;
	Titles = FindList(Page, "Lst_ControlTitles");
	Names = FindList(Page, "Lst_ControlNames");
	SensitivitySlider = FindChild(Page, "S_Sensitivity");
	SensitivityLabel = FindChild(Page, "L_SensitivityValue");
	InvertBox = FindChild(Page, "B_InvertMouse");
	InvertLabel = FindChild(Page, "L_InvertMouseValue");
	bool Found = Titles && Names && PromptPage;
	for (INT C = 0; C < COLUMN_Count; ++C)
	{
		Columns[C] = FindList(Page, GColumnNames[C]);
		// Each column is held twice: as a list for its rows, and as an element for focus and for
		// recognising the activated control.
		ColumnElements[C] = FindChild(Page, GColumnNames[C]);
		Found = Found && Columns[C];
	}
	return Found;
}

bool CKeyboardControlsPage::Init(tarsk::PackageVortan* InPackage)
{
	// Returning early keeps the listener from being registered twice and the rows from being built
	// again.
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	// The prompt is part of the capture: its opening sets the hook that hears the key.
	PageListenerHandle->AddRef();
	PromptPage->AddListener(PageListenerHandle);
	Rows.clear();
	// An action takes two rows, one for its name and one for its keys, and a section's first
	// action has a title row before them. Row 0 is the first title, rows 1 and 2 belong to
	// MoveForward, rows 3 and 4 to MoveBackward. The lists and RowCodes use these same numbers.
	for (const FActionRow& Action : GActionRows)
	{
		if (Action.Title) Rows.push_back({FRow::ROW_Title, Action.Title});
		Rows.push_back({FRow::ROW_Name, Action.Action});
		Rows.push_back({FRow::ROW_Keys, Action.Action});
	}
	bInitialised = true;
	return true;
}

bool CKeyboardControlsPage::ReleasePage()
{
	// The hook is removed before the controls go, so that no key reaches a released page.
	if (Manager && Manager->KeyHook == this) Manager->KeyHook = nullptr;
	PromptPage = nullptr;
	Titles = Names = nullptr;
	SensitivitySlider = SensitivityLabel = InvertBox = InvertLabel = nullptr;
	for (INT C = 0; C < COLUMN_Count; ++C)
	{
		Columns[C] = nullptr;
		ColumnElements[C] = nullptr;
	}
	return CMenuPage::ReleasePage();
}

void CKeyboardControlsPage::OnInitDone()
{
	CSettingsPage::OnInitDone();
	SetCaption(Page, "L_SensitivityMouse", MENU_SettingsSection, TEXT("MouseSensitivity"), MENU_PreGameFile);
	SetCaption(Page, "L_InvertMouse", MENU_SettingsSection, TEXT("InvertMouse"), MENU_PreGameFile);
	SetCaption(Page, "B_Joystick", MENU_SettingsSection, TEXT("Joystick"), MENU_PreGameFile);
	if (PromptPage)
	{
		SetCaption(PromptPage, "T_PressAKey", MENU_SettingsSection, TEXT("PressAKey"), MENU_PreGameFile);
		SetCaption(PromptPage, "T_EscCancel", MENU_SettingsSection, TEXT("EscCancel"), MENU_PreGameFile);
	}
}

void CKeyboardControlsPage::LoadValues()
{
	// With no player input, Bindings keeps what it already held.
	if (UInput* Input = Manager ? Manager->GetPlayerInput() : nullptr)
		for (INT Key = 0; Key < NUM_BINDABLE_CODES; ++Key) Bindings[Key] = Input->Bindings[Key];
	// Without a player the controls show the settings a new one starts with.
	const UPlayerInput* Options = Manager ? Manager->GetPlayerOptions() : nullptr;
	SetInversion(Options && Options->bInvertMouseUp);
	// The options hold a float and the slider a whole number. A stored 12.4 becomes 12, which
	// SetSensitivity sees as different from the live value and marks as a change, so the flag is
	// cleared after this call.
	SetSensitivity(Options && std::isfinite(Options->MouseSensitivity) ? static_cast<INT>(std::lround(Options->MouseSensitivity)) : MOUSE_NeutralSensitivity);
	// The copy now matches the input: leaving without a change asks nothing.
	bModified = false;
}

void CKeyboardControlsPage::ResetToDefaults()
{
	// A scratch object that lives only for this call; the live input is not changed until Apply.
	// If it cannot be made, the page keeps the bindings it has.
	UInput* Defaults = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
	if (Defaults)
	{
		// A new input object reads the player's own ini: the shipped defaults are read over an empty set instead.
		for (INT Key = 0; Key < NUM_BINDABLE_CODES; ++Key) Defaults->Bindings[Key].Empty();
		Defaults->LoadConfig(0, nullptr, appGetDefaultUserIniName());
		for (INT Key = 0; Key < NUM_BINDABLE_CODES; ++Key) Bindings[Key] = Defaults->Bindings[Key];
		delete Defaults;
	}
	// Follows the copy, because the cells are drawn from Bindings.
	RebuildRows();
	if (GConfig)
	{
		UBOOL bInvert = 0;
		FLOAT Value = 0.f;
		// A value missing from the default ini leaves the current setting as it is.
		if (GConfig->GetBool(GMouseSection, TEXT("bInvertMouseUp"), bInvert, appGetDefaultUserIniName())) SetInversion(bInvert != 0);
		if (GConfig->GetFloat(GMouseSection, TEXT("MouseSensitivity"), Value, appGetDefaultUserIniName()) && std::isfinite(Value))
			SetSensitivity(static_cast<INT>(std::lround(Value)));
	}
	bModified = true;
}

// The value is compared with the live options, not with the one last shown. The flag is only ever
// raised here, so switching back to the live value does not clear it.
void CKeyboardControlsPage::SetInversion(bool bInvert)
{
	const UPlayerInput* Options = Manager ? Manager->GetPlayerOptions() : nullptr;
	if (!Options || bInvert != (Options->bInvertMouseUp != 0)) bModified = true;
	bInvertMouse = bInvert;
	appSetSettingsBoxChecked(InvertBox, bInvert);
	appShowSettingsSwitch(InvertLabel, bInvert, true);
}

void CKeyboardControlsPage::SetSensitivity(INT Value)
{
	// The slider's own range is the one the player input accepts.
	Value = Value < MOUSE_MinSensitivity ? MOUSE_MinSensitivity : Value > MOUSE_MaxSensitivity ? MOUSE_MaxSensitivity : Value;
	// The comparison uses the clamped value, so a request beyond the range counts as a change only
	// if the limit itself differs from the live setting.
	const UPlayerInput* Options = Manager ? Manager->GetPlayerOptions() : nullptr;
	if (!Options || static_cast<FLOAT>(Value) != Options->MouseSensitivity) bModified = true;
	Sensitivity = Value;
	appShowSettingsSlider(SensitivitySlider, SensitivityLabel, Value);
}

// Writes the mouse settings first, then the bindings. Each part is skipped if its object is
// missing.
void CKeyboardControlsPage::Apply()
{
	if (UPlayerInput* Options = Manager ? Manager->GetPlayerOptions() : nullptr)
	{
		Options->bInvertMouseUp = appIsSettingsBoxChecked(InvertBox) ? 1 : 0;
		// The slider is read again at this point; the stored Sensitivity is used only when there
		// is no slider.
		Options->MouseSensitivity = static_cast<FLOAT>(SensitivitySlider ? appSnapSettingsSlider(SensitivitySlider) : Sensitivity);
		// Sent after both options are set, since the message carries the new values along with
		// this player's slot.
		Manager->PostSyncValues(GSyncPartnerOptions, {Manager->LocalSlot(), static_cast<INT>(Options->bInvertMouseUp), static_cast<INT>(Options->MouseSensitivity)});
	}
	UInput* Input = Manager ? Manager->GetPlayerInput() : nullptr;
	if (Input)
	{
		// Joystick codes are passed over. The page's copy of them dates from LoadValues, and
		// writing it back would undo a change made to them since then.
		for (INT Key = 0; Key < NUM_BINDABLE_CODES; ++Key)
			if (!appIsJoystickKeyCode(Key)) Input->Bindings[Key] = Bindings[Key];
		// Without a profile the bindings are the user ini's; a profile keeps its own when the manager saves it.
		if (Manager && !Manager->HasProfile())
		{
			Input->SaveConfig();
			if (UPlayerInput* Options = Manager->GetPlayerOptions()) Options->SaveConfig();
			if (GConfig) GConfig->Flush(0);
		}
	}
	bModified = false;
}

// Keys come back in ascending code order, and the whole binding must equal the action. If 32, 65,
// 87 and 90 all hold the same action, three columns show 32, 65 and 87; key 90 stays bound but has
// no cell.
std::vector<INT> CKeyboardControlsPage::KeysOf(const TCHAR* Action) const
{
	std::vector<INT> Keys;
	for (INT Key = 0; Key < NUM_BINDABLE_CODES; ++Key)
		if (!appIsJoystickKeyCode(Key) && Bindings[Key].Len() && Bindings[Key] == Action) Keys.push_back(Key);
	return Keys;
}

// A code the manager cannot name is stored as 0, so the cell looks and behaves as empty. The row
// must already exist in RowCodes.
void CKeyboardControlsPage::ShowCell(INT Column, INT Row, INT Code)
{
	FString Name;
	if (Code && Manager && !Manager->GetKeyDisplayName(Code, Name)) Code = 0;
	if (Row < 0 || Row >= static_cast<INT>(RowCodes[Column].size())) return;
	RowCodes[Column][Row] = Code;
	SetCellText(Column, Row, Code ? std::u16string(*Name) : std::u16string());
}

void CKeyboardControlsPage::RebuildRows()
{
	if (!Titles || !Names) return;
	Titles->Clear();
	Names->Clear();
	for (INT C = 0; C < COLUMN_Count; ++C)
	{
		if (Columns[C]) Columns[C]->Clear();
		// Resets the codes to 0 at full size, so that ShowCell accepts the rows below and cells
		// without a key read as empty.
		RowCodes[C].assign(Rows.size(), 0);
	}
	for (size_t R = 0; R < Rows.size(); ++R)
	{
		const FRow& Row = Rows[R];
		const INT Value = static_cast<INT>(R);
		Titles->AddItemText(Row.Kind == FRow::ROW_Title ? MenuUpperCase(Localised(Row.Action)) : std::u16string(), Value);
		// Compares pointers, not text. That works because Init copied each row's Action pointer
		// from this same table.
		const FActionRow* Action = std::find_if(std::begin(GActionRows), std::end(GActionRows), [&](const FActionRow& A) { return A.Action == Row.Action; });
		Names->AddItemText(Row.Kind == FRow::ROW_Name && Action != std::end(GActionRows) ? MenuUpperCase(Localised(Action->NameKey)) : std::u16string(), Value);
		for (INT C = 0; C < COLUMN_Count; ++C)
		{
			if (!Columns[C]) continue;
			// The empty text comes first, since SetCellText can only fill a row that the list
			// already has.
			Columns[C]->AddItemText(std::u16string(), Value);
			// Title and name rows have no key to bind, so only the keys rows stay selectable in
			// the columns.
			if (Row.Kind != FRow::ROW_Keys) Columns[C]->SetRowDisabled(static_cast<int16_t>(R), true);
		}
		if (Row.Kind != FRow::ROW_Keys) continue;
		const std::vector<INT> Keys = KeysOf(Row.Action);
		for (INT C = 0; C < COLUMN_Count && C < static_cast<INT>(Keys.size()); ++C) ShowCell(C, Value, Keys[C]);
	}
	// Row 0 is the first section's title.
	for (tarsk::ListInstance* List : {Titles, Names}) List->SetRowDisabled(0, true);
}

void CKeyboardControlsPage::SetCellText(INT Column, INT Row, const std::u16string& Text)
{
	tarsk::ListInstance* List = Columns[Column];
	if (List && Row >= 0 && Row < List->GetRowCount()) List->rows[static_cast<size_t>(Row)].text = Text;
}

// A position outside the grid gives 0, the same as an empty cell, so callers need no range check
// of their own.
INT CKeyboardControlsPage::CellCode(INT Column, INT Row) const
{
	if (Column < 0 || Column >= COLUMN_Count || Row < 0 || Row >= static_cast<INT>(RowCodes[Column].size())) return 0;
	return RowCodes[Column][Row];
}

INT CKeyboardControlsPage::ColumnOf(const tarsk::InteractiveElement* Control) const
{
	for (INT C = 0; C < COLUMN_Count; ++C)
		if (Control && Control == ColumnElements[C]) return C;
	return -1;
}

// Gives -1 when the action has no row on this page. A key can hold such a binding, and then there
// is no cell to blank.
INT CKeyboardControlsPage::KeysRowOf(const FString& Action) const
{
	for (size_t R = 0; R < Rows.size(); ++R)
		if (Rows[R].Kind == FRow::ROW_Keys && Action == Rows[R].Action) return static_cast<INT>(R);
	return -1;
}

// The caller passes a valid column; the row is selected first, then the column takes the focus.
void CKeyboardControlsPage::SelectCell(INT Column, INT Row)
{
	if (!Columns[Column]) return;
	Columns[Column]->Select(static_cast<int16_t>(Row), true, true);
	SetFocusedControl(Page, ColumnElements[Column] ? ColumnElements[Column]->AsInteractive() : nullptr, true);
}

bool CKeyboardControlsPage::StartCapture(INT Column, INT Row)
{
	// Row 0 is a title and only keys rows can be captured, so a selection of -1 or a name row is
	// refused before anything is locked.
	if (Column < 0 || Column >= COLUMN_Count || Row < 1 || Row >= static_cast<INT>(Rows.size()) || Rows[Row].Kind != FRow::ROW_Keys) return false;
	if (!Manager || !PromptPage) return false;
	// The target cell is recorded before the prompt opens, because the hook set by that opening
	// relies on it.
	CaptureColumn = Column;
	CaptureRow = Row;
	Manager->SetPlayerInputLocked(true);
	PromptPage->FocusFirstInteractive();
	return Manager->ShowPage(PromptPage, true, false, MENU_LAYER_Pages);
}

void CKeyboardControlsPage::EndCapture()
{
	if (!Manager) return;
	if (Manager->KeyHook == this) Manager->KeyHook = nullptr;
	// Noted before the prompt is closed, as it would no longer be the top page afterwards.
	const bool bPrompted = PromptPage && Manager->IsTopPage(PromptPage);
	if (bPrompted) Manager->ShowPage(PromptPage, false, false, MENU_LAYER_Pages);
	Manager->SetPlayerInputLocked(false);
	// A player on the keyboard goes on from the cell he bound, not from the page's first control.
	if (bPrompted && IsCapturing() && IsShown()) SelectCell(CaptureColumn, CaptureRow);
	// Reset last, because SelectCell above still needs the captured position.
	CaptureColumn = CaptureRow = -1;
}

bool CKeyboardControlsPage::OnHookedKey(INT Key, INT Action, FLOAT Delta)
{
	(void)Delta;
	// The hook can outlast the prompt; it then removes itself and leaves the key alone.
	if (!Manager || !PromptPage || !Manager->IsTopPage(PromptPage))
	{
		if (Manager && Manager->KeyHook == this) Manager->KeyHook = nullptr;
		return false;
	}
	if (!Manager->GetPlayerInput() || !IsCapturing())
	{
		EndCapture();
		return true;
	}
	const bool Mouse = Key == 1 || Key == 2;
	// Mouse buttons count when pressed, other keys when released. A mouse release that arrives
	// after the prompt opens therefore binds nothing.
	if (Mouse ? Action != KA_Press : Action != KA_Release) return true;
	// Escape goes back, as the prompt's back handling does.
	if (Key == 27)
	{
		EndCapture();
		return true;
	}
	// A refused key returns true and leaves the prompt open for another try.
	if (Key < 0 || Key >= NUM_BINDABLE_CODES || appIsReservedKeyCode(Key) || appIsJoystickKeyCode(Key) || !Manager->GetPlayerInput()->IsBindableKey(Key))
		return true;
	const INT Old = CellCode(CaptureColumn, CaptureRow);
	// A cell the loaded bindings gave the escape key is not rebound by a capture.
	if (Old == 27) return true;
	// The cell's old key is freed before the new key's binding is read. Pressing the key the cell
	// already has thus finds Previous empty, and the key is simply bound again.
	if (IsCellCode(Old)) Bindings[Old].Empty();
	const FString Previous = Bindings[Key];
	const TCHAR* RowAction = Rows[CaptureRow].Action;
	Bindings[Key] = RowAction;
	// The key may already be on show for another action or in another cell of this row. If 70 is
	// Fire's key and is pressed for a Jump cell holding 32, then 32 is freed, 70 becomes Jump and
	// Fire's cell is blanked. If 70 stood in another column of Jump, that cell is blanked and the
	// key moves to the captured one.
	if (Previous.Len())
		if (const INT Other = KeysRowOf(Previous); Other >= 0)
			for (INT C = 0; C < COLUMN_Count; ++C)
				if (CellCode(C, Other) == Key && !(Other == CaptureRow && C == CaptureColumn)) ShowCell(C, Other, 0);
	ShowCell(CaptureColumn, CaptureRow, Key);
	EndCapture();
	// Only the page's copy has changed so far; the flag records that it still has to be applied.
	bModified = true;
	return true;
}

bool CKeyboardControlsPage::OnActivate(tarsk::InteractiveElement* Control)
{
	// While the prompt is on top, the grid beneath it does not react.
	if (Manager && PromptPage && Manager->IsTopPage(PromptPage)) return true;
	if (CSettingsPage::OnActivate(Control)) return true;
	if (Control && Control == SensitivitySlider)
	{
		// The slider is snapped first, so the stored value and the label agree with its position.
		SetSensitivity(appSnapSettingsSlider(SensitivitySlider));
		return true;
	}
	if (Control && Control == InvertBox)
	{
		SetInversion(appIsSettingsBoxChecked(InvertBox));
		return true;
	}
	if (Control && Control->nameId == tarsk::NameCrc("B_Joystick"))
	{
		if (COptionsManager* Options = Manager ? Manager->GetSettings() : nullptr) Options->ShowTab(Options->JoystickPage.get(), this);
		return true;
	}
	const INT Column = ColumnOf(Control);
	if (Column < 0 || !Columns[Column]) return false;
	// A row that cannot be captured is refused in StartCapture, but the activation still counts as
	// handled.
	StartCapture(Column, Columns[Column]->GetSelected());
	return true;
}

bool CKeyboardControlsPage::OnKeyDown(tarsk::InteractiveElement* Control, int Key)
{
	if (!IsShown()) return false;
	const INT Column = ColumnOf(Control);
	if (Column < 0 || !Columns[Column]) return false;
	const INT Row = Columns[Column]->GetSelected();
	switch (Key)
	{
	case 8:
	case 46:
	{
		const INT Code = CellCode(Column, Row);
		// An empty cell holds 0, so nothing is unbound for it.
		if (IsCellCode(Code)) Bindings[Code].Empty();
		if (Row >= 0 && Row < static_cast<INT>(RowCodes[Column].size()))
		{
			RowCodes[Column][Row] = 0;
			SetCellText(Column, Row, std::u16string());
			bModified = true;
		}
		return true;
	}
	case 9:
		// Stops at the last column, unlike 39 and 37, which wrap round.
		if (Column < COLUMN_Count - 1) SelectCell(Column + 1, Row);
		return true;
	case 39:
		SelectCell((Column + 1) % COLUMN_Count, Row);
		return true;
	case 37:
		// Adding COLUMN_Count keeps the result from going negative: with three columns, column 0
		// gives (0 + 3 - 1) % 3 = 2.
		SelectCell((Column + COLUMN_Count - 1) % COLUMN_Count, Row);
		return true;
	default: return false;
	}
}

bool CKeyboardControlsPage::OnEscape(tarsk::InteractiveElement* Control)
{
	if (Manager && PromptPage && Manager->IsTopPage(PromptPage))
	{
		// Cancels the capture only; Bindings has not been touched yet, so the cell keeps its key.
		EndCapture();
		return true;
	}
	return CSettingsPage::OnEscape(Control);
}

bool CKeyboardControlsPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Opened || !Manager) return false;
	// Closing cleared the lists, so the grid is drawn again from Bindings at each opening.
	if (Opened == Page) RebuildRows();
	else if (Opened == PromptPage) Manager->KeyHook = this;
	return false;
}

bool CKeyboardControlsPage::OnPageClosed(tarsk::Page* Closed)
{
	// The prompt's closing arrives here too and must leave the grid alone.
	if (!Closed || Closed != Page) return false;
	if (Titles) Titles->Clear();
	if (Names) Names->Clear();
	for (INT C = 0; C < COLUMN_Count; ++C)
	{
		if (Columns[C]) Columns[C]->Clear();
		// With the codes gone, CellCode reads every position as empty until the next rebuild.
		// Bindings is not cleared.
		RowCodes[C].clear();
	}
	// Lifts the lock even if the page is closed in the middle of a capture.
	if (Manager) Manager->SetPlayerInputLocked(false);
	return false;
}
