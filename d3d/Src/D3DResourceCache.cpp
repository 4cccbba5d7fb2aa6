/*
 * Keeps Direct3D copies of the engine's vertex streams, index buffers and textures, found by cache
 * id and refreshed when the source's revision changes. The Get methods go through Lookup, which
 * takes a fast path by stamp or else searches the hash, creates the mirror and uploads. Mirrors
 * link themselves into the cache when built and unlink when destroyed. Data that changes often
 * goes through the two dynamic buffers instead, which append until full and then start again at
 * the front. Flush drops everything and takes a new stamp, so pointers held by engine objects are
 * no longer believed.
 */
#include "d3d/D3DResourceCache.h"

#include "engine/Render/DeviceResource.h"
#include "engine/Render/Texture.h"

#include "core/Base/CoreGlobals.h"

#include "D3DRelease.h"

#include <atomic>
#include <cstring>

using namespace d3d9;

// CacheId is set before Link runs, which needs it to choose the hash chain.
FD3DResource::FD3DResource(FD3DResourceCache* InCache, QWORD InCacheId) : Cache(InCache), CacheId(InCacheId)
{
	Cache->Link(this);
}

FD3DResource::~FD3DResource()
{
	Cache->Unlink(this);
}

namespace
{
	// Engine objects outlive devices and keep the stamp of the cache that last
	// confirmed their copy; a count per cache would let a later device meet the
	// same stamp and take the dead device's copy. 0 and up only: -1 means never cached.
	INT NextCacheStamp()
	{
		// Relaxed order is enough, as only the count itself must be unique. After 0x7FFFFFFF the
		// masked value starts again at 0.
		static std::atomic<DWORD> Counter{0};
		return static_cast<INT>(Counter.fetch_add(1, std::memory_order_relaxed) & 0x7FFFFFFFu);
	}
}

FD3DResourceCache::FD3DResourceCache() : DynamicVertices(this), DynamicIndices(this), Stamp(NextCacheStamp())
{
}

// A new stamp matches no source, so the next Lookup of each one takes the slow path.
void FD3DResourceCache::AdvanceGeneration()
{
	++Generation;
	Stamp = NextCacheStamp();
}

FD3DResourceCache::~FD3DResourceCache()
{
	Flush();
}

// Just stores the values. Buffers belong to the device that made them, so Flush must come before a
// switch to another device.
void FD3DResourceCache::SetDevice(IDirect3DDevice9* InDevice, const FD3DTextureLimits& InLimits, DWORD InMaxVertexIndex)
{
	Device = InDevice;
	Limits = InLimits;
	MaxVertexIndex = InMaxVertexIndex;
}

INT FD3DResourceCache::HashOf(QWORD CacheId)
{
	const DWORD L = static_cast<DWORD>(CacheId);
	// Folds the low bits into 0 to 0xFFF. For id 0x12345 the sum is 0x230 + 0x1 = 0x231, and XOR
	// with 0x345 gives 0x174. Ids that differ only in higher bits share a chain, so FindResource
	// compares the full id.
	return static_cast<INT>((((L >> 4) & 0xFF0u) + ((L >> 16) & 0xFu)) ^ (L & 0xFFFu));
}

void FD3DResourceCache::Link(FD3DResource* Resource)
{
	Resource->HashIndex = HashOf(Resource->CacheId);
	Resource->NextResource = ResourceList;
	ResourceList = Resource;
	Resource->NextInHash = ResourceHash[Resource->HashIndex];
	ResourceHash[Resource->HashIndex] = Resource;
}

void FD3DResourceCache::Unlink(FD3DResource* Resource)
{
	// Link points at the pointer that leads to the current entry, so removing the head needs no
	// special case.
	for (FD3DResource** Link = &ResourceList; *Link; Link = &(*Link)->NextResource)
		if (*Link == Resource)
		{
			*Link = Resource->NextResource;
			break;
		}
	for (FD3DResource** Link = &ResourceHash[Resource->HashIndex]; *Link; Link = &(*Link)->NextInHash)
		if (*Link == Resource)
		{
			*Link = Resource->NextInHash;
			break;
		}
}

FD3DResource* FD3DResourceCache::FindResource(QWORD CacheId) const
{
	for (FD3DResource* R = ResourceHash[HashOf(CacheId)]; R; R = R->NextInHash)
		if (R->CacheId == CacheId) return R;
	return nullptr;
}

void FD3DResourceCache::InvalidateResource(QWORD CacheId)
{
	if (FD3DResource* R = FindResource(CacheId)) R->Invalidate();
}

INT FD3DResourceCache::CountResources() const
{
	INT N = 0;
	for (FD3DResource* R = ResourceList; R; R = R->NextResource) ++N;
	return N;
}

// Deleting the head makes its destructor unlink it, which moves ResourceList on and ends the loop.
// The stamp must change too, or sources would still return deleted mirrors.
void FD3DResourceCache::Flush()
{
	while (ResourceList) delete ResourceList;
	DynamicVertices.Release();
	DynamicIndices.Release();
	AdvanceGeneration();
}

// Returns the mirror of Source, or null without a source or device. In the editor the stamp
// shortcut is skipped, so the revision is compared on each call.
template <typename TResource, typename TSource> TResource* FD3DResourceCache::Lookup(TSource* Source)
{
	if (!Source || !Device) return nullptr;
	// The revision is not asked here: whatever changes the data drops the stamp.
	if (!GIsEditor && Source->CacheStamp == Stamp && Source->CachedDeviceObject)
		return static_cast<TResource*>(Source->CachedDeviceObject);
	FD3DResource* Found = FindResource(Source->CacheId);
	// The cast gives null both for no entry and for an entry of another type; Found tells the two
	// apart.
	TResource* Resource = dynamic_cast<TResource*>(Found);
	// The id now names another kind of object: the old mirror goes.
	if (Found && !Resource) delete Found;
	if (!Resource) Resource = new TResource(this, Source->CacheId);
	const INT Revision = Source->GetRevision();
	if (Resource->CachedRevision != Revision)
	{
		Resource->Upload(Source);
		Resource->CachedRevision = Revision;
		++Resource->Uploads;
	}
	Resource->LastFrameUsed = Frame;
	Source->CachedDeviceObject = Resource;
	Source->CacheStamp = Stamp;
	return Resource;
}

FD3DVertexStream* FD3DResourceCache::GetVertexStream(FDeviceVertexStream* Stream) { return Lookup<FD3DVertexStream>(Stream); }
FD3DIndexBuffer* FD3DResourceCache::GetIndexBuffer(FDeviceIndexBuffer* Indices) { return Lookup<FD3DIndexBuffer>(Indices); }
FD3DTexture* FD3DResourceCache::GetTexture(FDeviceBaseTexture* Source) { return Lookup<FD3DTexture>(Source); }

// --- Streams and indices -------------------------------------------------------

FD3DVertexStream::~FD3DVertexStream() { appD3DRelease(VertexBuffer); }

// The size goes with the buffer, so the next Upload creates a new one.
void FD3DVertexStream::Invalidate()
{
	appD3DRelease(VertexBuffer);
	BufferSize = 0;
	FD3DResource::Invalidate();
}

void FD3DVertexStream::Upload(FDeviceVertexStream* Stream)
{
	const INT Size = Stream->GetSize();
	const INT Stride = Stream->GetStride();
	// A stride of 0 would divide; such a stream has nothing to draw.
	if (Size <= 0 || Stride <= 0) return;
	// A buffer of the right size is refilled in place. The test below relies on appD3DRelease
	// clearing the pointer.
	if (VertexBuffer && BufferSize != Size) appD3DRelease(VertexBuffer);
	if (!VertexBuffer)
	{
		if (Failed(Cache->GetDevice()->CreateVertexBuffer(Size, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &VertexBuffer, nullptr)))
		{
			VertexBuffer = nullptr;
			return;
		}
		BufferSize = Size;
	}
	void* Bytes = nullptr;
	if (Failed(VertexBuffer->Lock(0, Size, &Bytes, 0)) || !Bytes) return;
	void* Direct = nullptr;
	Stream->GetDataPointer(Direct, 0);
	// Uses the stream's own memory if it offers some; otherwise the stream writes the vertices
	// itself. The count is in vertices: 96 bytes at stride 32 make 3.
	if (Direct) std::memcpy(Bytes, Direct, static_cast<SIZE_T>(Size));
	else Stream->CopyData(Bytes, 0, Size / Stride);
	VertexBuffer->Unlock();
}

FD3DIndexBuffer::~FD3DIndexBuffer() { appD3DRelease(IndexBuffer); }

void FD3DIndexBuffer::Invalidate()
{
	appD3DRelease(IndexBuffer);
	BufferSize = 0;
	FD3DResource::Invalidate();
}

void FD3DIndexBuffer::Upload(FDeviceIndexBuffer* Indices)
{
	const INT Size = Indices->GetSize();
	if (Size <= 0) return;
	if (IndexBuffer && BufferSize != Size) appD3DRelease(IndexBuffer);
	if (!IndexBuffer)
	{
		if (Failed(Cache->GetDevice()->CreateIndexBuffer(Size, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &IndexBuffer, nullptr)))
		{
			IndexBuffer = nullptr;
			return;
		}
	}
	BufferSize = Size;
	void* Bytes = nullptr;
	if (Failed(IndexBuffer->Lock(0, Size, &Bytes, 0)) || !Bytes) return;
	Indices->CopyData(Bytes);
	IndexBuffer->Unlock();
}

// --- Dynamic buffers -----------------------------------------------------------

FD3DDynamicVertexStream::~FD3DDynamicVertexStream() { Release(); }

// Also forgets any growth: the next buffer starts from 65536 bytes unless a larger stream asks for
// more.
void FD3DDynamicVertexStream::Release()
{
	appD3DRelease(VertexBuffer);
	BufferSize = 65536;
	WriteOffset = 0;
}

// Appends the stream and returns the number of its first vertex, counted in its own stride, or -1
// on failure.
INT FD3DDynamicVertexStream::AddVertices(FDeviceVertexStream* Stream)
{
	IDirect3DDevice9* Device = Cache->GetDevice();
	const INT Size = Stream ? Stream->GetSize() : 0;
	const INT Stride = Stream ? Stream->GetStride() : 0;
	if (!Device || Size < 0 || Stride <= 0) return -1;
	// NOOVERWRITE promises the driver that data already in use stays untouched, so it need not
	// wait. DISCARD hands out fresh memory when writing starts again at 0.
	DWORD Flags = D3DLOCK_NOOVERWRITE;
	if (!VertexBuffer || BufferSize < Size)
	{
		appD3DRelease(VertexBuffer);
		if (BufferSize < Size) BufferSize = Size;
		if (Failed(Device->CreateVertexBuffer(BufferSize, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &VertexBuffer, nullptr)))
		{
			VertexBuffer = nullptr;
			return -1;
		}
		WriteOffset = 0;
		Flags = D3DLOCK_DISCARD;
	}
	// The extra stride covers the worst rounding below, and 64 bits keep the sum from overflowing.
	// A stream that exactly fills the buffer fails this test, yet fits once the offset is 0.
	const QWORD End = static_cast<QWORD>(Size) + Stride + WriteOffset;
	if (static_cast<QWORD>(BufferSize) < End || Cache->GetMaxVertexIndex() < End / Stride)
	{
		WriteOffset = 0;
		Flags = D3DLOCK_DISCARD;
	}
	// Rounds up to a whole vertex, since draws address by index. With offset 100, stride 32 and
	// size 64, Start is 128, the next offset 192 and the result 4.
	const INT Start = (WriteOffset + Stride - 1) / Stride * Stride;
	WriteOffset = Start + Size;
	// Leaves before Lock, where a size of 0 can mean the whole buffer.
	if (Size == 0) return Start / Stride;
	void* Bytes = nullptr;
	if (Failed(VertexBuffer->Lock(Start, Size, &Bytes, Flags)) || !Bytes) return -1;
	Stream->CopyData(Bytes, 0, Size / Stride);
	VertexBuffer->Unlock();
	return Start / Stride;
}

FD3DDynamicIndexBuffer::~FD3DDynamicIndexBuffer() { Release(); }

void FD3DDynamicIndexBuffer::Release()
{
	appD3DRelease(IndexBuffer);
	BufferSize = 16384;
	WriteOffset = 0;
}

// Works like AddVertices but refuses an empty buffer and moves WriteOffset only after a successful
// copy.
INT FD3DDynamicIndexBuffer::AddIndices(FDeviceIndexBuffer* Indices)
{
	IDirect3DDevice9* Device = Cache->GetDevice();
	const INT Size = Indices ? Indices->GetSize() : 0;
	if (!Device || Size <= 0) return -1;
	DWORD Flags = D3DLOCK_NOOVERWRITE;
	if (!IndexBuffer || BufferSize < Size)
	{
		appD3DRelease(IndexBuffer);
		if (BufferSize < Size) BufferSize = Size;
		if (Failed(Device->CreateIndexBuffer(BufferSize, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &IndexBuffer, nullptr)))
		{
			IndexBuffer = nullptr;
			return -1;
		}
		WriteOffset = 0;
		Flags = D3DLOCK_DISCARD;
	}
	if (BufferSize < Size + WriteOffset)
	{
		WriteOffset = 0;
		Flags = D3DLOCK_DISCARD;
	}
	const INT Start = WriteOffset;
	void* Bytes = nullptr;
	if (Failed(IndexBuffer->Lock(Start, Size, &Bytes, Flags)) || !Bytes) return -1;
	Indices->CopyData(Bytes);
	IndexBuffer->Unlock();
	WriteOffset = Start + Size;
	// Indices are 2 bytes: after a first batch of 3, the next starts at byte 6 and returns 3.
	return Start / 2;
}
