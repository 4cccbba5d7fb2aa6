#pragma once
// The base of the settings screens of "options_PC": their common title, save,
// reset and tab controls, the question whether to save before leaving, and the
// operations through which the options manager drives every settings page alike.
#include "menus/MenuPage.h"

// The question asked when a settings page is left with unsaved changes.
enum { MSGBOX_SaveSettingsBeforeQuit = 301 };

inline constexpr const TCHAR* MENU_SettingsSection = TEXT("MenuSettings");

class CSettingsPage : public CMenuPage
{
public:
	explicit CSettingsPage(CMenusManager* InManager) : CMenuPage(InManager) {}

	virtual bool IsModified() { return bModified; }
	// Writes the page's values to the engine and clears the flag.
	virtual void Apply() = 0;
	virtual void LoadValues() = 0;
	// The controls show the defaults; the change counts as unsaved.
	virtual void ResetToDefaults() = 0;
	// Undoes what the page applied while its controls moved.
	virtual void Revert() {}

	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnEscape(tarsk::InteractiveElement* Control) override;
	void OnMessageBoxAccept(INT Id) override;
	void OnMessageBoxCancel(INT Id) override;

	bool bModified = false;

protected:
	// The key of the page's own tab label "A_PressButton".
	virtual const TCHAR* TabKey() const = 0;
	// Hides the page as the page base does on escape.
	bool Leave();
};

// Box 301: save the settings before leaving them? The listener answers yes or no.
void appAskToSaveSettings(CMenusManager& Manager, IMessageBoxCallback* Listener);
// A page of the settings is on top and the settings hold unsaved changes.
bool appAreOpenSettingsModified(CMenusManager& Manager);

// A slider's position as the settings pages read it: rounded half up, the slider snapped to it.
INT appSnapSettingsSlider(tarsk::Element* Slider);
// Shows the slider at Value and its label with "%i".
void appShowSettingsSlider(tarsk::Element* Slider, tarsk::Element* Label, INT Value);
// The "YES"/"NO" (or "ON"/"OFF") caption of a settings value label.
void appShowSettingsSwitch(tarsk::Element* Label, bool On, bool OnOff);
// The check box's state, false for a missing one or another control.
bool appIsSettingsBoxChecked(tarsk::Element* Box);
void appSetSettingsBoxChecked(tarsk::Element* Box, bool Checked);
// A render switch takes 0 or 1: anything else stored is read as off.
inline INT appSettingsSwitchValue(INT On) { return On == 1 ? 1 : 0; }
