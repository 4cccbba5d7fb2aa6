/*
 * Common base of the child controls: it enters the control in its owner's list, gives it an id and
 * passes messages on to the native class's procedure.
 */
#include "windows/Window.h"

#include "windows/WindowClasses.h"

using namespace plat;

WControl::WControl(WWindow* InOwnerWindow, INT InId, WNDPROC InDefaultProc)
	: WWindow(NAME_None, InOwnerWindow), WindowDefWndProc(InDefaultProc)
{
	// Id 0 asks for the owner's next free one: with TopControlId at 100, this control gets 100 and
	// the next 101.
	if (InId == 0 && InOwnerWindow) InId = InOwnerWindow->TopControlId++;
	ControlId = static_cast<_WORD>(InId);
	if (OwnerWindow) OwnerWindow->Controls.AddItem(this);
}

WControl::~WControl()
{
	if (OwnerWindow) OwnerWindow->Controls.RemoveItem(this);
}

void WControl::ResolveDefaultProc()
{
	if (WindowDefWndProc) return;
	FString Full;
	GetWindowClassName(Full);
	// An empty name yields the bare prefix, whose length is skipped to leave the control's own
	// class name.
	const INT Prefix = MakeWindowClassName(TEXT("")).Len();
	if (Full.Len() > Prefix) WindowDefWndProc = GetControlDefaultProc(*Full + Prefix);
}

LRESULT WControl::CallDefaultProc(UINT Message, WPARAM wParam, LPARAM lParam)
{
	if (!IsWindow(hWnd)) return 1;
	ResolveDefaultProc();
	if (!WindowDefWndProc) return DefWindowProc(hWnd, Message, wParam, lParam);
	return CallWindowProc(WindowDefWndProc, hWnd, Message, wParam, lParam);
}

UBOOL WControl::OpenChild(DWORD ExStyle, const TCHAR* Text, DWORD Style, INT X, INT Y, INT Width, INT Height)
{
	if (!PerformCreateWindowEx(ExStyle, Text, Style, X, Y, Width, Height, OwnerWindow ? OwnerWindow->hWnd : nullptr, ControlId)) return 0;
	UseDefaultGuiFont(hWnd);
	return 1;
}
