#pragma once
// The joystick controls ("P_Controls_joystick" of "options_PC"): joystick use on
// or off, which attached joystick is used, and the game's actions bound to its
// buttons, edited on a working copy of the chosen joystick's bindings that Apply
// hands back. A button is bound by activating its row and pressing it while the
// prompt page "P_Controls_Popup_Joy_Selection" is shown.
#include "menus/MenuHooks.h"
#include "menus/SettingsPage.h"

#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

#include <vector>

class FClientJoysticks;
namespace tarsk {
class ListInstance;
}

// Buttons 0 to 15 are the key codes 200 to 215, buttons 16 to 19 the codes 151 to 154; -1 for any other code.
INT appJoystickButtonOfKey(INT Key);
// The key code of a button, 0 past the twentieth.
INT appJoystickKeyOfButton(INT Button);

// Box 920: no default bindings are known for the chosen joystick.
enum { MSGBOX_JoystickDefaultsNotFound = 920 };

class CJoystickControlsPage : public CSettingsPage, public IMenuKeyHook
{
public:
	struct FRow
	{
		const TCHAR* Title;
		const TCHAR* NameKey;
		const TCHAR* Action;
	};

	explicit CJoystickControlsPage(CMenusManager* InManager) : CSettingsPage(InManager) {}

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	void Apply() override;
	void LoadValues() override;
	void ResetToDefaults() override;
	void Revert() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnKeyDown(tarsk::InteractiveElement* Control, int Key) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageClosed(tarsk::Page* Closed) override;
	bool OnHookedKey(INT Key, INT Action, FLOAT Delta) override;

	// Use on or off: the controls follow and the client switches at once.
	void SetUse(bool bUse);
	// The joystick of that row of the list becomes the chosen one, in the client at once.
	void ChooseJoystick(INT Index);
	// The key code of the first button holding the action, 0 when none.
	INT KeyOfAction(const FString& Action) const;
	void RefreshRows();
	bool StartCapture();
	void EndCapture();
	bool IsCapturing() const;

	static const std::vector<FRow>& ActionRows();

	TArray<FString> Bindings;
	std::vector<INT> RowCodes;
	bool bUse = false;
	INT Chosen = -1;
	bool bSavedUse = false;
	INT SavedJoystick = -1;
	tarsk::Element* JoystickButton = nullptr;
	tarsk::ListInstance* JoystickList = nullptr;
	tarsk::Element* UseBox = nullptr;
	tarsk::Element* UseLabel = nullptr;
	tarsk::ListInstance* Titles = nullptr;
	tarsk::ListInstance* Names = nullptr;
	tarsk::ListInstance* ButtonNames = nullptr;
	tarsk::Element* ButtonNamesElement = nullptr;
	tarsk::Element* Cover = nullptr;
	tarsk::Page* PromptPage = nullptr;

protected:
	const TCHAR* TabKey() const override { return TEXT("Joystick"); }

private:
	FClientJoysticks* Joysticks() const;
	void BuildRows();
	void ShowDropDown(bool bShow);
	void ShowRowKey(INT Row, INT Key);
	void SetRowText(INT Row, const std::u16string& Text);
};
