#pragma once
// The keyboard controls ("P_Controls_keyboard" of "options_PC"): the game's
// actions bound to up to three keys or mouse buttons each, edited on a working
// copy of the player input's key bindings that Apply writes back. A key is
// bound by activating its cell and pressing the key while the prompt page
// "P_Controls_Popup_Selection" is shown.
#include "menus/MenuHooks.h"
#include "menus/SettingsPage.h"

#include "engine/Input/InputKeys.h"

#include "core/Base/Strings.h"

#include <vector>

namespace tarsk {
class ListInstance;
}

// Joystick buttons have key codes of their own (196 to 215 and 151 to 154); the keyboard page never binds them.
bool appIsJoystickKeyCode(INT Key);
// Keys the keyboard page refuses to bind: the system keys the game keeps for itself.
bool appIsReservedKeyCode(INT Key);

class CKeyboardControlsPage : public CSettingsPage, public IMenuKeyHook
{
public:
	enum { COLUMN_Count = 3 };
	// One row of the five parallel lists: a section title, an action's name, or the action's keys.
	struct FRow
	{
		enum EKind { ROW_Title, ROW_Name, ROW_Keys } Kind;
		const TCHAR* Action;
	};

	explicit CKeyboardControlsPage(CMenusManager* InManager) : CSettingsPage(InManager) {}

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	void Apply() override;
	void LoadValues() override;
	void ResetToDefaults() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnKeyDown(tarsk::InteractiveElement* Control, int Key) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnHookedKey(INT Key, INT Action, FLOAT Delta) override;

	// The five lists filled from the working bindings.
	void RebuildRows();
	// A capture of the key for that column (0 to 2) and the keys row Row.
	bool StartCapture(INT Column, INT Row);
	void EndCapture();
	bool IsCapturing() const { return CaptureColumn >= 0; }
	// The code shown in a cell, 0 when none.
	INT CellCode(INT Column, INT Row) const;
	// The mouse settings as the controls show them; either sets the modified flag when it
	// differs from the player's applied value.
	void SetInversion(bool bInvert);
	void SetSensitivity(INT Sensitivity);

	FString Bindings[NUM_BINDABLE_CODES];
	std::vector<FRow> Rows;
	std::vector<INT> RowCodes[COLUMN_Count];
	INT CaptureColumn = -1;
	INT CaptureRow = -1;
	tarsk::ListInstance* Titles = nullptr;
	tarsk::ListInstance* Names = nullptr;
	tarsk::ListInstance* Columns[COLUMN_Count] = {};
	tarsk::Element* ColumnElements[COLUMN_Count] = {};
	tarsk::Page* PromptPage = nullptr;
	tarsk::Element* SensitivitySlider = nullptr;
	tarsk::Element* SensitivityLabel = nullptr;
	tarsk::Element* InvertBox = nullptr;
	tarsk::Element* InvertLabel = nullptr;
	INT Sensitivity = 0;
	bool bInvertMouse = false;

protected:
	const TCHAR* TabKey() const override { return TEXT("Controls"); }

private:
	INT ColumnOf(const tarsk::InteractiveElement* Control) const;
	// The keys of the action, in code order, skipping joystick keys.
	std::vector<INT> KeysOf(const TCHAR* Action) const;
	void ShowCell(INT Column, INT Row, INT Code);
	void SetCellText(INT Column, INT Row, const std::u16string& Text);
	// The keys row of the action, -1 when no row shows it.
	INT KeysRowOf(const FString& Action) const;
	void SelectCell(INT Column, INT Row);
};
