// The actor's render record: ambient of its zones, bounds, material facts,
// and the draw's pass rule, per-actor fade, hit scope and dispatch by draw type.
#include "ActorDrawTestSupport.h"

#include "engine/Mesh/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>

// The class is declared in the shared support header and used by the draw list tests too. Its
// registration belongs in just one source file of the test program, as a second one would define
// the class's static data twice.
IMPLEMENT_CLASS(drawtest::UDrawTestMaterial)

using namespace drawtest;

namespace
{
	// Zone ambients as hue, saturation, brightness: saturation 0 is fully saturated.
	struct FHsv
	{
		BYTE H, S, V;
	};
	// Brightness is 255 at most, and a saturation of 255 takes the colour out, so White and Black
	// below differ only in V.
	constexpr FHsv Red{0, 0, 255};
	constexpr FHsv White{0, 255, 255};
	constexpr FHsv Black{0, 255, 0};

	struct FAmbientCase
	{
		const char* Name;
		std::vector<FHsv> Zones;
		// Leaf zones in leaf order: 1.. the zones above, -1 no zone, others no record.
		std::vector<INT> LeafZones;
		BYTE Glow;
		// 0 means no row, so nothing is limited; any other value is an index into the model's
		// zones.
		BYTE VisibilityRow;
		// Zones the visibility row's zone sees.
		std::vector<INT> RowSees;
		FColor Expected;
	};

	// GoogleTest finds this by argument lookup, so it has to stay in the namespace of
	// FAmbientCase. Without it a failing case would be printed as raw bytes.
	void PrintTo(const FAmbientCase& C, std::ostream* Out)
	{
		*Out << C.Name;
	}

	class DynamicActorAmbient : public ::testing::TestWithParam<FAmbientCase>
	{
	};

	TEST_P(DynamicActorAmbient, AveragesUpToFourDistinctZonesPlusGlow)
	{
		const FAmbientCase& C = GetParam();
		FDrawScene Scene;
		// The level's own ambient is red, so a leaf with no zone or no zone record shows up as a
		// share of red in the result.
		Scene.Info->AmbientHue = Red.H;
		Scene.Info->AmbientSaturation = Red.S;
		Scene.Info->AmbientBrightness = Red.V;
		for (const FHsv& Z : C.Zones) Scene.AddZone(Z.H, Z.S, Z.V);
		AActor* A = Scene.AddActor();
		for (INT Zone : C.LeafZones) A->Leaves.AddItem(Scene.AddLeaf(Zone));
		A->AmbientGlow = C.Glow;
		A->VisibilityRow = C.VisibilityRow;
		// The row may lie past the table on purpose: with 40 nothing is written to the model, but
		// the actor keeps the row, and ComputeAmbient has to cope with it.
		if (C.VisibilityRow && C.VisibilityRow < Scene.Model->Zones.Num())
			for (INT Z : C.RowSees) Scene.Model->Zones(C.VisibilityRow).Visibility.Add(Z);
		const FColor Got = FDynamicActor::ComputeAmbient(A);
		EXPECT_EQ(C.Expected, Got) << C.Name << ": got " << INT(Got.R) << "," << INT(Got.G) << "," << INT(Got.B) << "," << INT(Got.A);
	}

	// A moving actor's leaf list follows it, so the zone it stands in gives its
	// ambient (characters drew without any before their lists were kept).
	TEST(DynamicActorAmbientOfAMovingActor, TheLeavesOfItsNewPlaceGiveItsZone)
	{
		FDrawScene Scene;
		const INT RedZone = Scene.AddZone(Red.H, Red.S, Red.V);
		const INT WhiteZone = Scene.AddZone(White.H, White.S, White.V);
		FBspNode Split;
		// The plane faces along X through the origin, so positive X is the front with the red leaf
		// and negative X is the back with the white one.
		Split.Plane = FPlane(1, 0, 0, 0);
		Split.FrontLeaf = Scene.AddLeaf(RedZone);
		Split.BackLeaf = Scene.AddLeaf(WhiteZone);
		Scene.Model->Nodes.AddItem(Split);
		AActor* A = Scene.AddActor();
		EXPECT_EQ(FColor(0, 0, 0, 0), FDynamicActor::ComputeAmbient(A)) << "no leaves yet: no zone's ambient";
		A->Location = FVector(100, 0, 0);
		// Moving the actor alone does not touch its leaves; this call finds them again for the new
		// location, so it has to come between the move and the ambient.
		A->ResetRenderData();
		EXPECT_EQ(FColor(254, 0, 0, 0), FDynamicActor::ComputeAmbient(A)) << "in front of the split: the red zone";
		A->Location = FVector(-100, 0, 0);
		A->ResetRenderData();
		// Pure white also shows that the old leaf was dropped: with the red zone still listed the
		// average would be 254, 127, 127.
		EXPECT_EQ(FColor(254, 254, 254, 0), FDynamicActor::ComputeAmbient(A)) << "behind it: the white zone";
	}

	// A full channel comes out as 254. Red and white give (254+254)/2 = 254 and (0+254)/2 = 127.
	// Red, two blacks and white give 508/4 = 127 and 254/4 = 63, rounded down. With row 1 seeing
	// only zone 2, the red zone 1 drops out and white is left alone. Zones -1 and 77 both stand
	// for the level's red.
	INSTANTIATE_TEST_SUITE_P(Cases, DynamicActorAmbient,
		::testing::Values(
			FAmbientCase{"two zones halve", {Red, White}, {1, 2}, 0, 0, {}, FColor(254, 127, 127, 0)},
			// Distinct zones in leaf order: 1, 3, 4, 2 (the later whites are not taken).
			FAmbientCase{"first four distinct of six", {Red, White, Black, Black, White, White}, {1, 1, 3, 4, 2, 5, 6}, 0, 0, {},
				FColor(127, 63, 63, 0)},
			FAmbientCase{"glow lifts a dark zone", {Black}, {1}, 255, 0, {}, FColor(254, 254, 254, 0)},
			FAmbientCase{"no leaves: glow alone", {}, {}, 0, 0, {}, FColor(0, 0, 0, 0)},
			FAmbientCase{"visibility row keeps seen zones", {Red, White}, {1, 2}, 0, 1, {2}, FColor(254, 254, 254, 0)},
			FAmbientCase{"row past the zone table limits nothing", {Red, White}, {1, 2}, 0, 40, {}, FColor(254, 127, 127, 0)},
			FAmbientCase{"zone -1 takes the level's ambient", {White}, {-1, 1}, 0, 0, {}, FColor(254, 127, 127, 0)},
			FAmbientCase{"zone without a record takes the level's", {White}, {1, 77}, 0, 0, {}, FColor(254, 127, 127, 0)}));

	TEST(DynamicActorRecord, BoundsFollowTheActorsMatrixAndMaterialsSetTheFlags)
	{
		FDrawScene Scene;
		UTexture* Bitmap = NewDrawObject<UTexture>();
		UDrawTestMaterial* Simple = NewDrawObject<UDrawTestMaterial>();
		// Only this material offers a plain bitmap; Complex has none, and that is what clears the
		// flag for the whole mesh.
		Simple->Simple = Bitmap;
		UDrawTestMaterial* Complex = NewDrawObject<UDrawTestMaterial>();
		UStaticMesh* Mesh = BoxMesh(10.f, {Simple, Complex});
		ASSERT_EQ(2, Mesh->Materials.Num());
		AActor* A = Scene.AddActor(Mesh);
		A->Location = FVector(100.f, 0.f, 0.f);
		A->DrawScale = 2.f;

		FDynamicActor Record(A);
		// The box reaches 10 from its centre, doubled to 20 by the draw scale, so X runs from
		// 100-20 to 100+20. The determinant of a uniform scale of 2 is 2*2*2 = 8.
		EXPECT_NEAR(80.f, Record.BoundingBox.Min.X, 1e-3f);
		EXPECT_NEAR(120.f, Record.BoundingBox.Max.X, 1e-3f);
		EXPECT_NEAR(-20.f, Record.BoundingBox.Min.Z, 1e-3f);
		EXPECT_NEAR(100.f, Record.BoundingSphere.Center.X, 1e-3f);
		EXPECT_NEAR(Mesh->BoundingSphere.W * 2.f, Record.BoundingSphere.W, 1e-3f);
		EXPECT_NEAR(8.f, Record.LocalToWorldDeterminant, 1e-3f);
		EXPECT_FALSE(Record.ActorFlags & DAF_SimpleBitmaps) << "one section without a bitmap clears it";
		EXPECT_FALSE(Record.HasSpecular);

		// The actor's skin for the second section decides instead of the section's material.
		A->SectionMaterials.AddItem(nullptr);
		A->SectionMaterials.AddItem(Simple);
		// A new record is built for each check, because the material facts are gathered when the
		// record is constructed.
		EXPECT_TRUE(FDynamicActor(A).ActorFlags & DAF_SimpleBitmaps);

		UShader* Shiny = NewDrawObject<UShader>();
		Shiny->Specular = Bitmap;
		A->SectionMaterials(0) = Shiny;
		EXPECT_TRUE(FDynamicActor(A).HasSpecular);
	}

	struct FPassRuleCase
	{
		DWORD FlagsD;
		UBOOL Special, Vision10, Vision42;
		UBOOL Drawn;
	};

	TEST(DynamicActorRender, HiddenActorsDrawOnlyInTheirPasses)
	{
		// Bit 0x800000 lets a hidden actor draw in the special pass only, and 0x1000000 in either
		// vision pass only. With neither bit it stays out even when all three passes are on.
		const FPassRuleCase Cases[] = {
			{0, 0, 0, 0, 0},
			{0, 1, 1, 1, 0},
			{0x800000, 1, 0, 0, 1},
			{0x800000, 0, 1, 1, 0},
			{0x1000000, 0, 1, 0, 1},
			{0x1000000, 0, 0, 1, 1},
			{0x1000000, 1, 0, 0, 0},
		};
		for (const FPassRuleCase& C : Cases)
		{
			FDrawScene Scene;
			AActor* A = Scene.AddActor(BoxMesh(10.f, {NewDrawObject<UDrawTestMaterial>()}));
			A->ActorFlags3 |= AF3_Hidden;
			A->ActorFlags4 |= C.FlagsD;
			Scene.Node->SpecialPass = C.Special;
			Scene.Node->ViewMode10Pass = C.Vision10;
			Scene.Node->ViewMode42Pass = C.Vision42;
			// A draw stamps this time on the actor, so LastRenderTime tells a drawn actor (7) from
			// a refused one (still 0).
			Scene.Info->LevelTime = 7.f;
			FDynamicActor Record(A);
			Scene.Draw(Record);
			// The box sets its transform once per draw, so the count stands for whether it was
			// drawn.
			EXPECT_EQ(C.Drawn ? 1u : 0u, Scene.RI.Count(FRenderCall::SetTransform)) << std::hex << C.FlagsD << " " << C.Special << C.Vision10 << C.Vision42;
			EXPECT_EQ(C.Drawn ? 7.f : 0.f, A->LastRenderTime);
		}
	}

	TEST(DynamicActorRender, FadeHoldsForTheActorsDrawOnly)
	{
		struct FCase
		{
			FLOAT Distance;
			FLOAT Scaled, Limit;
		};
		// The box's sphere is about 17.3 across its half, so 600 away is beyond a fade of 500.
		const FCase Cases[] = {{600.f, -1.f, -1.f}, {300.f, 250.f, 500.f}};
		for (const FCase& C : Cases)
		{
			FDrawScene Scene;
			AActor* A = Scene.AddActor(BoxMesh(10.f, {NewDrawObject<UDrawTestMaterial>()}));
			A->Location = FVector(C.Distance, 0.f, 0.f);
			A->FadeDistance = 500.f;
			A->FadeFactor = 0.5f;
			// These values are unlike any the actor sets, so the checks can tell what the draw
			// replaced (FadeScaled), what it carried along (FadeParamA) and that all of it was put
			// back.
			FActorFade Before;
			Before.FadeParamA = 3;
			Before.FadeScaled = 9.f;
			Scene.RI.ActorFade = Before;
			FDynamicActor Record(A);
			Scene.Draw(Record);
			ASSERT_EQ(1u, Scene.RI.FadesAtDraw.size());
			EXPECT_EQ(C.Scaled, Scene.RI.FadesAtDraw[0].FadeScaled) << C.Distance;
			EXPECT_EQ(C.Limit, Scene.RI.FadesAtDraw[0].FadeLimit) << C.Distance;
			EXPECT_EQ(3, Scene.RI.FadesAtDraw[0].FadeParamA) << "the other words carry on";
			EXPECT_TRUE(Scene.RI.ActorFade == Before) << "restored after the draw";
		}

		// Without a fade distance the interface's fade is left alone, during the draw as after it.
		FDrawScene Scene;
		AActor* A = Scene.AddActor(BoxMesh(10.f, {NewDrawObject<UDrawTestMaterial>()}));
		Scene.RI.ActorFade.FadeLimit = 4.f;
		FDynamicActor Record(A);
		Scene.Draw(Record);
		ASSERT_EQ(1u, Scene.RI.FadesAtDraw.size());
		EXPECT_EQ(4.f, Scene.RI.FadesAtDraw[0].FadeLimit);
	}

	class FCountingHooks : public FActorDrawHooks
	{
	public:
		INT Meshes = 0, Emitters = 0, Rains = 0;
		UBOOL SeenDefer = 0;
		// Starts at a value that no test passes, so a hook that was never called is not mistaken
		// for one called with flag 0.
		INT SeenFlag = -1;
		// A scale of 3 gives a determinant of 27, which the actor's own unscaled matrix would not,
		// so the test can see whose matrix the record took.
		FMatrix MeshToWorld(AActor* Actor) override
		{
			(void)Actor;
			return FMatrix::MakeScale(3.f, 3.f, 3.f);
		}
		void RenderMesh(FDynamicActor& Record, const FActorDrawArgs& Args) override
		{
			(void)Record;
			++Meshes;
			SeenFlag = Args.Flag;
		}
		void RenderEmitter(FDynamicActor& Record, const FActorDrawArgs& Args) override
		{
			(void)Record;
			++Emitters;
			SeenDefer = Args.Defer;
		}
		void RenderRain(FDynamicActor& Record, const FActorDrawArgs& Args) override
		{
			(void)Record;
			(void)Args;
			++Rains;
		}
	};

	// The hooks are set for the whole program, so the destructor clears them even when a failed
	// assertion leaves the test early. It sets null and not the former hooks, so scopes must not
	// be nested. Declare the hooks object before its scope, so that it outlives its registration.
	struct FHooksScope
	{
		explicit FHooksScope(FActorDrawHooks* Hooks) { appSetActorDrawHooks(Hooks); }
		~FHooksScope() { appSetActorDrawHooks(nullptr); }
	};

	TEST(DynamicActorRender, EachDrawTypeGoesToItsDrawing)
	{
		FCountingHooks Hooks;
		FHooksScope Scope(&Hooks);
		FDrawScene Scene;

		AActor* MeshActor = Scene.AddActor();
		MeshActor->DrawType = ADT_Mesh;
		MeshActor->Mesh = NewDrawObject<UMesh>();
		FDynamicActor MeshRecord(MeshActor);
		EXPECT_NEAR(27.f, MeshRecord.LocalToWorldDeterminant, 1e-3f) << "a mesh actor's matrix is its instance's";
		Scene.Draw(MeshRecord, 5);
		EXPECT_EQ(1, Hooks.Meshes);
		EXPECT_EQ(5, Hooks.SeenFlag);

		// Draw type 2 without a mesh draws nothing.
		MeshActor->Mesh = nullptr;
		// The same record is drawn again: the mesh is looked up on the actor at draw time, so
		// removing it after the record was built is enough to stop the draw.
		Scene.Draw(MeshRecord);
		EXPECT_EQ(1, Hooks.Meshes);

		AActor* Emitter = Scene.AddActor();
		Emitter->DrawType = ADT_Emitter;
		FDynamicActor EmitterRecord(Emitter);
		// The arguments after the record are the flag and then the defer switch, which reach the
		// hook as Args.Flag and Args.Defer.
		Scene.Draw(EmitterRecord, 0, 1);
		EXPECT_EQ(1, Hooks.Emitters);
		EXPECT_TRUE(Hooks.SeenDefer);

		// A plain actor of the rain draw type is no rain volume.
		AActor* NotRain = Scene.AddActor();
		NotRain->DrawType = ADT_RainVolume;
		FDynamicActor RainRecord(NotRain);
		Scene.Draw(RainRecord);
		EXPECT_EQ(0, Hooks.Rains);
		// The hooks draw nothing themselves, so no transform has been set so far and the crate's
		// counts below start from zero.
		EXPECT_EQ(0u, Scene.RI.Count(FRenderCall::SetTransform));

		// A static mesh draws itself, unless the pass defers it.
		AActor* Crate = Scene.AddActor(BoxMesh(10.f, {NewDrawObject<UDrawTestMaterial>()}));
		FDynamicActor CrateRecord(Crate);
		Scene.Draw(CrateRecord, 0, 1);
		EXPECT_EQ(0u, Scene.RI.Count(FRenderCall::SetTransform));
		Scene.Draw(CrateRecord);
		EXPECT_EQ(1u, Scene.RI.Count(FRenderCall::SetTransform));
		// Six faces of two triangles each; the count is read from the third recorded argument of
		// the draw call.
		EXPECT_EQ(12u, Scene.RI.CallsOf(FRenderCall::DrawIndexedPrimitive)[0]->Args[2]) << "the box's twelve triangles";
	}

	TEST(DynamicActorRender, OverlayMeshDrawsPlainWhenThePlayerShowsIt)
	{
		struct FCase
		{
			DWORD ShowFlags;
			INT PassMode;
			size_t Transforms;
		};
		// Either show flag is enough for the overlay, which adds a second transform to the actor's
		// own. Pass mode 1 holds the overlay back even with the flag set.
		const FCase Cases[] = {{0, 0, 1}, {0x2, 0, 2}, {0x8000000, 0, 2}, {0x2, 1, 1}};
		for (const FCase& C : Cases)
		{
			FDrawScene Scene;
			UDrawTestMaterial* M = NewDrawObject<UDrawTestMaterial>();
			AActor* A = Scene.AddActor(BoxMesh(10.f, {M}));
			A->OverlayStaticMesh = BoxMesh(12.f, {M});
			Scene.Player->ShowFlags = C.ShowFlags;
			Scene.RI.PassMode = C.PassMode;
			FDynamicActor Record(A);
			Scene.Draw(Record);
			EXPECT_EQ(C.Transforms, Scene.RI.Count(FRenderCall::SetTransform)) << std::hex << C.ShowFlags << " " << C.PassMode;
			// The overlay draws plain: its sections never reach a material.
			if (C.PassMode == 0)
			{
				// Both meshes use the same material, so an overlay drawn through its sections
				// would make this 2.
				EXPECT_EQ(1u, Scene.RI.PassMaterials(RP_STMBasic).size());
			}
		}
	}

	// Sees how many hit records the viewport holds while the actor draws.
	class FHitDepthHooks : public FActorDrawHooks
	{
	public:
		UViewport* Viewport = nullptr;
		// Starts at -1 because 0 is a valid answer, that of a draw without a hit scope.
		INT DepthSeen = -1;
		void RenderMesh(FDynamicActor& Record, const FActorDrawArgs& Args) override
		{
			(void)Record;
			(void)Args;
			DepthSeen = Viewport->HitSizes.Num();
		}
	};

	TEST(DynamicActorRender, HitTestingScopesTheActorsDraw)
	{
		FHitDepthHooks Hooks;
		FHooksScope Scope(&Hooks);
		FDrawScene Scene;
		Hooks.Viewport = Scene.Viewport;
		// Stays on for both rounds, so the argument given to Render is what decides whether the
		// actor gets a hit record.
		Scene.Viewport->HitTesting = 1;
		AActor* A = Scene.AddActor();
		A->DrawType = ADT_Mesh;
		A->Mesh = NewDrawObject<UMesh>();
		FDynamicActor Record(A);
		for (const UBOOL HitTesting : {0, 1})
		{
			// The last argument is the one that changes: with 1 the hook must see one open record
			// during the draw, with 0 none, and in both rounds the viewport must hold none
			// afterwards.
			Record.Render(Scene.Node, nullptr, FShadowLightLists(), nullptr, &Scene.RI, 0, nullptr, HitTesting);
			EXPECT_EQ(HitTesting ? 1 : 0, Hooks.DepthSeen);
			EXPECT_EQ(0, Scene.Viewport->HitSizes.Num()) << "popped after the draw";
		}
	}
}
