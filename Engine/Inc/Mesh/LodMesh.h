// The level-of-detail mesh: material list, faces and wedges with their stored
// form; the skeletal mesh continues its own stored form after it.
#pragma once

#include "engine/Mesh/Mesh.h"
#include "core/Math/Vector.h"
#include "core/Math/Rotator.h"

class FArchive;

struct FLodTriangle
{
	_WORD VertexIndex[3];
	DWORD Words[8];
	friend FArchive& operator<<(FArchive& Ar, FLodTriangle& T);
};

struct FLodFace
{
	_WORD WedgeIndex[3];
	_WORD Extra;
	friend FArchive& operator<<(FArchive& Ar, FLodFace& F);
};

struct FLodWedge
{
	_WORD VertexIndex;
	FLOAT U, V;
	friend FArchive& operator<<(FArchive& Ar, FLodWedge& W);
};

struct FLodMaterialSlot
{
	DWORD Words[2];
	friend FArchive& operator<<(FArchive& Ar, FLodMaterialSlot& S);
};

class ULodMesh : public UMesh
{
	DECLARE_BASE_CLASS(ULodMesh, UMesh, 0x40, Engine)

	enum { LOD_MESH_VERSION = 3 };

	INT LodMeshVersion;
	INT LodWord;
	TArray<INT> LodInts;
	TArray<UMaterial*> Materials;
	TArray<UObject*> ExtraMaterials;
	TArray<FLodTriangle> SourceTriangles;
	FVector MeshScale;
	// The bounding sphere's radius at MeshScale, in the units the LOD choice
	// reads (not stored: set with the scale).
	FLOAT ScaledBoundRadius = 0.f;
	FVector MeshOrigin;
	FRotator RotationOrigin;
	TArray<_WORD> LodLevels;
	TArray<_WORD> LodCollapse;
	TArray<FLodFace> Faces;
	TArray<_WORD> WedgeCollapse;
	TArray<FLodWedge> Wedges;
	TArray<FLodMaterialSlot> MeshMaterials;
	DWORD LodParam0, LodParam1, LodParam2, LodParam3, LodParam4, LodParam5;

	explicit ULodMesh(EInternal X);
	~ULodMesh() override { DestroyOnce(); }

	void Serialize(FArchive& Ar) override;
	UClass* MeshGetInstanceClass() override;
	// Recomputes the three render-flag summaries from the material list.
	void UpdateMaterialSummary();
};
