/*
 * Drives the optic cable's page: it binds the page's controls, shows and hides the page through
 * the manager, and keeps the key hints and the ruler up to date. Init has to succeed before Show
 * does anything, and Exit undoes it. The page events return here through the listener added in
 * Init: opening or uncovering the page sets the hints, and each page update passes the rectangle
 * measured in Init to the ruler.
 */
#include "menus/OpticCableScreen.h"

#include "menus/ElementGeometry.h"
#include "menus/InGameMenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Area.h"
#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Names.h"
#include "ui/Page.h"

COpticCableScreen::~COpticCableScreen() { Exit(); }

bool COpticCableScreen::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	bShown = false;
	Package = InPackage;
	if (!Package || !Manager) return false;
	// A missing definition and one that is not a page both end as null here, and Init fails with
	// nothing registered.
	Page = dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_opticcable")));
	if (!Page) return false;
	NoiseArea = FindChild(Page, "A_noise");
	if (tarsk::Area* Noise = AreaShownBy(NoiseArea)) NoiseText = FindChild(Noise, "L_infos");
	LeftPanel = FindChild(Page, "panel");
	RightPanel = FindChild(Page, "panel_right");
	GetElementLayoutRect(FindChild(Page, "ruler"), RulerRect);
	// The page takes over a reference: this one is made for it.
	PageListenerHandle->AddRef();
	Page->AddListener(PageListenerHandle);
	// The cable's picture never streams: its noise stays off.
	if (NoiseArea) NoiseArea->SetVisible(false);
	bInitialised = true;
	return true;
}

void COpticCableScreen::Exit()
{
	// The destructor calls this too, so a second call has to be harmless.
	if (!bInitialised) return;
	if (NoiseArea)
	{
		// Must come before Page is cleared, as SetKeyHints does nothing without a page.
		SetKeyHints();
		NoiseArea->SetVisible(false);
	}
	if (Page) Page->RemoveListener(PageListenerHandle);
	Page = nullptr;
	LeftPanel = RightPanel = NoiseArea = NoiseText = nullptr;
	bShown = bInitialised = false;
}

// The top page counts as shown even if it was not opened through Show, so Show(false) can close it
// then too.
bool COpticCableScreen::IsShown() const { return bShown || (Page && Manager && Manager->GetTopPage() == Page); }

void COpticCableScreen::Show(bool bShow)
{
	if (!bInitialised || !Manager) return;
	if (bShow)
	{
		if (IsShown()) return;
		Page->FocusFirstInteractive();
		Manager->ShowPage(Page, true, true, MENU_LAYER_Pages);
		bShown = true;
		return;
	}
	if (!IsShown()) return;
	// ShowPage is asked to hide the page only while it is on top; under another page just the flag
	// is dropped.
	if (Manager->GetTopPage() == Page) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	bShown = false;
}

// Unlike Exit, this keeps the controls and the listener bound, so Show works again without another
// Init.
void COpticCableScreen::Reset()
{
	bShown = false;
	if (Page && Manager && Manager->GetTopPage() == Page) Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
}

void COpticCableScreen::SetKeyHints()
{
	if (!Manager || !Page) return;
	Manager->ShowButtonHints(Page, OPTICCABLE_KeyHints, 0);
	// The second slot is emptied so that no earlier hint stays beside the cable's own.
	Manager->ShowButtonHints(Page, FString(), 1);
}

bool COpticCableScreen::OnPageOpened(tarsk::Page* Opened)
{
	if (Opened && Opened == Page) SetKeyHints();
	return false;
}

bool COpticCableScreen::OnPageUncovered(tarsk::Page* Uncovered, tarsk::Page* Closed)
{
	(void)Closed;
	if (Uncovered && Uncovered == Page) SetKeyHints();
	return false;
}

bool COpticCableScreen::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	(void)Seconds;
	if (Updated && Updated == Page && Manager) Manager->UpdateRuler(RulerRect);
	return false;
}
