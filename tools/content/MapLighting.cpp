// Textures are drawn in code: a small pattern with a little deterministic
// grain, so that the same run always gives the same texels.
#include "MapLighting.h"
#include "MapScreenEffects.h"
#include "MapLayout.h"

#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Light.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LeafLightLists.h"
#include "engine/World/Poly.h"
#include "engine/Render/Texture.h"
#include "engine/World/Model.h"
#include "core/Object/UnObject.h"

#include <algorithm>

namespace
{
	enum EMapPattern { PATTERN_Bricks, PATTERN_Tiles, PATTERN_Panels, PATTERN_White };
	enum { ENGINETEX_FogLookup = 8 };

	// A fixed hash of the texel: grain that never varies between runs.
	INT Grain(INT X, INT Y, INT Seed)
	{
		DWORD H = static_cast<DWORD>(X) * 73856093u ^ static_cast<DWORD>(Y) * 19349663u ^ static_cast<DWORD>(Seed) * 83492791u;
		H ^= H >> 13;
		H *= 0x5bd1e995u;
		H ^= H >> 15;
		return static_cast<INT>(H & 15u) - 8;
	}

	FColor PatternTexel(INT Pattern, INT X, INT Y, INT Size)
	{
		// The level's default picture: a material without one draws its own colour.
		if (Pattern == PATTERN_White) return FColor(255, 255, 255, 255);
		const INT Unit = std::max(Size / 8, 1);
		INT R = 0, G = 0, B = 0;
		switch (Pattern)
		{
		case PATTERN_Bricks:
		{
			// Rows of bricks two units long, every other row shifted by one unit.
			const INT Row = Y / Unit;
			const INT Shifted = X + (Row & 1) * Unit;
			const UBOOL Mortar = (Y % Unit) < 2 || (Shifted % (2 * Unit)) < 2;
			R = Mortar ? 150 : 160 + ((Row * 37 + Shifted / (2 * Unit) * 11) % 5) * 6;
			G = Mortar ? 145 : 82;
			B = Mortar ? 135 : 64;
			break;
		}
		case PATTERN_Tiles:
		{
			const UBOOL Grout = (X % (2 * Unit)) < 2 || (Y % (2 * Unit)) < 2;
			const UBOOL Dark = ((X / (2 * Unit)) + (Y / (2 * Unit))) & 1;
			R = Grout ? 70 : Dark ? 120 : 170;
			G = Grout ? 70 : Dark ? 112 : 160;
			B = Grout ? 75 : Dark ? 100 : 140;
			break;
		}
		default:
		{
			const UBOOL Seam = (X % (4 * Unit)) < 2 || (Y % (4 * Unit)) < 2;
			R = G = B = Seam ? 110 : 190;
			B += 10;
			break;
		}
		}
		const INT N = Grain(X, Y, Pattern);
		auto Clamp = [](INT V) { return static_cast<BYTE>(std::clamp(V, 0, 255)); };
		return FColor(Clamp(R + N), Clamp(G + N), Clamp(B + N), 255);
	}

	// The fog lookup: the fog's share from its start (the first column) to its end (the last), easing in
	// and settling, so that neither end of a zone's fog shows an edge.
	FColor FogLookupTexel(INT X, INT, INT Size, INT)
	{
		const FLOAT A = static_cast<FLOAT>(X) / static_cast<FLOAT>(Size - 1);
		const BYTE V = static_cast<BYTE>(std::clamp(A * A * (3.f - 2.f * A), 0.f, 1.f) * 255.f + 0.5f);
		return FColor(V, V, V, 255);
	}

	ALight* AddLight(ULevel* Level, const FVector& Where, FLOAT Radius, FLOAT Brightness)
	{
		ALight* Light = Cast<ALight>(Level->SpawnActor(ALight::StaticClass(), NAME_None, Where, FRotator(0, 0, 0)));
		if (!Light) return nullptr;
		// A light never moves: static, and it lights the surfaces' light maps
		// and, listed in the leaves it reaches, whoever stands there.
		Light->ActorFlags1 |= AF1_Static | AF1_IsLight;
		// A point light: it lights the characters and meshes its volumes reach,
		// and a guard sees whoever stands in its light.
		Light->LightKind = 2;
		Light->LightRadius = Radius;
		// Whatever the lamp reaches it lights per pixel: its near volume, through which meshes and
		// characters take its light, is the whole light, as the light maps' reach is.
		Light->NearRadius = Radius;
		Light->FarRadius = Radius;
		Light->LightBrightness = Brightness;
		// How bright the lamp comes into the lit passes of the painted crates it lights.
		Light->DiffuseBrightness = FirstMap::LampDiffuseBrightness;
		Light->bLightOn = 1;
		return Light;
	}
}

UTexture* appMakeMapTextureFrom(UObject* Package, const TCHAR* Name, INT Size, FColor (*Texel)(INT X, INT Y, INT Size, INT Pattern), INT Pattern)
{
	if (Size < 8 || Size > 1024 || !Texel) return nullptr;
	UTexture* Texture = ConstructObject<UTexture>(UTexture::StaticClass(), Package, FName(Name));
	if (!Texture) return nullptr;
	Texture->Format = TEXFMT_RGBA8;
	Texture->Init(Size, Size);
	TArray<BYTE>& Bytes = Texture->Mips(0).Data.Bytes;
	if (Bytes.Num() != Size * Size * 4) return nullptr;
	for (INT y = 0; y < Size; ++y)
		for (INT x = 0; x < Size; ++x)
		{
			const FColor C = Texel(x, y, Size, Pattern);
			BYTE* P = &Bytes((y * Size + x) * 4);
			P[0] = C.B;
			P[1] = C.G;
			P[2] = C.R;
			P[3] = C.A;
		}
	return Texture;
}

UTexture* appMakeMapTexture(UObject* Package, const TCHAR* Name, INT Size, INT Pattern)
{
	return appMakeMapTextureFrom(Package, Name, Size, [](INT X, INT Y, INT S, INT P) { return PatternTexel(P, X, Y, S); }, Pattern);
}

bool appGiveLevelGridPictures(UObject* Package, ALevelInfo* Info, FString& Error)
{
	static const INT GridEntries[] = {31, 34, 37};
	// Mid grey: each grid vertex takes its two varying bytes from the middle of their range.
	UTexture* Grid = appMakeMapTextureFrom(Package, TEXT("VisionGrid"), 64, [](INT, INT, INT, INT) { return FColor(128, 128, 128, 255); }, 0);
	if (!Grid || !Info)
	{
		Error = TEXT("the level's vision grid picture could not be made");
		return false;
	}
	while (Info->EffectTextures.Num() <= GridEntries[2]) Info->EffectTextures.AddItem(nullptr);
	for (INT Entry : GridEntries) Info->EffectTextures(Entry) = Grid;
	return true;
}

bool appLightFirstMap(UObject* Package, ULevel* Level, FString& Error)
{
	UTexture* WallTexture = appMakeMapTexture(Package, TEXT("WallBricks"), 128, PATTERN_Bricks);
	UTexture* FloorTexture = appMakeMapTexture(Package, TEXT("FloorTiles"), 128, PATTERN_Tiles);
	UTexture* CeilingTexture = appMakeMapTexture(Package, TEXT("CeilingPanels"), 128, PATTERN_Panels);
	if (!WallTexture || !FloorTexture || !CeilingTexture || !Level || !Level->Model)
	{
		Error = TEXT("the map's textures could not be made");
		return false;
	}
	UModel* Model = Level->Model;
	for (FBspSurface& Surface : Model->Surfaces)
	{
		if (Surface.PolyFlags & PF_Invisible) continue;
		const FLOAT Up = Surface.Plane.Z;
		Surface.Material = Up > 0.5f ? static_cast<UMaterial*>(FloorTexture) : Up < -0.5f ? static_cast<UMaterial*>(CeilingTexture) : static_cast<UMaterial*>(WallTexture);
	}

	// A dim ambient so that corners out of a light's reach stay readable.
	if (ALevelInfo* Info = Level->GetLevelInfo())
	{
		Info->AmbientBrightness = 48;
		Info->AmbientSaturation = 255;
		// The characters' own light: over the body on the eye's side, so that a
		// pawn in a corner out of the lamps' reach still shows its shape.
		Info->CharacterLightHeight = 60.f;
		Info->CharacterLightDistance = 320.f;
		Info->CharacterLightBrightness = 90;
		Info->CharacterLightSaturation = 255;
		// The render passes' shared textures: entry 1 is the default picture of a
		// material without one, entry 22 the plain pass's, entry 8 the fog's lookup.
		UTexture* White = appMakeMapTexture(Package, TEXT("DefaultWhite"), 8, PATTERN_White);
		UTexture* FogLookup = appMakeMapTextureFrom(Package, TEXT("FogLookup"), 64, &FogLookupTexel, 0);
		if (!White || !FogLookup)
		{
			Error = TEXT("the level's default textures could not be made");
			return false;
		}
		Info->EffectTextures.Empty();
		for (INT i = 0; i <= 22; ++i) Info->EffectTextures.AddItem(i == 1 || i == 22 ? White : nullptr);
		Info->EffectTextures(ENGINETEX_FogLookup) = FogLookup;
		if (!appGiveLevelGridPictures(Package, Info, Error)) return false;
		if (!appGiveLevelGlowMask(Package, Info, Error)) return false;
	}
	using namespace FirstMap;
	const FLOAT NearCeiling = Ceiling - 64.f;
	const bool Placed = AddLight(Level, FVector(0.f, 0.f, NearCeiling), 900.f, 150.f)
		&& AddLight(Level, FVector(0.5f * (StepX + LedgeX), 0.f, Ceiling - 160.f), 400.f, 120.f)
		&& AddLight(Level, FVector(0.5f * (LedgeX + RoomBEndX), 0.f, NearCeiling), 900.f, 140.f);
	if (!Placed)
	{
		Error = TEXT("the map's lights found no room");
		return false;
	}
	// The leaves learn which lights reach them: the light at a pawn reads these runs, and the light maps are lit from them.
	if (appBuildLeafLightLists(*Level) == 0)
	{
		Error = TEXT("the map's lights reach no leaf");
		return false;
	}
	return true;
}
