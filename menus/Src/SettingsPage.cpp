/*
 * Gives the settings pages their common behaviour and the helpers that move values between
 * sliders, check boxes and labels. An activated control goes to the base page first, then to
 * saving, resetting or a change of tab. Escape with unsaved changes opens a question instead of
 * closing, and the answer comes back through the message box callbacks, which save or revert
 * before leaving. Whether anything is modified is asked of the manager, so the question covers
 * more than the page in view.
 */
#include "menus/SettingsPage.h"

#include "menus/DisplaySettingsPage.h"
#include "menus/KeyboardControlsPage.h"
#include "menus/MenusManager.h"
#include "menus/OptionsManager.h"
#include "menus/PageUtilities.h"
#include "menus/SoundSettingsPage.h"

#include "ui/AreaInstance.h"
#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/SliderInstance.h"

#include "core/System/Localization.h"

namespace
{
	const uint32_t GSaveId = tarsk::NameCrc("B_Save");
	const uint32_t GResetId = tarsk::NameCrc("B_Reset");
	const uint32_t GControlsId = tarsk::NameCrc("B_Controls");
	const uint32_t GDisplayId = tarsk::NameCrc("B_Display");
	const uint32_t GSoundsId = tarsk::NameCrc("B_Sounds");

	tarsk::SliderInstance* SliderOf(tarsk::Element* Slider)
	{
		// The cast gives null for an element whose instance is not a slider, which the callers
		// treat like a missing element.
		return Slider ? dynamic_cast<tarsk::SliderInstance*>(Slider->GetInstance()) : nullptr;
	}
}

// Rounds to the nearest whole number by adding a half and truncating, which suits values from zero
// up: 49.6 becomes 50 and 49.4 becomes 49. The slider is moved to the result. A missing slider
// also gives 0, so a caller that stores the value must check the element itself.
INT appSnapSettingsSlider(tarsk::Element* Slider)
{
	tarsk::SliderInstance* Instance = SliderOf(Slider);
	if (!Instance) return 0;
	const INT Value = static_cast<INT>(Instance->GetValue() + 0.5f);
	Instance->SetIntValue(Value);
	return Value;
}

void appShowSettingsSlider(tarsk::Element* Slider, tarsk::Element* Label, INT Value)
{
	if (tarsk::SliderInstance* Instance = SliderOf(Slider)) Instance->SetIntValue(Value);
	SetElementText(Label, std::u16string(*FString::Printf(TEXT("%i"), Value)));
}

void appShowSettingsSwitch(tarsk::Element* Label, bool On, bool OnOff)
{
	// OnOff chooses the pair of words, On the word within it; the word doubles as the localization
	// key.
	const TCHAR* Key = OnOff ? (On ? TEXT("ON") : TEXT("OFF")) : (On ? TEXT("YES") : TEXT("NO"));
	SetElementText(Label, std::u16string(Localize(MENU_SettingsSection, Key, MENU_PreGameFile)));
}

bool appIsSettingsBoxChecked(tarsk::Element* Box)
{
	const auto* Control = dynamic_cast<const tarsk::CheckBoxControl*>(Box);
	return Control && Control->IsChecked();
}

void appSetSettingsBoxChecked(tarsk::Element* Box, bool Checked)
{
	if (auto* Control = dynamic_cast<tarsk::CheckBoxControl*>(Box)) Control->SetChecked(Checked);
}

void CSettingsPage::OnInitDone()
{
	SetCaption(Page, "L_Title", MENU_SettingsSection, TEXT("Title"), MENU_PreGameFile);
	SetCaption(Page, "B_Save", MENU_SettingsSection, TEXT("Save"), MENU_PreGameFile);
	SetCaption(Page, "B_Reset", MENU_SettingsSection, TEXT("Reset"), MENU_PreGameFile);
	SetCaption(Page, "B_Controls", MENU_SettingsSection, TEXT("Controls"), MENU_PreGameFile);
	SetCaption(Page, "B_Display", MENU_SettingsSection, TEXT("Display"), MENU_PreGameFile);
	SetCaption(Page, "B_Sounds", MENU_SettingsSection, TEXT("Sounds"), MENU_PreGameFile);
	SetCaption(Page, "A_PressButton", MENU_SettingsSection, TabKey(), MENU_PreGameFile);
}

bool CSettingsPage::OnActivate(tarsk::InteractiveElement* Control)
{
	// The base page has first claim on a control; the ids below are compared only when it
	// declines.
	if (CMenuPage::OnActivate(Control)) return true;
	if (!Control || !Manager) return false;
	COptionsManager* Options = Manager->GetSettings();
	const uint32_t Id = Control->nameId;
	if (Id == GSaveId) Manager->SaveSettings();
	else if (Id == GResetId) ResetToDefaults();
	// The tabs lead from page to page of the one group, its changes kept.
	else if (Id == GControlsId && Options) Options->ShowTab(Options->KeyboardPage.get(), this);
	else if (Id == GDisplayId && Options) Options->ShowTab(Options->DisplayPage.get(), this);
	else if (Id == GSoundsId && Options) Options->ShowTab(Options->SoundPage.get(), this);
	else return false;
	Manager->bInputConsumed = true;
	return true;
}

// Calls the base version by name, which passes over this class's own OnEscape and so cannot raise
// the save question again.
bool CSettingsPage::Leave() { return CMenuPage::OnEscape(nullptr); }

void appAskToSaveSettings(CMenusManager& Manager, IMessageBoxCallback* Listener)
{
	Manager.ShowLocalizedBox(MSGBOX_SaveSettingsBeforeQuit, MENU_SettingsSection, TEXT("SaveBeforeQuitTitle"), TEXT("SaveBeforeQuitMsg"), MENU_PreGameFile,
	    MB_TwoButtons | MB_YesNo, 1, Listener);
}

bool appAreOpenSettingsModified(CMenusManager& Manager)
{
	COptionsManager* Settings = Manager.GetSettings();
	// Settings that were never initialised count as unmodified, and changes count only while one
	// of the pages is shown.
	if (!Settings || !Settings->bInitialised || !Manager.AreSettingsModified()) return false;
	return Settings->IsAnyShown();
}

bool CSettingsPage::OnEscape(tarsk::InteractiveElement* Control)
{
	// With no manager or no changes there is nothing to ask, and the page closes the ordinary way.
	if (!Manager || !Manager->AreSettingsModified()) return CMenuPage::OnEscape(Control);
	appAskToSaveSettings(*Manager, this);
	Manager->bInputConsumed = true;
	return true;
}

void CSettingsPage::OnMessageBoxAccept(INT Id)
{
	// The listener may be told of other boxes, so the id is checked before anything is saved.
	if (Id != MSGBOX_SaveSettingsBeforeQuit || !Manager) return;
	Manager->SaveSettings();
	Leave();
}

void CSettingsPage::OnMessageBoxCancel(INT Id)
{
	if (Id != MSGBOX_SaveSettingsBeforeQuit || !Manager) return;
	// Reverting comes before leaving, so the refused changes are gone by the time the page closes.
	Manager->RevertSettings();
	Leave();
}
