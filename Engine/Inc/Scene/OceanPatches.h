// The ocean's patch geometry: one shared template of patch vertex grids and
// triangle strips for four levels of detail, and per water actor a patch set
// that says which strip draws each patch, in which of four orientations.
// The rings around the viewer halve their resolution outwards; transition
// strips stitch neighbouring resolutions without cracks.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Math/Vector.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/RawIndexBuffer.h"
#include "engine/Render/MaterialPassCallback.h"

struct FFrustum;

enum
{
	OCEAN_PatchSize = 2880,
	OCEAN_Lods = 4,
	OCEAN_StripKinds = 3,
	// Quads per patch side at LOD 0; each coarser LOD halves it.
	OCEAN_FineQuads = 48,
	// A water rectangle wider than this many patches along a side is refused:
	// the patch arrays would otherwise follow any stored size.
	OCEAN_MaxPatchesPerSide = 256,
};

enum EOceanStripKind
{
	OSK_Full = 0,
	OSK_EdgeTransition = 1,
	OSK_CornerTransition = 2,
};

// Quads per side of a patch at Lod.
constexpr INT appOceanQuads(INT Lod) { return OCEAN_FineQuads >> Lod; }

// The vertex grid of one LOD: (n + 1)^2 signed 16-bit (x, y) pairs, vertex
// (row i, column j) at (2j - n, 2i - n), so a patch spans -n..n around its middle.
struct FOceanPatchVertexStream : FDeviceVertexStream
{
	INT Revision = 1;
	INT Lod = -1;

	FOceanPatchVertexStream();
	// Nothing to upload until a LOD of 0..3 is set (-1 compares above 3 unsigned).
	INT GetRevision() override { return static_cast<DWORD>(Lod) > 3 ? 0 : Revision; }
	INT GetStride() override { return 4; }
	INT GetSize() override;
	void CopyData(void* Dest, INT First, INT Count) override;
	void GetDataPointer(void*& Out, INT First) override { (void)First; Out = nullptr; }
	INT VertexCount() const;
};

// One triangle strip over a patch grid; turns between row bands are
// zero-area triangles that belong to the strip.
struct FOceanPatchStrip
{
	INT StripKind = OSK_Full;
	INT Lod = -1;
	INT PrimitiveCount = 0;
	FRawIndexBuffer Indices;

	void BuildFull(INT InLod);
	void BuildEdgeTransition(INT InLod);
	void BuildCornerTransition(INT InLod);

private:
	void Begin(INT Kind, INT InLod);
	void Emit(INT Row, INT Column);
	void Finish();
};

// The shared geometry; its object name lacks the leading letter like every
// native class, which here is the P of its own name.
class PatchTemplate : public UObject
{
	DECLARE_CLASS(PatchTemplate, UObject, CLASS_Transient, Engine)

	FOceanPatchVertexStream PatchStreams[OCEAN_Lods];
	// [LOD][strip kind]; LOD 3 has only the full strip.
	FOceanPatchStrip Strips[OCEAN_Lods][OCEAN_StripKinds];

	void Build();
	FOceanPatchStrip* GetStrip(INT Lod, INT Kind);
	void Destroy() override;
};

struct FOceanPatchSlot
{
	FOceanPatchStrip* Strip = nullptr;
	INT Rotation = 0;
};

struct FOceanPatchLod
{
	INT StripKind = 0;
	INT Lod = 0;
};

class UOceanPatchSet : public UObject
{
	DECLARE_CLASS(UOceanPatchSet, UObject, CLASS_Transient, Engine)

	PatchTemplate* Template = nullptr;
	// Width, depth and the height of the culling boxes.
	FVector Size = FVector(0, 0, 0);
	INT PatchesX = 0;
	INT PatchesY = 0;
	TArray<FOceanPatchSlot> PatchSlots;
	TArray<FOceanPatchLod> PatchLods;

	// False (and an empty set) when the sizes are not positive finite numbers
	// or would need more than OCEAN_MaxPatchesPerSide patches along a side.
	UBOOL Build(PatchTemplate* InTemplate, FLOAT Width, FLOAT Depth, FLOAT Height);
	// Reselects the strip of every patch of the window [X0, X1) x [Y0, Y1)
	// whose culling box the frustum keeps; every other patch gets none.
	void SelectVisiblePatches(INT X0, INT Y0, INT X1, INT Y1, FLOAT OriginX, FLOAT OriginY, FLOAT OriginZ, const FFrustum& Frustum);
	FOceanPatchSlot& Slot(INT X, INT Y) { return PatchSlots(Y * PatchesX + X); }

	// The patch arrays are never stored: a loaded set rebuilds on its first update.
	void Serialize(FArchive& Ar) override;
	void Destroy() override;

private:
	void AssignRing(INT Ring, INT Lod, INT InnerLod);
	void AssignPatch(INT X, INT Y, INT RingPosition, INT Lod, INT InnerLod);
	void Clear();
};

// Draws one patch: its strip as an indexed triangle strip over its LOD's grid.
struct FOceanPatchDrawCallback : FMaterialPassCallback
{
	enum { PASS_KIND = 6 };
	INT PrimitiveCount = 0;
	INT VertexCount = 0;

	FOceanPatchDrawCallback() : FMaterialPassCallback(PASS_KIND) {}
	void SetCounts(INT InPrimitiveCount, INT InVertexCount)
	{
		PrimitiveCount = InPrimitiveCount;
		VertexCount = InVertexCount;
	}
	void Draw(FRenderInterface* RI) override;
};

// The template of the running game, made and built on first use and kept as a
// temporary object of the engine.
PatchTemplate* appOceanPatchTemplate();
