/*
 * Stores a mesh with levels of detail and sums up three render flags over its materials. The
 * material class is not used directly: references load as plain objects that are checked by class
 * name, and questions about them go through the function pointers set by
 * appSetMeshMaterialQueries. Serialize ends by refreshing the summary, so the queries have to be
 * set before a mesh loads for their answers to count in it.
 */
#include "engine/Mesh/LodMesh.h"

#include "core/Base/Archive.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/CompactIndex.h"
#include "core/Math/MathSerialization.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(ULodMesh)

namespace
{
	// The value is not read; the initializer is there for its call, which registers the class
	// accessor at program start.
	const UBOOL InstalledLodMesh = appInstallStaticClassAccessor(TEXT("ULodMesh"), &ULodMesh::StaticClass);
	FMeshMaterialQueries GMaterialQueries;

	// A query that has not been set counts as a no.
	UBOOL Ask(UBOOL (*Query)(UMaterial*), UMaterial* M) { return Query ? Query(M) : 0; }

	// Materials travel as plain object references; the mesh layer sees the
	// material class only by name, and a material's object part starts it.
	void SerializeMaterialList(FArchive& Ar, TArray<UMaterial*>& Materials)
	{
		INT Count = Materials.Num();
		Ar.CountBytes(static_cast<SIZE_T>(Count) * sizeof(UMaterial*), static_cast<SIZE_T>(Count) * sizeof(UMaterial*));
		Ar << AR_INDEX(Count);
		if (Ar.IsLoading())
		{
			Materials.Empty();
			// The list is already empty here, so a refused count leaves no materials.
			if (!Ar.CheckLoadCount(Count, 1, sizeof(UMaterial*))) return;
			for (INT i = 0; i < Count && !Ar.IsError(); ++i)
			{
				UObject* Object = nullptr;
				Ar << Object;
				// Anything but a material leaves the slot empty.
				appDropReferenceUnlessOfClassNamed(Object, TEXT("Material"));
				Materials.AddItem(reinterpret_cast<UMaterial*>(Object));
			}
		}
		else
		{
			for (INT i = 0; i < Count; ++i)
			{
				UObject* Object = reinterpret_cast<UObject*>(Materials(i));
				Ar << Object;
			}
		}
	}
}

void appSetMeshMaterialQueries(const FMeshMaterialQueries& Queries) { GMaterialQueries = Queries; }

FArchive& operator<<(FArchive& Ar, FLodTriangle& T)
{
	for (_WORD& V : T.VertexIndex) Ar << V;
	for (DWORD& W : T.Words) Ar << W;
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FLodFace& F)
{
	// The operators for the small records fix the stored field order, which existing data depends
	// on.
	return Ar << F.WedgeIndex[0] << F.WedgeIndex[1] << F.WedgeIndex[2] << F.Extra;
}

FArchive& operator<<(FArchive& Ar, FLodWedge& W)
{
	return Ar << W.VertexIndex << W.U << W.V;
}

FArchive& operator<<(FArchive& Ar, FLodMaterialSlot& S)
{
	return Ar << S.Words[0] << S.Words[1];
}

ULodMesh::ULodMesh(EInternal X)
	: UMesh(X), LodMeshVersion(0), LodWord(0), MeshScale(1.f, 1.f, 1.f),
	  LodParam0(0), LodParam1(0), LodParam2(0), LodParam3(0), LodParam4(0), LodParam5(0)
{
}

UClass* ULodMesh::MeshGetInstanceClass()
{
	return ULodMeshInstance::StaticClass();
}

void ULodMesh::UpdateMaterialSummary()
{
	// Cleared first, since the loop only ever raises flags and a replaced material's flag would
	// otherwise stay.
	bAnyRenderFlag4 = bAnyRenderFlag5 = bAnyRenderFlag6 = 0;
	for (INT i = 0; i < Materials.Num(); ++i)
	{
		UMaterial* M = Materials(i);
		if (!M)
		{
			// An empty slot raises flag 5 by itself, without a query.
			bAnyRenderFlag5 = 1;
			continue;
		}
		if (Ask(GMaterialQueries.RenderFlag4, M)) bAnyRenderFlag4 = 1;
		if (Ask(GMaterialQueries.RenderFlag5, M)) bAnyRenderFlag5 = 1;
		if (Ask(GMaterialQueries.RenderFlag6, M)) bAnyRenderFlag6 = 1;
	}
}

void ULodMesh::Serialize(FArchive& Ar)
{
	UMesh::Serialize(Ar);
	// Stamped before the version is written, so saved data declares the layout that follows.
	if (Ar.IsSaving()) LodMeshVersion = LOD_MESH_VERSION;
	Ar << LodMeshVersion << LodWord << LodInts << SourceTriangles;
	SerializeMaterialList(Ar, Materials);
	// Versions below 3 hold no such list; emptying it keeps former contents from passing as loaded
	// ones.
	if (Ar.IsLoading() && LodMeshVersion < 3)
		ExtraMaterials.Empty();
	else
		Ar << ExtraMaterials;
	Ar << MeshScale << MeshOrigin << RotationOrigin;
	Ar << LodLevels << LodCollapse << Faces << WedgeCollapse << Wedges << MeshMaterials;
	// LodParam5 is stored second. Sorting this line by number would load the values of existing
	// files into the wrong fields.
	Ar << LodParam0 << LodParam5 << LodParam1 << LodParam2 << LodParam3 << LodParam4;
	// The flags are derived and not stored here, so they are worked out again from the list just
	// read.
	UpdateMaterialSummary();
}
