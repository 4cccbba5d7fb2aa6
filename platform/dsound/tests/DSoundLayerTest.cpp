/*
 * Checks the sound layer from the caller's side: volume conversion, ring-buffer cursors and locks
 * on a recording backend, the two timer queues, and real mixing on an OpenAL loopback device. Time
 * is under the tests' control, since the recording backend moves by Advance and the loopback
 * device by Render. Tests that install a backend keep the previous one and put it back at the end,
 * because the choice is shared by the whole process.
 */
#include "platform/dsound/DSoundLayer.h"
#include "platform/dsound/DSoundOpenAL.h"
#include "platform/dsound/DSoundRecording.h"
#include "platform/dsound/DSoundTimers.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace dsnd;

TEST(DSoundLayer, MillibelsToGain)
{
	// Gain is 10^(mB / 2000), so -600 gives 10^-0.3 = 0.501187. A value of 300 would give 1.41 but
	// is held at 1.
	struct Case
	{
		LONG Millibels;
		float Gain;
	} Cases[] = {{0, 1.0f}, {-600, 0.501187f}, {-2000, 0.1f}, {-10000, 0.0f}, {-20000, 0.0f}, {300, 1.0f}};
	for (const Case& C : Cases)
		EXPECT_NEAR(MillibelsToGain(C.Millibels), C.Gain, 1e-5f) << C.Millibels;
}

TEST(DSoundRecording, LoopingCursorsAndWrappingLocks)
{
	RecordingBackend Rec;
	Backend* Before = SetBackend(&Rec);
	DirectSound* Device = nullptr;
	EXPECT_EQ(EaxDirectSoundCreate8(nullptr, &Device, nullptr), DSERR_NODRIVER);
	ASSERT_EQ(DirectSoundCreate8(nullptr, &Device, nullptr), DS_OK);
	// Stereo 16-bit at 1000 Hz: 4 bytes a frame, 4000 bytes a second, so the 4000-byte ring lasts
	// one second.
	const WaveFormat Format = {1, 2, 1000, 4000, 4, 16, 0};
	BufferDesc Desc = {DSBUFFERDESC_SIZE, DSBCAPS_CTRLVOLUME, 4000, 0, &Format, {}};
	SoundBuffer* Buffer = nullptr;
	BufferDesc Wrong = Desc;
	Wrong.dwSize = 40;
	EXPECT_EQ(Device->CreateSoundBuffer(Wrong, &Buffer, nullptr), DSERR_INVALIDPARAM);
	ASSERT_EQ(Device->CreateSoundBuffer(Desc, &Buffer, nullptr), DS_OK);
	Rec.SetWriteGap(400);
	// Starting from 9 shows that the call really writes the zeros.
	DWORD Play = 9, Write = 9;
	Buffer->GetCurrentPosition(&Play, &Write);
	EXPECT_EQ(Play, 0u);
	EXPECT_EQ(Write, 0u); // not playing: nothing moves
	Buffer->Play(0, 0, DSBPLAY_LOOPING);
	// The write cursor runs 400 bytes ahead and wraps: 3900 + 400 = 4300, less the ring's 4000, is
	// 300.
	Rec.Advance(3900);
	Buffer->GetCurrentPosition(&Play, &Write);
	EXPECT_EQ(Play, 3900u);
	EXPECT_EQ(Write, 300u);
	void *A = nullptr, *B = nullptr;
	DWORD NA = 0, NB = 0;
	// 500 bytes remain from 3500 to the end of the ring, so the other 500 come back as a second
	// area at its start.
	ASSERT_EQ(Buffer->Lock(3500, 1000, &A, &NA, &B, &NB, 0), DS_OK);
	EXPECT_EQ(NA, 500u);
	EXPECT_EQ(NB, 500u);
	EXPECT_EQ(static_cast<uint8_t*>(A) - Rec.SecondaryBytes()->data(), 3500);
	EXPECT_EQ(B, Rec.SecondaryBytes()->data());
	// The last valid offset is 3999; one equal to the ring's size is refused, not wrapped to 0.
	EXPECT_EQ(Buffer->Lock(4000, 10, &A, &NA, &B, &NB, 0), DSERR_INVALIDPARAM);
	Rec.LoseNextLock();
	EXPECT_EQ(Buffer->Lock(0, 10, &A, &NA, &B, &NB, 0), DSERR_BUFFERLOST);
	EXPECT_TRUE(LogHas(Rec.Log, "Secondary.Lock(3500, 1000, 0)"));
	Buffer->Release();
	Device->Release();
	EXPECT_TRUE(Rec.Buffers[0].Released);
	// Rec is a local, so the previous backend must be back before it goes out of scope.
	SetBackend(Before);
}

// User must point to an int that outlives the timer.
void CountFire(uint32_t, void* User) { ++*static_cast<int*>(User); }

TEST(DSoundTimers, ManualQueueFiresOnlyWhenPumpedAndKillCancels)
{
	ManualTimerQueue Q;
	int Fired = 0;
	const uint32_t A = Q.SetOneShot(10, CountFire, &Fired);
	const uint32_t B = Q.SetOneShot(10, CountFire, &Fired);
	EXPECT_NE(A, 0u);
	EXPECT_NE(A, B);
	EXPECT_EQ(Q.SetOneShot(10, nullptr, nullptr), 0u);
	Q.Kill(B);
	EXPECT_EQ(Fired, 0);
	// The 10 ms have not passed; the manual queue fires on the call alone, and with B killed only
	// A is left to count.
	EXPECT_EQ(Q.Fire(), 1u);
	EXPECT_EQ(Fired, 1);
	EXPECT_EQ(Q.Fire(), 0u); // one-shot
}

// The threaded queue: a killed timer never runs, whatever the scheduling.
TEST(DSoundTimers, ThreadQueueKillBeforeDue)
{
	ThreadTimerQueue Q;
	int Fired = 0;
	// A minute away, so the timer cannot come due before Kill. The queue's destructor wakes its
	// thread, so the test does not wait that minute.
	const uint32_t Id = Q.SetOneShot(60000, CountFire, &Fired);
	Q.Kill(Id);
	EXPECT_EQ(Fired, 0);
}

TEST(DSoundOpenAL, LoopbackDeviceRendersTheRing)
{
	OpenAlBackend& AL = GetOpenAlBackend();
	if (!AL.UseLoopback(8000, 1))
		GTEST_SKIP() << "no loopback rendering in this OpenAL";
	Backend* Before = SetBackend(&AL);
	DirectSound* Device = nullptr;
	ASSERT_EQ(DirectSoundCreate8(nullptr, &Device, nullptr), DS_OK);
	const WaveFormat Format = {1, 1, 8000, 16000, 2, 16, 0};
	const BufferDesc Desc = {DSBUFFERDESC_SIZE, DSBCAPS_CTRLVOLUME, 16000, 0, &Format, {}};
	SoundBuffer* Buffer = nullptr;
	ASSERT_EQ(Device->CreateSoundBuffer(Desc, &Buffer, nullptr), DS_OK);
	void *A = nullptr, *B = nullptr;
	DWORD NA = 0, NB = 0;
	ASSERT_EQ(Buffer->Lock(0, 0, &A, &NA, &B, &NB, DSBLOCK_ENTIREBUFFER), DS_OK);
	int16_t* Samples = static_cast<int16_t*>(A);
	for (DWORD i = 0; i < NA / 2; ++i)
		Samples[i] = static_cast<int16_t>((i / 4) % 2 ? 8000 : -8000); // a square wave of 1000 Hz
	Buffer->Unlock(A, NA, B, NB);
	Buffer->Play(0, 0, DSBPLAY_LOOPING);
	// Ten blocks of 80 frames at 8000 Hz make 100 ms; at 2 bytes a frame the play cursor stands at
	// 1600.
	std::vector<int16_t> Out(800);
	DWORD Play = 0, Write = 0;
	for (int i = 0; i < 10; ++i)
		ASSERT_TRUE(AL.Render(Out.data(), 80));
	Buffer->GetCurrentPosition(&Play, &Write);
	EXPECT_EQ(Play, 1600u); // 800 frames played
	EXPECT_GT(Write, Play);
	// Refills all of Out, since the short blocks above each wrote only its first 80 samples.
	ASSERT_TRUE(AL.Render(Out.data(), 800));
	int Peak = 0;
	for (int16_t S : Out)
		Peak = std::max(Peak, std::abs(static_cast<int>(S)));
	EXPECT_GT(Peak, 6000);
	Buffer->Release();
	Device->Release();
	SetBackend(Before);
}

// A device of the system plays on its own: only calls into the buffers queue
// their data. The renderer asks its mix ring for its cursors every 10 ms, and
// a 3D buffer that nobody asks, such as a loop playing in hardware, keeps
// sounding from those calls alone, every 10 ms of it.
TEST(DSoundOpenAL, TheMixRingsPollsKeepEveryBufferFed)
{
	OpenAlBackend& AL = GetOpenAlBackend();
	if (!AL.UseLoopback(8000, 1))
		GTEST_SKIP() << "no loopback rendering in this OpenAL";
	DirectSound* Device = nullptr;
	ASSERT_EQ(AL.Create(false, &Device), DS_OK);
	const WaveFormat Format = {1, 1, 8000, 16000, 2, 16, 0};
	const BufferDesc MixDesc = {DSBUFFERDESC_SIZE, DSBCAPS_CTRLVOLUME, 3200, 0, &Format, {}};
	// The tone's 1600 bytes are 800 frames, 100 ms. The 30 ticks below last 300 ms, so it must be
	// looped and fed well past its first pass.
	const BufferDesc ToneDesc = {DSBUFFERDESC_SIZE, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME, 1600, 0, &Format, {}};
	SoundBuffer *Mix = nullptr, *Tone = nullptr;
	ASSERT_EQ(Device->CreateSoundBuffer(MixDesc, &Mix, nullptr), DS_OK);
	ASSERT_EQ(Device->CreateSoundBuffer(ToneDesc, &Tone, nullptr), DS_OK);
	void *A = nullptr, *B = nullptr;
	DWORD NA = 0, NB = 0;
	ASSERT_EQ(Tone->Lock(0, 0, &A, &NA, &B, &NB, DSBLOCK_ENTIREBUFFER), DS_OK);
	int16_t* Samples = static_cast<int16_t*>(A);
	for (DWORD i = 0; i < NA / 2; ++i)
		Samples[i] = static_cast<int16_t>((i / 4) % 2 ? 8000 : -8000);
	Tone->Unlock(A, NA, B, NB);
	ASSERT_EQ(Mix->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
	ASSERT_EQ(Tone->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
	std::vector<int16_t> Out(80);
	for (int Tick = 0; Tick < 30; ++Tick)
	{
		DWORD Play = 0, Write = 0;
		// The only buffer call in the loop, and it goes to Mix; Tone gets none after its Play.
		ASSERT_EQ(Mix->GetCurrentPosition(&Play, &Write), DS_OK);
		ASSERT_TRUE(AL.Render(Out.data(), 80, false));
		int Peak = 0;
		for (int16_t S : Out)
			Peak = std::max(Peak, std::abs(static_cast<int>(S)));
		// The first block is exempt from the level check; from the second on, a gap in the tone's
		// feed would show as a low peak.
		if (Tick > 0)
			EXPECT_GT(Peak, 2000) << "10 ms block " << Tick;
	}
	Tone->Release();
	Mix->Release();
	Device->Release();
}
} // namespace
