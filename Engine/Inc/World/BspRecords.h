// The records of a BSP model: partition nodes, vertex-pool entries,
// surfaces, zones, leaves, light maps and the render vertex streams, with
// their stored forms (read by the archive's licensee version).
#pragma once

#include "engine/World/ZoneMask.h"
#include "engine/World/NodeProjection.h"

#include "core/Math/Plane.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"

class AActor;
class UMaterial;
class FArchive;

// Node flags: bits 0x01 to 0x10 are stored, the rest is run-time state.
enum EBspNodeFlags : BYTE
{
	NF_NotCsg = 0x01,      // never flips the outside flag in the fast line test
	NF_StoredMask = 0x1F,
	NF_IsNew = 0x20,       // read by the level's checks
	NF_SphereBehind = 0x80,
	NF_SphereInFront = 0x40,
};

struct FNodeProjectionEntry
{
	FNodeProjection* Projection = nullptr;
	TArray<FVector> Polygon;
};

struct FBspNode
{
	FPlane Plane;
	FZoneMask ZoneMask;
	INT FirstVertex = 0;
	INT Surface = 0;
	INT Back = INDEX_NONE;
	INT Front = INDEX_NONE;
	INT Coplanar = INDEX_NONE;
	DWORD Values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
	// AuxIndex0 is the node's collision bound: the start of its hull in the
	// model's hull list, -1 for none.
	INT AuxIndex0 = INDEX_NONE;
	INT AuxIndex1 = INDEX_NONE;
	BYTE BackZone = 0;
	BYTE FrontZone = 0;
	BYTE VertexCount = 0;
	BYTE NodeFlags = 0;
	INT BackLeaf = INDEX_NONE;
	INT FrontLeaf = INDEX_NONE;
	DWORD AuxValue0 = 0;
	DWORD AuxValue1 = 0;
	TArray<FNodeProjectionEntry> Projections;
	DWORD RunTimeWord = 0;

	INT CollisionBound() const { return AuxIndex0; }
	friend FArchive& operator<<(FArchive& Ar, FBspNode& Node);
};

struct FBspVertex
{
	INT Point = 0;
	INT SharedSide = 0;
	friend FArchive& operator<<(FArchive& Ar, FBspVertex& Vertex);
};

struct FBspSurface
{
	UMaterial* Material = nullptr;
	DWORD PolyFlags = 0;
	INT Base = 0;
	INT Normal = 0;
	INT TextureU = 0;
	INT TextureV = 0;
	INT LightMap = INDEX_NONE;
	INT BrushPolygon = INDEX_NONE;
	AActor* Actor = nullptr;
	// The nodes on this surface; rebuilt after a load, never stored.
	TArray<INT> NodeList;
	FPlane Plane;
	DWORD SurfaceValues[6] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0};
	DWORD SurfaceValue = 0;
	DWORD SurfaceMask = 0;
	UObject* SurfaceObjects[4] = {nullptr, nullptr, nullptr, nullptr};
	FLOAT SurfaceScalar0 = 0.9f;
	FLOAT SurfaceScalar1 = 1000.f;
	FLOAT SurfaceScalar2 = 1.f;
	FLOAT SurfaceScalar3 = 1.f;

	friend FArchive& operator<<(FArchive& Ar, FBspSurface& Surface);
};

struct FZoneProperties
{
	AActor* ZoneActor = nullptr;
	DWORD ZoneValue = 0;
	FZoneMask Connectivity;
	FZoneMask Visibility;
	// Masks the level derives after every load (stored too by newer files,
	// each from the licensee version named beside it): the zones that wake
	// with this one (connectivity plus the zone actor's links, 114), the zones
	// of actors that link themselves to this zone (88), and the zones of the
	// zone actor's two further lists (116, 118).
	FZoneMask ActivationMask;
	FZoneMask ActorZoneMask;
	FZoneMask ZoneMaskD;
	FZoneMask ZoneMaskE;
	// Actors inside the zone; kept up by the actors, never stored.
	TArray<AActor*> ZoneActors;
	TArray<INT> ZoneIndices;

	friend FArchive& operator<<(FArchive& Ar, FZoneProperties& Zone);
};

struct FBspLeaf
{
	INT Zone = 0;
	INT LeafIndex1 = INDEX_NONE;
	INT LeafIndex2 = INDEX_NONE;
	QWORD LeafBits = 0;
	friend FArchive& operator<<(FArchive& Ar, FBspLeaf& Leaf);
};

struct FBspLightMapFrame
{
	DWORD Value = 0;
	FVector Vectors[5];
};

struct FBspLightMap
{
	DWORD Values[2] = {0, 0};
	FBspLightMapFrame Frames[2];
	FVector Vectors[3];
	BYTE Bytes[2] = {0, 0};
	INT Indices[4] = {0, 0, 0, 0};
	friend FArchive& operator<<(FArchive& Ar, FBspLightMap& LightMap);
};

struct FBspLightBitmap
{
	AActor* Light = nullptr;
	TArray<BYTE> Bits;
	DWORD Values[3] = {0, 0, 0};
	friend FArchive& operator<<(FArchive& Ar, FBspLightBitmap& Bitmap);
};

// A vertex of a model's render stream: position, then two pairs of texture coordinates.
struct FBspStreamVertex
{
	FVector Position;
	FLOAT TexCoords[4] = {0.f, 0.f, 0.f, 0.f};
};

// Render vertex data of a model: 28-byte vertices and one further value.
struct FBspVertexStream
{
	enum { STRIDE = 28, CACHE_TYPE = 54 };

	FBspVertexStream();

	TArray<FBspStreamVertex> Vertices;
	DWORD Value = 0;
	QWORD CacheId = 0;

	INT GetStride() const { return STRIDE; }
	INT GetSize() const { return STRIDE * Vertices.Num(); }
	// Writes GetSize() bytes: each vertex's seven floats in order.
	void GetStreamData(void* Destination) const;

	friend FArchive& operator<<(FArchive& Ar, FBspVertexStream& Stream);
};

// Render index data of a model: 16-bit indices and a revision.
struct FModelIndexBuffer
{
	TArray<_WORD> Indices;
	INT Revision = 0;
	friend FArchive& operator<<(FArchive& Ar, FModelIndexBuffer& Buffer);
};

GH_ARRAY_TAG(FBspNode, "FArray::FBspNode");
GH_ARRAY_TAG(FBspVertex, "FArray::FBspVertex");
GH_ARRAY_TAG(FBspSurface, "FArray::FBspSurface");
GH_ARRAY_TAG(FZoneProperties, "FZoneProperties");
GH_ARRAY_TAG(FBspLeaf, "FArray::FBspLeaf");
GH_ARRAY_TAG(FBspLightMap, "FArray::FBspLightMap");
GH_ARRAY_TAG(FBspLightBitmap, "FArray::FBspLightBitmap");
GH_ARRAY_TAG(FBspVertexStream, "FArray::FBspVertexStream");
GH_ARRAY_TAG(FBspStreamVertex, "FArray::FBspStreamVertex");
GH_ARRAY_TAG(FModelIndexBuffer, "FArray::FModelIndexBuffer");
GH_ARRAY_TAG(FNodeProjectionEntry, "FArray::FNodeProjectionEntry");
