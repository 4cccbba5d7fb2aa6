// The framework's window classes: the system controls it superclasses (each
// keeping the system class's own procedure for what the wrappers leave
// alone) and its own classes, all registered under "%sVortan%s".
#pragma once

#include "core/Base/CoreTypes.h"

#include "platform/win32/Win32Windows.h"

struct FWindowClassEntry
{
	const TCHAR* Name;
	// The system class copied, or null for a class of the framework's own.
	const TCHAR* SystemClass;
	plat::UINT Style;
};

// The classes in registration order.
const FWindowClassEntry* GetWindowClassTable(INT& Count);

// Registers every class of the table (a class already registered is kept);
// the number registered now.
INT RegisterWindowClasses(plat::HINSTANCE Instance);

// The system procedure kept for a framework class (by its short name, such as
// "WListBox"); null before registration or for an own class.
plat::WNDPROC GetControlDefaultProc(const TCHAR* ShortName);
