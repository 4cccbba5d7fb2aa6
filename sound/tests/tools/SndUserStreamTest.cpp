/*
 * Drives user streams, whose sound bytes come from the game, first as bare byte sources and then
 * as whole voices with a decoder behind the source. Free functions play the game's callbacks and
 * write their calls into globals, which the fixtures reset in SetUp so that one test's records
 * don't reach the next. The push tests queue buffers and reset markers, read through them and
 * compare bytes, status, phase and released buffers. The voice tests pull blocks of frames from
 * the output and check that pieces cut by a marker join up, and that the game hears of the reset
 * one latency later.
 */
#include "CUserSources.h"
#include "SndTestSupport.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr SndFormat UserStreamFormat = {SND_FORMAT_PCM_FRAMES, 16, 2, 22050};

struct UserRelease
{
	intptr_t Stream;
	int32_t Id;
	intptr_t Value;
};
std::vector<UserRelease> GUserReleases;
CUserSourceTool* GUserRepushInto = nullptr;
std::vector<uint8_t> GUserRepushBytes;

// Plays the game's release callback. With GUserRepushInto set it also pushes a new buffer from
// inside the callback, so the source is re-entered while it is still handing a buffer back.
void UserRecordRelease(intptr_t Stream, int32_t Id, intptr_t Value)
{
	GUserReleases.push_back({Stream, Id, Value});
	if (GUserRepushInto)
	{
		// The global is cleared before the push, so a release that follows, even one nested in
		// this push, cannot push again.
		CUserSourceTool* Into = GUserRepushInto;
		GUserRepushInto = nullptr; // once
		Into->PushBuffer({static_cast<uint32_t>(GUserRepushBytes.size()), GUserRepushBytes.data()}, 99, false);
	}
}

struct UserFill
{
	intptr_t Stream;
	uint32_t Count;
	void* Buffer;
};
std::vector<UserFill> GUserFills;
// Plays the game's fill callback: it must write the whole Count bytes, since the source reports
// them as delivered.
void UserRecordFill(intptr_t Stream, uint32_t Count, void* Buffer)
{
	GUserFills.push_back({Stream, Count, Buffer});
	std::memset(Buffer, 0x5A, Count);
}

class SndUserStreamTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		GUserReleases.clear();
		GUserFills.clear();
		GUserRepushInto = nullptr;
	}

	// Builds a stereo source and hands its ownership to the caller. Destroying a push source
	// releases what it still holds, so the moment the returned pointer dies matters to tests that
	// count releases.
	static std::unique_ptr<CUserSourceTool> Make(int32_t Kind, void* GameCallback, intptr_t Stream = 7)
	{
		CUserSourceTool* S = nullptr;
		const SndUserStreamSettings Settings = {Kind, GameCallback, nullptr, 0};
		EXPECT_EQ(CreateUserSource(&S, UserStreamFormat, Settings, Stream), 0);
		return std::unique_ptr<CUserSourceTool>(S);
	}
};

TEST_F(SndUserStreamTest, SourcesAreMadeByKindAndYieldTheStreamsRawBytes)
{
	struct Case
	{
		int32_t Kind;
		int32_t Result;
	};
	// Kinds just outside the known range, 3 and -1, must be refused and leave the result pointer
	// null.
	const Case Cases[] = {{SND_USER_EMPTY, 0}, {SND_USER_CALLBACK, 0}, {SND_USER_PUSH, 0}, {3, -1}, {-1, -1}};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Kind);
		CUserSourceTool* S = nullptr;
		void* Game = C.Kind == SND_USER_PUSH ? reinterpret_cast<void*>(&UserRecordRelease)
											 : reinterpret_cast<void*>(&UserRecordFill);
		const SndUserStreamSettings Settings = {C.Kind, Game, nullptr, 0};
		ASSERT_EQ(CreateUserSource(&S, UserStreamFormat, Settings, 3), C.Result);
		if (C.Result != 0)
		{
			EXPECT_EQ(S, nullptr);
			continue;
		}
		std::unique_ptr<CUserSourceTool> Owned(S);
		SndFormat F;
		S->GetFormat(F);
		EXPECT_EQ(F.FormatTag, SND_FORMAT_RAW_BYTES);
		EXPECT_EQ(F.Bits, UserStreamFormat.Bits);
		EXPECT_EQ(F.Channels, UserStreamFormat.Channels);
		EXPECT_EQ(F.Rate, UserStreamFormat.Rate);
		EXPECT_EQ(S->m_lStream, 3);
		// A user source starts its row: it takes no input, not even itself, and its bytes come out
		// through ReadBytes, so Process answers with an error.
		EXPECT_EQ(S->ConnectInput(S), -1);
		uint32_t Out = 1;
		uint8_t Byte = 0;
		EXPECT_EQ(S->Process({1, &Byte}, Out, nullptr), SND_TOOL_ERROR);
		const bool Push = C.Kind == SND_USER_PUSH;
		uint8_t Data[4] = {};
		// PushBuffer and PushReset exist on the common base, but a negative result tells the
		// caller that this kind does not queue.
		EXPECT_EQ(S->PushBuffer({4, Data}, 0, false) >= 0, Push);
		EXPECT_EQ(S->PushReset() >= 0, Push);
	}
	EXPECT_EQ(CreateUserSource(nullptr, UserStreamFormat, {SND_USER_EMPTY, nullptr, nullptr, 0}, 0), -1);
}

TEST_F(SndUserStreamTest, TheEmptySourceHasNothingToGive)
{
	auto S = Make(SND_USER_EMPTY, nullptr);
	uint8_t Buffer[64];
	// Starts nonzero so that the check below proves the source wrote the count itself.
	uint32_t Out = 5;
	EXPECT_EQ(S->ReadBytes({64, Buffer}, Out, nullptr), SND_TOOL_FINISHED);
	EXPECT_EQ(Out, 0u);
}

TEST_F(SndUserStreamTest, ACallbackSourceIsAskedForExactlyEachRequestAndNeverStarves)
{
	auto S = Make(SND_USER_CALLBACK, reinterpret_cast<void*>(&UserRecordFill), 11);
	// Odd and large sizes are mixed to show that requests are neither rounded nor split. The
	// position after each is the running sum: 1, 4097, 4114, 12306, 12308.
	const uint32_t Requests[] = {1, 4096, 17, 8192, 2};
	std::vector<uint8_t> Buffer(8192, 0);
	uint32_t Delivered = 0;
	for (uint32_t N : Requests)
	{
		SCOPED_TRACE(N);
		uint32_t Out = 0;
		EXPECT_EQ(S->ReadBytes({N, Buffer.data()}, Out, nullptr), SND_TOOL_DATA);
		EXPECT_EQ(Out, N);
		ASSERT_FALSE(GUserFills.empty());
		EXPECT_EQ(GUserFills.back().Stream, 11);
		EXPECT_EQ(GUserFills.back().Count, N);
		EXPECT_EQ(GUserFills.back().Buffer, Buffer.data());
		Delivered += N;
		EXPECT_EQ(S->GetPosByte(), Delivered);
	}
	EXPECT_EQ(GUserFills.size(), std::size(Requests));
	// Paused: nothing asked of the game.
	S->Pause();
	uint32_t Out = 3;
	EXPECT_EQ(S->ReadBytes({16, Buffer.data()}, Out, nullptr), SND_TOOL_PAUSED);
	EXPECT_EQ(Out, 0u);
	EXPECT_EQ(GUserFills.size(), std::size(Requests));
}

// A script of pushes and reads on a push buffer. The bytes reported by the
// reads must be the pushed bytes in order, none skipped and none twice.
struct PushStep
{
	char Op; // 'B' push a buffer of Arg bytes, 'M' a reset marker, 'R' read Arg bytes, 'C' ClearReset, 'F' flush
	uint32_t Arg;
	int32_t Status; // of a read
	uint32_t Out;	// of a read
	// A running total since the case began, not the number released by this step alone.
	size_t Released; // buffers handed back after the step
	// In these scripts 0 is idle, 1 follows a read that returned SND_TOOL_SEGMENT_NEAR, and 2
	// follows one that returned SND_TOOL_SEGMENT_END. ClearReset takes it from 2 back to 0.
	int32_t Phase;	 // after the step
};

struct PushCase
{
	const char* Name;
	std::vector<PushStep> Steps;
	int TwoMarkerWarnings;
	int LatencyWarnings;
};

const char* const TwoMarkers = "Warning: 2 Queued resets in a row, second one ignored.";
const char* const TooSoon =
	"Time between 2 resets is smaller than audio renderer latency : This is not supported yet. Reset is ignored.";

TEST_F(SndUserStreamTest, PushBuffersAreReadInOrderAndCutAtResetMarkers)
{
	// A buffer is released once its last byte is read. In the first case 6000 bytes take 4096 and
	// 1904, releasing one buffer; the next 2192 finish the second. In the armed case three reads
	// of 256 leave 232 of 1000, so a request for 512 stops there and 512 and 488 then use up the
	// next buffer. In the case with the latency warning the late marker leaves no cut: the last
	// read joins the remaining 488 bytes to 24 of the new buffer. Flushing counts three releases,
	// as the marker is not handed back.
	const PushCase Cases[] = {
		{"three buffers, one read across two",
			{{'B', 4096, 0, 0, 0, 0}, {'B', 4096, 0, 0, 0, 0}, {'B', 4096, 0, 0, 0, 0},
				{'R', 6000, SND_TOOL_DATA, 6000, 1, 0}, {'R', 2192, SND_TOOL_DATA, 2192, 2, 0}},
			0, 0},
		{"a request larger than what is queued waits",
			{{'B', 4096, 0, 0, 0, 0}, {'R', 8192, SND_TOOL_STARVED, 0, 0, 0}, {'B', 4096, 0, 0, 0, 0},
				{'R', 8192, SND_TOOL_DATA, 8192, 2, 0}},
			0, 0},
		{"an empty queue starves", {{'R', 16, SND_TOOL_STARVED, 0, 0, 0}}, 0, 0},
		{"the third idle read arms the reset",
			{{'B', 4096, 0, 0, 0, 0}, {'R', 1024, SND_TOOL_DATA, 1024, 0, 0}, {'R', 1024, SND_TOOL_DATA, 1024, 0, 0},
				{'R', 1024, SND_TOOL_SEGMENT_NEAR, 1024, 0, 1}, {'R', 1024, SND_TOOL_DATA, 1024, 1, 1}},
			0, 0},
		{"armed, a marker mid-request ends the read with the bytes before it",
			{{'B', 1000, 0, 0, 0, 0}, {'R', 256, SND_TOOL_DATA, 256, 0, 0}, {'R', 256, SND_TOOL_DATA, 256, 0, 0},
				{'R', 256, SND_TOOL_SEGMENT_NEAR, 256, 0, 1}, {'M', 0, 0, 0, 0, 1}, {'B', 1000, 0, 0, 0, 1},
				{'R', 512, SND_TOOL_SEGMENT_END, 232, 1, 2}, {'R', 512, SND_TOOL_DATA, 512, 1, 2},
				{'C', 0, 0, 0, 1, 0}, {'R', 488, SND_TOOL_DATA, 488, 2, 0}},
			0, 0},
		{"idle, a marker mid-request announces the reset and keeps the bytes before it",
			{{'B', 300, 0, 0, 0, 0}, {'M', 0, 0, 0, 0, 0}, {'B', 1000, 0, 0, 0, 0},
				{'R', 512, SND_TOOL_SEGMENT_NEAR, 300, 1, 1}, {'R', 512, SND_TOOL_SEGMENT_END, 0, 1, 2},
				{'R', 512, SND_TOOL_DATA, 512, 1, 2}},
			0, 0},
		{"a marker right after another is ignored with a warning",
			{{'B', 300, 0, 0, 0, 0}, {'M', 0, 0, 0, 0, 0}, {'M', 0, 0, 0, 0, 0}, {'B', 1000, 0, 0, 0, 0},
				{'R', 512, SND_TOOL_SEGMENT_NEAR, 300, 1, 1}, {'R', 512, SND_TOOL_SEGMENT_END, 0, 1, 2},
				{'R', 512, SND_TOOL_DATA, 512, 1, 2}},
			1, 0},
		{"markers before any data are dropped silently",
			{{'M', 0, 0, 0, 0, 0}, {'M', 0, 0, 0, 0, 0}, {'B', 512, 0, 0, 0, 0}, {'R', 512, SND_TOOL_DATA, 512, 1, 0}},
			0, 0},
		{"a marker before the last reset was heard is ignored",
			{{'B', 300, 0, 0, 0, 0}, {'M', 0, 0, 0, 0, 0}, {'B', 1000, 0, 0, 0, 0},
				{'R', 512, SND_TOOL_SEGMENT_NEAR, 300, 1, 1}, {'R', 512, SND_TOOL_SEGMENT_END, 0, 1, 2},
				{'R', 512, SND_TOOL_DATA, 512, 1, 2}, {'M', 0, 0, 0, 1, 2}, {'B', 600, 0, 0, 1, 2},
				{'R', 512, SND_TOOL_DATA, 512, 2, 2}},
			0, 1},
		{"flushing hands every buffer back",
			{{'B', 100, 0, 0, 0, 0}, {'B', 200, 0, 0, 0, 0}, {'M', 0, 0, 0, 0, 0}, {'B', 300, 0, 0, 0, 0},
				{'F', 0, 0, 0, 3, 0}, {'R', 16, SND_TOOL_STARVED, 0, 3, 0}},
			0, 0},
	};
	for (const PushCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Both records are cleared for each case, because the previous case's source gave back its
		// remaining buffers when it was destroyed at the end of the loop body.
		SndReports().clear();
		GUserReleases.clear();
		auto Owned = Make(SND_USER_PUSH, reinterpret_cast<void*>(&UserRecordRelease), 21);
		auto* P = static_cast<CPushBufferTool*>(Owned.get());
		std::vector<std::vector<uint8_t>> Buffers;
		Buffers.reserve(C.Steps.size());
		std::vector<uint8_t> Pushed; // all pushed bytes in order
		std::vector<int32_t> DataIds;
		size_t Heard = 0;
		uint32_t Delivered = 0;
		int StepNo = 0;
		for (const PushStep& S : C.Steps)
		{
			// StepNo is already raised when the step runs, so the first step pushes with the value
			// 1001. That is why the released values are expected to be above 1000.
			SCOPED_TRACE(StepNo++);
			switch (S.Op)
			{
			case 'B':
			{
				std::vector<uint8_t> B(S.Arg);
				// Neighbouring bytes differ by 7 and each buffer starts 53 further on: the first
				// begins 1, 8, 15 and the second 54, 61. A skipped, repeated or swapped byte
				// therefore shows in the comparison.
				for (uint32_t i = 0; i < S.Arg; ++i)
					B[i] = static_cast<uint8_t>(Buffers.size() * 53 + i * 7 + 1);
				Pushed.insert(Pushed.end(), B.begin(), B.end());
				Buffers.push_back(std::move(B));
				const int32_t Id = P->PushBuffer({S.Arg, Buffers.back().data()}, 1000 + StepNo, false);
				EXPECT_GE(Id, 0);
				DataIds.push_back(Id);
				break;
			}
			case 'M':
				EXPECT_GE(P->PushReset(), 0);
				break;
			case 'C':
				P->ClearReset();
				break;
			case 'F':
				P->FlushBuffers();
				EXPECT_EQ(P->GetQueued(), 0);
				break;
			case 'R':
			{
				std::vector<uint8_t> Out(S.Arg, 0xEE);
				// An unlikely start value, so that a starved read has to set the count to zero
				// itself.
				uint32_t Count = 12345;
				EXPECT_EQ(P->ReadBytes({S.Arg, Out.data()}, Count, nullptr), S.Status);
				ASSERT_EQ(Count, S.Out);
				// Must hold before the comparison, which would otherwise run past the end of
				// Pushed.
				ASSERT_LE(Heard + Count, Pushed.size());
				EXPECT_TRUE(std::equal(Out.begin(), Out.begin() + Count, Pushed.begin() + Heard));
				Heard += Count;
				Delivered += Count;
				// The position counts bytes delivered since the source was made; neither a marker
				// nor ClearReset sets it back.
				EXPECT_EQ(P->GetPosByte(), Delivered);
				break;
			}
			}
			EXPECT_EQ(GUserReleases.size(), S.Released);
			EXPECT_EQ(P->GetPhase(), S.Phase);
		}
		// Buffers come back in push order, each once, with its id and value.
		for (size_t i = 0; i < GUserReleases.size(); ++i)
		{
			// DataIds holds the ids of buffers only. Markers use up ids too, so a marker reported
			// as released would break the match.
			ASSERT_LT(i, DataIds.size());
			EXPECT_EQ(GUserReleases[i].Stream, 21);
			EXPECT_EQ(GUserReleases[i].Id, DataIds[i]);
			EXPECT_GT(GUserReleases[i].Value, 1000);
		}
		EXPECT_EQ(CountReports(SND_ERR_WARNING, TwoMarkers), C.TwoMarkerWarnings);
		EXPECT_EQ(CountReports(SND_ERR_WARNING, TooSoon), C.LatencyWarnings);
	}
}

TEST_F(SndUserStreamTest, IdsCountBuffersAndMarkersAlike)
{
	auto Owned = Make(SND_USER_PUSH, reinterpret_cast<void*>(&UserRecordRelease));
	uint8_t Data[8] = {};
	EXPECT_EQ(Owned->PushBuffer({8, Data}, 0, false), 0);
	EXPECT_EQ(Owned->PushReset(), 1);
	// A buffer with a marker behind it: the buffer's id is given.
	EXPECT_EQ(Owned->PushBuffer({8, Data}, 0, true), 2);
	// The marker behind the previous buffer took id 3, so this buffer gets 4. The queue then holds
	// five entries: three buffers and two markers.
	EXPECT_EQ(Owned->PushBuffer({8, Data}, 0, false), 4);
	EXPECT_EQ(static_cast<CPushBufferTool*>(Owned.get())->GetQueued(), 5);
	// Bytes that are not there are refused.
	EXPECT_EQ(Owned->PushBuffer({8, nullptr}, 0, false), -1);
	// A refused push leaves the queue as it was.
	EXPECT_EQ(static_cast<CPushBufferTool*>(Owned.get())->GetQueued(), 5);
}

TEST_F(SndUserStreamTest, APushBufferGivesBackWhatIsLeftWhenItGoes)
{
	auto Owned = Make(SND_USER_PUSH, reinterpret_cast<void*>(&UserRecordRelease), 4);
	uint8_t Data[100] = {};
	Owned->PushBuffer({100, Data}, 1, false);
	Owned->PushReset();
	Owned->PushBuffer({100, Data}, 2, false);
	uint8_t Out[50];
	uint32_t Count = 0;
	Owned->ReadBytes({50, Out}, Count, nullptr);
	EXPECT_TRUE(GUserReleases.empty());
	// Destroying the source releases the half-read buffer first and then the unread one, in push
	// order. The marker between them gives no call.
	Owned.reset();
	ASSERT_EQ(GUserReleases.size(), 2u);
	EXPECT_EQ(GUserReleases[0].Value, 1);
	EXPECT_EQ(GUserReleases[1].Value, 2);
}

TEST_F(SndUserStreamTest, ABufferPushedFromTheReleaseCallbackIsReadNext)
{
	auto Owned = Make(SND_USER_PUSH, reinterpret_cast<void*>(&UserRecordRelease));
	std::vector<uint8_t> First(256, 0x11);
	GUserRepushBytes.assign(256, 0x22);
	// Set before the first buffer is read out, since the release at the end of that read is what
	// triggers the second push.
	GUserRepushInto = Owned.get();
	Owned->PushBuffer({256, First.data()}, 1, false);
	std::vector<uint8_t> Out(256);
	uint32_t Count = 0;
	EXPECT_EQ(Owned->ReadBytes({256, Out.data()}, Count, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Count, 256u);
	EXPECT_EQ(Out[255], 0x11);
	// The read that emptied the first buffer has already returned its own bytes, and the one entry
	// now queued is the buffer pushed by the callback.
	EXPECT_EQ(static_cast<CPushBufferTool*>(Owned.get())->GetQueued(), 1);
	EXPECT_EQ(Owned->ReadBytes({256, Out.data()}, Count, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Count, 256u);
	EXPECT_EQ(Out[0], 0x22);
	// The second buffer is released as well, but the hook was used up, so no third one is queued.
	ASSERT_EQ(GUserReleases.size(), 2u);
	EXPECT_EQ(GUserReleases[1].Value, 99);
}

TEST_F(SndUserStreamTest, APausedPushBufferReadsNothing)
{
	auto Owned = Make(SND_USER_PUSH, reinterpret_cast<void*>(&UserRecordRelease));
	uint8_t Data[64] = {};
	Owned->PushBuffer({64, Data}, 1, false);
	Owned->Pause();
	uint8_t Out[64];
	uint32_t Count = 9;
	// A pause keeps the queued buffer and still sets the count to zero; after Resume the same 64
	// bytes can be read in full.
	EXPECT_EQ(Owned->ReadBytes({64, Out}, Count, nullptr), SND_TOOL_PAUSED);
	EXPECT_EQ(Count, 0u);
	Owned->Resume();
	EXPECT_EQ(Owned->ReadBytes({64, Out}, Count, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Count, 64u);
}
} // namespace

#include "CUserStreamVoice.h"
#include "SndVorbisFiles.h"
#include "TDecoder.h"
#include "managers/CSoundManager.h"

namespace
{
// Stream and output share one format, so with PCM the frames should come out unchanged and can be
// compared one by one. A mono frame is two bytes, hence the sizes times 2 in the pushes.
constexpr SndFormat UserVoiceOutput = {SND_FORMAT_PCM_FRAMES, 16, 1, 22050};
constexpr SndFormat UserVoiceStream = {SND_FORMAT_PCM_FRAMES, 16, 1, 22050};

std::vector<intptr_t> GUserResetsHeard;
// When set, it must point to a living voice with a push source, because the reset callback reads
// its state and casts its source to CPushBufferTool.
CUserStreamVoice* GUserWatched = nullptr;
int32_t GUserStateWhenHeard = -1, GUserPhaseWhenHeard = -1;
// Takes a snapshot of the stream during the callback itself, as the state could have moved on by
// the time the pull returns to the test.
void UserRecordResetHeard(intptr_t Data)
{
	GUserResetsHeard.push_back(Data);
	if (GUserWatched)
	{
		GUserStateWhenHeard = GUserWatched->GetStreamState();
		GUserPhaseWhenHeard = static_cast<CPushBufferTool*>(GUserWatched->GetSource())->GetPhase();
	}
}

// Mono 16-bit frames counting up from First.
std::vector<int16_t> UserRamp(int16_t First, size_t Count)
{
	std::vector<int16_t> Frames(Count);
	for (size_t i = 0; i < Count; ++i)
		Frames[i] = static_cast<int16_t>(First + static_cast<int16_t>(i));
	return Frames;
}

class SndUserStreamVoiceTest : public SndUserStreamTest
{
protected:
	void SetUp() override
	{
		SndUserStreamTest::SetUp();
		GUserResetsHeard.clear();
		GUserWatched = nullptr;
	}
	// Keeps the new voice in Voice for TearDown to release. A test that makes a second one must
	// release the first before calling this, or the pointer to it is lost.
	CUserStreamVoice* MakeVoice(int32_t Kind = SND_USER_PUSH)
	{
		CVoice* V = nullptr;
		const SndUserStreamSettings Settings = {Kind, reinterpret_cast<void*>(&UserRecordRelease), UserRecordResetHeard, 77};
		EXPECT_EQ(CreateUserStreamVoice(&V, SND_DECODER_PCM, UserVoiceStream, UserVoiceOutput, Settings, 5), 0);
		Voice = V;
		return static_cast<CUserStreamVoice*>(V);
	}
	void TearDown() override
	{
		// Cleared before the voice goes, so that the callback cannot follow a pointer to a
		// released voice.
		GUserWatched = nullptr;
		ReleaseSoftwareVoice(&Voice);
		SndUserStreamTest::TearDown();
	}
	// Pulls one block from the voice; the frames it gave are appended.
	int32_t Pull(uint32_t Frames, std::vector<int16_t>& Heard, uint32_t* Given = nullptr)
	{
		std::vector<int16_t> Block(Frames, -1);
		uint32_t Out = 0;
		const int32_t S = Voice->GetOutput()->Process({Frames, Block.data()}, Out, nullptr);
		Heard.insert(Heard.end(), Block.begin(), Block.begin() + Out);
		if (Given)
			*Given = Out;
		return S;
	}
	CVoice* Voice = nullptr;
};

TEST_F(SndUserStreamVoiceTest, PiecesCutByAResetFollowEachOtherWithoutAGapAndTheGameHearsOfIt)
{
	const struct
	{
		const char* Name;
		size_t First, Second;
		uint32_t Block;
	} Cases[] = {
		{"the marker inside the third block", 600, 1000, 256},
		{"the marker at a block's end", 512, 700, 256},
		{"a marker in the first block", 100, 900, 256},
		{"small blocks", 333, 500, 64},
	};
	// Turns a latency in 16.16 seconds into frames: 6554, about 0.1 s, gives 2205. The product
	// needs 64 bits, since two seconds already make 2890137600.
	const int64_t Latency =
		static_cast<int64_t>(SND_fn_rGetSoundManager().GetLatency()) * UserVoiceOutput.Rate / 65536;
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		GUserResetsHeard.clear();
		GUserReleases.clear();
		ReleaseSoftwareVoice(&Voice);
		CUserStreamVoice* V = MakeVoice();
		GUserWatched = V;
		GUserStateWhenHeard = GUserPhaseWhenHeard = -1;
		// The ramps don't overlap and neither holds a zero, so a lost frame, inserted silence or a
		// frame from the wrong piece is seen at once.
		const std::vector<int16_t> A = UserRamp(1, C.First);
		const std::vector<int16_t> B = UserRamp(10001, C.Second);
		EXPECT_GE(V->PushBuffer({static_cast<uint32_t>(A.size() * 2), A.data()}, 1, true), 0);
		EXPECT_GE(V->PushBuffer({static_cast<uint32_t>(B.size() * 2), B.data()}, 2, false), 0);
		// A whole block behind, so that the last frames of the second piece come out too.
		const std::vector<int16_t> Pad(C.Block, 0);
		EXPECT_GE(V->PushBuffer({static_cast<uint32_t>(Pad.size() * 2), Pad.data()}, 3, false), 0);
		std::vector<int16_t> Heard;
		int64_t ResetAt = -1, HeardAt = -1;
		int64_t Frames = 0;
		while (Heard.size() < A.size() + B.size())
		{
			uint32_t Given = 0;
			const int32_t S = Pull(C.Block, Heard, &Given);
			ASSERT_NE(S, SND_TOOL_ERROR);
			// Also keeps the loop from running forever when nothing more comes out.
			ASSERT_GT(Given, 0u) << "starved after " << Heard.size();
			Frames += C.Block;
			// The end of the first block that holds a frame of the second piece. With full blocks
			// of 256 and 600 frames in the first piece, that is 768.
			if (ResetAt < 0 && Heard.size() > A.size())
				ResetAt = Frames;
			if (HeardAt < 0 && !GUserResetsHeard.empty())
				HeardAt = Frames;
		}
		ASSERT_GE(Heard.size(), A.size() + B.size());
		EXPECT_TRUE(std::equal(A.begin(), A.end(), Heard.begin()));
		EXPECT_TRUE(std::equal(B.begin(), B.end(), Heard.begin() + static_cast<std::ptrdiff_t>(A.size())));
		// Until the reset has been heard, more blocks of silence may be needed.
		std::vector<int16_t> Tail;
		// The limit of 200 pulls lets a callback that never comes end in the failed check below.
		// Frames counts what was asked for, so time moves on even when a pull gives nothing.
		for (int i = 0; i < 200 && GUserResetsHeard.empty(); ++i)
		{
			Pull(C.Block, Tail);
			Frames += C.Block;
			if (!GUserResetsHeard.empty())
				HeardAt = Frames;
		}
		ASSERT_EQ(GUserResetsHeard.size(), 1u);
		EXPECT_EQ(GUserResetsHeard[0], 77);
		// Both moments are known only to the end of a block, so the distance may differ from the
		// latency by one block either way.
		EXPECT_GE(HeardAt - ResetAt, Latency - C.Block);
		EXPECT_LE(HeardAt - ResetAt, Latency + C.Block);
		// By the time the game is told, the stream is idle and the source back in phase 0, where a
		// new marker is accepted again.
		EXPECT_EQ(GUserStateWhenHeard, SND_USER_STREAM_IDLE);
		EXPECT_EQ(GUserPhaseWhenHeard, 0);
		// The two pieces must be back; the padding behind them may still be in use.
		EXPECT_GE(GUserReleases.size(), 2u);
		EXPECT_FALSE(V->IsFinished());
	}
}

TEST_F(SndUserStreamVoiceTest, AStarvedStreamGoesOnWhenTheGamePushesMore)
{
	CUserStreamVoice* V = MakeVoice();
	const std::vector<int16_t> A = UserRamp(1, 300);
	const std::vector<int16_t> B = UserRamp(301, 300);
	V->PushBuffer({static_cast<uint32_t>(A.size() * 2), A.data()}, 1, false);
	std::vector<int16_t> Heard;
	uint32_t Given = 0;
	EXPECT_EQ(Pull(256, Heard, &Given), SND_TOOL_DATA);
	EXPECT_EQ(Given, 256u);
	// 44 frames left, 256 asked: nothing is taken.
	EXPECT_EQ(Pull(256, Heard, &Given), SND_TOOL_STARVED);
	EXPECT_EQ(Given, 0u);
	V->PushBuffer({static_cast<uint32_t>(B.size() * 2), B.data()}, 2, false);
	// The 44 frames left and 300 new ones cover the request. Only starvation is ruled out, because
	// a read that gives full data may also announce a coming reset.
	EXPECT_NE(Pull(256, Heard, &Given), SND_TOOL_STARVED);
	EXPECT_EQ(Given, 256u);
	ASSERT_EQ(Heard.size(), 512u);
	for (size_t i = 0; i < Heard.size(); ++i)
		ASSERT_EQ(Heard[i], static_cast<int16_t>(i + 1)) << i;
}

TEST_F(SndUserStreamVoiceTest, APausedStreamTakesNothingAndResumesWhereItStood)
{
	CUserStreamVoice* V = MakeVoice();
	const std::vector<int16_t> A = UserRamp(1, 1024);
	V->PushBuffer({static_cast<uint32_t>(A.size() * 2), A.data()}, 1, false);
	std::vector<int16_t> Heard;
	Pull(128, Heard);
	V->Pause();
	EXPECT_EQ(V->GetSource()->GetState(), SND_TOOL_STATE_PAUSED);
	uint32_t Given = 9;
	EXPECT_EQ(Pull(128, Heard, &Given), SND_TOOL_PAUSED);
	EXPECT_EQ(Given, 0u);
	V->Resume();
	EXPECT_EQ(V->GetSource()->GetState(), SND_TOOL_RUNNING);
	Pull(128, Heard);
	// The refused pull adds nothing, so the ramp must run from 1 to 256 without a jump.
	ASSERT_EQ(Heard.size(), 256u);
	for (size_t i = 0; i < Heard.size(); ++i)
		ASSERT_EQ(Heard[i], static_cast<int16_t>(i + 1)) << i;
}

TEST_F(SndUserStreamVoiceTest, AStreamIsRefusedForAnUnknownDecoderOrSource)
{
	// A stream needs both a decoder it supports and a known source kind; if either is wrong the
	// call returns -1 and gives no voice. The game's callbacks may be null when the voice is made.
	const struct
	{
		uint32_t Decoder;
		int32_t Kind;
		int32_t Result;
	} Cases[] = {
		{SND_DECODER_PCM, SND_USER_PUSH, 0},
		{SND_DECODER_IMA_ADPCM, SND_USER_CALLBACK, 0},
		{SND_DECODER_VORBIS, SND_USER_EMPTY, 0},
		{SND_DECODER_OLD_ADPCM, SND_USER_PUSH, -1},
		{0, SND_USER_PUSH, -1},
		{SND_DECODER_PCM, 7, -1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << C.Decoder << "/" << C.Kind);
		CVoice* V = nullptr;
		const SndUserStreamSettings Settings = {C.Kind, nullptr, nullptr, 0};
		EXPECT_EQ(CreateUserStreamVoice(&V, C.Decoder, UserVoiceStream, UserVoiceOutput, Settings, 1), C.Result);
		EXPECT_EQ(V != nullptr, C.Result == 0);
		if (V)
		{
			EXPECT_NE(V->GetOutput(), nullptr);
			EXPECT_FALSE(V->IsFinished());
		}
		ReleaseSoftwareVoice(&V);
	}
}

// Zero crossings per second of a stretch of frames.
double UserCrossingRate(const int16_t* Frames, size_t Count, uint32_t Rate)
{
	size_t Crossings = 0;
	for (size_t i = 1; i < Count; ++i)
		Crossings += (Frames[i - 1] < 0) != (Frames[i] < 0);
	// Two crossings make one cycle, so the result is a frequency in Hz. For 441 Hz, 8000 frames at
	// 22050 hold 160 cycles or 320 crossings, and 320 * 22050 / 16000 is 441. Count must not be
	// zero.
	return Crossings * static_cast<double>(Rate) / (2.0 * static_cast<double>(Count));
}

TEST_F(SndUserStreamVoiceTest, TwoOggStreamsCutByAResetAreBothDecoded)
{
	const int Frames = 11025;
	const std::vector<uint8_t> A = SndEncodeTone(1, 22050, 441.0, 0.5, Frames);
	const std::vector<uint8_t> B = SndEncodeTone(1, 22050, 882.0, 0.5, Frames);
	ASSERT_FALSE(A.empty());
	ASSERT_FALSE(B.empty());
	CVoice* Made = nullptr;
	const SndUserStreamSettings Settings = {SND_USER_PUSH, reinterpret_cast<void*>(&UserRecordRelease), UserRecordResetHeard, 1};
	ASSERT_EQ(CreateUserStreamVoice(&Made, SND_DECODER_VORBIS, UserVoiceStream, UserVoiceOutput, Settings, 5), 0);
	// Handed to the fixture so that TearDown releases this voice too, though MakeVoice did not
	// make it.
	Voice = Made;
	CUserStreamVoice* V = static_cast<CUserStreamVoice*>(Made);
	V->PushBuffer({static_cast<uint32_t>(A.size()), A.data()}, 1, true);
	V->PushBuffer({static_cast<uint32_t>(B.size()), B.data()}, 2, true);
	std::vector<int16_t> Heard;
	// About 87 full blocks are enough; the limit of 400 ends the loop if the stream starves.
	for (int i = 0; i < 400 && Heard.size() < 2u * Frames; ++i)
		ASSERT_NE(Pull(256, Heard), SND_TOOL_ERROR);
	ASSERT_GE(Heard.size(), 2u * Frames - 256);
	// Each window of 8000 frames lies well inside its own half second: 2000 to 10000 in the first
	// tone and 12025 to 20025 in the second. The cut at 11025 stays out of both.
	EXPECT_NEAR(UserCrossingRate(Heard.data() + 2000, 8000, 22050), 441.0, 10.0);
	EXPECT_NEAR(UserCrossingRate(Heard.data() + Frames + 1000, 8000, 22050), 882.0, 10.0);
	EXPECT_EQ(GUserReleases.size(), 2u);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, TwoMarkers), 0);
}
} // namespace
