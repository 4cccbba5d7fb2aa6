/*
 * Divides a container window into two panes, side by side or stacked, with a bar between them that
 * the user can drag. The bar's place is kept as a percentage of the extent left over once the bar
 * is taken off, and bar and panes are both computed from it, so they always meet. Dragging and
 * resizing both end in Reposition, which moves the bar, has the container lay out its panes and
 * then notifies the container's owner. The container creates the bar and panes in OpenWindow and
 * deletes them in DoDestroy.
 */
#include "windows/Splitter.h"

#include "platform/win32/Win32WindowMessages.h"

#include <algorithm>

using namespace plat;

namespace
{
	constexpr DWORD PaneChildStyle = WS_CHILD | WS_VISIBLE;

	// The part of the container's extent the two panes share.
	INT PanesExtent(INT Extent) { return Extent - SplitterBarSize; }
	// Percent of the extent as a whole percentage reads it: 15 % of 400 is 60, not 59.99.
	INT Offset(FLOAT Percent, INT Extent) { return static_cast<INT>(Percent * static_cast<FLOAT>(PanesExtent(Extent)) / 100.f); }
}

void WSplitterPane::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WSplitterPane"));
}

WSplitter::WSplitter(WSplitterContainer* InContainer, UBOOL InSideBySide)
	: WWindow(NAME_None, InContainer), Container(InContainer), SideBySide(InSideBySide)
{
}

void WSplitter::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WSplitter"));
}

// The percentage is kept even when there is no window to move yet, and the next Reposition uses
// it. The range is not checked here; OnMouseMove clamps before it calls.
void WSplitter::SetPosition(FLOAT InPercent)
{
	Percent = InPercent;
	Reposition();
}

void WSplitter::Reposition()
{
	if (!Container || !Container->hWnd || !hWnd) return;
	RECT Client;
	plat::GetClientRect(Container->hWnd, &Client);
	// At 100 percent the bar starts at the extent less its own size, so its far edge just meets
	// the container's edge.
	if (SideBySide) MoveWindow(hWnd, Offset(Percent, Client.right), 0, SplitterBarSize, Client.bottom, true);
	else MoveWindow(hWnd, 0, Offset(Percent, Client.bottom), Client.right, SplitterBarSize, true);
	// The panes are laid out before the owner is told, so the owner finds them at their new sizes.
	Container->Layout();
	if (Container->OwnerWindow && Container->OwnerWindow->hWnd)
		SendMessage(Container->OwnerWindow->hWnd, WM_COMMAND, SplitterMovedCommand, 0);
}

void WSplitter::OnSize(WPARAM, INT, INT)
{
	Reposition();
}

void WSplitter::OnLeftButtonDown()
{
	// Holding the capture is what marks a drag: OnMouseMove does nothing without it.
	SetCapture(hWnd);
	InvalidateRect(hWnd, nullptr, true);
}

void WSplitter::OnLeftButtonUp()
{
	ReleaseCapture();
	InvalidateRect(hWnd, nullptr, false);
}

void WSplitter::OnMouseMove(WPARAM, INT X, INT Y)
{
	if (!Container || !Container->hWnd || GetCapture() != hWnd) return;
	// The model keeps the bar's rectangle in the container's client coordinates.
	RECT Bar, Client;
	GetWindowRect(hWnd, &Bar);
	plat::GetClientRect(Container->hWnd, &Client);
	// X and Y count from the bar's own corner, so the bar's position is added. With the bar at 60
	// and X at 5, Along is 65, which is 16.25 percent of a shared extent of 400.
	const INT Along = SideBySide ? X + Bar.left : Y + Bar.top;
	const INT Shared = PanesExtent(SideBySide ? Client.right : Client.bottom);
	// A container no larger than the bar leaves nothing to share, and 0 is used instead of
	// dividing by it.
	const FLOAT Dragged = Shared > 0 ? static_cast<FLOAT>(Along) / static_cast<FLOAT>(Shared) * 100.f : 0.f;
	SetPosition(std::clamp(Dragged, 0.f, 100.f));
}

UBOOL WSplitter::OnSetCursor()
{
	SetCursorResource(GetWindowFramework().Instance, SideBySide ? SplitterCursorSideBySide : SplitterCursorStacked);
	return 1;
}

WSplitterContainer::~WSplitterContainer()
{
	if (!Destroyed)
	{
		// Set before the call so that the teardown is not run a second time.
		Destroyed = 1;
		WSplitterContainer::DoDestroy();
	}
}

void WSplitterContainer::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WSplitterContainer"));
}

UBOOL WSplitterContainer::OpenWindow(UBOOL SideBySide)
{
	if (!PerformCreateWindowEx(0, nullptr, PaneChildStyle | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
			OwnerWindow ? OwnerWindow->hWnd : nullptr, 0))
		return 0;
	UseDefaultGuiFont(hWnd);
	// All three objects exist before any child window does. If a window cannot be created, the
	// objects stay until DoDestroy deletes them.
	Splitter = new WSplitter(this, SideBySide);
	Pane1 = new WSplitterPane(this);
	Pane2 = new WSplitterPane(this);
	if (!Splitter->PerformCreateWindowEx(0, nullptr, PaneChildStyle, 0, 0, 0, 0, hWnd, 0)) return 0;
	UseDefaultGuiFont(Splitter->hWnd);
	// The panes come after the bar: its first placement finds no pane to lay out.
	Splitter->SetPosition(15.f);
	for (WSplitterPane* Pane : {Pane1, Pane2})
	{
		if (!Pane->PerformCreateWindowEx(0, nullptr, PaneChildStyle, 0, 0, 0, 0, hWnd, 0)) return 0;
		UseDefaultGuiFont(Pane->hWnd);
	}
	return 1;
}

void WSplitterContainer::DoDestroy()
{
	WWindow::DoDestroy();
	delete Splitter;
	delete Pane1;
	delete Pane2;
	// Cleared so that a later Layout or OnSize finds nothing to move.
	Splitter = nullptr;
	Pane1 = Pane2 = nullptr;
}

void WSplitterContainer::Layout()
{
	if (!Pane1 || !Pane1->hWnd || !hWnd) return;
	RECT Client;
	plat::GetClientRect(hWnd, &Client);
	// Without a bar the percentage is 0 and the panes count as side by side.
	const FLOAT Percent = Splitter ? Splitter->Percent : 0.f;
	if (!Splitter || Splitter->SideBySide)
	{
		const INT First = Offset(Percent, Client.right);
		MoveWindow(Pane1->hWnd, 0, 0, First, Client.bottom, true);
		// The second pane gets what lies beyond the bar, which is a width of 0 at 100 percent.
		if (Pane2 && Pane2->hWnd) MoveWindow(Pane2->hWnd, First + SplitterBarSize, 0, Client.right - First - SplitterBarSize, Client.bottom, true);
	}
	else
	{
		const INT First = Offset(Percent, Client.bottom);
		MoveWindow(Pane1->hWnd, 0, 0, Client.right, First, true);
		if (Pane2 && Pane2->hWnd) MoveWindow(Pane2->hWnd, 0, First + SplitterBarSize, Client.right, Client.bottom - First - SplitterBarSize, true);
	}
	if (Anchors) Anchors->Refresh();
}

void WSplitterContainer::OnSize(WPARAM, INT, INT)
{
	if (Splitter) Splitter->Reposition();
}
