// The streamers' stream list: a file that fails to open keeps its slot so the
// later files' indexes stay right, and reads that cannot start end at once.
#include "engine/Render/Streamers.h"
#include "core/Base/Strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace
{
	// Files are bytes in memory; a read is done after Polls polls.
	struct FFakeFiles
	{
		std::map<std::u16string, std::string> Files;
		INT Polls = 0;
		INT Freed = 0;
	};

	class FFakeStream : public FStreamManager
	{
	public:
		FFakeFiles* Files;
		const std::string* Data = nullptr;
		struct FRead { INT PollsLeft; INT Bytes; };
		std::map<FStreamRequest*, FRead> Reads;
		char Handles[8] = {};
		INT Next = 0;

		explicit FFakeStream(FFakeFiles* InFiles) : Files(InFiles) {}
		FStreamManager* Create() override { return new FFakeStream(Files); }
		UBOOL Open(const TCHAR* Filename) override
		{
			auto It = Files->Files.find(std::u16string(Filename));
			Data = It == Files->Files.end() ? nullptr : &It->second;
			return Data != nullptr;
		}
		void Close() override { Data = nullptr; }
		FStreamRequest* ReadAsync(void* Buffer, QWORD Offset, INT Bytes) override
		{
			if (!Data || Next >= 8) return nullptr;
			const INT Got = Offset >= Data->size() ? 0 : static_cast<INT>(std::min<QWORD>(Bytes, Data->size() - Offset));
			if (Got) std::memcpy(Buffer, Data->data() + Offset, static_cast<size_t>(Got));
			FStreamRequest* R = reinterpret_cast<FStreamRequest*>(&Handles[Next++]);
			Reads[R] = {Files->Polls, Got};
			return R;
		}
		UBOOL IsDone(FStreamRequest* R) override
		{
			auto It = Reads.find(R);
			if (It == Reads.end()) return 0;
			if (It->second.PollsLeft > 0) { --It->second.PollsLeft; return 0; }
			return 1;
		}
		INT BytesRead(FStreamRequest* R) override { auto It = Reads.find(R); return It == Reads.end() ? -1 : It->second.Bytes; }
		void FreeRequest(FStreamRequest* R) override { Files->Freed += static_cast<INT>(Reads.erase(R)); }
	};
}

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
