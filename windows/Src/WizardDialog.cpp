/*
 * Runs a wizard as a stack of owned pages, of which the last is the current one. Next pushes the
 * page that the current one supplies, Back pops and deletes the top, and pages that report
 * themselves invisible are passed over in both directions. Once open, the dialog keeps posting
 * itself a message that asks User for the next step, and it ends the program when no answer comes.
 */
#include "windows/WizardDialog.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/StartUp.h"

#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32WindowMessages.h"

using namespace plat;

namespace
{
	// Posted to the wizard whenever it waits for its user.
	constexpr UINT WizardAwaitMessage = WM_APP + static_cast<UINT>(WWizardDialog::TemplateId);
	constexpr UINT WM_SETICON = 0x0080;
	constexpr WPARAM ICON_BIG = 1;

	// Ids must match those given to the button and page-area members in the constructor, which
	// attach to these controls.
	const DialogItem GWizardItems[] = {
		{ u"STATIC", u"", 1024, WS_VISIBLE, 0, 0, 80, 160 },
		{ u"STATIC", u"", WWizardDialog::PageAreaId, WS_VISIBLE, 86, 6, 228, 150 },
		{ u"BUTTON", u"IDC_Back", WWizardDialog::BackId, WS_VISIBLE, 104, 166, 50, 14 },
		{ u"BUTTON", u"IDC_Next", WWizardDialog::NextId, WS_VISIBLE, 156, 166, 50, 14 },
		{ u"BUTTON", u"IDC_Finish", WWizardDialog::FinishId, WS_VISIBLE, 210, 166, 50, 14 },
		{ u"BUTTON", u"IDCANCEL", WWizardDialog::CancelId, WS_VISIBLE, 264, 166, 50, 14 },
	};
	const DialogTemplate GWizardTemplate = {
		WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER, 0, 0, 0, 320, 186, u"", u"MS Shell Dlg", 8,
		GWizardItems, static_cast<int>(sizeof(GWizardItems) / sizeof(GWizardItems[0])),
	};
}

WWizardDialog::WWizardDialog()
	: WDialog(FName(TEXT("WizardDialog")), TemplateId)
	, BackButton(this, BackId, FWindowDelegate(this, &WWizardDialog::OnBackButton))
	, NextButton(this, NextId, FWindowDelegate(this, &WWizardDialog::OnNextButton))
	, FinishButton(this, FinishId, FWindowDelegate(this, &WWizardDialog::OnFinishButton))
	, CancelButton(this, CancelId, FWindowDelegate(this, &WWizardDialog::OnCancelButton))
	, PageArea(this, PageAreaId)
{
	RegisterDialogResource(GetWindowFramework().Instance, TemplateId, &GWizardTemplate);
}

WWizardDialog::~WWizardDialog()
{
	// A wizard that never opened still owns the pages it was given.
	DeletePages();
}

void WWizardDialog::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WWizardDialog"));
}

LRESULT WWizardDialog::WndProc(UINT Message, WPARAM wParam, LPARAM lParam)
{
	if (Message == WizardAwaitMessage)
	{
		AwaitUser();
		return 1;
	}
	return WDialog::WndProc(Message, wParam, lParam);
}

// Takes ownership of Page. Before the dialog opens the page is only stored, and OnInitDialog shows
// it later. An invisible page is passed over at once through OnNextButton, which may come back
// here with a further page.
void WWizardDialog::Advance(WWizardPage* Page)
{
	if (!Page) return;
	Pages.AddItem(Page);
	if (hWnd) RefreshPage();
	if (!Page->IsPageVisible()) OnNextButton();
}

void WWizardDialog::RefreshPage()
{
	WWizardPage* Current = GetCurrentPage();
	if (!Current) return;
	// The page's window is made on first showing, so a page returned to with Back keeps its
	// window.
	if (!Current->hWnd) Current->OpenChildWindow(PageAreaId, 1);
	// The first page has nothing to go back to, so it passes null whatever its own text says.
	BackButton.SetVisibleText(Pages.Num() >= 2 ? Current->GetBackText() : nullptr);
	NextButton.SetVisibleText(Current->GetNextText());
	FinishButton.SetVisibleText(Current->GetFinishText());
	CancelButton.SetVisibleText(Current->GetCancelText());
	if (Pages.Num() >= 2) Pages.Last(1)->Show(0);
	Current->OnCurrent();
}

void WWizardDialog::OnBackButton()
{
	// With pages A, B and C, B is shown, C is deleted and B becomes current; if B is invisible the
	// same step leads to A. The first page stays even if it is invisible.
	if (Pages.Num() < 2) return;
	Pages.Last(1)->Show(1);
	WWizardPage* Leaving = Pages.Last();
	// Removed before it is destroyed, so GetCurrentPage cannot return a dying page.
	Pages.Remove(Pages.Num() - 1);
	Leaving->DoDestroy();
	delete Leaving;
	RefreshPage();
	if (!GetCurrentPage()->IsPageVisible()) OnBackButton();
}

void WWizardDialog::OnNextButton()
{
	WWizardPage* Current = GetCurrentPage();
	// A page without Next text blocks this step, also when Advance calls it for an invisible page.
	if (!Current || !Current->GetNextText()) return;
	if (WWizardPage* Next = Current->GetNext()) Advance(Next);
}

void WWizardDialog::OnFinishButton()
{
	// Result 1 means finished; AwaitUser ends the dialog with 0.
	EndDialog(hWnd, 1);
}

void WWizardDialog::OnCancelButton()
{
	if (WWizardPage* Current = GetCurrentPage()) Current->OnCancel();
}

void WWizardDialog::OnInitDialog()
{
	WDialog::OnInitDialog();
	SendMessage(hWnd, WM_SETICON, ICON_BIG, GIsEditor ? 28500 : 128);
	RefreshPage();
	// Posted, not sent, so the first question to User comes after this method has returned.
	PostMessage(hWnd, WizardAwaitMessage, 0, 0);
}

void WWizardDialog::OnClose()
{
	if (WWizardPage* Current = GetCurrentPage()) Current->OnCancel();
	throw TEXT("NoRoute");
}

void WWizardDialog::OnDestroy()
{
	DeletePages();
	WDialog::OnDestroy();
}

void WWizardDialog::AwaitUser()
{
	if (!hWnd) return;
	if (User && User->Answer(*this))
	{
		// The answer may have closed the dialog, so the window is checked before asking for
		// another turn. Each message handles one answer.
		if (IsWindow(hWnd)) PostMessage(hWnd, WizardAwaitMessage, 0, 0);
		return;
	}
	// Waiting would never end: nothing on the model reaches the user.
	// Said on standard error too: the model shows no window, and the program ends here.
	const TCHAR* Why = TEXT("The setup wizard has nobody to answer it: it ends unfinished and the program exits");
	GLog->Log(NAME_Warning, Why);
	WriteStderr(Why);
	appRequestExit(0);
	EndDialog(hWnd, 0);
}

void WWizardDialog::DeletePages()
{
	// Deletes from the top down and takes each page off the list first. The destructor's call
	// finds nothing left if OnDestroy has already run.
	while (Pages.Num())
	{
		WWizardPage* Page = Pages.Last();
		Pages.Remove(Pages.Num() - 1);
		Page->DoDestroy();
		delete Page;
	}
}
