// The wrappers of the tree view, the list view, the tooltip and the rich
// edit control, and the owner-drawn bitmap and colour buttons' values.
#pragma once

#include "windows/Controls.h"

class WTreeView : public WControl
{
public:
	enum : INT { MaxItemText = 255 };
	FWindowDelegate SelChangedDelegate, ItemExpandingDelegate, DblClkDelegate;

	WTreeView(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WControl(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL InterceptControlCommand(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	// Shown without being activated.
	UBOOL OpenWindow(UBOOL Visible, INT X, INT Y, INT Width, INT Height, DWORD ExtraStyle = 0);
	// Everything from the root down.
	void Empty();
	// An item of Text (cut to MaxItemText) under Parent (the root for none), sorted; its handle.
	void* AddItem(const TCHAR* Text, void* Parent, UBOOL HasChildren);
};

class WListView : public WControl
{
public:
	FWindowDelegate DblClkDelegate, ChangedDelegate;

	WListView(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WControl(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL InterceptControlCommand(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	void Empty();
	// The next item both selected and focused; -1 when none is.
	INT GetCurrent();
};

class WToolTip : public WControl
{
public:
	enum : INT { MaxToolText = 127 };
	// The ids of its tools count from here.
	INT BaseId = 0;

	WToolTip(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WControl(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	// Always shown, owned by no window.
	UBOOL OpenWindow();
	// A tool over Window (its client area when no rectangle is given), its text cut to MaxToolText.
	void AddTool(plat::HWND Window, const TCHAR* Text, INT Id, const plat::RECT* Rect = nullptr);
};

class WRichEdit : public WControl
{
public:
	FWindowDelegate ChangeDelegate;

	WRichEdit(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WControl(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL InterceptControlCommand(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	UBOOL OpenWindow(UBOOL Visible, UBOOL ReadOnly);
	void SetReadOnly(UBOOL ReadOnly);
	void SetTextLimit(INT Limit);
	// Replaces the text with Length bytes of rich text (or plain 8-bit text).
	void StreamTextIn(const ANSICHAR* Text, INT Length);
	// Appends the control's plain text to the zero-terminated text in Buffer, never
	// past BufferSize bytes with the terminator; false when the text was cut to fit.
	UBOOL StreamTextOut(ANSICHAR* Buffer, INT BufferSize);

	// Longer texts are moved under a slow task.
	enum : INT { SlowTextLength = 25000 };
};

// A button drawn from its bitmap; given sprites, from one of three places in
// it (normal, pressed, disabled).
class WBitmapButton : public WButton
{
public:
	plat::RECT NormalSprite{}, PressedSprite{}, DisabledSprite{};
	UBOOL bSprites = 0;

	using WButton::WButton;
	void GetWindowClassName(FString& Result) override;
	UBOOL OpenWindow(UBOOL Visible, DWORD ExtraStyle = 0);
	// Kept and repainted.
	void SetBitmap(void* Bitmap);
	// Repainted; every sprite is drawn at the normal one's size.
	void SetSprites(const plat::RECT& Normal, const plat::RECT& Pressed, const plat::RECT& Disabled);
	void OnDrawItem(plat::DRAWITEMSTRUCT* Info) override;
};

class WColorButton : public WButton
{
public:
	BYTE R = 0, G = 0, B = 0;

	using WButton::WButton;
	void GetWindowClassName(FString& Result) override;
	UBOOL OpenWindow(UBOOL Visible, DWORD ExtraStyle = 0);
	// Repainted.
	void SetColor(BYTE InR, BYTE InG, BYTE InB);
	void GetColor(BYTE& OutR, BYTE& OutG, BYTE& OutB) const;
	// A swatch of the colour in a raised edge, sunken while selected.
	void OnDrawItem(plat::DRAWITEMSTRUCT* Info) override;
};
