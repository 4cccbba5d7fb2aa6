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

void UserRecordRelease(intptr_t Stream, int32_t Id, intptr_t Value)
{
	GUserReleases.push_back({Stream, Id, Value});
	if (GUserRepushInto)
	{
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
		EXPECT_EQ(S->ConnectInput(S), -1);
		uint32_t Out = 1;
		uint8_t Byte = 0;
		EXPECT_EQ(S->Process({1, &Byte}, Out, nullptr), SND_TOOL_ERROR);
		const bool Push = C.Kind == SND_USER_PUSH;
		uint8_t Data[4] = {};
		EXPECT_EQ(S->PushBuffer({4, Data}, 0, false) >= 0, Push);
		EXPECT_EQ(S->PushReset() >= 0, Push);
	}
	EXPECT_EQ(CreateUserSource(nullptr, UserStreamFormat, {SND_USER_EMPTY, nullptr, nullptr, 0}, 0), -1);
}

TEST_F(SndUserStreamTest, TheEmptySourceHasNothingToGive)
{
	auto S = Make(SND_USER_EMPTY, nullptr);
	uint8_t Buffer[64];
	uint32_t Out = 5;
	EXPECT_EQ(S->ReadBytes({64, Buffer}, Out, nullptr), SND_TOOL_FINISHED);
	EXPECT_EQ(Out, 0u);
}

TEST_F(SndUserStreamTest, ACallbackSourceIsAskedForExactlyEachRequestAndNeverStarves)
{
	auto S = Make(SND_USER_CALLBACK, reinterpret_cast<void*>(&UserRecordFill), 11);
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
	size_t Released; // buffers handed back after the step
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
			SCOPED_TRACE(StepNo++);
			switch (S.Op)
			{
			case 'B':
			{
				std::vector<uint8_t> B(S.Arg);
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
				uint32_t Count = 12345;
				EXPECT_EQ(P->ReadBytes({S.Arg, Out.data()}, Count, nullptr), S.Status);
				ASSERT_EQ(Count, S.Out);
				ASSERT_LE(Heard + Count, Pushed.size());
				EXPECT_TRUE(std::equal(Out.begin(), Out.begin() + Count, Pushed.begin() + Heard));
				Heard += Count;
				Delivered += Count;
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
	EXPECT_EQ(Owned->PushBuffer({8, Data}, 0, false), 4);
	EXPECT_EQ(static_cast<CPushBufferTool*>(Owned.get())->GetQueued(), 5);
	// Bytes that are not there are refused.
	EXPECT_EQ(Owned->PushBuffer({8, nullptr}, 0, false), -1);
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
	GUserRepushInto = Owned.get();
	Owned->PushBuffer({256, First.data()}, 1, false);
	std::vector<uint8_t> Out(256);
	uint32_t Count = 0;
	EXPECT_EQ(Owned->ReadBytes({256, Out.data()}, Count, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Count, 256u);
	EXPECT_EQ(Out[255], 0x11);
	EXPECT_EQ(static_cast<CPushBufferTool*>(Owned.get())->GetQueued(), 1);
	EXPECT_EQ(Owned->ReadBytes({256, Out.data()}, Count, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Count, 256u);
	EXPECT_EQ(Out[0], 0x22);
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
	EXPECT_EQ(Owned->ReadBytes({64, Out}, Count, nullptr), SND_TOOL_PAUSED);
	EXPECT_EQ(Count, 0u);
	Owned->Resume();
	EXPECT_EQ(Owned->ReadBytes({64, Out}, Count, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Count, 64u);
}
} // namespace
