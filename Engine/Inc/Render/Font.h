// The engine's bitmap font: glyph pages (a texture each, holding a run of
// consecutive character codes) and an optional map that folds codes onto the
// codes the pages hold. The canvas measures and draws text with it.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/HashMap.h"

class UTexture;

struct FGlyph
{
	INT StartU = 0;
	INT StartV = 0;
	// USize is the advance width of measuring.
	INT USize = 0;
	INT VSize = 0;
};

struct FGlyphPage
{
	UTexture* Texture = nullptr;
	TArray<FGlyph> Glyphs;
};

class UFont : public UObject
{
	DECLARE_BASE_CLASS(UFont, UObject, 0, Engine)

	INT GlyphsPerPage;
	TArray<FGlyphPage> Pages;
	TMap<_WORD, _WORD> CharacterMap;
	UBOOL bUseCharacterMap;

	explicit UFont(EInternal X);
	~UFont() override { DestroyOnce(); }

	void Serialize(FArchive& Ar) override;

	// The code the pages are searched for (through the map when it is used;
	// an unmapped code becomes the space).
	_WORD MapCharacter(_WORD Code) const;
	// The glyph of a character, or none (which measures 0 x 0).
	const FGlyph* FindGlyph(_WORD Code) const;
	// The page a glyph lies on, or none.
	UTexture* FindGlyphTexture(_WORD Code) const;
};
