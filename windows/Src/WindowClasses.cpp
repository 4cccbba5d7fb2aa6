/*
 * Registers a window class for the wrappers in a fixed table and keeps, for those built over a
 * system control, that control's own window procedure. Every class registered here sends its
 * messages to WWindow::StaticWndProc, so the control's original behaviour has to be looked up
 * afterwards under the wrapper's short name. That lookup finds nothing until registration has run.
 */
#include "windows/WindowClasses.h"

#include "windows/Window.h"

#include "core/Base/CharFunctions.h"

#include "platform/win32/Win32WindowMessages.h"

#include <map>
#include <string>

using namespace plat;

namespace
{
	// A row either names the system class to copy or has null there and gives its own style. The
	// style column is read only for the null rows; the others take the style GetClassInfo returns.
	const FWindowClassEntry GClasses[] = {
		{ TEXT("WListBox"), TEXT("LISTBOX"), 0 },
		{ TEXT("WItemBox"), TEXT("LISTBOX"), 0 },
		{ TEXT("WCheckListBox"), TEXT("LISTBOX"), 0 },
		{ TEXT("WBitmapButton"), TEXT("BUTTON"), 0 },
		{ TEXT("WColorButton"), TEXT("BUTTON"), 0 },
		{ TEXT("WTabControl"), TEXT("SysTabControl32"), 0 },
		{ TEXT("WLabel"), TEXT("STATIC"), 0 },
		{ TEXT("WGroupBox"), TEXT("BUTTON"), 0 },
		{ TEXT("WCustomLabel"), TEXT("STATIC"), 0 },
		{ TEXT("WListView"), TEXT("SysListView32"), 0 },
		{ TEXT("WEdit"), TEXT("EDIT"), 0 },
		{ TEXT("WRichEdit"), TEXT("RICHEDIT"), 0 },
		{ TEXT("WComboBox"), TEXT("COMBOBOX"), 0 },
		{ TEXT("WEditTerminal"), TEXT("EDIT"), 0 },
		{ TEXT("WButton"), TEXT("BUTTON"), 0 },
		{ TEXT("WPropertySheet"), TEXT("STATIC"), 0 },
		{ TEXT("WToolTip"), TEXT("tooltips_class32"), 0 },
		{ TEXT("WCoolButton"), TEXT("BUTTON"), 0 },
		{ TEXT("WUrlButton"), TEXT("BUTTON"), 0 },
		{ TEXT("WCheckBox"), TEXT("BUTTON"), 0 },
		{ TEXT("WScrollBar"), TEXT("SCROLLBAR"), 0 },
		{ TEXT("WTreeView"), TEXT("SysTreeView32"), 0 },
		{ TEXT("WTrackBar"), TEXT("msctls_trackbar32"), 0 },
		{ TEXT("WProgressBar"), TEXT("msctls_progress32"), 0 },
		{ TEXT("WTerminal"), nullptr, CS_DBLCLKS },
		{ TEXT("WLog"), nullptr, CS_DBLCLKS },
		{ TEXT("WPasswordDialog"), nullptr, CS_DBLCLKS },
		{ TEXT("WCrashBoxDialog"), nullptr, CS_DBLCLKS },
		{ TEXT("WTextScrollerDialog"), nullptr, CS_DBLCLKS },
		{ TEXT("WProperties"), nullptr, CS_DBLCLKS },
		{ TEXT("WObjectProperties"), nullptr, CS_DBLCLKS },
		{ TEXT("WConfigProperties"), nullptr, CS_DBLCLKS },
		{ TEXT("WClassProperties"), nullptr, CS_DBLCLKS },
		{ TEXT("WWizardDialog"), nullptr, 0 },
		{ TEXT("WWizardPage"), nullptr, 0 },
		{ TEXT("WDragInterceptor"), nullptr, CS_DBLCLKS },
		{ TEXT("WPictureButton"), nullptr, CS_DBLCLKS },
		{ TEXT("WThinScrollBar"), nullptr, CS_DBLCLKS },
		{ TEXT("WPropertyPage"), nullptr, CS_DBLCLKS },
		{ TEXT("WSplitter"), nullptr, CS_DBLCLKS },
		{ TEXT("WSplitterPane"), nullptr, CS_DBLCLKS },
		{ TEXT("WSplitterContainer"), nullptr, CS_DBLCLKS },
	};

	// The system procedures by short class name (main thread only, like the framework).
	std::map<std::u16string, WNDPROC>& ControlProcs()
	{
		// Built on the first call, so it exists whichever function reaches it first.
		static std::map<std::u16string, WNDPROC> Procs;
		return Procs;
	}
}

const FWindowClassEntry* GetWindowClassTable(INT& Count)
{
	Count = static_cast<INT>(sizeof(GClasses) / sizeof(GClasses[0]));
	return GClasses;
}

INT RegisterWindowClasses(HINSTANCE Instance)
{
	INT Registered = 0;
	for (const FWindowClassEntry& Entry : GClasses)
	{
		// Class holds only a pointer into this string, so Name must outlive the RegisterClass call
		// below.
		const FString Name = MakeWindowClassName(Entry.Name);
		WNDCLASS Class{};
		if (Entry.SystemClass)
		{
			// A system class this model lacks leaves its wrapper without a class, as a missing library would.
			if (!GetClassInfo(nullptr, Entry.SystemClass, &Class)) continue;
			// Must be saved before lpfnWndProc is overwritten below. The key is the short name
			// from the table, not the made-up class name.
			ControlProcs()[Entry.Name] = Class.lpfnWndProc;
		}
		else
			Class.style = Entry.Style;
		Class.lpfnWndProc = &WWindow::StaticWndProc;
		Class.hInstance = Instance;
		Class.lpszClassName = *Name;
		Class.lpszMenuName = nullptr;
		// A class that fails to register is left out of the count, though its saved procedure
		// stays in the map.
		if (RegisterClass(&Class)) ++Registered;
	}
	return Registered;
}

WNDPROC GetControlDefaultProc(const TCHAR* ShortName)
{
	// The map key is a string built from this pointer, which must not be null.
	if (!ShortName) return nullptr;
	auto It = ControlProcs().find(ShortName);
	return It == ControlProcs().end() ? nullptr : It->second;
}
