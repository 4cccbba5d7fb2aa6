// The cube-map refresh: the six faces look along the sample's own axes, the
// pictures land in the cube map's faces (a missing one made, block formats
// kept or dropped as the sample asks), and the actors a sample names are
// left out of its faces only.
#include "PictureRenderDevice.h"
#include "../EngineTestSupport.h"

#include "engine/Scene/CubemapGeneration.h"
#include "engine/Level/CubemapSampleInfo.h"
#include "engine/Level/Level.h"
#include "engine/Render/Cubemap.h"
#include "engine/Render/Texture.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/MemoryArchives.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
	// The world axis a view looks along: the one whose point ahead lands in the screen's middle.
	FVector LookedAlong(const FLevelSceneNode& Node)
	{
		// The axes stand in the order of the cube faces, so the answer can be compared with the
		// face tables below. A point 100 units along an axis lies in the screen's middle when both
		// projected coordinates are within 0.001 of zero.
		const FVector Axes[6] = { FVector(1, 0, 0), FVector(-1, 0, 0), FVector(0, 1, 0), FVector(0, -1, 0), FVector(0, 0, 1), FVector(0, 0, -1) };
		for (const FVector& A : Axes)
		{
			const FPlane S = Node.Project(Node.ViewOrigin + A * 100.f);
			// The sign of W tells ahead from behind: for a view along +X, the points on +X and on
			// -X both project to the middle, and only the first has a positive W.
			if (S.W > 0.f && std::fabs(S.X) < 1e-3f && std::fabs(S.Y) < 1e-3f) return A;
		}
		// A tilted view meets no axis; the zero vector equals none of the expected directions, so
		// the comparison in the test fails.
		return FVector(0, 0, 0);
	}

	// Counts the faces drawn and paints each picture in one colour per face.
	class FFacePainter : public FSceneTraversal
	{
	public:
		UPictureRenderDevice* Device = nullptr;
		std::vector<FVector> Directions;
		void RenderLevel(FLevelSceneNode* Node, FRenderInterface*, UBOOL) override
		{
			// Recorded before the colour is worked out, so the count is one-based: the first
			// picture is 0xFF101010, the second 0xFF202020, the sixth 0xFF606060.
			Directions.push_back(LookedAlong(*Node));
			const DWORD Colour = 0xFF000000u | (static_cast<DWORD>(Directions.size()) * 0x00101010u);
			// The size is read from the node's own viewport at drawing time, one DWORD a pixel, so
			// the picture follows whatever size the generator set for that face.
			Device->Picture.assign(static_cast<size_t>(Node->Viewport->SizeX) * Node->Viewport->SizeY, Colour);
		}
	};

	struct FTraversalInstall
	{
		// The member initialiser runs before the constructor's body, so this holds the former
		// traversal and not the one being installed.
		FSceneTraversal* Saved = appSceneTraversal();
		explicit FTraversalInstall(FSceneTraversal* T) { appSetSceneTraversal(T); }
		// Runs on an early return from a failed ASSERT too, so no later test draws through a
		// painter that has gone with its fixture.
		~FTraversalInstall() { appSetSceneTraversal(Saved); }
	};

	class CubemapGenerationTest : public ::testing::Test
	{
	protected:
		UPictureRenderDevice* Device = nullptr;
		UViewport* Viewport = nullptr;
		ACubemapSampleInfo* Sample = nullptr;
		UCubemap* Cubemap = nullptr;
		FFacePainter Painter;

		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Device = ConstructObject<UPictureRenderDevice>(UPictureRenderDevice::StaticClass(), GTransientPackage);
			Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), GTransientPackage);
			Viewport->RenderDevice = Device;
			Sample = ConstructObject<ACubemapSampleInfo>(ACubemapSampleInfo::StaticClass(), GTransientPackage);
			Sample->Location = FVector(10.f, 20.f, 30.f);
			Cubemap = ConstructObject<UCubemap>(UCubemap::StaticClass(), GTransientPackage);
			Sample->Cubemap = Cubemap;
			// The painter writes its pictures through this pointer, so it has to be set before any
			// refresh runs.
			Painter.Device = Device;
		}

		UTexture* Face(BYTE Format, INT Size)
		{
			UTexture* T = ConstructObject<UTexture>(UTexture::StaticClass(), GTransientPackage);
			T->Format = TEXFMT_RGBA8;
			T->Init(Size, Size);
			T->PostLoad();
			// The texture is built as RGBA8 and compressed afterwards. EXPECT is used because
			// ASSERT returns without a value and would not compile in a function that returns one.
			if (Format != TEXFMT_RGBA8) EXPECT_TRUE(T->Compress(Format, 1));
			return T;
		}

		static DWORD FirstPixel(UTexture* T)
		{
			DWORD P = 0;
			// The first four bytes are a pixel only in an RGBA8 level; in a block format they
			// would be part of a block, so callers check the format as well.
			std::memcpy(&P, &T->Mips(0).Data.Bytes(0), 4);
			return P;
		}
	};
}

TEST_F(CubemapGenerationTest, TheSixFacesLookAlongTheSamplesOwnAxes)
{
	FTraversalInstall Install(&Painter);
	Sample->FaceSize = 8;
	FCubemapGenerator(nullptr, Viewport).Generate(Sample);
	const FVector Along[6] = { FVector(1, 0, 0), FVector(-1, 0, 0), FVector(0, 1, 0), FVector(0, -1, 0), FVector(0, 0, 1), FVector(0, 0, -1) };
	// An ASSERT, because the loop below indexes six entries.
	ASSERT_EQ(Painter.Directions.size(), 6u);
	for (INT i = 0; i < 6; ++i) EXPECT_EQ(Painter.Directions[i], Along[i]) << "face " << i;
	// Turned a quarter round its Z axis, the sample's +X face looks along the world's +Y.
	Painter.Directions.clear();
	// A full turn is 65536 units, so 16384 is a quarter.
	Sample->Rotation = FRotator(0, 16384, 0);
	FCubemapGenerator(nullptr, Viewport).Generate(Sample);
	ASSERT_EQ(Painter.Directions.size(), 6u);
	EXPECT_EQ(Painter.Directions[0], FVector(0, 1, 0));
	// Face 4 looks along the axis of the turn and therefore keeps its direction.
	EXPECT_EQ(Painter.Directions[4], FVector(0, 0, 1));
}

TEST_F(CubemapGenerationTest, PicturesFillTheFacesMissingOnesAreMadeAndBlockFormatsComeBackOnlyWhenAsked)
{
	FTraversalInstall Install(&Painter);
	Sample->FaceSize = 16;
	// The flag decides only what becomes of the face that was DXT5: without it the face ends as
	// RGBA8, with it as DXT5 again. Faces that were RGBA8 or missing are expected as RGBA8 in both
	// cases.
	struct FCase { DWORD Flags; BYTE Expected; } const Cases[] = { { 0, TEXFMT_RGBA8 }, { CSF_CompressFaces, TEXFMT_DXT5 } };
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Flags);
		// The case before left all six faces filled; unless they are cleared, the second case
		// would not exercise the making of missing ones.
		for (UTexture*& F : Cubemap->Faces) F = nullptr;
		// The sizes 8 and 4 differ from the sample's 16 on purpose: an existing face keeps its own
		// size, and only the faces made anew take the sample's.
		Cubemap->Faces[0] = Face(TEXFMT_DXT5, 8);
		Cubemap->Faces[1] = Face(TEXFMT_RGBA8, 4);
		Sample->SampleFlags = C.Flags;
		// The colours hang on this count. Left uncleared, the second case would start at seven,
		// and face 1 would be 0xFF808080 instead of 0xFF202020.
		Painter.Directions.clear();
		FCubemapGenerator(nullptr, Viewport).Generate(Sample);
		EXPECT_EQ(Cubemap->Faces[0]->Format, C.Expected);
		EXPECT_EQ(Cubemap->Faces[0]->USize, 8);
		EXPECT_EQ(Cubemap->Faces[1]->Format, TEXFMT_RGBA8);
		EXPECT_EQ(FirstPixel(Cubemap->Faces[1]), 0xFF202020u) << "the second face's picture";
		for (INT i = 2; i < 6; ++i)
		{
			ASSERT_NE(Cubemap->Faces[i], nullptr) << i;
			EXPECT_EQ(Cubemap->Faces[i]->Format, TEXFMT_RGBA8);
			EXPECT_EQ(Cubemap->Faces[i]->USize, 16);
			// Face 2 is the third drawn and holds 0xFF303030, face 5 the sixth and holds
			// 0xFF606060; a picture put in the wrong face shows up here.
			EXPECT_EQ(FirstPixel(Cubemap->Faces[i]), 0xFF000000u | (static_cast<DWORD>(i + 1) * 0x00101010u));
		}
	}
	// A stored face size of no use (none, or one asking for gigabytes) makes no face; the sample's existing faces are still drawn.
	for (const INT Size : { 0, -4, 1 << 20 })
	{
		SCOPED_TRACE(Size);
		// Faces 0 and 1 stay from the last case, so each round has both existing and missing
		// faces.
		for (INT i = 2; i < 6; ++i) Cubemap->Faces[i] = nullptr;
		// The largest size, 1 << 20, would be 1048576 texels a side, or four tebibytes for one
		// RGBA8 face.
		Sample->FaceSize = Size;
		FCubemapGenerator(nullptr, Viewport).Generate(Sample);
		for (INT i = 2; i < 6; ++i) EXPECT_EQ(Cubemap->Faces[i], nullptr);
		EXPECT_NE(Cubemap->Faces[1], nullptr);
	}
	// Without a cube map nothing is drawn.
	Painter.Directions.clear();
	Sample->Cubemap = nullptr;
	FCubemapGenerator(nullptr, Viewport).Generate(Sample);
	EXPECT_TRUE(Painter.Directions.empty());
}

TEST_F(CubemapGenerationTest, ADeviceThatHeldTheFormerFacesTakesTheRefreshedOnes)
{
	FTraversalInstall Install(&Painter);
	struct FCase { const char* Name; BYTE Format; } const Cases[] = { { "RGBA8 faces", TEXFMT_RGBA8 }, { "block-compressed faces", TEXFMT_DXT1 } };
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// All six faces exist beforehand, so none has to be made and the refresh has only existing
		// pictures to replace.
		for (UTexture*& F : Cubemap->Faces) F = Face(C.Format, 8);
		// The device uploaded the cube and confirmed its copy in this cache generation.
		FDeviceBaseTexture* Record = Cubemap->GetRenderInterface();
		const INT Uploaded = Record->GetRevision();
		// Any stamp other than -1 serves, as -1 is the value expected once the copy is out of
		// date.
		Record->CacheStamp = 7;
		// Asking twice with no change between must leave the stamp alone; this shows that the -1
		// further down comes from the refresh and not from the asking.
		EXPECT_EQ(Record, Cubemap->GetRenderInterface());
		EXPECT_EQ(Record->CacheStamp, 7) << "nothing changed yet: the kept copy stands";

		FCubemapGenerator(nullptr, Viewport).Generate(Sample);
		// The record is fetched again before it is checked, as a device would do, so it does not
		// matter whether the refresh or this call resets the stamp.
		Record = Cubemap->GetRenderInterface();
		EXPECT_EQ(Record->CacheStamp, -1) << "the device must look at the cube again";
		EXPECT_NE(Record->GetRevision(), Uploaded) << "and finds a new revision to upload";
	}
}

namespace
{
	// A reader that, like a package's, keeps the levels it reads lazily and comes back for their bytes.
	class FLazyMemoryReader : public FMemoryReader
	{
	public:
		using FMemoryReader::FMemoryReader;
		~FLazyMemoryReader() override
		{
			// The faces' loaders outlive this reader, which is local to a test. Those still
			// pointing at it are cut loose so that none comes back to a destroyed reader; one that
			// has since moved to another archive is left as it is.
			for (FLazyLoader* L : Loaders)
				if (L->SavedAr == this) L->SavedAr = nullptr, L->SavedPos = 0;
		}
		void AttachLazyLoader(FLazyLoader* L) override
		{
			Loaders.push_back(L);
			L->SavedAr = this;
			// The position at the time of attaching is where the loader's bytes will later be
			// looked for.
			L->SavedPos = Tell();
		}
		void DetachLazyLoader(FLazyLoader* L) override
		{
			// Once off the list, the loader is no longer touched by the destructor.
			Loaders.erase(std::remove(Loaders.begin(), Loaders.end(), L), Loaders.end());
			L->SavedAr = nullptr;
			L->SavedPos = 0;
		}
		std::vector<FLazyLoader*> Loaders;
	};
}

TEST_F(CubemapGenerationTest, FacesOfALoadedLevelKeepTheirNewTexelsAfterTheDeviceUploadsThem)
{
	FTraversalInstall Install(&Painter);
	// The stored faces hold one grey; their level's bytes stay in the file until read.
	TArray<BYTE> Stored;
	std::vector<INT> Offsets;
	{
		FMemoryWriter Writer(Stored);
		for (UTexture*& F : Cubemap->Faces)
		{
			F = Face(TEXFMT_RGBA8, 8);
			// Every stored pixel becomes 0x11111111, which no painted colour equals, as those all
			// have 0xFF in the top byte.
			std::memset(&F->Mips(0).Data.Bytes(0), 0x11, F->Mips(0).Data.Bytes.Num());
			// Taken before the level is written, so it marks where that level starts; the reader
			// seeks to it below.
			Offsets.push_back(Writer.Tell());
			F->Mips(0).Data.Serialize(Writer, -1);
		}
	}
	FLazyMemoryReader File(Stored);
	const UBOOL SavedLazy = GLazyLoading;
	// Must be on before the levels are read.
	GLazyLoading = 1;
	for (INT i = 0; i < CubemapGeneration::NUM_FACES; ++i)
	{
		File.Seek(Offsets[i]);
		Cubemap->Faces[i]->Mips(0).Data.Serialize(File, -1);
		// The precondition of the whole test: had the bytes been read at once, there would be no
		// way back to the file's grey.
		ASSERT_TRUE(Cubemap->Faces[i]->Mips(0).Data.IsPendingLoad());
	}
	GLazyLoading = SavedLazy;

	FCubemapGenerator(nullptr, Viewport).Generate(Sample);
	// One 8 by 8 face at four bytes a texel is 256 bytes, with 32 to a row.
	std::vector<BYTE> Uploaded(8 * 8 * 4);
	for (INT i = 0; i < CubemapGeneration::NUM_FACES; ++i)
	{
		SCOPED_TRACE(i);
		UTexture* F = Cubemap->Faces[i];
		const DWORD Drawn = 0xFF000000u | (static_cast<DWORD>(i + 1) * 0x00101010u);
		// The device reads the face for its copy and, in the game, lets go of the level's bytes.
		F->GetTextureData(0, Uploaded.data(), 8 * 4, TEXFMT_RGBA8, 0);
		DWORD First = 0;
		std::memcpy(&First, Uploaded.data(), 4);
		EXPECT_EQ(First, Drawn) << "the device took the drawn face";
		// The second read takes another path, through the device texture. A level still tied to
		// the file would give 0x11111111 here, though the first read was right; face 0 must give
		// 0xFF101010 both times.
		const BYTE* Texels = static_cast<const BYTE*>(F->DeviceTexture->GetRawMipData(0));
		ASSERT_NE(Texels, nullptr);
		std::memcpy(&First, Texels, 4);
		EXPECT_EQ(First, Drawn) << "read again, the face is still the drawn one, not the file's";
	}
}

TEST_F(CubemapGenerationTest, ASampleLeavesOutTheActorsItNamesAndOnlyThose)
{
	AActor* Lamp = ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage, FName(TEXT("HiddenLamp")));
	AActor* Crate = ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage, FName(TEXT("VisibleCrate")));
	Sample->HiddenActorNames.AddItem(FName(TEXT("HiddenLamp")));
	FSceneViewport View;
	View.SizeX = View.SizeY = 8;
	FCubemapFaceSceneNode FaceNode(&View, Sample, CubemapGeneration::FaceRotation(2));
	// Shares the viewport with the face node, so the two differ only in the kind of node.
	FLevelSceneNode Plain(&View);
	// The player's show flags are those the refresh sets: actors drawn.
	EXPECT_FALSE(FaceNode.ShouldDrawActor(Lamp));
	// Compared with the plain view instead of a fixed value, since show flags also have a say; the
	// face must not change the answer for an actor that is not named.
	EXPECT_EQ(FaceNode.ShouldDrawActor(Crate), Plain.ShouldDrawActor(Crate));
	EXPECT_EQ(Plain.ShouldDrawActor(Lamp), Plain.ShouldDrawActor(Crate)) << "the normal view still draws it";
	FPlaneVolume Frustum;
	FaceNode.GetViewFrustum(Frustum);
	EXPECT_EQ(Frustum.NumPlanes, 5);
}

TEST_F(CubemapGenerationTest, TheLevelsRefreshPassesOverSamplesMarkedToBeSkippedAndThoseWithoutACubeMap)
{
	ULevel* Level = ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
	ACubemapSampleInfo* Skipped = ConstructObject<ACubemapSampleInfo>(ACubemapSampleInfo::StaticClass(), GTransientPackage);
	ACubemapSampleInfo* Bare = ConstructObject<ACubemapSampleInfo>(ACubemapSampleInfo::StaticClass(), GTransientPackage);
	UCubemap* Untouched = ConstructObject<UCubemap>(UCubemap::StaticClass(), GTransientPackage);
	// With a cube map and a valid size of its own, this sample can be passed over only for its
	// flag.
	Skipped->Cubemap = Untouched;
	Skipped->SampleFlags = CSF_SkipRefresh;
	for (ACubemapSampleInfo* S : { Skipped, Bare, Sample }) S->FaceSize = 8;
	// Both cube maps start without faces, so a face present afterwards proves a refresh.
	for (UTexture*& F : Cubemap->Faces) F = nullptr;
	for (UTexture*& F : Untouched->Faces) F = nullptr;
	AActor* Other = ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
	// The sample to refresh comes last, behind a skipped one, a plain actor, an empty slot and one
	// without a cube map, so the pass must get beyond all of them. The casts give the list a
	// single element type.
	for (AActor* A : { static_cast<AActor*>(Skipped), Other, static_cast<AActor*>(nullptr), static_cast<AActor*>(Bare), static_cast<AActor*>(Sample) })
		Level->Actors.AddItem(A);
	// No painter is installed here, so the checks concern which faces are made, not their pixels.
	appGenerateCubemaps(Level);
	for (INT i = 0; i < CubemapGeneration::NUM_FACES; ++i)
	{
		SCOPED_TRACE(i);
		ASSERT_NE(Cubemap->Faces[i], nullptr) << "the sample to refresh gets its missing faces";
		EXPECT_EQ(Cubemap->Faces[i]->USize, 8);
		EXPECT_EQ(Cubemap->Faces[i]->Format, TEXFMT_RGBA8);
		EXPECT_EQ(Untouched->Faces[i], nullptr) << "the skipped sample's cube map is left alone";
	}
	EXPECT_EQ(Bare->Cubemap, nullptr);
}
