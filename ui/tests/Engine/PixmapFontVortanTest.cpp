// The engine's bitmap font: glyph pages as white engine textures with the
// coverage as alpha, glyph quads placed from the pen and the glyph metrics,
// bold, italic, tracking and space widths, the wide-window variants, and
// glyphs that name pages the font does not have.
#include "BridgeTestSupport.h"

#include "FontWriter.h"
#include "ui/Engine/EngineDrawTarget.h"
#include "ui/Engine/PixmapFontVortan.h"
#include "ui/KeyStates.h"
#include "ui/PixmapFontBuilder.h"
#include "ui/ShapeInstances.h"
#include "ui/TextDecorator.h"
#include "ui/TextLayout.h"

#include <fstream>

namespace tarsk::test {
namespace {

class PixmapFontVortanTest : public BridgeFixture {
protected:
	// The separator is added after the directory is made, because Write and Load's callee take the
	// folder as a prefix that file names are appended to directly.
	void SetUp() override
	{
		BridgeFixture::SetUp();
		folder = env.Dir / "Fonts";
		std::filesystem::create_directories(folder);
		folder += "/";
	}
	// A font of that name whose glyph 1 is 'A' (advance 6), 2 is 'B' (7) and 3 the space (4).
	void Write(const std::string& name, std::vector<std::pair<uint16_t, uint16_t>> pages = {{4, 2}}, std::vector<float> uStarts = {})
	{
		// Advances are indexed by glyph, so glyph 0, which has no code of its own, gets 5. Each
		// page becomes a file named after the font, a space and the page index, as in "Body
		// 0.tga".
		FontFile font;
		font.name = name;
		font.advances = {5, 6, 7, 4};
		font.map = {{u'A', 1}, {u'B', 2}, {u' ', 3}};
		font.pages = pages;
		font.uStarts = std::move(uStarts);
		std::ofstream(folder + name + ".mft", std::ios::binary) << font.Bytes();
		for (std::size_t i = 0; i < pages.size(); ++i)
			std::ofstream(folder + name + " " + std::to_string(i) + ".tga", std::ios::binary)
			    << TgaPage(pages[i].first, pages[i].second, 8);
	}
	// A failed load is reported with EXPECT, since ASSERT cannot be used in a function that
	// returns a value. The font is kept in the list either way, so TearDown frees it and callers
	// must not.
	PixmapFontVortan* Load(const std::string& name)
	{
		auto* font = new PixmapFontVortan;
		EXPECT_TRUE(font->Load(folder, name, nullptr));
		fonts.push_back(font);
		return font;
	}
	// The fonts go first, while what the base fixture set up still exists; their page textures are
	// engine objects.
	void TearDown() override
	{
		for (PixmapFontVortan* font : fonts)
			delete font;
		BridgeFixture::TearDown();
	}
	// Joins the quads of all runs in drawing order. The run boundaries and materials are lost, so
	// tests that care about those read sink.runs.
	std::vector<V2_quad> Quads() const
	{
		std::vector<V2_quad> all;
		for (const auto& run : sink.runs)
			all.insert(all.end(), run.quads.begin(), run.quads.end());
		return all;
	}
	std::string folder;
	std::vector<PixmapFontVortan*> fonts;
};

TEST_F(PixmapFontVortanTest, GlyphPagesBecomeWhiteTexturesWithTheCoverageAsAlpha)
{
	Write("Body", {{4, 2}, {2, 2}});
	PixmapFontVortan* font = Load("Body");
	UTexture* first = font->GetPageTexture(0);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(font->GetPageTexture(1), nullptr);
	EXPECT_EQ(font->GetPageTexture(2), nullptr);
	EXPECT_EQ(enginetest::Narrow(first->GetName()), "Body -0-");
	EXPECT_EQ(enginetest::Narrow(font->GetPageTexture(1)->GetName()), "Body -1-");
	EXPECT_EQ(first->Format, TEXFMT_RGBA8);
	EXPECT_EQ(first->USize, 4);
	EXPECT_EQ(first->VSize, 2);
	EXPECT_NE(first->TextureFlags & TF_AlphaBlended, 0u);
	ASSERT_EQ(first->Mips.Num(), 1);
	// Four bytes per pixel, with alpha last: pixel 5 has 255 in bytes 20 to 22 and its coverage,
	// 5, in byte 23.
	const TArray<BYTE>& bytes = first->Mips(0).Data.Bytes;
	ASSERT_EQ(bytes.Num(), 4 * 2 * 4);
	for (INT j = 0; j < 8; ++j) {
		SCOPED_TRACE(j);
		EXPECT_EQ(bytes(4 * j), 255);
		EXPECT_EQ(bytes(4 * j + 1), 255);
		EXPECT_EQ(bytes(4 * j + 2), 255);
		EXPECT_EQ(bytes(4 * j + 3), j) << "the test page's pixel j has coverage j";
	}
}

TEST_F(PixmapFontVortanTest, GlyphQuadsFollowThePenAndTheGlyphMetrics)
{
	Write("Body");
	PixmapFontVortan* font = Load("Body");
	TextParams params;
	params.scale = 2.0f;
	params.colour = 0xFF00FF00u;
	params.tracking = 1.0f;
	const std::u16string text = u"AB";
	font->DrawText(text.data(), 2, 10.0f, 100.0f, params, 0.0f);
	const std::vector<V2_quad> quads = Quads();
	ASSERT_EQ(quads.size(), 2u);
	// Glyphs are 8 x 10 texels, 0 left and -1 top of the pen; a half texel of
	// border each side. 'A' spans x 9..27 and, from the top, y 381..403.
	const struct {
		// For 'A' the pen is at x 10 and scale 2: left is 10 - 0.5 * 2 = 9 and right 10 + 8.5 * 2
		// = 27. The pen's y counts from the bottom, so the top is 480 - (100 - 0.5 * 2) = 381. 'B'
		// lies 13 further on, the advance 6 * 2 plus a tracking of 1 that is not scaled.
		float left, right, top, bottom;
	} expected[] = {{9.0f, 27.0f, 381.0f, 403.0f}, {9.0f + 13.0f, 27.0f + 13.0f, 381.0f, 403.0f}};
	for (int i = 0; i < 2; ++i) {
		SCOPED_TRACE(i);
		const V2_quad& q = quads[static_cast<std::size_t>(i)];
		const auto& e = expected[i];
		EXPECT_FLOAT_EQ(q.width, e.right - e.left);
		EXPECT_FLOAT_EQ(q.height, e.bottom - e.top);
		// The centre is half the sum of the edges, and 640 reference pixels span -1 to 1, so the
		// two factors of two cancel. 'A' gives 36 / 640 - 1 = -0.94375. Vertically the sign flips,
		// because clip space points up.
		EXPECT_FLOAT_EQ(q.centreX, (e.left + e.right) / 640.0f - 1.0f);
		EXPECT_FLOAT_EQ(q.centreY, 1.0f - (e.top + e.bottom) / 480.0f);
		EXPECT_NEAR(q.colour[1], 1.0f, 1e-6);
		EXPECT_EQ(q.colour[0], 0.0f);
	}
	// Both glyphs use the same page, yet they are not merged into one run.
	ASSERT_EQ(sink.runs.size(), 2u) << "one draw per glyph";
	EXPECT_EQ(sink.runs[0].material.texture, font->GetPageTexture(0));
	EXPECT_EQ(sink.runs[0].material.blend, GUI_BLEND_NORMAL);
	EXPECT_EQ(sink.runs[0].material.transform[1], 0.0f);
}

TEST_F(PixmapFontVortanTest, BoldItalicAndSpaceWidths)
{
	Write("Body");
	PixmapFontVortan* font = Load("Body");
	// One reference pixel in clip units: the width of 2 from edge to edge divided by 640, or
	// 0.003125.
	const float sx = 2.0f / 640.0f;
	TextParams params;
	params.scale = 3.0f;
	params.bold = true;
	params.italic = true;
	font->DrawText(u"A", 1, 0.0f, 50.0f, params, 0.0f);
	ASSERT_EQ(sink.runs.size(), 1u);
	ASSERT_EQ(sink.runs[0].quads.size(), 2u) << "bold draws the glyph twice";
	EXPECT_NEAR(sink.runs[0].quads[1].centreX - sink.runs[0].quads[0].centreX, 3.0f * sx, 1e-6) << "one scale unit apart";
	EXPECT_FLOAT_EQ(sink.runs[0].quads[1].width, sink.runs[0].quads[0].width);
	EXPECT_FLOAT_EQ(sink.runs[0].material.transform[1], 3.0f * 0.25f * sx) << "italic shears by a quarter of the scale";

	// The glyph after a space lies the extra width further on.
	const auto thirdGlyphX = [&](float extra) {
		// Taking the last run gives the second 'A' whether or not the space draws anything.
		// Subtracting two such positions cancels the advances and leaves just the extra space
		// width.
		sink.runs.clear();
		font->DrawText(u"A A", 3, 0.0f, 50.0f, TextParams{}, extra);
		return sink.runs.back().quads[0].centreX;
	};
	EXPECT_NEAR(thirdGlyphX(3.0f) - thirdGlyphX(0.0f), 3.0f * sx, 1e-6);

	// 'A' and 'B' make 6 + 7 = 13, and the 'A' after the control code adds nothing. The literal is
	// split because a hex escape takes all hex digits that follow: written together, \x01A would
	// be one character.
	EXPECT_EQ(font->StringWidth(u"AB\x01" u"A"), 13) << "the width stops at the first control code";
	EXPECT_EQ(font->CharAdvance(u'Z'), 5) << "an unmapped code is glyph 0";
}

TEST_F(PixmapFontVortanTest, AnInvisibleTextDrawsNothingButStillFlushesTheImages)
{
	Write("Body");
	PixmapFontVortan* font = Load("Body");
	SizedMaterial material(MakeTexture(8, 8), 0, 8, 0, 8, 8, 8);
	ImageKeyState image;
	image.rect = {0, 10, 0, 10};
	BeginDrawFrame();
	GetQuadBatch().AddImage(image, material, 0, &sink);
	// The image is still waiting in the batch here, so the run seen later can only come from the
	// DrawText call.
	EXPECT_TRUE(sink.runs.empty());
	TextParams params;
	// The top byte is the alpha. At zero no glyph is drawn, but the flush must not depend on it,
	// or images queued before the text would be held back.
	params.colour = 0x00FFFFFFu;
	font->DrawText(u"AB", 2, 0.0f, 50.0f, params, 0.0f);
	ASSERT_EQ(sink.runs.size(), 1u) << "the images went out first";
	EXPECT_EQ(sink.runs[0].material.texture, material.GetTexture());
}

TEST_F(PixmapFontVortanTest, AGlyphIsDrawnFromThePageItsUStartNamesAndNeverPastThePages)
{
	// Glyph 1 ('A') on page 2 at u 0.25; glyph 2 ('B') names page 5 of three.
	Write("Paged", {{2, 2}, {2, 2}, {2, 2}}, {0.0f, 2.25f, 5.0f});
	// The whole part of a glyph's uStart selects the page and the fraction is the position within
	// it, so 2.25 means u 0.25 on page 2. With three pages the valid indices are 0 to 2.
	PixmapFontVortan* font = Load("Paged");
	font->DrawText(u"AB", 2, 0.0f, 50.0f, TextParams{}, 0.0f);
	ASSERT_EQ(sink.runs.size(), 1u) << "the glyph of a missing page is skipped";
	EXPECT_EQ(sink.runs[0].material.texture, font->GetPageTexture(2));
	EXPECT_FLOAT_EQ(sink.runs[0].quads[0].uStart, 0.25f) << "within its page";
}

TEST_F(PixmapFontVortanTest, WideWindowsDrawWithTheLargerVariants)
{
	for (const char* name : {"Halden Regular 20", "Halden Regular 32", "Halden Regular 48", "Plain 10"})
		Write(name);
	// The name is spelled in another case than the files, and the variants must still be found
	// from it.
	PixmapFontVortan* halden = Load("halden REGULAR 20");
	PixmapFontVortan* plain = Load("Plain 10");
	ASSERT_NE(halden->GetMedium(), nullptr) << "the variants are found whatever the case";
	ASSERT_NE(halden->GetLarge(), nullptr);
	EXPECT_EQ(halden->GetMedium()->GetName(), "Halden Regular 32");
	EXPECT_EQ(halden->GetLarge()->GetName(), "Halden Regular 48");
	EXPECT_EQ(plain->GetMedium(), nullptr);

	const struct {
		// The rows sit on both sides of each limit: 799 still draws with the font itself, 800 to
		// 1279 with the medium variant, and 1280 upwards with the large one.
		int width;
		const PixmapFontVortan* font;
	} cases[] = {{640, halden}, {799, halden}, {800, halden->GetMedium()}, {1024, halden->GetMedium()},
	    {1279, halden->GetMedium()}, {1280, halden->GetLarge()}, {1920, halden->GetLarge()}};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.width);
		// The width changes after loading, so the variant has to be chosen at each draw. The page
		// texture tells which font was used, as each font has its own.
		viewport->SizeX = c.width;
		sink.runs.clear();
		halden->DrawText(u"A", 1, 0.0f, 50.0f, TextParams{}, 0.0f);
		ASSERT_EQ(sink.runs.size(), 1u);
		EXPECT_EQ(sink.runs[0].material.texture, c.font->GetPageTexture(0));
	}
	viewport->SizeX = 1920;
	sink.runs.clear();
	plain->DrawText(u"A", 1, 0.0f, 50.0f, TextParams{}, 0.0f);
	ASSERT_EQ(sink.runs.size(), 1u);
	EXPECT_EQ(sink.runs[0].material.texture, plain->GetPageTexture(0)) << "a font without variants is itself";
}

TEST_F(PixmapFontVortanTest, TheDeviceGetsEachGlyphsDotsWhereItsQuadLooks)
{
	// The game's own font pages are not powers of two wide or high (224 x 54
	// and wider): what the device is given must still hold each glyph's dots
	// at the texture coordinates its quad samples.
	const struct {
		// 'Q' and '7' are not symmetric, so a page that reached the device mirrored or upside down
		// would show, which 'A' alone would not reveal from left to right.
		char16_t code;
		const char* rows[7];
	} art[] = {
	    {u'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
	    {u'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
	    {u'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
	};
	for (const int scale : {1, 2, 3, 5}) {
		SCOPED_TRACE(scale);
		const std::string name = "Built " + std::to_string(scale);
		const BuiltFont built = BuildPixmapFont(name, scale);
		std::ofstream(folder + name + ".mft", std::ios::binary) << built.fontFile;
		std::ofstream(folder + name + " 0.tga", std::ios::binary) << built.pageFiles.at(0);
		PixmapFontVortan* font = Load(name);
		UTexture* page = font->GetPageTexture(0);
		ASSERT_NE(page, nullptr);
		// Read from the device's copy and not from the texture's own mip, because a change of size
		// on the way to the device is what could move the dots.
		FDeviceTexture* device = page->DeviceTexture ? page->DeviceTexture->GetTexture() : nullptr;
		ASSERT_NE(device, nullptr);
		const INT width = device->GetWidth(), height = device->GetHeight();
		std::vector<BYTE> texels(static_cast<std::size_t>(4 * width * height), 0);
		device->GetTextureData(0, texels.data(), 4 * width, TEXFMT_RGBA8, 0);
		for (const auto& glyph : art) {
			SCOPED_TRACE(static_cast<char>(glyph.code));
			sink.runs.clear();
			font->DrawText(&glyph.code, 1, 0.0f, 50.0f, TextParams{}, 0.0f);
			ASSERT_EQ(sink.runs.size(), 1u);
			const V2_quad& q = sink.runs[0].quads.at(0);
			std::string seen;
			for (int r = 0; r < 7; ++r) {
				for (int c = 0; c < 5; ++c) {
					// Samples the centre of each cell in a grid 5 wide and 7 high laid over the
					// quad. Column 0 is taken at a tenth of the quad's width, well away from the
					// edges.
					const float u = q.uStart + (c + 0.5f) / 5.0f * (q.uEnd - q.uStart);
					const float v = q.vStart + (r + 0.5f) / 7.0f * (q.vEnd - q.vStart);
					const int x = static_cast<int>(u * static_cast<float>(width)), y = static_cast<int>(v * static_cast<float>(height));
					ASSERT_TRUE(x >= 0 && x < width && y >= 0 && y < height) << x << ", " << y;
					// The offset of 3 picks the alpha byte, where the glyph's coverage is. Half
					// coverage or more counts as a dot.
					seen += texels[static_cast<std::size_t>(4 * (y * width + x) + 3)] > 127 ? '#' : '.';
				}
				// The row breaks make a mismatch print as two small pictures.
				seen += '\n';
			}
			std::string expected;
			for (const char* row : glyph.rows)
				expected += std::string(row) + '\n';
			EXPECT_EQ(seen, expected);
		}
	}
}

TEST_F(PixmapFontVortanTest, AVariantThatDoesNotLoadIsLeftOut)
{
	Write("Monoline Regular 13");
	Write("Monoline Regular 36");
	PixmapFontVortan* font = Load("Monoline Regular 13");
	// No file of the medium size was written, so the slot stays null while the large one is still
	// looked for and found.
	EXPECT_EQ(font->GetMedium(), nullptr);
	ASSERT_NE(font->GetLarge(), nullptr);
	// A width in the medium range, where the missing variant must give way to the font itself and
	// not to the large variant that did load.
	viewport->SizeX = 1024;
	font->DrawText(u"A", 1, 0.0f, 50.0f, TextParams{}, 0.0f);
	ASSERT_EQ(sink.runs.size(), 1u);
	EXPECT_EQ(sink.runs[0].material.texture, font->GetPageTexture(0));
}

} // namespace
} // namespace tarsk::test

namespace tarsk::test {
namespace {

TEST_F(PixmapFontVortanTest, EachPieceDrawsInItsOwnStyleAndAnUnderlinedOneGetsALineUnderItsGlyphs)
{
	Write("Body");
	TextInstance text;
	PixmapFontVortan* font = Load("Body");
	text.font = font;
	const struct {
		// The line starts at the pen and ends with the last glyph, without the spacing after it:
		// 10 + 6 * 2 + 1 + 7 * 2 = 37. At scale 0.5 that is 10 + 3 + 1 + 3.5 = 17.5. Its top is at
		// 480 - 100 = 380, and its thickness is the scale but at least 1.
		const char* name;
		float scale;
		uint32_t colour;
		uint8_t style;
		// Expected underline in reference pixels from the top; none when right is 0.
		float left, right, top, bottom;
		// Two letters give two quads, four when bold doubles them, and none when the alpha is
		// zero.
		std::size_t glyphQuads;
	} cases[] = {
		// 'A' and 'B' advance 6 and 7 font pixels, a pixel of spacing after each.
		{"an underlined piece", 2.0f, 0xFF00FF00u, TextDrawInfo::kUnderlined, 10.0f, 37.0f, 380.0f, 382.0f, 2},
		{"a plain piece has no line", 2.0f, 0xFF00FF00u, 0, 0.0f, 0.0f, 0.0f, 0.0f, 2},
		{"the line is a pixel thick at least", 0.5f, 0xFF00FF00u, TextDrawInfo::kUnderlined, 10.0f, 17.5f, 380.0f, 381.0f, 2},
		{"bold underlined text keeps its doubled glyphs", 2.0f, 0xFF0000FFu, TextDrawInfo::kUnderlined | TextDrawInfo::kBold,
		 10.0f, 37.0f, 380.0f, 382.0f, 4},
		{"an invisible piece draws no line", 2.0f, 0x0000FF00u, TextDrawInfo::kUnderlined, 0.0f, 0.0f, 0.0f, 0.0f, 0},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		sink.runs.clear();
		TextLayout layout;
		// Built a character at a time: g++ 12 misreads a copied literal as out of bounds.
		layout.text.push_back(u'A');
		layout.text.push_back(u'B');
		TextPiece piece;
		piece.length = 2;
		piece.x = 10.0f;
		piece.y = 100.0f;
		piece.info.scale = c.scale;
		piece.info.colour = c.colour;
		piece.info.letterSpacing = 1.0f;
		piece.info.style = c.style;
		layout.pieces.push_back(piece);
		GetEngineDrawTarget().DrawText(text, text.ownKeyState, layout);
		std::size_t glyphs = 0;
		std::vector<V2_quad> lines;
		for (const auto& run : sink.runs) {
			// Glyphs and underline are told apart by texture: the line is not drawn from the
			// font's page.
			if (run.material.texture == font->GetPageTexture(0)) {
				glyphs += run.quads.size();
				for (const V2_quad& q : run.quads)
					EXPECT_NEAR(q.colour[0], (c.colour & 0xFF) / 255.0f, 1e-6) << "the piece's own colour";
			} else {
				lines.insert(lines.end(), run.quads.begin(), run.quads.end());
			}
		}
		EXPECT_EQ(glyphs, c.glyphQuads);
		// A right edge of 0 marks the rows that expect no line, the plain and the invisible one.
		if (c.right == 0.0f) {
			EXPECT_TRUE(lines.empty());
			continue;
		}
		// One quad runs under the whole piece, across the gap between the letters, and bold does
		// not double it.
		ASSERT_EQ(lines.size(), 1u);
		const V2_quad& q = lines[0];
		EXPECT_FLOAT_EQ(q.width, c.right - c.left);
		EXPECT_FLOAT_EQ(q.height, c.bottom - c.top);
		EXPECT_FLOAT_EQ(q.centreX, (c.left + c.right) / 640.0f - 1.0f);
		EXPECT_FLOAT_EQ(q.centreY, 1.0f - (c.top + c.bottom) / 480.0f);
		EXPECT_NEAR(q.colour[0], (c.colour & 0xFF) / 255.0f, 1e-6);
	}
}

} // namespace
} // namespace tarsk::test
