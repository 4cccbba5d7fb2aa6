// The static lighting's light-map layout, its assignment over the BSP walk,
// the gathering of the lights that reach each surface, and the reading of a
// drawn light view into a light's texel bits.
#include "../EngineTestSupport.h"
#include "SceneTestSupport.h"

#include "engine/Scene/StaticLighting.h"
#include "engine/Scene/LightingSceneNodes.h"
#include "PictureRenderDevice.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Light.h"
#include "engine/World/Model.h"

#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace
{
	// A model of square floor tiles, one node and one surface each, texture axes along X and Y.
	struct FTileModel
	{
		UModel* Model;

		FTileModel()
		{
			enginetest::StartObjectSystem();
			Model = ConstructObject<UModel>(UModel::StaticClass(), GTransientPackage);
			Model->Vectors.AddItem(FVector(1.f, 0.f, 0.f));
			Model->Vectors.AddItem(FVector(0.f, 1.f, 0.f));
		}

		// A tile from (X0, Y0) to (X0 + W, Y0 + H) at height Z, facing up; returns its node.
		INT AddTile(FLOAT X0, FLOAT Y0, FLOAT W, FLOAT H, DWORD PolyFlags = 0, FLOAT Z = 0.f)
		{
			const INT Base = Model->Points.Num();
			const FVector Corners[4] = {FVector(X0, Y0, Z), FVector(X0 + W, Y0, Z), FVector(X0 + W, Y0 + H, Z), FVector(X0, Y0 + H, Z)};
			FBspNode Node;
			Node.FirstVertex = Model->Vertices.Num();
			for (const FVector& C : Corners)
			{
				FBspVertex V;
				V.Point = Model->Points.AddItem(C);
				Model->Vertices.AddItem(V);
			}
			Node.VertexCount = 4;
			Node.Plane = FPlane(0.f, 0.f, 1.f, Z);
			FBspSurface Surface;
			Surface.PolyFlags = PolyFlags;
			Surface.Base = Base;
			Surface.TextureU = 0;
			Surface.TextureV = 1;
			Surface.Plane = Node.Plane;
			Node.Surface = Model->Surfaces.AddItem(Surface);
			return Model->Nodes.AddItem(Node);
		}
	};

	ALight* MakeLight(const FVector& At, FLOAT Radius)
	{
		ALight* Light = ConstructObject<ALight>(ALight::StaticClass(), GTransientPackage);
		Light->Location = At;
		Light->LightRadius = Radius;
		return Light;
	}
}

TEST(StaticLightingTest, SidesTakeTheNearestTexelCountAndDoubleTheTexelUntilTheyFit)
{
	struct FCase { FLOAT Range; INT Texel, Texels; FLOAT Step; } const Cases[] = {
		{ 1000.f, 32, 32, 1000.25f / 31.f },
		{ 20000.f, 64, 157, 20000.25f / 156.f },
		{ 8192.f, 32, 256, 8192.25f / 255.f },
		{ 8224.f, 32, 129, 8224.25f / 128.f },
		{ 10.f, 32, 2, 10.25f },
		{ 0.f, 16, 2, 0.25f },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Range);
		FLOAT Step = 0.f;
		EXPECT_EQ(StaticLighting::SideTexels(C.Range, C.Texel, Step), C.Texels);
		EXPECT_FLOAT_EQ(Step, C.Step);
	}
	struct FFlags { DWORD Flags; INT Texel; } const Sizes[] = { { 0, 32 }, { 0x800000, 16 }, { 0x8000, 64 }, { 0x808000, 128 } };
	for (const auto& S : Sizes) EXPECT_EQ(StaticLighting::TexelSize(S.Flags), S.Texel) << S.Flags;
}

TEST(StaticLightingTest, TheLayoutCoversTheSurfaceOnItsPlaneAndPadsToAtLeastEight)
{
	FTileModel M;
	M.AddTile(-500.f, 0.f, 1000.f, 10.f, 0, 64.f);
	FStaticLightMapLayout L;
	ASSERT_TRUE(StaticLighting::Layout(*M.Model, 0, L));
	EXPECT_EQ(L.SizeX, 32);
	EXPECT_EQ(L.PaddedSizeX(), 32);
	EXPECT_EQ(L.SizeY, 2);
	EXPECT_EQ(L.PaddedSizeY(), 8) << "a two-texel side still pads to eight";
	// The origin and the texel axes lie on the surface's plane, and they are the light map's matrix.
	EXPECT_NEAR(L.Origin.Z, 64.f, 1e-3f);
	EXPECT_NEAR(L.AxisX.Z, 0.f, 1e-6f);
	const FVector Texel = L.LightmapToWorld.TransformFVector(FVector(3.f, 1.f, 0.f));
	EXPECT_NEAR((Texel - (L.Origin + L.AxisX * 3.f + L.AxisY)).Size(), 0.f, 1e-2f);
	// Every corner of the tile lies inside the light map, half a texel or more from its edges.
	for (const FVector& Corner : { FVector(-500, 0, 64), FVector(500, 10, 64) })
	{
		const FVector At = L.WorldToLightmap.TransformFVector(Corner);
		EXPECT_GT(At.X, 0.5f);
		EXPECT_LT(At.X, L.SizeX - 0.5f);
		EXPECT_GT(At.Y, 0.5f);
		EXPECT_LT(At.Y, L.SizeY - 0.5f + 1.f);
		EXPECT_NEAR(At.Z, 0.f, 1e-3f);
	}
	FBspLightMap Record;
	L.Store(Record);
	EXPECT_EQ(Record.Indices[2], 32);
	EXPECT_EQ(Record.Indices[3], 8);
	EXPECT_EQ(Record.Bytes[1], 3);
	EXPECT_EQ(Record.Vectors[1], L.AxisX);
	// A surface whose texture axes are parallel has no plane to lay a map on.
	M.Model->Vectors(1) = FVector(2.f, 0.f, 0.f);
	EXPECT_FALSE(StaticLighting::Layout(*M.Model, 0, L));
}

TEST(StaticLightingTest, LightMapsAreAssignedInTheWalksOrderOncePerLitSurface)
{
	FTileModel M;
	const INT Root = M.AddTile(0, 0, 64, 64);
	const INT Front = M.AddTile(0, 64, 64, 64);
	const INT Coplanar = M.AddTile(64, 0, 64, 64);
	const INT Masked = M.AddTile(0, 128, 64, 64, StaticLighting::SLF_Masked);
	const INT Shared = M.AddTile(64, 64, 64, 64);
	M.Model->Nodes(Root).Front = Front;
	M.Model->Nodes(Root).Coplanar = Coplanar;
	M.Model->Nodes(Front).Front = Masked;
	M.Model->Nodes(Front).Back = Shared;
	// The shared node draws the front tile's surface too; a damaged link points back at the root.
	M.Model->Nodes(Shared).Surface = M.Model->Nodes(Front).Surface;
	M.Model->Nodes(Masked).Front = Root;
	for (FBspSurface& S : M.Model->Surfaces) S.LightMap = INDEX_NONE;
	StaticLighting::AssignLightMaps(*M.Model);
	const INT Expected[] = { 0, 1, 2, INDEX_NONE, INDEX_NONE };
	for (INT s = 0; s < 5; ++s) EXPECT_EQ(M.Model->Surfaces(s).LightMap, Expected[s]) << s;
	EXPECT_EQ(M.Model->LightMaps.Num(), 3);
}

TEST(StaticLightingTest, ASurfaceGathersTheLightsOfItsSideThatReachIt)
{
	FTileModel M;
	const INT Floor = M.AddTile(-32, -32, 64, 64);
	const INT TwoSided = M.AddTile(-32, -32, 64, 64, StaticLighting::SLF_TwoSided);
	M.Model->Nodes(Floor).Coplanar = TwoSided;
	M.Model->Nodes(Floor).FrontLeaf = 0;
	M.Model->Nodes(Floor).BackLeaf = 1;
	ALight* Above = MakeLight(FVector(0, 0, 100), 200.f);
	ALight* Below = MakeLight(FVector(0, 0, -100), 200.f);
	ALight* Short = MakeLight(FVector(0, 0, 300), 100.f);
	ALight* Going = MakeLight(FVector(0, 0, 50), 200.f);
	Going->ActorFlags1 |= AF1_PendingDestroy;
	for (AActor* A : { static_cast<AActor*>(Above), static_cast<AActor*>(Short), static_cast<AActor*>(Going), static_cast<AActor*>(nullptr),
			 static_cast<AActor*>(Below), static_cast<AActor*>(nullptr) })
		M.Model->Lights.AddItem(A);
	FBspLeaf Up, Down;
	Up.LeafIndex1 = 0;
	Down.LeafIndex1 = 4;
	M.Model->Leaves.AddItem(Up);
	M.Model->Leaves.AddItem(Down);
	const std::vector<std::vector<AActor*>> Lights = StaticLighting::GatherLights(*M.Model);
	ASSERT_EQ(Lights.size(), 2u);
	EXPECT_EQ(Lights[0], (std::vector<AActor*>{ Above })) << "one-sided: its own side, within reach";
	EXPECT_EQ(Lights[1], (std::vector<AActor*>{ Above, Below })) << "two-sided: both sides";
}

TEST(StaticLightingTest, WhitePixelsOfTheBottomUpImageSetTheTexelBits)
{
	// Three by two texels; the image's first row is the light map's last.
	const DWORD Pixels[] = { 0xFFFFFFFFu, 0x00FFFFFFu, 0xFFFFFFFEu,
		0xFF000000u, 0xFFFFFFFFu, 0xFFFEFFFFu };
	TArray<BYTE> Bits;
	ASSERT_TRUE(StaticLighting::MaskFromPixels(Pixels, 3, 2, Bits));
	ASSERT_EQ(Bits.Num(), 2);
	EXPECT_EQ(Bits(0), 0x02);
	EXPECT_EQ(Bits(1), 0x03);
	const DWORD Dark[] = { 0u, 0x00FEFEFEu };
	EXPECT_FALSE(StaticLighting::MaskFromPixels(Dark, 1, 2, Bits));
	EXPECT_EQ(Bits.Num(), 2);
	EXPECT_EQ(Bits(0) | Bits(1), 0);
}

IMPLEMENT_CLASS(UPictureRenderDevice)

namespace
{
	// Draws the lighting view as a device would: every pixel of the light map's
	// screen is white unless the caster box stands between the light and the surface there.
	class FCasterTraversal : public FSceneTraversal
	{
	public:
		UPictureRenderDevice* Device = nullptr;
		FBox Caster;
		INT Views = 0;
		void RenderLevel(FLevelSceneNode* Node, FRenderInterface*, UBOOL) override
		{
			FSurfaceLightingSceneNode* View = static_cast<FSurfaceLightingSceneNode*>(Node);
			++Views;
			const INT SX = Node->Viewport->SizeX, SY = Node->Viewport->SizeY;
			const FPlane Centre = View->Project(View->LightmapCentre);
			Device->Picture.assign(static_cast<size_t>(SX) * SY, 0xFF000000u);
			for (INT Row = 0; Row < SY; ++Row)
				for (INT X = 0; X < SX; ++X)
				{
					const FVector OnSurface = View->Deproject(FPlane(-1.f + (2.f * X + 1.f) / SX, 1.f - (2.f * Row + 1.f) / SY, Centre.Z, Centre.W));
					if (!scenetest::SegmentHitsBox(View->ViewOrigin, OnSurface, Caster)) Device->Picture[static_cast<size_t>(Row) * SX + X] = 0xFFFFFFFFu;
				}
		}
	};

	struct FTraversalSwap
	{
		FSceneTraversal* Saved = appSceneTraversal();
		explicit FTraversalSwap(FSceneTraversal* T) { appSetSceneTraversal(T); }
		~FTraversalSwap() { appSetSceneTraversal(Saved); }
	};
}

TEST(StaticLightingTest, ALitRoomsFloorTexelsAreThoseTheLightSeesPastTheCaster)
{
	FTileModel M;
	const INT Floor = M.AddTile(0.f, 0.f, 256.f, 192.f);
	M.Model->Nodes(Floor).FrontLeaf = 0;
	M.Model->Nodes(Floor).BackLeaf = 1;
	ALight* Lamp = MakeLight(FVector(100.f, 90.f, 200.f), 1000.f);
	ALight* Below = MakeLight(FVector(100.f, 90.f, -200.f), 1000.f);
	M.Model->Lights.AddItem(Lamp);
	M.Model->Lights.AddItem(nullptr);
	FBspLeaf Up;
	Up.LeafIndex1 = 0;
	M.Model->Leaves.AddItem(Up);

	UPictureRenderDevice* Device = ConstructObject<UPictureRenderDevice>(UPictureRenderDevice::StaticClass(), GTransientPackage);
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), GTransientPackage);
	Viewport->RenderDevice = Device;
	FCasterTraversal Traversal;
	Traversal.Device = Device;
	Traversal.Caster = FBox(FVector(60.f, 40.f, 80.f), FVector(120.f, 100.f, 110.f));
	FTraversalSwap Swap(&Traversal);

	FStaticLightingPass(nullptr, M.Model, Viewport).Run();
	ASSERT_EQ(M.Model->Surfaces(Floor).LightMap, 0);
	ASSERT_EQ(M.Model->LightMaps.Num(), 1);
	const FBspLightMap& Record = M.Model->LightMaps(0);
	ASSERT_EQ(Record.Values[1], 1u) << "the lamp sees the floor";
	ASSERT_EQ(M.Model->LightBitmaps.Num(), 1);
	const FBspLightBitmap& Bits = M.Model->LightBitmaps(0);
	EXPECT_EQ(Bits.Light, Lamp);
	FStaticLightMapLayout Layout;
	ASSERT_TRUE(StaticLighting::Layout(*M.Model, Floor, Layout));
	ASSERT_EQ(Bits.Values[0], static_cast<DWORD>(Layout.SizeX));
	const INT Stride = (Layout.SizeX + 7) / 8;
	ASSERT_EQ(Bits.Bits.Num(), Stride * Layout.SizeY);
	// Each texel is read where the view's pixel falls: light-map point (x + 1, y).
	INT Shadowed = 0;
	for (INT Y = 0; Y < Layout.SizeY; ++Y)
		for (INT X = 0; X < Layout.SizeX; ++X)
		{
			const FVector At = Layout.Origin + Layout.AxisX * (X + 1.f) + Layout.AxisY * static_cast<FLOAT>(Y);
			const bool Lit = !scenetest::SegmentHitsBox(Lamp->Location, At, Traversal.Caster);
			Shadowed += !Lit;
			EXPECT_EQ((Bits.Bits(Y * Stride + X / 8) >> (X & 7)) & 1, Lit ? 1 : 0) << "texel " << X << ", " << Y;
		}
	EXPECT_GT(Shadowed, 0) << "the caster shades part of the floor";
	EXPECT_LT(Shadowed, Layout.SizeX * Layout.SizeY);

	// A light behind the one-sided floor adds no record and draws no view; one whose view stays dark adds none either.
	const INT Views = Traversal.Views;
	M.Model->LightBitmaps.Empty();
	FStaticLightingPass Pass(nullptr, M.Model, Viewport);
	Pass.LightSurface(Floor, { Below });
	EXPECT_EQ(Traversal.Views, Views);
	Traversal.Caster = FBox(FVector(-1000.f, -1000.f, 150.f), FVector(1000.f, 1000.f, 160.f));
	Pass.LightSurface(Floor, { Lamp });
	EXPECT_EQ(Traversal.Views, Views + 1);
	EXPECT_EQ(M.Model->LightBitmaps.Num(), 0);
	EXPECT_EQ(M.Model->LightMaps(0).Values[1], 0u);
	EXPECT_EQ(M.Model->LightMaps(0).Indices[2], Layout.PaddedSizeX());
	EXPECT_EQ(Viewport->SizeX, 0) << "the viewport's size is put back";
}

TEST(StaticLightingTest, AModelWithoutNodesLosesItsLightMapsAndNoSurfaceStillNamesOne)
{
	FTileModel M;
	M.AddTile(0.f, 0.f, 64.f, 64.f);
	M.Model->Nodes.Empty();
	M.Model->LightMaps.AddZeroed(2);
	M.Model->Surfaces(0).LightMap = 1;
	FStaticLightingPass(nullptr, M.Model, nullptr).Run();
	EXPECT_EQ(M.Model->LightMaps.Num(), 0);
	EXPECT_EQ(M.Model->Surfaces(0).LightMap, INDEX_NONE);
	FString Why;
	EXPECT_TRUE(M.Model->IsConsistent(&Why));
}
