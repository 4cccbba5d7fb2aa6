#include "windows/PictureButton.h"

#include "windows/OwnerDrawing.h"

#include "platform/win32/Win32WindowMessages.h"

using namespace plat;

void WPictureButton::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WPictureButton"));
}

UBOOL WPictureButton::SetUp(const TCHAR* InToolTipText, INT InId, INT X, INT Y, INT Width, INT Height,
	HBITMAP InOffBitmap, const RECT& InOffRect, HBITMAP InOnBitmap, const RECT& InOnRect)
{
	ToolTipText = InToolTipText ? InToolTipText : TEXT("");
	Id = InId;
	OffBitmap = InOffBitmap, OffRect = InOffRect;
	OnBitmap = InOnBitmap, OnRect = InOnRect;
	if (!PerformCreateWindowEx(0, nullptr, WS_CHILD | WS_VISIBLE, X, Y, Width, Height, OwnerWindow ? OwnerWindow->hWnd : nullptr, Id)) return 0;
	if (ToolTipText.Len() >= 1 && ToolTip.OpenWindow()) AddToolTip();
	return 1;
}

void WPictureButton::Draw(void* DC)
{
	DrawBitmapCentred(DC, GetClientRect(), bOn ? OnBitmap : OffBitmap, bOn ? &OnRect : &OffRect, 0);
}

void WPictureButton::OnLeftButtonDown()
{
	if (OwnerWindow && OwnerWindow->hWnd) SendMessage(OwnerWindow->hWnd, WM_COMMAND, ButtonClickedCommand, Id);
}

void WPictureButton::OnSize(WPARAM, INT, INT)
{
	if (ToolTipText.Len() >= 1 && ToolTip.hWnd) AddToolTip();
}

void WPictureButton::AddToolTip()
{
	ToolTip.AddTool(hWnd, *ToolTipText, Id);
}
