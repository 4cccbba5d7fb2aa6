// Room B's highlights as the game loads the first map: its lamp gives a
// highlight as far as it lights, through its far volume, the other lamps none, and the reflecting
// crate's casing has its specular colour and exponent.
#include "FirstMapPlay.h"
#include "MapHighlights.h"
#include "MapLayout.h"
#include "MapLighting.h"
#include "MapShadowLight.h"

#include "engine/Level/Light.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"

namespace
{
	class FirstMapHighlightsTest : public firstmapplay::FirstMapPlayTest
	{
	};
}

TEST_F(FirstMapHighlightsTest, RoomBsLampGivesHighlightsAndItsCrateShowsThem)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	INT Lamps = 0, Highlighting = 0;
	for (AActor* A : Map.Level->Actors)
	{
		const ALight* L = Cast<ALight>(A);
		// Room A's projector throws a picture, not a lamp's light; its shadow lamp is a spot of its own.
		if (!L || L->ProjectedTexture || L == appFindFirstMapShadowLamp(Map.Level)) continue;
		++Lamps;
		const bool RoomB = L->Location.X > FirstMap::LedgeX;
		EXPECT_EQ(RoomB, L->HasSpecularTerm() != 0) << "the lamp at x " << L->Location.X;
		// Highlights come through a light's far volume, which only a light with far shadows has.
		EXPECT_EQ(RoomB, L->bFarShadows != 0) << "the lamp at x " << L->Location.X;
		// The brightness its lit passes take, kept with the map.
		EXPECT_EQ(RoomB ? FirstMap::RoomBLampDiffuseBrightness : FirstMap::LampDiffuseBrightness, L->DiffuseBrightness) << L->Location.X;
		if (RoomB) { EXPECT_EQ(FirstMap::CasingSpecularBrightness, L->SpecularBrightness); }
		if (!RoomB) continue;
		++Highlighting;
		EXPECT_FLOAT_EQ(L->SpecularRadius, L->LightRadius);
		EXPECT_GT(L->SpecularRadius, 0.f);
	}
	EXPECT_EQ(4, Lamps) << "a lamp in each room and two in the corridor";
	EXPECT_EQ(1, Highlighting);
	UGHX_basic_material* Casing = nullptr;
	for (AActor* A : Map.Level->Actors)
		if (A && A->StaticMesh && A->StaticMesh->Materials.Num())
			if (UGHX_basic_material* M = Cast<UGHX_basic_material>(A->StaticMesh->Materials(0).Material)) Casing = M;
	ASSERT_NE(nullptr, Casing);
	EXPECT_EQ(FirstMap::CasingSpecularBrightness, Casing->SpecularBrightness);
	EXPECT_EQ(FirstMap::CasingSpecularExponent, Casing->SpecularExponentLevel);
	EXPECT_EQ(255, Casing->SpecularSaturation);
	EXPECT_NE(0, Casing->SpecularMaskLevel) << "a surface without a specular mask shows no highlight";
}
