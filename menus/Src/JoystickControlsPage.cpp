/*
 * Lets the player switch the joystick on, pick a device and bind its buttons to actions.
 * LoadValues fills the page from the client's joystick object, binding edits go into the page's
 * own Bindings array, and Apply hands that array back and saves it. Activating a binding row opens
 * a prompt page; its opening installs the key hook, and the hooked release of a button writes the
 * binding and ends the capture. The three lists and RowCodes share one row numbering, which comes
 * from ListRows. Switching use or choosing a device reaches the client at once, so Revert has to
 * put the saved values back.
 */
#include "menus/JoystickControlsPage.h"

#include "menus/KeyboardControlsPage.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/ShaderOptionsPage.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Client/ClientJoysticks.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/InputKeys.h"

#include "core/Base/CharFunctions.h"
#include "core/System/Localization.h"

namespace
{
	const TCHAR* const GJoyKeysSection = TEXT("Keys");
	const uint32_t GCurrentJoystickId = tarsk::NameCrc("B_CurrentJoystick");
	const uint32_t GJoystickListId = tarsk::NameCrc("Lst_joysticks");
	const uint32_t GJoyCatchAllId = tarsk::NameCrc("B_EmptyCatchAllButton");
	const uint32_t GBindingsId = tarsk::NameCrc("Lst_JoystickBindings");
	// Sixteen buttons come from key codes 200 to 215 and four more from 151 to 154. Bindings is
	// read up to this count and padded to it before a capture writes into it.
	constexpr INT GJoystickButtons = 20;

	// A title row opens a section; the action rows follow it. The action is the text a button must hold.
	struct FJoyRowEntry
	{
		// A title row has a null Action, so this is tested before Action is compared or stored.
		bool bTitle;
		const TCHAR* Key;
		const TCHAR* Action;
	};

	std::u16string JoyText(const TCHAR* Key) { return MenuUpperCase(std::u16string(Localize(GJoyKeysSection, Key, MENU_PreGameFile))); }
}

// Turns a key code into a zero-based button: 200 gives 0, 215 gives 15, 151 gives 16 and 154 gives
// 19. Other codes give -1, including the 0 that RowCodes holds for an unbound row, so callers test
// the result before indexing.
INT appJoystickButtonOfKey(INT Key)
{
	if (Key >= 200 && Key <= 215) return Key - 200;
	if (Key >= 151 && Key <= 154) return Key - 151 + 16;
	return -1;
}

// The inverse mapping: button 17 gives 151 + 17 - 16 = 152. A button outside 0 to 19 gives 0,
// which stands for no key.
INT appJoystickKeyOfButton(INT Button)
{
	if (Button >= 0 && Button < 16) return 200 + Button;
	if (Button >= 16 && Button < GJoystickButtons) return 151 + Button - 16;
	return 0;
}

// Title is set only on the first action of a section and is null on the rest. Action is both the
// text stored for a button and the text searched for, ignoring case.
const std::vector<CJoystickControlsPage::FRow>& CJoystickControlsPage::ActionRows()
{
	static const std::vector<FRow> Rows = {
	    {TEXT("Title_Move"), TEXT("K_Jump"), TEXT("Jump")},
	    {nullptr, TEXT("K_DuckJoystick"), TEXT("Duck")},
	    {nullptr, TEXT("k_SwitchHandZoom"), TEXT("SwitchHandZoom")},
	    {TEXT("Title_Actions"), TEXT("K_Fire"), TEXT("Fire")},
	    {nullptr, TEXT("K_AltFire"), TEXT("AltFire")},
	    {nullptr, TEXT("K_InteractionReload"), TEXT("Interaction")},
	    {nullptr, TEXT("K_Scope"), TEXT("Scope")},
	    {nullptr, TEXT("K_CoopWhistle"), TEXT("CoopActionWhistle")},
	    {nullptr, TEXT("K_QuickInventoryJoystick"), TEXT("QuickInventory")},
	    {TEXT("Title_Visions"), TEXT("K_Organiser"), TEXT("OrganiserMenu")},
	    {nullptr, TEXT("K_ZoomToggle"), TEXT("ZoomToggle")},
	    {nullptr, TEXT("K_NightVision"), TEXT("NightVision")},
	    {nullptr, TEXT("K_HeatVision"), TEXT("ThermalVision")},
	    {nullptr, TEXT("K_RVDVision"), TEXT("RVDMode")},
	    {nullptr, TEXT("K_StickyCam"), TEXT("StickyCamMode")},
	    {TEXT("Title_System"), TEXT("K_PauseMenu"), TEXT("PauseMenu")},
	    {nullptr, TEXT("K_QuickSave"), TEXT("QuickSave")},
	    {nullptr, TEXT("K_QuickLoad"), TEXT("QuickLoad")},
	};
	return Rows;
}

namespace
{
	// The lists' rows in order: each title, then its actions.
	const std::vector<FJoyRowEntry>& ListRows()
	{
		// Built once, on first use, into 22 rows: 4 titles and 18 actions. Row 0 is the first
		// title, row 1 is Jump and row 4 is the title above Fire. The same indexes are used for
		// the lists and RowCodes, so they have to be filled in this order.
		static const std::vector<FJoyRowEntry> Rows = [] {
			std::vector<FJoyRowEntry> Out;
			for (const CJoystickControlsPage::FRow& Row : CJoystickControlsPage::ActionRows())
			{
				if (Row.Title) Out.push_back({true, Row.Title, nullptr});
				Out.push_back({false, Row.NameKey, Row.Action});
			}
			return Out;
		}();
		return Rows;
	}
}

// Looked up on each call and not stored. The result is null when the display has no client, so
// callers check it.
FClientJoysticks* CJoystickControlsPage::Joysticks() const
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	return Display.Client ? Display.Client->Joysticks : nullptr;
}

bool CJoystickControlsPage::FindControls()
{
	Page = FindPage("P_Controls_joystick");
	PromptPage = FindPage("P_Controls_Popup_Joy_Selection");
	if (!Page || !PromptPage) return false;
	JoystickButton = FindChild(Page, "B_CurrentJoystick");
	JoystickList = FindList(Page, "Lst_joysticks");
	UseBox = FindChild(Page, "B_UseJoystick");
	UseLabel = FindChild(Page, "L_UseJoystickValue");
	Titles = FindList(Page, "Lst_ControlTitles");
	Names = FindList(Page, "Lst_JoyActionNames");
	ButtonNames = FindList(Page, "Lst_JoystickBindings");
	ButtonNamesElement = FindChild(Page, "Lst_JoystickBindings");
	Cover = FindChild(Page, "I_Black_disable");
	// Only these controls are required. The black cover may be missing, which is why SetUse tests
	// it.
	return JoystickButton && JoystickList && UseBox && Titles && Names && ButtonNames;
}

bool CJoystickControlsPage::Init(tarsk::PackageVortan* InPackage)
{
	// A repeated call succeeds without registering the listener on the prompt a second time.
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	// The prompt is part of the capture: its opening sets the hook that hears the button.
	PageListenerHandle->AddRef();
	PromptPage->AddListener(PageListenerHandle);
	bInitialised = true;
	return true;
}

bool CJoystickControlsPage::ReleasePage()
{
	// The manager must not keep a hook to a page whose controls are being dropped.
	if (Manager && Manager->KeyHook == this) Manager->KeyHook = nullptr;
	PromptPage = nullptr;
	JoystickButton = UseBox = UseLabel = ButtonNamesElement = Cover = nullptr;
	JoystickList = Titles = Names = ButtonNames = nullptr;
	return CMenuPage::ReleasePage();
}

void CJoystickControlsPage::OnInitDone()
{
	CSettingsPage::OnInitDone();
	SetCaption(Page, "T_CurrentJoyTitle", MENU_SettingsSection, TEXT("CurrentJoystick"), MENU_PreGameFile);
	SetCaption(Page, "T_UseJoystick", MENU_SettingsSection, TEXT("UseJoystick"), MENU_PreGameFile);
	SetCaption(PromptPage, "T_PressAKey", MENU_SettingsSection, TEXT("PressAKey"), MENU_PreGameFile);
	SetCaption(PromptPage, "T_EscCancel", MENU_SettingsSection, TEXT("EscCancel"), MENU_PreGameFile);
}

// The list and the catch-all button appear and vanish together. Activating the catch-all closes
// the list without choosing a device.
void CJoystickControlsPage::ShowDropDown(bool bShow)
{
	for (const char* Part : {"Lst_joysticks", "B_EmptyCatchAllButton"})
		if (tarsk::Element* Element = FindChild(Page, Part)) Element->SetVisible(bShow);
}

// The client follows the switch immediately, before any Apply. bSavedUse is not touched here, so
// Revert can still return to the earlier state.
void CJoystickControlsPage::SetUse(bool bOn)
{
	if (bOn != bUse) bModified = true;
	bUse = bOn;
	appSetSettingsBoxChecked(UseBox, bOn);
	if (Cover) Cover->SetVisible(!bOn);
	// The use box is not among these controls, so it can still be used to switch the joystick back
	// on.
	for (const char* Control : {"B_CurrentJoystick", "Lst_joysticks", "Lst_ControlTitles", "Lst_JoyActionNames", "Lst_JoystickBindings", "Slider_control"})
		SetControlEnabled(Page, Control, bOn);
	appShowSettingsSwitch(UseLabel, bOn, false);
	if (FClientJoysticks* Client = Joysticks()) Client->SetJoystickEnabled(bOn);
}

// Replaces Bindings with those of the chosen device, which drops binding edits that were not
// applied. The rows are not redrawn here: RefreshRows or BuildRows has to follow. An index outside
// the list, such as -1 for no device, leaves Bindings empty and the label blank.
void CJoystickControlsPage::ChooseJoystick(INT Index)
{
	if (Index != Chosen) bModified = true;
	Chosen = Index;
	Bindings.Empty();
	if (!JoystickList || Index < 0 || Index >= JoystickList->GetRowCount())
	{
		// An empty label would show the row area's own text.
		SetElementText(JoystickButton, u" ");
		return;
	}
	JoystickList->Select(static_cast<int16_t>(Index), true, true);
	SetElementText(JoystickButton, JoystickList->GetRow(static_cast<int16_t>(Index))->text);
	FClientJoysticks* Client = Joysticks();
	if (!Client) return;
	Client->SelectJoystick(Index);
	Client->GetJoystickBindings(Index, Bindings);
}

void CJoystickControlsPage::LoadValues()
{
	FClientJoysticks* Client = Joysticks();
	const bool bOn = Client && Client->IsJoystickEnabled();
	bUse = !bOn;
	SetUse(bOn);
	bSavedUse = bOn;
	TArray<FString> Devices;
	if (Client) Client->GetJoystickNames(Devices);
	if (JoystickList)
	{
		// The names go in before ChooseJoystick runs, because it checks the index against the
		// list's row count.
		JoystickList->Clear();
		for (INT i = 0; i < Devices.Num(); ++i) JoystickList->AddItemText(std::u16string(*Devices(i)), i);
	}
	const INT Current = Client ? Client->GetCurrentJoystick() : -1;
	ChooseJoystick(Current);
	SavedJoystick = Current;
	// Cleared last, since SetUse and ChooseJoystick raise the flag whenever a value differs from
	// the one held before.
	bModified = false;
}

// Takes the lowest button that holds the action. If buttons 3 and 7 both hold Jump, the row shows
// key 203; an action on no button gives 0.
INT CJoystickControlsPage::KeyOfAction(const FString& Action) const
{
	if (!Action.Len()) return 0;
	for (INT Button = 0; Button < Bindings.Num() && Button < GJoystickButtons; ++Button)
		if (Bindings(Button).Len() && appStricmp(*Bindings(Button), *Action) == 0) return appJoystickKeyOfButton(Button);
	return 0;
}

void CJoystickControlsPage::SetRowText(INT Row, const std::u16string& Text)
{
	if (ButtonNames && Row >= 0 && Row < ButtonNames->GetRowCount()) ButtonNames->rows[static_cast<size_t>(Row)].text = Text;
}

void CJoystickControlsPage::ShowRowKey(INT Row, INT Key)
{
	FString Name;
	// A key the manager cannot name is treated as unbound, so the row's text and its stored code
	// stay in step.
	if (Key && (!Manager || !Manager->GetKeyDisplayName(Key, Name))) Key = 0;
	if (Row < 0 || Row >= static_cast<INT>(RowCodes.size())) return;
	RowCodes[Row] = Key;
	SetRowText(Row, Key ? std::u16string(*Name) : std::u16string());
}

void CJoystickControlsPage::BuildRows()
{
	if (!Titles || !Names || !ButtonNames) return;
	Titles->Clear();
	Names->Clear();
	ButtonNames->Clear();
	const std::vector<FJoyRowEntry>& Rows = ListRows();
	// Sized before RefreshRows, because ShowRowKey ignores a row that RowCodes does not have.
	RowCodes.assign(Rows.size(), 0);
	for (size_t R = 0; R < Rows.size(); ++R)
	{
		const int32_t Value = static_cast<int32_t>(R);
		Titles->AddItemText(Rows[R].bTitle ? JoyText(Rows[R].Key) : std::u16string(), Value);
		Names->AddItemText(Rows[R].bTitle ? std::u16string() : JoyText(Rows[R].Key), Value);
		ButtonNames->AddItemText(std::u16string(), Value);
		// A title row has no action to bind.
		if (Rows[R].bTitle) ButtonNames->SetRowDisabled(static_cast<int16_t>(R), true);
	}
	RefreshRows();
}

void CJoystickControlsPage::RefreshRows()
{
	const std::vector<FJoyRowEntry>& Rows = ListRows();
	for (size_t R = 0; R < Rows.size() && R < RowCodes.size(); ++R)
		if (!Rows[R].bTitle) ShowRowKey(static_cast<INT>(R), KeyOfAction(Rows[R].Action));
}

// Changes only the page's copy of the bindings; the client receives them in Apply. With no device
// in the list it returns without marking a change.
void CJoystickControlsPage::ResetToDefaults()
{
	if (!JoystickList || JoystickList->GetRowCount() == 0) return;
	FClientJoysticks* Client = Joysticks();
	TArray<FString> Defaults;
	if (Client && Client->GetDefaultJoystickBindings(Chosen, Defaults))
	{
		Bindings = Defaults;
		RefreshRows();
	}
	else if (Manager)
		Manager->ShowLocalizedBox(MSGBOX_JoystickDefaultsNotFound, MENU_SettingsSection, TEXT("JoyDefaultNotFoundTitle"), TEXT("JoyDefaultNotFoundMsg"),
		    MENU_PreGameFile, MB_OneButton, 0, this);
	bModified = true;
}

void CJoystickControlsPage::Apply()
{
	FClientJoysticks* Client = Joysticks();
	if (Client) Client->SetJoystickEnabled(bUse);
	bSavedUse = bUse;
	// With use off or no listed device chosen, neither the saved device nor the client's bindings
	// are changed.
	if (bUse && JoystickList && Chosen >= 0 && Chosen < JoystickList->GetRowCount())
	{
		SavedJoystick = Chosen;
		if (Client)
		{
			Client->SelectJoystick(Chosen);
			Client->SetJoystickBindings(Chosen, Bindings);
		}
	}
	if (UViewport* Viewport = appSettingsDisplay(Manager).Viewport) Viewport->UpdateInput(0);
	if (Client) Client->SaveJoystickConfig();
	bModified = false;
}

// Edited bindings live only in the page until Apply, so just the switch and the device need
// restoring. The switch goes first, because the device is selected again only if the joystick is
// then on; -1 means no device was saved.
void CJoystickControlsPage::Revert()
{
	FClientJoysticks* Client = Joysticks();
	if (!Client) return;
	Client->SetJoystickEnabled(bSavedUse);
	if (Client->IsJoystickEnabled() && SavedJoystick != -1) Client->SelectJoystick(SavedJoystick);
}

bool CJoystickControlsPage::IsCapturing() const { return Manager && PromptPage && Manager->IsTopPage(PromptPage); }

// Locks the player's input, then opens the prompt. EndCapture undoes the lock, the prompt and the
// hook together.
bool CJoystickControlsPage::StartCapture()
{
	if (!Manager || !PromptPage) return false;
	Manager->SetPlayerInputLocked(true);
	PromptPage->FocusFirstInteractive();
	return Manager->ShowPage(PromptPage, true, false, MENU_LAYER_Pages);
}

// Hook and prompt are each checked before they are undone, so this also works when the prompt is
// no longer on top. The lock is lifted in either case.
void CJoystickControlsPage::EndCapture()
{
	if (!Manager) return;
	if (Manager->KeyHook == this) Manager->KeyHook = nullptr;
	if (PromptPage && Manager->IsTopPage(PromptPage)) Manager->ShowPage(PromptPage, false, false, MENU_LAYER_Pages);
	Manager->SetPlayerInputLocked(false);
}

bool CJoystickControlsPage::OnHookedKey(INT Key, INT Action, FLOAT Delta)
{
	(void)Delta;
	// A hook that outlives its prompt removes itself here and leaves the key alone.
	if (!IsCapturing())
	{
		if (Manager && Manager->KeyHook == this) Manager->KeyHook = nullptr;
		return false;
	}
	const INT Row = ButtonNames ? ButtonNames->GetSelected() : -1;
	if (!Manager->GetPlayerInput() || Row < 0 || Row >= static_cast<INT>(RowCodes.size()))
	{
		EndCapture();
		return true;
	}
	// Only the release of a joystick key counts. Everything else returns true and leaves the
	// prompt waiting.
	if (Action != KA_Release || !appIsJoystickKeyCode(Key)) return true;
	const INT Button = appJoystickButtonOfKey(Key);
	// Codes 196 to 199 pass the joystick test but belong to no button.
	if (Button < 0) return true;
	const std::vector<FJoyRowEntry>& Rows = ListRows();
	if (Rows[Row].bTitle) return true;
	while (Bindings.Num() < GJoystickButtons) Bindings.AddItem(FString());
	// The row's old button is emptied before the new one is read, so pressing the same button
	// again finds no previous action. With Jump on button 0 and Fire on button 1, pressing key 201
	// for Jump empties button 0, gives button 1 to Jump and blanks the Fire row.
	if (const INT Old = appJoystickButtonOfKey(RowCodes[Row]); Old >= 0) Bindings(Old).Empty();
	const FString Previous = Bindings(Button);
	Bindings(Button) = Rows[Row].Action;
	// The action that lost the button may still be on show. Its row is blanked only if it displays
	// this very key; a row showing another button keeps its text.
	if (Previous.Len())
		for (size_t Other = 0; Other < Rows.size(); ++Other)
			if (!Rows[Other].bTitle && appStricmp(Rows[Other].Action, *Previous) == 0 && RowCodes[Other] == Key)
			{
				SetRowText(static_cast<INT>(Other), std::u16string());
				RowCodes[Other] = 0;
			}
	ShowRowKey(Row, Key);
	EndCapture();
	bModified = true;
	return true;
}

bool CJoystickControlsPage::OnActivate(tarsk::InteractiveElement* Control)
{
	// While the prompt is on top, the page beneath it does not react to activations.
	if (IsCapturing()) return true;
	if (CSettingsPage::OnActivate(Control)) return true;
	if (!Control) return false;
	const uint32_t Id = Control->nameId;
	if (Id == GCurrentJoystickId)
	{
		tarsk::Element* List = FindChild(Page, "Lst_joysticks");
		const bool Open = !(List && List->IsVisible());
		ShowDropDown(Open);
		if (Open && List) SetFocusedControl(Page, List->AsInteractive(), true);
		return true;
	}
	if (Id == GJoystickListId)
	{
		ShowDropDown(false);
		SetFocusedControl(Page, JoystickButton ? JoystickButton->AsInteractive() : nullptr, true);
		ChooseJoystick(JoystickList ? JoystickList->GetSelected() : -1);
		// ChooseJoystick has replaced Bindings, so the key names are drawn again from the new
		// device.
		RefreshRows();
		return true;
	}
	if (Id == GJoyCatchAllId)
	{
		ShowDropDown(false);
		return true;
	}
	if (UseBox && Control == UseBox->AsInteractive())
	{
		SetUse(appIsSettingsBoxChecked(UseBox));
		return true;
	}
	if (Id == GBindingsId)
	{
		StartCapture();
		return true;
	}
	return false;
}

// Keys 8 and 46 unbind the selected row. A title or unbound row holds code 0, which maps to button
// -1, so no binding is touched for it.
bool CJoystickControlsPage::OnKeyDown(tarsk::InteractiveElement* Control, int Key)
{
	if (!IsShown() || !Control || Control->nameId != GBindingsId || (Key != 8 && Key != 46)) return false;
	const INT Row = ButtonNames ? ButtonNames->GetSelected() : -1;
	if (Row < 0 || Row >= static_cast<INT>(RowCodes.size())) return true;
	if (const INT Button = appJoystickButtonOfKey(RowCodes[Row]); Button >= 0 && Button < Bindings.Num()) Bindings(Button).Empty();
	SetRowText(Row, std::u16string());
	RowCodes[Row] = 0;
	bModified = true;
	return true;
}

bool CJoystickControlsPage::OnEscape(tarsk::InteractiveElement* Control)
{
	if (IsCapturing())
	{
		// Escape cancels just the capture; the row keeps its binding and the page stays open.
		EndCapture();
		return true;
	}
	return CSettingsPage::OnEscape(Control);
}

bool CJoystickControlsPage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Opened || !Manager) return false;
	if (Opened == Page)
	{
		// Closing the page empties the lists, so each opening fills them again from Bindings.
		BuildRows();
		ShowDropDown(false);
	}
	else if (Opened == PromptPage)
		Manager->KeyHook = this;
	return false;
}

bool CJoystickControlsPage::OnPageClosed(tarsk::Page* Closed)
{
	// The listener also hears the prompt close, and the rows must survive that.
	if (!Closed || Closed != Page) return false;
	for (tarsk::ListInstance* List : {Titles, Names, ButtonNames})
		if (List) List->Clear();
	RowCodes.clear();
	if (Manager) Manager->SetPlayerInputLocked(false);
	return false;
}
