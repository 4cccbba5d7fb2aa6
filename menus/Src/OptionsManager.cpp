/*
 * Owns the five settings pages and treats them as one group: binding, loading, tab changes, saving
 * and closing go through here. The pages exist from construction, but have to be bound to their
 * package by Init before use. One rule runs through the class: in a network game the display and
 * advanced display pages are neither loaded, opened, saved nor counted as modified. SaveAll writes
 * the configuration once, after the changed pages have applied their values.
 */
#include "menus/OptionsManager.h"

#include "menus/DisplayAdvancedPage.h"
#include "menus/DisplaySettingsPage.h"
#include "menus/JoystickControlsPage.h"
#include "menus/KeyboardControlsPage.h"
#include "menus/LanSession.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/SoundSettingsPage.h"

#include "engine/Game/EPCGameOptions.h"
#include "engine/Input/UnInput.h"


#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"

COptionsManager::COptionsManager(CMenusManager* InManager)
    : Manager(InManager), DisplayPage(std::make_unique<CDisplaySettingsPage>(InManager)), SoundPage(std::make_unique<CSoundSettingsPage>(InManager)),
      KeyboardPage(std::make_unique<CKeyboardControlsPage>(InManager)), AdvancedPage(std::make_unique<CDisplayAdvancedPage>(InManager)),
      JoystickPage(std::make_unique<CJoystickControlsPage>(InManager))
{
}

COptionsManager::~COptionsManager() { Exit(); }

bool COptionsManager::IsNetworkGame() const { return Manager && Manager->IsNetworkGame(); }

bool COptionsManager::Init()
{
	if (bInitialised) return true;
	tarsk::PackageVortan* Package = Manager ? Manager->FindPackage("options_PC") : nullptr;
	if (!Package) return false;
	// Every page is bound even when one fails, as the group answers for all of them.
	const bool Display = DisplayPage->Init(Package);
	const bool Sound = SoundPage->Init(Package);
	const bool Keyboard = KeyboardPage->Init(Package);
	const bool Advanced = AdvancedPage->Init(Package);
	const bool Joystick = JoystickPage->Init(Package);
	// Joined only now: calls chained directly with && would stop at the first page that fails. One
	// failure leaves the group uninitialised, so the next Init binds every page again.
	bInitialised = Display && Sound && Keyboard && Advanced && Joystick;
	return bInitialised;
}

bool COptionsManager::Exit()
{
	// Does nothing unless Init succeeded for the whole group, which also makes the call from the
	// destructor harmless after an earlier Exit.
	if (!bInitialised) return true;
	DisplayPage->ReleasePage();
	SoundPage->ReleasePage();
	KeyboardPage->ReleasePage();
	AdvancedPage->ReleasePage();
	bInitialised = false;
	return true;
}

void COptionsManager::LoadAll()
{
	if (!IsNetworkGame())
	{
		DisplayPage->LoadValues();
		AdvancedPage->LoadValues();
	}
	SoundPage->LoadValues();
	KeyboardPage->LoadValues();
	JoystickPage->LoadValues();
}

bool COptionsManager::IsAnyShown()
{
	return DisplayPage->IsShown() || SoundPage->IsShown() || KeyboardPage->IsShown() || AdvancedPage->IsShown() || JoystickPage->IsShown();
}

bool COptionsManager::Show(bool bShow)
{
	if (bShow)
	{
		// With a settings page already open the request counts as done, so the player stays on
		// that tab.
		if (!IsAnyShown()) ShowFirst();
		return true;
	}
	// Closes the first page found open, the advanced page before the display page, and gives back
	// that page's answer. The casts give the list a single element type; false means nothing was
	// open.
	for (CSettingsPage* Page : {static_cast<CSettingsPage*>(AdvancedPage.get()), static_cast<CSettingsPage*>(DisplayPage.get()),
	         static_cast<CSettingsPage*>(SoundPage.get()),
	         static_cast<CSettingsPage*>(KeyboardPage.get()), static_cast<CSettingsPage*>(JoystickPage.get())})
		if (Page->IsShown()) return Page->Show(false);
	return false;
}

void COptionsManager::ShowFirst()
{
	if (!IsNetworkGame())
	{
		DisplayPage->Show(true);
		return;
	}
	// The display tab would lead to a page ShowTab refuses in a network game, so it is disabled on
	// the pages that can be reached.
	SetControlEnabled(SoundPage->Page, "B_Display", false);
	SetControlEnabled(KeyboardPage->Page, "B_Display", false);
	SetControlEnabled(JoystickPage->Page, "B_Display", false);
	KeyboardPage->Show(true);
}

bool COptionsManager::ShowTab(CSettingsPage* To, CSettingsPage* From)
{
	const bool DisplayTab = To == DisplayPage.get() || To == AdvancedPage.get();
	// Every refusal comes before From is hidden, so a refused change leaves the current tab open.
	if (!To || To == From || (DisplayTab && IsNetworkGame())) return false;
	if (From && From->IsShown()) From->Show(false);
	return To->Show(true);
}

void COptionsManager::SaveAll()
{
	bool Applied = false;
	const bool Network = IsNetworkGame();
	// In a network game changes on the display pages stay unapplied.
	if (!Network)
		for (CSettingsPage* Page : {static_cast<CSettingsPage*>(DisplayPage.get()), static_cast<CSettingsPage*>(AdvancedPage.get())})
			if (Page->IsModified())
			{
				Page->Apply();
				Applied = true;
			}
	if (SoundPage->IsModified())
	{
		SoundPage->Apply();
		Applied = true;
	}
	bool Bindings = false;
	for (CSettingsPage* Page : {static_cast<CSettingsPage*>(KeyboardPage.get()), static_cast<CSettingsPage*>(JoystickPage.get())})
		if (Page->IsModified())
		{
			Page->Apply();
			Applied = Bindings = true;
		}
	// Must follow the Apply calls, as it sends the bindings held by the player's input at that
	// moment.
	if (Network && Bindings) PublishBindings();
	// With nothing changed, the configuration is neither saved nor flushed.
	if (!Applied) return;
	if (UEPCGameOptions* Options = appGameOptions())
	{
		Options->SaveConfig();
		// Kept now: a crash of the game must not lose the player's settings.
		if (GConfig) GConfig->Flush(0);
	}
}

void COptionsManager::PublishBindings()
{
	// The partner's station plays this player's keys: it hears the new ones at once.
	UInput* Input = Manager ? Manager->GetPlayerInput() : nullptr;
	if (!Input) return;
	appLanSession().PublishBindings(Input->Bindings, NUM_BINDABLE_CODES);
}

// Looks at the same pages as SaveAll, so it never reports a change that SaveAll would pass over.
bool COptionsManager::IsAnyModified()
{
	if (SoundPage->IsModified() || KeyboardPage->IsModified() || JoystickPage->IsModified()) return true;
	return !IsNetworkGame() && (DisplayPage->IsModified() || AdvancedPage->IsModified());
}

void COptionsManager::RevertAll()
{
	if (JoystickPage->IsModified()) JoystickPage->Revert();
}
