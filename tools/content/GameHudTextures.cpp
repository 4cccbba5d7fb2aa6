#include "GameHudTextures.h"

#include "MapLighting.h"

#include "core/Math/Color.h"
#include "engine/Render/Texture.h"
#include "gameplay/Rules/ETextureManager.h"

namespace
{
	// White in the solid patch, a ring with a cross in the crosshair's square, a filled diamond in the marker's; clear elsewhere.
	FColor SheetTexel(INT X, INT Y, INT, INT)
	{
		const FColor White(255, 255, 255, 255), Clear(0, 0, 0, 0);
		if (X < 8 && Y < 8) return White;
		if (X >= 16 && Y < 16)
		{
			const INT DX = 2 * (X - 16) - 15, DY = 2 * Y - 15;
			const INT R2 = DX * DX + DY * DY;
			return (R2 >= 100 && R2 <= 196) || DX == -1 || DX == 1 || DY == -1 || DY == 1 ? White : Clear;
		}
		if (X < 16 && Y >= 16)
		{
			const INT DX = 2 * X - 15, DY = 2 * (Y - 16) - 15;
			return (DX < 0 ? -DX : DX) + (DY < 0 ? -DY : DY) <= 14 ? FColor(255, 200, 40, 255) : Clear;
		}
		return Clear;
	}
}

bool appMakeHudTextureManager(UObject* Package, FString& Error)
{
	UTexture* Sheet = Package ? appMakeMapTextureFrom(Package, TEXT("HudSheet"), HudSheet::Size, &SheetTexel, 0) : nullptr;
	UETextureManager* Manager = Sheet ? ConstructObject<UETextureManager>(UETextureManager::StaticClass(), Package, FName(HUD_TEXTURE_MANAGER)) : nullptr;
	if (!Manager)
	{
		Error = TEXT("the HUD's texture table could not be made");
		return false;
	}
	// Kept in the package although nothing in it names the table: the HUD finds it by its name.
	Manager->SetFlags(OF_Standalone);
	for (const HudSheet::FRect& R : HudSheet::Entries)
	{
		FTextureEntry Entry;
		Entry.Name = R.Name;
		Entry.Texture = Sheet;
		Entry.U = R.U;
		Entry.V = R.V;
		Entry.UL = R.UL;
		Entry.VL = R.VL;
		Manager->Entries.AddItem(Entry);
	}
	Manager->SolidEntry = HudSheet::SolidEntry;
	return true;
}
