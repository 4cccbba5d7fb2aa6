// The objects behind the layer's interfaces. Every resource keeps its bytes
// on the processor; a drawing backend mirrors them and says when its own
// copy of a render target is newer.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace d3d9
{
	class Device;

	// A backend's own data for one object, dropped with the object.
	class BackendData
	{
	public:
		virtual ~BackendData() = default;
	};

	class ObjectCore
	{
	public:
		ObjectCore(Device* Owner, const char* Kind, D3DPOOL Pool);
		virtual ~ObjectCore();

		uint32_t Id = 0;
		const char* Kind;
		D3DPOOL Pool;
		Device* Owner;
		// References the caller holds, and those the device holds for what
		// it has bound (or owns); the object lives while either is non-zero.
		uint32_t PublicRefs = 1;
		uint32_t InternalRefs = 0;
		// Set for sub-objects (surfaces of textures): counts go to it.
		ObjectCore* Container = nullptr;
		// Whether the object holds a reference on its device.
		bool HoldsDevice = true;
		std::unique_ptr<BackendData> Mirror;

		uint32_t AddPublic();
		uint32_t ReleasePublic();
		void AddInternal();
		void ReleaseInternal();
		// The object whose counts this one uses.
		ObjectCore& Counted() { return Container ? *Container : *this; }

	private:
		void DestroyIfUnused();
	};

	// Glue between an interface and the shared reference counting.
	template <class Interface>
	class Object : public Interface, public ObjectCore
	{
	public:
		Object(Device* Owner, const char* Kind, D3DPOOL Pool) : ObjectCore(Owner, Kind, Pool) {}
		uint32_t AddRef() override { return AddPublic(); }
		uint32_t Release() override { return ReleasePublic(); }
	};

	// The bytes of one surface or volume level, top row first.
	struct Image
	{
		D3DFORMAT Format = D3DFMT_UNKNOWN;
		uint32_t Width = 0, Height = 0, Depth = 1;
		uint32_t Pitch = 0;       // bytes per row (of blocks for compressed formats)
		uint32_t Rows = 0;        // rows (of blocks) per slice
		uint32_t SlicePitch = 0;
		std::vector<uint8_t> Bytes;
		// Counts processor writes; a backend uploads when it differs from
		// the one it saw.
		uint64_t Revision = 1;
		// The backend drew into its copy after the last upload.
		bool BackendNewer = false;
		bool Locked = false;

		void Allocate(D3DFORMAT NewFormat, uint32_t NewWidth, uint32_t NewHeight, uint32_t NewDepth);
	};

	class TextureBase;

	class SurfaceObject : public Object<IDirect3DSurface9>
	{
	public:
		SurfaceObject(Device* Owner, D3DPOOL Pool, uint32_t Usage, D3DFORMAT Format, uint32_t Width, uint32_t Height);

		HRESULT GetDevice(IDirect3DDevice9** Out) override;
		D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
		HRESULT GetDesc(D3DSURFACE_DESC* Desc) override;
		HRESULT LockRect(D3DLOCKED_RECT* Locked, const RECT* Rect, uint32_t Flags) override;
		HRESULT UnlockRect() override;

		uint32_t Usage;
		bool Lockable = true;
		Image Pixels;
		// For a texture's surface: the texture, its level and face.
		TextureBase* Parent = nullptr;
		uint32_t Level = 0;
		uint32_t Face = 0;
		uint32_t LockFlags = 0;
	};

	class VolumeObject : public Object<IDirect3DVolume9>
	{
	public:
		VolumeObject(Device* Owner, D3DPOOL Pool, D3DFORMAT Format, uint32_t Width, uint32_t Height, uint32_t Depth);

		HRESULT GetDesc(D3DVOLUME_DESC* Desc) override;
		HRESULT LockBox(D3DLOCKED_BOX* Locked, const D3DBOX* Box, uint32_t Flags) override;
		HRESULT UnlockBox() override;

		Image Voxels;
	};

	enum class TextureKind
	{
		Flat,
		Cube,
		Volume,
	};

	// What the three texture kinds share: levels of images.
	class TextureBase
	{
	public:
		virtual ~TextureBase() = default;
		virtual ObjectCore& Core() = 0;
		TextureKind Shape = TextureKind::Flat;
		uint32_t Usage = 0;
		D3DFORMAT Format = D3DFMT_UNKNOWN;
		uint32_t Levels = 0;
		// Level-major: image of face f at level l is Faces * l + f.
		uint32_t Faces = 1;
		virtual Image& LevelImage(uint32_t Level, uint32_t Face) = 0;
	};

	class TextureObject : public Object<IDirect3DTexture9>, public TextureBase
	{
	public:
		TextureObject(Device* Owner, uint32_t Width, uint32_t Height, uint32_t Levels, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool);

		HRESULT GetDevice(IDirect3DDevice9** Out) override;
		D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
		uint32_t GetLevelCount() override { return Levels; }
		HRESULT GetLevelDesc(uint32_t Level, D3DSURFACE_DESC* Desc) override;
		HRESULT GetSurfaceLevel(uint32_t Level, IDirect3DSurface9** Surface) override;
		HRESULT LockRect(uint32_t Level, D3DLOCKED_RECT* Locked, const RECT* Rect, uint32_t Flags) override;
		HRESULT UnlockRect(uint32_t Level) override;

		ObjectCore& Core() override { return *this; }
		Image& LevelImage(uint32_t Level, uint32_t) override { return Surfaces[Level]->Pixels; }
		std::vector<std::unique_ptr<SurfaceObject>> Surfaces;
	};

	class CubeTextureObject : public Object<IDirect3DCubeTexture9>, public TextureBase
	{
	public:
		CubeTextureObject(Device* Owner, uint32_t Edge, uint32_t Levels, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool);

		HRESULT GetDevice(IDirect3DDevice9** Out) override;
		D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
		uint32_t GetLevelCount() override { return Levels; }
		HRESULT GetLevelDesc(uint32_t Level, D3DSURFACE_DESC* Desc) override;
		HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES Face, uint32_t Level, IDirect3DSurface9** Surface) override;
		HRESULT LockRect(D3DCUBEMAP_FACES Face, uint32_t Level, D3DLOCKED_RECT* Locked, const RECT* Rect, uint32_t Flags) override;
		HRESULT UnlockRect(D3DCUBEMAP_FACES Face, uint32_t Level) override;

		ObjectCore& Core() override { return *this; }
		Image& LevelImage(uint32_t Level, uint32_t Face) override { return Surfaces[Level * 6 + Face]->Pixels; }
		std::vector<std::unique_ptr<SurfaceObject>> Surfaces;
	};

	class VolumeTextureObject : public Object<IDirect3DVolumeTexture9>, public TextureBase
	{
	public:
		VolumeTextureObject(Device* Owner, uint32_t Width, uint32_t Height, uint32_t Depth, uint32_t Levels, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool);

		HRESULT GetDevice(IDirect3DDevice9** Out) override;
		D3DRESOURCETYPE GetType() override { return D3DRTYPE_VOLUMETEXTURE; }
		uint32_t GetLevelCount() override { return Levels; }
		HRESULT GetLevelDesc(uint32_t Level, D3DVOLUME_DESC* Desc) override;
		HRESULT LockBox(uint32_t Level, D3DLOCKED_BOX* Locked, const D3DBOX* Box, uint32_t Flags) override;
		HRESULT UnlockBox(uint32_t Level) override;

		ObjectCore& Core() override { return *this; }
		Image& LevelImage(uint32_t Level, uint32_t) override { return Volumes[Level]->Voxels; }
		std::vector<std::unique_ptr<VolumeObject>> Volumes;
	};

	// Vertex and index buffers share their storage rules.
	struct BufferStorage
	{
		uint32_t Length = 0;
		uint32_t Usage = 0;
		std::shared_ptr<std::vector<uint8_t>> Bytes;
		uint64_t Revision = 1;
		bool Locked = false;
		// Bytes written since the backend last looked, and whether the
		// storage was replaced by a DISCARD lock.
		uint32_t DirtyBegin = 0, DirtyEnd = 0;
		bool Replaced = false;

		HRESULT Lock(uint32_t Offset, uint32_t Size, void** Data, uint32_t Flags);
		HRESULT Unlock();
	};

	class VertexBufferObject : public Object<IDirect3DVertexBuffer9>
	{
	public:
		VertexBufferObject(Device* Owner, uint32_t Length, uint32_t Usage, uint32_t FVF, D3DPOOL Pool);
		HRESULT GetDevice(IDirect3DDevice9** Out) override;
		D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
		HRESULT Lock(uint32_t Offset, uint32_t Size, void** Data, uint32_t Flags) override;
		HRESULT Unlock() override;
		HRESULT GetDesc(D3DVERTEXBUFFER_DESC* Desc) override;

		BufferStorage Storage;
		uint32_t FVF;
	};

	class IndexBufferObject : public Object<IDirect3DIndexBuffer9>
	{
	public:
		IndexBufferObject(Device* Owner, uint32_t Length, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool);
		HRESULT GetDevice(IDirect3DDevice9** Out) override;
		D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
		HRESULT Lock(uint32_t Offset, uint32_t Size, void** Data, uint32_t Flags) override;
		HRESULT Unlock() override;
		HRESULT GetDesc(D3DINDEXBUFFER_DESC* Desc) override;

		BufferStorage Storage;
		D3DFORMAT Format;
	};

	struct ProgramText
	{
		uint32_t Version = 0;
		uint32_t Role = 0;
		std::string Source;
		std::vector<uint32_t> Tokens;
	};

	class VertexShaderObject : public Object<IDirect3DVertexShader9>
	{
	public:
		VertexShaderObject(Device* Owner, ProgramText Text) : Object(Owner, "VertexShader", D3DPOOL_MANAGED), Program(std::move(Text)) {}
		ProgramText Program;
	};

	class PixelShaderObject : public Object<IDirect3DPixelShader9>
	{
	public:
		PixelShaderObject(Device* Owner, ProgramText Text) : Object(Owner, "PixelShader", D3DPOOL_MANAGED), Program(std::move(Text)) {}
		ProgramText Program;
	};

	class DeclarationObject : public Object<IDirect3DVertexDeclaration9>
	{
	public:
		DeclarationObject(Device* Owner, std::vector<D3DVERTEXELEMENT9> List) : Object(Owner, "VertexDeclaration", D3DPOOL_MANAGED), Elements(std::move(List)) {}
		HRESULT GetDeclaration(D3DVERTEXELEMENT9* Out, uint32_t* Count) override;
		// Without the end marker.
		std::vector<D3DVERTEXELEMENT9> Elements;
	};

	class QueryObject : public Object<IDirect3DQuery9>
	{
	public:
		QueryObject(Device* Owner, D3DQUERYTYPE Type) : Object(Owner, "Query", D3DPOOL_MANAGED), Type(Type) {}
		D3DQUERYTYPE GetType() override { return Type; }
		uint32_t GetDataSize() override;
		HRESULT Issue(uint32_t Flags) override;
		HRESULT GetData(void* Data, uint32_t Size, uint32_t Flags) override;

		D3DQUERYTYPE Type;
		bool Issued = false;
		int PollsLeft = 0;
	};
}
