// Fonts: glyph look-up by page, the character map, the stored form and damaged fonts.
#include "engine/Render/Font.h"
#include "engine/Render/Texture.h"
#include "RenderTestSupport.h"

#include "core/Base/CoreGlobals.h"

#include <gtest/gtest.h>

using rendertest::Make;

namespace
{
	// Builds fonts whose glyphs carry their own page in StartU and slot in StartV, so the tests
	// can tell exactly which glyph a look-up, a character map or a saved and reloaded font
	// returns.
	UFont* FontOf(INT PerPage, INT PageCount, INT GlyphsEach)
	{
		UFont* F = Make<UFont>();
		F->GlyphsPerPage = PerPage;
		for (INT p = 0; p < PageCount; ++p)
		{
			FGlyphPage& Page = F->Pages(F->Pages.Add());
			for (INT g = 0; g < GlyphsEach; ++g)
			{
				FGlyph& G = Page.Glyphs(Page.Glyphs.Add());
				G.StartU = p;
				G.StartV = g;
				G.USize = 10 + g;
				G.VSize = 20;
			}
		}
		return F;
	}
}

TEST(Fonts, GlyphLookUp)
{
	UFont* F = FontOf(64, 4, 64);
	// 200 / 64 gives page 3, slot 8; 300 would need page 4, which is past the last.
	const FGlyph* G = F->FindGlyph(200);
	ASSERT_NE(G, nullptr);
	EXPECT_EQ(G->StartU, 3);
	EXPECT_EQ(G->StartV, 8);
	EXPECT_EQ(F->FindGlyph(300), nullptr);
	// Leaves page 1 with slots 0 to 9, so the slot has to be checked against the page's own count
	// and not against GlyphsPerPage.
	F->Pages(1).Glyphs.Remove(10, 54);
	EXPECT_EQ(F->FindGlyph(64 + 10), nullptr);
	EXPECT_NE(F->FindGlyph(64 + 9), nullptr);
	// A font without glyphs per page has no glyph instead of dividing by zero.
	F->GlyphsPerPage = 0;
	EXPECT_EQ(F->FindGlyph(5), nullptr);
}

TEST(Fonts, CharacterMapFoldsCodes)
{
	UFont* F = FontOf(256, 1, 256);
	F->bUseCharacterMap = 1;
	F->CharacterMap.Set(0x00E9, 0x0065);
	EXPECT_EQ(F->FindGlyph(0x00E9), &F->Pages(0).Glyphs(0x65));
	// With the map in use, a code it does not list becomes 32 instead of standing for itself.
	EXPECT_EQ(F->FindGlyph(0x0041), &F->Pages(0).Glyphs(32));
	F->bUseCharacterMap = 0;
	EXPECT_EQ(F->FindGlyph(0x0041), &F->Pages(0).Glyphs(0x41));
}

TEST(Fonts, StoredFormGoesRoundAndPreloadsPages)
{
	UFont* F = FontOf(128, 3, 2);
	UTexture* Page0 = Make<UTexture>();
	UTexture* Page2 = Make<UTexture>();
	F->Pages(0).Texture = Page0;
	F->Pages(2).Texture = Page2;
	F->CharacterMap.Set(0x41, 0x42);
	F->CharacterMap.Set(0x100, 0x7);
	F->bUseCharacterMap = 1;
	rendertest::FRefTable Refs;
	const TArray<BYTE> Bytes = rendertest::Save(F, Refs);
	// Starts as an error so that the check below proves Load cleared it.
	UBOOL Error = 1;
	UFont* L = rendertest::Load<UFont>(Bytes, Refs, Error);
	EXPECT_FALSE(Error);
	EXPECT_EQ(L->GlyphsPerPage, 128);
	ASSERT_EQ(L->Pages.Num(), 3);
	EXPECT_EQ(L->Pages(0).Texture, Page0);
	EXPECT_EQ(L->Pages(1).Texture, nullptr);
	EXPECT_EQ(L->Pages(2).Glyphs(1).USize, 11);
	EXPECT_EQ(L->CharacterMap.Num(), 2);
	EXPECT_EQ(L->MapCharacter(0x100), 7);
	EXPECT_TRUE(L->bUseCharacterMap);
	// A page without a texture still measures.
	L->bUseCharacterMap = 0;
	ASSERT_NE(L->FindGlyph(129), nullptr);
	EXPECT_EQ(L->FindGlyph(129)->USize, 11);
	EXPECT_EQ(L->FindGlyphTexture(129), nullptr);
	EXPECT_EQ(L->FindGlyphTexture(1), Page0);

	// Damaged counts: the font reports an error and keeps nothing it could not read.
	for (INT Cut : {1, 3, Bytes.Num() - 2})
	{
		// The cuts fall near the start and two bytes before the end, so both the first values and
		// the last ones are met incomplete.
		SCOPED_TRACE(Cut);
		TArray<BYTE> Short = Bytes;
		Short.Remove(Cut, Short.Num() - Cut);
		rendertest::Load<UFont>(Short, Refs, Error);
		EXPECT_TRUE(Error);
	}
}
