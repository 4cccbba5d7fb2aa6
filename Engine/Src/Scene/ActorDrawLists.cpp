// The frame's draw lists. Each visible actor gets one record of the frame and
// is sorted, once, into the lists the draw passes walk: opaque (near-sorted
// ones first), translucent by layer, glow, late, and in the vision views the
// thermal and remote-view translucents. Always-drawn actors, the controllers'
// pawns and the lights that actors carry are gathered beside them.
#include "engine/Scene/SceneVisit.h"

#include "engine/Scene/AttachedActors.h"
#include "engine/Scene/DynamicActor.h"
#include "engine/Scene/LightRecordCache.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Scene/SceneNode.h"
#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Material.h"
#include "engine/World/Model.h"

#include <algorithm>

namespace
{
	// The flag bits the sorting reads, by the actor's flag words.
	enum : DWORD
	{
		// First word: kept off the late and always-drawn lists.
		DRAW_NeverLate = 0x00020000,
		// Second word: seen in view mode 37 whatever the zones see.
		DRAW_SeenInMode37 = 0x04000000,
		// Third word: drawn after everything else (and, gathered, drawn whatever the zones see).
		DRAW_Late = 0x00000001,
		// Third word: which side of the view actor an always-drawn actor belongs to.
		DRAW_AlwaysSide = 0x00000002,
		// Third word: sorted near to far at the head of the opaque actors.
		DRAW_NearSort = 0x00000040,
		// Fourth word: takes part in the glow pass.
		DRAW_Glows = 0x00000002,
	};
	constexpr DWORD PassBits = AF1_HasOpaqueMaterial | AF1_HasTranslucentMaterial | AF1_HasUnlitMaterial;
	// A record's private bit: drawn whatever the zones see.
	constexpr DWORD DAF_Always = DAF_Queued;

	void SortByDepth(std::vector<FDynamicActor*>& Records)
	{
		std::stable_sort(Records.begin(), Records.end(), [](const FDynamicActor* A, const FDynamicActor* B) { return A->Depth < B->Depth; });
	}
}

UBOOL FRecordList::Contains(const FDynamicActor* Record) const
{
	return std::find(Items.begin(), Items.end(), Record) != Items.end();
}

UBOOL FRecordList::ContainsActor(const AActor* Actor) const
{
	return std::any_of(Items.begin(), Items.end(), [&](const FDynamicActor* R) { return R && R->Actor == Actor; });
}

namespace
{
	DWORD PassBitsOf(UMaterial* M)
	{
		// A section without a drawable material draws plain, and the plain draw is opaque.
		if (!M || !M->IsRenderable()) return AF1_HasOpaqueMaterial;
		DWORD Bits = 0;
		if (M->RenderFlag5()) Bits |= AF1_HasOpaqueMaterial;
		if (M->RenderFlag4()) Bits |= AF1_HasTranslucentMaterial;
		if (M->RenderFlag6()) Bits |= AF1_HasUnlitMaterial;
		return Bits;
	}
}

// Defined with the draw lists, whose passes read the bits and whose hooks know
// the materials a mesh instance draws with.
void AActor::RefreshMaterialFlags()
{
	DWORD Bits = 0;
	if (DrawType == ADT_Mesh || DrawType == ADT_StaticMesh)
	{
		TArray<UMaterial*> Materials;
		const UBOOL HasMesh = DrawType == ADT_Mesh ? Mesh != nullptr : StaticMesh != nullptr;
		if (DrawType == ADT_StaticMesh && StaticMesh)
			for (INT i = 0; i < StaticMesh->Materials.Num(); ++i) Materials.AddItem(FDynamicActor::SectionMaterial(this, StaticMesh, i));
		else if (DrawType == ADT_Mesh && Mesh)
			appActorDrawHooks()->MeshMaterials(this, Materials);
		for (INT i = 0; i < Materials.Num(); ++i) Bits |= PassBitsOf(Materials(i));
		// A mesh that names no materials at all still draws, plain.
		if (Materials.Num() == 0 && HasMesh) Bits |= AF1_HasOpaqueMaterial;
	}
	else if (DrawType == ADT_RainVolume)
		Bits = AF1_HasTranslucentMaterial;
	else
	{
		// The actor's own material; without one it draws as the opaque default.
		if (!ActorMaterial || ActorMaterial->RenderFlag5()) Bits |= AF1_HasOpaqueMaterial;
		if (ActorMaterial && ActorMaterial->RenderFlag4()) Bits |= AF1_HasTranslucentMaterial;
	}
	ActorFlags1 = (ActorFlags1 & ~PassBits) | Bits;
}

UBOOL appDrawsMeshInstance(const AActor* A)
{
	return A && A->DrawType == ADT_Mesh && A->Mesh && A->MeshInstance;
}

FLOAT FSceneVisit::DepthOf(const AActor* Actor) const
{
	return Node && Actor ? (Actor->Location - Node->ViewOrigin) | Node->ViewDirection : 0.f;
}

FDynamicActor* FSceneVisit::NewRecord(AActor* Actor)
{
	if (!Actor) return nullptr;
	RecordStore.push_back(std::make_unique<FDynamicActor>(Actor));
	return RecordStore.back().get();
}

FDynamicActor* FSceneVisit::ActorRecord(INT Index)
{
	if (Index < 0 || Index >= static_cast<INT>(Actors.size()) || !Actors[Index]) return nullptr;
	if (ActorRecords.size() != Actors.size()) ActorRecords.resize(Actors.size(), nullptr);
	if (!ActorRecords[Index]) ActorRecords[Index] = NewRecord(Actors[Index]);
	return ActorRecords[Index];
}

void FSceneVisit::ClassifyActor(FDynamicActor& R, UBOOL FromLeaf)
{
	AActor* A = R.Actor;
	if (!A) return;
	if (FromLeaf && (A->HasFlag3(DRAW_Late) || A->DrawType == ADT_RainVolume))
	{
		if (!A->HasFlag1(DRAW_NeverLate)) LateActors.Push(&R);
		R.Visible = 1;
		return;
	}
	const INT Mode = LightViewMode();
	const UBOOL NearSorted = A->HasFlag3(DRAW_NearSort) && A->NearSortReference;
	if (Mode == 42)
	{
		if (A->IsTransparent())
		{
			R.Depth = DepthOf(A);
			RvdActors.Push(&R);
		}
		else
			OpaqueActors.Push(&R);
	}
	else if (Mode == 10)
	{
		if (A->IsTransparent())
		{
			R.Depth = DepthOf(A);
			ThermalActors.Push(&R);
			++ThermalCount;
		}
		else if (NearSorted)
		{
			R.Depth = DepthOf(A);
			this->NearSorted.Push(&R);
		}
		else
			OpaqueActors.Push(&R);
	}
	else
	{
		// Left unmarked: the walk's other leaves turn it away alike.
		if (FromLeaf && LightViewActor && !A->AcceptsLight(LightViewActor)) return;
		if (A->HasFlag1(AF1_HasOpaqueMaterial))
		{
			if (NearSorted)
			{
				R.Depth = DepthOf(A);
				this->NearSorted.Push(&R);
			}
			else
				OpaqueActors.Push(&R);
		}
		if (A->HasFlag1(AF1_HasTranslucentMaterial))
		{
			R.Depth = DepthOf(A);
			const INT Layer = std::min<INT>(A->SortLayer, NUM_LAYERS - 1);
			LayerLists[Layer].Push(&R);
			++LayerCounts[Layer];
		}
		if (A->HasFlag1(AF1_HasUnlitMaterial) && A->HasFlag4(DRAW_Glows)) GlowActors.Push(&R);
	}
	R.Visible = 1;
}

void FSceneVisit::VisitLeaf(INT LeafIndex)
{
	if (LeafIndex < 0 || LeafIndex >= Model->Leaves.Num()) return;
	const INT Z = HasZones() ? SafeZone(Model->Leaves(LeafIndex).Zone) : 0;
	LeafVisited[LeafIndex] = 1;
	AddLeafStaticLights(LeafIndex);
	if (LeafIndex >= static_cast<INT>(LeafActorLists.size())) return;
	const INT Mode = LightViewMode();
	for (INT i : LeafActorLists[LeafIndex])
	{
		FDynamicActor* R = ActorRecord(i);
		// An actor in several leaves is sorted at the first that sees it.
		if (!R || R->Visible || (i < static_cast<INT>(ActorSeen.size()) && ActorSeen[i])) continue;
		AActor* A = R->Actor;
		if (!Regions[Z].IsBoxVisible(ActorBox(A)) && !(Mode == 37 && A->HasFlag2(DRAW_SeenInMode37))) continue;
		if (i < static_cast<INT>(ActorSeen.size())) ActorSeen[i] = 1;
		VisibleActors.push_back(A);
		A->RefreshMaterialFlags();
		if (A->DrawType == DT_AntiPortal) AddActorOccluder(A);
		ClassifyActor(*R, 1);
	}
}

void FSceneVisit::PlaceAlwaysActor(INT Index)
{
	AActor* A = Actors[Index];
	const AActor* Viewer = Node ? Node->ViewActor : nullptr;
	if (A->HasFlag1(DRAW_NeverLate)) return;
	if (Viewer && A->HasFlag3(DRAW_AlwaysSide) != Viewer->HasFlag3(DRAW_AlwaysSide)) return;
	FDynamicActor* R = ActorRecord(Index);
	if (!R) return;
	A->RefreshMaterialFlags();
	R->ActorFlags |= DAF_Always;
	AlwaysActors.Push(R);
	if (A->HasFlag1(AF1_HasTranslucentMaterial)) AlwaysSortedActors.Push(R);
	if (A->HasFlag1(AF1_HasUnlitMaterial) && A->HasFlag4(DRAW_Glows)) AlwaysGlowActors.Push(R);
	R->Visible = 1;
}

UBOOL FSceneVisit::IsAlwaysDrawn(const AActor* A)
{
	return A && A->HasFlag3(DRAW_Late) && !A->HasFlag1(AF1_IsLight);
}

void FSceneVisit::ClassifyUnplacedActors()
{
	for (INT Index : UnplacedActors)
	{
		FDynamicActor* R = ActorRecord(Index);
		if (!R || R->Visible || IsAlwaysDrawn(R->Actor)) continue;
		if (!Regions[0].IsBoxVisible(ActorBox(R->Actor))) continue;
		R->Actor->RefreshMaterialFlags();
		ClassifyActor(*R, 0);
	}
}

void FSceneVisit::SortDrawLists()
{
	const std::vector<FDynamicActor*> Opaque = OpaqueActors.Ordered();
	OpaqueMarker = Opaque.empty() ? nullptr : Opaque.front();
	std::vector<FDynamicActor*> Near = NearSorted.Ordered();
	SortByDepth(Near);
	for (auto It = Near.rbegin(); It != Near.rend(); ++It) OpaqueActors.Push(*It);
	// Pushed at the head, layer 16 first: layer 0 comes first, each layer far to near.
	for (INT Layer = NUM_LAYERS - 1; Layer >= 0; --Layer)
	{
		std::vector<FDynamicActor*> Records = LayerLists[Layer].Ordered();
		SortByDepth(Records);
		for (FDynamicActor* R : Records) TranslucentActors.Push(R);
	}
	std::vector<FDynamicActor*> Thermal = ThermalActors.Ordered();
	SortByDepth(Thermal);
	for (FDynamicActor* R : Thermal) ThermalSorted.Push(R);
}

void FSceneVisit::AddPawns()
{
	if (!Level) return;
	// Each controller is met once in the level's list, so the walk ends with it.
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AController* C = Cast<AController>(Level->Actors(i));
		if (!C || C->IsPendingDestroy()) continue;
		APawn* P = C->Pawn;
		if (!P || P->IsPendingDestroy() || P->HasFlag3(AF3_Hidden) || OpaqueActors.ContainsActor(P) || Pawns.ContainsActor(P)) continue;
		// The view's filter holds for pawns as for every other actor: a light view draws only what casts its shadows.
		if (Node && !Node->ShouldDrawActor(P)) continue;
		if (FDynamicActor* R = NewRecord(P)) Pawns.Push(R);
	}
}

void FSceneVisit::UpdatePawnAttachments()
{
	for (FDynamicActor* R : Pawns)
	{
		AActor* P = R->Actor;
		// The walk works on a copy: a placement may change the list it moves through.
		const TArray<AActor*> Attached = P->Attached;
		for (INT i = 0; i < Attached.Num(); ++i)
		{
			AActor* Child = Attached(i);
			if (Child && Child->HasFlag1(AF1_OnBoneChain) && Child->IsOnBone()) appPlaceAtBone(P, Child);
		}
	}
}

void FSceneVisit::LightAttachedLights()
{
	if (!LightCache || !Node) return;
	const INT View = LightRecordView();
	const UBOOL Vision = LightViewMode() == 10;
	for (FDynamicActor* R : AlwaysActors)
	{
		ALight* Carried[MAX_CARRIED_LIGHTS];
		const INT Count = appCarriedLights(R->Actor, Carried);
		for (INT k = 0; k < Count; ++k)
		{
			ALight* L = Carried[k];
			FSceneLight* G = LightCache->Take(L, View);
			const UBOOL Listed = G && std::find(AttachedLights.begin(), AttachedLights.end(), G) != AttachedLights.end();
			if (!G || (!Node->Parent && !Listed))
			{
				G = LightCache->Rebuild(L, View, 1.f);
				if (!G) continue;
				G->ShadowRadius = std::max(G->Params.NearRadius, G->Params.FarRadius);
				G->UpdateVolumes(G->Params);
				G->RecordFlags |= SLF_NearFarDone | SLF_NearInView | SLF_FarInView;
				AttachedLights.push_back(G);
			}
			FLitActor Lit;
			Lit.Sphere = R->BoundingSphere;
			Lit.ZoneActor = ZoneInfoOf(R->Actor->Region.ZoneNumber);
			Lit.Actor = R->Actor;
			Lit.CarriedCount = Count;
			std::copy(Carried, Carried + Count, Lit.CarriedLights);
			appLightActor(R->Lights, *G, G->Params, Lit, ViewFrustum, Vision);
		}
	}
}

void FSceneVisit::LightActorsAndSections()
{
	if (!Node) return;
	const INT Mode = LightViewMode();
	if (Mode == 9) return;
	const UBOOL Vision = Mode == 10 || Mode == 42;
	for (FDynamicActor* R : OpaqueActors) LightDynamicActor(*R, Vision, 1);
	if (!Node->Parent)
		for (FDynamicActor* R : Pawns) LightDynamicActor(*R, Vision, 0);
	if (!Vision)
		for (FDynamicActor* R : TranslucentActors) LightDynamicActor(*R, Vision, 1);
	FilterSectionLights();
}
