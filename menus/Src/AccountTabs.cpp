/*
 * Captions the account pages' tabs and check boxes from the localized menu texts, and turns an
 * activated tab into the page it stands for. Both sides know a tab by the hash of its name, so a
 * tab is captioned and recognised on whichever page carries it.
 */
#include "menus/AccountTabs.h"

#include "menus/MenuPage.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/Names.h"

namespace
{
	const uint32_t GLoginTabId = tarsk::NameCrc("B_LoginTab");
	const uint32_t GCreateTabId = tarsk::NameCrc("B_CreateAccountTab");
	const uint32_t GManageTabId = tarsk::NameCrc("B_ManageAccountTab");
}

void appCaptionAccountTabs(tarsk::Area* Page)
{
	const TCHAR* const Section = TEXT("AuthenticationMenu");
	SetCaptionById(Page, GLoginTabId, Section, TEXT("LoginCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GCreateTabId, Section, TEXT("CreateAccountCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, GManageTabId, Section, TEXT("ManageAccountCaption"), MENU_PreGameFile, true);
}

void appCaptionAccountBoxes(tarsk::Area* Page)
{
	const TCHAR* const Section = TEXT("AuthenticationMenu");
	SetCaptionById(Page, tarsk::NameCrc("Check01"), Section, TEXT("RememberPasswordCaption"), MENU_PreGameFile, true);
	SetCaptionById(Page, tarsk::NameCrc("Check02"), Section, TEXT("AutomaticLoginCaption"), MENU_PreGameFile, true);
}

CMenuPage* appAccountTabPage(tarsk::InteractiveElement* Control, CMenuPage* Login, CMenuPage* Create, CMenuPage* Manage)
{
	// A null control, or one that is no tab, gives nullptr. The pages are handed back unchecked,
	// so a matching tab whose page is null gives the same answer.
	if (!Control) return nullptr;
	if (Control->nameId == GLoginTabId) return Login;
	if (Control->nameId == GCreateTabId) return Create;
	if (Control->nameId == GManageTabId) return Manage;
	return nullptr;
}
