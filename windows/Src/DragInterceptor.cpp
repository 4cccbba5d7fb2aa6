#include "windows/DragInterceptor.h"

#include "platform/win32/Win32WindowMessages.h"

#include <algorithm>

using namespace plat;

WDragInterceptor::WDragInterceptor(WWindow* InOwner, INT InStartX, INT InMinX, INT InMaxX)
	: WWindow(NAME_None, InOwner), StartX(InStartX), MinX(InMinX), MaxX(std::max(InMinX, InMaxX)), CurrentX(InStartX)
{
	CurrentX = std::clamp(StartX, MinX, MaxX);
}

void WDragInterceptor::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WDragInterceptor"));
}

UBOOL WDragInterceptor::OpenWindow()
{
	if (!OwnerWindow || !OwnerWindow->hWnd) return 0;
	RECT Client;
	plat::GetClientRect(OwnerWindow->hWnd, &Client);
	if (!PerformCreateWindowEx(0, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, Client.right, Client.bottom, OwnerWindow->hWnd, 0))
		return 0;
	Dragging = 1;
	SetCapture(hWnd);
	SetFocus(hWnd);
	return 1;
}

void WDragInterceptor::OnMouseMove(WPARAM, INT X, INT)
{
	if (Dragging) CurrentX = std::clamp(X, MinX, MaxX);
}

void WDragInterceptor::OnLeftButtonUp()
{
	Finish(1);
}

void WDragInterceptor::OnKeyDown(TCHAR Key)
{
	if (Key == VK_ESCAPE) Finish(0);
}

void WDragInterceptor::OnCaptureChanged()
{
	// Another window took the mouse: the drag did not end where the user let go.
	Finish(0);
}

void WDragInterceptor::Finish(UBOOL Success)
{
	if (!Dragging) return;
	// Cleared first: giving the capture back reports a capture change here again.
	Dragging = 0;
	if (GetCapture() == hWnd) ReleaseCapture();
	ShowWindow(hWnd, SW_HIDE);
	if (OwnerWindow) OwnerWindow->OnDragFinished(this, Success);
}
