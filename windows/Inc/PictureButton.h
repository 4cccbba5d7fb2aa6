// A button that is a picture: one place in its off bitmap, or in its on
// bitmap while switched on, centred in the window, with an optional tooltip.
#pragma once

#include "windows/CommonControls.h"

#include "platform/win32/Win32Bitmaps.h"

class WPictureButton : public WWindow
{
public:
	INT Id = 0;
	plat::HBITMAP OffBitmap = nullptr, OnBitmap = nullptr;
	plat::RECT OffRect{}, OnRect{};
	// The owner switches the picture.
	UBOOL bOn = 0;
	FString ToolTipText;
	WToolTip ToolTip;

	explicit WPictureButton(WWindow* InOwner) : WWindow(NAME_None, InOwner), ToolTip(this) {}
	void GetWindowClassName(FString& Result) override;
	// A visible child of the owner; the tooltip only for a text of at least one character.
	UBOOL SetUp(const TCHAR* InToolTipText, INT InId, INT X, INT Y, INT Width, INT Height,
		plat::HBITMAP InOffBitmap, const plat::RECT& InOffRect, plat::HBITMAP InOnBitmap, const plat::RECT& InOnRect);
	// The picture of the present state, centred in the client area.
	void Draw(void* DC);
	// Tells the owner as a framework button does.
	void OnLeftButtonDown() override;
	// The tooltip covers the whole window again.
	void OnSize(plat::WPARAM Flags, INT Width, INT Height) override;

private:
	void AddToolTip();
};
