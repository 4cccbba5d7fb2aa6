// A vertex stream that keeps its vertices in an array of its own: the
// streams the scene fills itself (rain sheets, the ocean grid).
#pragma once

#include "engine/Render/DeviceResource.h"
#include "core/Base/DynamicArray.h"

#include <algorithm>
#include <cstring>

template <class TVertex> struct TArrayVertexStream : FDeviceVertexStream
{
	TArray<TVertex> Vertices;
	INT Revision = 0;

	TArrayVertexStream() : FDeviceVertexStream(appNextEngineCacheId(CACHE_VertexStream)) {}
	INT GetRevision() override { return Revision; }
	INT GetStride() override { return static_cast<INT>(sizeof(TVertex)); }
	INT GetSize() override { return Vertices.Num() * GetStride(); }
	void CopyData(void* Dest, INT First, INT Count) override
	{
		if (!Dest || First < 0 || Count <= 0 || First >= Vertices.Num()) return;
		Count = std::min(Count, Vertices.Num() - First);
		std::memcpy(Dest, &Vertices(First), static_cast<SIZE_T>(Count) * sizeof(TVertex));
	}
	void GetDataPointer(void*& Out, INT First) override { Out = Vertices.IndexInRange(First) ? &Vertices(First) : nullptr; }
};
