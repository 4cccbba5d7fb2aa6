// The static meshes and textures seen from a set of zones, which the texture
// and static-mesh stream files hold per zone: each actor hands over its own,
// and the model's surfaces in those zones add the textures of their materials.
#include "engine/Level/Level.h"

#include "engine/Level/Actor.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Material.h"
#include "engine/Render/Texture.h"
#include "engine/World/Model.h"
#include "core/Base/CoreGlobals.h"

namespace
{
	// The surfaces that draw nothing of their own: invisible, portals and
	// the like (polygon flags), and those the surface flags mark so.
	constexpr DWORD HiddenPolyFlags = 0x89 | 0x4000000;
	constexpr DWORD HiddenSurfaceFlags = 0x8;

	// Mode 1 asks the static actors, mode 2 (outside the editor) the dynamic ones.
	UBOOL PassesMode(const ULevel& Level, INT Index, const AActor& A, INT Mode)
	{
		if (Mode == 1) return A.HasFlag1(AF1_Static);
		if (Mode == 2 && !GIsEditor) return Index >= Level.FirstDynamicActor;
		return 1;
	}

	// Keeps ZoneScanMask for the length of a gather; it is clear otherwise.
	struct FZoneScan
	{
		ULevel& Level;
		FZoneScan(ULevel& InLevel, const FZoneMask& ZoneMask) : Level(InLevel) { Level.ZoneScanMask = ZoneMask; }
		~FZoneScan() { Level.ZoneScanMask.Clear(); }
	};

	// Every actor that passes the mode hands over its resources. In the editor
	// the list is the set the stream file will hold: an actor without the
	// resource flag takes its resources out again, and they stay out.
	template <class T, class FGather>
	void GatherFromActors(ULevel& Level, TArray<T*>& List, INT Mode, FGather Gather)
	{
		TArray<T*> Refused;
		for (INT i = 0; i < Level.Actors.Num(); ++i)
		{
			AActor* A = Level.Actors(i);
			if (!A || !PassesMode(Level, i, *A, Mode)) continue;
			const UBOOL bFlagged = A->HasFlag4(AF4_ZoneResources);
			if (!GIsEditor)
			{
				if (bFlagged) Gather(*A, List);
				continue;
			}
			TArray<T*> Own;
			Gather(*A, Own);
			for (T* Item : Own)
			{
				if (!bFlagged)
				{
					List.RemoveItem(Item);
					Refused.AddUniqueItem(Item);
				}
				else if (Refused.FindItemIndex(Item) == INDEX_NONE)
					List.AddUniqueItem(Item);
			}
		}
	}
}

UBOOL AActor::LiesInZones(const FZoneMask& Mask) const
{
	if (HasFlag3(AF3_SingleZone) || !Level || !Level->Model) return Mask.Contains(Region.ZoneNumber);
	for (INT Leaf : Leaves)
		if (Level->Model->Leaves.IsValidIndex(Leaf) && Mask.Contains(Level->Model->Leaves(Leaf).Zone)) return 1;
	return Leaves.Num() == 0 && Mask.Contains(Region.ZoneNumber);
}

UBOOL AActor::CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask)
{
	if (!LiesInZones(Mask)) return 0;
	if (StaticMesh) List.AddUniqueItem(StaticMesh);
	return 1;
}

void AActor::GatherZoneTextures(TArray<UTexture*>& List, const FZoneMask& Mask)
{
	if (!LiesInZones(Mask)) return;
	for (UMaterial* Skin : SectionMaterials)
		if (Skin) Skin->CollectFlaggedTextures(List);
	if (StaticMesh)
		for (const FStaticMeshSection& Section : StaticMesh->Materials)
			if (Section.Material) Section.Material->CollectFlaggedTextures(List);
}

void ULevel::GatherZoneStaticMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask, const FZoneMask& ZoneMask, INT Mode)
{
	FZoneScan Scan(*this, ZoneMask);
	GatherFromActors(*this, List, Mode, [&Mask](AActor& A, TArray<UStaticMesh*>& Out) { A.CollectVisibleMeshes(Out, Mask); });
}

void ULevel::GatherZoneTextures(TArray<UTexture*>& List, const FZoneMask& Mask, const FZoneMask& ZoneMask, INT Mode)
{
	FZoneScan Scan(*this, ZoneMask);
	if (Mode != 2 && Model)
	{
		// Node 0 is the root every model has, never a surface of a zone's.
		TArray<UBOOL> Marked;
		Marked.AddZeroed(Model->Surfaces.Num());
		for (INT n = 1; n < Model->Nodes.Num(); ++n)
		{
			const FBspNode& Node = Model->Nodes(n);
			if (!Mask.Contains(Node.FrontZone) && !Mask.Contains(Node.BackZone)) continue;
			if (!Model->Surfaces.IsValidIndex(Node.Surface) || Marked(Node.Surface)) continue;
			Marked(Node.Surface) = 1;
			const FBspSurface& Surface = Model->Surfaces(Node.Surface);
			if ((Surface.PolyFlags & HiddenPolyFlags) || (Surface.SurfaceMask & HiddenSurfaceFlags) || !Surface.Material) continue;
			Surface.Material->CollectFlaggedTextures(List);
		}
	}
	GatherFromActors(*this, List, Mode, [&Mask](AActor& A, TArray<UTexture*>& Out) { A.GatherZoneTextures(Out, Mask); });
}

void ULevel::GatherZoneStaticMeshesFor(TArray<UStaticMesh*>& List, INT Zone, INT Mode, UBOOL bZoneAlone)
{
	GatherZoneStaticMeshes(List, ZoneSetMask(nullptr, bZoneAlone ? ZSF_OwnZone : ZSF_Activation | ZSF_SkyZones, Zone),
		ZoneSetMask(nullptr, ZSF_OwnZone, Zone), Mode);
}

void ULevel::GatherZoneTexturesFor(TArray<UTexture*>& List, INT Zone, INT Mode, UBOOL bZoneAlone)
{
	GatherZoneTextures(List, ZoneSetMask(nullptr, bZoneAlone ? ZSF_OwnZone : ZSF_Activation | ZSF_SkyZones, Zone),
		ZoneSetMask(nullptr, ZSF_OwnZone, Zone), Mode);
}
