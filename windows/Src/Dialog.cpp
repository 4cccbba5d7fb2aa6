#include "windows/Window.h"

#include "core/Base/CharFunctions.h"
#include "core/System/Localization.h"

#include "platform/win32/Win32WindowMessages.h"

#include <string>
#include <vector>

using namespace plat;

namespace
{
	// Localised texts write a line break as backslash-n.
	std::u16string WithLineBreaks(const TCHAR* Text)
	{
		std::u16string Out;
		for (const TCHAR* P = Text; P && *P; ++P)
		{
			if (P[0] == '\\' && P[1] == 'n')
			{
				Out += u'\n';
				++P;
			}
			else
				Out += *P;
		}
		return Out;
	}

	void LocalizeWindowText(HWND Window, const TCHAR* Section, const TCHAR* Package)
	{
		TCHAR Text[1024] = { 0 };
		GetWindowText(Window, Text, 1024);
		const TCHAR* Replacement = nullptr;
		if (appStrnicmp(Text, TEXT("IDC_"), 4) == 0)
			Replacement = Localize(Section, Text, Package, nullptr, 0, 1);
		else if (appStricmp(Text, TEXT("IDOK")) == 0)
			Replacement = Localize(TEXT("General"), TEXT("OkButton"), TEXT("Window"));
		else if (appStricmp(Text, TEXT("IDCANCEL")) == 0)
			Replacement = Localize(TEXT("General"), TEXT("CancelButton"), TEXT("Window"));
		if (Replacement) SetWindowText(Window, WithLineBreaks(Replacement).c_str());
	}
}

WDialog::WDialog(FName InPersistentName, INT InDialogTemplateId, WWindow* InOwnerWindow)
	: WWindow(InPersistentName, InOwnerWindow)
{
	ControlId = static_cast<_WORD>(InDialogTemplateId);
}

LRESULT WDialog::CallDefaultProc(UINT, WPARAM, LPARAM)
{
	return 0;
}

void WDialog::OnInitDialog()
{
	WWindow::OnInitDialog();
	FWindowFramework& F = GetWindowFramework();
	for (INT i = 0; i < Controls.Num(); ++i)
	{
		WControl* Control = Controls(i);
		Control->hWnd = GetDlgItem(hWnd, Control->ControlId);
		if (!Control->hWnd) continue;
		F.Windows.AddItem(Control);
		Control->WindowDefWndProc = reinterpret_cast<WNDPROC>(
			SetWindowLongPtr(Control->hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WWindow::StaticWndProc)));
	}
	for (INT i = 0; i < Controls.Num(); ++i)
		Controls(i)->OnCreate();
	FString Section(TEXT("IDDIALOG_"));
	Section += *PersistentName;
	LocalizeDialog(*Section, GetPackageName());
}

INT_PTR WDialog::DoModal(HINSTANCE)
{
	FWindowFramework& F = GetWindowFramework();
	F.Windows.AddItem(this);
	++F.ModalCount;
	const INT_PTR Result = DialogBoxParam(F.Instance, ControlId, OwnerWindow ? OwnerWindow->hWnd : nullptr,
		&WWindow::StaticDlgProc, reinterpret_cast<LPARAM>(this));
	--F.ModalCount;
	// A template the module lacks gives no dialog, and nothing may stay listed for it.
	if (!hWnd) F.Windows.RemoveItem(this);
	return Result;
}

void WDialog::LocalizeDialog(const TCHAR* Section, const TCHAR* Package)
{
	std::vector<HWND> Children(1024);
	Children.resize(static_cast<size_t>(GetChildWindows(hWnd, Children.data(), static_cast<int>(Children.size()))));
	for (HWND Child : Children) LocalizeWindowText(Child, Section, Package);
	LocalizeWindowText(hWnd, Section, Package);
}

void WDialog::OpenChildWindow(INT DialogItemId, UBOOL bShow)
{
	FWindowFramework& F = GetWindowFramework();
	F.Windows.AddItem(this);
	HWND Parent = OwnerWindow ? OwnerWindow->hWnd : nullptr;
	if (DialogItemId && Parent) Parent = GetDlgItem(Parent, DialogItemId);
	if (!CreateDialogParam(F.Instance, ControlId, Parent, &WWindow::StaticDlgProc, reinterpret_cast<LPARAM>(this)))
	{
		F.Windows.RemoveItem(this);
		return;
	}
	Show(bShow);
}
