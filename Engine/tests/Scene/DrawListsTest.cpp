// The frame's draw lists: visible actors sorted by their materials' passes
// and the view mode, the translucent layers merged in layer order each far to
// near, the near-sorted opaque actors ahead of the others; the controllers'
// pawns, what hangs on their bones, and the attached actors a drawn mesh's
// walk records.
#include "ActorDrawTestSupport.h"
#include "../Anim/SkinnedRibbon.h"

#include "engine/Scene/AttachedActors.h"
#include "engine/Scene/LightRecordCache.h"
#include "engine/Level/Light.h"
#include "engine/Scene/SceneVisit.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Scene/CubemapGeneration.h"
#include "engine/Scene/LightingSceneNodes.h"

#include "SceneTestSupport.h"

#include <gtest/gtest.h>

using namespace drawtest;

namespace
{
	// A scene whose actors are boxes of one test material each, at a distance along the view.
	struct FListScene
	{
		FDrawScene Scene;
		scenetest::FSceneStack S;
		// Members are built in the order they are declared, and the visit takes Scene's node and
		// S's stack, so it has to stay below both of them.
		FSceneVisit Visit{ Scene.Node, S.Stack };
		FListScene()
		{
			// Code that is handed only the node finds the lists through VisitData: the attachment
			// tests pass appRenderAttached nothing but the node and then read the results from
			// Visit.
			Scene.Node->VisitData = &Visit;
			// The boxes are static meshes, and the actor filter turns a static mesh down unless
			// both the actors' and the static meshes' show flags are set, or the actor is kept in
			// game.
			Scene.Player->ShowFlags |= SHOW_Actors | SHOW_StaticMeshes;
		}

		// Depth goes straight into the world X coordinate. Every call makes its own material, so
		// the pass flags of one box never reach another.
		AActor* Box(FLOAT Depth, UBOOL Opaque, UBOOL Translucent, UBOOL Glow = 0)
		{
			UDrawTestMaterial* M = NewDrawObject<UDrawTestMaterial>();
			M->Opaque = Opaque;
			M->Translucent = Translucent;
			M->Glow = Glow;
			AActor* A = Scene.AddActor(BoxMesh(8.f, { M }));
			A->Location = FVector(Depth, 0, 0);
			return A;
		}
		// Refreshes the actor's pass bits before it is classified, because the lists are chosen by
		// them; a box sorted without the refresh would be judged by stale bits. The 1 says that a
		// leaf placed the actor, which makes a difference once LightViewActor is set.
		FDynamicActor* Sort(AActor* A)
		{
			A->RefreshMaterialFlags();
			FDynamicActor* R = Visit.NewRecord(A);
			Visit.ClassifyActor(*R, 1);
			return R;
		}
		// Keeps the list's own order, so comparing the result with an expected vector checks the
		// sequence and any duplicates as well as the membership.
		static std::vector<AActor*> ActorsOf(const FRecordList& List)
		{
			std::vector<AActor*> Out;
			for (const FDynamicActor* R : List) Out.push_back(R->Actor);
			return Out;
		}
	};
}

TEST(SceneDrawLists, AVisibleActorGoesToTheListsItsPassesAndTheViewModeName)
{
	struct FCase
	{
		const char* Name;
		INT Mode;
		UBOOL Opaque, Translucent, Glow;
		// Added to ActorFlags3 and ActorFlags4 with an or, so 0 leaves the actor's default flags
		// as they are.
		DWORD Word3, Word4;
		FLOAT Opacity;
		// The number of records expected in each list; InLayers is the sum over all the
		// translucent layers, whichever one the record went to.
		INT InOpaque, InLayers, InGlow, InLate, InThermal, InRvd;
	};
	// One actor can be in several lists: opaque and translucent sections give one record in each.
	// Glow needs both the material's Glow and bit 0x2 of ActorFlags4, and without the bit only the
	// layer entry is left. Bit 0x1 of ActorFlags3 moves the actor from the opaque list to the late
	// one. In modes 10 and 42 opacity decides: 0.5 goes to the view's own list, and 1 goes to the
	// opaque list even when the material is only translucent.
	const FCase Cases[] = {
		{ "opaque in the lit view", 5, 1, 0, 0, 0, 0, 1.f, 1, 0, 0, 0, 0, 0 },
		{ "opaque and translucent sections", 5, 1, 1, 0, 0, 0, 1.f, 1, 1, 0, 0, 0, 0 },
		{ "translucent and glowing", 5, 0, 1, 1, 0, 0x2, 1.f, 0, 1, 1, 0, 0, 0 },
		{ "a glowing material without the actor's glow bit", 5, 0, 1, 1, 0, 0, 1.f, 0, 1, 0, 0, 0, 0 },
		{ "drawn late", 5, 1, 0, 0, 0x1, 0, 1.f, 0, 0, 0, 1, 0, 0 },
		{ "a see-through actor in the thermal view", 10, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0 },
		{ "a solid actor in the thermal view, whatever its passes", 10, 0, 1, 0, 0, 0, 1.f, 1, 0, 0, 0, 0, 0 },
		{ "a see-through actor in the remote view", 42, 1, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 1 },
		{ "a solid actor in the remote view", 42, 1, 0, 0, 0, 0, 1.f, 1, 0, 0, 0, 0, 0 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// A new scene for each case starts every list and counter at zero, so the expected numbers
		// are absolute.
		FListScene L;
		L.Scene.Player->RenderMode = C.Mode;
		AActor* A = L.Box(100.f, C.Opaque, C.Translucent, C.Glow);
		A->ActorFlags3 |= C.Word3;
		A->ActorFlags4 |= C.Word4;
		A->Opacity = C.Opacity;
		FDynamicActor* R = L.Sort(A);
		EXPECT_TRUE(R->Visible);
		EXPECT_EQ(C.InOpaque, L.Visit.OpaqueActors.Num());
		// SortDrawLists has not run, so the translucent records are still counted by layer and
		// TranslucentActors is no use here yet.
		INT Layered = 0;
		for (INT k = 0; k < FSceneVisit::NUM_LAYERS; ++k) Layered += L.Visit.LayerCounts[k];
		EXPECT_EQ(C.InLayers, Layered);
		EXPECT_EQ(C.InGlow, L.Visit.GlowActors.Num());
		EXPECT_EQ(C.InLate, L.Visit.LateActors.Num());
		// The counter and the list are kept separately, so both are checked to show that they
		// agree.
		EXPECT_EQ(C.InThermal, L.Visit.ThermalCount);
		EXPECT_EQ(C.InThermal, L.Visit.ThermalActors.Num());
		EXPECT_EQ(C.InRvd, L.Visit.RvdActors.Num());
	}
}

TEST(SceneDrawLists, AShadowingLightsViewSortsOnlyTheActorsOfItsLeavesThatAcceptTheLight)
{
	struct FCase
	{
		const char* Name;
		INT Mode;
		DWORD Word4;
		UBOOL ListsTheLight, FromLeaf;
		INT InOpaque;
	};
	// A light is refused either by listing it or by AF4_TakesNoLights. The refusal counts in modes
	// 9 and 5 but not in mode 10, and only for an actor that came from a leaf: the last case lists
	// the light and is still sorted.
	const FCase Cases[] = {
		{ "an actor that accepts the light", 9, 0, 0, 1, 1 },
		{ "one that lists the light", 9, 0, 1, 1, 0 },
		{ "one that takes no lights", 9, AF4_TakesNoLights, 0, 1, 0 },
		{ "in a lit view from the light as well", 5, 0, 1, 1, 0 },
		{ "the vision views sort it regardless", 10, 0, 1, 1, 1 },
		{ "an actor no leaf placed", 9, 0, 1, 0, 1 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FListScene L;
		L.Scene.Player->RenderMode = C.Mode;
		ALight* Light = NewDrawObject<ALight>();
		// Set by hand, so this test depends only on how actors are classified; how a visit picks
		// this light from its node is the next test's matter.
		L.Visit.LightViewActor = Light;
		AActor* A = L.Box(100.f, 1, 0);
		A->ActorFlags4 |= C.Word4;
		// ExcludedLights names the lights an actor refuses, so being on the list keeps it out of
		// that light's view.
		if (C.ListsTheLight) A->ExcludedLights.AddItem(Light);
		A->RefreshMaterialFlags();
		FDynamicActor* R = L.Visit.NewRecord(A);
		L.Visit.ClassifyActor(*R, C.FromLeaf);
		EXPECT_EQ(C.InOpaque, L.Visit.OpaqueActors.Num());
		// Visible has to follow the sorting: were it set before the light is checked, an actor in
		// none of the lists would still count as visible.
		EXPECT_EQ(C.InOpaque != 0, R->Visible != 0) << "a turned-away actor stays unmarked";
	}
}

TEST(SceneDrawLists, AViewFromALightThatShadowsKeepsThatLightsActors)
{
	struct FCase { const char* Name; UBOOL IsLight; BYTE Kind; UBOOL Kept; };
	// Both conditions have to hold: kinds 2 and 3 pass only with the light bit, as the last case
	// has kind 2 and is dropped for lacking it.
	const FCase Cases[] = {
		{ "a point light", 1, 2, 1 },
		{ "a spot light", 1, 3, 1 },
		{ "a light of vertices", 1, 1, 0 },
		{ "an actor that is no light", 0, 2, 0 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FDrawScene Scene;
		ALight* Light = NewDrawObject<ALight>();
		Light->LightKind = C.Kind;
		// The bit is written both ways, so the outcome does not depend on whether a new light
		// starts with it.
		Light->ActorFlags1 = C.IsLight ? Light->ActorFlags1 | AF1_IsLight : Light->ActorFlags1 & ~AF1_IsLight;
		Scene.Node->ViewActor = Light;
		scenetest::FSceneStack S;
		// The constructor chooses LightViewActor from the node's ViewActor, so the node must have
		// its light before the visit is built.
		FSceneVisit Visit(Scene.Node, S.Stack);
		EXPECT_EQ(C.Kept ? Light : nullptr, Visit.LightViewActor);
	}
}

// The pass bits by draw type: the meshes' materials, rain volumes
// translucent alone, and every other actor by its own material (none draws
// opaque); a mesh type without its mesh has nothing to draw.
TEST(SceneDrawLists, RefreshMaterialFlagsSetsThePassBitsOfEveryDrawType)
{
	FListScene L;
	UDrawTestMaterial* Glass = NewDrawObject<UDrawTestMaterial>();
	Glass->Opaque = 0;
	Glass->Translucent = 1;
	UDrawTestMaterial* Solid = NewDrawObject<UDrawTestMaterial>();
	const DWORD O = AF1_HasOpaqueMaterial, T = AF1_HasTranslucentMaterial, U = AF1_HasUnlitMaterial;
	// A static mesh takes its bits from its sections, here the one Glass section, and ignores
	// ActorMaterial. A rain volume comes out translucent even with the opaque Solid. The types
	// without a mesh get no bits at all, while the other types fall back to opaque when they have
	// no material.
	const struct
	{
		const char* What;
		BYTE DrawType;
		UMaterial* ActorMaterial;
		UBOOL bStaticMesh;
		DWORD Expected;
	} Cases[] = {
		{"a static mesh by its sections", ADT_StaticMesh, nullptr, 1, T},
		{"a static mesh type without its mesh", ADT_StaticMesh, nullptr, 0, 0},
		{"a mesh type without its mesh", ADT_Mesh, nullptr, 0, 0},
		{"a rain volume", ADT_RainVolume, Solid, 0, T},
		{"a sprite without a material", 1, nullptr, 0, O},
		{"a sprite of a translucent material", 1, Glass, 0, T},
		{"a sprite of an opaque material", 1, Solid, 0, O},
		{"an actor drawing nothing by type", 0, nullptr, 0, O},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		AActor* A = L.Scene.AddActor(BoxMesh(8.f, {Glass}));
		if (!C.bStaticMesh) A->StaticMesh = nullptr;
		A->DrawType = C.DrawType;
		A->ActorMaterial = C.ActorMaterial;
		// All three bits are set beforehand, so a case passes only if the refresh also clears
		// those that do not apply. The unlit bit is expected in no case and must be gone every
		// time.
		A->ActorFlags1 |= O | T | U;
		A->RefreshMaterialFlags();
		EXPECT_EQ(A->ActorFlags1 & (O | T | U), C.Expected);
	}
}

TEST(SceneDrawLists, LayersComeFirstToLastEachFarToNearAndNearSortedOpaqueActorsLead)
{
	FListScene L;
	// Layer 1 and layer 0 each with two actors, layer 2 with one (not sorted, still drawn).
	AActor* L1Near = L.Box(100.f, 0, 1);
	// The two layer 0 actors never have SortLayer set: they rely on 0 being the default.
	AActor* L0Far = L.Box(200.f, 0, 1);
	AActor* L1Far = L.Box(300.f, 0, 1);
	AActor* L0Near = L.Box(50.f, 0, 1);
	AActor* L2Only = L.Box(400.f, 0, 1);
	L1Near->SortLayer = L1Far->SortLayer = 1;
	L2Only->SortLayer = 2;
	// A layer byte past the last layer draws in the last one.
	AActor* Beyond = L.Box(10.f, 0, 1);
	Beyond->SortLayer = 200;
	AActor* Plain = L.Box(20.f, 1, 0);
	// At 300 this actor is far behind Plain at 20 and must still come before it, which shows that
	// the near-sorted group leads as a group and not by distance.
	AActor* NearFar = L.Box(300.f, 1, 0);
	AActor* NearNear = L.Box(100.f, 1, 0);
	for (AActor* A : { NearFar, NearNear })
	{
		// Bit 0x40 and a reference actor together put an actor in the near sort. Each one is its
		// own reference here, so the expected order is that of their own distances, 100 before
		// 300.
		A->ActorFlags3 |= 0x40;
		A->NearSortReference = A;
	}
	// Fed in an order that is wrong for both lists, such as L1Near before L1Far and NearFar before
	// NearNear, so the expected order can only come from the sorting.
	for (AActor* A : { L1Near, L0Far, L1Far, L0Near, L2Only, Beyond, NearFar, Plain, NearNear }) L.Sort(A);
	// Beyond is alone in the last layer although its byte is 200. L2Only is not counted with it,
	// so layer 2 is not the last one.
	EXPECT_EQ(1, L.Visit.LayerCounts[FSceneVisit::NUM_LAYERS - 1]);
	L.Visit.SortDrawLists();

	const std::vector<AActor*> Translucent = FListScene::ActorsOf(L.Visit.TranslucentActors);
	// Layer 0 gives 200 then 50, layer 1 gives 300 then 100, then come layer 2 and the last layer.
	// L1Far at 300 follows L0Near at 50, so the layer outranks the distance.
	EXPECT_EQ((std::vector<AActor*>{ L0Far, L0Near, L1Far, L1Near, L2Only, Beyond }), Translucent);
	const std::vector<AActor*> Opaque = FListScene::ActorsOf(L.Visit.OpaqueActors);
	EXPECT_EQ((std::vector<AActor*>{ NearNear, NearFar, Plain }), Opaque);
	// The marker splits the opaque list into its near-sorted head and the rest. It is asserted
	// first because the next line reads through it.
	ASSERT_NE(nullptr, L.Visit.OpaqueMarker);
	EXPECT_EQ(Plain, L.Visit.OpaqueMarker->Actor) << "the first record the near sort did not add";
}

TEST(SceneDrawLists, EveryControllersPawnOnceUnlessHiddenOrAlreadyOpaque)
{
	FListScene L;
	// Puts a controller for the pawn in the level's actor list, where AddPawns looks. The
	// controller is returned so that a caller can change it afterwards.
	auto Controlled = [&](APawn* P) {
		AController* C = NewDrawObject<AController>();
		C->Pawn = P;
		L.Scene.Level->Actors.AddItem(C);
		return C;
	};
	APawn* Seen = NewDrawObject<APawn>();
	APawn* Hidden = NewDrawObject<APawn>();
	Hidden->ActorFlags3 |= AF3_Hidden;
	APawn* Drawn = NewDrawObject<APawn>();
	APawn* Shared = NewDrawObject<APawn>();
	APawn* OfAGoneController = NewDrawObject<APawn>();
	// Shared gets two controllers and must still be listed once.
	for (APawn* P : { Seen, Hidden, Drawn, Shared, Shared }) Controlled(P);
	Controlled(OfAGoneController)->ActorFlags1 |= AF1_PendingDestroy;
	// A controller without a pawn has to be passed over, not followed.
	Controlled(nullptr);
	// Drawn gets its opaque record by hand before AddPawns runs, because that list is what keeps a
	// pawn from being added a second time.
	L.Visit.OpaqueActors.Push(L.Visit.NewRecord(Drawn));

	L.Visit.AddPawns();
	// The list runs against the order of the controllers: Seen's was added first and comes out
	// last.
	EXPECT_EQ((std::vector<AActor*>{ Shared, Seen }), FListScene::ActorsOf(L.Visit.Pawns));
}

TEST(SceneDrawLists, APawnIsDrawnOnlyWhereTheViewsFilterTakesIt)
{
	FListScene L;
	APawn* Caster = NewDrawObject<APawn>();
	// NoShadow alone goes without this flag, so it is the one a light's view leaves out.
	Caster->ActorFlags4 |= AF4_DrawInShadowPass;
	APawn* NoShadow = NewDrawObject<APawn>();
	APawn* NamedBySample = NewDrawObject<APawn>();
	NamedBySample->ActorFlags4 |= AF4_DrawInShadowPass;
	for (APawn* P : { Caster, NoShadow, NamedBySample })
	{
		AController* C = NewDrawObject<AController>();
		C->Pawn = P;
		L.Scene.Level->Actors.AddItem(C);
	}
	ALight* Light = NewDrawObject<ALight>();
	ACubemapSampleInfo* Sample = NewDrawObject<ACubemapSampleInfo>();
	// The sample hides actors by object name, not by pointer, so the name is taken from the pawn
	// itself.
	Sample->HiddenActorNames.AddItem(NamedBySample->GetFName());

	FLightingSceneNode LightView(&L.Scene.SceneViewport, Light, nullptr);
	FCubemapFaceSceneNode Face(&L.Scene.SceneViewport, Sample, CubemapGeneration::FaceRotation(0));
	struct FCase
	{
		const char* Name;
		FLevelSceneNode* Node;
		DWORD ShowFlags;
		std::vector<AActor*> Pawns;
	};
	// Saved before the loop, since the cases write over the player's flags and all but one of them
	// need the full set.
	const DWORD Shown = L.Scene.Player->ShowFlags;
	// The light's view drops the pawn without the shadow flag and the cube face drops the one its
	// sample names; the player's view takes all three. Each expected list is in reverse order of
	// the controllers.
	const FCase Cases[] = {
		{ "the player's view", L.Scene.Node, Shown, { NamedBySample, NoShadow, Caster } },
		{ "the player's view with actors hidden", L.Scene.Node, Shown & ~DWORD(SHOW_Actors), {} },
		{ "a light's view of the static lighting", &LightView, Shown, { NamedBySample, Caster } },
		{ "a cube face", &Face, Shown, { NoShadow, Caster } },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		L.Scene.Player->ShowFlags = C.ShowFlags;
		// Each case builds its own visit on its own node, so L.Visit plays no part here and the
		// pawns of one case do not carry over to the next.
		FSceneVisit Visit{ C.Node, L.S.Stack };
		Visit.AddPawns();
		EXPECT_EQ(C.Pawns, FListScene::ActorsOf(Visit.Pawns));
	}
}

namespace
{
	// A ribbon-bodied pawn with what it carries.
	struct FCarrierScene : FListScene
	{
		animtest::FSkinnedRibbon Ribbon{ 24, 2.5f, 0.f };
		UDrawTestMaterial* Material = NewDrawObject<UDrawTestMaterial>();
		APawn* Pawn = NewDrawObject<APawn>();

		FCarrierScene()
		{
			appInstallActorLinks();
			Ribbon.Mesh->Materials(0) = Material;
			Pawn->Level = Scene.Level;
			Pawn->LevelInfo = Scene.Info;
			Pawn->DrawType = ADT_Mesh;
			Pawn->Mesh = Ribbon.Mesh;
			Pawn->Location = FVector(500, 0, 0);
			// The instance is asked for once Pawn->Mesh is set, and is made for this pawn, so that
			// mesh and instance belong together.
			Pawn->MeshInstance = Ribbon.Mesh->MeshGetInstance(Pawn);
			Scene.Level->Actors.AddItem(Pawn);
		}
		// Hangs a new actor on Carrier and links both sides: Base points up and Attached points
		// down, and the walk follows Attached. A null Bone leaves the bone name at its default,
		// which makes the actor a child on no bone.
		AActor* Carried(AActor* Carrier, const TCHAR* Bone, UBOOL Drawn = 1)
		{
			AActor* A = Drawn ? Box(0.f, 1, 0) : Scene.AddActor();
			// The pawn stands at X 500, so an actor left here is 4500 away. That lets the tests
			// tell an actor placed at a bone from one that was not moved.
			A->Location = FVector(-4000, 0, 0);
			if (Bone) A->AttachBoneName = FName(Bone);
			A->Base = Carrier;
			Carrier->Attached.AddItem(A);
			return A;
		}
	};
}

TEST(SceneDrawLists, APawnsMeshPlacesWhatHangsOnItsBones)
{
	FCarrierScene C;
	AActor* Low = C.Carried(C.Pawn, TEXT("Bone00"));
	AActor* High = C.Carried(C.Pawn, TEXT("Bone10"));
	AActor* Loose = C.Carried(C.Pawn, nullptr);
	AActor* ByIndex = C.Carried(C.Pawn, nullptr);
	ByIndex->AttachBoneIndex = 10;
	// No walk has run to set this bit, so it is set by hand. Loose gets it too and still must not
	// move, which shows that the bit without a bone places nothing.
	for (AActor* A : { Low, High, Loose, ByIndex }) A->ActorFlags1 |= AF1_OnBoneChain;
	{
		// The inner block ends the loan as soon as the frame is built, before the attachments are
		// updated.
		FOwnerLoan Lent(Cast<USkeletalMeshInstance>(C.Pawn->MeshInstance), C.Pawn->AnimPlacement());
		C.Pawn->MeshInstance->BuildFrame(C.Pawn, C.Scene.Node, 0);
	}
	// Pushed by hand because this pawn has no controller, so AddPawns would not find it.
	C.Visit.Pawns.Push(C.Visit.NewRecord(C.Pawn));

	C.Visit.UpdatePawnAttachments();
	// The actor started 4500 away, so a distance under 60 can only mean that it was moved to the
	// pawn.
	EXPECT_LT((Low->Location - C.Pawn->Location).Size(), 60.f) << "at the pawn's body";
	// Ten bones 2.5 apart in the mesh's units up the ribbon.
	EXPECT_GT((High->Location - Low->Location).Size(), 10.f);
	EXPECT_TRUE(ByIndex->Location.Equals(High->Location, 1e-3f)) << "bone 10 by its index";
	EXPECT_EQ(FVector(-4000, 0, 0), Loose->Location) << "on no bone: not moved";
}

TEST(SceneDrawLists, ADrawnMeshsWalkRecordsItsBoneAttachmentsAndWalksTheOthersDown)
{
	FCarrierScene C;
	AActor* OnBone = C.Carried(C.Pawn, TEXT("Bone05"));
	AActor* OffBone = C.Carried(C.Pawn, nullptr);
	// Under an actor that draws no mesh, every child is a candidate.
	AActor* UnderOffBone = C.Carried(OffBone, nullptr);
	AActor* Queued = C.Carried(C.Pawn, TEXT("Bone06"));
	// With this bit the walk puts the record in AlwaysActors and not in OpaqueActors.
	Queued->ActorFlags3 |= 0x1;

	appRenderAttached(C.Scene.Node, C.Pawn, nullptr);
	// OffBone is walked through but not recorded, as it hangs on no bone of the drawn mesh; its
	// child is recorded. The child was met later and stands first.
	EXPECT_EQ((std::vector<AActor*>{ UnderOffBone, OnBone }), FListScene::ActorsOf(C.Visit.OpaqueActors));
	for (const FDynamicActor* R : C.Visit.OpaqueActors) EXPECT_EQ(1u, R->AmbientExtra);
	EXPECT_EQ((std::vector<AActor*>{ Queued }), FListScene::ActorsOf(C.Visit.AlwaysActors));
	EXPECT_TRUE(OnBone->HasFlag1(AF1_OnBoneChain)) << "the leaves pass it over: its carrier recorded it";
	EXPECT_LT((OnBone->Location - C.Pawn->Location).Size(), 60.f) << "placed at its bone";

	// Given a list, the walk records there and nowhere else.
	FDynamicActorList Out;
	// Emptied so that the check below speaks only of the second walk.
	C.Visit.OpaqueActors.Empty();
	appRenderAttached(C.Scene.Node, C.Pawn, &Out);
	// OnBone, UnderOffBone and Queued: with a list given, the actor that went to AlwaysActors
	// before lands in the same list as the others.
	EXPECT_EQ(3u, Out.size());
	EXPECT_TRUE(C.Visit.OpaqueActors.IsEmpty());
}

TEST(SceneDrawLists, ACharactersPartsItDoesNotDrawAreNotWalkedDown)
{
	FCarrierScene C;
	C.Pawn->ActorFlags2 |= AF2_IsPlayerPawn;
	// Off its bone list, so no candidate under the drawn mesh; its own child stays unwalked.
	AActor* Part = C.Carried(C.Pawn, nullptr);
	// This bit, under a carrier marked as a player pawn, stops the walk at the part. Plain hangs
	// in the same way without the bit and serves as the comparison.
	Part->ActorFlags2 |= 0x40;
	AActor* UnderPart = C.Carried(Part, nullptr);
	AActor* Plain = C.Carried(C.Pawn, nullptr);
	AActor* UnderPlain = C.Carried(Plain, nullptr);

	appRenderAttached(C.Scene.Node, C.Pawn, nullptr);
	const std::vector<AActor*> Recorded = FListScene::ActorsOf(C.Visit.OpaqueActors);
	// Neither Part nor Plain is recorded, as both are on no bone. They differ below: the walk goes
	// on through Plain to UnderPlain and never gets to UnderPart.
	EXPECT_EQ((std::vector<AActor*>{ UnderPlain }), Recorded);
	(void)UnderPart;
}

TEST(SceneDrawLists, AttachmentsThatLoopEndTheWalk)
{
	FCarrierScene C;
	AActor* A = C.Carried(C.Pawn, nullptr);
	AActor* B = C.Carried(A, nullptr);
	// Closes the loop from A to B and back to A, so without a depth limit the walk would never
	// return.
	B->Attached.AddItem(A);
	FDynamicActorList Out;
	appRenderAttached(C.Scene.Node, C.Pawn, &Out);
	// A and B under the pawn, then A and B again down to the depth limit.
	EXPECT_LE(Out.size(), static_cast<size_t>(MAX_ATTACH_DEPTH + 1));
	EXPECT_GE(Out.size(), 2u);
}

TEST(SceneActorFilters, TheFirstRuleThatAppliesRejectsAnActor)
{
	FDrawScene Scene;
	struct FCase
	{
		const char* Name;
		ESceneFilterKind Kind;
		DWORD Show;
		// The values for ActorFlags1 to ActorFlags4, in that order.
		DWORD Words[4];
		UBOOL StaticMesh, Brush, SpecialPass;
		UBOOL Drawn;
	};
	constexpr DWORD Actors = SHOW_Actors, Meshes = SHOW_Actors | SHOW_StaticMeshes;
	// In ActorFlags2, 0x2000 keeps an actor in game and 0x20000 makes it editor only; 0x22000 is
	// both, and keeping wins in the level but not in a reflection. HIDDEN_SpecialPass lifts the
	// hiding only while the node is in that pass. Bit 0x400000 of ActorFlags4 counts for the
	// light's view alone. A brush passes even without the actors' show flag.
	const FCase Cases[] = {
		{ "a plain actor", FILTER_Level, Actors, {}, 0, 0, 0, 1 },
		{ "without the actors' show flag", FILTER_Level, 0, {}, 0, 0, 0, 0 },
		{ "a brush without the actors' show flag", FILTER_Level, 0, {}, 0, 1, 0, 1 },
		{ "a static mesh without its show flag", FILTER_Level, Actors, {}, 1, 0, 0, 0 },
		{ "a static mesh kept in game", FILTER_Level, Actors, { 0, 0x2000, 0, 0 }, 1, 0, 0, 1 },
		{ "a static mesh kept in game, reflected", FILTER_Reflection, Actors, { 0, 0x2000, 0, 0 }, 1, 0, 0, 0 },
		{ "a static mesh with its show flag", FILTER_Reflection, Meshes, {}, 1, 0, 0, 1 },
		{ "editor only", FILTER_Level, Meshes, { 0, 0x20000, 0, 0 }, 0, 0, 0, 0 },
		{ "editor only, with the editor's show flags", FILTER_Level, Meshes | 0x2, { 0, 0x20000, 0, 0 }, 0, 0, 0, 1 },
		{ "editor only but kept in game", FILTER_Level, Meshes, { 0, 0x22000, 0, 0 }, 0, 0, 0, 1 },
		{ "editor only but kept in game, reflected", FILTER_Reflection, Meshes, { 0, 0x22000, 0, 0 }, 0, 0, 0, 0 },
		{ "hidden", FILTER_Level, Meshes, { 0, 0, AF3_Hidden, 0 }, 0, 0, 0, 0 },
		{ "hidden, shown in the special pass", FILTER_Level, Meshes, { 0, 0, AF3_Hidden, HIDDEN_SpecialPass }, 0, 0, 1, 1 },
		{ "hidden, asking for the special pass outside it", FILTER_Level, Meshes, { 0, 0, AF3_Hidden, HIDDEN_SpecialPass }, 0, 0, 0, 0 },
		{ "out of the light's depth view", FILTER_LightView, Meshes, { 0, 0, 0, 0x400000 }, 0, 0, 0, 0 },
		{ "out of the light's depth view, in the level", FILTER_Level, Meshes, { 0, 0, 0, 0x400000 }, 0, 0, 0, 1 },
		{ "carried on a bone", FILTER_Level, Meshes, { AF1_OnBoneChain, 0, 0, 0 }, 0, 0, 0, 0 },
	};
	UStaticMesh* Mesh = BoxMesh(8.f, { NewDrawObject<UDrawTestMaterial>() });
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		AActor* A = C.Brush ? NewDrawObject<ABrush>() : NewDrawObject<AActor>();
		if (C.Brush) A->Brush = NewDrawObject<UModel>();
		// Assigned and not added, so no default flag of the class can decide a case.
		A->ActorFlags1 = C.Words[0];
		A->ActorFlags2 = C.Words[1];
		A->ActorFlags3 = C.Words[2];
		A->ActorFlags4 = C.Words[3];
		if (C.StaticMesh)
		{
			A->StaticMesh = Mesh;
			A->DrawType = ADT_StaticMesh;
		}
		// Scene is shared by all the cases, so each one writes the show flags and the special pass
		// anew, even when they are 0.
		Scene.Player->ShowFlags = C.Show;
		Scene.Node->SpecialPass = C.SpecialPass;
		EXPECT_EQ(C.Drawn, appSceneActorFilter(*Scene.Node, A, C.Kind));
	}
	// A light's depth view leaves out the actors that list the light, whatever their flags.
	ALight* Viewer = NewDrawObject<ALight>();
	const AActor* SavedViewer = Scene.Node->ViewActor;
	Scene.Node->ViewActor = Viewer;
	struct FListCase { const char* Name; ESceneFilterKind Kind; UBOOL ListsViewer, ListsAnother; UBOOL Drawn; };
	const FListCase Listed[] = {
		{ "it lists the viewing light", FILTER_LightView, 1, 0, 0 },
		{ "it lists another light", FILTER_LightView, 0, 1, 1 },
		{ "it lists the viewing light, in the level", FILTER_Level, 1, 0, 1 },
		{ "it lists the viewing light, reflected", FILTER_Reflection, 1, 0, 1 },
	};
	for (const FListCase& C : Listed)
	{
		SCOPED_TRACE(C.Name);
		AActor* A = NewDrawObject<AActor>();
		if (C.ListsViewer) A->ExcludedLights.AddItem(Viewer);
		if (C.ListsAnother) A->ExcludedLights.AddItem(NewDrawObject<ALight>());
		Scene.Player->ShowFlags = Meshes;
		EXPECT_EQ(C.Drawn, appSceneActorFilter(*Scene.Node, A, C.Kind));
	}
	// ViewActor is read as a pointer to const and written as a plain one, hence the cast to put it
	// back.
	Scene.Node->ViewActor = const_cast<AActor*>(SavedViewer);
	// A view no player looks through hides no kind.
	Scene.Viewport->Actor = nullptr;
	// Kept to the end, because the scene's viewport has no player from here on.
	EXPECT_TRUE(Scene.Node->ShouldDrawActor(NewDrawObject<AActor>()));
}

TEST(SceneDrawLists, TheLightsAnAlwaysDrawnActorCarriesLightItWithRecordsMadeOncePerFrame)
{
	FListScene L;
	FLightRecordCache Cache;
	L.Visit.LightCache = &Cache;
	AActor* Lantern = L.Box(100.f, 1, 0);
	// This bit makes PlaceActors put the lantern in AlwaysActors, the list whose attached lights
	// are looked at.
	Lantern->ActorFlags3 |= 0x1;
	auto Carried = [&](BYTE Kind) {
		ALight* Light = NewDrawObject<ALight>();
		Light->LightKind = Kind;
		Light->LightRadius = 200.f;
		Light->LightBrightness = 128.f;
		Light->Location = Lantern->Location + FVector(0, 0, 10);
		Lantern->Attached.AddItem(Light);
		return Light;
	};
	ALight* Simple = Carried(0);
	ALight* Other = Carried(0);
	// Only the first four lights count; an actor that is no light is passed over.
	Lantern->Attached.AddItem(NewDrawObject<AActor>());
	// These make five lights in all with Simple and Other, one more than the limit of four, and
	// the plain actor stands between them in the list.
	for (INT i = 0; i < 3; ++i) Carried(0);
	L.Visit.Actors = { Lantern };
	L.Visit.PlaceActors();
	// Asserted because the next line reads the first record without checking for an empty list.
	ASSERT_EQ(1, L.Visit.AlwaysActors.Num());
	FDynamicActor* R = *L.Visit.AlwaysActors.begin();

	L.Visit.LightAttachedLights();
	EXPECT_EQ(4u, L.Visit.AttachedLights.size());
	EXPECT_EQ(4u, R->Lights.VertexLights.size()) << "the carried lights light their actor";
	FSceneLight* First = Cache.Find(Simple, FLightRecordCache::VIEW_Ordinary);
	ASSERT_NE(nullptr, First);
	EXPECT_TRUE(First->RecordFlags & SLF_NearFarDone);
	// Met again in the same frame (a second always-drawn actor carrying it): the record stays.
	L.Visit.LightAttachedLights();
	// The same pointer shows that the record was found again and not remade, and the count below
	// stays at 4 instead of growing to 8.
	EXPECT_EQ(First, Cache.Find(Simple, FLightRecordCache::VIEW_Ordinary));
	EXPECT_EQ(4u, L.Visit.AttachedLights.size());
	EXPECT_NE(nullptr, Cache.Find(Other, FLightRecordCache::VIEW_Ordinary));
}
