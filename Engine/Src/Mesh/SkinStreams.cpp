// The skeletal mesh's vertex stream and index buffer as the render device
// reads them.
#include "engine/Mesh/SkeletalMeshRecords.h"

#include <algorithm>
#include <cstring>

INT FSkinVertexStream::GetVertexCount() const
{
	return bVertexLimit ? std::min(Vertices.Num(), VertexLimit) : Vertices.Num();
}

INT FSkinVertexStream::SetVertexLimit(INT Count)
{
	if (Count < 0)
	{
		bVertexLimit = 0;
		return Vertices.Num();
	}
	bVertexLimit = 1;
	VertexLimit = std::min(Vertices.Num(), Count);
	return VertexLimit;
}

INT FSkinVertexStream::CopyVertices(void* Dest, INT First, INT Count)
{
	// The device asks in its own terms; a request outside the stream copies what is inside it.
	const INT Available = GetVertexCount();
	if (!Dest || First < 0 || Count <= 0 || First >= Available) return 0;
	Count = std::min(Count, Available - First);
	const INT Bytes = Count * static_cast<INT>(sizeof(FSkinVertex));
	std::memcpy(Dest, &Vertices(First), static_cast<size_t>(Bytes));
	return Bytes;
}

void FSkinVertexStream::GetDataPointer(void*& Out, INT First)
{
	Out = First >= 0 && First < Vertices.Num() ? &Vertices(First) : nullptr;
}

INT FSkinIndexBuffer::CopyData(void* Dest)
{
	const INT Bytes = GetSize();
	if (Dest && Bytes > 0) std::memcpy(Dest, &Indices(0), static_cast<size_t>(Bytes));
	return Bytes;
}
