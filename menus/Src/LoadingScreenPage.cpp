/*
 * Shows the loading screen with the map's texts, then either closes it when loading ends or keeps
 * it up until the player answers. The flag bDone carries that state: it is set when the screen
 * starts waiting, lets the events catcher close the page, and tells the close handler that the
 * game must be resumed. Call SetTip before SetMap, since SetMap reads the tip key that SetTip
 * builds.
 */
#include "menus/LoadingScreenPage.h"

#include "menus/GamePause.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "core/Base/CoreGlobals.h"

#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Game/MapNames.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"

#include "core/System/Localization.h"

namespace
{
	const uint32_t GCatcherId = tarsk::NameCrc("B_EventsCatcher");
	const TCHAR* const GScreensFile = TEXT("LoadingScreens");

	// The optional text of a key: empty where the file has none.
	std::u16string OptionalText(const FString& Section, const TCHAR* Key)
	{
		return Localize(*Section, Key, GScreensFile, nullptr, 1);
	}
}

bool CLoadingScreenPage::Init(tarsk::PackageVortan* InPackage)
{
	Package = InPackage;
	Page = Package ? dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_LoadingScreen"))) : nullptr;
	if (!Page) return false;
	const char* const Views[] = {"I_MapView_1", "I_MapView_2", "I_MapView_3"};
	for (int i = 0; i < 3; ++i) MapViews[i] = FindChild(Page, Views[i]);
	MapImage = FindChild(Page, "I_MapImage");
	Location = FindChild(Page, "T_location");
	Overview = FindChild(Page, "T_overview");
	Tip = FindChild(Page, "T_Tip");
	PressKey = FindChild(Page, "T_PressKey");
	// The loading text and the events catcher are required too, though no pointer to them is kept:
	// the text is looked up again at each change and the catcher is recognised by its id.
	bAllFound = MapViews[0] && MapViews[1] && MapViews[2] && MapImage && Location && Overview && Tip && PressKey
		&& FindChild(Page, "T_loading") && FindChildById(Page, GCatcherId);
	if (bAllFound)
	{
		SetLoadingText(TEXT("LoadingMsg"));
		SetElementText(PressKey, Localize(TEXT("Loading"), TEXT("PressKey"), MENU_PreGameFile));
	}
	AttachEventHandlerToControls(Page, EventHandle);
	// The page takes over one reference to its listener, so one is added for it here.
	PageListenerHandle->AddRef();
	Page->AddListener(PageListenerHandle);
	return bAllFound;
}

void CLoadingScreenPage::Release()
{
	if (!bAllFound) return;
	Page = nullptr;
	Package = nullptr;
	MapViews[0] = MapViews[1] = MapViews[2] = MapImage = Location = Overview = Tip = PressKey = nullptr;
	bAllFound = false;
}

bool CLoadingScreenPage::IsShown() { return Owner && Page && Owner->IsTopPage(Page); }

void CLoadingScreenPage::SetTip(INT Number)
{
	// Numbers outside 0 to 5 fall back to the first tip: 3 gives "Tip3", while 6 and -1 both give
	// "Tip0".
	if (Number < 0 || Number > 5) Number = 0;
	TipKey = FString::Printf(TEXT("Tip%i"), Number);
}

void CLoadingScreenPage::SetMap(const FString& MapName)
{
	// The bare map name finds the map in the list and also names the section its texts are read
	// from. A map that is not in the list leaves the screen as it was.
	const FString Name = appMapNameWithoutExtension(*MapName, appCatalogueMapExtension());
	const FStartMap* Map = appStartMapList().FindByName(*Name);
	if (!Map || !Page) return;
	// The map's own pictures are textures the UI bridge does not load into a
	// package yet: the package's own views stand, and no map image is shown.
	if (MapViews[0]) MapViews[0]->SetVisible(true);
	if (MapViews[1]) MapViews[1]->SetVisible(true);
	if (MapViews[2]) MapViews[2]->SetVisible(false);
	if (MapImage) MapImage->SetVisible(false);
	SetElementText(Location, MenuUpperCase(OptionalText(Name, TEXT("Location"))));
	SetElementText(Overview, OptionalText(Name, TEXT("Overview")));
	SetElementText(Tip, OptionalText(Name, *TipKey));
}

void CLoadingScreenPage::Show(bool bShow, bool bWaitForKey)
{
	if (!Page || !Owner) return;
	if (bShow)
	{
		// Showing a screen that is already up changes nothing, so a wait in progress is not reset.
		if (IsShown()) return;
		bDone = false;
		if (PressKey) PressKey->SetVisible(false);
		SetLoadingText(TEXT("LoadingMsg"));
		Page->FocusFirstInteractive();
		Owner->ShowPage(Page, true, false, MENU_LAYER_Pages);
		return;
	}
	if (!IsShown()) return;
	if (bWaitForKey)
	{
		// The page stays open here; OnCatcher closes it once the player answers.
		SetLoadingDone(true);
		return;
	}
	// Cleared before the page closes, so that OnPageClosed does not take this for an answered wait
	// and resume the game.
	bDone = false;
	Owner->ShowPage(Page, false, false, MENU_LAYER_Pages);
}

void CLoadingScreenPage::SetLoadingDone(bool bInDone)
{
	SetLoadingText(bInDone ? TEXT("LoadingDone") : TEXT("LoadingMsg"));
	if (PressKey) PressKey->SetVisible(bInDone);
	// A key pressed before this is no answer to the screen: the log says when one is.
	if (bInDone && !bDone && GLog) GLog->Logf(TEXT("The loading screen waits for a key"));
	bDone = bInDone;
}

void CLoadingScreenPage::SetLoadingText(const TCHAR* Key)
{
	SetElementText(FindChild(Page, "T_loading"), Localize(TEXT("Loading"), Key, MENU_PreGameFile));
}

bool CLoadingScreenPage::OnCatcher(tarsk::InteractiveElement* Control)
{
	// Until loading is done a key or click is left unhandled. bDone stays set while the page
	// closes, because OnPageClosed needs it to resume the game.
	if (!bDone || !Control || Control->nameId != GCatcherId) return false;
	if (Owner && Page) Owner->ShowPage(Page, false, false, MENU_LAYER_Pages);
	return true;
}

bool CLoadingScreenPage::OnKeyUp(tarsk::InteractiveElement* Control, int Key)
{
	(void)Key;
	return OnCatcher(Control);
}

bool CLoadingScreenPage::OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event)
{
	(void)Event;
	return OnCatcher(Control);
}

bool CLoadingScreenPage::OnPageClosed(tarsk::Page* Closed)
{
	if (!bDone || !Page || Closed != Page) return false;
	// Cleared before the resume, so one wait resumes the game only once.
	bDone = false;
	// The level stood still while the screen waited for its key: it goes on only now.
	if (Owner) appResumeGameAfterLoading(*Owner);
	return true;
}
