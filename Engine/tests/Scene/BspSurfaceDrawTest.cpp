// The section drawer's light maps over a hand-made floor: the frame covers the
// section's nodes with edge texels on its edges, a light above lights it, and
// sections the drawing skips or whose records are damaged get no light map.
// Drawing a section hands its material the path of the viewing mode and pass,
// with the light map and the zone's ambient in its light information.
#include "engine/Scene/BspSurfaceDraw.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Light.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Render/Texture.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Session/UnEngine.h"
#include "engine/World/Model.h"

#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	// Builds a small level by hand for each test, since gtest makes a fresh fixture object every
	// time. Node numbers match section numbers because each floor adds exactly one surface and one
	// node, so a test that draws section 1 links node 1. The Drawer keeps light maps between
	// calls, so tests that change or delete what those maps were built from flush it themselves.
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
			// The order of these three matters: AddFloor names them by index, 0 and 1 as the
			// texture axes and 2 as the normal. They have to be in place before any section is
			// drawn or framed.
			Model->Vectors.AddItem(FVector(1, 0, 0));
			Model->Vectors.AddItem(FVector(0, 1, 0));
			Model->Vectors.AddItem(FVector(0, 0, 1));
			// Section 0 a floor of 256 x 128 at z = 0; 1 a portal; 2 a floor whose node points past the vertex pool.
			AddFloor(0, 4);
			AddFloor(SSF_Portal, 4);
			AddFloor(0, 4);
			// Three floors of four corners leave 12 entries in the vertex pool, so a first vertex
			// of 1000 lies far outside it while the node's count of 4 still looks plausible.
			Model->Nodes(2).FirstVertex = 1000;
			Light = worldtest::NewObject<ALight>();
			Light->Location = FVector(64, 64, 64);
			Light->LightRadius = 200.f;
			Light->LightBrightness = 255.f;
			Light->bLightOn = 1;
			// Baked into the light maps: a light that never changes.
			Light->ActorFlags1 |= AF1_Static;
			Level->Actors.AddItem(Light);
		}
		void TearDown() override
		{
			// The drawer lets go of its light maps while the model and level still exist. The
			// level then drops its pointers to the model and actors, so that it holds none to a
			// deleted object when its own turn comes last.
			Drawer.Flush();
			Level->Model = nullptr;
			Level->Actors.Empty();
			delete Light;
			delete Model;
			delete Info;
			delete Level;
		}
		// Adds one surface and the one node that shows it. Corners only sets the count the node
		// claims; four vertices go into the pool whatever its value. Each floor takes five points,
		// the base and four corners, and shares none with the floors before it.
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
			// Read before the loop adds this floor's corners, so it is the index of the first of
			// them: 0, 4 and 8 for the three floors of SetUp. Taken after the loop it would point
			// just past them.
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
	// With centres on both edges, the spacing is the length divided by one less than the texel
	// count: 256 / 15, about 17.07 units along U, and 128 / 7, about 18.29 along V. The frame's
	// size still comes from 16-unit texels, so the two must not be mixed up when a texel is turned
	// into a position.
	EXPECT_TRUE(F.TexelCentre(0, 0).Equals(FVector(0, 0, 0), 1e-3f));
	EXPECT_TRUE(F.TexelCentre(F.Width - 1, F.Height - 1).Equals(FVector(256, 128, 0), 1e-3f));
}

TEST_F(BspLightMapTest, ALightAboveBrightensTheTexelsBelowItAndSkippedSectionsHaveNone)
{
	FLightMapFrame F;
	FDynamicLightMap* Map = Drawer.GetLightMap(Level, Model, 0, 1, &F);
	ASSERT_NE(nullptr, Map);
	ASSERT_EQ(F.Width, Map->GetWidth());
	ASSERT_EQ(F.Height, Map->GetHeight());
	// One DWORD a texel, 16 x 8 = 128 of them; the stride handed to GetTextureData is therefore
	// the width times 4 bytes.
	std::vector<DWORD> Texels(static_cast<size_t>(F.Width * F.Height));
	Map->GetTextureData(0, Texels.data(), F.Width * 4, TEXFMT_RGBA8, 0);
	// Rows are stored one after another, so texel (4, 4) is element 4 * 16 + 4 = 68. Red is taken
	// from bits 16 to 23 of the DWORD.
	auto Red = [&](INT X, INT Y) { return static_cast<INT>((Texels[static_cast<size_t>(Y * F.Width + X)] >> 16) & 0xFF); };
	// Below the light at (64, 64), against the far end at x = 256.
	EXPECT_GT(Red(4, 4), Red(15, 4) + 40);
	// The pointer alone would not show a rebuild in place, so the revision is compared as well:
	// the second request must return the same map with its texels untouched.
	const INT Revision = Map->GetRevision();
	EXPECT_EQ(Map, Drawer.GetLightMap(Level, Model, 0, 1)) << "built once, then found";
	EXPECT_EQ(Revision, Map->GetRevision()) << "nothing changed: nothing is built again";
	EXPECT_EQ(nullptr, Drawer.GetLightMap(Level, Model, 1, 1)) << "a portal";
	EXPECT_EQ(nullptr, Drawer.GetLightMap(Level, Model, 2, 1)) << "a node past the vertex pool";
	EXPECT_EQ(nullptr, Drawer.GetLightMap(Level, Model, 7, 1)) << "no such section";
	EXPECT_EQ(nullptr, Drawer.GetLightMap(Level, Model, -1, 1));
	// The model changed under the same address: the old light maps go.
	ASSERT_NE(nullptr, Drawer.GetLightMap(Level, Model, 0, 0));
	// The zone is part of what identifies a light map: section 0 asked for in zone 1 and in zone 0
	// gives two entries, even though this model has no zone records. The refused requests above
	// leave no entry behind.
	EXPECT_EQ(2, Drawer.LightMapCount()) << "the floor's in two zones";
	// Only the node array grows; the level and model pointers stay the same. The next request must
	// notice this, drop both old maps and build the one asked for, which leaves a count of 1 and
	// not 2 or 3.
	Model->Nodes.AddItem(FBspNode());
	Drawer.GetLightMap(Level, Model, 0, 1);
	EXPECT_EQ(1, Drawer.LightMapCount());
}

TEST_F(BspLightMapTest, AZoneNumberPastTheMasksTakesZoneZerosLightMapNotThatOfAZoneItWouldAlias)
{
	// Zone 1 bright, the level's own ambient dark: 257 would share zone 1's byte of the cache id.
	AZoneInfo* Bright = worldtest::NewObject<AZoneInfo>();
	Bright->AmbientBrightness = 255;
	// Zone 0 stays without an actor and so falls back to the level's ambient, while zone 1 gets
	// the bright one. The two maps must differ, or the checks on 257 and -5 could not tell which
	// zone was taken.
	Model->Zones.AddZeroed(2);
	Model->Zones(1).ZoneActor = Bright;
	FDynamicLightMap* Zone0 = Drawer.GetLightMap(Level, Model, 0, 0);
	FDynamicLightMap* Zone1 = Drawer.GetLightMap(Level, Model, 0, 1);
	ASSERT_NE(nullptr, Zone0);
	ASSERT_NE(nullptr, Zone1);
	EXPECT_NE(Zone0, Zone1);
	EXPECT_EQ(Zone0, Drawer.GetLightMap(Level, Model, 0, 257));
	EXPECT_EQ(Zone0, Drawer.GetLightMap(Level, Model, 0, -5));
	// The maps go first, then the model's zone records that point to the actor, and only then the
	// actor itself.
	Drawer.Flush();
	Model->Zones.Empty();
	delete Bright;
}

namespace
{
	// The caller owns the texture. A test that deletes it first clears the surface's material and
	// flushes the drawer, so that neither is left with a pointer to it.
	UTexture* NewFloorTexture()
	{
		UTexture* Floor = worldtest::NewObject<UTexture>();
		Floor->Format = TEXFMT_RGBA8;
		Floor->Init(64, 64);
		return Floor;
	}

	// A level node of the fixture's level and the link to its first node.
	struct FSectionView
	{
		FSceneViewport View;
		// View has to stay declared before Node: members are constructed in the order of
		// declaration, and Node's constructor is given the address of View.
		FLevelSceneNode Node{ &View };
		FNodeLink Link;
		FSectionView(ULevel* Level, UModel* Model)
		{
			View.Level = Level;
			Node.Level = Level;
			Node.Model = Model;
			Link.Node = 0;
		}
	};

	// Keeps what the lit path and the override path are handed beside the recorded calls.
	class FSectionRecorder : public FRecordingRenderInterface
	{
	public:
		// The -1 defaults mean that the lit path was never entered, which is how the tests tell a
		// skipped section from one drawn with pass kind 0 or cull mode 0. A recorder is made anew
		// for each case, so no value carries over.
		INT LitFormat = -1;
		INT LitCull = -1;
		FLOAT LitOpacity = -1.f;
		FActorFade LitFade;
		FDeviceBaseTexture* LitLightMap = nullptr;
		FPlane LitAmbient;
		std::vector<FSceneLight*> LitProjected, LitSecondProjected;
		UTexture* OverrideTexture = nullptr;
		FLOAT Basis[12] = {};
		INT Triangles = 0;
		// Copies what the callback carries while the call is running, including the light lists,
		// and reads the interface's fade at that same moment, so a fade set for this draw alone is
		// caught before it is put back. A missing callback or missing light information leaves
		// values no real draw gives, such as an opacity of -1. The base class then records the
		// pass.
		void RenderBasicMaterial(UMaterial* M, FMaterialPassCallback* C) override
		{
			LitFormat = C ? C->PassKind : -1;
			const FPrimitiveLightInfo* Info = C ? static_cast<const FPrimitiveLightInfo*>(C->PassData) : nullptr;
			LitLightMap = Info ? Info->LightMap : nullptr;
			LitCull = C ? C->CullMode : -1;
			LitOpacity = Info ? Info->Opacity : -1.f;
			LitFade = ActorFade;
			LitAmbient = Info ? Info->Ambient : FPlane(-1, -1, -1, -1);
			LitProjected = Info ? Info->ProjectedLights : std::vector<FSceneLight*>();
			LitSecondProjected = Info ? Info->SecondProjectedLights : std::vector<FSceneLight*>();
			FRecordingRenderInterface::RenderBasicMaterial(M, C);
		}
		// The base is not called here, so the callback is run directly; without that, the
		// section's triangles would go uncounted on this path.
		void DrawOverrideMaterial(FMaterialPassCallback* C, UTexture* Texture, UObject*, FLOAT, UBOOL, FLOAT) override
		{
			OverrideTexture = Texture;
			if (C) C->Draw(this);
		}
		void SetSurfaceBasis(const FLOAT* Rows) override
		{
			for (INT i = 0; i < 12; ++i) Basis[i] = Rows[i];
		}
		// Counts only unindexed draws. A section drawn from its prebuilt strip goes through the
		// indexed call and leaves this count at 0, which the strip test relies on.
		void DrawPrimitive(INT Type, INT First, INT Count) override
		{
			Triangles += Count;
			FRecordingRenderInterface::DrawPrimitive(Type, First, Count);
		}
	};
}

TEST_F(BspLightMapTest, EachViewModeDrawsTheSectionThroughItsOwnPathWithItsLightMapInTheColourPass)
{
	UTexture* Floor = NewFloorTexture();
	Model->Surfaces(0).Material = Floor;
	// The model has no zone records here, so zone 1 takes the level's ambient. A value above zero
	// is needed for the later check that the ambient handed to the material is not simply black.
	Info->AmbientBrightness = 128;
	FSectionView Seen(Level, Model);
	FSceneViewport& View = Seen.View;
	FLevelSceneNode& Node = Seen.Node;
	FNodeLink& Link = Seen.Link;
	enum { Lit, Plain, Thermal, Override, Receiver, Nothing };
	// Path is the single path each combination may take. The checks below test all the paths in
	// every case, so a section drawn by its expected path and by a second one as well also fails.
	const struct { const char* Name; INT Mode; INT PassMode; INT RenderMode; INT Path; } Cases[] = {
		{ "the lit view's colour pass", 5, 0, 0, Lit },
		{ "a viewport without a player", 0, 0, 0, Lit },
		{ "the lit view's depth pre-pass", 5, 1, 0, Plain },
		{ "a shadow-depth pass", 38, 0, 1, Plain },
		// Lit as the basic material is, the plain texture takes the shadow term as it does.
		{ "the shadow receivers' pass", 38, 0, 2, Receiver },
		{ "the thermal view", 10, 3, 0, Thermal },
		{ "the remote view", 42, 0, 0, Override },
		{ "a mode with no level geometry", 3, 0, 0, Nothing },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		View.ViewMode = C.Mode;
		FSectionRecorder RI;
		RI.PassMode = C.PassMode;
		RI.RenderMode = C.RenderMode;
		Drawer.DrawSection(&Node, 0, 1, &Link, &RI);
		const std::vector<const FRenderCall*> Passes = RI.CallsOf(FRenderCall::MaterialPass);
		const std::vector<const FRenderCall*> PlainPasses = RI.CallsOf(FRenderCall::DrawPlainMaterial);
		// A quad of four corners makes 4 - 2 = 2 triangles. A count of 4 would mean that two paths
		// had drawn it.
		EXPECT_EQ(RI.Triangles, C.Path == Nothing ? 0 : 2) << "the floor's quad as two triangles, drawn once";
		EXPECT_EQ(RI.LitFormat, C.Path == Lit ? 0 : -1);
		EXPECT_EQ(PlainPasses.size(), C.Path == Plain ? 1u : 0u);
		EXPECT_EQ(RI.OverrideTexture, C.Path == Override ? Floor : nullptr);
		const UBOOL ThermalPass = Passes.size() == 1 && Passes[0]->Args[0] == RP_ThermalVision;
		EXPECT_EQ(ThermalPass, C.Path == Thermal);
		const UBOOL ReceiverPass = Passes.size() == 1 && Passes[0]->Args[0] == RP_Depth;
		EXPECT_EQ(ReceiverPass, C.Path == Receiver);
		if (C.Path == Lit)
		{
			// The colour pass carries the light map the drawer built and the zone's ambient.
			EXPECT_EQ(RI.LitLightMap, static_cast<FDeviceBaseTexture*>(Drawer.GetLightMap(Level, Model, 0, 1)));
			ASSERT_NE(RI.LitLightMap, nullptr);
			const FPlane Ambient = FBspSectionDrawer::ZoneAmbient(Level, Model, 1);
			EXPECT_FLOAT_EQ(RI.LitAmbient.X, Ambient.X);
			EXPECT_GT(RI.LitAmbient.X, 0.f);
			EXPECT_EQ(RI.LitAmbient.W, 0.f);
			// The basis: the texture axes, then the floor's normal.
			EXPECT_FLOAT_EQ(RI.Basis[0], 1.f);
			// The twelve floats are three rows of four, so elements 0, 5 and 10 are the diagonal:
			// the X of the first axis, the Y of the second and the Z of the normal.
			EXPECT_FLOAT_EQ(RI.Basis[5], 1.f);
			EXPECT_FLOAT_EQ(RI.Basis[10], 1.f);
		}
		if (C.Path == Thermal)
		{
			// The thermal view shows the surface's normal alone.
			EXPECT_FLOAT_EQ(RI.Basis[0], 0.f);
			EXPECT_FLOAT_EQ(RI.Basis[5], 0.f);
			EXPECT_FLOAT_EQ(RI.Basis[10], 1.f);
			// The shared thermal material, kept for the program's life, lets the level's material go.
			EXPECT_EQ(appMeshThermalMaterial()->WrappedMaterial, nullptr);
		}
	}
	// A portal is drawn by nothing, in any view.
	View.ViewMode = 5;
	FSectionRecorder RI;
	Link.Node = 1;
	Drawer.DrawSection(&Node, 1, 1, &Link, &RI);
	EXPECT_EQ(RI.Triangles, 0);
	EXPECT_EQ(RI.LitFormat, -1);
	Model->Surfaces(0).Material = nullptr;
	Drawer.Flush();
	delete Floor;
}

namespace
{
	// The mirror material's draws, with the pass mode each came in.
	class FMirrorPassRecorder : public FSectionRecorder
	{
	public:
		std::vector<INT> MirrorPasses;
		// Runs the callback itself instead of calling the base, so the triangles are still
		// counted. The pass mode is noted before the draw, and even when there is nothing to draw.
		void RenderReflectionMaterial(UMaterial* M, FMaterialPassCallback* C) override
		{
			MirrorPasses.push_back(PassMode);
			if (M && C) C->Draw(this);
		}
	};
}

TEST_F(BspLightMapTest, InTheMirrorPhasesOnlyAMirrorsOwnMaterialDraws)
{
	UTexture* Floor = NewFloorTexture();
	UGHX_reflection_material* Mirror = worldtest::NewObject<UGHX_reflection_material>();
	FSectionView Seen(Level, Model);
	FSceneViewport& View = Seen.View;
	// Each case expects the list of pass modes in which the mirror path was called, so an empty
	// list with 0 triangles means the section was left out altogether. The last case guards the
	// other side: leaving out plain surfaces must not spread to the lit view.
	const struct { const char* Name; INT Mode; INT PassMode; UMaterial* Material; std::vector<INT> MirrorPasses; INT Triangles; } Cases[] = {
		{ "a mirror is marked", 36, 9, Mirror, { 9 }, 2 },
		{ "a mirror is finished over its reflection", 36, 10, Mirror, { 10 }, 2 },
		{ "a plain surface is left out", 36, 9, Floor, {}, 0 },
		{ "a surface without material is left out", 36, 10, nullptr, {}, 0 },
		{ "the lit view draws a plain surface as ever", 5, 0, Floor, {}, 2 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Model->Surfaces(0).Material = C.Material;
		View.ViewMode = C.Mode;
		FMirrorPassRecorder RI;
		RI.PassMode = C.PassMode;
		Drawer.DrawSection(&Seen.Node, 0, 1, &Seen.Link, &RI);
		EXPECT_EQ(C.MirrorPasses, RI.MirrorPasses);
		EXPECT_EQ(C.Triangles, RI.Triangles);
		if (C.Mode == 36) EXPECT_EQ(-1, RI.LitFormat) << "nothing is drawn lit in the mirror phases";
	}
	Model->Surfaces(0).Material = nullptr;
	Drawer.Flush();
	delete Floor;
}

namespace
{
	// Room A's floor of the fixture, textured, seen from a level scene node in the view mode given.
	struct FFloorView
	{
		FSceneViewport View;
		FLevelSceneNode Node;
		FNodeLink Link;
		FFloorView(ULevel* Level, UModel* Model, INT Mode) : Node(&View)
		{
			UTexture* Floor = worldtest::NewObject<UTexture>();
			Floor->Format = TEXFMT_RGBA8;
			Floor->Init(64, 64);
			Model->Surfaces(0).Material = Floor;
			View.Level = Level;
			View.ViewMode = Mode;
			Node.Level = Level;
			Node.Model = Model;
			Link.Node = 0;
		}
	};
}

// The lit lights a section is handed reach its lit colour pass as projected lights, their pictures
// projected straight from the world; the passes that lay depth or shadows gather none.
TEST_F(BspLightMapTest, TheLitLightsOfASectionReachItsColourPassAsProjectedLights)
{
	UTexture* Floor = worldtest::NewObject<UTexture>();
	Floor->Format = TEXFMT_RGBA8;
	Floor->Init(64, 64);
	Model->Surfaces(0).Material = Floor;
	FSceneViewport View;
	View.Level = Level;
	View.ViewMode = 5;
	FLevelSceneNode Node(&View);
	Node.Level = Level;
	Node.Model = Model;
	FNodeLink Link;
	Link.Node = 0;
	FLightParams Spot;
	Spot.Kind = 3;
	FSceneLight Near(nullptr, Spot, 1.f), Far(nullptr, Spot, 1.f);
	// The two matrices differ so that a mix-up of the lights shows. A scale matrix equals its own
	// transpose, so only the translation of Far proves that the matrix handed on is transposed.
	Near.ShadowMatrix = FMatrix::MakeScale(2.f, 3.f, 4.f);
	Far.ShadowMatrix = FMatrix::MakeTranslation(5.f, 6.f, 7.f);
	FPrimitiveLightInfo LitLights;
	// Near stands in both lists, and second in the longer one, so the test also shows that the
	// order is kept and that a light may belong to both.
	const std::vector<FSceneLight*> NearList{&Near}, FarList{&Far, &Near};
	LitLights.ProjectedLights = NearList;
	LitLights.SecondProjectedLights = FarList;
	const struct { const char* Name; INT PassMode; INT RenderMode; UBOOL Given; UBOOL Gathered; } Cases[] = {
		{ "the colour pass", 0, 0, 1, 1 },
		{ "the colour pass without lit lights", 0, 0, 0, 0 },
		{ "the depth pre-pass", 1, 0, 1, 0 },
		{ "a shadow-depth pass", 0, 2, 1, 0 },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// The lights outlive each case, so their matrices are reset first; otherwise the result of
		// the colour pass would still be there in the next case. For the depth passes this is the
		// stronger check, as the recorder's lists are empty anyway when the lit path is not
		// entered.
		Near.CombinedLightMatrix = Far.CombinedLightMatrix = FMatrix();
		FSectionRecorder RI;
		RI.PassMode = C.PassMode;
		RI.RenderMode = C.RenderMode;
		Drawer.DrawSection(&Node, 0, 1, &Link, &RI, nullptr, C.Given ? &LitLights : nullptr);
		EXPECT_EQ(RI.LitProjected, C.Gathered ? NearList : std::vector<FSceneLight*>());
		EXPECT_EQ(RI.LitSecondProjected, C.Gathered ? FarList : std::vector<FSceneLight*>());
		EXPECT_EQ(Near.CombinedLightMatrix, C.Gathered ? Near.ShadowMatrix.Transpose() : FMatrix());
		EXPECT_EQ(Far.CombinedLightMatrix, C.Gathered ? Far.ShadowMatrix.Transpose() : FMatrix());
	}
}

TEST_F(BspLightMapTest, TheSectionsFlagsZoneFadeAndFadeDistanceReachItsDraw)
{
	FFloorView Scene(Level, Model, 5);
	FLevelSceneNode& Node = Scene.Node;
	FNodeLink& Link = Scene.Link;
	AZoneInfo* Fading = worldtest::NewObject<AZoneInfo>();
	Fading->ZoneFade = 51;
	Model->Zones.AddZeroed(2);
	Model->Zones(1).ZoneActor = Fading;
	// Values unlike any the section's own fade gives, so the checks can tell the interface's range
	// of 7 to 8 from a range worked out for the section.
	FActorFade Fading100;
	Fading100.FadeValue = 0.5f;
	Fading100.FadeScaled = 7.f;
	Fading100.FadeLimit = 8.f;
	// The floor spans (0, 0) to (256, 128) at z = 0.
	const struct
	{
		const char* Name;
		DWORD PolyFlags;
		DWORD ByteFlags;
		FLOAT FadeDistance;
		FVector Eye;
		bool Drawn;
		INT Cull;
		FLOAT FadeStart, FadeEnd;
	} Cases[] = {
		{"a plain one-sided floor", 0, 0, 0.f, FVector(0, 0, 50), true, 2, 7.f, 8.f},
		{"two-sided: never culled", BSPDRAW_TwoSided, 0, 0.f, FVector(0, 0, 50), true, 0, 7.f, 8.f},
		{"neither taking nor blocking light", 0, BSPDRAW_Passable, 0.f, FVector(0, 0, 50), false, -1, 0.f, 0.f},
		{"within its fade distance", 0, 0, 100.f, FVector(0, 0, 50), true, 2, 90.f, 100.f},
		{"some corners within it", 0, 0, 100.f, FVector(-60, -20, 50), true, 2, 90.f, 100.f},
		{"wholly beyond it", 0, 0, 100.f, FVector(-400, -400, 50), true, 2, -1.f, -1.f},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FBspSurface& Surface = Model->Surfaces(0);
		Surface.PolyFlags = C.PolyFlags;
		Surface.SurfaceMask = C.ByteFlags;
		Surface.SurfaceScalar0 = 0.9f;
		Surface.SurfaceScalar1 = C.FadeDistance;
		Node.ViewOrigin = C.Eye;
		FSectionRecorder RI;
		RI.ActorFade = Fading100;
		Drawer.DrawSection(&Node, 0, 1, &Link, &RI);
		EXPECT_EQ(RI.LitFormat, C.Drawn ? 0 : -1);
		EXPECT_EQ(RI.LitCull, C.Cull);
		if (C.Drawn)
		{
			// The zone's fade is a byte scaled to the range 0 to 1, so 51 gives 51 / 255 = 0.2.
			EXPECT_FLOAT_EQ(RI.LitOpacity, 51.f / 255.f) << "the zone's fade reaches the light information";
			EXPECT_FLOAT_EQ(RI.LitFade.FadeScaled, C.FadeStart);
			EXPECT_FLOAT_EQ(RI.LitFade.FadeLimit, C.FadeEnd);
		}
		// The section's range replaces the interface's for its own draw only. If it were not put
		// back, whatever is drawn next would fade by this section's distance.
		EXPECT_TRUE(RI.ActorFade == Fading100) << "the interface's fade comes back";
	}
	// An interface that does not fade keeps its fade however far the section lies.
	FSectionRecorder Plain;
	Model->Surfaces(0).SurfaceScalar1 = 100.f;
	Node.ViewOrigin = FVector(-400, -400, 50);
	Drawer.DrawSection(&Node, 0, 1, &Link, &Plain);
	EXPECT_FLOAT_EQ(Plain.LitFade.FadeLimit, 0.f);
	Drawer.Flush();
	Model->Zones.Empty();
	delete Fading;
}

TEST_F(BspLightMapTest, APrebuiltSectionDrawsItsStripFromItsPoolAndADamagedOneItsOwnTriangles)
{
	FFloorView Scene(Level, Model, 5);
	// The floor's quad as a pool of its four corners and the strip 0 1 3 2.
	FBspVertexStream& Pool = Model->VertexStreams(Model->VertexStreams.Add(1));
	for (INT k = 0; k < 4; ++k) Pool.Vertices.AddItem(FBspSectionDrawer::SectionVertex(*Model, 0, Model->NodePoint(Model->Nodes(0), k), nullptr, 0, 0));
	FModelIndexBuffer& Strip = Model->IndexBuffers(Model->IndexBuffers.Add(1));
	// The strip 0 1 3 2 gives the triangles 0 1 3 and 1 3 2, which share the diagonal from corner
	// 1 to corner 3 and cover the quad once.
	for (_WORD I : {0, 1, 3, 2}) Strip.Indices.AddItem(I);
	// The values are, in order, the pool, the index buffer, the first index, the triangle count,
	// and the lowest and highest vertex used, both inclusive. Two strip triangles need 2 + 2 = 4
	// indices, all the strip has, so three would need a fifth. With 0x7FFFFFFF as first index,
	// adding 4 in signed 32-bit arithmetic goes negative and would slip under a plain upper bound.
	// The last case claims vertices 0 to 2 while the strip also uses 3.
	const struct { const char* Name; DWORD Values[6]; bool Prebuilt; } Cases[] = {
		{"a whole batch", {0, 0, 0, 2, 0, 3}, true},
		{"no pool", {0xFFFFFFFFu, 0, 0, 2, 0, 3}, false},
		{"a pool the model does not hold", {1, 0, 0, 2, 0, 3}, false},
		{"an index buffer it does not hold", {0, 1, 0, 2, 0, 3}, false},
		{"more triangles than the strip", {0, 0, 0, 3, 0, 3}, false},
		{"a first index that wraps", {0, 0, 0x7FFFFFFFu, 2, 0, 3}, false},
		{"a vertex range past the pool", {0, 0, 0, 2, 0, 4}, false},
		{"an index outside the range", {0, 0, 0, 2, 0, 2}, false},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		for (INT i = 0; i < 6; ++i) Model->Surfaces(0).SurfaceValues[i] = C.Values[i];
		FSectionRecorder RI;
		Drawer.DrawSection(&Scene.Node, 0, 1, &Scene.Link, &RI);
		const std::vector<const FRenderCall*> Indexed = RI.CallsOf(FRenderCall::DrawIndexedPrimitive);
		const std::vector<const FRenderCall*> Bound = RI.CallsOf(FRenderCall::SetVertexStreams);
		ASSERT_EQ(Indexed.size(), C.Prebuilt ? 1u : 0u);
		ASSERT_EQ(Bound.size(), C.Prebuilt ? 1u : 0u);
		EXPECT_EQ(RI.Triangles, C.Prebuilt ? 0 : 2) << "its own triangles in the dynamic stream otherwise";
		if (!C.Prebuilt) continue;
		EXPECT_EQ(Indexed[0]->Args[0], PT_TriangleStrip);
		EXPECT_EQ(Indexed[0]->Args[2], 2);
		EXPECT_EQ(Bound[0]->Args[2], 1) << "with the section's index buffer";
	}
	Drawer.Flush();
	Model->VertexStreams.Empty();
	Model->IndexBuffers.Empty();
}

namespace
{
	// The projections handed to the interface, each with the triangles its callback draws.
	class FProjectionRecorder : public FSectionRecorder
	{
	public:
		struct FThrown
		{
			UProjectorRenderInfo* Info;
			INT Cull;
			std::vector<FVector> Corners;
		};
		std::vector<FThrown> Thrown;
		void DrawProjector(UProjectorRenderInfo* Info, FMaterialPassCallback* C) override
		{
			// If the callback records nothing, the count stays the same and the corners stay
			// empty, so an earlier upload, such as the floor's own, is not mistaken for the
			// projection's.
			const size_t Before = Calls.size();
			if (C) C->Draw(this);
			FThrown T{Info, C ? C->CullMode : -1, {}};
			// The stream the projection's draw reads is the last one uploaded before it.
			const FRenderCall* Stream = nullptr;
			for (const FRenderCall& Call : Calls)
				if (Call.Kind == FRenderCall::SetDynamicStream) Stream = &Call;
			if (Stream && Calls.size() > Before)
				for (size_t At = 0; At + sizeof(FBspStreamVertex) <= Stream->Data.size(); At += sizeof(FBspStreamVertex))
				{
					// Copied out byte by byte because the recorded data is a plain buffer that
					// need not be aligned for the vertex type. The loop's bound leaves out an
					// incomplete vertex at the end.
					FBspStreamVertex V;
					std::memcpy(&V, Stream->Data.data() + At, sizeof(V));
					T.Corners.push_back(V.Position);
				}
			Thrown.push_back(T);
		}
	};

	// Planes that keep everything (a point is kept when its distance is not negative).
	void OpenFrustum(FPlane (&Planes)[6])
	{
		// The distance is the dot product minus W, here z + 1000000, so a floor at z = 0 is far on
		// the kept side. A test then replaces just the plane it wants to cut with.
		for (FPlane& P : Planes) P = FPlane(0.f, 0.f, 1.f, -1.e6f);
	}
}

TEST_F(BspLightMapTest, ANodesProjectionLiesOverTheLitColourPassOfItsPartOfTheFloorAlone)
{
	FFloorView Scene(Level, Model, 5);
	UProjectorRenderInfo* Info = worldtest::NewObject<UProjectorRenderInfo>();
	// The test's own reference. It keeps the render info alive when the model drops its
	// projections, and it is why the count is 2 after attaching and 1 after detaching.
	Info->AddReference();
	Info->Material = Model->Surfaces(0).Material;
	Info->ExpireTime = appFrameSeconds() + 1000.0;
	// The volume keeps the floor from x = 100 on.
	FPlane Frustum[6];
	OpenFrustum(Frustum);
	// The distance is x - 100, so the part kept runs from x = 100 to x = 256 over the full depth
	// of 128.
	Frustum[2] = FPlane(1.f, 0.f, 0.f, 100.f);
	Model->AttachProjection(0, new FProjectorNodeProjection(Info), Frustum);
	ASSERT_EQ(Model->Nodes(0).Projections.Num(), 1);
	ASSERT_EQ(Info->RefCount, 2) << "the node's projection holds the render info";

	// Spoil damages the shared render info for one case; null leaves it as it is. The lambdas
	// capture nothing, which lets them convert to plain function pointers.
	const struct { const char* Name; INT Mode; INT PassMode; INT RenderMode; void (*Spoil)(UProjectorRenderInfo&); bool Thrown; } Cases[] = {
		{"the lit view's colour pass", 5, 0, 0, nullptr, true},
		{"a viewport without a player", 0, 0, 0, nullptr, true},
		{"the depth pre-pass", 5, 1, 0, nullptr, false},
		{"a shadow-depth pass", 38, 0, 1, nullptr, false},
		{"the glow pass", 5, PASSMODE_Glow, 0, nullptr, false},
		{"the thermal view", 10, 3, 0, nullptr, false},
		{"the remote view", 42, 0, 0, nullptr, false},
		{"an ended projection", 5, 0, 0, [](UProjectorRenderInfo& I) { I.ExpireTime = appFrameSeconds() - 1.0; }, false},
		{"a projection without a material", 5, 0, 0, [](UProjectorRenderInfo& I) { I.Material = nullptr; }, false},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UMaterial* const KeptMaterial = Info->Material;
		const DOUBLE KeptExpiry = Info->ExpireTime;
		if (C.Spoil) C.Spoil(*Info);
		Scene.View.ViewMode = C.Mode;
		FProjectionRecorder RI;
		RI.PassMode = C.PassMode;
		RI.RenderMode = C.RenderMode;
		Drawer.DrawSection(&Scene.Node, 0, 1, &Scene.Link, &RI);
		// Put back before the checks, since the same render info serves the next case and a failed
		// assertion would leave the test at once.
		Info->Material = KeptMaterial;
		Info->ExpireTime = KeptExpiry;
		ASSERT_EQ(RI.Thrown.size(), C.Thrown ? 1u : 0u);
		if (!C.Thrown) continue;
		const auto& T = RI.Thrown[0];
		EXPECT_EQ(T.Info, Info);
		EXPECT_EQ(T.Cull, 2) << "culled as the one-sided floor is";
		ASSERT_EQ(T.Corners.size() % 3, 0u);
		ASSERT_GE(T.Corners.size(), 6u);
		FLOAT Area = 0.f;
		for (size_t k = 0; k < T.Corners.size(); k += 3)
		{
			const FVector N = (T.Corners[k + 1] - T.Corners[k]) ^ (T.Corners[k + 2] - T.Corners[k]);
			// Wound as the floor's own triangles, or the device would cull them away.
			const FVector Own = (Model->NodePoint(Model->Nodes(0), 1) - Model->NodePoint(Model->Nodes(0), 0))
				^ (Model->NodePoint(Model->Nodes(0), 2) - Model->NodePoint(Model->Nodes(0), 0));
			EXPECT_GT(N | Own, 0.f) << "triangle " << k / 3;
			// Half the length of the cross product is the triangle's area. The sum must come to
			// 156 * 128 = 19968: a gap would fall short of it and an overlap would exceed it,
			// however the clipped part is split into triangles.
			Area += 0.5f * N.Size();
			for (size_t j = k; j < k + 3; ++j) EXPECT_GE(T.Corners[j].X, 100.f - 1e-3f);
		}
		EXPECT_NEAR(Area, 156.f * 128.f, 1.f) << "the part of the floor the volume keeps";
	}
	// A projection that covers the node whole lies over all of it.
	Model->DetachProjections([](const FNodeProjection&) { return 1; });
	// No planes means nothing is clipped, so the projection draws the node's own two triangles, 6
	// corners.
	Model->AttachProjection(0, new FProjectorNodeProjection(Info), nullptr);
	Scene.View.ViewMode = 5;
	FProjectionRecorder RI;
	Drawer.DrawSection(&Scene.Node, 0, 1, &Scene.Link, &RI);
	ASSERT_EQ(RI.Thrown.size(), 1u);
	EXPECT_EQ(RI.Thrown[0].Corners.size(), 6u);
	// Returns how many projections were let go. This has to come before the render info is
	// deleted, because the attached projection holds a reference to it.
	EXPECT_EQ(Model->DetachProjections([](const FNodeProjection&) { return 1; }), 1);
	EXPECT_EQ(Info->RefCount, 1) << "letting the nodes' projections go drops their reference";
	Drawer.Flush();
	delete Info;
}
