/*
 * Drives the voice manager against a recording DirectSound device and checks the buffers it makes,
 * starts and releases. Prepare registers a sample and fills its pool, Play claims buffers and
 * returns a handle, and Tick starts them. SwitchEndedAttacks then moves a looping sound from its
 * attack buffer to its loop buffer, and Stop or the sound's end gives the buffers back. The
 * device's cursor moves only when a test advances it. The last test puts a stream tool through the
 * same manager.
 */
#include "CDSBufferEx.h"
#include "CHWVoices.h"
#include "SndHWForms.h"
#include "SndTestSupport.h"
#include "platform/dsound/DSoundRecording.h"
#include "sound/SndTimer.h"

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace dsnd;

// A 16-bit mono 44100 Hz sample (88200 bytes a second) at -2 dB.
SndBankSample VoiceForm(uint32_t AttackFrames, uint32_t LoopFrames, uint32_t Pairs, int32_t VoiceLimit = -1)
{
	// Zero LoopFrames makes a one-shot with one buffer per pair; otherwise a pair has an attack
	// and a loop buffer.
	SndBankSample F = SndHWTestForm(AttackFrames, LoopFrames, Pairs, VoiceLimit, 44100);
	F.Volume = SndRealFromInt(-2);
	return F;
}

class SndHWVoiceTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		ASSERT_EQ(Device.Create(false, &Object), DS_OK);
		Voices.Host().Device = Object;
		Voices.InitCache(1 << 20);
		// Has to cover the largest form used: 1000 + 44100 frames, or 90200 bytes.
		Data.resize(200000);
		// The bytes repeat only after 256, so a copy that starts at a wrong offset shows up in a
		// comparison unless it is off by a multiple of 256.
		for (size_t i = 0; i < Data.size(); ++i)
			Data[i] = static_cast<uint8_t>(i * 5 + 1);
	}
	void TearDown() override
	{
		// Voices still holds the device pointer, so it is shut down before the device is released.
		Voices.Shutdown();
		Object->Release();
		SndTest::TearDown();
	}
	// A positional block at (x, y, z) metres with no distance fade.
	static SndParameters At(float X, float Y, float Z)
	{
		SndParameters P = SND_fn_stNeutralParameters();
		// Clears the neutral block's flags, which would otherwise make the sound play without a
		// position.
		P.Flags = 0;
		P.Position = {SndReal(X * 65536), SndReal(Y * 65536), SndReal(Z * 65536)};
		P.Velocity = {SndRealFromInt(1), SndRealFromInt(2), SndRealFromInt(3)};
		P.RollOff = {SndRealFromInt(10), SndRealFromInt(20), SND_C_REAL_UNKNOWN, SND_C_REAL_UNKNOWN};
		return P;
	}
	SndResource* Prepare(const SndBankSample& Form)
	{
		// Voices looks samples up by the address of their resource. Each one is allocated on its
		// own so that the address survives growth of the vector.
		Resources.push_back(std::make_unique<SndResource>());
		SndResource* R = Resources.back().get();
		*R = {};
		R->Type = TYPE_SAMPLE;
		EXPECT_EQ(Voices.PrepareResource(&Form, R, Data.data()), 1);
		return R;
	}
	size_t Made() const { return Device.Buffers.size(); }
	// Gives Play a block that outlives the statement. A deque's push_back leaves references to
	// earlier elements valid, which a vector's would not. Tests that pass a local block instead
	// stop the voice before that block goes out of scope.
	const SndParameters* Keep(const SndParameters& P)
	{
		Kept.push_back(P);
		return &Kept.back();
	}
	std::deque<SndParameters> Kept;

	RecordingBackend Device;
	DirectSound* Object = nullptr;
	CHWVoices Voices;
	std::vector<uint8_t> Data;
	std::vector<std::unique_ptr<SndResource>> Resources;
};

TEST(SndHWPanTest, ThePanTableRunsInMillibelsBothWays)
{
	// 64 is the centre, and the left side fits 2000 * log10(Pan / 64): 32 gives -602 and 1 gives
	// -3612. The right side mirrors it through 128 - Pan, so 96 gives 602. The ends are pinned at
	// 10000 either way, also for values above 128.
	const struct
	{
		uint32_t Pan;
		int32_t DS;
	} Cases[] = {{0, -10000}, {1, -3612}, {32, -602}, {63, -14}, {64, 0}, {65, 14}, {96, 602}, {127, 3612}, {128, 10000}, {200, 10000}};
	for (const auto& C : Cases)
		EXPECT_EQ(SND_fn_lHWPanToDSPan(C.Pan), C.DS) << C.Pan;
}

TEST_F(SndHWVoiceTest, AOneShotEndsAndItsPairGoesBackToThePool)
{
	SndResource* R = Prepare(VoiceForm(4410, 0, 1));
	ASSERT_EQ(Made(), 1u);
	const SndHWHandle H = Voices.Play(R, Keep(At(1, 0, 0)), 5, 0);
	ASSERT_NE(H, SND_C_NO_HW_VOICE);
	EXPECT_TRUE(Voices.IsPlaying(H));
	Device.Log.clear();
	Voices.Tick();
	// The buffer starts in Tick, not in Play, although the handle already counts as playing. The 5
	// is the priority given to Play and the last 0 means no looping.
	EXPECT_EQ(Device.Log.back(), "Secondary.Play(0, 5, 0)");
	EXPECT_TRUE(Voices.IsPlaying(H));
	// Half the sound: 0.05 s of 88200 bytes a second.
	Device.Advance(4410);
	// Positions are seconds in 16.16 fixed point: 0.05 * 65536 is cut to 3276.
	EXPECT_EQ(Voices.GetPosition(H), SndReal(0.05 * 65536));
	Device.Advance(4410);
	EXPECT_FALSE(Voices.IsPlaying(H));
	// No Tick has run since the end, so asking IsPlaying was enough to drop the request and free
	// the pair.
	EXPECT_EQ(Voices.GetRequestCount(), 0u);
	const SndHWResource* HW = Voices.FindResource(R);
	ASSERT_NE(HW, nullptr);
	EXPECT_FALSE(HW->Pool[0]->IsInUse());
	// The handle is gone: asking again answers no, and nothing is touched.
	EXPECT_FALSE(Voices.IsPlaying(H));
	EXPECT_FALSE(Voices.SetParams(H, Keep(At(1, 0, 0))));
	Voices.Stop(H);
	EXPECT_EQ(Made(), 1u);
}

TEST_F(SndHWVoiceTest, ALoopingSoundLoopsFromTheAttacksOverrun)
{
	SndResource* R = Prepare(VoiceForm(1000, 44100, 1));
	ASSERT_EQ(Made(), 2u);
	const SndHWHandle H = Voices.Play(R, Keep(At(1, 0, 0)), 0, 0);
	Voices.Tick();
	RecordingBackend::BufferState& Attack = Device.Buffers[0];
	RecordingBackend::BufferState& Loop = Device.Buffers[1];
	ASSERT_TRUE(Attack.Playing);
	EXPECT_FALSE(Attack.Looping);
	// 1900 of the attack's 2000 bytes have played, so the switch must not happen yet.
	Device.Advance(1900);
	Voices.SwitchEndedAttacks();
	EXPECT_FALSE(Loop.Playing);
	Device.Advance(100 + 300); // 300 bytes past the attack's 2000
	Device.Log.clear();
	Voices.SwitchEndedAttacks();
	// The loop starts as far in as the attack was overrun, 2300 - 2000 = 300 bytes. Starting at 0
	// would delay the sound by the lateness of the call.
	EXPECT_TRUE(LogHas(Device.Log, "Secondary.SetCurrentPosition(300)"));
	EXPECT_TRUE(Loop.Playing);
	EXPECT_TRUE(Loop.Looping);
	EXPECT_EQ(Loop.Play, 300u);
	EXPECT_FALSE(Attack.Playing);
	// The attack is rewound, ready for the pair's next use.
	EXPECT_EQ(Attack.Play, 0u);
	// The loop's place counts after the attack.
	EXPECT_EQ(Voices.GetPosition(H), SndReal(2300.0 * 65536 / 88200));
	EXPECT_TRUE(Voices.IsPlaying(H));
	Voices.Stop(H);
	EXPECT_FALSE(Loop.Playing);
	EXPECT_EQ(Voices.GetRequestCount(), 0u);
}

TEST_F(SndHWVoiceTest, APausedAttackIsNotTakenForAnEndedOne)
{
	SndResource* R = Prepare(VoiceForm(1000, 44100, 1));
	const SndHWHandle H = Voices.Play(R, Keep(At(1, 0, 0)), 0, 0);
	Voices.Tick();
	Device.Advance(600);
	Voices.Pause(H);
	EXPECT_FALSE(Device.Buffers[0].Playing);
	EXPECT_EQ(Voices.GetPosition(H), SndReal(600.0 * 65536 / 88200));
	// A paused buffer is stopped just like one that has ended, so the switch cannot go by the
	// playing state alone.
	Voices.SwitchEndedAttacks();
	EXPECT_FALSE(Device.Buffers[1].Playing);
	EXPECT_TRUE(Voices.IsPlaying(H));
	Voices.Resume(H);
	EXPECT_TRUE(Device.Buffers[0].Playing);
	// Resuming continues at byte 600 rather than from the start.
	EXPECT_EQ(Device.Buffers[0].Play, 600u);
	EXPECT_FALSE(Device.Buffers[1].Playing);
}

TEST_F(SndHWVoiceTest, FrequencyFollowsThePitchAndReportsTheDevicesRange)
{
	// Pitch is a 16.16 factor on 44100 Hz: 66 / 65536 * 44100 is cut to 44. A rate outside the
	// device's range is reported, but Play still returns a voice and the buffer still receives the
	// rate.
	const struct
	{
		SndReal Pitch;
		DWORD Hertz;
		bool Reported;
	} Cases[] = {
		{SND_C_REAL_ONE, 44100, false},
		{SND_C_REAL_ONE / 2, 22050, false},
		{66, 44, true}, // 0.001
		{SndRealFromInt(5), 220500, true},
	};
	SndResource* R = Prepare(VoiceForm(4410, 0, 1));
	for (const auto& C : Cases)
	{
		SndReports().clear();
		SndParameters P = At(1, 0, 0);
		P.Pitch = C.Pitch;
		const SndHWHandle H = Voices.Play(R, &P, 0, 0);
		ASSERT_NE(H, SND_C_NO_HW_VOICE);
		EXPECT_EQ(Device.Buffers[0].Frequency, C.Hertz);
		char Text[80];
		std::snprintf(Text, sizeof Text, "frequency: %u out of range for Direct Sound", C.Hertz);
		EXPECT_EQ(CountReports(SND_ERR_DYNAMIC_PARAMS, Text) != 0, C.Reported) << C.Hertz;
		// Returns the only pool pair, so the next case gets Buffers[0] again.
		Voices.Stop(H);
	}
}

TEST_F(SndHWVoiceTest, ParametersReachTheBuffer)
{
	SndResource* R = Prepare(VoiceForm(4410, 0, 1));
	const float Listener[3] = {7, 8, 9};
	Voices.SetListener({}, Listener);
	// Volumes add in decibels and are sent in hundredths: -10 and -2 give -1200, while -96 and -2
	// stop at the floor of -9600. The block's z axis is negated, so velocity 3 becomes -3, but the
	// listener's velocity is used as it was given.
	const struct
	{
		const char* Name;
		uint32_t Flags;
		SndReal Volume;
		LONG Millibels;
		Vector3 Velocity;
	} Cases[] = {
		{"doppler", 0, SndRealFromInt(-10), -1200, {1, 2, -3}},
		{"no doppler: the listener's velocity", SND_C_PARAM_NO_DOPPLER, 0, -200, {7, 8, 9}},
		{"the floor", 0, SndRealFromInt(-96), -9600, {1, 2, -3}},
	};
	for (const auto& C : Cases)
	{
		SndParameters P = At(1, 2, 3);
		P.Flags = C.Flags;
		P.Volume = C.Volume;
		const SndHWHandle H = Voices.Play(R, &P, 0, 0);
		ASSERT_NE(H, SND_C_NO_HW_VOICE) << C.Name;
		const RecordingBackend::BufferState& B = Device.Buffers[0];
		// The sample's own -2 dB adds to the sound's volume.
		EXPECT_EQ(B.Volume, C.Millibels) << C.Name;
		EXPECT_EQ(B.Position.x, 1.0f);
		EXPECT_EQ(B.Position.z, -3.0f) << C.Name;
		EXPECT_EQ(B.Velocity.x, C.Velocity.x) << C.Name;
		EXPECT_EQ(B.Velocity.z, C.Velocity.z) << C.Name;
		// Stays at 1 although the block's roll-off starts at 10.
		EXPECT_EQ(B.MinDistance, 1.0f) << C.Name;
		EXPECT_EQ(B.Mode, DS3DMODE_NORMAL) << C.Name;
		Voices.Stop(H);
	}
	// A block without a position plays beside the listener.
	const SndHWHandle H = Voices.Play(R, Keep(SND_fn_stNeutralParameters()), 0, 0);
	ASSERT_NE(H, SND_C_NO_HW_VOICE);
	EXPECT_EQ(Device.Buffers[0].Mode, DS3DMODE_DISABLE);
	Voices.Stop(H);
}

TEST_F(SndHWVoiceTest, ASecondPlayTakesACachedOrNewPair)
{
	SndResource* R = Prepare(VoiceForm(4410, 0, 1));
	ASSERT_EQ(Made(), 1u);
	const SndHWHandle First = Voices.Play(R, Keep(At(1, 0, 0)), 0, 0);
	// The first voice holds the only pool pair, so this one needs new buffers with their own copy
	// of the sample's 4410 frames, 8820 bytes.
	const SndHWHandle Second = Voices.Play(R, Keep(At(1, 0, 0)), 0, 0);
	ASSERT_NE(Second, SND_C_NO_HW_VOICE);
	EXPECT_EQ(Made(), 2u);
	EXPECT_EQ(Device.Buffers[1].Bytes, std::vector<uint8_t>(Data.begin(), Data.begin() + 8820));
	Voices.Stop(Second);
	// Not one of the sample's own: it waits in the cache.
	EXPECT_EQ(Voices.Cache().Count(), 1u);
	EXPECT_EQ(Voices.Cache().TotalSize(), 8820u);
	EXPECT_FALSE(Device.Buffers[1].Released);
	// First is still playing, so the pool is empty and the cached pair is taken instead of making
	// a third buffer.
	const SndHWHandle Third = Voices.Play(R, Keep(At(1, 0, 0)), 0, 0);
	ASSERT_NE(Third, SND_C_NO_HW_VOICE);
	EXPECT_EQ(Made(), 2u);
	EXPECT_EQ(Voices.Cache().Count(), 0u);
	Voices.Stop(Third);
	Voices.Stop(First);

	// Released, the sample's cached and pool pairs all go.
	EXPECT_EQ(Voices.ReleaseResource(R), 0);
	EXPECT_EQ(Voices.Cache().Count(), 0u);
	for (const RecordingBackend::BufferState& S : Device.Buffers)
		EXPECT_TRUE(S.Released);
}

TEST_F(SndHWVoiceTest, ReleasingASampleEndsItsVoicesFirst)
{
	SndResource* R = Prepare(VoiceForm(1000, 4410, 1));
	const SndHWHandle H = Voices.Play(R, Keep(At(1, 0, 0)), 0, 0);
	Voices.Tick();
	ASSERT_TRUE(Device.Buffers[0].Playing);
	// Release comes while the attack is playing. The calls after it must find no trace of the
	// voice, since its buffers are gone.
	Voices.ReleaseResource(R);
	EXPECT_EQ(Voices.GetRequestCount(), 0u);
	EXPECT_FALSE(Voices.IsPlaying(H));
	Voices.SwitchEndedAttacks();
	Voices.Tick();
	for (const RecordingBackend::BufferState& S : Device.Buffers)
		EXPECT_TRUE(S.Released);
}

TEST_F(SndHWVoiceTest, ALimitedSamplePlaysThroughItsArbiter)
{
	// The last argument limits the sample to one voice, which is what gives it an arbiter.
	SndResource* R = Prepare(VoiceForm(4410, 0, 1, 1));
	ASSERT_NE(Voices.FindResource(R)->Arbiter, nullptr);
	const SndHWHandle H = Voices.Play(R, Keep(At(1, 0, 0)), 0, 0);
	ASSERT_NE(H, SND_C_NO_HW_VOICE);
	Voices.Tick();
	EXPECT_TRUE(Device.Buffers[0].Playing);
	EXPECT_TRUE(Voices.IsPlaying(H));
	Voices.Stop(H);
	EXPECT_FALSE(Device.Buffers[0].Playing);
	EXPECT_EQ(Voices.GetRequestCount(), 0u);
}

// Yields frames of one value.
class LevelTool : public CTool
{
public:
	LevelTool() { m_Format = {SND_FORMAT_PCM_FRAMES, 16, 1, 22050}; }
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		for (uint32_t i = 0; i < Request.Count; ++i)
			static_cast<int16_t*>(Request.Buffer)[i] = 1000;
		Out = Request.Count;
		return SND_TOOL_DATA;
	}
};

TEST_F(SndHWVoiceTest, StreamToolsAreServedAndEndAfterTheirRelease)
{
	// Source and R are locals while Voices lasts until TearDown, so the stream is drained before
	// the test returns.
	LevelTool Source;
	SndResource R = {};
	const SndHWHandle T = Voices.CreateStreamTool(&Source, &R, 0);
	ASSERT_NE(T, SND_C_NO_HW_STREAM);
	// A missing source is refused with the stream marker, and the count stays at one.
	EXPECT_EQ(Voices.CreateStreamTool(nullptr, &R, 0), SND_C_NO_HW_STREAM);
	EXPECT_EQ(Voices.GetStreamToolCount(), 1u);
	ASSERT_TRUE(Voices.UpdateStreamTool(T, Keep(At(1, 0, 0))));
	EXPECT_EQ(Device.Buffers.back().Frequency, 22050u);
	// The mixing timer serves playing tools only: a ready one waits for the tick.
	EXPECT_TRUE(Voices.ServiceStreamTools(CHWStreamToolPC::PLAYING));
	EXPECT_FALSE(Device.Buffers.back().Playing);
	EXPECT_TRUE(Voices.ServiceStreamTools(CHWStreamToolPC::READY));
	EXPECT_TRUE(Device.Buffers.back().Playing);
	EXPECT_TRUE(Voices.ReleaseStreamTool(T));
	EXPECT_FALSE(Voices.ReleaseStreamTool(T + 8));
	// Release does not remove the tool at once: it keeps being served under PLAYING until its ring
	// is silent, and only then are the buffer and the handle given up. The bound of 10 ends the
	// loop if that never happens.
	for (int i = 0; i < 10 && Voices.GetStreamToolCount(); ++i)
		EXPECT_TRUE(Voices.ServiceStreamTools(CHWStreamToolPC::PLAYING));
	EXPECT_EQ(Voices.GetStreamToolCount(), 0u);
	EXPECT_TRUE(Device.Buffers.back().Released);
	EXPECT_FALSE(Voices.UpdateStreamTool(T, Keep(At(1, 0, 0))));
}
} // namespace
