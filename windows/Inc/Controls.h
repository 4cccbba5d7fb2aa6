// The control wrappers: one system control under a WControl, its
// notifications turned into delegate calls on the owner. The owner's routing
// offers each command, notify and scroll message to the control whose handle
// or id matches; a wrapper answers true when it consumed the message.
#pragma once

#include "windows/ExpressionEval.h"
#include "windows/Window.h"

#include "platform/win32/Win32Bitmaps.h"

// Sent to a button's owner as a command when the button is clicked, with the button's id.
constexpr INT ButtonClickedCommand = 32797;
// The tallest a combo box's drop-down list opens (pixels).
constexpr INT MaxComboDropHeight = 384;

class WLabel : public WControl
{
public:
	WLabel(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WControl(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL OpenWindow(UBOOL Visible, UBOOL ClientEdge, DWORD ExtraStyle = 0);
	// Placed, shown without being activated.
	UBOOL OpenWindow(UBOOL Visible, INT X, INT Y, INT Width, INT Height, UBOOL Centred);
};

// A label drawn by the framework on the owner-drawn buttons' grey.
class WCustomLabel : public WLabel
{
public:
	using WLabel::WLabel;
	void GetWindowClassName(FString& Result) override;
	// The model draws no text: only the background lands in the pixels.
	void OnDrawItem(plat::DRAWITEMSTRUCT* Info) override;
};

class WGroupBox : public WControl
{
public:
	WGroupBox(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WControl(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL OpenWindow(UBOOL Visible, DWORD ExtraStyle = 0);
};

class WButton : public WControl
{
public:
	FWindowDelegate ClickDelegate, DoubleClickDelegate, PushDelegate, ReleaseDelegate, SetFocusDelegate, KillFocusDelegate;
	void* hBitmap = nullptr;
	// Latched: drawn pressed until a click lets a toggling button go (a plain one at any click).
	UBOOL bPressed = 0;
	UBOOL bToggles = 0;

	WButton(WWindow* InOwner, INT InId = 0, FWindowDelegate InClicked = FWindowDelegate(), plat::WNDPROC InDefaultProc = nullptr)
		: WControl(InOwner, InId, InDefaultProc), ClickDelegate(InClicked) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL InterceptControlCommand(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	virtual void NotifyOwnerOfClick();
	// Placed and captioned, shown without being activated; Bitmap asks for a picture instead of text.
	UBOOL OpenWindow(UBOOL Visible, INT X, INT Y, INT Width, INT Height, const TCHAR* Text, UBOOL Bitmap, DWORD Style = 0);
	// The owner-draw bits of the style it was opened with.
	DWORD OwnerDrawStyle = 0;
	// Mid grey in a bevel, the bitmap centred; sunk 2 pixels and framed while pressed.
	void OnDrawItem(plat::DRAWITEMSTRUCT* Info) override;
	// Selected by the system control or latched.
	UBOOL IsDrawnPressed(const plat::DRAWITEMSTRUCT& Info) const;
	// The button the mouse is over, kept by the window manager for drawing.
	static WButton*& GetHoveredButton();
};

// The system's own push button under Owner, outside the framework's classes; none when refused.
plat::HWND OpenSystemPushButton(WWindow* Owner, UBOOL Visible, INT X, INT Y, INT Width, INT Height, const TCHAR* Text);

class WCoolButton : public WButton
{
public:
	void* Pointer = nullptr;
	INT Value;

	WCoolButton(WWindow* InOwner, INT InId, FWindowDelegate InClicked, INT InValue = 5, plat::WNDPROC InDefaultProc = nullptr)
		: WButton(InOwner, InId, InClicked, InDefaultProc), Value(InValue) {}
	enum : INT { ToggleStylePart = 3 };
	void GetWindowClassName(FString& Result) override;
	// Owner-drawn from Bitmap; it toggles when its style part is ToggleStylePart.
	UBOOL OpenWindow(UBOOL Visible, INT X, INT Y, INT Width, INT Height, const TCHAR* Text, INT StylePart, void* Bitmap);
	void OnDestroy() override;
};

// A button that opens a web address when clicked.
class WUrlButton : public WButton
{
public:
	FString URL;

	WUrlButton(WWindow* InOwner, const TCHAR* InURL, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr)
		: WButton(InOwner, InId, FWindowDelegate(), InDefaultProc), URL(InURL) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL InterceptControlCommand(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	void OnDestroy() override;

protected:
	// The shell's "open"; false when it failed. Only a web address reaches it.
	virtual UBOOL OpenAddress(const TCHAR* Address);
};

// An edit field doubles as a calculator: a text beginning with "=" reads as its value.
class WEdit : public WControl, public FExpressionEvaluator
{
public:
	FWindowDelegate ChangeDelegate;

	WEdit(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WControl(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL InterceptControlCommand(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	FString GetText() override;
	UBOOL OpenWindow(UBOOL Visible, UBOOL Multiline, UBOOL ReadOnly, UBOOL HorizontalScroll = 0, UBOOL NoHideSelection = 0);
	// From the window's style.
	UBOOL GetReadOnly();
	void SetReadOnly(UBOOL ReadOnly);
	INT GetLineCount();
	INT GetLineIndex(INT Line);
	void GetSelection(INT& Start, INT& End);
	void SetSelection(INT Start, INT End);
	// Undoable.
	void SetSelectedText(const TCHAR* Text);
	UBOOL GetModify();
	void SetModify(UBOOL Modified);
	void ScrollCaret();
};

class WListBox : public WControl
{
public:
	FWindowDelegate DoubleClickDelegate, SelectionChangeDelegate, SelectionCancelDelegate, SetFocusDelegate, KillFocusDelegate, RightClickDelegate;
	// Set when the list was opened with a selection delegate: several items may be selected.
	INT MultiSelect = 0;

	WListBox(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WControl(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL InterceptControlCommand(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	void OnRightButtonDown() override;

	// A child of the owner; a selection delegate makes the list multi-selection and is kept.
	UBOOL OpenWindow(UBOOL Visible, UBOOL IntegralHeight, FWindowDelegate Selection, UBOOL OwnerDrawVariable, UBOOL Sorted, DWORD ExtraStyle = 0);
	// Makes Index the current item; a multi-selection list is left with that item alone selected.
	void SetCurrent(INT Index);

	// The list operations, each one message to the list.
	INT AddString(const TCHAR* Text);
	INT InsertString(INT Index, const TCHAR* Text);
	INT FindString(const TCHAR* Prefix);
	INT FindStringExact(const TCHAR* Text);
	void DeleteString(INT Index);
	void Empty();
	INT GetCount();
	FString GetString(INT Index);
	void* GetItemData(INT Index);
	void SetItemData(INT Index, void* Value);
	// The caret's item.
	INT GetCurrent();
	void ClearSel();
	INT GetTop();
	void SetTop(INT Index);
	INT GetItemHeight(INT Index);
	plat::RECT GetItemRect(INT Index);
	// -1 when the point is past the items.
	INT GetItemFromPoint(INT X, INT Y);
	UBOOL GetSelected(INT Index);
	INT GetSelectedCount();
	// At most Max of the selected items' indices into Items; their count.
	INT GetSelectedItems(INT Max, INT* Items);
	// After the first item found by Prefix; at the top when none is.
	INT InsertStringAfter(const TCHAR* Prefix, const TCHAR* Text);
	// The variants for lists whose items are objects, kept as their item data.
	INT AddItem(void* Item);
	INT InsertItem(INT Index, void* Item);
	INT FindItem(void* Item);
	INT InsertItemAfter(void* After, void* Item);

protected:
	UBOOL OpenWithStyle(UBOOL Visible, DWORD Style);
};

// A list whose items carry a check mark in their item data (0 or 1).
class WCheckListBox : public WListBox
{
public:
	enum : INT { CheckChangedCommand = 32801, CheckColumnWidth = 16 };

	enum : INT { CheckSize = 13 };
	// The check marks, drawn by the list itself: no resources come with the program.
	plat::HBITMAP CheckedBitmap = nullptr, UncheckedBitmap = nullptr;

	WCheckListBox(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr);
	~WCheckListBox() override;
	void GetWindowClassName(FString& Result) override;
	// The item's mark at (2, 3) by its item data, and its text's cell in the highlight
	// colour while selected in an enabled list (the model draws no text).
	void OnDrawItem(plat::DRAWITEMSTRUCT* Info) override;
	UBOOL OpenWindow(UBOOL Visible, UBOOL IntegralHeight, FWindowDelegate Selection, UBOOL Sorted, DWORD ExtraStyle = 0);
	// A click on the check column toggles the item under it; the owner hears of every click.
	void OnLeftButtonDown() override;
};

class WCheckBox : public WButton
{
public:
	WCheckBox(WWindow* InOwner, INT InId = 0, FWindowDelegate InClicked = FWindowDelegate(), plat::WNDPROC InDefaultProc = nullptr)
		: WButton(InOwner, InId, InClicked, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL OpenWindow(UBOOL Visible, INT X, INT Y, INT Width, INT Height, const TCHAR* Text, UBOOL AutoCheck, UBOOL Bitmap, DWORD Style = 0);
	UBOOL IsChecked();
	void SetCheck(INT State);

private:
	DWORD Style = 0;
	INT Checked = 0;
	// Owner-drawn boxes keep their own state; the system control keeps the others'.
	UBOOL KeepsOwnState() const { return (Style & 0xB) != 0; }
};

class WProgressBar : public WControl
{
public:
	WProgressBar(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WControl(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL OpenWindow(UBOOL Visible);
	// Shows Current of Max as a percent; nothing is sent while the percent stays the same.
	void SetProgress(SQWORD Current, SQWORD Max);

private:
	SQWORD LastPercent = -1;
};

class WComboBox : public WControl
{
public:
	FWindowDelegate DoubleClickDelegate, DropDownDelegate, CloseComboDelegate, EditChangeDelegate, EditUpdateDelegate,
		SetFocusDelegate, KillFocusDelegate, SelectionChangeDelegate, SelectionEndOkDelegate, SelectionEndCancelDelegate;

	WComboBox(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WControl(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	plat::LRESULT WndProc(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	UBOOL InterceptControlCommand(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	// 64 x 384 pixels at the owner's origin.
	UBOOL OpenWindow(UBOOL Visible, UBOOL Sorted, DWORD ExtraStyle = 0);

	// The list operations.
	void AddString(const TCHAR* Text);
	INT GetCount();
	void SetCurrent(INT Index);
	void SetCurrent(const TCHAR* Text);
	INT GetCurrent();
	INT FindString(const TCHAR* Prefix);
	INT FindStringExact(const TCHAR* Text);
	void Empty();
	FString GetString(INT Index);
};

class WTrackBar : public WControl
{
public:
	FWindowDelegate ThumbTrackDelegate, ThumbPositionDelegate;
	INT Extra = 0;

	WTrackBar(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WControl(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL InterceptControlCommand(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	void SetTicFreq(INT Frequency);
	// Redrawn.
	void SetRange(INT Min, INT Max);
	void SetPos(INT Position);
	INT GetPos();
};

// A row of tabs, each a text and an item value. Its selection notice is
// heard by the owner too.
class WTabControl : public WControl
{
public:
	enum : INT { MaxTabText = 255 };
	FWindowDelegate SelectionChangeDelegate;

	WTabControl(WWindow* InOwner, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr) : WControl(InOwner, InId, InDefaultProc) {}
	void GetWindowClassName(FString& Result) override;
	UBOOL InterceptControlCommand(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	UBOOL OpenWindow(UBOOL Visible, DWORD ExtraStyle = 0);

	void Empty();
	INT GetCount();
	void SetCurrent(INT Index);
	// The focused tab; -1 when there is none.
	INT GetCurrent();
	// A tab at the end; its text cut to MaxTabText characters.
	void AddTab(const FString& Text, INT Value);
	FString GetTabText(INT Index);
	INT GetTabValue(INT Index);
	// The first tab of that item value; -1 when none has it.
	INT FindTabWithValue(INT Value);
};
