// The line batcher: collects coloured world-space lines into a vertex stream
// and draws them as one line list through a render interface when flushed
// (and when it goes), in the view the render interface already holds.
#pragma once

#include "engine/Render/DeviceResource.h"

#include "core/Base/DynamicArray.h"
#include "core/Math/Color.h"
#include "core/Math/Vector.h"

class FRenderInterface;

struct FLineVertex
{
	FVector Position;
	FColor Color;
};
static_assert(sizeof(FLineVertex) == 16, "line vertices are 16 bytes");

struct FLineBatcher : FDeviceVertexStream
{
	FRenderInterface* RenderInterface;
	TArray<FLineVertex> Vertices;
	// Lists drawn, and lists dropped for want of a render interface.
	INT BatchesDrawn = 0;
	INT BatchesDropped = 0;

	explicit FLineBatcher(FRenderInterface* RI);
	~FLineBatcher() override;
	FLineBatcher(const FLineBatcher&) = delete;
	FLineBatcher& operator=(const FLineBatcher&) = delete;

	INT GetRevision() override { return 1; }
	INT GetStride() override { return sizeof(FLineVertex); }
	INT GetSize() override { return Vertices.Num() * static_cast<INT>(sizeof(FLineVertex)); }
	void CopyData(void* Dest, INT First, INT Count) override;
	void GetDataPointer(void*& Out, INT First) override;

	void DrawLine(const FVector& Start, const FVector& End, FColor Color);
	void Flush();
};
