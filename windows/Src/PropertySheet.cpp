/*
 * Builds property pages from dialog templates and shows them under a tab control. A page opens its
 * own window, creates the dialog, and records the id, caption, rectangle and styles of its child
 * controls as templates. PlaceControl then gives a caller's control the look of the template with
 * its id and uses that template up, and CreateRemainingLabels makes labels from what is left, so
 * it has to come last. The sheet treats a tab's index as the index into its page list, and
 * RefreshPages shows and places the page that index selects.
 */
#include "windows/PropertySheet.h"

#include "platform/win32/Win32WindowMessages.h"

#include <string>
#include <vector>

using namespace plat;

namespace
{
	constexpr DWORD PageChildStyle = WS_CHILD | WS_VISIBLE;
	constexpr INT PageMargin = 8, TabsMargin = 4;

	FString TemplateText(HWND Window)
	{
		char16_t Buffer[WPropertyPage::MaxTemplateText + 1] = {};
		GetWindowText(Window, Buffer, WPropertyPage::MaxTemplateText + 1);
		return FString(Buffer);
	}

	// Both style words are replaced whole, so a bit given at creation, WS_VISIBLE for instance,
	// survives only if the template has it too.
	void Restyle(HWND Window, DWORD Style, DWORD ExStyle)
	{
		SetWindowLongPtr(Window, GWL_STYLE, static_cast<LONG_PTR>(Style));
		SetWindowLongPtr(Window, GWL_EXSTYLE, static_cast<LONG_PTR>(ExStyle));
	}

	void MoveTo(HWND Window, const FPropertyControlTemplate& T)
	{
		MoveWindow(Window, T.Left, T.Top, T.Right - T.Left, T.Bottom - T.Top, true);
	}
}

// The page owns the labels it made itself. Controls given to PlaceControl are not deleted here.
WPropertyPage::~WPropertyPage()
{
	for (WLabel* Label : Labels) delete Label;
	Labels.Empty();
}

void WPropertyPage::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WPropertyPage"));
}

// Fails only when the page's own window cannot be created. A template id of 0, or a dialog that
// cannot be created, still gives an open page, just one with no templates and no size.
UBOOL WPropertyPage::OpenWindow(INT InTemplateId, HINSTANCE Module)
{
	MdiChild = 0;
	TemplateId = InTemplateId;
	if (!PerformCreateWindowEx(0, nullptr, PageChildStyle | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
			OwnerWindow ? OwnerWindow->hWnd : nullptr, 0))
		return 0;
	UseDefaultGuiFont(hWnd);
	if (TemplateId == 0) return 1;
	HWND Dialog = CreateDialogParam(Module, TemplateId, hWnd, nullptr, 0);
	if (!Dialog) return 1;
	Caption = TemplateText(Dialog);
	// Room for 256 handles, cut down to the number the call reports.
	std::vector<HWND> Children(256);
	Children.resize(static_cast<size_t>(GetChildWindows(Dialog, Children.data(), static_cast<int>(Children.size()))));
	for (HWND Child : Children)
	{
		RECT R;
		// The model keeps a control's rectangle in its dialog's client coordinates.
		GetWindowRect(Child, &R);
		FPropertyControlTemplate T;
		T.Id = GetDlgCtrlID(Child);
		T.Left = R.left, T.Top = R.top, T.Right = R.right, T.Bottom = R.bottom;
		T.Caption = TemplateText(Child);
		T.Style = static_cast<DWORD>(GetWindowLongPtr(Child, GWL_STYLE));
		T.ExStyle = static_cast<DWORD>(GetWindowLongPtr(Child, GWL_EXSTYLE));
		ControlTemplates.AddItem(T);
	}
	RECT Client;
	plat::GetClientRect(Dialog, &Client);
	MoveWindow(hWnd, 0, 0, Client.right, Client.bottom, true);
	return 1;
}

// The first template with the control's id wins and is then removed, so CreateRemainingLabels
// makes no label for it. If two templates share an id, a second control with that id gets the
// second one. A control without a match is left as it was.
void WPropertyPage::PlaceControl(WControl* Control)
{
	if (!Control) return;
	for (INT i = 0; i < ControlTemplates.Num(); ++i)
	{
		const FPropertyControlTemplate T = ControlTemplates(i);
		if (T.Id != Control->ControlId) continue;
		Control->SetText(*T.Caption);
		Restyle(Control->hWnd, T.Style, T.ExStyle);
		MoveTo(Control->hWnd, T);
		ControlTemplates.Remove(i);
		return;
	}
}

void WPropertyPage::CreateRemainingLabels()
{
	for (const FPropertyControlTemplate& T : ControlTemplates)
	{
		WLabel* Label = new WLabel(this, T.Id);
		// Listed before its window is created, so the destructor deletes the label even when
		// creation fails and the loop moves on.
		Labels.AddItem(Label);
		if (!Label->PerformCreateWindowEx(0, nullptr, PageChildStyle, 0, 0, 0, 0, hWnd, T.Id)) continue;
		UseDefaultGuiFont(Label->hWnd);
		MoveTo(Label->hWnd, T);
		Label->SetText(*T.Caption);
		Restyle(Label->hWnd, T.Style, T.ExStyle);
	}
}

WPropertySheet::~WPropertySheet()
{
	delete Tabs;
	Tabs = nullptr;
}

void WPropertySheet::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WPropertySheet"));
}

UBOOL WPropertySheet::OpenWindow()
{
	if (!PerformCreateWindowEx(0, nullptr, PageChildStyle | WS_CLIPCHILDREN, 0, 0, 0, 0, OwnerWindow ? OwnerWindow->hWnd : nullptr, 0))
		return 0;
	Tabs = new WTabControl(this, PropertySheetTabsId);
	if (!Tabs->OpenWindow(1, MultiLineTabs ? static_cast<DWORD>(TCS_MULTILINE) : 0u)) return 0;
	Tabs->SelectionChangeDelegate = FWindowDelegate(this, &WPropertySheet::TabChanged);
	return 1;
}

// The page is listed even when there is no tab control yet, but no tab is added for it later. Page
// and tab indices agree only if OpenWindow has run before the first page is added.
void WPropertySheet::AddPage(WPropertyPage* Page)
{
	if (!Page) return;
	Pages.AddItem(Page);
	if (Tabs) Tabs->AddTab(Page->GetCaption(), Page->GetTemplateId());
}

void WPropertySheet::SetCurrent(INT Index)
{
	if (Tabs) Tabs->SetCurrent(Index);
	RefreshPages();
	if (Anchors) Anchors->Refresh();
}

void WPropertySheet::SelectPage(WPropertyPage* Page)
{
	SetCurrent(Pages.FindItemIndex(Page));
}

void WPropertySheet::EmptyTabs()
{
	if (Tabs) Tabs->Empty();
}

void WPropertySheet::RefreshPages()
{
	if (Pages.Num() == 0 || !Tabs) return;
	const INT Focused = Tabs->GetCurrent();
	// With no tab selected the index is negative, and the first page is shown.
	const INT Current = Focused < 0 ? 0 : Focused;
	for (INT i = 0; i < Pages.Num(); ++i)
	{
		WPropertyPage* Page = Pages(i);
		Page->Show(i == Current);
		Page->Refresh();
	}
	if (Current >= Pages.Num() || !Pages(Current)->hWnd) return;
	RECT Tab{0, 0, 0, 0}, Client;
	// Tab starts as zeros, so if the control fills in nothing the page is placed as though the
	// tabs had no height.
	SendMessage(Tabs->hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(Current), reinterpret_cast<LPARAM>(&Tab));
	plat::GetClientRect(hWnd, &Client);
	HWND Page = Pages(Current)->hWnd;
	// For a client area of 400 by 300 and a tab ending at 24, the page becomes 376 by 252 and is
	// then moved to 8, 32. Without SizePages it keeps its own size and is only moved.
	if (SizePages)
		SetWindowPos(Page, nullptr, 0, 0, Client.right - 3 * PageMargin, Client.bottom - Tab.bottom - 3 * PageMargin,
			SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
	SetWindowPos(Page, nullptr, PageMargin, Tab.bottom + PageMargin, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void WPropertySheet::TabChanged()
{
	RefreshPages();
	if (Anchors) Anchors->Refresh();
}

void WPropertySheet::OnSize(WPARAM, INT Width, INT Height)
{
	// The move asks for no repaint because the whole sheet is invalidated below, once the page is
	// in place too.
	if (Tabs && Tabs->hWnd) MoveWindow(Tabs->hWnd, TabsMargin, TabsMargin, Width - 2 * TabsMargin, Height - 2 * TabsMargin, false);
	RefreshPages();
	InvalidateRect(hWnd, nullptr, true);
}
