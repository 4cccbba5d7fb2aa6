// The colour table of the palette formats (256 entries for 8-bit, 16 for 4-bit),
// shared by textures of one package whose tables are identical.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/DynamicArray.h"
#include "core/Math/Color.h"

class UPalette : public UObject
{
	DECLARE_BASE_CLASS(UPalette, UObject, 0x40, Engine)

	TArray<FColor> Colors;

	explicit UPalette(EInternal X);
	~UPalette() override { DestroyOnce(); }

	// Count, then red, green, blue, alpha per entry.
	void Serialize(FArchive& Ar) override;
	// An identical palette of the same outer in place of this one (this one is
	// then destroyed), else this palette.
	UPalette* ReplaceWithExisting();
	// The grey default palettes of textures loaded without one: 256 entries of
	// grey i, or 16 of grey i x 16, alpha 0.
	static UPalette* MakeGreyPalette(UObject* Outer, INT Entries);
	// The entry from First on nearest to Color, blue counting once, red four
	// and green eight times; the first of equal distances, First when there
	// is no entry from First on.
	INT BestMatch(FColor Color, INT First) const;
};
