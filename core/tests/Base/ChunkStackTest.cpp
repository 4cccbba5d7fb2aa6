#include "core/Base/ChunkStack.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Malloc.h"
#include "core/Base/OutputDevice.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
	// Records the size and tag of every block and forwards to the C library.
	// Without the sanitizers the global operators route here too: their blocks
	// (the recorder's own lists among them) pass through unrecorded, and only
	// frees of recorded blocks are counted.
	class FRecordingMalloc : public FMalloc
	{
	public:
		void* Malloc(SIZE_T Size, const TCHAR* Tag) override
		{
			if (Tag && appStrcmp(Tag, TEXT("new")) == 0) return std::malloc(Size);
			Sizes.push_back(Size);
			Tags.push_back(coretest::Narrow(Tag));
			void* Block = std::malloc(Size);
			Blocks.push_back(Block);
			return Block;
		}
		void* Realloc(void* Ptr, SIZE_T Size, const TCHAR*) override { return std::realloc(Ptr, Size); }
		void Free(void* Ptr) override
		{
			const auto Recorded = std::find(Blocks.begin(), Blocks.end(), Ptr);
			if (Recorded != Blocks.end())
			{
				// A later block at the same address is not this one.
				Blocks.erase(Recorded);
				++Frees;
			}
			std::free(Ptr);
		}
		std::vector<SIZE_T> Sizes;
		std::vector<std::string> Tags;
		std::vector<void*> Blocks;
		INT Frees = 0;
	};

	using coretest::FCaptureLog;

	class ChunkStackTest : public ::testing::Test
	{
	protected:
		void SetUp() override { SavedMalloc = GMalloc; GMalloc = &Recorder; Stack.Init(65536); }
		void TearDown() override
		{
			FChunkMark(Stack).Pop();
			FChunkMark Empty(Stack);
			Empty.SavedChunk = nullptr;
			Empty.SavedTop = nullptr;
			Empty.Pop();
			FChunkStack::FreeAllChunks();
			EXPECT_EQ(Recorder.Frees, static_cast<INT>(Recorder.Sizes.size()));
			GMalloc = SavedMalloc;
		}
		FRecordingMalloc Recorder;
		FMalloc* SavedMalloc = nullptr;
		FChunkStack Stack;
	};
}

TEST_F(ChunkStackTest, BlockSizesFollowTheDefaultAndLargePushes)
{
	struct Case { SQWORD Push; SIZE_T Block; INT DataSize; } Cases[] = {
		{ 100, 65536, 65536 - FChunkStack::CHUNK_OVERHEAD },
		// Size + 8 beyond the default data size takes a chunk of its own.
		{ 70000, 70008 + FChunkStack::CHUNK_OVERHEAD, 70008 },
	};
	for (const Case& C : Cases)
	{
		const size_t Before = Recorder.Sizes.size();
		BYTE* P = Stack.PushBytes(C.Push);
		ASSERT_NE(P, nullptr);
		EXPECT_EQ(reinterpret_cast<PTRINT>(P) % 8, 0u);
		ASSERT_EQ(Recorder.Sizes.size(), Before + 1);
		EXPECT_EQ(Recorder.Sizes.back(), C.Block);
		EXPECT_EQ(Recorder.Tags.back(), "MemChunk");
		EXPECT_EQ(Stack.TopChunk->DataSize, C.DataSize);
		EXPECT_EQ(P, Stack.TopChunk->Data());
	}
	EXPECT_EQ(Stack.GetByteCount(), 70000 + 65536 - FChunkStack::CHUNK_OVERHEAD);
}

TEST_F(ChunkStackTest, PushesAlignAndFillExactlyToTheEnd)
{
	BYTE* A = Stack.PushBytes(3);
	BYTE* B = Stack.PushBytes(5);
	EXPECT_EQ(B - A, 8);
	// Zero bytes still give a valid pointer inside the chunk.
	BYTE* Z = Stack.PushBytes(0);
	ASSERT_NE(Z, nullptr);
	EXPECT_EQ(Z - A, 16);
	const SQWORD Rest = Stack.End - Stack.Top;
	BYTE* Last = Stack.PushBytes(Rest);
	EXPECT_EQ(Last + Rest, Stack.End);
	EXPECT_EQ(Recorder.Sizes.size(), 1u);
	Stack.PushBytes(1);
	EXPECT_EQ(Recorder.Sizes.size(), 2u);
}

TEST_F(ChunkStackTest, SizesThatWouldWrapAreRefused)
{
	FCaptureLog Log;
	FOutputDevice* SavedLog = GLog;
	GLog = &Log;
	for (SQWORD Size : { SQWORD(-1), SQWORD(MAXINT), SQWORD(MAXINT) - 8, SQWORD(1) << 40 })
		EXPECT_EQ(Stack.PushBytes(Size), nullptr) << Size;
	GLog = SavedLog;
	EXPECT_EQ(Log.Lines.size(), 4u);
	EXPECT_TRUE(Recorder.Sizes.empty());
	EXPECT_NE(Stack.Push<INT>(4), nullptr);
}

TEST_F(ChunkStackTest, MarksReleaseToTheFreeListAndChunksAreReused)
{
	FChunkMark Empty(Stack);
	Stack.PushBytes(100);
	FChunkMark Inner(Stack);
	BYTE* Inside = Stack.PushBytes(200);
	Stack.PushBytes(70000);
	EXPECT_EQ(Recorder.Sizes.size(), 2u);
	Inner.Pop();
	// Back in the first chunk, at the saved top.
	EXPECT_EQ(Stack.PushBytes(200), Inside);
	EXPECT_EQ(GFreeChunks->DataSize, 70008);
	Empty.Pop();
	EXPECT_EQ(Stack.TopChunk, nullptr);
	EXPECT_EQ(Stack.Top, nullptr);
	EXPECT_EQ(Stack.GetByteCount(), 0);
	// The most recently released chunk that fits comes back first: no new memory.
	Stack.PushBytes(10);
	EXPECT_EQ(Stack.TopChunk->DataSize, 65536 - FChunkStack::CHUNK_OVERHEAD);
	Stack.PushBytes(65600);
	EXPECT_EQ(Stack.TopChunk->DataSize, 70008);
	EXPECT_EQ(Recorder.Sizes.size(), 2u);
}

TEST_F(ChunkStackTest, InitAgainReleasesTheHeldChunksForReuse)
{
	Stack.PushBytes(100);
	Stack.PushBytes(70000);
	ASSERT_EQ(Recorder.Sizes.size(), 2u);
	Stack.Init(65536);
	EXPECT_EQ(Stack.TopChunk, nullptr);
	EXPECT_EQ(Stack.Top, nullptr);
	EXPECT_EQ(Stack.End, nullptr);
	EXPECT_EQ(Stack.GetByteCount(), 0);
	INT Free = 0;
	for (FChunk* C = GFreeChunks; C; C = C->Next) ++Free;
	EXPECT_EQ(Free, 2);
	// Both chunks serve later pushes without new memory; the fixture's teardown
	// sees every block freed.
	Stack.PushBytes(10);
	Stack.PushBytes(65600);
	EXPECT_EQ(Recorder.Sizes.size(), 2u);
}

TEST_F(ChunkStackTest, ReportsListTotalsAndCounts)
{
	FChunkMark Empty(Stack);
	Stack.PushBytes(100);
	Stack.PushBytes(70000);
	FCaptureLog Log;
	FOutputDevice* SavedLog = GLog;
	GLog = &Log;
	Stack.Report(TEXT("GMem"));
	Empty.Pop();
	FChunkStack::ReportFreeChunks();
	GLog = SavedLog;
	ASSERT_EQ(Log.Lines.size(), 2u);
	EXPECT_EQ(Log.Lines[0], "- GMem: 132.38 KB, 2 chunks");
	EXPECT_EQ(Log.Lines[1], "- (Unused): 132.38 KB, 2 chunks");
}

TEST(PackageVersion, ComesFromVersionTxtOnceAndDefaultsTo100)
{
	coretest::TempDir Dir;
	char Was[4096];
	ASSERT_NE(getcwd(Was, sizeof(Was)), nullptr);
	ASSERT_EQ(chdir(Dir.Path.c_str()), 0);
	appResetPackageVersion();
	EXPECT_EQ(appGetPackageVersion(), 100);
	appResetPackageVersion();
	coretest::WriteFile(Dir / "version.TXT", "[SUMMARY]\r\nVERSION=105\r\n");
	EXPECT_EQ(appGetPackageVersion(), 105);
	coretest::WriteFile(Dir / "version.TXT", "[SUMMARY]\r\nVERSION=107\r\n");
	EXPECT_EQ(appGetPackageVersion(), 105);
	appResetPackageVersion();
	coretest::WriteFile(Dir / "version.TXT", "[SUMMARY]\r\nVERSION=-3\r\n");
	EXPECT_EQ(appGetPackageVersion(), -3);
	coretest::WriteFile(Dir / "version.TXT", "[SUMMARY]\r\nVERSION=108\r\n");
	EXPECT_EQ(appGetPackageVersion(), 108);
	appResetPackageVersion();
	ASSERT_EQ(chdir(Was), 0);
}
