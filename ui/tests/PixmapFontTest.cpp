/*
 * Loads pixmap fonts from an in-memory file system and checks which files are accepted and what
 * they yield. A test describes a font with FontFile, the fixture stores its bytes and its pages
 * under the names the loader will ask for, and PixmapFont::Load reads them back. The refusals
 * cover versions, page formats, sizes and cut files. The last test goes through the font registry,
 * which picks the folder and creates the font by way of a factory.
 */
#include "UiTestSupport.h"

#include "FontWriter.h"
#include "../fuzz/MemoryFiles.h"
#include "ui/PixmapFont.h"

namespace tarsk::test {
namespace {

class PixmapFontTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The installed file system and this pointer are the same object, so tests can change the
		// files between loads.
		files = new MemoryFiles;
		SetFileSystem(files);
	}
	void TearDown() override { DestroyFileSystem(); }
	// Stores the font and, for the newer versions, its pages; returns whether it loads.
	bool Load(const FontFile& file, PixmapFont& font, uint8_t depth = 8)
	{
		// The font is stored under the name asked for, but its pages go by the name inside the
		// file: a font called Title needs "Title 0.tga", not "Req 0.tga".
		files->files["Fonts\\Req.mft"] = file.Bytes();
		for (std::size_t p = 0; p < file.pages.size(); ++p)
			files->files["Fonts\\" + file.name + " " + std::to_string(p) + ".tga"] =
				TgaPage(file.pages[p].first, file.pages[p].second, depth);
		return font.Load("Fonts\\", "Req", nullptr);
	}
	MemoryFiles* files = nullptr;
};

TEST_F(PixmapFontTest, VersionsAndMarkersDecideWhatLoads)
{
	struct Case {
		int16_t version;
		uint16_t marker;
		bool loads;
	};
	// Version 141 needs a marker with the high byte 0xAB, whatever the low byte: 0xAB7F loads,
	// 0xAC00 and 0 do not. The versions from 110 to 140 listed here load with a marker of 0, while
	// 109 and 142 are refused even with a good one.
	const Case cases[] = {
		{141, 0, false}, {141, 0xAB00, true}, {141, 0xAB7F, true}, {140, 0, true},  {109, 0xAB00, false},
		{142, 0xAB00, false}, {141, 0xAC00, false}, {130, 0, true}, {129, 0, true}, {111, 0, true}, {110, 0, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.version);
		FontFile file;
		file.version = c.version;
		file.marker = c.marker;
		if (c.version == 110)
			file.advances.assign(224, 1); // the oldest files always hold 224 glyphs
		PixmapFont font;
		EXPECT_EQ(Load(file, font), c.loads);
	}
}

TEST_F(PixmapFontTest, ANewerFontReadsItsMetricsMapAndTgaPages)
{
	FontFile file;
	file.pages = {{4, 2}, {2, 2}};
	// Maps the dash to glyph 2, whose advance is the 7 expected below.
	file.map.push_back({u'\x2014', 2});
	PixmapFont font;
	ASSERT_TRUE(Load(file, font));
	EXPECT_EQ(font.GetName(), "Title") << "the file's name replaces the asked one";
	EXPECT_EQ(font.Height(), 12);
	EXPECT_EQ(font.GetMargins()[2], 3);
	EXPECT_EQ(font.GetGlyphs().size(), 3u);
	EXPECT_EQ(font.CharAdvance(u'A'), 6);
	EXPECT_EQ(font.CharAdvance(u'\x2014'), 7);
	EXPECT_EQ(font.CharAdvance(u'\x3100'), 5) << "a high byte without a page maps to glyph 0";
	// The widest line counts, not the sum: AB is 6 + 7 = 13, and the A after the break is just 6.
	EXPECT_EQ(font.StringWidth(u"AB\nA"), 13);
	EXPECT_EQ(font.GetPageCount(), 2);
	EXPECT_EQ(font.GetPageWidth(1), 2);
	EXPECT_EQ(font.GetPageFormat(), 0);
	EXPECT_TRUE(font.IsScalable());
	EXPECT_TRUE(font.GetPagePixels().empty()) << "freed once the host has its pages";
}

TEST_F(PixmapFontTest, PagePixelsReachTheHostFromEitherDepth)
{
	// Pixels are released once the pages are created, so this override copies them at the one
	// moment the test can see them.
	struct Recording : PixmapFont {
		bool CreatePages() override
		{
			pages = GetPagePixels();
			return true;
		}
		std::vector<std::vector<uint8_t>> pages;
	};
	for (uint8_t depth : {8, 32}) {
		SCOPED_TRACE(depth);
		FontFile file;
		file.format = "tga32";
		Recording font;
		ASSERT_TRUE(Load(file, font, depth));
		ASSERT_EQ(font.pages.size(), 1u);
		// A page of 4 by 2 has eight pixels, and both depths must give one byte for each.
		EXPECT_EQ(font.pages[0], (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7})) << "the fourth byte at depth 32";
	}
	FontFile older;
	older.version = 129;
	older.pages = {{3, 1}};
	Recording inline_;
	// With no page file left, the pixels can come only from the font file itself.
	files->files.clear();
	files->files["Fonts\\Req.mft"] = older.Bytes();
	ASSERT_TRUE(inline_.Load("Fonts\\", "Req", nullptr)) << "older pages stand in the file";
	EXPECT_EQ(inline_.pages[0], (std::vector<uint8_t>{0, 1, 2}));
}

TEST_F(PixmapFontTest, PagesThatDoNotMatchAreRefused)
{
	struct Case {
		const char* what;
		std::string page;
	};
	const Case cases[] = {
		{"24-bit", TgaPage(4, 2, 24, 2)},
		{"colour-mapped", TgaPage(4, 2, 8, 1, 1)},
		{"run-length", TgaPage(4, 2, 8, 11)},
		{"wrong size", TgaPage(4, 3, 8)},
		{"cut short", TgaPage(4, 2, 8).substr(0, 22)},
		{"no header", ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		FontFile file;
		files->files["Fonts\\Req.mft"] = file.Bytes();
		files->files["Fonts\\Title 0.tga"] = c.page;
		PixmapFont font;
		EXPECT_FALSE(font.Load("Fonts\\", "Req", nullptr));
	}
	FontFile dxt;
	// The stored page is a good one, so the refusal comes from the format name.
	dxt.format = "DXT3";
	PixmapFont font;
	EXPECT_FALSE(Load(dxt, font));
	// The load above left a usable page behind, which has to go for the next font to fail.
	files->files.erase("Fonts\\Title 0.tga");
	FontFile missing;
	files->files["Fonts\\Req.mft"] = missing.Bytes();
	PixmapFont noPage;
	EXPECT_FALSE(noPage.Load("Fonts\\", "Req", nullptr));
}

TEST_F(PixmapFontTest, TheOldestVersionMapsCharactersFrom32)
{
	FontFile file;
	file.version = 110;
	file.advances.assign(224, 1);
	// Glyphs start at character 32, so A, which is 65, uses entry 33. Characters outside the range
	// use glyph 0: 0x1F lies below 32, and 0x100 would be entry 224, one past the last.
	file.advances[33] = 9;
	file.advances[0] = 4;
	file.pages = {{2, 2}};
	PixmapFont font;
	ASSERT_TRUE(Load(file, font));
	EXPECT_EQ(font.GetGlyphs().size(), 224u);
	EXPECT_EQ(font.CharAdvance(u'A'), 9);
	EXPECT_EQ(font.CharAdvance(u'\x1F'), 4);
	EXPECT_EQ(font.CharAdvance(u'\x100'), 4);
}

TEST_F(PixmapFontTest, HostileCountsAndSizesAreRefused)
{
	FontFile big;
	big.pages = {{1025, 1}};
	PixmapFont a;
	EXPECT_FALSE(Load(big, a));
	FontFile noPages;
	noPages.pages.clear();
	PixmapFont b;
	EXPECT_FALSE(Load(noPages, b));
	FontFile lying;
	lying.glyphCountOverride = 60000;
	PixmapFont c;
	EXPECT_FALSE(Load(lying, c)) << "more glyphs than the file holds";
	const std::string whole = FontFile{}.Bytes();
	// The cuts run from an empty file to one that lacks just its last byte. A matching "Title
	// 0.tga" is still there from the load above, so the failures come from the cut itself.
	for (std::size_t cut : {std::size_t{0}, std::size_t{5}, std::size_t{11}, std::size_t{80}, whole.size() - 1}) {
		files->files["Fonts\\Req.mft"] = whole.substr(0, cut);
		PixmapFont d;
		EXPECT_FALSE(d.Load("Fonts\\", "Req", nullptr)) << cut;
		EXPECT_TRUE(d.GetGlyphs().empty()) << "nothing half-read is kept";
	}
	PixmapFont missing;
	EXPECT_FALSE(missing.Load("Fonts\\", "Nowhere", nullptr));
}

TEST_F(PixmapFontTest, TheRegistryLoadsPixmapFontsFromItsFolder)
{
	struct PixmapFactory : FontFactory {
		Font* CreateFont(int kind) override { return kind == 0 ? new PixmapFont : nullptr; }
	};
	CreateFontRegistry(new PixmapFactory);
	GetFontRegistry()->SetFolder("Fonts\\");
	FontFile file;
	// Makes the inner name equal the asked one, so the page is looked up as "Req 0.tga".
	file.name = "Req";
	files->files["Fonts\\Req.mft"] = file.Bytes();
	files->files["Fonts\\Req 0.tga"] = TgaPage(4, 2, 8);
	Font* font = GetFontRegistry()->FindOrCreate("req", 0, nullptr);
	EXPECT_EQ(font, nullptr) << "file names match exactly even where font names do not";
	// The failed lookup for "req" must not be remembered, as names compare without case and it
	// would otherwise block this one.
	font = GetFontRegistry()->FindOrCreate("Req", 0, nullptr);
	ASSERT_NE(font, nullptr);
	EXPECT_EQ(GetFontRegistry()->FindOrCreate("REQ", 0, nullptr), font);
	// Two lookups returned this font and each handed out a reference, so two releases are due
	// before the registry is destroyed. The lookup that gave null owes none.
	font->Release();
	font->Release();
	DestroyFontRegistry();
}

} // namespace
} // namespace tarsk::test
