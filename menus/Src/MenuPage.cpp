/*
 * Connects one menu page to the menus' manager: it finds the page in a loaded package, hooks up
 * its handlers, and turns control, mouse and page-stack events into showing, closing, focus and
 * help text. Init has to succeed first, since Show, IsShown and the cover handlers give false
 * while Page is null. Opening and closing both go through Show, which hands the page to the
 * manager.
 */
#include "menus/MenuPage.h"

#include "menus/MenuSoundListener.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/TarskInteraction.h"

#include "core/System/Localization.h"

namespace
{
	const uint32_t GBackId = tarsk::NameCrc("B_Back");
	const uint32_t GExitId = tarsk::NameCrc("B_Exit");
}

bool CMenuPage::IgnoresEvents() const { return Manager && Manager->IsRemotePartner(); }

tarsk::Page* CMenuPage::FindPage(const char* Name) const
{
	// Null comes back for no package, a null name, an unknown id, or a definition that is not a
	// page.
	return Package && Name ? dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc(Name))) : nullptr;
}

bool CMenuPage::OnActivate(tarsk::InteractiveElement* Control)
{
	bool Handled = false;
	if (Control && Control->nameId == GExitId)
	{
		if (FEngineController* Controller = Manager ? Manager->GetPlayerController() : nullptr) Controller->SendMenuEvent(MENUEVENT_ExitRequest, 0, TEXT(""));
		// The exit press counts as handled even when there was no controller to send the event to.
		Handled = true;
	}
	else if (Control && Control->nameId == GBackId) Handled = OnEscape(Control);
	// Written on unhandled presses too, so a true left by an earlier event does not linger.
	if (Manager) Manager->bInputConsumed = Handled;
	return Handled;
}

bool CMenuPage::OnEscape(tarsk::InteractiveElement* Control)
{
	(void)Control;
	bool Handled = false;
	if (IsShown()) Handled = Show(false);
	if (Manager) Manager->bInputConsumed = Handled;
	return Handled;
}

bool CMenuPage::OnPageUncovered(tarsk::Page* Covered, tarsk::Page* Closed)
{
	(void)Closed;
	// Pages are matched by name id, so events about other pages are left unhandled.
	if (!Page || !Covered || Covered->nameId != Page->nameId) return false;
	Page->FocusFirstInteractive();
	return true;
}

bool CMenuPage::OnMouseEnter(tarsk::InteractiveElement* Control)
{
	const TCHAR* Key = !Control ? nullptr : Control->nameId == GBackId ? TEXT("PreviousMenu") : Control->nameId == GExitId ? TEXT("ExitGame") : nullptr;
	if (!Key) return false;
	HelpText.ShowAt(Control, FString(Localize(TEXT("Misc"), Key, MENU_PreGameFile)));
	return true;
}

bool CMenuPage::OnMouseLeave(tarsk::InteractiveElement* Control)
{
	if (Control && (Control->nameId == GBackId || Control->nameId == GExitId)) HelpText.Hide();
	return true;
}

bool CMenuPage::OnPageCovered(tarsk::Page* Covered, tarsk::Page* NewTop)
{
	(void)NewTop;
	if (!Page || !Covered || Covered->nameId != Page->nameId) return false;
	HelpText.Hide();
	return true;
}

bool CMenuPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	Package = InPackage;
	// FindControls runs before the Page test because it may be what sets Page; everything below
	// needs a page.
	if (!Package || !FindControls() || !Page) return false;
	OnInitDone();
	HelpText.Init(Manager, Page);
	if (Manager) Manager->AttachCursor(Page);
	AttachPageHandlers(Page, EventHandle, Manager ? Manager->SoundListener : nullptr);
	// The page takes over a reference: this one is made for it.
	PageListenerHandle->AddRef();
	Page->AddListener(PageListenerHandle);
	return true;
}

bool CMenuPage::ReleasePage()
{
	if (bInitialised)
	{
		Package = nullptr;
		Page = nullptr;
	}
	return true;
}

bool CMenuPage::Show(bool bShow)
{
	if (!Page || !Manager) return false;
	if (bShow)
	{
		if (IsShown()) return true;
		Page->FocusFirstInteractive();
		return Manager->ShowPage(Page, true, true, MENU_LAYER_Pages);
	}
	// Only the top page can be closed: one covered by another gives false here, and OnEscape then
	// leaves the input unconsumed.
	if (!IsShown()) return false;
	return Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
}

bool CMenuPage::IsShown() { return Manager && Page && Manager->IsTopPage(Page); }
