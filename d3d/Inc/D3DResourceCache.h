// The device's mirror of the engine's textures, vertex streams and index
// buffers: each engine object, found by its 64-bit cache id in a 4,096-bucket
// hash, gets a device object on first use and is uploaded again only when its
// revision changes. Beside them, the dynamic buffers that per-draw geometry is
// appended to.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include "core/Base/CoreTypes.h"

struct FDeviceResource;
struct FDeviceVertexStream;
struct FDeviceIndexBuffer;
struct FDeviceBaseTexture;
class FD3DResourceCache;
class FD3DAFRTargetSet;

enum { RESOURCE_HASH_SIZE = 4096 };

// What the adapter allows textures to be.
struct FD3DTextureLimits
{
	INT MaxWidth = 4096, MaxHeight = 4096, MaxAspectRatio = 4096;
	UBOOL Cubemaps = 1, MipCubemaps = 1;
	UBOOL DXT1 = 1, DXT3 = 1, DXT5 = 1;
	// Engine formats 3, 7 and 8 need the matching compression; every other format is accepted.
	UBOOL SupportsTextureFormat(BYTE EngineFormat) const;
};

// The device format of an engine format (none for formats the device cannot
// hold), and the engine format the texels are written in.
d3d9::D3DFORMAT appD3DFormatOf(BYTE EngineFormat, BYTE& UploadFormat);
INT appD3DBitsPerPixel(d3d9::D3DFORMAT Format);

class FD3DResource
{
public:
	FD3DResource(FD3DResourceCache* InCache, QWORD InCacheId);
	virtual ~FD3DResource();
	FD3DResource(const FD3DResource&) = delete;
	FD3DResource& operator=(const FD3DResource&) = delete;

	virtual INT GetMemorySize() { return 0; }
	// Drops the device objects; the next lookup uploads again.
	virtual void Invalidate() { --CachedRevision; }

	FD3DResourceCache* Cache;
	QWORD CacheId;
	INT CachedRevision = 0;
	INT HashIndex = 0;
	FD3DResource* NextResource = nullptr;
	FD3DResource* NextInHash = nullptr;
	INT LastFrameUsed = 0;
	// Uploads so far (tests and statistics).
	INT Uploads = 0;
};

class FD3DVertexStream : public FD3DResource
{
public:
	using FD3DResource::FD3DResource;
	~FD3DVertexStream() override;
	INT GetMemorySize() override { return BufferSize; }
	void Invalidate() override;
	void Upload(FDeviceVertexStream* Stream);

	d3d9::IDirect3DVertexBuffer9* VertexBuffer = nullptr;
	INT BufferSize = 0;
};

class FD3DIndexBuffer : public FD3DResource
{
public:
	using FD3DResource::FD3DResource;
	~FD3DIndexBuffer() override;
	INT GetMemorySize() override { return BufferSize; }
	void Invalidate() override;
	void Upload(FDeviceIndexBuffer* Indices);

	d3d9::IDirect3DIndexBuffer9* IndexBuffer = nullptr;
	INT BufferSize = 0;
};

class FD3DTexture : public FD3DResource
{
public:
	using FD3DResource::FD3DResource;
	~FD3DTexture() override;
	INT GetMemorySize() override;
	void Invalidate() override;
	// Uploads the engine texture as a 2D, cube or volume texture.
	void Upload(FDeviceBaseTexture* Source);
	d3d9::IDirect3DBaseTexture9* GetBaseTexture() const;

	d3d9::IDirect3DTexture9* Texture = nullptr;
	d3d9::IDirect3DCubeTexture9* CubeTexture = nullptr;
	d3d9::IDirect3DVolumeTexture9* VolumeTexture = nullptr;
	// Render targets: the colour texture's level 0 and the target's own depth surface.
	d3d9::IDirect3DSurface9* RenderTargetSurface = nullptr;
	d3d9::IDirect3DSurface9* DepthSurface = nullptr;
	INT Width = 0, Height = 0, FirstMip = 0, NumMips = 0;
	d3d9::D3DFORMAT Format = d3d9::D3DFMT_UNKNOWN;

private:
	void ReleaseObjects();
	UBOOL UploadRenderTarget(INT W, INT H, INT Levels, d3d9::D3DFORMAT DeviceFormat);
	void UploadVolume(FDeviceBaseTexture* Source, d3d9::D3DFORMAT DeviceFormat, BYTE UploadFormat);
	void UploadCube(FDeviceBaseTexture* Source, INT W, INT First, d3d9::D3DFORMAT DeviceFormat, BYTE UploadFormat);
	void UploadPlain(FDeviceBaseTexture* Source, INT W, INT H, INT First, d3d9::D3DFORMAT DeviceFormat, BYTE UploadFormat);
};

// Per-draw vertices appended behind each other; the buffer is discarded only when full.
class FD3DDynamicVertexStream
{
public:
	explicit FD3DDynamicVertexStream(FD3DResourceCache* InCache) : Cache(InCache) {}
	~FD3DDynamicVertexStream();
	// The index of the first vertex written; -1 when nothing could be written.
	INT AddVertices(FDeviceVertexStream* Stream);
	void Release();

	FD3DResourceCache* Cache;
	d3d9::IDirect3DVertexBuffer9* VertexBuffer = nullptr;
	INT BufferSize = 65536;
	INT WriteOffset = 0;
};

class FD3DDynamicIndexBuffer
{
public:
	explicit FD3DDynamicIndexBuffer(FD3DResourceCache* InCache) : Cache(InCache) {}
	~FD3DDynamicIndexBuffer();
	// The index of the first index written; -1 when nothing could be written.
	INT AddIndices(FDeviceIndexBuffer* Indices);
	void Release();

	FD3DResourceCache* Cache;
	d3d9::IDirect3DIndexBuffer9* IndexBuffer = nullptr;
	INT BufferSize = 16384;
	INT WriteOffset = 0;
};

class FD3DResourceCache
{
public:
	FD3DResourceCache();
	~FD3DResourceCache();

	void SetDevice(d3d9::IDirect3DDevice9* InDevice, const FD3DTextureLimits& InLimits, DWORD InMaxVertexIndex);
	d3d9::IDirect3DDevice9* GetDevice() const { return Device; }
	const FD3DTextureLimits& GetLimits() const { return Limits; }
	DWORD GetMaxVertexIndex() const { return MaxVertexIndex; }

	static INT HashOf(QWORD CacheId);
	FD3DResource* FindResource(QWORD CacheId) const;
	void InvalidateResource(QWORD CacheId);

	// Looked up (or made) and uploaded when the engine object's revision
	// changed; the engine object keeps the answer and the generation, so that
	// the next lookup in the same generation costs one comparison (never in the editor).
	FD3DVertexStream* GetVertexStream(FDeviceVertexStream* Stream);
	FD3DIndexBuffer* GetIndexBuffer(FDeviceIndexBuffer* Indices);
	FD3DTexture* GetTexture(FDeviceBaseTexture* Source);

	// Every resource goes; every pointer the engine kept becomes stale.
	void Flush();
	void AdvanceGeneration();
	INT GetGeneration() const { return Generation; }
	// What the engine objects are stamped with: unique among every cache of the
	// process, so a copy a torn-down device left behind never passes as current.
	INT GetStamp() const { return Stamp; }
	void SetFrame(INT LockCount) { Frame = LockCount; }
	INT CountResources() const;

	FD3DDynamicVertexStream DynamicVertices;
	// The device's alternate-frame targets (none with one GPU): render-target textures take part.
	FD3DAFRTargetSet* AFRTargets = nullptr;
	// The depth format of render-target textures (the device's own).
	d3d9::D3DFORMAT DepthStencilFormat = d3d9::D3DFMT_D24S8;
	FD3DDynamicIndexBuffer DynamicIndices;

private:
	friend class FD3DResource;
	void Link(FD3DResource* Resource);
	void Unlink(FD3DResource* Resource);
	template <typename TResource, typename TSource> TResource* Lookup(TSource* Source);

	d3d9::IDirect3DDevice9* Device = nullptr;
	FD3DTextureLimits Limits;
	DWORD MaxVertexIndex = 0xFFFF;
	FD3DResource* ResourceList = nullptr;
	FD3DResource* ResourceHash[RESOURCE_HASH_SIZE] = {};
	INT Generation = 0;
	INT Stamp = 0;
	INT Frame = 0;
};
