/*
 * Implements reference counting, processor-side storage and locking for surfaces, volumes,
 * textures, buffers, declarations and queries. A texture owns one SurfaceObject or VolumeObject
 * per level (and face), and these forward their counts to it, so the whole chain lives and dies
 * together. A lock exposes the stored bytes directly, and an unlock that may have changed them
 * raises Revision, by which a backend learns of new contents. Image and BufferStorage each allow
 * one open lock at a time, so locks and unlocks must alternate.
 */
#include "Objects.h"

#include "Device.h"
#include "FormatLayout.h"

#include <algorithm>
#include <cstring>

namespace d3d9
{
	ObjectCore::ObjectCore(Device* Owner, const char* Kind, D3DPOOL Pool) : Kind(Kind), Pool(Pool), Owner(Owner) {}

	ObjectCore::~ObjectCore()
	{
		// The device is an ObjectCore too and must not be told to forget itself while being
		// destroyed; an Id of zero also skips the call.
		if (Owner && Id != 0 && static_cast<ObjectCore*>(Owner) != this)
			Owner->Forget(*this);
	}

	uint32_t ObjectCore::AddPublic()
	{
		// On a texture's surface this counts on the texture, so holding one level keeps every
		// level alive.
		ObjectCore& Target = Counted();
		return ++Target.PublicRefs;
	}

	uint32_t ObjectCore::ReleasePublic()
	{
		ObjectCore& Target = Counted();
		// Without this check an extra release would wrap the unsigned count to its maximum and
		// keep the object from being destroyed.
		if (Target.PublicRefs == 0)
			return 0;
		// The result is kept in a local because the next call may delete Target.
		uint32_t Left = --Target.PublicRefs;
		Target.DestroyIfUnused();
		return Left;
	}

	void ObjectCore::AddInternal()
	{
		++Counted().InternalRefs;
	}

	void ObjectCore::ReleaseInternal()
	{
		ObjectCore& Target = Counted();
		if (Target.InternalRefs == 0)
			return;
		--Target.InternalRefs;
		Target.DestroyIfUnused();
	}

	// Deletes the object once both counts are zero, then gives back its hold on the device.
	// Callers must not touch the object afterwards.
	void ObjectCore::DestroyIfUnused()
	{
		if (PublicRefs != 0 || InternalRefs != 0)
			return;
		// Owner and HoldsDevice are read before the delete, since members are gone after it. The
		// device is released last because the destructor still calls Forget on it, and this
		// release may be the one that ends the device.
		Device* Holder = Owner;
		bool Release = HoldsDevice && Holder && static_cast<ObjectCore*>(Holder) != this;
		delete this;
		if (Release)
			Holder->ReleaseInternal();
	}

	// Sizes the storage for a format and clears it to zero. A depth of zero counts as one.
	// Revision, BackendNewer and Locked keep their values.
	void Image::Allocate(D3DFORMAT NewFormat, uint32_t NewWidth, uint32_t NewHeight, uint32_t NewDepth)
	{
		Format = NewFormat;
		Width = NewWidth;
		Height = NewHeight;
		Depth = NewDepth ? NewDepth : 1;
		Pitch = RowPitch(Format, Width);
		Rows = RowCount(Format, Height);
		SlicePitch = Pitch * Rows;
		Bytes.assign(size_t(SlicePitch) * Depth, 0);
	}

	namespace
	{
		HRESULT HandOutDevice(Device* Owner, IDirect3DDevice9** Out)
		{
			if (!Out)
				return D3DERR_INVALIDCALL;
			Owner->AddRef();
			*Out = Owner;
			return D3D_OK;
		}

		// The byte offset of a rectangle's corner; compressed formats address
		// whole 4x4 blocks.
		bool RectOffset(const Image& Pixels, const RECT* Rect, size_t& Offset)
		{
			Offset = 0;
			if (!Rect)
				return true;
			// Empty and reversed rectangles are refused along with those leaving the image.
			// Negative corners are ruled out here, before the unsigned arithmetic below.
			if (Rect->left < 0 || Rect->top < 0 || Rect->right > int32_t(Pixels.Width) || Rect->bottom > int32_t(Pixels.Height) || Rect->left >= Rect->right || Rect->top >= Rect->bottom)
				return false;
			FormatLayout L = LayoutOf(Pixels.Format);
			if (L.BlockSize > 1 && ((Rect->left % 4) || (Rect->top % 4)))
				return false;
			// With 4x4 blocks of 8 bytes, left 8 and top 4 give one Pitch plus 2 * 8 bytes: the
			// third block of the second block row.
			Offset = size_t(Rect->top / L.BlockSize) * Pixels.Pitch + size_t(Rect->left / L.BlockSize) * L.BytesPerBlock;
			return true;
		}

		HRESULT LockImage(Device* Owner, SurfaceObject* Surface, Image& Pixels, D3DLOCKED_RECT* Locked, const RECT* Rect)
		{
			if (!Locked || Pixels.Locked)
				return D3DERR_INVALIDCALL;
			if (Owner->ConsumeFailure(Owner->Options.Failures.FailLocks))
				return D3DERR_INVALIDCALL;
			size_t Offset = 0;
			if (!RectOffset(Pixels, Rect, Offset))
				return D3DERR_INVALIDCALL;
			// Must run before the pointer is handed out: when the backend has drawn into its copy,
			// the bytes here are older than that copy.
			if (Surface)
				Owner->SyncForCpu(*Surface);
			Pixels.Locked = true;
			Locked->Pitch = int32_t(Pixels.Pitch);
			Locked->pBits = Pixels.Bytes.data() + Offset;
			return D3D_OK;
		}

		HRESULT UnlockImage(Image& Pixels, uint32_t Flags)
		{
			if (!Pixels.Locked)
				return D3DERR_INVALIDCALL;
			Pixels.Locked = false;
			// A read-only lock leaves Revision alone, so the backend sees no change and has no
			// reason to upload again.
			if (!(Flags & D3DLOCK_READONLY))
				++Pixels.Revision;
			return D3D_OK;
		}

		void Describe(const Image& Pixels, D3DRESOURCETYPE Type, uint32_t Usage, D3DPOOL Pool, D3DSURFACE_DESC* Desc)
		{
			Desc->Format = Pixels.Format;
			Desc->Type = Type;
			Desc->Usage = Usage;
			Desc->Pool = Pool;
			Desc->MultiSampleType = D3DMULTISAMPLE_NONE;
			Desc->MultiSampleQuality = 0;
			Desc->Width = Pixels.Width;
			Desc->Height = Pixels.Height;
		}

		// Level must stay below 32, the width of the shifted value. The floor of one keeps short
		// sides alive: a side of 4 gives 4, 2, 1, 1.
		uint32_t LevelSize(uint32_t Size, uint32_t Level) { return std::max<uint32_t>(1, Size >> Level); }
	}

	// Counts the levels down to 1x1x1 by halving the largest side: 256x64 takes 8 halvings, so 9
	// levels. All-zero sizes give 1.
	uint32_t FullMipCount(uint32_t Width, uint32_t Height, uint32_t Depth)
	{
		uint32_t Largest = std::max({ Width, Height, Depth });
		uint32_t Count = 1;
		while (Largest > 1)
		{
			Largest >>= 1;
			++Count;
		}
		return Count;
	}

	// Surfaces -------------------------------------------------------------

	SurfaceObject::SurfaceObject(Device* Owner, D3DPOOL Pool, uint32_t Usage, D3DFORMAT Format, uint32_t Width, uint32_t Height)
		: Object(Owner, "Surface", Pool), Usage(Usage)
	{
		Pixels.Allocate(Format, Width, Height, 1);
	}

	HRESULT SurfaceObject::GetDevice(IDirect3DDevice9** Out) { return HandOutDevice(Owner, Out); }

	HRESULT SurfaceObject::GetDesc(D3DSURFACE_DESC* Desc)
	{
		if (!Desc)
			return D3DERR_INVALIDCALL;
		Describe(Pixels, D3DRTYPE_SURFACE, Usage, Pool, Desc);
		return D3D_OK;
	}

	HRESULT SurfaceObject::LockRect(D3DLOCKED_RECT* Locked, const RECT* Rect, uint32_t Flags)
	{
		if (!Lockable || LayoutOf(Pixels.Format).Depth)
			return D3DERR_INVALIDCALL;
		Owner->Record("Surface::LockRect", static_cast<IUnknown*>(this), Flags);
		HRESULT Result = LockImage(Owner, this, Pixels, Locked, Rect);
		// Kept for UnlockRect. A refused second lock must not overwrite the flags of the one still
		// open.
		if (Succeeded(Result))
			LockFlags = Flags;
		return Result;
	}

	HRESULT SurfaceObject::UnlockRect()
	{
		Owner->Record("Surface::UnlockRect", static_cast<IUnknown*>(this));
		return UnlockImage(Pixels, LockFlags);
	}

	VolumeObject::VolumeObject(Device* Owner, D3DPOOL Pool, D3DFORMAT Format, uint32_t Width, uint32_t Height, uint32_t Depth)
		: Object(Owner, "Volume", Pool)
	{
		Voxels.Allocate(Format, Width, Height, Depth);
	}

	HRESULT VolumeObject::GetDesc(D3DVOLUME_DESC* Desc)
	{
		if (!Desc)
			return D3DERR_INVALIDCALL;
		*Desc = { Voxels.Format, D3DRTYPE_VOLUME, 0, Pool, Voxels.Width, Voxels.Height, Voxels.Depth };
		return D3D_OK;
	}

	HRESULT VolumeObject::LockBox(D3DLOCKED_BOX* Locked, const D3DBOX* Box, uint32_t Flags)
	{
		if (!Locked || Voxels.Locked || Box)
		{
			// Sub-boxes are not needed by the callers; whole levels only.
			return D3DERR_INVALIDCALL;
		}
		if (Owner->ConsumeFailure(Owner->Options.Failures.FailLocks))
			return D3DERR_INVALIDCALL;
		(void)Flags;
		Voxels.Locked = true;
		Locked->RowPitch = int32_t(Voxels.Pitch);
		Locked->SlicePitch = int32_t(Voxels.SlicePitch);
		Locked->pBits = Voxels.Bytes.data();
		return D3D_OK;
	}

	// LockBox keeps no flags, so zero is passed and every successful unlock raises Revision, even
	// after a read-only lock.
	HRESULT VolumeObject::UnlockBox() { return UnlockImage(Voxels, 0); }

	// Textures -------------------------------------------------------------

	namespace
	{
		template <class Owner>
		std::unique_ptr<SurfaceObject> MakeLevel(Device* Dev, Owner* Parent, TextureBase* Base, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool, uint32_t Width, uint32_t Height, uint32_t Level, uint32_t Face)
		{
			auto Surface = std::make_unique<SurfaceObject>(Dev, Pool, Usage, Format, Width, Height);
			// The level starts with no references of its own and no hold on the device: Container
			// takes the counts, and the texture's unique_ptr does the deleting.
			Surface->Container = Parent;
			Surface->PublicRefs = 0;
			Surface->HoldsDevice = false;
			Surface->Parent = Base;
			Surface->Level = Level;
			Surface->Face = Face;
			Surface->Lockable = !(Usage & D3DUSAGE_DEPTHSTENCIL);
			return Surface;
		}
	}

	TextureObject::TextureObject(Device* Owner, uint32_t Width, uint32_t Height, uint32_t LevelCount, uint32_t TextureUsage, D3DFORMAT TextureFormat, D3DPOOL Pool)
		: Object(Owner, "Texture", Pool)
	{
		Shape = TextureKind::Flat;
		Usage = TextureUsage;
		Format = TextureFormat;
		Levels = LevelCount ? LevelCount : FullMipCount(Width, Height, 1);
		// Level L lands at index L, which the accessors below and LevelImage rely on. A full 64x16
		// chain is 64x16, 32x8, 16x4, 8x2, 4x1, 2x1, 1x1.
		for (uint32_t L = 0; L < Levels; ++L)
			Surfaces.push_back(MakeLevel(Owner, this, this, Usage, Format, Pool, LevelSize(Width, L), LevelSize(Height, L), L, 0));
	}

	HRESULT TextureObject::GetDevice(IDirect3DDevice9** Out) { return HandOutDevice(Owner, Out); }

	HRESULT TextureObject::GetLevelDesc(uint32_t Level, D3DSURFACE_DESC* Desc)
	{
		if (Level >= Levels)
			return D3DERR_INVALIDCALL;
		return Surfaces[Level]->GetDesc(Desc);
	}

	HRESULT TextureObject::GetSurfaceLevel(uint32_t Level, IDirect3DSurface9** Surface)
	{
		if (Level >= Levels || !Surface)
			return D3DERR_INVALIDCALL;
		// The caller's reference is counted on the texture, where the surface's own Release will
		// also take it off.
		AddPublic();
		*Surface = Surfaces[Level].get();
		return D3D_OK;
	}

	HRESULT TextureObject::LockRect(uint32_t Level, D3DLOCKED_RECT* Locked, const RECT* Rect, uint32_t Flags)
	{
		if (Level >= Levels)
			return D3DERR_INVALIDCALL;
		return Surfaces[Level]->LockRect(Locked, Rect, Flags);
	}

	HRESULT TextureObject::UnlockRect(uint32_t Level)
	{
		if (Level >= Levels)
			return D3DERR_INVALIDCALL;
		return Surfaces[Level]->UnlockRect();
	}

	CubeTextureObject::CubeTextureObject(Device* Owner, uint32_t Edge, uint32_t LevelCount, uint32_t TextureUsage, D3DFORMAT TextureFormat, D3DPOOL Pool)
		: Object(Owner, "CubeTexture", Pool)
	{
		Shape = TextureKind::Cube;
		Usage = TextureUsage;
		Format = TextureFormat;
		Faces = 6;
		Levels = LevelCount ? LevelCount : FullMipCount(Edge, Edge, 1);
		// Levels outside and faces inside give the index Level * 6 + Face used below: face 3 of
		// level 2 is surface 15.
		for (uint32_t L = 0; L < Levels; ++L)
			for (uint32_t F = 0; F < 6; ++F)
				Surfaces.push_back(MakeLevel(Owner, this, this, Usage, Format, Pool, LevelSize(Edge, L), LevelSize(Edge, L), L, F));
	}

	HRESULT CubeTextureObject::GetDevice(IDirect3DDevice9** Out) { return HandOutDevice(Owner, Out); }

	HRESULT CubeTextureObject::GetLevelDesc(uint32_t Level, D3DSURFACE_DESC* Desc)
	{
		if (Level >= Levels)
			return D3DERR_INVALIDCALL;
		// The six faces of a level share size and format, so face 0 answers for them.
		return Surfaces[Level * 6]->GetDesc(Desc);
	}

	HRESULT CubeTextureObject::GetCubeMapSurface(D3DCUBEMAP_FACES Face, uint32_t Level, IDirect3DSurface9** Surface)
	{
		// The unsigned cast makes a negative face huge, so one comparison covers both ends.
		if (Level >= Levels || uint32_t(Face) >= 6 || !Surface)
			return D3DERR_INVALIDCALL;
		AddPublic();
		*Surface = Surfaces[Level * 6 + Face].get();
		return D3D_OK;
	}

	HRESULT CubeTextureObject::LockRect(D3DCUBEMAP_FACES Face, uint32_t Level, D3DLOCKED_RECT* Locked, const RECT* Rect, uint32_t Flags)
	{
		if (Level >= Levels || uint32_t(Face) >= 6)
			return D3DERR_INVALIDCALL;
		return Surfaces[Level * 6 + Face]->LockRect(Locked, Rect, Flags);
	}

	HRESULT CubeTextureObject::UnlockRect(D3DCUBEMAP_FACES Face, uint32_t Level)
	{
		if (Level >= Levels || uint32_t(Face) >= 6)
			return D3DERR_INVALIDCALL;
		return Surfaces[Level * 6 + Face]->UnlockRect();
	}

	VolumeTextureObject::VolumeTextureObject(Device* Owner, uint32_t Width, uint32_t Height, uint32_t Depth, uint32_t LevelCount, uint32_t TextureUsage, D3DFORMAT TextureFormat, D3DPOOL Pool)
		: Object(Owner, "VolumeTexture", Pool)
	{
		Shape = TextureKind::Volume;
		Usage = TextureUsage;
		Format = TextureFormat;
		Levels = LevelCount ? LevelCount : FullMipCount(Width, Height, Depth);
		// Each side shrinks on its own and stops at one: 16x8x2 is followed by 8x4x1, 4x2x1, 2x1x1
		// and 1x1x1.
		for (uint32_t L = 0; L < Levels; ++L)
		{
			auto Volume = std::make_unique<VolumeObject>(Owner, Pool, Format, LevelSize(Width, L), LevelSize(Height, L), LevelSize(Depth, L));
			Volume->Container = this;
			Volume->PublicRefs = 0;
			Volume->HoldsDevice = false;
			Volumes.push_back(std::move(Volume));
		}
	}

	HRESULT VolumeTextureObject::GetDevice(IDirect3DDevice9** Out) { return HandOutDevice(Owner, Out); }

	HRESULT VolumeTextureObject::GetLevelDesc(uint32_t Level, D3DVOLUME_DESC* Desc)
	{
		if (Level >= Levels)
			return D3DERR_INVALIDCALL;
		return Volumes[Level]->GetDesc(Desc);
	}

	HRESULT VolumeTextureObject::LockBox(uint32_t Level, D3DLOCKED_BOX* Locked, const D3DBOX* Box, uint32_t Flags)
	{
		if (Level >= Levels)
			return D3DERR_INVALIDCALL;
		Owner->Record("VolumeTexture::LockBox", static_cast<IUnknown*>(static_cast<IDirect3DVolumeTexture9*>(this)), Level, Flags);
		return Volumes[Level]->LockBox(Locked, Box, Flags);
	}

	HRESULT VolumeTextureObject::UnlockBox(uint32_t Level)
	{
		if (Level >= Levels)
			return D3DERR_INVALIDCALL;
		return Volumes[Level]->UnlockBox();
	}

	// Buffers --------------------------------------------------------------

	HRESULT BufferStorage::Lock(uint32_t Offset, uint32_t Size, void** Data, uint32_t Flags)
	{
		if (!Data || Locked)
			return D3DERR_INVALIDCALL;
		// Only this pair of zeros asks for the whole buffer.
		if (Size == 0 && Offset == 0)
			Size = Length;
		// Subtracting avoids the wrap that Offset + Size could have. With Length 100 and Offset
		// 90, a Size of 20 exceeds the remaining 10 and is refused.
		if (Offset > Length || Size > Length - Offset)
			return D3DERR_INVALIDCALL;
		// A discard takes effect only on dynamic buffers; elsewhere the flag is ignored and the
		// old bytes stay.
		if ((Flags & D3DLOCK_DISCARD) && (Usage & D3DUSAGE_DYNAMIC))
		{
			// Fresh storage: whatever a recorded draw still points at stays.
			Bytes = std::make_shared<std::vector<uint8_t>>(Length, 0);
			Replaced = true;
			DirtyBegin = 0;
			DirtyEnd = Length;
		}
		else if (!(Flags & D3DLOCK_READONLY))
		{
			// Equal ends mean nothing is dirty yet, so the range starts afresh rather than
			// stretching from zero.
			if (DirtyBegin == DirtyEnd)
			{
				DirtyBegin = Offset;
				DirtyEnd = Offset + Size;
			}
			else
			{
				// One range covers everything, gaps included: writes to 0-16 and 64-80 leave 0-80
				// dirty.
				DirtyBegin = std::min(DirtyBegin, Offset);
				DirtyEnd = std::max(DirtyEnd, Offset + Size);
			}
		}
		Locked = true;
		*Data = Bytes->data() + Offset;
		return D3D_OK;
	}

	HRESULT BufferStorage::Unlock()
	{
		if (!Locked)
			return D3DERR_INVALIDCALL;
		Locked = false;
		++Revision;
		return D3D_OK;
	}

	VertexBufferObject::VertexBufferObject(Device* Owner, uint32_t Length, uint32_t Usage, uint32_t FVF, D3DPOOL Pool)
		: Object(Owner, "VertexBuffer", Pool), FVF(FVF)
	{
		Storage.Length = Length;
		Storage.Usage = Usage;
		// Lock dereferences Bytes directly, so the storage must exist from construction on.
		Storage.Bytes = std::make_shared<std::vector<uint8_t>>(Length, 0);
	}

	HRESULT VertexBufferObject::GetDevice(IDirect3DDevice9** Out) { return HandOutDevice(Owner, Out); }

	HRESULT VertexBufferObject::Lock(uint32_t Offset, uint32_t Size, void** Data, uint32_t Flags)
	{
		Owner->Record("VertexBuffer::Lock", static_cast<IUnknown*>(this), Offset, Size, Flags);
		// A requested failure is taken before Storage sees the call, so the buffer's lock state
		// and dirty range stay untouched.
		if (Owner->ConsumeFailure(Owner->Options.Failures.FailLocks))
			return D3DERR_INVALIDCALL;
		return Storage.Lock(Offset, Size, Data, Flags);
	}

	HRESULT VertexBufferObject::Unlock()
	{
		Owner->Record("VertexBuffer::Unlock", static_cast<IUnknown*>(this));
		return Storage.Unlock();
	}

	HRESULT VertexBufferObject::GetDesc(D3DVERTEXBUFFER_DESC* Desc)
	{
		if (!Desc)
			return D3DERR_INVALIDCALL;
		*Desc = { D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, Storage.Usage, Pool, Storage.Length, FVF };
		return D3D_OK;
	}

	IndexBufferObject::IndexBufferObject(Device* Owner, uint32_t Length, uint32_t Usage, D3DFORMAT Format, D3DPOOL Pool)
		: Object(Owner, "IndexBuffer", Pool), Format(Format)
	{
		Storage.Length = Length;
		Storage.Usage = Usage;
		Storage.Bytes = std::make_shared<std::vector<uint8_t>>(Length, 0);
	}

	HRESULT IndexBufferObject::GetDevice(IDirect3DDevice9** Out) { return HandOutDevice(Owner, Out); }

	HRESULT IndexBufferObject::Lock(uint32_t Offset, uint32_t Size, void** Data, uint32_t Flags)
	{
		Owner->Record("IndexBuffer::Lock", static_cast<IUnknown*>(this), Offset, Size, Flags);
		if (Owner->ConsumeFailure(Owner->Options.Failures.FailLocks))
			return D3DERR_INVALIDCALL;
		return Storage.Lock(Offset, Size, Data, Flags);
	}

	HRESULT IndexBufferObject::Unlock()
	{
		Owner->Record("IndexBuffer::Unlock", static_cast<IUnknown*>(this));
		return Storage.Unlock();
	}

	HRESULT IndexBufferObject::GetDesc(D3DINDEXBUFFER_DESC* Desc)
	{
		if (!Desc)
			return D3DERR_INVALIDCALL;
		*Desc = { Format, D3DRTYPE_INDEXBUFFER, Storage.Usage, Pool, Storage.Length };
		return D3D_OK;
	}

	// Declarations and queries ---------------------------------------------

	HRESULT DeclarationObject::GetDeclaration(D3DVERTEXELEMENT9* Out, uint32_t* Count)
	{
		if (!Count)
			return D3DERR_INVALIDCALL;
		*Count = uint32_t(Elements.size() + 1);
		// With Out null the caller learns only the count, which includes the end marker: three
		// elements report 4. Otherwise Out must have room for that many entries.
		if (Out)
		{
			std::copy(Elements.begin(), Elements.end(), Out);
			Out[Elements.size()] = D3DDECL_END();
		}
		return D3D_OK;
	}

	uint32_t QueryObject::GetDataSize()
	{
		return Type == D3DQUERYTYPE_EVENT ? sizeof(int32_t) : 0;
	}

	HRESULT QueryObject::Issue(uint32_t Flags)
	{
		Owner->Record("Query::Issue", static_cast<IUnknown*>(this), Flags);
		// Only the end of a query matters here; other flags succeed without starting anything.
		if (!(Flags & D3DISSUE_END))
			return D3D_OK;
		Issued = true;
		PollsLeft = Owner->Options.Failures.QueryNotReadyPolls;
		if (Owner->Renderer)
			Owner->Renderer->IssueEvent(*Owner, *this);
		return D3D_OK;
	}

	HRESULT QueryObject::GetData(void* Data, uint32_t Size, uint32_t Flags)
	{
		if (Owner->Health != DeviceHealth::Ready)
			return D3DERR_DEVICELOST;
		// A query never issued has nothing outstanding.
		if (Issued && PollsLeft > 0)
		{
			// With QueryNotReadyPolls at 2, the first two polls return S_FALSE and the third goes
			// on to ask the renderer, if there is one.
			--PollsLeft;
			return S_FALSE;
		}
		if (Issued && Owner->Renderer && !Owner->Renderer->EventDone(*Owner, *this, (Flags & D3DGETDATA_FLUSH) != 0))
			return S_FALSE;
		if (Data && Size >= sizeof(int32_t))
		{
			int32_t Done = 1;
			// memcpy copes with a Data pointer of any alignment. A null or too small buffer still
			// gets the status through the return value.
			std::memcpy(Data, &Done, sizeof(Done));
		}
		return D3D_OK;
	}
}
