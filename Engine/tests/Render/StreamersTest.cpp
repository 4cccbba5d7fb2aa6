// The streamers' stream list: a file that fails to open keeps its slot so the
// later files' indexes stay right, and reads that cannot start end at once.
#include "engine/Render/Streamers.h"
#include "core/Base/Strings.h"
#include "FakeStreams.h"

#include <gtest/gtest.h>

using namespace streamtest;

TEST(Streamers, FailedFilesKeepTheirPlace)
{
	FFakeFiles Files;
	Files.Files[u"Quay_tex.bin"] = "QUAYQUAYQUAY";
	Files.Files[u"Dock_tex.bin"] = "DOCKDOCKDOCK";
	FFakeStream Factory(&Files);
	FStreamers S(&Factory);
	EXPECT_TRUE(S.AddStream(TEXT("Quay_tex.bin")));
	EXPECT_FALSE(S.AddStream(TEXT("Missing_tex.bin")));
	EXPECT_FALSE(S.AddStream(TEXT("")));
	EXPECT_TRUE(S.AddStream(TEXT("Dock_tex.bin")));
	ASSERT_EQ(S.Streams.Num(), 4);
	EXPECT_EQ(S.Streams(1), nullptr);

	struct FCase { INT File; INT Offset; INT Size; UBOOL Starts; const char* Expect; } Cases[] = {
		{0, 4, 4, 1, "QUAY"},
		{3, 0, 4, 1, "DOCK"},
		{1, 0, 4, 0, ""},
		{2, 0, 4, 0, ""},
		{4, 0, 4, 0, ""},
		{-1, 0, 4, 0, ""},
		{0, -4, 4, 0, ""},
		{0, 0, 0, 0, ""},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(&C - Cases);
		char Block[8] = {};
		FStreamRead R = S.Read(Block, C.Offset, C.Size, C.File);
		EXPECT_EQ(!R.Failed(), C.Starts);
		// A read that could not start ends at once, and unsuccessfully.
		ASSERT_TRUE(S.IsDone(R));
		EXPECT_EQ(S.Succeeded(R, C.Size), C.Starts);
		if (C.Starts) EXPECT_EQ(std::string(Block, 4), C.Expect);
		S.Free(R);
		EXPECT_TRUE(R.Failed());
	}
	EXPECT_EQ(Files.Freed, 2);
}

TEST(Streamers, ReadsEndWhenTheirStreamSaysSo)
{
	FFakeFiles Files;
	Files.Files[u"Quay_sm.bin"] = std::string(600, 'x');
	Files.Polls = 2;
	FFakeStream Factory(&Files);
	FStreamers S(&Factory);
	ASSERT_TRUE(S.AddStream(TEXT("Quay_sm.bin")));
	char Block[512];
	FStreamRead Whole = S.Read(Block, 0, 512, 0);
	FStreamRead Short = S.Read(Block, 512, 512, 0);
	EXPECT_FALSE(S.IsDone(Whole));
	EXPECT_FALSE(S.IsDone(Whole));
	EXPECT_TRUE(S.IsDone(Whole));
	EXPECT_TRUE(S.Succeeded(Whole, 512));
	EXPECT_FALSE(S.IsDone(Short));
	EXPECT_FALSE(S.IsDone(Short));
	// A read past the file's end gives fewer bytes than asked: not a success.
	EXPECT_TRUE(S.IsDone(Short));
	EXPECT_FALSE(S.Succeeded(Short, 512));
	S.Free(Whole);
	S.Free(Short);
	S.Free(Short);
	EXPECT_EQ(Files.Freed, 2);
	S.CloseAll();
	FStreamRead After = S.Read(Block, 0, 16, 0);
	EXPECT_TRUE(After.Failed());
}
