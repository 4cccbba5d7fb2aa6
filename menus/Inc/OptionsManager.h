#pragma once
// The settings pages of "options_PC" as one group: initialised together,
// refreshed together, the first one shown, the modified ones applied and saved,
// and live changes reverted. Each menus manager that offers settings owns one.
#include "core/Base/CoreTypes.h"

#include <memory>

class CMenusManager;
class CSettingsPage;
class CDisplaySettingsPage;
class CSoundSettingsPage;
class CKeyboardControlsPage;
class CDisplayAdvancedPage;
class CJoystickControlsPage;

class COptionsManager
{
public:
	explicit COptionsManager(CMenusManager* InManager);
	~COptionsManager();
	COptionsManager(const COptionsManager&) = delete;
	COptionsManager& operator=(const COptionsManager&) = delete;

	// False without the package "options_PC" or when a page does not find its controls.
	bool Init();
	bool Exit();
	// Every page reads the current values; the display pages only outside a network game.
	void LoadAll();
	bool IsAnyShown();
	// Showing when a page is up does nothing more; hiding is false when none is up.
	bool Show(bool bShow);
	void ShowFirst();
	// Applies each modified page; the options' configuration is saved when any was.
	void SaveAll();
	bool IsAnyModified();
	// Only the joystick page changes anything live.
	void RevertAll();
	// A tab of one settings page leads to another: From goes, To comes.
	bool ShowTab(CSettingsPage* To, CSettingsPage* From);

	CMenusManager* Manager;
	std::unique_ptr<CDisplaySettingsPage> DisplayPage;
	std::unique_ptr<CSoundSettingsPage> SoundPage;
	std::unique_ptr<CKeyboardControlsPage> KeyboardPage;
	std::unique_ptr<CDisplayAdvancedPage> AdvancedPage;
	std::unique_ptr<CJoystickControlsPage> JoystickPage;
	bool bInitialised = false;

private:
	// A co-operative game over the network: the display settings stay as they are.
	bool IsNetworkGame() const;
	void PublishBindings();
};
