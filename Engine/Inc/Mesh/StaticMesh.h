// The rigid mesh of the world: render data (one vertex stream, optional vertex
// colours, index buffers, one section per material), collision data (vertices,
// packed triangles, materials and a box tree over them) and its stored form.
#pragma once

#include "engine/World/Primitive.h"
#include "engine/Render/RawColorStream.h"
#include "engine/Render/RawIndexBuffer.h"
#include "core/Math/Box.h"

class UMaterial;

struct FStaticMeshSection
{
	UMaterial* Material = nullptr;
	// Bit 0x100: never batched.
	DWORD SectionFlags = 0;
	UBOOL IsStrip = 0;
	UBOOL Batchable = 0;
	_WORD NumTriangles = 0;
	_WORD NumPrimitives = 0;
	_WORD FirstIndex = 0;
	_WORD MinVertexIndex = 0xFFFF;
	_WORD MaxVertexIndex = 0xFFFF;

	// The indices the section draws from its first index on.
	INT IndexCount() const { return IsStrip ? (NumPrimitives ? NumPrimitives + 2 : 0) : NumPrimitives * 3; }
};

// Three bytes of trunc(component x 127.5 + 128): first in bits 16-23.
DWORD appPackUnitVector(const FVector& V);
FVector appUnpackUnitVector(DWORD Packed);
// A texture coordinate x 2048, clamped to 16 bits.
SWORD appPackTexCoord(FLOAT UV);

struct FStaticMeshVertex
{
	FVector Position;
	SWORD U = 0;
	SWORD V = 0;
	DWORD TangentX = 0;
	DWORD TangentY = 0;
	DWORD TangentZ = 0;
};
static_assert(sizeof(FStaticMeshVertex) == 28, "static mesh vertex layout");

struct FStaticMeshVertexStream : FDeviceVertexStream
{
	TArray<FStaticMeshVertex> Vertices;
	INT StreamedCount = 0;
	INT Revision = 0;
	void* StreamedData = nullptr;
	INT StreamedBytes = 0;

	FStaticMeshVertexStream();
	INT GetRevision() override { return Revision; }
	void* GetExternalWord() override { return StreamedData; }
	void SetStreamedData(void* Data, INT Bytes);
	INT GetStride() override { return 28; }
	INT GetSize() override { return Vertices.Num() ? Vertices.Num() * 28 : StreamedBytes; }
	void CopyData(void* Dest, INT First, INT Count) override;
	void GetDataPointer(void*& Out, INT First) override;
};

// One source triangle of a rebuild: positions, coordinates and normals of its
// corners and its material.
struct FStaticMeshTriangle
{
	FVector Vertices[3];
	FLOAT UVs[3][2] = {};
	UMaterial* Material = nullptr;
};

struct FStaticMeshCollisionNode
{
	// Bit 15 set: a node index (entry & 0x7FFF); else a triangle index.
	TArray<_WORD> Children;
	FBox Bounds;
};

// Older collision data, loaded and saved; no query reads it.
struct FStaticMeshLegacyCollision
{
	TArray<_WORD> Indices;
	_WORD Spare = 0;
	FBox Bounds;
	_WORD Words[4] = {0, 0, 0, 0};
};

struct FStaticMeshCollisionTriangle
{
	INT Vertex[3];
	INT Material;
};

// An edge of a triangle list and the one or two triangles that share it.
struct FStaticMeshEdge
{
	INT Vertices[2];
	INT Faces[2];
};

class FRenderInterface;
struct FDynamicActor;
struct FActorDrawArgs;

class UStaticMesh : public UPrimitive
{
	DECLARE_BASE_CLASS(UStaticMesh, UPrimitive, 0x42040, Engine)

	TArray<FStaticMeshSection> Materials;
	// -1: optimised sections are strips; anything else re-ordered lists.
	INT StripMode = 0;
	TArray<FStaticMeshSection> BatchedSections;
	TArray<INT> SectionBatchMap;
	TArray<INT> BatchSourceSections;
	TArray<BYTE> CollisionTriangleData;
	TArray<FStaticMeshCollisionNode> CollisionNodes;
	TArray<FStaticMeshLegacyCollision> LegacyCollisionTriangles;
	TArray<FVector> CollisionVertices;
	TArray<UMaterial*> CollisionMaterials;
	// Bit 0: triangles packed 4 bytes each, else 8.
	DWORD CollisionFlags;
	UBOOL HasVertexColors;
	DWORD SourceWord;
	FStaticMeshVertexStream VertexStream;
	FRawColorStream* ColorStream;
	FRawIndexBuffer IndexBuffer;
	FRawIndexBuffer BatchedIndexBuffer;
	FRawIndexBuffer LineIndexBuffer;
	UBOOL SectionsOptimised;
	UBOOL BatchesBuilt;
	INT LineCount;
	INT Revision;
	void* StreamedData;
	UBOOL Resident;
	UBOOL Streamable;
	DWORD ExportWordA;
	FLOAT ExportWordB;
	DWORD ExportWordC;
	BYTE HasOpaqueSections;
	BYTE HasTranslucentSections;
	BYTE HasPass11Sections;

	// Whether there is anything to draw: vertices kept here or streamed in.
	UBOOL HasRenderData() { return VertexStream.GetSize() > 0; }

	explicit UStaticMesh(EInternal X);
	~UStaticMesh() override;

	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Destroy() override;
	void OnPropertiesChanged() override;

	UBOOL PointCheck(FCheckResult& Result, AActor* Owner, const FVector& Location, const FVector& Extent, DWORD ExtraNodeFlags) override;
	UBOOL LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags) override;
	FBox GetRenderBoundingBox(const AActor* Owner) override { (void)Owner; return BoundingBox; }
	FSphere GetRenderBoundingSphere(const AActor* Owner) override { (void)Owner; return BoundingSphere; }
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;
	// Every packed triangle's corners and face normal, each added to its pool
	// once (exact equality); three vertex and three normal indices per triangle.
	virtual void ExportCollisionTriangles(TArray<FVector>& VertexPool, TArray<FVector>& NormalPool, TArray<INT>& VertexIndices, TArray<INT>& NormalIndices);

	// Streaming: Block is {vertex bytes A, colour bytes B, A bytes, B bytes}
	// of BlockBytes in all; the mesh keeps the block and its streams point into
	// it. A null block, or one whose counts do not fit, clears both.
	void SetStreamedData(void* Block, INT BlockBytes);
	void MarkResident() { Resident = 1; }
	// Draws the mesh for the record's actor in one pass of the scene: plain
	// forces the plain mode (nothing drawn), skip draws nothing at all.
	void Render(FDynamicActor* Record, const FActorDrawArgs& Args, UBOOL ForcePlain, UBOOL Skip);
	// The device drops its copies of the vertex and colour streams.
	void ReleaseStreamedData(FRenderInterface* RI);

	// Rebuilds Buffer with every listed section as one strip / every strip
	// section as a list; the caller bumps the buffer's revision.
	static void StripifySections(FRawIndexBuffer& Buffer, const TArray<FStaticMeshSection*>& Sections);
	static void UnstripSections(FRawIndexBuffer& Buffer, const TArray<FStaticMeshSection*>& Sections);
	// Edges of a triangle list of Count indices.
	static TArray<FStaticMeshEdge> BuildEdgeList(const _WORD* Indices, INT Count);
	// Turns the legacy collision records into nodes and packed triangles and
	// empties them; false (nothing changed) when a record names one it cannot.
	UBOOL ConvertLegacyCollision();
	// Files below version 73 kept colours in the vertices: weld equal vertices.
	void WeldVertices();

	// Builds render and collision data from source triangles (the tools' build;
	// the game only loads meshes).
	void Rebuild(const TArray<FStaticMeshTriangle>& Triangles);
	void ComputeMaterialFlags();
	INT GetCollisionTriangleCount() const;
	// Triangle i of the packed data.
	FStaticMeshCollisionTriangle GetCollisionTriangle(INT i) const;
	// Every stored index checked against what it indexes; false leaves a message in the log.
	UBOOL ValidateData() const;
	// Hands Value to the material of every section that has one.
	void NotifyMaterials(INT Value);
	// The owner's local-to-world matrix (identity without an owner).
	static FMatrix OwnerMatrix(const AActor* Owner);
	// The hit material after the owner's skins: the skin of the first section
	// drawn with Material, when the owner has a skin for it.
	UMaterial* SkinnedMaterial(AActor* Owner, UMaterial* Material) const;
	// Packs collision triangles by the packing rule (bytes when every index fits).
	void PackCollisionTriangles(const TArray<FStaticMeshCollisionTriangle>& Triangles);
};
