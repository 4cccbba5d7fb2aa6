// The static mesh draw on the recording interface: mirroring, residency and
// the actor's hooks, render modes, the pass filter and shadow passes, vertex
// colours of the mesh or the placement, batching and its fallback, the
// thermal and remote-view ways.
#include "ActorDrawTestSupport.h"

#include "engine/Mesh/StaticMeshInstance.h"
#include "engine/Render/MeshBuiltinMaterials.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace drawtest;

namespace
{
	// Counts the hooks every static mesh draw calls, and hands out an instance.
	class AHookCountActor : public AActor
	{
		DECLARE_CLASS(AHookCountActor, AActor, 0, EngineTest)
	public:
		// Counters on the actor, not on the recorder, so Scene.RI.Reset() leaves them alone; a
		// test that draws in a loop has to zero them itself.
		INT Pre = 0, Post = 0;
		// Null until a test sets it, so by default the draw finds no per-placement colours.
		UStaticMeshInstance* Instance = nullptr;
		void PreRender() override { ++Pre; }
		void PostRender() override { ++Post; }
		UStaticMeshInstance* GetStaticMeshInstance() override { return Instance; }
	};
	IMPLEMENT_CLASS(AHookCountActor)

	class StaticMeshRender : public ::testing::Test
	{
	protected:
		FDrawScene Scene;
		UDrawTestMaterial* First = NewDrawObject<UDrawTestMaterial>();
		UDrawTestMaterial* Second = NewDrawObject<UDrawTestMaterial>();
		// Members initialise in declaration order, so First and Second must stay above Mesh: its
		// initialiser takes both, one for each section.
		UStaticMesh* Mesh = BoxMesh(10.f, {First, Second});
		AHookCountActor* Actor = nullptr;

		void SetUp() override
		{
			// The tests index sections 0 and 1 without checking. A fatal failure in SetUp keeps
			// the test body from running, so a mesh with another section count stops here.
			ASSERT_EQ(2, Mesh->Materials.Num());
			Actor = NewDrawObject<AHookCountActor>();
			Actor->Level = Scene.Level;
			Actor->LevelInfo = Scene.Info;
			Actor->StaticMesh = Mesh;
			Actor->DrawType = ADT_StaticMesh;
		}
		// Builds a new record for every draw, so no record flags carry over from one draw to the
		// next. A test that inspects the record, or hands it light lists, must build its own
		// instead.
		void Draw()
		{
			FDynamicActor Record(Actor);
			Scene.Draw(Record);
		}
		size_t Sections() const { return Scene.RI.Count(FRenderCall::DrawIndexedPrimitive); }
		// Batches built over both sections, with one batched section drawing their indices at once.
		void BuildBatches()
		{
			Mesh->BatchesBuilt = 1;
			for (INT i = 0; i < Mesh->Materials.Num(); ++i) Mesh->Materials(i).Batchable = 1;
			// A copy of section 0, so the batched section starts with that section's material and
			// flags; only its index range is widened below.
			FStaticMeshSection All = Mesh->Materials(0);
			All.FirstIndex = 0;
			// One run from index 0 with the summed count reaches both sections only while their
			// indices lie back to back from the start of the buffer.
			All.NumPrimitives = Mesh->Materials(0).NumPrimitives + Mesh->Materials(1).NumPrimitives;
			Mesh->BatchedSections.Empty();
			Mesh->BatchedSections.AddItem(All);
			Mesh->BatchedIndexBuffer.Indices = Mesh->IndexBuffer.Indices;
			Mesh->BatchSourceSections.Empty();
			// Runs parallel to BatchedSections, one entry each. -1 is no section index, so this
			// batched section names no single source section.
			Mesh->BatchSourceSections.AddItem(-1);
		}
	};

	TEST_F(StaticMeshRender, MirroringFollowsTheSignOfTheScaledAxes)
	{
		struct FCase
		{
			FVector Scale3D;
			FLOAT Scale;
			FLOAT Facing, LocalW;
		};
		// The facing sign is the sign of the product of the three scaled axes. One negative axis
		// mirrors, two cancel out. In the last case (2, 1, 1) x -1.5 gives (-3, -1.5, -1.5): three
		// negatives, so -1. LocalW is the largest axis by size, there 3.
		const FCase Cases[] = {
			{FVector(1, 1, 1), 1.f, 1.f, 1.f},
			{FVector(-1, 1, 1), 1.f, -1.f, 1.f},
			{FVector(-1, -1, 1), 1.f, 1.f, 1.f},
			{FVector(2, 1, 1), -1.5f, -1.f, 3.f},
		};
		for (const FCase& C : Cases)
		{
			Scene.RI.Reset();
			// The list must be empty before each draw, because the check below expects exactly one
			// sign per draw.
			Scene.RI.FacingSigns.clear();
			Actor->DrawScale3D = C.Scale3D;
			Actor->DrawScale = C.Scale;
			Draw();
			ASSERT_EQ(1u, Scene.RI.FacingSigns.size());
			EXPECT_EQ(C.Facing, Scene.RI.FacingSigns[0]) << C.Scale3D.X << "," << C.Scale3D.Y << " x " << C.Scale;
			EXPECT_EQ(C.LocalW, Scene.RI.CallsOf(FRenderCall::SetTransform)[0]->Value);
		}
	}

	TEST_F(StaticMeshRender, OnlyResidentMeshesDrawOrCallTheHooks)
	{
		Mesh->Resident = 0;
		Draw();
		EXPECT_EQ(0u, Scene.RI.Calls.size());
		// Both counters only ever go up, so a sum of zero proves that neither hook ran.
		EXPECT_EQ(0, Actor->Pre + Actor->Post);

		Mesh->MarkResident();
		Draw();
		EXPECT_EQ(1, Actor->Pre);
		EXPECT_EQ(1, Actor->Post);
		EXPECT_EQ(2u, Sections());
		EXPECT_EQ((std::vector<const void*>{First, Second}), Scene.RI.PassMaterials(RP_STMBasic));
	}

	// The lit pass takes the point lights whose near volumes reach the mesh as its first point list and
	// those whose far volumes reach it as the second (the highlights' list), each in its own order; the
	// simple lights and the point lights that reach it with neither volume light no pixel of it.
	TEST_F(StaticMeshRender, TheLitPassTakesTheNearPointLightsFirstAndTheFarOnesSecond)
	{
		Mesh->MarkResident();
		FLightParams Simple, Point;
		Point.Kind = 2;
		FSceneLight A(nullptr, Simple, 1.f), B(nullptr, Point, 1.f), C(nullptr, Point, 1.f), D(nullptr, Point, 1.f);
		struct FCase
		{
			const char* Name;
			std::vector<FSceneLight*> Vertex, Points, Near, Far;
			UBOOL HasNear, HasFar;
		};
		// HasNear and HasFar tell a missing list from an empty one: "near lights only" passes a
		// null far list, while the lamp case before it passes an empty one. Both must leave the
		// second list empty. Several lists are in a different order from Points, so a draw that
		// filtered Points instead of taking the given list would fail.
		const FCase Cases[] = {
			{"no lists", {}, {}, {}, {}, 0, 0},
			{"simple and point lights without near or far lists", {&A}, {&B, &C}, {}, {}, 0, 0},
			{"a lamp whose near volume misses the mesh", {}, {&B, &C}, {&C}, {}, 1, 1},
			{"near lights only", {&A}, {&B, &C, &D}, {&D, &B}, {}, 1, 0},
			{"far lights only", {}, {&B, &C}, {}, {&C, &B}, 0, 1},
			{"a lamp in both, each list in its order", {&A}, {&B, &C, &D}, {&C, &B}, {&D, &C}, 1, 1},
		};
		for (const FCase& K : Cases)
		{
			SCOPED_TRACE(K.Name);
			// Stale entries are planted first. A case that expects an empty list passes only if
			// the draw overwrites what the material held before.
			Second->LightsSeen = Second->SecondLightsSeen = {&A, &B, &C, &A};
			FShadowLightLists Shadowing;
			Shadowing.Point = &K.Points;
			if (K.HasNear) Shadowing.PointNear = &K.Near;
			if (K.HasFar) Shadowing.PointFar = &K.Far;
			FDynamicActor Record(Actor);
			// Calls Render directly, since Draw() gives no way to pass light lists in.
			Record.Render(Scene.Node, &K.Vertex, Shadowing, nullptr, &Scene.RI, 0, nullptr, 0);
			EXPECT_EQ(K.Near, Second->LightsSeen);
			EXPECT_EQ(K.Far, Second->SecondLightsSeen);
		}
	}

	// A lamp lit onto the record as the scene's actor lighting does: a mesh inside its radius but
	// outside its near radius gets no per-pixel light from it, only its highlight from the far volume.
	TEST_F(StaticMeshRender, ALampWhoseNearVolumeMissesTheMeshLightsItOnlyFromItsFarList)
	{
		Mesh->MarkResident();
		ALight* Lamp = NewDrawObject<ALight>();
		FLightParams Point;
		Point.Kind = 2;
		Point.Radius = Point.FarRadius = 400.f;
		Point.NearRadius = 100.f;
		Point.FarShadows = 1;
		// Looking down X from the origin: both of the lamp's spheres are in view.
		const FFrustum View(FMatrix(0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1)
			* FMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.f, 1, 0, 0, -2.f, 0));
		// The lamp stands at X = 500 and the mesh sphere has radius 10. At 550 the distance is 50,
		// inside the near radius of 100. At 800 it is 300, past near but inside the far radius of
		// 400. At 1200 it is 700, beyond both.
		const struct { const char* Name; FLOAT MeshX; UBOOL Near, Far; } Cases[] = {
			{ "inside the near radius", 550.f, 1, 1 },
			{ "past the near radius, inside the far one", 800.f, 0, 1 },
			{ "past both", 1200.f, 0, 0 },
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			Lamp->Location = FVector(500.f, 0.f, 0.f);
			FSceneLight L(Lamp, Point, 1.f);
			ASSERT_TRUE(L.UpdateVolumes(Point));
			FDynamicActor Record(Actor);
			FLitActor Lit;
			// Only this sphere moves between the cases; the actor stays where it is. Which lists
			// the lamp joins is therefore decided by the sphere, not by the actor's location.
			Lit.Sphere = FSphere(FVector(C.MeshX, 0.f, 0.f), 10.f);
			appLightActor(Record.Lights, L, Point, Lit, View, 0);
			FShadowLightLists Shadowing;
			Shadowing.Point = &Record.Lights.PointLights;
			Shadowing.PointNear = &Record.Lights.PointNear;
			Shadowing.PointFar = &Record.Lights.PointFar;
			Record.Render(Scene.Node, &Record.Lights.VertexLights, Shadowing, nullptr, &Scene.RI, 0, nullptr, 0);
			EXPECT_EQ(C.Near ? std::vector<FSceneLight*>{&L} : std::vector<FSceneLight*>(), Second->LightsSeen);
			EXPECT_EQ(C.Far ? std::vector<FSceneLight*>{&L} : std::vector<FSceneLight*>(), Second->SecondLightsSeen);
		}
	}

	// The spot lights whose near volumes reach the mesh throw their pictures on it, those whose far
	// volumes reach it also their highlights; each comes with its picture's projection into the mesh.
	TEST_F(StaticMeshRender, TheLitPassTakesTheNearSpotsAsProjectedLightsAndTheFarOnesAsTheSecondList)
	{
		Mesh->MarkResident();
		// An off-origin placement makes the order of the matrix product visible. With light A the
		// mesh's origin goes to (30, -20, 5) and is then scaled to (60, -60, 20); multiplied the
		// other way round it would stay at (30, -20, 5).
		Actor->Location = FVector(30.f, -20.f, 5.f);
		FLightParams Spot;
		Spot.Kind = 3;
		FSceneLight A(nullptr, Spot, 1.f), B(nullptr, Spot, 1.f);
		A.ShadowMatrix = FMatrix::MakeScale(2.f, 3.f, 4.f);
		B.ShadowMatrix = FMatrix::MakeTranslation(7.f, 0.f, 0.f);
		struct FCase
		{
			const char* Name;
			std::vector<FSceneLight*> Near, Far;
			UBOOL HasNear, HasFar;
		};
		const FCase Cases[] = {
			{"no spot lists", {}, {}, 0, 0},
			{"near spots only", {&A, &B}, {}, 1, 0},
			{"far spots only", {}, {&B}, 0, 1},
			{"both", {&A}, {&B, &A}, 1, 1},
		};
		for (const FCase& K : Cases)
		{
			SCOPED_TRACE(K.Name);
			Second->ProjectedSeen = Second->SecondProjectedSeen = {&A, &B, &A};
			// Reset for each case, so a matrix left by an earlier case cannot pass for one written
			// by this draw.
			A.CombinedLightMatrix = B.CombinedLightMatrix = FMatrix();
			FShadowLightLists Shadowing;
			if (K.HasNear) Shadowing.SpotNear = &K.Near;
			if (K.HasFar) Shadowing.SpotFar = &K.Far;
			FDynamicActor Record(Actor);
			Record.Render(Scene.Node, nullptr, Shadowing, nullptr, &Scene.RI, 0, nullptr, 0);
			EXPECT_EQ(K.Near, Second->ProjectedSeen);
			EXPECT_EQ(K.Far, Second->SecondProjectedSeen);
			// Each listed light projects from the mesh's own space: the placement, then its picture's matrix.
			for (FSceneLight* L : {&A, &B})
			{
				const bool Listed = std::count(K.Near.begin(), K.Near.end(), L) + std::count(K.Far.begin(), K.Far.end(), L) > 0;
				// A light in neither list must still hold the default matrix set above, which
				// shows that the draw writes only to the lights it was given.
				EXPECT_EQ(Listed ? (Record.LocalToWorld * L->ShadowMatrix).Transpose() : FMatrix(), L->CombinedLightMatrix);
			}
		}
	}

	TEST_F(StaticMeshRender, RenderModesOutsideTheDrawnOnesDrawNoSection)
	{
		struct FCase
		{
			INT Mode;
			UBOOL AlwaysPlain;
			size_t Sections;
		};
		// The last row repeats mode 5, which draws both sections in the first row, with the
		// always-plain flag set: the flag alone takes the count from 2 to 0.
		const FCase Cases[] = {{5, 0, 2}, {9, 0, 2}, {37, 0, 2}, {38, 0, 2}, {10, 0, 2}, {42, 0, 2}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}, {5, 1, 0}};
		for (const FCase& C : Cases)
		{
			Scene.RI.Reset();
			Actor->Pre = Actor->Post = 0;
			Scene.Player->RenderMode = C.Mode;
			AActor::SetBit(Actor->ActorFlags2, AF2_AlwaysPlainRender, C.AlwaysPlain);
			Draw();
			EXPECT_EQ(C.Sections, Sections()) << "mode " << C.Mode << " plain " << C.AlwaysPlain;
			EXPECT_EQ(1, Actor->Pre) << "the hooks run in every mode";
			EXPECT_EQ(1, Actor->Post);
			// The streams are bound once even in the modes that draw no section.
			EXPECT_EQ(1u, Scene.RI.Count(FRenderCall::SetVertexStreams));
		}
	}

	TEST_F(StaticMeshRender, SkinsReplaceSectionMaterialsAndMissingMaterialsDrawPlain)
	{
		UDrawTestMaterial* Skin = NewDrawObject<UDrawTestMaterial>();
		// Skins are matched to sections by index. With a single entry only section 0 is replaced,
		// and section 1 keeps Second.
		Actor->SectionMaterials.AddItem(Skin);
		Second->Renderable = 0;
		Draw();
		EXPECT_EQ((std::vector<const void*>{Skin}), Scene.RI.PassMaterials(RP_STMBasic));
		const auto Plain = Scene.RI.CallsOf(FRenderCall::DrawPlainMaterial);
		ASSERT_EQ(1u, Plain.size());
		EXPECT_EQ(Second, Plain[0]->Object);
		// The section without a usable material is still drawn, only through the plain material.
		// That is why two draws are counted while the basic pass lists one material.
		EXPECT_EQ(2u, Sections());
	}

	TEST_F(StaticMeshRender, PassFilterMatchesTheBlendPass)
	{
		// First is opaque only, Second translucent only.
		Second->Opaque = 0;
		Second->Translucent = 1;
		Scene.RI.DrawPass = 1;
		Draw();
		EXPECT_EQ((std::vector<const void*>{First}), Scene.RI.PassMaterials(RP_STMBasic));
		Scene.RI.Reset();
		Scene.RI.DrawPass = 2;
		Draw();
		EXPECT_EQ((std::vector<const void*>{Second}), Scene.RI.PassMaterials(RP_STMBasic));
		// The glow pass draws only what answers for it.
		Scene.RI.Reset();
		Scene.RI.PassMode = 11;
		// Only First is given the glow answer, so Second drops out here although it drew in the
		// pass before.
		First->Glow = 1;
		Draw();
		EXPECT_EQ((std::vector<const void*>{First}), Scene.RI.PassMaterials(RP_STMBasic));
	}

	TEST_F(StaticMeshRender, ShadowPassesDrawDepthOnlyForActorsThatAskForIt)
	{
		Scene.RI.RenderMode = 1;
		Draw();
		EXPECT_EQ(0u, Sections()) << "depth pass 1 without the shadow-pass flag";

		Actor->ActorFlags4 |= AF4_DrawInShadowPass;
		// There is no Reset after the first draw, but that one recorded no sections, so the two
		// counted below belong to this draw.
		Draw();
		EXPECT_EQ(2u, Scene.RI.PassMaterials(RP_Depth).size()) << "each section through the depth material";
		EXPECT_EQ(appMeshDepthMaterial(), Scene.RI.PassMaterials(RP_Depth)[0]);

		// Depth pass 2 leaves its mark on the record for the lit draw after it.
		Scene.RI.RenderMode = 2;
		// The marks are left on the record itself, so this record has to outlive the draw; the one
		// inside Draw() would be gone before it could be read.
		FDynamicActor Record(Actor);
		Scene.Draw(Record);
		EXPECT_TRUE(Record.ActorFlags & DAF_ShadowDepthDrawn);
		EXPECT_TRUE(Record.ActorFlags & DAF_SkipDepthPrePass);
	}

	TEST_F(StaticMeshRender, VertexColoursComeFromTheMeshOrAMatchingInstance)
	{
		const INT Vertices = Mesh->VertexStream.Vertices.Num();
		// With no vertices an empty instance would count as a match and the one-short case would
		// ask for -1 colours, so the table needs a mesh that has some.
		ASSERT_GT(Vertices, 0);
		UStaticMeshInstance* Instance = NewDrawObject<UStaticMeshInstance>();
		Actor->Instance = Instance;

		struct FCase
		{
			const char* Name;
			INT InstanceColors;
			INT SavedCount;
			UBOOL MeshColors;
			INT PassMode;
			size_t Streams;
			UBOOL FromInstance;
		};
		// An instance's colours are used only when their number equals the mesh's vertex count;
		// one fewer and the draw binds the position stream alone. With no colours in memory the
		// saved count is compared instead. The mesh's own colours win over a matching instance,
		// and pass mode 1 binds no colours at all.
		const FCase Cases[] = {
			{"no colours", 0, 0, 0, 0, 1, 0},
			{"matching instance", Vertices, 0, 0, 0, 2, 1},
			{"instance one short is ignored", Vertices - 1, 0, 0, 0, 1, 0},
			{"streamed-out instance by its saved count", 0, Vertices, 0, 0, 2, 1},
			{"mesh colours first", Vertices, 0, 1, 0, 2, 0},
			{"depth pre-pass takes no colours", Vertices, 0, 0, 1, 1, 0},
		};
		for (const FCase& C : Cases)
		{
			Scene.RI.Reset();
			Instance->ColorStream.Colors.Empty();
			Instance->ColorStream.Colors.AddZeroed(C.InstanceColors);
			Instance->ColorStream.SavedColorCount = C.SavedCount;
			FRawColorStream MeshColors;
			MeshColors.Colors.AddZeroed(Vertices);
			Mesh->HasVertexColors = C.MeshColors;
			Mesh->ColorStream = C.MeshColors ? &MeshColors : nullptr;
			Scene.RI.PassMode = C.PassMode;
			Draw();
			// MeshColors lives only for this turn of the loop, and the mesh holds a bare pointer
			// to it. The pointer must be cleared before the ASSERT below, which can leave the test
			// early and would otherwise leave the mesh pointing at a dead stream.
			Mesh->ColorStream = nullptr;
			ASSERT_EQ(C.Streams, Scene.RI.Streams.size()) << C.Name;
			if (C.Streams == 2)
			{
				EXPECT_EQ(C.FromInstance ? static_cast<FDeviceVertexStream*>(&Instance->ColorStream) : &MeshColors, Scene.RI.Streams[1]) << C.Name;
			}
		}
	}

	TEST_F(StaticMeshRender, DepthPassesBatchOnlyWhenEverySectionQualifies)
	{
		BuildBatches();
		Actor->ActorFlags4 |= AF4_DrawInShadowPass;
		Scene.RI.PassMode = 1;
		Draw();
		// The bound index buffer shows which way the draw went: the batched buffer here, the
		// mesh's own after a fallback.
		EXPECT_EQ(&Mesh->BatchedIndexBuffer, Scene.RI.Indices);
		ASSERT_EQ(1u, Sections());
		// Args[2] is the primitive count, so 12 triangles x 2 gives 24.
		EXPECT_EQ(24, Scene.RI.CallsOf(FRenderCall::DrawIndexedPrimitive)[0]->Args[2] * 2) << "one draw for all twelve triangles";

		// One skin that fails the test sends the whole mesh back to its sections.
		struct FFailure
		{
			const char* Name;
			void (*Spoil)(UDrawTestMaterial*, FStaticMeshSection&);
		};
		const FFailure Failures[] = {
			{"not render-ready", [](UDrawTestMaterial* M, FStaticMeshSection&) { M->Renderable = 0; }},
			{"never batched", [](UDrawTestMaterial*, FStaticMeshSection& S) { S.SectionFlags |= 0x100; }},
			{"not depth-capable", [](UDrawTestMaterial* M, FStaticMeshSection&) { M->DepthCapable = 0; }},
			{"no pre-pass", [](UDrawTestMaterial* M, FStaticMeshSection&) { M->Pass1 = 0; }},
			{"refuses this actor", [](UDrawTestMaterial* M, FStaticMeshSection&) { M->Refuses = 1; }},
		};
		for (const FFailure& F : Failures)
		{
			Scene.RI.Reset();
			// A fresh skin for each failure, so what one case spoils on the material does not
			// reach the next.
			UDrawTestMaterial* Skin = NewDrawObject<UDrawTestMaterial>();
			Actor->SectionMaterials.Empty();
			// A null entry pads slot 0, which puts the spoiled skin on section 1 alone. Section 0
			// still qualifies, so a single failing section is enough to force the fallback.
			Actor->SectionMaterials.AddItem(nullptr);
			Actor->SectionMaterials.AddItem(Skin);
			// Unlike the skin, the section belongs to the mesh all the cases share. Its flags are
			// saved here and put back after the draw, or the never-batched bit would make every
			// later case fall back for the wrong reason.
			const DWORD SavedFlags = Mesh->Materials(1).SectionFlags;
			F.Spoil(Skin, Mesh->Materials(1));
			Draw();
			Mesh->Materials(1).SectionFlags = SavedFlags;
			EXPECT_EQ(&Mesh->IndexBuffer, Scene.RI.Indices) << F.Name;
		}
	}

	TEST_F(StaticMeshRender, BatchedSectionsTakeSkinsOnlyFromSectionsTheyName)
	{
		BuildBatches();
		// A second batched section whose source names a section the mesh does not have.
		FStaticMeshSection Extra = Mesh->BatchedSections(0);
		// Extra stays behind as a copy from before the draw, so it still holds the original
		// material when the draw has changed the mesh's own batched sections.
		Mesh->BatchedSections.AddItem(Extra);
		// The mesh has sections 0 and 1 only, so 7 is out of range and must not be used to look up
		// a skin.
		Mesh->BatchSourceSections.AddItem(7);
		Actor->SectionMaterials.AddItem(NewDrawObject<UDrawTestMaterial>());
		Actor->ActorFlags4 |= AF4_DrawInShadowPass;
		Scene.RI.PassMode = 1;
		Draw();
		EXPECT_EQ(2u, Sections());
		const auto Depth = Scene.RI.PassMaterials(RP_Depth);
		ASSERT_EQ(2u, Depth.size());
		EXPECT_EQ(appMeshDepthMaterial(), Depth[0]);
		EXPECT_EQ(appMeshBatchMaterial(), Mesh->BatchedSections(0).Material) << "the first batched section draws with the batch material";
		// The depth material is shared and remembers the material it last stood in for. The extra
		// section is drawn last, so this reads its material and not the first section's.
		EXPECT_EQ(Extra.Material, appMeshDepthMaterial()->OriginalMaterial) << "the unnamed source leaves the section's own material";
	}

	TEST_F(StaticMeshRender, ThermalViewDrawsEverySectionWithTheThermalMaterial)
	{
		Scene.Player->RenderMode = 10;
		Actor->ThermalHeat = 3.f;
		Actor->HeatIntensity = 0.75f;
		UDrawTestMaterial* Source = NewDrawObject<UDrawTestMaterial>();
		Second->ColorSource = Source;
		Draw();
		const auto Thermal = Scene.RI.PassMaterials(RP_ThermalVision);
		ASSERT_EQ(2u, Thermal.size());
		// One shared material serves every section and is refilled for each, so after a draw it
		// holds the values of the last section, which is Second's.
		UGHX_thermalvision_material* M = appMeshThermalMaterial();
		EXPECT_EQ(M, Thermal[0]);
		EXPECT_EQ(-3.f, M->ThermalValue) << "cold unless warm";
		EXPECT_EQ(Second, M->WrappedMaterial) << "the last section's material";
		EXPECT_EQ(Source, M->ColorSource) << "the colour source the last section's material names";

		Actor->ActorFlags4 |= AF4_ThermalWarm;
		// The second draw uses another pass mode and the warm flag. The heat of 3 now arrives with
		// its sign kept, and the actor's HeatIntensity is checked as the second value.
		Scene.RI.PassMode = 5;
		Draw();
		EXPECT_EQ(3.f, M->ThermalValue);
		EXPECT_EQ(0.75f, M->ThermalValue2);
	}

	// Answers the remote-view queries the way a static mesh actor's fields do.
	class ARemoteViewActor : public AHookCountActor
	{
		DECLARE_CLASS(ARemoteViewActor, AHookCountActor, 0, EngineTest)
	public:
		UBOOL GetMode42Flag() override { return 1; }
		// The draw passes this byte on as a fraction of 255: 51 / 255 = 0.2, the ratio the test
		// expects.
		BYTE GetMode42Byte() override { return 51; }
	};
	IMPLEMENT_CLASS(ARemoteViewActor)

	TEST_F(StaticMeshRender, RemoteViewDrawsRenderReadySectionsThroughTheInterface)
	{
		ARemoteViewActor* Remote = NewDrawObject<ARemoteViewActor>();
		Remote->Level = Scene.Level;
		Remote->LevelInfo = Scene.Info;
		Remote->StaticMesh = Mesh;
		Remote->DrawType = ADT_StaticMesh;
		Remote->HeatIntensity = 2.f;
		Second->Renderable = 0;
		Scene.Player->RenderMode = 42;
		// Draw() always uses the fixture's Actor, so the remote actor needs its own record.
		FDynamicActor Record(Remote);
		Scene.Draw(Record);
		ASSERT_EQ(1u, Scene.RI.Overrides.size());
		EXPECT_EQ(Scene.Info, Scene.RI.Overrides[0].Holder);
		EXPECT_EQ(2.f, Scene.RI.Overrides[0].Value);
		EXPECT_TRUE(Scene.RI.Overrides[0].Blend);
		EXPECT_FLOAT_EQ(0.2f, Scene.RI.Overrides[0].Ratio);
		EXPECT_EQ(1u, Sections());
	}

	TEST_F(StaticMeshRender, SectionCallbacksCarryFillModeGroupAndColourKind)
	{
		// The never-batched bit goes on section 0 only. Both sections then share an actor that
		// asks for the alternate fill mode, and the flagged one must still report 0 while the
		// other reports 2.
		Mesh->Materials(0).SectionFlags |= 0x100;
		Actor->ActorFlags4 |= AF4_AltFillMode;
		Actor->RenderGroup = 6;
		UStaticMeshInstance* Instance = NewDrawObject<UStaticMeshInstance>();
		// One colour per vertex, since an instance with any other count would be ignored and the
		// sections would not be reported as coloured.
		Instance->ColorStream.Colors.AddZeroed(Mesh->VertexStream.Vertices.Num());
		Actor->Instance = Instance;
		Draw();
		ASSERT_EQ(1u, First->Seen.size());
		ASSERT_EQ(1u, Second->Seen.size());
		EXPECT_EQ(0, First->Seen[0].FillMode) << "a never-batched section";
		EXPECT_EQ(2, Second->Seen[0].FillMode);
		EXPECT_EQ(6, Second->Seen[0].RenderGroup);
		EXPECT_EQ(3, Second->Seen[0].PassKind) << "colours make the coloured kind";
		EXPECT_TRUE(Second->Seen[0].UsesInstanceColors);
		const auto Draws = Scene.RI.CallsOf(FRenderCall::DrawIndexedPrimitive);
		ASSERT_EQ(2u, Draws.size());
		// Draws come in section order, so the second call belongs to section 1. Args[1] is its
		// first index and Args[2] its primitive count.
		EXPECT_EQ(Mesh->Materials(1).FirstIndex, Draws[1]->Args[1]);
		EXPECT_EQ(Mesh->Materials(1).NumPrimitives, Draws[1]->Args[2]);
	}
}
