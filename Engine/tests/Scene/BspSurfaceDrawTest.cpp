// The section drawer's light maps over a hand-made floor: the frame covers the
// section's nodes with edge texels on its edges, a light above lights it, and
// sections the drawing skips or whose records are damaged get no light map.
#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Light.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Render/Texture.h"
#include "engine/World/Model.h"

#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	class BspLightMapTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Level = worldtest::NewObject<ULevel>();
			Info = worldtest::NewObject<ALevelInfo>();
			Level->Actors.AddItem(Info);
			Model = worldtest::NewObject<UModel>();
			Level->Model = Model;
			Model->Vectors.AddItem(FVector(1, 0, 0));
			Model->Vectors.AddItem(FVector(0, 1, 0));
			Model->Vectors.AddItem(FVector(0, 0, 1));
			// Section 0 a floor of 256 x 128 at z = 0; 1 a portal; 2 a floor whose node points past the vertex pool.
			AddFloor(0, 4);
			AddFloor(SSF_Portal, 4);
			AddFloor(0, 4);
			Model->Nodes(2).FirstVertex = 1000;
			Light = worldtest::NewObject<ALight>();
			Light->Location = FVector(64, 64, 64);
			Light->LightRadius = 200.f;
			Light->LightBrightness = 255.f;
			Light->bLightOn = 1;
			Level->Actors.AddItem(Light);
		}
		void TearDown() override
		{
			Drawer.Flush();
			Level->Model = nullptr;
			Level->Actors.Empty();
			delete Light;
			delete Model;
			delete Info;
			delete Level;
		}
		void AddFloor(DWORD Flags, INT Corners)
		{
			FBspSurface S;
			S.PolyFlags = Flags;
			S.Normal = 2;
			S.TextureU = 0;
			S.TextureV = 1;
			S.Plane = FPlane(0, 0, 1, 0);
			S.Base = Model->Points.AddItem(FVector(0, 0, 0));
			const INT Section = Model->Surfaces.AddItem(S);
			FBspNode N;
			N.Plane = S.Plane;
			N.Surface = Section;
			N.FirstVertex = Model->Vertices.Num();
			N.VertexCount = static_cast<BYTE>(Corners);
			for (const FVector& P : {FVector(0, 0, 0), FVector(256, 0, 0), FVector(256, 128, 0), FVector(0, 128, 0)})
			{
				FBspVertex V;
				V.Point = Model->Points.AddItem(P);
				Model->Vertices.AddItem(V);
			}
			Model->Nodes.AddItem(N);
		}

		ULevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
		UModel* Model = nullptr;
		ALight* Light = nullptr;
		FBspSectionDrawer Drawer;
	};
}

TEST_F(BspLightMapTest, TheFrameCoversTheSectionWithEdgeTexelsOnItsEdges)
{
	FLightMapFrame F;
	ASSERT_TRUE(FBspSectionDrawer::SectionFrame(*Model, 0, F));
	// 256 units in 16-unit texels along U, 128 along V.
	EXPECT_EQ(16, F.Width);
	EXPECT_EQ(8, F.Height);
	EXPECT_TRUE(F.TexelCentre(0, 0).Equals(FVector(0, 0, 0), 1e-3f));
	EXPECT_TRUE(F.TexelCentre(F.Width - 1, F.Height - 1).Equals(FVector(256, 128, 0), 1e-3f));
}

TEST_F(BspLightMapTest, ALightAboveBrightensTheTexelsBelowItAndSkippedSectionsHaveNone)
{
	FLightMapFrame F;
	UTexture* Map = Drawer.GetLightMap(Level, Model, 0, 1, &F);
	ASSERT_NE(nullptr, Map);
	ASSERT_EQ(F.Width * F.Height * 4, Map->Mips(0).Data.Bytes.Num());
	auto Red = [&](INT X, INT Y) { return static_cast<INT>(Map->Mips(0).Data.Bytes((Y * F.Width + X) * 4 + 2)); };
	// Below the light at (64, 64), against the far end at x = 256.
	EXPECT_GT(Red(4, 4), Red(15, 4) + 40);
	EXPECT_EQ(Map, Drawer.GetLightMap(Level, Model, 0, 1)) << "built once, then found";
	EXPECT_EQ(nullptr, Drawer.GetLightMap(Level, Model, 1, 1)) << "a portal";
	EXPECT_EQ(nullptr, Drawer.GetLightMap(Level, Model, 2, 1)) << "a node past the vertex pool";
	EXPECT_EQ(nullptr, Drawer.GetLightMap(Level, Model, 7, 1)) << "no such section";
	EXPECT_EQ(nullptr, Drawer.GetLightMap(Level, Model, -1, 1));
	// The model changed under the same address: the old light maps go.
	EXPECT_EQ(2, Drawer.LightMapCount()) << "the floor's, and the damaged section's empty entry";
	Model->Nodes.AddItem(FBspNode());
	Drawer.GetLightMap(Level, Model, 0, 1);
	EXPECT_EQ(1, Drawer.LightMapCount());
}

TEST_F(BspLightMapTest, AZoneNumberPastTheMasksTakesZoneZerosLightMapNotThatOfAZoneItWouldAlias)
{
	// Zone 1 bright, the level's own ambient dark: 257 would share zone 1's byte of the cache id.
	AZoneInfo* Bright = worldtest::NewObject<AZoneInfo>();
	Bright->AmbientBrightness = 255;
	Model->Zones.AddZeroed(2);
	Model->Zones(1).ZoneActor = Bright;
	UTexture* Zone0 = Drawer.GetLightMap(Level, Model, 0, 0);
	UTexture* Zone1 = Drawer.GetLightMap(Level, Model, 0, 1);
	ASSERT_NE(nullptr, Zone0);
	ASSERT_NE(nullptr, Zone1);
	EXPECT_NE(Zone0, Zone1);
	EXPECT_EQ(Zone0, Drawer.GetLightMap(Level, Model, 0, 257));
	EXPECT_EQ(Zone0, Drawer.GetLightMap(Level, Model, 0, -5));
	Drawer.Flush();
	Model->Zones.Empty();
	delete Bright;
}
