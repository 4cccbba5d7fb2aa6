/*
 * Drives the listener reverb of the 3D renderer against a recording device and a hand-set clock,
 * and checks which EAX reverb sets reach the device and when. The fixture loads two effect rows
 * into the project table and keeps the same rows decoded, as the values to compare with. A test
 * makes a renderer, selects an effect by its id, then advances the clock and ticks, since a glide
 * moves on only in a tick. The counter, backend and timer queue are swapped in before a renderer
 * is made and put back after it is destroyed.
 */
#include "SndTestSupport.h"
#include "platform/dsound/DSoundRecording.h"
#include "platform/dsound/DSoundTimers.h"
#include "renderer/SoundRenderer3D.h"
#include "sound/SndProjectTables.h"
#include "sound/SndTimer.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
constexpr SndFormat ReverbRendererFormat = {SND_FORMAT_PCM_FRAMES, 16, 2, 44100};
// A million counts a second make one count a microsecond, so TickAfter turns milliseconds into
// counts by multiplying by 1000.
constexpr int64_t ReverbSecond = 1000000;
// The counter callbacks take no context argument, so the time they report has to live outside the
// fixture.
int64_t GReverbNow = 0;
bool ReverbManualCount(int64_t* Value)
{
	*Value = GReverbNow;
	return true;
}
bool ReverbManualFrequency(int64_t* Value)
{
	*Value = ReverbSecond;
	return true;
}

// Copies four bytes whatever V points at, so the value must be a 32-bit integer or a float, and At
// must leave four bytes in the row.
void ReverbPut(std::vector<uint8_t>& Row, size_t At, const void* V) { std::memcpy(Row.data() + At, V, 4); }

// A reverb effect row of the project: the levels and times the set takes.
std::vector<uint8_t> ReverbRow(uint32_t Id, int32_t Room, float Decay, float Size)
{
	std::vector<uint8_t> R(SND_C_REVERB_ROW, 0);
	ReverbPut(R, 0, &Id);
	const int32_t Levels[][2] = {{128, Room}, {132, -100}, {136, 0}, {156, -1200}, {176, 200}};
	for (const auto& L : Levels)
		ReverbPut(R, L[0], &L[1]);
	// Pairs of byte offset and value. The offsets are stored as floats too; whole numbers this
	// small are exact in a float, so the cast back gives the same offset.
	const float Floats[][2] = {{144, Decay}, {148, 0.8f}, {152, 1.0f}, {160, 0.02f}, {168, 0.5f}, {180, 0.03f},
		{196, Size}, {200, 1.0f}, {204, 0.25f}, {208, 0.1f}, {212, 0.25f}, {220, 5000.0f}, {224, 250.0f},
		{228, -5.0f}};
	for (const auto& F : Floats)
		ReverbPut(R, static_cast<size_t>(F[0]), &F[1]);
	const uint32_t Flags = 0x3F;
	ReverbPut(R, 232, &Flags);
	return R;
}

// Compares bytes, so floats must match bit for bit. Expected steps therefore come from the
// interpolation function itself and not from rounded constants.
bool SameReverb(const SndEaxReverb& A, const SndEaxReverb& B) { return std::memcmp(&A, &B, sizeof A) == 0; }

class SndListenerReverbTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		GReverbNow = 10 * ReverbSecond;
		const SndCounter Manual = {ReverbManualCount, ReverbManualFrequency};
		SavedCounter = SND_fn_stSetCounter(&Manual);
		PreviousBackend = dsnd::SetBackend(&Device);
		PreviousQueue = dsnd::SetTimerQueue(&Timers);
		// EAX support is queried while the renderer is created, so the device has to offer it
		// before Make is called.
		Device.Eax = true;
		std::vector<uint8_t> Rows = ReverbRow(5, -1000, 1.5f, 7.5f);
		const std::vector<uint8_t> Cave = ReverbRow(6, -300, 4.0f, 20.0f);
		Rows.insert(Rows.end(), Cave.begin(), Cave.end());
		ASSERT_TRUE(SND_fn_bSetReverbTable(Rows.data(), 2));
		Hall = SndListenerReverb::FromRow(Rows.data());
		CaveSet = SndListenerReverb::FromRow(Cave.data());
	}
	void TearDown() override
	{
		// The renderer goes first, while the device, timers and counter it was made with are still
		// installed.
		SND_fn_vDestroyRenderer(&Base);
		SND_fn_vClearProjectTables();
		dsnd::SetTimerQueue(PreviousQueue);
		dsnd::SetBackend(PreviousBackend);
		SND_fn_stSetCounter(&SavedCounter);
		SndTest::TearDown();
	}
	SoundRenderer3D* Make()
	{
		EXPECT_EQ(SND_fn_lCreateRenderer(&Base, ReverbRendererFormat, nullptr), 0);
		return static_cast<SoundRenderer3D*>(Base);
	}
	// Ticks after Ms more milliseconds.
	void TickAfter(SoundRenderer3D* Rd, int64_t Ms)
	{
		GReverbNow += Ms * 1000;
		Rd->Tick();
	}
	// A renderer whose first glide (to none) has ended.
	SoundRenderer3D* Settled()
	{
		SoundRenderer3D* Rd = Make();
		// The first tick starts the glide's clock and the other 13 cover 1.3 s, enough for ten
		// steps of a tenth and the target at 1.1 s.
		for (int i = 0; i < 14; ++i)
			TickAfter(Rd, 100);
		EXPECT_FALSE(Rd->ListenerReverb().IsTransitionPending());
		return Rd;
	}

	dsnd::RecordingBackend Device;
	dsnd::ManualTimerQueue Timers;
	dsnd::Backend* PreviousBackend = nullptr;
	dsnd::TimerQueue* PreviousQueue = nullptr;
	SndCounter SavedCounter = {};
	CRenderer* Base = nullptr;
	SndEaxReverb Hall = {}, CaveSet = {};
};
} // namespace

TEST_F(SndListenerReverbTest, TheReverbNeedsTheCarrierBufferAndBothPropertySets)
{
	SoundRenderer3D* Rd = Make();
	EXPECT_TRUE(Rd->IsEaxAvailable());
	EXPECT_TRUE(dsnd::LogHas(Device.Log, "Device.CreateSoundBuffer(36, 16, 1024)"));
	EXPECT_TRUE(dsnd::LogHas(Device.Log, "ListenerEax.QuerySupport(1)"));
	EXPECT_TRUE(dsnd::LogHas(Device.Log, "SecondaryEax.QuerySupport(1)"));
	// The reverb starts at none.
	EXPECT_TRUE(SameReverb(Rd->ListenerReverb().Current(), SndListenerReverb::DisabledPreset()));
	SND_fn_vDestroyRenderer(&Base);
	EXPECT_EQ(SND_fn_bSetEAXEnabled(true), false);
	EXPECT_EQ(CountReports(SND_ERR_FATAL, "Cannot enable EAX, DirectSound object is not created yet"), 1);
	EXPECT_FALSE(SND_fn_bIsEAXAvailable());
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Cannot check if EAX is compatible, DirectSound object is not created yet"), 1);

	// Settable but not readable: no reverb.
	Device.EaxSupport = dsnd::KSPROPERTY_SUPPORT_SET;
	Rd = Make();
	EXPECT_FALSE(Rd->IsEaxAvailable());
	EXPECT_FALSE(SND_fn_bSetEAXEnabled(true));
	EXPECT_EQ(CountReports(SND_ERR_FATAL, "Cannot enable EAX, EAX is not supported on this sound card"), 1);
	const size_t Sent = Device.ReverbSets.size();
	Rd->SetReverbEffect(5);
	TickAfter(Rd, 500);
	TickAfter(Rd, 500);
	EXPECT_EQ(Device.ReverbSets.size(), Sent);
}

TEST_F(SndListenerReverbTest, SelectingWhileSwitchedOffSendsNothingUntilSwitchedOn)
{
	SoundRenderer3D* Rd = Settled();
	const size_t Sent = Device.ReverbSets.size();
	// With EAX switched off there is no glide: the selected set becomes current at once, and
	// switching on later sends it in a single call.
	Rd->SetReverbEffect(5);
	EXPECT_TRUE(SameReverb(Rd->ListenerReverb().Current(), Hall));
	EXPECT_FALSE(Rd->ListenerReverb().IsTransitionPending());
	EXPECT_EQ(Device.ReverbSets.size(), Sent);
	EXPECT_TRUE(SND_fn_bSetEAXEnabled(true));
	ASSERT_EQ(Device.ReverbSets.size(), Sent + 1);
	EXPECT_TRUE(SameReverb(Device.Reverb, Hall));
	EXPECT_TRUE(SND_fn_bSetEAXEnabled(true)); // already on: nothing more
	EXPECT_EQ(Device.ReverbSets.size(), Sent + 1);
	// Switching off answers false when it really switched off, and silences the reverb.
	EXPECT_FALSE(SND_fn_bSetEAXEnabled(false));
	EXPECT_TRUE(SameReverb(Device.Reverb, SndListenerReverb::DisabledPreset()));
	EXPECT_TRUE(SND_fn_bSetEAXEnabled(false));
	EXPECT_EQ(Device.ReverbSets.size(), Sent + 2);
}

TEST_F(SndListenerReverbTest, AGlideSendsTenStepsOverASecondThenTheTarget)
{
	SoundRenderer3D* Rd = Settled();
	ASSERT_TRUE(SND_fn_bSetEAXEnabled(true));
	// Copied before the selection, because every step blends from this starting set and not from
	// the step before it.
	const SndEaxReverb From = Rd->ListenerReverb().Current();
	const size_t Before = Device.ReverbSets.size();
	Rd->SetReverbEffect(5);
	Rd->Tick(); // the glide starts: its clock is read
	std::vector<SndEaxReverb> Expected;
	for (int Step = 1; Step <= 10; ++Step)
	{
		SndEaxReverb S;
		ASSERT_TRUE(SND_fn_bInterpolateEaxReverb(From, Hall, Step / 10.0f, &S, false));
		Expected.push_back(S);
	}
	// Step 10 is still an interpolated set, at factor 1.0, and the target itself follows as a
	// separate eleventh send.
	Expected.push_back(Hall);
	// 50 ms ticks: a step goes out once its tenth of a second (0x1999) has
	// passed, the target a tenth after the last step, then nothing more.
	for (size_t Tick = 1; Tick <= 26; ++Tick)
	{
		TickAfter(Rd, 50);
		// Tick 1 (50 ms) expects no set, tick 2 (100 ms) one, and tick 22 (1.1 s) the eleventh;
		// ticks 23 to 26 show that nothing follows.
		ASSERT_EQ(Device.ReverbSets.size() - Before, std::min<size_t>(Tick / 2, 11)) << Tick;
	}
	for (size_t i = 0; i < Expected.size(); ++i)
		EXPECT_TRUE(SameReverb(Device.ReverbSets[Before + i], Expected[i])) << i;
	EXPECT_EQ(Device.ReverbSets[Before].ulEnvironment, SND_C_EAX_ENVIRONMENT_UNDEFINED);
	EXPECT_FALSE(Rd->ListenerReverb().IsTransitionPending());
	EXPECT_TRUE(SameReverb(Rd->ListenerReverb().Current(), Hall));
}

TEST_F(SndListenerReverbTest, ASecondSelectionGlidesFromTheOldCurrentSet)
{
	SoundRenderer3D* Rd = Settled();
	ASSERT_TRUE(SND_fn_bSetEAXEnabled(true));
	const SndEaxReverb From = Rd->ListenerReverb().Current();
	Rd->SetReverbEffect(5);
	Rd->Tick();
	// The glide to effect 5 is 0.6 s old and unfinished, so the current set is still the one saved
	// in From.
	for (int i = 0; i < 6; ++i)
		TickAfter(Rd, 100);
	Rd->SetReverbEffect(6);
	Rd->Tick();
	// Counted after the tick that starts the new glide. The next 110 ms is more than one step and
	// less than two, so exactly one set follows, a tenth of the way from From to CaveSet.
	const size_t Before = Device.ReverbSets.size();
	TickAfter(Rd, 110);
	ASSERT_EQ(Device.ReverbSets.size(), Before + 1);
	SndEaxReverb S;
	ASSERT_TRUE(SND_fn_bInterpolateEaxReverb(From, CaveSet, 0.1f, &S, false));
	EXPECT_TRUE(SameReverb(Device.ReverbSets.back(), S));

	// An unknown effect changes nothing; none glides to the disabled preset.
	Rd->SetReverbEffect(99);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid reverb effect Id."), 1);
	EXPECT_TRUE(SameReverb(Rd->ListenerReverb().Target(), CaveSet));
	Rd->SetReverbEffect(0);
	EXPECT_TRUE(SameReverb(Rd->ListenerReverb().Target(), SndListenerReverb::DisabledPreset()));
}
