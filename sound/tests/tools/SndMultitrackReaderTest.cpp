#include "CMultitrackReader.h"
#include "SMemory.h"
#include "SndMultitrackFiles.h"
#include "SndTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// A decoder's stand-in: only its address matters to the reader.
class TrackReader : public CTool
{
public:
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
};

// Hands out at most Step bytes a call and answers "starved" every other call.
class TricklingSource : public CTool
{
public:
	TricklingSource(std::vector<uint8_t> Bytes, uint32_t Step) : m_Bytes(std::move(Bytes)), m_ulStep(Step) {}
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	int32_t ReadBytes(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		Out = 0;
		// Finished is the answer only after the call that handed out the last bytes, which itself
		// answers with the segment's end.
		if (m_ulAt >= m_Bytes.size())
			return SND_TOOL_FINISHED;
		Out = std::min<uint32_t>({Request.Count, m_ulStep, static_cast<uint32_t>(m_Bytes.size() - m_ulAt)});
		std::memcpy(Request.Buffer, m_Bytes.data() + m_ulAt, Out);
		m_ulAt += Out;
		if (m_ulAt >= m_Bytes.size())
			return SND_TOOL_SEGMENT_END;
		// The first call starves, the second gives data, and so on. Out is filled in either case,
		// so a reader that dropped the bytes of a starved call would lose part of the file.
		return (++m_ulCalls % 2) ? SND_TOOL_STARVED : SND_TOOL_DATA;
	}

private:
	std::vector<uint8_t> m_Bytes;
	uint32_t m_ulStep;
	size_t m_ulAt = 0;
	uint32_t m_ulCalls = 0;
};

// What track t of the file should deliver: its prefix, then its bytes of each chunk.
std::vector<uint8_t> Expected(const SndTestMultitrack& M, uint32_t t)
{
	std::vector<uint8_t> Out = M.Prefixes[t];
	for (const auto& C : M.Chunks)
		Out.insert(Out.end(), C[t].begin(), C[t].end());
	return Out;
}

class SndMultitrackReaderTest : public SndTest
{
protected:
	// A reader of Tracks tracks over the file, with a stand-in decoder per track.
	void Open(const std::vector<uint8_t>& File, uint32_t Tracks)
	{
		// Memory is given a pointer into Data, so the copy is held as a member and outlasts the
		// caller's vector.
		Data = File;
		Reader.reset(CMultitrackReader::Create(Tracks));
		ASSERT_TRUE(Reader);
		ASSERT_TRUE(Memory.OpenOwned({0, Data.data(), 0, 0, static_cast<uint32_t>(Data.size()), 0}, nullptr));
		ASSERT_EQ(Reader->ConnectInput(&Memory), 0);
		Callers.clear();
		// A reader of fewer than two tracks refuses registration, so none is tried for it.
		for (uint32_t t = 0; t < Tracks && Tracks >= 2; ++t)
		{
			Callers.push_back(std::make_unique<TrackReader>());
			ASSERT_TRUE(Reader->RegisterReader(Callers.back().get(), t));
		}
	}
	// One pull of Count bytes for track t, appended to Got[t].
	int32_t Pull(uint32_t t, uint32_t Count)
	{
		std::vector<uint8_t> Buffer(Count);
		uint32_t Out = 0;
		const int32_t Status = Reader->ReadBytes({Count, Buffer.data()}, Out, Callers[t].get());
		EXPECT_LE(Out, Count);
		// The limit on Out keeps a wrong count from running past the buffer; the expectation above
		// reports it.
		Got[t].insert(Got[t].end(), Buffer.begin(), Buffer.begin() + std::min(Out, Count));
		return Status;
	}
	std::vector<uint8_t> Data;
	SMemory Memory;
	std::unique_ptr<CMultitrackReader> Reader;
	std::vector<std::unique_ptr<TrackReader>> Callers;
	// Open does not clear these, so a test with several cases does it between them.
	std::vector<uint8_t> Got[8];
};

TEST_F(SndMultitrackReaderTest, EachTrackGetsItsPrefixThenItsBytesOfEveryChunk)
{
	const struct
	{
		const char* Name;
		uint32_t Tracks;
		std::vector<uint32_t> Prefixes;
		std::vector<uint32_t> Pulls; // bytes per pull, per track
	} Cases[] = {
		{"two tracks in step", 2, {5, 0}, {64, 64}},
		{"a track without prefix starts with chunk data", 2, {0, 3}, {7, 1000}},
		{"three tracks at different speeds", 3, {2, 9, 0}, {1, 33, 500}},
		{"a pull smaller than the prefix", 2, {40, 40}, {3, 17}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const SndTestMultitrack M = SndCountingMultitrack(C.Tracks, 6, 50, C.Prefixes);
		Open(SndBuildMultitrack(M), C.Tracks);
		for (auto& G : Got)
			G.clear();
		std::vector<bool> Ended(C.Tracks, false);
		// A limit, so that a reader that never ends fails instead of hanging. The slowest track
		// takes 1 byte a pull and needs about 300 rounds.
		for (int Round = 0; Round < 2000; ++Round)
		{
			bool All = true;
			for (uint32_t t = 0; t < C.Tracks; ++t)
			{
				if (Ended[t])
					continue;
				const int32_t S = Pull(t, C.Pulls[t]);
				ASSERT_TRUE(S == SND_TOOL_DATA || S == SND_TOOL_SEGMENT_NEAR || S == SND_TOOL_SEGMENT_END) << S;
				// A track that has ended is not pulled again, so the others must be able to finish
				// without it.
				Ended[t] = S == SND_TOOL_SEGMENT_END;
				All = All && Ended[t];
			}
			if (All)
				break;
		}
		for (uint32_t t = 0; t < C.Tracks; ++t)
			EXPECT_EQ(Got[t], Expected(M, t)) << "track " << t;
		// Every track is done: the reader has finished.
		EXPECT_EQ(Pull(0, 10), SND_TOOL_FINISHED);
		EXPECT_EQ(Reader->GetKeptChunks(), 0u);
		EXPECT_TRUE(SndReports().empty());
	}
}

TEST_F(SndMultitrackReaderTest, AFastTrackKeepsOnlyTheChunksTheSlowOneStillNeeds)
{
	const SndTestMultitrack M = SndCountingMultitrack(2, 10, 100, {0, 0});
	Open(SndBuildMultitrack(M), 2);
	// Track 0 has 100 bytes in a chunk and track 1 has 101. Three chunks give track 1 only 303
	// bytes, so 350 need a fourth, and track 0 has read none of them yet.
	ASSERT_EQ(Pull(1, 350), SND_TOOL_DATA); // chunks 1 to 4 read
	EXPECT_EQ(Reader->GetKeptChunks(), 4u);
	ASSERT_EQ(Pull(0, 250), SND_TOOL_DATA); // track 0 now in chunk 3
	// With 250 bytes read, track 0 is done with chunks 1 and 2, so 3 and 4 remain.
	EXPECT_EQ(Reader->GetKeptChunks(), 2u);
	EXPECT_EQ(Pull(1, 100000), SND_TOOL_SEGMENT_END);
	// Track 1 has read up to chunk 10 while track 0 is still in chunk 3, which leaves chunks 3 to
	// 10.
	EXPECT_EQ(Reader->GetKeptChunks(), 8u);
	EXPECT_EQ(Pull(0, 100000), SND_TOOL_SEGMENT_END);
	EXPECT_EQ(Got[0], Expected(M, 0));
	EXPECT_EQ(Got[1], Expected(M, 1));
}

TEST_F(SndMultitrackReaderTest, HostileHeadersAreRefused)
{
	const struct
	{
		const char* Name;
		// The index of a 32-bit word in the file; its byte offset is four times this. Word 15 is
		// the size of the prefix table and word 16 the table's first entry.
		size_t Word;
		uint32_t Value;
		const char* Report; // null: refused without a message
	} Cases[] = {
		{"an old version", 0, 6, "You have an old MultiTrack version. Rebuild your MultiTrack files!"},
		{"another track count", 2, 3, nullptr},
		{"a size word within the header", 3, 64, nullptr},
		{"no last chunk", 4, 0, nullptr},
		{"a chunk header of another size", 5, 24, nullptr},
		{"chunks of no size", 6, 0, nullptr},
		{"chunks smaller than their header", 6, 12, nullptr},
		{"chunks too large to hold", 6, 0x7FFFFFFF, nullptr},
		{"no bytes of track 0", 7, 0, nullptr},
		{"no prefix table", 15, 0, nullptr},
		{"a prefix table too large to hold", 15, 0xFFFFFFF0, nullptr},
		{"a prefix table smaller than its sizes", 15, 4, nullptr},
		{"a prefix past its table", 16, 0x10000, nullptr},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SndReports().clear();
		std::vector<uint8_t> File = SndBuildMultitrack(SndCountingMultitrack(2, 3, 20, {4, 4}));
		SndSetWord(File, 4 * C.Word, C.Value);
		Open(File, 2);
		// The track that meets the bad header gets the error, and the reader is finished from then
		// on for the other track as well.
		EXPECT_EQ(Pull(0, 100), SND_TOOL_ERROR);
		EXPECT_EQ(Pull(1, 100), SND_TOOL_FINISHED);
		EXPECT_TRUE(Got[0].empty());
		if (C.Report)
			EXPECT_EQ(CountReports(SND_ERR_READ_FILE, C.Report), 1);
		else
			EXPECT_TRUE(SndReports().empty());
		Got[0].clear();
		Got[1].clear();
	}
}

TEST_F(SndMultitrackReaderTest, HostileChunksAreRefused)
{
	const SndTestMultitrack M = SndCountingMultitrack(2, 3, 20, {0, 0});
	const std::vector<uint8_t> Good = SndBuildMultitrack(M);
	// A 64-byte header, then the prefix table with one 4-byte size for each of the two tracks; the
	// prefixes themselves are empty.
	const size_t FirstChunk = 64 + 8;
	// A 12-byte chunk header, two 4-byte track sizes, then 20 bytes for track 0 and 21 for track
	// 1: 61 in all.
	const uint32_t ChunkSize = 12 + 8 + 20 + 21;
	// Bytes 12 and 16 of a chunk hold the sizes of tracks 0 and 1. 0x80000000 + 0x80000010 wraps
	// to 16 in 32 bits, which would seem to fit into 61 bytes. The short file ends 10 bytes into
	// its second chunk, before that chunk's header is complete.
	const struct
	{
		const char* Name;
		std::vector<uint8_t> File;
	} Cases[] = {
		{"track bytes beyond the chunk", [&] { auto F = Good; SndSetWord(F, FirstChunk + 16, 0xFFFFFFF0); return F; }()},
		{"track bytes that together overflow", [&] { auto F = Good; SndSetWord(F, FirstChunk + 12, 0x80000000); SndSetWord(F, FirstChunk + 16, 0x80000010); return F; }()},
		{"a chunk cut short", std::vector<uint8_t>(Good.begin(), Good.begin() + FirstChunk + ChunkSize + 10)},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Open(C.File, 2);
		int32_t S = SND_TOOL_DATA;
		// The first pulls may succeed, since the cut file has a good first chunk. The loop stops
		// at the first status that is neither data nor near the segment's end.
		for (int i = 0; i < 10 && (S == SND_TOOL_DATA || S == SND_TOOL_SEGMENT_NEAR); ++i)
			S = Pull(0, 30);
		EXPECT_EQ(S, SND_TOOL_ERROR);
		EXPECT_EQ(Pull(1, 30), SND_TOOL_FINISHED);
		Got[0].clear();
		Got[1].clear();
	}
	// A chunk of another kind carries nothing.
	auto F = Good;
	// The word at byte 8 of a chunk gives its kind. The reader must step over the whole chunk and
	// go on with the next.
	SndSetWord(F, FirstChunk + 8, 9);
	Open(F, 2);
	while (Pull(0, 1000) == SND_TOOL_DATA)
	{
	}
	std::vector<uint8_t> Want;
	// Starts at 1, because the first chunk is the one that was changed.
	for (size_t c = 1; c < M.Chunks.size(); ++c)
		Want.insert(Want.end(), M.Chunks[c][0].begin(), M.Chunks[c][0].end());
	EXPECT_EQ(Got[0], Want);
}

TEST_F(SndMultitrackReaderTest, OnlyRegisteredDecodersRead)
{
	const std::vector<uint8_t> File = SndBuildMultitrack(SndCountingMultitrack(2, 2, 10, {0, 0}));
	Open(File, 2);
	TrackReader Stranger;
	EXPECT_FALSE(Reader->RegisterReader(nullptr, 0));
	EXPECT_FALSE(Reader->RegisterReader(&Stranger, 2));
	EXPECT_FALSE(Reader->RegisterReader(&Stranger, 1)); // taken
	// A decoder that already has its track is refused as well, even for that same track.
	EXPECT_FALSE(Reader->RegisterReader(Callers[0].get(), 0));
	EXPECT_EQ(Reader->GetTrack(&Stranger), -1);
	EXPECT_EQ(Reader->GetTrack(Callers[1].get()), 1);
	std::vector<uint8_t> Buffer(10);
	uint32_t Out = 0;
	EXPECT_EQ(Reader->ReadBytes({10, Buffer.data()}, Out, &Stranger), SND_TOOL_ERROR);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Problem associating tracks!"), 1);
	// A stranger's call is an error for the stranger alone; unlike a bad header, it does not end
	// the reader for registered decoders.
	EXPECT_EQ(Pull(0, 10), SND_TOOL_DATA);

	EXPECT_EQ(CMultitrackReader::Create(0), nullptr);
	// A reader of one track can be created, but no decoder can register with it, so a read from it
	// fails too. The report count rises to 2 because the first warning was not cleared.
	Open(File, 1);
	EXPECT_FALSE(Reader->RegisterReader(&Stranger, 0));
	EXPECT_EQ(Reader->ReadBytes({10, Buffer.data()}, Out, &Stranger), SND_TOOL_ERROR);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Problem associating tracks!"), 2);
	EXPECT_FALSE(Reader->SetTrackCount(1));
}

// A source that starves now and then: every track still gets all its bytes
// in order, and while one track waits for the source the others wait too.
TEST_F(SndMultitrackReaderTest, AStarvingSourceLosesNothing)
{
	const SndTestMultitrack M = SndCountingMultitrack(2, 5, 40, {6, 2});
	// At most 13 bytes a call, while a chunk here is 12 + 8 + 40 + 41 = 101 bytes, so a chunk
	// takes several calls and parts of it must be kept between them.
	TricklingSource Source(SndBuildMultitrack(M), 13);
	Reader.reset(CMultitrackReader::Create(2));
	ASSERT_EQ(Reader->ConnectInput(&Source), 0);
	Callers.clear();
	for (uint32_t t = 0; t < 2; ++t)
	{
		Callers.push_back(std::make_unique<TrackReader>());
		ASSERT_TRUE(Reader->RegisterReader(Callers.back().get(), t));
	}
	bool Ended[2] = {false, false};
	bool OtherWaited = false;
	for (int Round = 0; Round < 1000 && !(Ended[0] && Ended[1]); ++Round)
		for (uint32_t t = 0; t < 2; ++t)
		{
			if (Ended[t])
				continue;
			const int32_t S = Pull(t, 25);
			ASSERT_NE(S, SND_TOOL_ERROR);
			// Track 1 must see the starving too, and not be told that it has ended or failed.
			if (S == SND_TOOL_STARVED && t == 1)
				OtherWaited = true;
			Ended[t] = S == SND_TOOL_SEGMENT_END;
		}
	EXPECT_TRUE(Ended[0] && Ended[1]);
	EXPECT_TRUE(OtherWaited);
	EXPECT_EQ(Got[0], Expected(M, 0));
	EXPECT_EQ(Got[1], Expected(M, 1));
}
} // namespace
