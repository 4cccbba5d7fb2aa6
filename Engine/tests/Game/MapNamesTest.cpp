// Map names without their extension, and the names that may name a file
// under a folder the game owns.
#include "engine/Game/MapNames.h"

#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

using enginetest::Narrow;
using enginetest::Wide;

TEST(MapNames, TheExtensionIsCutWhenThereIsOne)
{
	// A vtm extension goes whatever Ext says and in either case, so menu.vtm asked with gh3 still
	// gives menu. Any other ending goes only when it matches Ext, which may come with or without
	// its dot; Lvl_A.sav asked with gh3 stays whole.
	const struct { const char* Text; const char* Ext; const char* Name; } Cases[] = {
		{"menu.vtm", "gh3", "menu"},
		{"MENU.VTM", nullptr, "MENU"},
		{"Lvl_A.gh3", "gh3", "Lvl_A"},
		{"Lvl_A.gh3", ".gh3", "Lvl_A"},
		{"Lvl_A", "gh3", "Lvl_A"},
		{"Lvl_A.sav", "gh3", "Lvl_A.sav"},
		{"", "gh3", ""},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(Narrow(appMapNameWithoutExtension(Wide(C.Text).c_str(), C.Ext ? Wide(C.Ext).c_str() : nullptr)), C.Name) << C.Text;
}

TEST(MapNames, OnlyNamesThatStayInsideTheirFolder)
{
	// Plain is the stricter rule: a folder part with either slash keeps a name relative but no
	// longer plain.
	const struct { const char* Name; bool Relative; bool Plain; } Cases[] = {
		{"Lvl_A.vtm", true, true},
		{"Sub\\Lvl_A.vtm", true, false},
		{"Sub/Lvl_A.vtm", true, false},
		{"", false, false},
		{"..\\System\\Glasshollow3.ini", false, false},
		{"Sub/../../x", false, false},
		{"Sub/./x", false, false},
		{".hidden", false, false},
		{"/etc/passwd", false, false},
		{"\\share\\x", false, false},
		{"C:\\x.vtm", false, false},
		{"C:x", false, false},
		{"Sub//x", false, false},
		{"Sub\\", false, false},
		{"name:stream", false, false},
	};
	for (const auto& C : Cases)
	{
		EXPECT_EQ(appIsSafeRelativeName(Wide(C.Name).c_str()) != 0, C.Relative) << C.Name;
		EXPECT_EQ(appIsPlainName(Wide(C.Name).c_str()) != 0, C.Plain) << C.Name;
	}
	// Null has its own check because the rows above all pass through Wide.
	EXPECT_FALSE(appIsSafeRelativeName(nullptr));
}
