// The framework's window classes on the window model: the names, the order,
// the own classes' styles and the system procedures kept for the wrappers.
#include "windows/WindowClasses.h"
#include "windows/Window.h"

#include "core/Base/CoreGlobals.h"

#include "platform/win32/Win32WindowMessages.h"

#include <gtest/gtest.h>

#include <string>

using namespace plat;

namespace
{
	TEST(WindowClasses, EveryClassIsRegisteredUnderTheApplicationsNameWithItsStyleAndKeptProcedure)
	{
		RegisterWindowClasses(nullptr);
		INT Count = 0;
		const FWindowClassEntry* Table = GetWindowClassTable(Count);
		ASSERT_EQ(Count, 42);
		EXPECT_EQ(std::u16string(Table[0].Name), u"WListBox");
		EXPECT_EQ(std::u16string(Table[41].Name), u"WSplitterContainer");

		struct Case
		{
			const TCHAR* Name;
			const TCHAR* SystemClass; // null: an own class
			UINT Style;
		};
		const Case Cases[] = {
			{ TEXT("WListBox"), TEXT("LISTBOX"), 0 },
			{ TEXT("WItemBox"), TEXT("LISTBOX"), 0 },
			{ TEXT("WButton"), TEXT("BUTTON"), 0 },
			{ TEXT("WEditTerminal"), TEXT("EDIT"), 0 },
			{ TEXT("WRichEdit"), TEXT("RICHEDIT"), 0 },
			{ TEXT("WTrackBar"), TEXT("msctls_trackbar32"), 0 },
			{ TEXT("WLog"), nullptr, CS_DBLCLKS },
			{ TEXT("WCrashBoxDialog"), nullptr, CS_DBLCLKS },
			{ TEXT("WWizardDialog"), nullptr, 0 },
			{ TEXT("WWizardPage"), nullptr, 0 },
		};
		for (const Case& C : Cases)
		{
			const FString Full = MakeWindowClassName(C.Name);
			EXPECT_EQ(std::u16string(*Full), std::u16string(appGetAppName()) + u"Vortan" + C.Name);
			WNDCLASS Class{};
			ASSERT_TRUE(GetClassInfo(nullptr, *Full, &Class)) << std::string(Full.Len(), '?');
			// Every class runs through the framework's procedure.
			EXPECT_EQ(Class.lpfnWndProc, &WWindow::StaticWndProc);
			if (C.SystemClass)
			{
				WNDCLASS System{};
				ASSERT_TRUE(GetClassInfo(nullptr, C.SystemClass, &System));
				EXPECT_EQ(GetControlDefaultProc(C.Name), System.lpfnWndProc);
			}
			else
			{
				EXPECT_EQ(Class.style, C.Style);
				EXPECT_EQ(GetControlDefaultProc(C.Name), nullptr);
			}
		}
		// A second registration keeps what is there.
		EXPECT_EQ(RegisterWindowClasses(nullptr), 0);
	}
}
