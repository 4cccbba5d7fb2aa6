/*
 * Holds 16-bit indices for the device, with an external range that supplies the size while the
 * array is empty.
 */
#include "engine/Render/RawIndexBuffer.h"
#include "engine/Render/RenderGlobals.h"

#include "core/Base/Archive.h"

#include <cstring>

FRawIndexBuffer::FRawIndexBuffer() : FDeviceIndexBuffer(appNextMeshCacheId(CACHE_RawIndexBuffer))
{
}

QWORD FRawIndexBuffer::SetExternalRange(QWORD Range)
{
	ExternalData = reinterpret_cast<void*>(static_cast<PTRINT>(static_cast<DWORD>(Range)));
	ExternalSize = static_cast<DWORD>(Range >> 32);
	return Range;
}

INT FRawIndexBuffer::GetSize()
{
	return Indices.Num() ? Indices.Num() * static_cast<INT>(sizeof(_WORD)) : static_cast<INT>(ExternalSize);
}

INT FRawIndexBuffer::CopyData(void* Dest)
{
	const INT Bytes = Indices.Num() * static_cast<INT>(sizeof(_WORD));
	// Indices(0) must not be taken from an empty array. Dest needs room for all indices, and the
	// return value is the bytes written.
	if (Bytes) std::memcpy(Dest, &Indices(0), Bytes);
	return Bytes;
}

FArchive& operator<<(FArchive& Ar, FRawIndexBuffer& B)
{
	if (GIsSaveGame) Ar << B.CacheId;
	Ar << B.Indices << B.Revision;
	return Ar;
}
