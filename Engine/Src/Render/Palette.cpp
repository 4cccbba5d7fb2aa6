/*
 * Stores colour palettes, builds grey ones and finds the entry nearest to a colour.
 * ReplaceWithExisting folds a new palette into an equal one under the same outer, so its caller
 * must go on with the returned pointer.
 */
#include "engine/Render/Palette.h"

#include "engine/Render/RawColorStream.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"

#include <cstring>

IMPLEMENT_CLASS(UPalette)

namespace
{
	const UBOOL InstalledPalette = appInstallStaticClassAccessor(TEXT("UPalette"), &UPalette::StaticClass);

	// Palettes match on their first 256 colours; shorter ones only a palette of the same count.
	UBOOL SameColors(const TArray<FColor>& A, const TArray<FColor>& B)
	{
		const INT Compared = 256;
		// Palettes of 256 and 300 colours can match, as the rest is ignored; 16 and 17 cannot.
		if ((A.Num() < Compared || B.Num() < Compared) && A.Num() != B.Num()) return 0;
		const INT Count = A.Num() < Compared ? A.Num() : Compared;
		for (INT i = 0; i < Count; ++i)
			if (A(i).DWColor() != B(i).DWColor()) return 0;
		return 1;
	}
}

UPalette::UPalette(EInternal X) : UObject(X)
{
	Colors.Empty();
	// A palette lives only as long as something refers to it.
	ClearFlags(OF_Standalone);
}

void UPalette::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	appSerializeColorArray(Ar, Colors);
}

UPalette* UPalette::ReplaceWithExisting()
{
	for (INT i = 0; i < GObjectTable.Num(); ++i)
	{
		UPalette* Other = Cast<UPalette>(GObjectTable(i));
		if (!Other || Other == this || Other->GetOuter() != GetOuter() || (Other->GetFlags() & OF_Destroyed)) continue;
		if (SameColors(Colors, Other->Colors))
		{
			// This object is gone after the delete, so nothing below may touch a member.
			delete this;
			return Other;
		}
	}
	return this;
}

UPalette* UPalette::MakeGreyPalette(UObject* Outer, INT Entries)
{
	UPalette* P = ::ConstructObject<UPalette>(UPalette::StaticClass(), Outer);
	if (!P) return nullptr;
	// The division rounds down: 16 entries step by 16 and end at grey 240, 3 step by 85 and end at
	// 170.
	const INT Step = Entries > 0 ? 256 / Entries : 1;
	for (INT i = 0; i < Entries; ++i)
	{
		const BYTE Grey = static_cast<BYTE>(i * Step);
		P->Colors.AddItem(FColor(Grey, Grey, Grey, 0));
	}
	return P;
}

// Green weighs 8, red 4 and blue 1 in the squared distance. Ties keep the lowest index, and a
// First past the end comes back unchanged.
INT UPalette::BestMatch(FColor Color, INT First) const
{
	if (First < 0) First = 0;
	INT Best = First, BestDistance = 0x7FFFFFFF;
	for (INT i = First; i < Colors.Num(); ++i)
	{
		const INT DG = INT(Colors(i).G) - Color.G;
		const INT GreenPart = 8 * DG * DG;
		if (GreenPart >= BestDistance) continue;
		const INT DB = INT(Colors(i).B) - Color.B, DR = INT(Colors(i).R) - Color.R;
		const INT Distance = DB * DB + 4 * DR * DR + GreenPart;
		if (Distance < BestDistance)
		{
			BestDistance = Distance;
			Best = i;
		}
	}
	return Best;
}
