#include "menus/PausePage.h"

#include "menus/InGameMenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Client/PlayerInterfaces.h"

namespace
{
	const uint32_t GPauseListId = tarsk::NameCrc("Lst_menu");
}

bool CPausePage::FindControls()
{
	Page = FindPage("P_Pause");
	List = FindList(Page, "Lst_menu");
	return Page && List;
}

bool CPausePage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	bInitialised = true;
	return true;
}

void CPausePage::OnInitDone()
{
	SetCaption(Page, "L_Title", TEXT("PAUSEMENU"), TEXT("Title"), MENU_InGameFile);
	List->Clear();
	AddLocalizedRow(List, TEXT("PAUSEMENU"), TEXT("Resume"), MENU_InGameFile, ROW_Resume);
	AddLocalizedRow(List, TEXT("PAUSEMENU"), TEXT("QuitToMenu"), MENU_InGameFile, ROW_QuitToMenu);
}

bool CPausePage::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page) return false;
	if (FEngineController* Controller = Manager ? Manager->GetPlayerController() : nullptr) Controller->SetPaused(1);
	if (List) List->Select(ROW_Resume, true, true);
	return false;
}

void CPausePage::CloseAndResume()
{
	Show(false);
	if (FEngineController* Controller = Manager ? Manager->GetPlayerController() : nullptr) Controller->SetPaused(0);
}

bool CPausePage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (!Control || Control->nameId != GPauseListId) return CMenuPage::OnActivate(Control);
	switch (SelectedRowValue(List))
	{
	case ROW_Resume: CloseAndResume(); break;
	case ROW_QuitToMenu:
		if (Owner) Owner->QuitToMenu();
		break;
	default: break;
	}
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CPausePage::OnEscape(tarsk::InteractiveElement* Control)
{
	(void)Control;
	if (!IsShown()) return false;
	CloseAndResume();
	if (Manager) Manager->bInputConsumed = true;
	return true;
}
