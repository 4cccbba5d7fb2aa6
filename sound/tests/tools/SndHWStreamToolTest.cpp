/*
 * Feeds a streaming tool from a source whose samples count 1, 2, 3 and so on, so the bytes in the
 * recorded ring show which frames were written, lost or repeated. The fixture supplies a recording
 * DirectSound device, a host and a clock moved by hand. The streaming tests call Setup, then Fill,
 * and advance the device's cursor and the clock separately between fills. At 22050 Hz mono a chunk
 * is 882 frames or 1764 bytes (40 ms), and the ring holds five chunks, 8820 bytes (200 ms).
 */
#include "CHWStreamTool.h"
#include "SndTestSupport.h"
#include "platform/dsound/DSoundRecording.h"
#include "sound/SndTimer.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace dsnd;

// The counter lambdas in SetUp capture nothing, so the time they return has to live in a variable
// with static storage.
int64_t GStreamNow = 0;
constexpr int64_t SND_C_STREAM_TICKS = 1000000;

// Yields frames whose samples count up from 1, then a given status.
class CountingTool : public CTool
{
public:
	CountingTool(uint32_t Channels, uint32_t Rate, uint32_t Bits = 16)
	{
		m_Format = {SND_FORMAT_PCM_FRAMES, Bits, Channels, Rate};
	}
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		int16_t* Samples = static_cast<int16_t*>(Request.Buffer);
		Out = std::min(Request.Count, Limit);
		// Out counts frames, so the loop multiplies by the channels: 882 stereo frames write 1764
		// samples. The samples are written whatever Status says, which lets a test see whether the
		// tool discards them.
		for (uint32_t i = 0; i < Out * m_Format.Channels; ++i)
			Samples[i] = static_cast<int16_t>(++Next);
		return Status;
	}
	// The last value written. Runs of more than 32767 samples wrap it, so expected values are cast
	// to int16_t before they are compared.
	int16_t Next = 0;
	uint32_t Limit = ~0u;
	int32_t Status = SND_TOOL_DATA;
};

class SndHWStreamToolTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		GStreamNow = 5 * SND_C_STREAM_TICKS;
		const SndCounter Manual = {[](int64_t* V) { *V = GStreamNow; return true; },
			[](int64_t* V) { *V = SND_C_STREAM_TICKS; return true; }};
		SavedCounter = SND_fn_stSetCounter(&Manual);
		// The timing belongs to the class, not to one tool, so it is reset here to keep one test's
		// intervals out of the next.
		CHWStreamToolPC::ResetTiming();
		Device.Eax = true;
		ASSERT_EQ(Device.Create(true, &Host.Device), DS_OK);
		Host.Eax = true;
		Host.Clock = SND_fn_lCreateTimer();
		Host.MinDistance = 2.0f;
		Host.MaxDistance = 300.0f;
	}
	void TearDown() override
	{
		SND_fn_vDestroyTimer(Host.Clock);
		Host.Device->Release();
		// Without this, later tests would go on reading GStreamNow, which stands still unless a
		// test moves it.
		SND_fn_stSetCounter(&SavedCounter);
		SndTest::TearDown();
	}
	// Moves the clock only. The play cursor moves through Device.Advance, so a test that simulates
	// elapsed time calls both.
	static void Advance(double Seconds) { GStreamNow += static_cast<int64_t>(Seconds * SND_C_STREAM_TICKS); }
	// The newest buffer, which is the current tool's ring once Setup has succeeded. Loops that
	// build one tool per case rely on this.
	RecordingBackend::BufferState& Ring() { return Device.Buffers.back(); }
	size_t Count(const std::string& Prefix) const
	{
		size_t N = 0;
		for (const std::string& L : Device.Log)
			N += L.compare(0, Prefix.size(), Prefix) == 0;
		return N;
	}

	RecordingBackend Device;
	SndHWStreamHost Host;
	SndCounter SavedCounter = {};
	SndResource Resource = {};
};

TEST_F(SndHWStreamToolTest, SetupTakesOnlySixteenBitMonoOrStereo)
{
	// Chunk is 40 ms and Ring five chunks. For 44100 Hz stereo that is 1764 frames of 4 bytes,
	// 7056 bytes, and 35280 for the ring. The refused cases fail on sample size, channel count and
	// a zero rate in turn.
	const struct
	{
		uint32_t Channels, Rate, Bits;
		bool Accepted;
		uint32_t Chunk, Ring;
	} Cases[] = {
		{1, 22050, 16, true, 1764, 8820},
		{2, 44100, 16, true, 7056, 35280},
		{1, 22050, 8, false, 0, 0},
		{6, 22050, 16, false, 0, 0},
		{1, 0, 16, false, 0, 0},
	};
	for (const auto& C : Cases)
	{
		CountingTool Source(C.Channels, C.Rate, C.Bits);
		CHWStreamToolPC Tool(&Host);
		EXPECT_EQ(Tool.Setup(&Source, &Resource, 0), C.Accepted) << C.Channels << " " << C.Rate << " " << C.Bits;
		if (!C.Accepted)
		{
			EXPECT_EQ(Tool.GetState(), CHWStreamToolPC::STOPPED);
			continue;
		}
		EXPECT_EQ(Tool.GetState(), CHWStreamToolPC::READY);
		EXPECT_EQ(Tool.GetChunkBytes(), C.Chunk);
		EXPECT_EQ(Tool.GetBufferBytes(), C.Ring);
		EXPECT_EQ(Ring().Flags, 0x480B0u);
		EXPECT_EQ(Ring().Bytes, std::vector<uint8_t>(C.Ring, 0));
		// A tool with a source takes no second one.
		EXPECT_FALSE(Tool.Setup(&Source, &Resource, 0));
	}
}

TEST_F(SndHWStreamToolTest, PreparationSetsTheDistances)
{
	// Distances in RollOff are 16.16 fixed point, so 3 << 16 arrives as 3.0. The first value gives
	// the minimum and the fourth the maximum, but an unknown third value lifts the maximum to
	// 1.0e9 even though the fourth still says 50.
	const struct
	{
		const char* Name;
		uint32_t Flags;
		SndRollOff RollOff;
		float Min, Max;
	} Cases[] = {
		{"the renderer's", 0, {}, 2.0f, 300.0f},
		{"the sound's own", SND_C_PARAM_OWN_ROLLOFF, {3 << 16, 0, 10 << 16, 50 << 16}, 3.0f, 50.0f},
		{"unbounded", SND_C_PARAM_OWN_ROLLOFF, {3 << 16, 0, SND_C_REAL_UNKNOWN, 50 << 16}, 3.0f, 1.0e9f},
	};
	for (const auto& C : Cases)
	{
		CountingTool Source(1, 22050);
		CHWStreamToolPC Tool(&Host);
		ASSERT_TRUE(Tool.Setup(&Source, &Resource, 0));
		SndParameters P = SND_fn_stNeutralParameters();
		P.Flags = C.Flags;
		P.RollOff = C.RollOff;
		Device.Log.clear();
		ASSERT_TRUE(Tool.PrepareBufferParam(P)) << C.Name;
		EXPECT_TRUE(Tool.IsPrepared());
		// The log was cleared just before the call, so these are its first two entries: the buffer
		// is muted, then given the block's volume.
		EXPECT_EQ(Device.Log[0], "Secondary.SetVolume(-10000)");
		EXPECT_EQ(Device.Log[1], "Secondary.SetVolume(0)");
		EXPECT_FLOAT_EQ(Ring().MinDistance, C.Min) << C.Name;
		EXPECT_FLOAT_EQ(Ring().MaxDistance, C.Max) << C.Name;
	}

	CountingTool Source(1, 22050);
	CHWStreamToolPC Tool(&Host);
	ASSERT_TRUE(Tool.Setup(&Source, &Resource, 0));
	// With 3D processing switched off on the buffer, preparation has to fail, report once and
	// leave the tool unprepared.
	Tool.GetBuffer()->Set3DMode(false);
	EXPECT_FALSE(Tool.PrepareBufferParam(SND_fn_stNeutralParameters()));
	EXPECT_EQ(CountReports(SND_ERR_DYNAMIC_PARAMS, "CHWStreamToolPC::PrepareBufferParam() : Resource should be using 3D rendering"), 1);
	EXPECT_FALSE(Tool.IsPrepared());
}

TEST_F(SndHWStreamToolTest, TheFirstChunkStartsTheRingLooping)
{
	Resource.Sample.Reverb = 1;
	CountingTool Source(1, 22050);
	CHWStreamToolPC Tool(&Host);
	ASSERT_TRUE(Tool.Setup(&Source, &Resource, 7));
	Device.Log.clear();
	ASSERT_TRUE(Tool.Fill());
	EXPECT_EQ(Tool.GetState(), CHWStreamToolPC::PLAYING);
	EXPECT_EQ(Tool.GetWriteOffset(), 1764u);
	// The 7 is the priority handed to Setup, and the final 1 is DirectSound's looping flag.
	EXPECT_TRUE(LogHas(Device.Log, "Secondary.Play(0, 7, 1)"));
	// In hardware with the reverb: the room send and the occlusion go first.
	EXPECT_TRUE(LogHas(Device.Log, "SecondaryEax.Set(Room)(0)"));
	EXPECT_EQ(Count("SecondaryEax.Set(Occlusion)"), 1u);
	int16_t First[3];
	std::memcpy(First, Ring().Bytes.data(), sizeof First);
	EXPECT_EQ(First[0], 1);
	EXPECT_EQ(First[2], 3);

	// The write cursor has not moved: nothing is written.
	Device.Log.clear();
	ASSERT_TRUE(Tool.Fill());
	EXPECT_EQ(Count("Secondary.Lock"), 0u);
	EXPECT_EQ(Tool.GetWriteOffset(), 1764u);
}

TEST_F(SndHWStreamToolTest, WhatTheSourceLeavesIsSilence)
{
	// Frames past Counted must read zero. A finished source that gives 100 frames leaves 782 of
	// silence, while the silent statuses drop even the frames the source did write.
	const struct
	{
		const char* Name;
		int32_t Status;
		uint32_t Limit;
		uint32_t Counted; // frames of counted samples at the ring's start
	} Cases[] = {
		{"data", SND_TOOL_DATA, ~0u, 882},
		{"a short pull", SND_TOOL_FINISHED, 100, 100},
		{"silence", SND_TOOL_SILENCE, 100, 0},
		{"a silent segment end", SND_TOOL_SILENT_SEGMENT_END, 882, 0},
		{"near a segment end", SND_TOOL_SEGMENT_NEAR, 300, 300},
	};
	for (const auto& C : Cases)
	{
		CountingTool Source(1, 22050);
		Source.Status = C.Status;
		Source.Limit = C.Limit;
		CHWStreamToolPC Tool(&Host);
		ASSERT_TRUE(Tool.Setup(&Source, &Resource, 0));
		// Setup leaves the ring zeroed, so it is dirtied first; a zero found later must have been
		// written by Fill.
		std::fill(Ring().Bytes.begin(), Ring().Bytes.end(), 0x5A);
		ASSERT_TRUE(Tool.Fill()) << C.Name;
		std::vector<int16_t> Chunk(882);
		std::memcpy(Chunk.data(), Ring().Bytes.data(), 1764);
		for (uint32_t i = 0; i < 882; ++i)
			ASSERT_EQ(Chunk[i], i < C.Counted ? static_cast<int16_t>(i + 1) : 0) << C.Name << " frame " << i;
	}
}

TEST_F(SndHWStreamToolTest, AReleasedToolSilencesTheWholeRingThenStops)
{
	CountingTool Source(1, 22050);
	CHWStreamToolPC Tool(&Host);
	ASSERT_TRUE(Tool.Setup(&Source, &Resource, 0));
	ASSERT_TRUE(Tool.Fill());
	Device.SetWriteGap(441);
	Device.Advance(441);
	ASSERT_TRUE(Tool.Fill());
	ASSERT_NE(Ring().Bytes, std::vector<uint8_t>(8820, 0));
	Tool.Release();
	Device.Log.clear();
	int Fills = 0;
	// The device is not advanced here, so draining has to proceed without any cursor movement. The
	// limit of 20 ends the loop if the tool never stops.
	while (Tool.GetState() == CHWStreamToolPC::DRAINING && Fills < 20)
	{
		ASSERT_TRUE(Tool.Fill());
		++Fills;
	}
	EXPECT_EQ(Tool.GetState(), CHWStreamToolPC::STOPPED);
	// Five chunks cover the ring, and the sixth fill still locks once before the tool is stopped.
	EXPECT_EQ(Fills, 6);
	EXPECT_EQ(Count("Secondary.Lock"), 6u);
	EXPECT_EQ(Ring().Bytes, std::vector<uint8_t>(8820, 0));
	EXPECT_TRUE(Tool.Fill());
}

// Ticks of the renderer at uneven intervals (ms): what the device plays must
// always have been written, in order.
TEST_F(SndHWStreamToolTest, LateTicksNeverStarveTheRing)
{
	const struct
	{
		const char* Name;
		std::vector<uint32_t> Pattern;
	} Cases[] = {
		{"even 10 ms ticks", {10}},
		{"a late tick now and then", {10, 10, 10, 10, 10, 10, 10, 30}},
		{"jittery ticks", {5, 25, 10, 20, 15, 5}},
		{"slow ticks", {25}},
	};
	for (const auto& C : Cases)
	{
		CHWStreamToolPC::ResetTiming();
		CountingTool Source(1, 22050);
		CHWStreamToolPC Tool(&Host);
		ASSERT_TRUE(Tool.Setup(&Source, &Resource, 0));
		Device.SetWriteGap(442); // the device reads 10 ms ahead of what it plays
		ASSERT_TRUE(Tool.Fill());
		uint64_t Played = 0;
		uint64_t Heard = 0; // samples checked against the count
		for (int Tick = 0; Tick < 400; ++Tick)
		{
			const uint32_t Ms = C.Pattern[Tick % C.Pattern.size()];
			// Integer division keeps whole frames: 10 ms gives 22050 / 100 = 220 frames, 440
			// bytes, and 25 ms gives 551 frames, 1102 bytes.
			const uint32_t Bytes = Ms * 2205 / 100 * 2; // 22.05 frames a ms, whole frames
			// What the device takes in this span, read before it moves on.
			for (uint32_t b = 0; b < Bytes; b += 2)
			{
				// Played is never wrapped, so the modulo finds the place in the ring. The check
				// runs before Device.Advance and Fill, because the next fill may overwrite what
				// was just heard.
				const uint32_t At = static_cast<uint32_t>((Played + b) % 8820);
				int16_t S;
				std::memcpy(&S, Ring().Bytes.data() + At, 2);
				ASSERT_EQ(S, static_cast<int16_t>(Heard + 1)) << C.Name << " tick " << Tick;
				++Heard;
			}
			Played += Bytes;
			Device.Advance(Bytes);
			Advance(Ms / 1000.0);
			ASSERT_TRUE(Tool.Fill()) << C.Name;
		}
	}
}

// A tick far too late loses what the device read meanwhile, but the next
// ticks write ahead of it again instead of letting it loop over old chunks.
TEST_F(SndHWStreamToolTest, AStarvedRingCatchesUpAtTheNextTick)
{
	CountingTool Source(1, 22050);
	CHWStreamToolPC Tool(&Host);
	ASSERT_TRUE(Tool.Setup(&Source, &Resource, 0));
	Device.SetWriteGap(442);
	ASSERT_TRUE(Tool.Fill());
	for (int Tick = 0; Tick < 20; ++Tick)
	{
		Device.Advance(440);
		Advance(0.01);
		ASSERT_TRUE(Tool.Fill());
	}
	const int16_t Before = Source.Next;
	// 5280 + 48 = 5328 bytes, slightly more than three chunks, pass without a fill.
	Device.Advance(120 * 44 + 120 / 10 * 4); // 120 ms without a tick
	Advance(0.12);
	ASSERT_TRUE(Tool.Fill());
	DWORD Play = 0, Write = 0;
	Tool.GetBuffer()->GetCurrentPosition(&Play, &Write);
	// Adding the ring size first keeps the unsigned subtraction from going below zero: offset 1764
	// with Write at 7056 gives 3528, two chunks ahead.
	const uint32_t Ahead = (Tool.GetWriteOffset() + 8820 - Write) % 8820;
	// At least one chunk must lie ahead of the write cursor, yet the lead plus the 442-byte gap
	// must fit in the ring, or the tool would overwrite data not yet played.
	EXPECT_GE(Ahead, 1764u);
	EXPECT_LE(Ahead + 442, 8820u);
	// What the device reads next is what came after the frames written before.
	int16_t Next;
	// Rounds Write up to the next chunk boundary, where the tool resumes: 5750 becomes 7056, and
	// anything above 7056 wraps to 0. Finding Before + 1 there shows that no source frame was
	// skipped.
	std::memcpy(&Next, Ring().Bytes.data() + (Write + 1763) / 1764 * 1764 % 8820, 2);
	EXPECT_EQ(Next, static_cast<int16_t>(Before + 1));
	// The chunk before the write offset holds the newest frames, in order.
	const uint32_t Last = (Tool.GetWriteOffset() + 8820 - 1764) % 8820;
	std::vector<int16_t> Chunk(882);
	std::memcpy(Chunk.data(), Ring().Bytes.data() + Last, 1764);
	for (uint32_t i = 1; i < 882; ++i)
		ASSERT_EQ(Chunk[i], static_cast<int16_t>(Chunk[i - 1] + 1)) << i;
	const int16_t Previous = Chunk.back();
	EXPECT_EQ(Previous, Source.Next);
}

TEST_F(SndHWStreamToolTest, AFailedLockFailsTheFill)
{
	CountingTool Source(1, 22050);
	CHWStreamToolPC Tool(&Host);
	ASSERT_TRUE(Tool.Setup(&Source, &Resource, 0));
	Device.FailCall = "Secondary.Lock";
	EXPECT_FALSE(Tool.Fill());
	Device.FailCall.clear();
	// A failed lock must leave state and offset as they were, so that a later Fill can start the
	// ring from the beginning.
	EXPECT_EQ(Tool.GetState(), CHWStreamToolPC::READY);
	EXPECT_EQ(Tool.GetWriteOffset(), 0u);
	// A lost buffer is restored and locked again.
	Device.LoseNextLock();
	EXPECT_TRUE(Tool.Fill());
	EXPECT_TRUE(LogHas(Device.Log, "Secondary.Restore()"));
	EXPECT_EQ(Tool.GetState(), CHWStreamToolPC::PLAYING);
}
} // namespace
