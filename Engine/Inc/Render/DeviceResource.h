// What the render device draws from: small records with a 64-bit cache id and
// a revision. The device keeps its own copy of each, found by cache id and
// rebuilt whenever the revision it uploaded differs.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/SafeArith.h"

// Type codes in the low byte of a cache id.
enum ECacheIdType : BYTE
{
	CACHE_Texture = 52,
	CACHE_VertexStream = 54,
	CACHE_ColorStream = 55,
	CACHE_GeneratedIndexBuffer = 56,
	CACHE_RawIndexBuffer = 57,
};

// N x 256 + type, formed in 64 bits.
inline QWORD appMakeCacheId(DWORD N, BYTE Type) { return (static_cast<QWORD>(N) << 8) | Type; }
// The next id of the engine's counter (vertex streams, generated index buffers,
// textures that stand for no object) and of the mesh counter (raw index
// buffers, colour streams, streams a static mesh builds). Each call takes one value.
QWORD appNextEngineCacheId(BYTE Type);
QWORD appNextMeshCacheId(BYTE Type);
// Puts both counters back to 0 (tests only).
void appResetCacheIdCounters();

struct FDeviceResource
{
	QWORD CacheId = 0;
	// The device's copy, none until the device first uploads the resource.
	void* CachedDeviceObject = nullptr;
	// The device's cache generation at which CachedDeviceObject was last confirmed.
	INT CacheStamp = -1;

	FDeviceResource() = default;
	explicit FDeviceResource(QWORD InCacheId) : CacheId(InCacheId) {}
	virtual ~FDeviceResource() = default;

	// Within one stamp the device answers its kept copy without asking for the
	// revision (one comparison a draw), so whoever changes the data sends it to
	// look again: the next use then uploads the new revision, once.
	void ForgetDeviceCopy() { CacheStamp = -1; }
	// Moves Revision (the resource's own counter) on and forgets the device's copy.
	void AdvanceRevision(INT& Revision)
	{
		Revision = appWrapAdd(Revision, 1);
		ForgetDeviceCopy();
	}

	virtual INT GetRevision() = 0;
	// Bytes kept outside the resource's own array (a block of a stream file), or none.
	virtual void* GetExternalWord() { return nullptr; }
	// Low half the address, high half the size; returns the value.
	virtual QWORD SetExternalRange(QWORD Range) { return Range; }
};

struct FDeviceVertexStream : FDeviceResource
{
	using FDeviceResource::FDeviceResource;
	virtual INT GetStride() = 0;
	virtual INT GetSize() = 0;
	// Copies Count elements from element First.
	virtual void CopyData(void* Dest, INT First, INT Count) = 0;
	virtual void GetDataPointer(void*& Out, INT First) = 0;
};

struct FDeviceIndexBuffer : FDeviceResource
{
	using FDeviceResource::FDeviceResource;
	virtual INT GetSize() = 0;
	// Copies every index; returns the bytes copied.
	virtual INT CopyData(void* Dest) = 0;
};
