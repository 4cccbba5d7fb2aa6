// Palettes, cube maps and volume textures: stored forms, sharing, the cube
// record's answers and revisions, stream-memory layout of faces.
#include "engine/Render/Cubemap.h"
#include "engine/Render/Palette.h"
#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Render/VolumeTexture.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>

using rendertest::Make;

namespace
{
	UPalette* PaletteIn(UObject* Outer, INT Count, INT ChangeAt = -1)
	{
		UPalette* P = Make<UPalette>(nullptr, Outer);
		// Blue equals the index except at ChangeAt, where its lowest bit is flipped: entry 255
		// gets blue 254. The default of -1 matches no index, so palettes of one length are then
		// identical.
		for (INT i = 0; i < Count; ++i) P->Colors.AddItem(FColor(static_cast<BYTE>(i), 0, static_cast<BYTE>(i ^ (i == ChangeAt ? 1 : 0)), 255));
		return P;
	}

	// Counts what a cube map asks of the render interface.
	struct FCountingInterface : FRecordingRenderInterface
	{
		INT Cached = 0;
		TArray<QWORD> Flushed;
		// Neither override calls the base class, so calls are only noted here.
		void CacheTexture(FDeviceBaseTexture*) override { ++Cached; }
		void InvalidateCachedResource(QWORD Id) override { Flushed.AddItem(Id); }
	};
}

TEST(Palettes, StoredFormAndSharing)
{
	UPalette* P = PaletteIn(rendertest::TestPackage(), 1);
	P->Colors(0) = FColor(1, 2, 3, 4);
	EXPECT_FALSE(P->GetFlags() & OF_Standalone);
	rendertest::FRefTable Refs;
	const TArray<BYTE> Out = rendertest::Save(P, Refs);
	ASSERT_GE(Out.Num(), 5);
	// The colours end the stored form: a count of 1 in a single byte, then red, green, blue and
	// alpha.
	EXPECT_EQ(Out(Out.Num() - 5), 1);
	EXPECT_EQ(Out(Out.Num() - 4), 1);
	EXPECT_EQ(Out(Out.Num() - 3), 2);
	EXPECT_EQ(Out(Out.Num() - 2), 3);
	EXPECT_EQ(Out(Out.Num() - 1), 4);
	// Starts as an error so that the check below passes only if Load clears it.
	UBOOL Error = 1;
	UPalette* L = rendertest::Load<UPalette>(Out, Refs, Error);
	EXPECT_FALSE(Error);
	EXPECT_EQ(L->Colors(0), FColor(1, 2, 3, 4));

	UPackage* One = UObject::CreatePackage(nullptr, TEXT("PaletteShareOne"));
	UPackage* Two = UObject::CreatePackage(nullptr, TEXT("PaletteShareTwo"));
	UPalette* Kept = PaletteIn(One, 256);
	EXPECT_EQ(PaletteIn(One, 256)->ReplaceWithExisting(), Kept);
	UPalette* OtherPackage = PaletteIn(Two, 256);
	// The same 256 colours do not match, because only palettes in the same package are shared.
	EXPECT_EQ(OtherPackage->ReplaceWithExisting(), OtherPackage);
	// Only the last entry differs, so a comparison that stopped early would wrongly share this
	// one.
	UPalette* LastDiffers = PaletteIn(One, 256, 255);
	EXPECT_EQ(LastDiffers->ReplaceWithExisting(), LastDiffers);
	// These 16 colours equal the first 16 of Kept, so the number of colours has to match as well.
	UPalette* Short = PaletteIn(One, 16);
	EXPECT_EQ(Short->ReplaceWithExisting(), Short);
	EXPECT_EQ(PaletteIn(One, 16)->ReplaceWithExisting(), Short);
}

TEST(Cubemaps, AnswersWithoutAndWithFaces)
{
	UCubemap* Cube = Make<UCubemap>();
	FStaticCubemap* R = Cube->DeviceCubemap;
	EXPECT_EQ(Cube->GetRenderInterface(), R);
	EXPECT_EQ(R->GetCubemap(), R);
	EXPECT_EQ(R->GetTexture(), nullptr);
	// Without faces the cube still answers usable values, 4 x 4 with one level of 32-bit colour,
	// while a missing or out-of-range face is null.
	EXPECT_EQ(R->GetWidth(), 4);
	EXPECT_EQ(R->GetHeight(), 4);
	EXPECT_EQ(R->GetNumMips(), 1);
	EXPECT_EQ(R->GetFormat(), TEXFMT_RGBA8);
	EXPECT_EQ(R->GetFace(0), nullptr);
	EXPECT_EQ(R->GetFace(6), nullptr);
	EXPECT_EQ(R->GetFace(-1), nullptr);
	DWORD Word = 0;
	EXPECT_TRUE(Cube->GetSharedPassValue(Word));
	EXPECT_EQ(Word, 0xFFFFFF00u);

	for (INT i = 0; i < UCubemap::NUM_FACES; ++i)
	{
		UTexture* Face = Make<UTexture>();
		Face->Format = TEXFMT_DXT1;
		Face->Init(16, 16);
		Face->UWrapMode = 1;
		Cube->Faces[i] = Face;
	}
	EXPECT_EQ(R->GetWidth(), 16);
	EXPECT_EQ(R->GetFormat(), TEXFMT_DXT1);
	EXPECT_EQ(R->GetUWrapMode(), 1);
	EXPECT_EQ(R->GetFace(2), Cube->Faces[2]->DeviceTexture);
	// A 16 x 16 DXT1 face has 16 blocks of 8 bytes, so 128 bytes, and the cube adds up all six.
	EXPECT_EQ(Cube->GetDataSize(), 6 * 128);

	const INT Before = R->GetRevision();
	Cube->Faces[1]->TextureFlags |= TF_Changed;
	Cube->Faces[4]->TextureFlags |= TF_Changed;
	// Each changed face adds one. Asking again adds nothing, as the first call has already taken
	// up the flags.
	EXPECT_EQ(R->GetRevision(), Before + 2);
	EXPECT_EQ(R->GetRevision(), Before + 2);
	Cube->TextureFlags |= TF_Changed;
	EXPECT_EQ(R->GetRevision(), Before + 3);
}

TEST(Cubemaps, FacesTakeAlignedStreamMemory)
{
	UCubemap* Cube = Make<UCubemap>();
	for (INT i = 0; i < UCubemap::NUM_FACES; ++i)
	{
		UTexture* Face = Make<UTexture>();
		Face->Format = TEXFMT_P8;
		Face->Init(10, 10);
		// Init rounds the level up to 16 x 16; a level of 10 x 10 holds 100 bytes.
		Face->Mips(0).USize = Face->Mips(0).VSize = 10;
		ASSERT_EQ(Face->GetDataSize(), 100);
		Cube->Faces[i] = Face;
	}
	// The gap sits in the middle so that the faces after it show whether room was left for it.
	Cube->Faces[3] = nullptr;
	alignas(128) static BYTE Memory[1024];
	Cube->StreamData = Memory;
	TArray<BYTE*> Seen;
	struct FWatching : FCountingInterface
	{
		UCubemap* Cube = nullptr;
		TArray<BYTE*>* Seen = nullptr;
		// The addresses have to be noted during this call, because the faces' StreamData is null
		// again once UploadAndRelease returns.
		void CacheTexture(FDeviceBaseTexture* T) override
		{
			FCountingInterface::CacheTexture(T);
			for (UTexture* Face : Cube->Faces) Seen->AddItem(Face ? Face->StreamData : nullptr);
		}
	} RI;
	RI.Cube = Cube;
	RI.Seen = &Seen;
	Cube->UploadAndRelease(&RI);
	EXPECT_EQ(RI.Cached, 1);
	ASSERT_EQ(Seen.Num(), 6);
	// A missing face takes no room: the next one follows the last placed face.
	const BYTE* Expected[] = { Memory, Memory + 128, Memory + 256, nullptr, Memory + 384, Memory + 512 };
	// Each placed face holds 100 bytes but moves the next one on by 128. Face 4 therefore starts
	// at 3 x 128 = 384.
	for (INT i = 0; i < 6; ++i) EXPECT_EQ(Seen(i), Expected[i]) << i;
	EXPECT_TRUE(Cube->TextureFlags & TF_DeviceOnly);
	EXPECT_TRUE(Cube->Faces[0]->TextureFlags & TF_DeviceOnly);
	EXPECT_EQ(Cube->Faces[0]->StreamData, nullptr);

	Cube->Uncache(&RI);
	// The faces are not flushed one by one: a single call carries the cube's own cache id, yet the
	// faces lose their device-only flag too.
	ASSERT_EQ(RI.Flushed.Num(), 1);
	EXPECT_EQ(RI.Flushed(0), Cube->DeviceCubemap->CacheId);
	EXPECT_FALSE(Cube->Faces[5]->TextureFlags & TF_DeviceOnly);
}

TEST(VolumeTextures, OneLevelWithDepth)
{
	UVolumeTexture* V = Make<UVolumeTexture>();
	V->Format = TEXFMT_RGBA8;
	V->Init(32, 32);
	V->Depth = 16;
	// Init made a single slice of 32 x 32 x 4 = 4096 bytes; fifteen more bring the block to the
	// 65536 bytes that a depth of 16 needs.
	V->Mips(0).Data.Bytes.AddZeroed(32 * 32 * 4 * 15);
	FStaticVolumeTexture* R = V->DeviceVolume;
	EXPECT_EQ(V->GetRenderInterface(), R);
	EXPECT_EQ(R->GetNumMips(), 1);
	EXPECT_EQ(R->GetFirstMip(), 0);
	EXPECT_EQ(R->GetDepth(), 16);
	EXPECT_EQ(R->GetWidth(), 32);
	EXPECT_EQ(R->GetVolumeTexture(), R);
	EXPECT_EQ(R->GetCubemap(), nullptr);
	// The very address of the level's first byte is expected, so the record hands out the
	// texture's own data and not a copy.
	EXPECT_EQ(R->GetVolumeData(), &V->Mips(0).Data.Bytes(0));
	const INT Revision = R->GetRevision();
	V->TextureFlags |= TF_Changed;
	// Unlike a cube map, a volume does not raise its revision for the changed flag.
	EXPECT_EQ(R->GetRevision(), Revision);

	// A stored block too small for its depth is refused after loading.
	rendertest::FRefTable Refs;
	// One slice fewer leaves 61440 bytes while Depth still says 16.
	V->Mips(0).Data.Bytes.Remove(0, 32 * 32 * 4);
	UBOOL Error = 1;
	UVolumeTexture* L = rendertest::Load<UVolumeTexture>(rendertest::Save(V, Refs), Refs, Error);
	EXPECT_FALSE(Error);
	EXPECT_EQ(L->Depth, 16);
	// Loading alone accepts the mismatch and keeps the depth; the size is checked here, and a
	// block that fails loses both its level and its depth.
	L->PostLoad();
	EXPECT_EQ(L->Mips.Num(), 0);
	EXPECT_EQ(L->Depth, 0);
	EXPECT_EQ(L->DeviceVolume->GetVolumeData(), nullptr);
}
