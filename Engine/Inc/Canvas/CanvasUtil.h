// The canvas batcher: collects screen-space quads of one material into a
// vertex stream and draws them with one render-interface call when the
// material or primitive type changes or the batch is flushed. It keeps a log
// of the tiles it was given when asked to, so that a frame's 2D drawing can
// be read back tile by tile.
#pragma once

#include "engine/Render/DeviceResource.h"

#include "core/Base/DynamicArray.h"
#include "core/Math/Color.h"
#include "core/Math/Matrix.h"

#include <vector>

class FRenderInterface;
class UMaterial;
class UViewport;

struct FCanvasVertex
{
	FLOAT X, Y, Z;
	FColor Color;
	FLOAT U, V;
};
static_assert(sizeof(FCanvasVertex) == 24, "canvas vertices are 24 bytes");

// One DrawTile as the batcher received it (screen and texel rectangles).
struct FCanvasTileRecord
{
	FLOAT X1, Y1, X2, Y2;
	FLOAT U1, V1, U2, V2;
	FLOAT Z;
	UMaterial* Material;
	FColor Color;
};

struct FCanvasUtil : FDeviceVertexStream
{
	INT PrimitiveType;
	UMaterial* Material;
	INT PrimitiveCount;
	INT SizeWord;
	INT ViewportSizeX, ViewportSizeY;
	FRenderInterface* RenderInterface;
	FMatrix CanvasToScreen;
	FMatrix ScreenToCanvas;
	TArray<FCanvasVertex> Vertices;
	// Filled while RecordTiles is set.
	UBOOL RecordTiles = 0;
	std::vector<FCanvasTileRecord> TileLog;
	// Batches drawn and batches dropped because their material was not renderable.
	INT BatchesDrawn = 0;
	INT BatchesDropped = 0;

	FCanvasUtil(UViewport* Viewport, FRenderInterface* RI);
	FCanvasUtil(INT SizeX, INT SizeY, INT Word, FRenderInterface* RI);
	~FCanvasUtil() override;
	FCanvasUtil(const FCanvasUtil&) = delete;
	FCanvasUtil& operator=(const FCanvasUtil&) = delete;

	// The vertex-stream answers.
	INT GetRevision() override { return 1; }
	INT GetStride() override { return sizeof(FCanvasVertex); }
	INT GetSize() override { return Vertices.Num() * static_cast<INT>(sizeof(FCanvasVertex)); }
	void CopyData(void* Dest, INT First, INT Count) override;
	void GetDataPointer(void*& Out, INT First) override;

	// Binds the batcher to the viewport's size and render interface.
	void PrepareForTarget(UViewport* Viewport, FRenderInterface* RI);
	void PrepareForSize(INT SizeX, INT SizeY, FRenderInterface* RI);
	void SetPrimitive(INT Type, UMaterial* InMaterial);
	void DrawTile(FLOAT StartX, FLOAT StartY, FLOAT EndX, FLOAT EndY, FLOAT StartU, FLOAT StartV, FLOAT EndU, FLOAT EndV,
		FLOAT Z, UMaterial* InMaterial, FColor Color);
	// A tile with four corners of its own (clockwise from the one at the
	// texture's start), so that it can be turned or sheared; it is not logged.
	void DrawQuad(const FLOAT (&X)[4], const FLOAT (&Y)[4], FLOAT StartU, FLOAT StartV, FLOAT EndU, FLOAT EndV,
		FLOAT Z, UMaterial* InMaterial, FColor Color);
	void Flush();

	static void* operator new(SIZE_T Size);
	static void operator delete(void* Memory);
};
