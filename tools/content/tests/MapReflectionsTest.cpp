// Room B's reflecting crate as the game loads the first map: its own mesh
// of a basic material that reflects a cube map of six faces, while the other
// crates keep their paint.
#include "FirstMapPlay.h"
#include "MapReflections.h"
#include "MapShadowLight.h"

#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"

namespace
{
	class FirstMapReflectionsTest : public firstmapplay::FirstMapPlayTest
	{
	};

	UMaterial* FirstMaterialOf(const AActor* A)
	{
		const UStaticMesh* Mesh = A ? A->StaticMesh : nullptr;
		return Mesh && Mesh->Materials.Num() ? Mesh->Materials(0).Material : nullptr;
	}
}

TEST_F(FirstMapReflectionsTest, RoomBsCrateReflectsACubeMapOfTheRoomsPatterns)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(nullptr, Map.Level);
	const std::vector<FirstMap::FCrate> Layout = FirstMap::Crates();
	INT Seen = 0;
	for (AActor* A : Map.Level->Actors)
	{
		AStaticMeshActor* Crate = Cast<AStaticMeshActor>(A);
		if (!Crate || Crate->PhysicsObject) continue;
		INT Index = -1;
		for (size_t c = 0; c < Layout.size(); ++c)
			if ((Crate->Location - Layout[c].Centre).Size() < 1.f) Index = static_cast<INT>(c);
		if (Index < 0) continue;
		++Seen;
		SCOPED_TRACE(Index);
		UMaterial* Material = FirstMaterialOf(Crate);
		ASSERT_NE(nullptr, Material);
		if (Index == FirstMap::ShadowCrateIndex)
		{
			// The shadow lamp's crate casts through a shader material over its paint.
			const UGHX_basic_material* OverPaint = Cast<UGHX_basic_material>(Material);
			ASSERT_NE(nullptr, OverPaint);
			EXPECT_NE(nullptr, OverPaint->Base);
			continue;
		}
		if (Index != FirstMap::ReflectingCrate)
		{
			EXPECT_TRUE(Material->IsA(UConstantColor::StaticClass())) << "painted";
			continue;
		}
		UGHX_basic_material* Casing = Cast<UGHX_basic_material>(Material);
		ASSERT_NE(nullptr, Casing);
		EXPECT_NE(nullptr, Cast<UTexture>(Casing->Base));
		EXPECT_EQ(FirstMap::ReflectionBrightness, Casing->EnvironmentBrightness);
		EXPECT_NE(0, Casing->SpecularMaskLevel) << "without a specular level nothing is reflected";
		UCubemap* Cube = Cast<UCubemap>(Casing->Environment);
		ASSERT_NE(nullptr, Cube);
		for (INT i = 0; i < UCubemap::NUM_FACES; ++i)
		{
			ASSERT_NE(nullptr, Cube->Faces[i]) << "face " << i;
			EXPECT_EQ(FirstMap::ReflectionFaceSize, Cube->Faces[i]->USize);
		}
	}
	EXPECT_EQ(static_cast<INT>(Layout.size()), Seen);
}
