// The resource cache on the recording device: one upload per revision, the
// hash, the shapes textures are given, and the dynamic buffers.
#include "D3DDeviceFixture.h"

#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Mesh/StaticMeshInstance.h"
#include "engine/Render/DeviceResource.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/RawIndexBuffer.h"
#include "engine/Render/Texture.h"

#include <algorithm>
#include <cstring>
#include <functional>

using namespace d3d9;
using d3dtest::DeviceTest;

namespace
{
	// A vertex stream over plain bytes. A test changes Bytes and then steps Revision itself, since
	// nothing here ties the two together; Direct selects whether the data is exposed by pointer or
	// has to be copied out.
	struct FFakeStream : FDeviceVertexStream
	{
		std::vector<BYTE> Bytes;
		INT Stride = 4, Revision = 1;
		UBOOL Direct = 1;
		FFakeStream(QWORD Id, INT Size, INT InStride) : FDeviceVertexStream(Id), Bytes(Size), Stride(InStride)
		{
			// The pattern wraps at 256, so byte 95 holds 665 mod 256 = 0x99. Neighbouring bytes
			// differ, which makes a shifted or short copy visible.
			for (INT i = 0; i < Size; ++i) Bytes[i] = static_cast<BYTE>(i * 7);
		}
		INT GetRevision() override { return Revision; }
		INT GetStride() override { return Stride; }
		INT GetSize() override { return static_cast<INT>(Bytes.size()); }
		// First and Count are in vertices, so both are scaled by Stride: First 2 at stride 12
		// begins at byte 24.
		void CopyData(void* Dest, INT First, INT Count) override { std::memcpy(Dest, Bytes.data() + First * Stride, static_cast<size_t>(Count) * Stride); }
		// With Direct off the pointer comes back null, which leaves CopyData as the way to the
		// bytes.
		void GetDataPointer(void*& Out, INT First) override { Out = Direct ? Bytes.data() + First * Stride : nullptr; }
	};

	struct FFakeIndices : FDeviceIndexBuffer
	{
		// Two triangles sharing the edge 1-2. GetSize and CopyData answer in bytes, 12 for these
		// six indices, not in indices.
		std::vector<_WORD> Indices{ 0, 1, 2, 2, 1, 3 };
		INT Revision = 1;
		explicit FFakeIndices(QWORD Id) : FDeviceIndexBuffer(Id) {}
		INT GetRevision() override { return Revision; }
		INT GetSize() override { return static_cast<INT>(Indices.size() * 2); }
		INT CopyData(void* Dest) override { std::memcpy(Dest, Indices.data(), Indices.size() * 2); return GetSize(); }
	};

	// Texel (x, y) of mip m is 0xMM00XXYY in A8R8G8B8.
	struct FFakeTexture : FDeviceTexture
	{
		INT Width, Height, Mips, Revision = 1;
		BYTE Format = 5;
		// Counts levels rather than uploads: one upload of a texture with three mips adds 3.
		INT Writes = 0;
		FFakeTexture(QWORD Id, INT W, INT H, INT InMips) : FDeviceTexture(Id), Width(W), Height(H), Mips(InMips) {}
		INT GetRevision() override { return Revision; }
		INT GetWidth() override { return Width; }
		INT GetHeight() override { return Height; }
		INT GetFirstMip() override { return 0; }
		INT GetNumMips() override { return Mips; }
		BYTE GetFormat() override { return Format; }
		BYTE GetUWrapMode() override { return 0; }
		BYTE GetVWrapMode() override { return 0; }
		// No raw pointer is offered, so the texels come from GetTextureData, where they are
		// counted and their format is checked.
		void* GetRawMipData(INT) override { return nullptr; }
		UTexture* GetOwner() override { return nullptr; }
		void GetTextureData(INT Level, void* Dest, INT Pitch, BYTE DestFormat, UBOOL) override
		{
			++Writes;
			// The loop below writes four-byte texels whatever it is asked for, so a request for
			// another format has to show up as a failure.
			EXPECT_EQ(DestFormat, 5);
			// Plain shifts with no floor of 1: a side that shifts down to zero writes no texels at
			// that level.
			const INT W = Width >> Level, H = Height >> Level;
			for (INT y = 0; y < H; ++y)
				for (INT x = 0; x < W; ++x)
				{
					// Level 2, x = 3, y = 1 gives 0x02000301, so a wrong texel tells which mip,
					// column and row it came from.
					const DWORD Texel = (static_cast<DWORD>(Level) << 24) | (static_cast<DWORD>(x) << 8) | static_cast<DWORD>(y);
					// Rows are stepped by Pitch, which is in bytes and may be larger than W * 4.
					std::memcpy(static_cast<BYTE*>(Dest) + static_cast<size_t>(y) * Pitch + x * 4, &Texel, 4);
				}
		}
	};

	class ResourceCacheTest : public DeviceTest
	{
	protected:
		void SetUp() override
		{
			// The base fixture is set up before Open. If Open fails, the assertion ends SetUp with
			// Cache still null, and the test body is not run.
			DeviceTest::SetUp();
			ASSERT_TRUE(Open());
			Cache = &Device->Resources;
		}
		// Points into the current Device, so a test that calls Open again must fetch it anew or go
		// through Device->Resources.
		FD3DResourceCache* Cache = nullptr;
	};
}

TEST_F(ResourceCacheTest, EachResourceUploadsOncePerRevision)
{
	FFakeStream Stream(appMakeCacheId(1, CACHE_VertexStream), 96, 12);
	FFakeIndices Indices(appMakeCacheId(2, CACHE_RawIndexBuffer));
	FFakeTexture Texture(appMakeCacheId(3, CACHE_Texture), 16, 16, 3);
	DeviceObserver O = Observer();
	// Drops the calls made while the device was opened, so the counts of Create calls below belong
	// to this test's three resources.
	O.ClearCalls();
	// Nine lookups of each resource over three generations: repeats within a generation and the
	// first lookup after each step must both find the copy current.
	for (INT Generation = 0; Generation < 3; ++Generation)
	{
		for (INT Frame = 0; Frame < 3; ++Frame)
		{
			ASSERT_NE(Cache->GetVertexStream(&Stream), nullptr);
			ASSERT_NE(Cache->GetIndexBuffer(&Indices), nullptr);
			ASSERT_NE(Cache->GetTexture(&Texture), nullptr);
		}
		Cache->AdvanceGeneration();
	}
	EXPECT_EQ(Cache->GetVertexStream(&Stream)->Uploads, 1);
	EXPECT_EQ(Cache->GetIndexBuffer(&Indices)->Uploads, 1);
	EXPECT_EQ(Cache->GetTexture(&Texture)->Uploads, 1);
	// Three mips written once each; a second upload would have made this 6.
	EXPECT_EQ(Texture.Writes, 3);
	EXPECT_EQ(Count(O, "CreateVertexBuffer"), 1);
	EXPECT_EQ(Count(O, "CreateIndexBuffer"), 1);
	EXPECT_EQ(Count(O, "CreateTexture"), 1);

	// A new revision is seen at the next full lookup, and the same-sized objects are reused.
	++Stream.Revision;
	// The index buffer's revision is left alone; the stream and the texture are the two that
	// change.
	++Texture.Revision;
	Cache->AdvanceGeneration();
	EXPECT_EQ(Cache->GetVertexStream(&Stream)->Uploads, 2);
	EXPECT_EQ(Cache->GetTexture(&Texture)->Uploads, 2);
	EXPECT_EQ(Count(O, "CreateVertexBuffer"), 1);
	EXPECT_EQ(Count(O, "CreateTexture"), 1);
	// The bytes are the stream's, whether it exposes them or writes them itself.
	Stream.Direct = 0;
	// Byte 95 was 0x99 under the constructor's pattern, so reading 0x5A there later proves that
	// the new data arrived.
	std::fill(Stream.Bytes.begin(), Stream.Bytes.end(), BYTE(0x5A));
	++Stream.Revision;
	Cache->AdvanceGeneration();
	FD3DVertexStream* Mirror = Cache->GetVertexStream(&Stream);
	void* Bytes = nullptr;
	ASSERT_EQ(Mirror->VertexBuffer->Lock(0, 96, &Bytes, D3DLOCK_READONLY), D3D_OK);
	// The last of the 96 bytes is checked, so a copy that stops early fails.
	EXPECT_EQ(static_cast<BYTE*>(Bytes)[95], 0x5A);
	Mirror->VertexBuffer->Unlock();

	// Invalidating uploads again although the engine's revision stayed.
	Cache->InvalidateResource(Texture.CacheId);
	Cache->AdvanceGeneration();
	// The third upload of the same mirror: the first use, the new revision, and now the
	// invalidation. A mirror made afresh would count from 1 again.
	EXPECT_EQ(Cache->GetTexture(&Texture)->Uploads, 3);
	EXPECT_NE(Cache->GetTexture(&Texture)->Texture, nullptr);
}

TEST_F(ResourceCacheTest, IdsThatDifferOnlyInTheHighHalfShareABucketAndStayApart)
{
	const QWORD Low = appMakeCacheId(77, CACHE_VertexStream);
	// Setting bit 40 leaves the low 32 bits equal, which is what puts both ids in one bucket.
	const QWORD High = Low | (QWORD(1) << 40);
	EXPECT_EQ(FD3DResourceCache::HashOf(Low), FD3DResourceCache::HashOf(High));
	// The hash is held below the table size at the edges too, for an id of zero and for one with
	// all low 32 bits set.
	for (QWORD Id : { QWORD(0), QWORD(0xFFFFFFFF), Low, QWORD(0x12345678) }) EXPECT_LT(FD3DResourceCache::HashOf(Id), RESOURCE_HASH_SIZE);
	// The sizes differ so that BufferSize can tell which stream a mirror was filled from.
	FFakeStream A(Low, 16, 4), B(High, 32, 4);
	FD3DVertexStream* MA = Cache->GetVertexStream(&A);
	FD3DVertexStream* MB = Cache->GetVertexStream(&B);
	EXPECT_NE(MA, MB);
	EXPECT_EQ(Cache->FindResource(Low), MA);
	EXPECT_EQ(Cache->FindResource(High), MB);
	EXPECT_EQ(MB->BufferSize, 32);
	Cache->Flush();
	EXPECT_EQ(Cache->CountResources(), 0);
	EXPECT_EQ(Cache->FindResource(Low), nullptr);
}

TEST_F(ResourceCacheTest, TextureShapes)
{
	// MaxW limits both sides, and an ExpectW of 0 means no device texture. In the third case the
	// mips are 64 x 16, 32 x 8 and 16 x 4; level 2 is the first within 16, and its height of 4
	// then grows to 8. In the fourth the two mips are 64 and 32 a side, both over 16.
	const struct { const char* Name; INT W, H, Mips, MaxW; INT ExpectW, ExpectH, ExpectFirst; } Cases[] = {
		{ "4 x 2 grows to 8 x 8", 4, 2, 1, 4096, 8, 8, 0 },
		{ "16 x 16 stays", 16, 16, 1, 4096, 16, 16, 0 },
		{ "too wide starts at the first mip that fits", 64, 16, 3, 16, 16, 8, 2 },
		{ "no mip fits: no texture", 64, 64, 2, 16, 0, 0, 0 },
	};
	// Each case takes the next id, 101 to 104, so no lookup can be answered by the mirror of the
	// case before.
	QWORD Id = 100;
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FD3DTextureLimits Limits = Cache->GetLimits();
		Limits.MaxWidth = Limits.MaxHeight = C.MaxW;
		// The same device is handed back with changed limits; the vertex index limit is passed
		// through as it was.
		Cache->SetDevice(Device->Direct3DDevice, Limits, Cache->GetMaxVertexIndex());
		FFakeTexture Source(appMakeCacheId(static_cast<DWORD>(++Id), CACHE_Texture), C.W, C.H, C.Mips);
		FD3DTexture* Mirror = Cache->GetTexture(&Source);
		// A mirror is returned even when nothing could be created, so callers have to test its
		// Texture and not just the mirror.
		ASSERT_NE(Mirror, nullptr);
		if (!C.ExpectW)
		{
			EXPECT_EQ(Mirror->Texture, nullptr);
			continue;
		}
		ASSERT_NE(Mirror->Texture, nullptr);
		D3DSURFACE_DESC Desc{};
		Mirror->Texture->GetLevelDesc(0, &Desc);
		EXPECT_EQ(static_cast<INT>(Desc.Width), C.ExpectW);
		EXPECT_EQ(static_cast<INT>(Desc.Height), C.ExpectH);
		EXPECT_EQ(Mirror->FirstMip, C.ExpectFirst);
		// The source mip repeats across and down the level.
		D3DLOCKED_RECT Locked{};
		ASSERT_EQ(Mirror->Texture->LockRect(0, &Locked, nullptr, D3DLOCK_READONLY), D3D_OK);
		// The size of the source mip that was uploaded, 16 x 4 in the third case, which is the
		// period of the repeat.
		const INT SW = C.W >> C.ExpectFirst, SH = C.H >> C.ExpectFirst;
		for (INT y = 0; y < C.ExpectH; ++y)
			for (INT x = 0; x < C.ExpectW; ++x)
			{
				DWORD Texel;
				std::memcpy(&Texel, static_cast<const BYTE*>(Locked.pBits) + static_cast<size_t>(y) * Locked.Pitch + x * 4, 4);
				// In the third case column 3 of row 5 wraps to source row 5 % 4 = 1, giving
				// 0x02000301.
				const DWORD Expected = (static_cast<DWORD>(C.ExpectFirst) << 24) | (static_cast<DWORD>(x % SW) << 8) | static_cast<DWORD>(y % SH);
				ASSERT_EQ(Texel, Expected) << x << "," << y;
			}
		Mirror->Texture->UnlockRect(0);
	}
	// Unknown engine formats get no device texture, and the lookup still answers.
	// A fresh id: a fixed one may already name a resource of the device made earlier in the run.
	FFakeTexture Odd(appNextEngineCacheId(CACHE_Texture), 8, 8, 1);
	// The last case left both limits at 16 and this texture is 8 x 8, so its size fits and the
	// format alone is the reason for the missing device texture.
	Odd.Format = 200;
	ASSERT_NE(Cache->GetTexture(&Odd), nullptr);
	EXPECT_EQ(Cache->GetTexture(&Odd)->Texture, nullptr);
}

// A cube map of 4 x 4 faces grows to 8 a side like any texture: each face's texels repeat over its
// whole face (a face written once would fill a quarter and leave the rest black).
TEST_F(ResourceCacheTest, ACubeOfSmallFacesRepeatsEachFaceOverTheGrownFace)
{
	// The engine objects go with the test, the cube before its faces, so that later precaching finds none of them.
	struct FOwned
	{
		std::vector<UObject*> Objects;
		// A destructor, because a failed ASSERT returns from the test early and the objects must
		// still be deleted then.
		~FOwned()
		{
			for (UObject* Object : Objects) delete Object;
		}
	} Made;
	UCubemap* Cube = static_cast<UCubemap*>(UObject::ConstructObject(UCubemap::StaticClass(), GTransientPackage));
	Made.Objects.push_back(Cube);
	for (INT f = 0; f < UCubemap::NUM_FACES; ++f)
	{
		UTexture* Face = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
		Made.Objects.push_back(Face);
		Face->Format = TEXFMT_RGBA8;
		Face->Init(4, 4);
		TArray<BYTE>& Bytes = Face->Mips(0).Data.Bytes;
		// Sixteen texels of four bytes, distinct across the faces: texel 5 of face 2 is 37, 37,
		// 37, 137. The largest value, 16 * 5 + 15 + 100 = 195, still fits a byte.
		for (INT p = 0; p < 16; ++p)
			for (INT c = 0; c < 4; ++c) Bytes(4 * p + c) = static_cast<BYTE>(16 * f + p + 100 * (c == 3));
		Cube->Faces[f] = Face;
	}
	ASSERT_NE(Cube->DeviceCubemap, nullptr);
	FD3DTexture* Mirror = Cache->GetTexture(Cube->DeviceCubemap);
	ASSERT_NE(Mirror, nullptr);
	ASSERT_NE(Mirror->CubeTexture, nullptr);
	D3DSURFACE_DESC Desc{};
	Mirror->CubeTexture->GetLevelDesc(0, &Desc);
	ASSERT_EQ(Desc.Width, 8u);
	for (INT f = 0; f < UCubemap::NUM_FACES; ++f)
	{
		SCOPED_TRACE(::testing::Message() << "face " << f);
		DWORD Source[16] = {};
		// The reference texels are read through the face's own interface, so the comparison
		// doesn't depend on the channel order the bytes above are converted to. The pitch of 16 is
		// four texels of four bytes.
		Cube->DeviceCubemap->GetFace(f)->GetTexture()->GetTextureData(0, Source, 16, 5, 0);
		D3DLOCKED_RECT Locked{};
		ASSERT_EQ(Mirror->CubeTexture->LockRect(static_cast<D3DCUBEMAP_FACES>(f), 0, &Locked, nullptr, D3DLOCK_READONLY), D3D_OK);
		for (INT y = 0; y < 8; ++y)
			for (INT x = 0; x < 8; ++x)
			{
				DWORD Texel;
				std::memcpy(&Texel, static_cast<const BYTE*>(Locked.pBits) + static_cast<size_t>(y) * Locked.Pitch + x * 4, 4);
				// Texel (6, 5) of the grown face must equal source texel (2, 1), which is
				// Source[6].
				ASSERT_EQ(Texel, Source[(y % 4) * 4 + x % 4]) << x << "," << y;
			}
		Mirror->CubeTexture->UnlockRect(static_cast<D3DCUBEMAP_FACES>(f), 0);
	}
}

TEST_F(ResourceCacheTest, DynamicBuffersAppendAlignedAndDiscardWhenFull)
{
	// The fakes share id 0, so the results below can follow from nothing but size, stride and the
	// order of the appends.
	FFakeStream Hundred(0, 100, 4), Vertices(0, 48, 24), Big(0, 65400, 24), Empty(0, 0, 24), NoStride(0, 48, 0);
	FD3DDynamicVertexStream& V = Cache->DynamicVertices;
	EXPECT_EQ(V.AddVertices(&Hundred), 0);
	EXPECT_EQ(V.WriteOffset, 100);
	// Stride 24 after 100 bytes starts at byte 120: vertex 5.
	EXPECT_EQ(V.AddVertices(&Vertices), 5);
	// The 20 bytes of padding count as used: 120 + 48 = 168.
	EXPECT_EQ(V.WriteOffset, 168);
	// An empty stream still gets a valid position, 168 / 24 = 7, and writes nothing.
	EXPECT_EQ(V.AddVertices(&Empty), 7);
	// Too little room left: back to the start.
	EXPECT_EQ(V.AddVertices(&Big), 0);
	// Without a stride a byte offset can't be turned into a vertex number, so the answer is -1
	// rather than a position.
	EXPECT_EQ(V.AddVertices(&NoStride), -1);
	FFakeIndices Six(0);
	EXPECT_EQ(Cache->DynamicIndices.AddIndices(&Six), 0);
	// The result is in indices, not bytes: the first six take 12 bytes and the next append starts
	// at index 6.
	EXPECT_EQ(Cache->DynamicIndices.AddIndices(&Six), 6);
}

TEST_F(ResourceCacheTest, AFlushAndAModeChangeLeaveNoDeviceObjectBehind)
{
	FFakeStream Stream(appMakeCacheId(5, CACHE_VertexStream), 64, 16);
	FFakeTexture Texture(appMakeCacheId(6, CACHE_Texture), 8, 8, 1);
	DeviceObserver O = Observer();
	// The device precached whatever earlier tests left loaded: counted from a flushed device, the test
	// sees its own objects alone.
	Device->FlushResources(Viewport);
	// Taken after the flush and before the first lookup, so the difference below is exactly what
	// this test creates.
	const size_t Before = O.LiveObjects().size();
	Cache->GetVertexStream(&Stream);
	Cache->GetTexture(&Texture);
	Cache->DynamicVertices.AddVertices(&Stream);
	// The three are the stream's vertex buffer, the texture and the shared dynamic vertex buffer,
	// which the flush had released and the append makes again.
	EXPECT_EQ(O.LiveObjects().size(), Before + 3);
	Device->FlushResources(Viewport);
	EXPECT_EQ(O.LiveObjects().size(), Before);
	// After a mode change the same engine objects upload into the new device.
	Cache->GetTexture(&Texture);
	// SetRes works on the same Device object, so Cache stays usable here, unlike after another
	// Open.
	ASSERT_TRUE(Device->SetRes(Viewport, 80, 60, 0));
	FD3DTexture* Mirror = Cache->GetTexture(&Texture);
	ASSERT_NE(Mirror->Texture, nullptr);
	IDirect3DDevice9* Owner = nullptr;
	Mirror->Texture->GetDevice(&Owner);
	EXPECT_EQ(Owner, Device->Direct3DDevice);
	// GetDevice adds a reference to the device it returns; without this Release the device would
	// be kept alive beyond the test.
	if (Owner) Owner->Release();
}

TEST_F(ResourceCacheTest, EngineObjectsThatOutliveADeviceUploadIntoTheNextOne)
{
	FFakeStream Stream(appMakeCacheId(7, CACHE_VertexStream), 64, 16);
	FFakeIndices Indices(appMakeCacheId(8, CACHE_RawIndexBuffer));
	FFakeTexture Texture(appMakeCacheId(9, CACHE_Texture), 8, 8, 1);
	Cache->GetVertexStream(&Stream);
	Cache->GetIndexBuffer(&Indices);
	Cache->GetTexture(&Texture);
	// The second device goes through the same start-up, so a count of its own flushes would equal the first's.
	ASSERT_TRUE(Open());
	// The pointer from SetUp belongs to the first device's cache and must be replaced before the
	// next lookup.
	Cache = &Device->Resources;
	FD3DVertexStream* StreamMirror = Cache->GetVertexStream(&Stream);
	FD3DIndexBuffer* IndexMirror = Cache->GetIndexBuffer(&Indices);
	FD3DTexture* TextureMirror = Cache->GetTexture(&Texture);
	EXPECT_EQ(StreamMirror, Cache->FindResource(Stream.CacheId));
	EXPECT_EQ(IndexMirror, Cache->FindResource(Indices.CacheId));
	EXPECT_EQ(TextureMirror, Cache->FindResource(Texture.CacheId));
	ASSERT_NE(TextureMirror, nullptr);
	// The engine's revision never moved, yet the new mirror has uploaded once: being current on
	// the first device doesn't count for the second.
	EXPECT_EQ(TextureMirror->Uploads, 1);
	IDirect3DDevice9* Owner = nullptr;
	ASSERT_NE(TextureMirror->Texture, nullptr);
	TextureMirror->Texture->GetDevice(&Owner);
	EXPECT_EQ(Owner, Device->Direct3DDevice);
	if (Owner) Owner->Release();
}

TEST_F(ResourceCacheTest, PrecachingUploadsLoadedTexturesButNotProcessorSideOnes)
{
	ASSERT_TRUE(Open(32, 32));
	// Level and UseHighRes are device settings, the other columns describe the texture. The pairs
	// of rows for the high end and high resolution textures differ in the device setting alone, so
	// each pins the setting that lets the texture in.
	const struct { const char* Name; DWORD Flags; INT Level; BYTE HighResOnly; BYTE UseHighRes; bool Cube; bool Cached; } Cases[] = {
		{ "plain", 0, 1, 0, 0, false, true },
		{ "processor-side", TF_CPUTexture, 4, 0, 0, false, false },
		{ "flag 0x08", 0x08, 4, 0, 0, false, false },
		{ "high end only, level 1", TF_HighEndOnly, 1, 0, 0, false, false },
		{ "high end only, level 2", TF_HighEndOnly, 2, 0, 0, false, true },
		{ "high resolution only, switch off", 0, 4, 1, 0, false, false },
		{ "high resolution only, switch on", 0, 4, 1, 1, false, true },
		{ "cube map", 0, 4, 0, 0, true, false },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		UClass* Class = C.Cube ? UCubemap::StaticClass() : UTexture::StaticClass();
		UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(Class, GTransientPackage));
		T->Format = TEXFMT_RGBA8;
		T->Init(8, 8);
		T->TextureFlags = C.Flags;
		T->bHighResOnly = C.HighResOnly;
		// Set before precaching, which decides by these settings which of the loaded textures to
		// upload.
		Device->ShaderLevel = C.Level;
		Device->UseHiResTextures = C.UseHighRes;
		Device->PrecacheResources();
		// Only this case's own id is looked up, so textures left loaded by earlier cases don't
		// affect the result.
		EXPECT_EQ(Device->Resources.FindResource(T->GetRenderInterface()->CacheId) != nullptr, C.Cached);
	}
}

// Precaching gives a placed mesh's own colours and a skeletal mesh's vertices and indices their device copies.
TEST_F(ResourceCacheTest, PrecachingUploadsInstanceColoursAndSkeletalMeshes)
{
	ASSERT_TRUE(Open(32, 32));
	UStaticMeshInstance* Instance = static_cast<UStaticMeshInstance*>(UObject::ConstructObject(UStaticMeshInstance::StaticClass(), GTransientPackage));
	USkeletalMesh* Mesh = static_cast<USkeletalMesh*>(UObject::ConstructObject(USkeletalMesh::StaticClass(), GTransientPackage));
	for (INT i = 0; i < 3; ++i)
	{
		Instance->ColorStream.Colors.AddItem(FColor(10, 20, 30));
		Mesh->SkinStream.Vertices.AddItem(FSkinVertex());
		Mesh->SkinIndices.Indices.AddItem(static_cast<_WORD>(i));
	}
	const QWORD Ids[3] = { Instance->ColorStream.CacheId, Mesh->SkinStream.CacheId, Mesh->SkinIndices.CacheId };
	// None may be present beforehand, or finding them afterwards would say nothing about
	// precaching.
	for (QWORD Id : Ids) EXPECT_EQ(Device->Resources.FindResource(Id), nullptr);
	Device->PrecacheResources();
	for (QWORD Id : Ids) EXPECT_NE(Device->Resources.FindResource(Id), nullptr) << Id;
	// The device is closed while the mesh and the instance still exist; deleting them afterwards
	// also keeps them out of later tests' precaching.
	Device->Exit();
	delete Mesh;
	delete Instance;
}

// Within one generation the cache answers a confirmed copy without asking for
// the revision; whatever changes the data (the shared revision step, a stripped
// index buffer, a texture's or a cube face's changed flag) sends it to look
// again, so the change is uploaded at the next use, and only once.
TEST_F(ResourceCacheTest, AChangeWithinAGenerationIsUploadedAtTheNextUseOnce)
{
	FFakeStream Stream(appMakeCacheId(21, CACHE_VertexStream), 48, 12);
	FRawIndexBuffer Indices;
	Indices.CacheId = appMakeCacheId(22, CACHE_RawIndexBuffer);
	Indices.Revision = 1;
	for (_WORD I : { 0, 1, 2, 2, 1, 3 }) Indices.Indices.AddItem(I);
	UTexture* Texture = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
	Texture->Format = TEXFMT_RGBA8;
	Texture->Init(8, 8);
	UCubemap* Cube = static_cast<UCubemap*>(UObject::ConstructObject(UCubemap::StaticClass(), GTransientPackage));
	// Taken by reference to the pointer, so the assignment fills the cube's own Faces array.
	for (UTexture*& Face : Cube->Faces)
	{
		Face = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage));
		Face->Format = TEXFMT_RGBA8;
		Face->Init(8, 8);
	}
	// Use looks the resource up and Change alters its data in the way that kind of resource
	// reports changes. Both capture locals by reference, so they can't outlive this test.
	const struct
	{
		const char* Name;
		std::function<FD3DResource*()> Use;
		std::function<void()> Change;
	} Cases[] = {
		{ "vertex stream", [&] { return Cache->GetVertexStream(&Stream); },
			[&] {
				std::fill(Stream.Bytes.begin(), Stream.Bytes.end(), BYTE(0xC3));
				// The counter goes through the shared step instead of a bare increment as in the
				// first test; there the change waits for AdvanceGeneration, here no generation
				// passes.
				Stream.AdvanceRevision(Stream.Revision);
			} },
		{ "stripped index buffer", [&] { return Cache->GetIndexBuffer(&Indices); }, [&] { Indices.Stripify(); } },
		{ "texture with new texels", [&] { return Cache->GetTexture(Texture->GetRenderInterface()); },
			[&] {
				// One texel is overwritten with four equal bytes, so the check of 0x7E7E7E7E below
				// holds in any channel order.
				std::memset(&Texture->Mips(0).Data.Bytes(0), 0x7E, 4);
				Texture->TextureFlags |= TF_Changed;
			} },
		{ "cube map with a changed face", [&] { return Cache->GetTexture(Cube->GetRenderInterface()); },
			[&] { Cube->Faces[3]->TextureFlags |= TF_Changed; } },
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Compared at the end of the case to prove that the second upload came without a new
		// generation, though the frame number moved.
		const INT Generation = Cache->GetGeneration();
		Cache->SetFrame(1);
		FD3DResource* Mirror = C.Use();
		ASSERT_NE(Mirror, nullptr);
		EXPECT_EQ(C.Use(), Mirror);
		EXPECT_EQ(Mirror->Uploads, 1);
		C.Change();
		// Six more uses over three frames may add one upload in total, taking the count from 1 to
		// 2.
		for (INT Frame = 2; Frame <= 4; ++Frame)
		{
			Cache->SetFrame(Frame);
			EXPECT_EQ(C.Use(), Mirror);
			EXPECT_EQ(C.Use(), Mirror);
		}
		EXPECT_EQ(Mirror->Uploads, 2) << "the change is uploaded once, at its next use";
		EXPECT_EQ(Cache->GetGeneration(), Generation);
	}

	// What was uploaded is the changed data.
	void* Bytes = nullptr;
	FD3DVertexStream* StreamMirror = Cache->GetVertexStream(&Stream);
	ASSERT_EQ(StreamMirror->VertexBuffer->Lock(0, 48, &Bytes, D3DLOCK_READONLY), D3D_OK);
	// Byte 47 was 329 mod 256 = 0x49 before the change, so 0xC3 at the very end shows that the
	// whole stream was copied again.
	EXPECT_EQ(static_cast<BYTE*>(Bytes)[47], 0xC3);
	StreamMirror->VertexBuffer->Unlock();
	FD3DTexture* TextureMirror = Cache->GetTexture(Texture->GetRenderInterface());
	ASSERT_NE(TextureMirror->Texture, nullptr);
	D3DLOCKED_RECT Rect{};
	ASSERT_EQ(TextureMirror->Texture->LockRect(0, &Rect, nullptr, D3DLOCK_READONLY), D3D_OK);
	EXPECT_EQ(*static_cast<DWORD*>(Rect.pBits), 0x7E7E7E7Eu);
	TextureMirror->Texture->UnlockRect(0);
	EXPECT_FALSE(Texture->TextureFlags & TF_Changed) << "the upload takes the flag down";
	// Uploading the cube has to clear the flag on the face itself, or the next use would find it
	// still changed and upload again.
	EXPECT_FALSE(Cube->Faces[3]->TextureFlags & TF_Changed);
}
