/*
 * Stores a bitmap font as pages of glyph rectangles, each page with its own texture, and looks
 * glyphs up by character code. A code first goes through the optional character map, then is
 * divided by GlyphsPerPage to give a page and a place on it. Loading replaces the old tables and
 * marks the archive as failed on a bad count. Saving writes the same fields in the same order, so
 * both halves of Serialize must change together.
 */
#include "engine/Render/Font.h"
#include "engine/Render/Texture.h"

#include "core/Base/CompactIndex.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UFont)

namespace
{
	const UBOOL InstalledFont = appInstallStaticClassAccessor(TEXT("UFont"), &UFont::StaticClass);

	enum { GLYPH_STORED_BYTES = 16 };
	const _WORD SpaceCode = 32;

	void RefuseFont(FArchive& Ar, UFont* Font, const TCHAR* What)
	{
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Font %s: %s refused"), Font->GetName(), What);
		Ar.SetError();
	}
}

UFont::UFont(EInternal X) : UObject(X)
{
}

void UFont::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	if (Ar.IsLoading())
	{
		Pages.Empty();
		CharacterMap.Empty();
		INT PageCount = 0;
		Ar << AR_INDEX(PageCount);
		// A page is at least its reference and its glyph count.
		if (!Ar.CheckLoadCount(PageCount, 2, sizeof(FGlyphPage)))
			return RefuseFont(Ar, this, TEXT("page count"));
		Pages.Empty(PageCount);
		for (INT p = 0; p < PageCount && !Ar.IsError(); ++p)
		{
			FGlyphPage& Page = Pages(Pages.Add());
			Ar << Page.Texture;
			INT GlyphCount = 0;
			Ar << AR_INDEX(GlyphCount);
			if (!Ar.CheckLoadCount(GlyphCount, GLYPH_STORED_BYTES, sizeof(FGlyph)))
				return RefuseFont(Ar, this, TEXT("glyph count"));
			Page.Glyphs.Empty(GlyphCount);
			for (INT g = 0; g < GlyphCount; ++g)
			{
				FGlyph& G = Page.Glyphs(Page.Glyphs.Add());
				Ar << G.StartU << G.StartV << G.USize << G.VSize;
			}
		}
		Ar << GlyphsPerPage;
		// The page loop ends quietly on an archive error, so it is reported here, before
		// GlyphsPerPage is used.
		if (Ar.IsError()) return RefuseFont(Ar, this, TEXT("page table"));
		if (GlyphsPerPage < 0) return RefuseFont(Ar, this, TEXT("negative glyphs per page"));

		// Without lazy loading, the mips of pages that begin below code 256 are loaded now. With
		// 100 glyphs per page those are pages 0, 1 and 2; the 64-bit product cannot overflow.
		if (!GLazyLoading && GlyphsPerPage >= 1)
			for (INT p = 0; p < Pages.Num() && static_cast<SQWORD>(p) * GlyphsPerPage < 256; ++p)
				if (UTexture* T = Pages(p).Texture)
					for (INT m = 0; m < T->Mips.Num(); ++m) T->Mips(m).Data.Load();

		INT PairCount = 0;
		Ar << AR_INDEX(PairCount);
		if (!Ar.CheckLoadCount(PairCount, 4, 12)) return RefuseFont(Ar, this, TEXT("character map"));
		for (INT i = 0; i < PairCount && !Ar.IsError(); ++i)
		{
			_WORD Key = 0, Value = 0;
			Ar << Key << Value;
			CharacterMap.Set(Key, Value);
		}
		Ar << bUseCharacterMap;
		if (Ar.IsError()) RefuseFont(Ar, this, TEXT("character map"));
		return;
	}

	INT PageCount = Pages.Num();
	Ar << AR_INDEX(PageCount);
	for (INT p = 0; p < Pages.Num(); ++p)
	{
		FGlyphPage& Page = Pages(p);
		Ar << Page.Texture;
		INT GlyphCount = Page.Glyphs.Num();
		Ar << AR_INDEX(GlyphCount);
		for (INT g = 0; g < Page.Glyphs.Num(); ++g)
		{
			FGlyph& G = Page.Glyphs(g);
			Ar << G.StartU << G.StartV << G.USize << G.VSize;
		}
	}
	Ar << GlyphsPerPage;
	INT PairCount = CharacterMap.Num();
	Ar << AR_INDEX(PairCount);
	for (TMap<_WORD, _WORD>::TIterator It(CharacterMap); It; ++It)
		Ar << It.Key() << It.Value();
	Ar << bUseCharacterMap;
}

_WORD UFont::MapCharacter(_WORD Code) const
{
	if (!bUseCharacterMap) return Code;
	const _WORD* Mapped = CharacterMap.Find(Code);
	// An unmapped code becomes a space, which is not itself looked up in the map.
	return Mapped ? *Mapped : SpaceCode;
}

const FGlyph* UFont::FindGlyph(_WORD Code) const
{
	// A stored zero is accepted on loading, so it must be caught here before the division.
	if (GlyphsPerPage <= 0) return nullptr;
	const _WORD C = MapCharacter(Code);
	// With 128 glyphs per page, code 300 is glyph 44 of page 2.
	const INT Page = C / GlyphsPerPage, Index = C % GlyphsPerPage;
	if (Page >= Pages.Num() || Index >= Pages(Page).Glyphs.Num()) return nullptr;
	return &Pages(Page).Glyphs(Index);
}

UTexture* UFont::FindGlyphTexture(_WORD Code) const
{
	// FindGlyph has already ruled out a zero divisor and a page beyond the table.
	if (!FindGlyph(Code)) return nullptr;
	return Pages(MapCharacter(Code) / GlyphsPerPage).Texture;
}
