/*
 * Checks the string, path and colour helpers on fixed inputs, mostly at their edges.
 */
#include "ui/TextHelpers.h"

#include <gtest/gtest.h>

namespace tarsk {
namespace {

TEST(TextHelpersTest, WideningIsLatinOneAndNarrowingMarksWhatDoesNotFit)
{
	// U+20AC does not fit in one byte, so it narrows to 0x7F; the split literal keeps the "a" out
	// of the hex escape.
	EXPECT_EQ(NarrowText(u"\u00E9\u20ACa"), "\xE9\x7F" "a");
	EXPECT_EQ(WidenText("\xE9" "A"), u"\u00E9A") << "an accented letter stays itself";
	EXPECT_EQ(WidenChar('\xFF'), u'\u00FF');
	EXPECT_EQ(NarrowText(WidenText("caf\xE9")), "caf\xE9");
}

TEST(TextHelpersTest, PathsSplitAtTheLastSeparator)
{
	EXPECT_EQ(FileNamePart("Menus/Fonts\\Title.mft"), "Title.mft");
	EXPECT_EQ(FileNamePart("Title.mft"), "Title.mft");
	// A separator at index 0 does not split.
	EXPECT_EQ(FileNamePart("\\Title.mft"), "\\Title.mft");
	EXPECT_EQ(DirectoryPart("Menus/Fonts\\Title.mft"), "Menus/Fonts");
	EXPECT_EQ(DirectoryPart("Title.mft"), "");
	EXPECT_EQ(DirectoryPart("\\Title.mft"), "");
	EXPECT_EQ(StripPrefix("menu_", "MENU_Main"), std::optional<std::string>("Main"));
	EXPECT_EQ(StripPrefix("menu_", "men"), std::nullopt);
	const float colour[4] = {1.2f, 0.5f, -1.0f, 0.25f};
	// Out-of-range values clamp; 0.5 * 255 = 127.5 rounds up to 128.
	EXPECT_EQ(ColourToBytes(colour), (std::array<uint8_t, 4>{255, 128, 0, 64}));
}

} // namespace
} // namespace tarsk
