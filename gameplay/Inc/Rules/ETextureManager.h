// UETextureManager: the table of named sub-images the HUD and the menus draw
// from. Script fills it; the canvas draws its entries by index, and its solid
// entry fills the canvas's rectangles.
#pragma once

#include "core/Base/Strings.h"
#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"

class UCanvas;
class UMaterial;

struct FTextureEntry
{
	FString Name;
	UMaterial* Texture = nullptr;
	FLOAT U = 0.0f, V = 0.0f, UL = 0.0f, VL = 0.0f;
};

class UETextureManager : public UObject
{
	DECLARE_CLASS(UETextureManager, UObject, 0, Tessera)
	void StaticConstructor();

	TArray<FTextureEntry> Entries;
	// The entry whose top-left texel the canvas stretches over a filled rectangle.
	INT SolidEntry = -1;

	// An index past the end is no entry, as a negative one is.
	const FTextureEntry* EntryAt(INT Index) const { return Index >= 0 && Index < Entries.Num() ? &Entries(Index) : nullptr; }
	// Draws entry Index at the canvas's pen, the texel rectangle shifted by the offsets;
	// the index comes back unchanged (a negative one draws nothing).
	INT DrawEntry(UCanvas* Canvas, INT Index, FLOAT XL, FLOAT YL, FLOAT OffsetU, FLOAT OffsetV, FLOAT UL, FLOAT VL) const;
	// Where a filled rectangle takes its colour from: the solid entry's material and texel.
	const FTextureEntry* SolidFill() const { return EntryAt(SolidEntry); }
};
