// The root of the launcher's window framework: a window object that owns one
// window of the window model, routes its messages to virtual handlers, keeps
// the controls created under it, remembers its place on the screen in the
// system ini under a persistent name and tears down in a fixed order. Its
// two direct kinds are the control wrapper (a system control whose own
// procedure handles what the wrapper does not) and the dialog made from a
// template.
#pragma once

#include "core/Base/Archive.h"
#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"

#include "platform/win32/Win32Windows.h"

// What a delegate may call: every window is one.
class FDelegateTarget
{
public:
	virtual ~FDelegateTarget() = default;
	virtual void Unused() {}
};

// A notification binding: an object and one of its operations without arguments.
struct FWindowDelegate
{
	typedef void (FDelegateTarget::*FOperation)();
	FDelegateTarget* Target = nullptr;
	FOperation Operation = nullptr;

	FWindowDelegate() = default;
	template <class T>
	FWindowDelegate(T* InTarget, void (T::*InOperation)())
		: Target(InTarget), Operation(static_cast<FOperation>(InOperation)) {}
	// An empty delegate does nothing.
	void operator()() const
	{
		if (Target && Operation) (Target->*Operation)();
	}
};

// Hears a window's keys and clicks before the window routes them.
class FWindowMessageObserver
{
public:
	virtual ~FWindowMessageObserver() = default;
	virtual void OnWindowChar(plat::WPARAM Character) = 0;
	virtual void OnWindowKeyDown(plat::WPARAM Key) = 0;
	virtual void OnWindowLeftButtonDown(INT X, INT Y) = 0;
	virtual void OnWindowRightButtonDown(INT X, INT Y) = 0;
};

class WWindow;

// Told when a window is being destroyed.
class FWindowNotifyHook
{
public:
	virtual ~FWindowNotifyHook() = default;
	virtual void NotifyDestroy(WWindow* Window) = 0;
};

class WControl;

class WWindow : public FDelegateTarget
{
public:
	enum : _WORD { FirstAutomaticControlId = 8192 };

	plat::HWND hWnd = nullptr;
	FName PersistentName;
	_WORD ControlId = 0;
	_WORD TopControlId = FirstAutomaticControlId;
	UBOOL Destroyed = 0;
	UBOOL MdiChild = 0;
	WWindow* OwnerWindow = nullptr;
	FWindowNotifyHook* NotifyHook = nullptr;
	FWindowMessageObserver* MessageObserver = nullptr;
	TArray<WControl*> Controls;
	UBOOL Shown = 0;
	plat::WPARAM LastwParam = 0;
	plat::LPARAM LastlParam = 0;

	explicit WWindow(FName InPersistentName = NAME_None, WWindow* InOwnerWindow = nullptr);
	~WWindow() override;
	WWindow(const WWindow&) = delete;
	WWindow& operator=(const WWindow&) = delete;

	virtual void Show(UBOOL Show);
	virtual void Serialize(FArchive& Ar);
	virtual const TCHAR* GetPackageName();
	virtual void DoDestroy();
	// The class name the window was registered under ("%sVortan%s").
	virtual void GetWindowClassName(FString& Result) = 0;
	virtual plat::LRESULT WndProc(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam);
	virtual plat::LRESULT CallDefaultProc(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam);
	virtual UBOOL InterceptControlCommand(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam);
	virtual FString GetText();
	virtual void SetText(const TCHAR* Text);
	virtual INT GetLength();
	virtual void OnCopyData(plat::HWND /*Sender*/, const plat::COPYDATASTRUCT* /*Data*/) {}
	virtual void OnSetFocus(plat::HWND /*PreviousWindow*/) {}
	virtual void OnKillFocus(plat::HWND /*NextWindow*/) {}
	virtual void OnSize(plat::WPARAM /*Flags*/, INT /*Width*/, INT /*Height*/) {}
	virtual void OnWindowPosChanging(INT& /*X*/, INT& /*Y*/, INT& /*Width*/, INT& /*Height*/) {}
	virtual void OnMove(INT /*X*/, INT /*Y*/) {}
	virtual void OnCommand(INT /*Command*/) {}
	virtual UBOOL OnSysCommand(INT /*Command*/) { return 0; }
	virtual void OnActivate(UBOOL Active);
	virtual void OnChar(TCHAR /*Character*/) {}
	virtual void OnKeyDown(TCHAR /*Key*/) {}
	virtual void OnCut() {}
	virtual void OnCopy() {}
	virtual void OnPaste() {}
	virtual void OnShowWindow(UBOOL /*Shown*/) {}
	virtual void OnUndo() {}
	virtual void OnVScroll(plat::WPARAM /*wParam*/, plat::LPARAM /*lParam*/) {}
	virtual void OnHScroll(plat::WPARAM /*wParam*/, plat::LPARAM /*lParam*/) {}
	virtual void OnKeyUp(plat::WPARAM /*wParam*/, plat::LPARAM /*lParam*/) {}
	virtual void OnPaint() {}
	virtual void OnCreate() {}
	virtual void OnDrawItem(plat::DRAWITEMSTRUCT* /*Info*/) {}
	virtual void OnMeasureItem(plat::MEASUREITEMSTRUCT* /*Info*/) {}
	virtual void OnInitDialog() {}
	virtual void OnEnterIdle() {}
	virtual void OnTimer() {}
	virtual void OnCaptureChanged() {}
	virtual void OnMdiActivate(UBOOL /*Active*/) {}
	virtual void OnMouseMove(plat::WPARAM /*Flags*/, INT /*X*/, INT /*Y*/) {}
	virtual void OnLeftButtonDown() {}
	virtual void OnLeftButtonDoubleClick() {}
	virtual void OnMiddleButtonDoubleClick() {}
	virtual void OnRightButtonDoubleClick() {}
	virtual void OnRightButtonDown() {}
	virtual void OnLeftButtonUp() {}
	virtual void OnRightButtonUp() {}
	virtual void OnDragFinished(WWindow* /*Interceptor*/, UBOOL /*Success*/) {}
	virtual UBOOL OnSetCursor() { return 0; }
	virtual void OnClose();
	virtual void OnDestroy();

	// Creates this object's window; false (and the window unlisted) when the model refused it.
	UBOOL PerformCreateWindowEx(DWORD ExStyle, const TCHAR* Title, DWORD Style, INT X, INT Y, INT Width, INT Height,
		plat::HWND Parent, intptr_t Menu, plat::HINSTANCE Instance = nullptr);
	plat::RECT GetRect(UBOOL Relative = 0);
	plat::RECT GetClientRect();
	// The new size, the window staying where it is.
	void Resize(INT Width, INT Height);
	// Null hides the window; a text becomes its text and shows it.
	void SetVisibleText(const TCHAR* Text);

	// The procedure of every framework window class, dialog and adopted dialog control.
	static plat::LRESULT StaticWndProc(plat::HWND Window, plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam);
	static plat::INT_PTR StaticDlgProc(plat::HWND Window, plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam);
};

// The framework's shared state: the windows that have (or are about to get) a
// window, those waiting to be deleted, the running modal loops and whether
// the application is active.
struct FWindowFramework
{
	TArray<WWindow*> Windows;
	TArray<WWindow*> DeleteWindows;
	INT ModalCount = 0;
	UBOOL AppActive = 0;
	// The module whose dialog templates and classes the framework uses.
	plat::HINSTANCE Instance = nullptr;
	// "VortanOpen" and "MSWHEEL_ROLLMSG" once the window manager registered them.
	plat::UINT OpenMessage = 0;
	plat::UINT WheelMessage = 0;
	// The window manager's focus notices; empty until it installs them.
	void (*FocusGained)(plat::HWND Previous) = nullptr;
	void (*FocusLost)(plat::HWND Next) = nullptr;
};
FWindowFramework& GetWindowFramework();

// Gives a window the stock font of dialogs and controls.
void UseDefaultGuiFont(plat::HWND Window);

// "%sVortan%s" of the application name and the class name.
FString MakeWindowClassName(const TCHAR* Suffix);

class WControl : public WWindow
{
public:
	plat::WNDPROC WindowDefWndProc = nullptr;

	// Id 0 takes the owner's next automatic id; a null default procedure takes
	// the one stored for the wrapper's class.
	WControl(WWindow* InOwnerWindow, INT InId = 0, plat::WNDPROC InDefaultProc = nullptr);
	~WControl() override;
	plat::LRESULT CallDefaultProc(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	// This control's window, a child of the owner under the control's id, in the stock GUI font.
	UBOOL OpenChild(DWORD ExStyle, const TCHAR* Text, DWORD Style, INT X, INT Y, INT Width, INT Height);

protected:
	// Fills the default procedure from the window manager's table once the class name is known.
	void ResolveDefaultProc();
};

class WDialog : public WWindow
{
public:
	WDialog(FName InPersistentName, INT InDialogTemplateId, WWindow* InOwnerWindow = nullptr);
	plat::LRESULT CallDefaultProc(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;
	void OnInitDialog() override;
	virtual plat::INT_PTR DoModal(plat::HINSTANCE Instance = nullptr);
	virtual void LocalizeDialog(const TCHAR* Section, const TCHAR* Package);
	// A modeless child dialog under the owner's item (or the owner itself when the id is 0).
	void OpenChildWindow(INT DialogItemId, UBOOL Show);
};
