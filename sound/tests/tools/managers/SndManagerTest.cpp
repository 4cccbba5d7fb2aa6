/*
 * Plays resources through the public voice functions and the sound manager, with the renderer and
 * voices replaced by the doubles of ChainDoubles. Calls go from a voice slot to the manager and on
 * to a tone voice mixed in software or to the renderer's own voices; the tests read the mixed
 * block, the renderer's call log and the slot's fields. SetUp installs the factories before
 * starting playback, because that is when the renderer is made, and TearDown puts the default ones
 * back. Later tests cover the slot table, loading, and fades sent by channel.
 */
#include "SndChainDoubles.h"
#include "SndTestSupport.h"
#include "sound/SndFile.h"
#include "sound/SndMicro.h"
#include "sound/SndPlay.h"
#include "sound/SndProjectTables.h"
#include "sound/SndToolEntries.h"

namespace
{
class SndManagerTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		// The length of a double's tone in frames; the block tests below count on 1000.
		ChainDoubles::ToneFrames() = 1000;
		Manager().SetFactories(ChainDoubles::Factories());
		ASSERT_TRUE(SND_fn_bInitPlayback(nullptr));
		Renderer = ChainDoubles::Renderer();
		ASSERT_NE(Renderer, nullptr);
	}
	void TearDown() override
	{
		// Playback is shut down while the doubles' factories are still installed, and the defaults
		// go back afterwards for the suites that follow.
		SND_fn_vDesInitPlayback();
		Manager().SetFactories(SND_fn_stDefaultManagerFactories());
		SndTest::TearDown();
	}
	static CSoundManager& Manager() { return SND_fn_rGetSoundManager(); }

	// ToolMixing 1 makes a sample that is mixed in software, 0 one that the renderer plays itself
	// and that needs a voice from the arbiter. The tests pass the result's address to the play
	// calls, so it must stay alive while its voice plays.
	SndResource MakeSample(uint32_t Id, uint32_t ToolMixing = 1)
	{
		SndResource R{};
		R.EditorId = Id;
		R.Type = TYPE_SAMPLE;
		R.Loaded = 1;
		R.Sample.ToolMixing = ToolMixing;
		R.Sample.Channels = 2;
		R.Sample.Bits = 16;
		R.Sample.Rate = 44100;
		return R;
	}

	// Set once in SetUp. A test that starts the manager again has to ask ChainDoubles::Renderer()
	// for the new one.
	RecordingRenderer* Renderer = nullptr;
};
} // namespace

TEST_F(SndManagerTest, ChainPullsAConstantToneIntoTheRenderer)
{
	EXPECT_EQ(Renderer->Calls.front(), "ConnectInput");
	SndResource Tone = MakeSample(0x10001);
	const SndParameters Params = SND_fn_stNeutralParameters();
	SndVoiceHandle Voice = SND_fn_vPlaySnd(&Tone, 0, &Params, 1, 0, nullptr);
	ASSERT_NE(Voice, SND_C_NO_VOICE);
	std::vector<int16_t> Block = Renderer->Mix(441);
	// 441 stereo frames are 882 samples.
	ASSERT_EQ(Block.size(), 882u);
	for (int16_t S : Block)
		ASSERT_EQ(S, 1000);
	// The tone's last 118 frames, then the rest of the block is silence.
	Block = Renderer->Mix(700);
	EXPECT_EQ(Block[0], 1000);
	// The first mix took 441 of the 1000 frames, so 559 are left: frames 0 to 558 of this block,
	// with 559 the first silent one. Indexes are doubled for stereo.
	EXPECT_EQ(Block[2 * 558 + 1], 1000);
	EXPECT_EQ(Block[2 * 559], 0);
	// The ended voice gives its slot back at its next update.
	EXPECT_EQ(SND_fn_hUpdateVoice(Voice), nullptr);
	EXPECT_FALSE(SND_fn_bIsValidVoiceHandle(Voice));
	EXPECT_EQ(Renderer->Mix(10), std::vector<int16_t>(20, 0));
}

TEST_F(SndManagerTest, SoftwareMixedVoicesPlayEvenWhenTheArbiterIsFull)
{
	// The manager refuses a second Init while it is running, so it is shut down before the
	// renderer without voices goes in.
	Manager().DesInit();
	ChainDoubles::Renderer() = nullptr;
	SndManagerFactories F = ChainDoubles::Factories();
	F.CreateRenderer = [](CRenderer** Out, const SndFormat& Format, const SndInitRecord*) -> int32_t {
		RecordingRenderer* R = new RecordingRenderer;
		// Zero voices gives the arbiter nothing to hand out, so whatever still plays does not go
		// through it.
		R->Voices = 0;
		R->SetFormat(Format);
		ChainDoubles::Renderer() = R;
		*Out = R;
		return 0;
	};
	Manager().SetFactories(F);
	const SndFormat Format = {1, 16, 2, 44100};
	ASSERT_EQ(Manager().Init(Format, nullptr), 0);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Number of voices is set to \"0\" in your .ini file!"), 1);
	SndResource Tone = MakeSample(1);
	const SndParameters Params = SND_fn_stNeutralParameters();
	SndVoiceHandle Voice = SND_fn_vPlaySnd(&Tone, 0, &Params, 1, 0, nullptr);
	ASSERT_NE(Voice, SND_C_NO_VOICE);
	EXPECT_EQ(ChainDoubles::Renderer()->Mix(4)[0], 1000);
	// A resource the renderer plays itself gets no voice: its request dies and
	// the first update gives the slot back, without any renderer call.
	SndResource Hardware = MakeSample(2, 0);
	SndVoiceHandle Refused = SND_fn_vPlaySnd(&Hardware, 0, &Params, 1, 0, nullptr);
	// The play call still returns a slot; that the request died shows up at the first update.
	ASSERT_NE(Refused, SND_C_NO_VOICE);
	EXPECT_EQ(SND_fn_hUpdateVoice(Refused), nullptr);
	EXPECT_FALSE(SND_fn_bIsValidVoiceHandle(Refused));
	for (const std::string& Call : ChainDoubles::Renderer()->Calls)
		EXPECT_NE(Call, "HWPlay");
	SND_fn_vStopVoice(Voice);
}

TEST_F(SndManagerTest, RendererVoicesGoThroughTheArbiter)
{
	SndResource Hardware = MakeSample(3, 0);
	// Looping, so the voice does not run out by itself before the update and the stop are checked.
	Hardware.Sample.Looping = 1;
	const SndParameters Params = SND_fn_stNeutralParameters();
	SndVoiceHandle Voice = SND_fn_vPlaySnd(&Hardware, 0, &Params, 1, 0, nullptr);
	ASSERT_NE(Voice, SND_C_NO_VOICE);
	EXPECT_EQ(Renderer->Calls.back(), "HWPlay");
	EXPECT_NE(SND_fn_hUpdateVoice(Voice), nullptr);
	Manager().Synchronise();
	EXPECT_EQ(Renderer->Ticks, 1);
	SND_fn_vStopVoice(Voice);
	EXPECT_EQ(Renderer->Calls.back(), "HWStop");
	EXPECT_FALSE(SND_fn_bIsValidVoiceHandle(Voice));
}

TEST_F(SndManagerTest, PauseResumeAndParameters)
{
	SndResource Tone = MakeSample(4);
	SndParameters Params = SND_fn_stNeutralParameters();
	SndVoiceHandle Voice = SND_fn_vPlaySnd(&Tone, 0, &Params, 1, 0, nullptr);
	SND_fn_vPauseVoice(Voice);
	EXPECT_EQ(Voice->Paused, 1u);
	// A paused voice adds silence; 8 stereo frames are 16 zeros.
	EXPECT_EQ(Renderer->Mix(8), std::vector<int16_t>(16, 0));
	SND_fn_vResumeVoice(Voice);
	EXPECT_EQ(Renderer->Mix(8)[0], 1000);
	// -6.0 in 16.16 fixed point.
	Params.Volume = -0x60000;
	ASSERT_NE(SND_fn_hSetVoiceParams(Voice, &Params, 0), nullptr);
	// The slot's ToolVoice is the manager's record, and the record's Voice is the double. The
	// casts hold because the installed factories make ToneVoice objects.
	SndVoice* Record = static_cast<SndVoice*>(Voice->ToolVoice);
	EXPECT_EQ(static_cast<ToneVoice*>(Record->Voice)->LastParams.Volume, -0x60000);
	SND_fn_vStopVoice(Voice);
	// Every operation on a freed slot does nothing.
	SND_fn_vPauseVoice(Voice);
	EXPECT_EQ(SND_fn_rGetVoicePosition(Voice), SND_C_REAL_UNKNOWN);
}

TEST_F(SndManagerTest, SpeakerModes)
{
	EXPECT_EQ(Manager().GetConversionMode(), SND_C_MODE_PAN);
	EXPECT_TRUE(Manager().SetSpeakerMode(3));
	EXPECT_EQ(Manager().GetConversionMode(), SND_C_MODE_ANGLE);
	EXPECT_EQ(Manager().GetSpeakerMode(), 3);
	// Mode 2 is refused, in line with what IsSpeakerModeSupported answers for it.
	EXPECT_FALSE(Manager().SetSpeakerMode(2));
	EXPECT_EQ(Manager().IsSpeakerModeSupported(2), 0);
	// After a project load the stream limits are the project's.
	SND_fn_vSetStreamLimits(2, 0x10000);
	EXPECT_TRUE(Manager().ReInitVoices());
	// The limits are global, so they are set back for the tests that follow.
	SND_fn_vSetStreamLimits(0, 0);
	EXPECT_EQ(Manager().Init({1, 16, 2, 44100}, nullptr), -1); // already initialised
}

namespace
{
class SndVoiceSlotTest : public SndManagerTest
{
};
} // namespace

TEST_F(SndVoiceSlotTest, TheTableHasTwoHundredFiftySixSlots)
{
	SndVoiceHandle Slots[SND_C_VOICE_SLOTS];
	for (int i = 0; i < SND_C_VOICE_SLOTS; ++i)
	{
		Slots[i] = SND_fn_hAllocVoiceSlot();
		ASSERT_NE(Slots[i], SND_C_NO_VOICE) << i;
		EXPECT_EQ(Slots[i]->Marker, SND_C_VOICE_SLOT_MARKER);
	}
	// The table does not grow: with the 256 slots taken the next request gets no voice and one
	// report.
	EXPECT_EQ(SND_fn_hAllocVoiceSlot(), SND_C_NO_VOICE);
	EXPECT_EQ(CountReports(SND_ERR_TOO_MANY_VOICES, ""), 1);
	// Freed slots are reused first in index order.
	SND_fn_vReleaseVoiceSlot(Slots[200]);
	SND_fn_vReleaseVoiceSlot(Slots[17]);
	// 200 was released before 17, yet 17 comes back first: the lowest free index wins, not the
	// order of release.
	EXPECT_EQ(SND_fn_hAllocVoiceSlot(), Slots[17]);
	EXPECT_EQ(SND_fn_hAllocVoiceSlot(), Slots[200]);
	// Binding no voice frees the slot.
	EXPECT_EQ(SND_fn_hBindVoiceSlot(Slots[5], nullptr, nullptr, 0), SND_C_NO_VOICE);
	EXPECT_EQ(Slots[5]->Free, 1u);
	SND_fn_vResetVoiceSlots();
	EXPECT_FALSE(SND_fn_bIsValidVoiceHandle(Slots[0]));
}

TEST_F(SndVoiceSlotTest, RefusedPlays)
{
	const SndParameters Params = SND_fn_stNeutralParameters();
	SndResource Unloaded = MakeSample(0x2A0005);
	// Loaded is checked before the type's own rules, so a valid sample type does not help here.
	Unloaded.Loaded = 0;
	EXPECT_EQ(SND_fn_vPlaySnd(&Unloaded, 0, &Params, 1, 0, nullptr), SND_C_NO_VOICE);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "The sound resource 0x2a0005 is not loaded."), 1);
	SndResource Synth{};
	Synth.Type = TYPE_SYNTH;
	Synth.Loaded = 1;
	EXPECT_EQ(SND_fn_vPlaySnd(&Synth, 0, &Params, 1, 0, nullptr), SND_C_NO_VOICE);
	EXPECT_EQ(CountReports(SND_ERR_DYNAMIC_PARAMS, "Synth resource must receive excitation type at launch of request."), 1);
	SndResource None{};
	None.Loaded = 1;
	EXPECT_EQ(SND_fn_vPlaySnd(&None, 0, &Params, 1, 0, nullptr), SND_C_NO_VOICE);
	EXPECT_EQ(CountReports(SND_ERR_RESOURCE_TYPE, "Invalid type of ressource in SND_fn_vPlaySnd"), 1);
	// None of them kept a slot.
	SndVoiceHandle First = SND_fn_hAllocVoiceSlot();
	EXPECT_EQ(First, SND_fn_hAllocVoiceSlot() - 1);
}

TEST_F(SndVoiceSlotTest, StopBeforeUnloadStopsPlainVoicesWithAWarning)
{
	SndResource Tone = MakeSample(0x30007);
	const SndParameters Params = SND_fn_stNeutralParameters();
	SndVoiceHandle A = SND_fn_vPlaySnd(&Tone, 0, &Params, 1, 0, nullptr);
	SndVoiceHandle B = SND_fn_vPlaySnd(&Tone, 0, &Params, 1, 0, nullptr);
	B->Transition = 1; // a theme's transition voice is left alone
	SND_fn_vStopBeforeUnLoadResSnd(&Tone);
	// Stopping takes the voice away but leaves the slot in use, so the handle's owner finds out at
	// its next update.
	EXPECT_EQ(A->HasVoice, 0u);
	EXPECT_EQ(B->HasVoice, 1u);
	// One report for two voices on the resource: the transition voice causes none.
	EXPECT_EQ(SndReports().size(), 1u);
	EXPECT_NE(SndReports()[0].Detail.find("Resource 0x30007 needed to be stopped"), std::string::npos);
	EXPECT_EQ(SND_fn_hUpdateVoice(A), nullptr); // freed at its next update
	EXPECT_FALSE(SND_fn_bIsValidVoiceHandle(A));
	// Lifts the exemption and stops the second voice by hand, so none plays the resource when it
	// is unloaded.
	B->Transition = 0;
	SND_fn_vStopVoice(B);
	SND_fn_vUnLoadResBinarySnd(&Tone);
	EXPECT_EQ(Tone.Type, TYPE_NONE);
	EXPECT_EQ(Tone.Loaded, 0u);
}

TEST_F(SndVoiceSlotTest, ResourcesMadeFromRawPcm)
{
	std::vector<int16_t> Pcm(2 * 4410, 5);
	const SndPcmFormat Format = {1, 4410, 16, 2, 44100};
	SndBankSample Record;
	SND_fn_vFillSampleRecord(&Record, &Format, 0, 0, 0);
	// 4410 frames of two 16-bit samples are 4 bytes each, 17640 in all.
	EXPECT_EQ(Record.DataSize, 4410u * 4);
	EXPECT_EQ(Record.AttackFrames, 4410u);
	EXPECT_EQ(Record.LoopFrames, 0u);
	EXPECT_EQ(Record.StreamDataOffset, -1);
	SND_fn_vFillSampleRecord(&Record, &Format, 1, 0, 0);
	// With the loop argument set, all the data counts as loop and the attack part is empty;
	// without it the split is the other way round.
	EXPECT_EQ(Record.LoopBytes, 4410u * 4);
	EXPECT_EQ(Record.AttackBytes, 0u);

	SndResource* Res = SND_fn_pstCreateResFromMemory(Pcm.data(), &Format, 0, 0);
	ASSERT_NE(Res, nullptr);
	EXPECT_EQ(Res->Loaded, 1u);
	// 4410 / 44100 s in 16.16 is 6553.6, cut down to 6553, which is 0x1999.
	EXPECT_EQ(SND_fn_rGetResDuration(Res), 0x1999); // 0.1 s
	EXPECT_EQ(SND_fn_lGetResLoopMode(Res), SND_C_LOOP_ENDS);
	EXPECT_EQ(SND_fn_ulGetResChannels(Res), 2u);
	uint32_t Requirements = 0;
	SND_fn_vGetResRequirements(Res, &Requirements);
	EXPECT_EQ(Requirements, 4u);
	SND_fn_vDestroyCreatedRes(Res);

	SndResource Unloaded{};
	Unloaded.Type = TYPE_SAMPLE;
	Requirements = 0;
	SND_fn_vGetResRequirements(&Unloaded, &Requirements);
	// A sample that is not loaded is told apart by a value of its own, so a caller does not take
	// it for one that can be played.
	EXPECT_EQ(Requirements, SND_C_UNRENDERABLE);
	EXPECT_EQ(SND_fn_lGetResLoopMode(&Unloaded), SND_C_LOOP_NOT_LOADED);
}

TEST_F(SndVoiceSlotTest, LoadingASampleAndASilence)
{
	const SndPcmFormat Format = {1, 100, 16, 1, 22050};
	SndBankSample Record;
	SND_fn_vFillSampleRecord(&Record, &Format, 0, 0, 1);
	SndResource Sample{};
	EXPECT_TRUE(SND_fn_bLoadResSync(&Record, &Sample, nullptr, nullptr));
	EXPECT_EQ(Sample.Type, TYPE_SAMPLE);
	EXPECT_EQ(Sample.Loaded, 1u);

	SndBankSample SilenceRecord{};
	SilenceRecord.Type = TYPE_SILENCE;
	// For a silence record this field carries the duration: 0x28000 / 0x10000 is 2.5.
	SilenceRecord.Flag24 = 0x28000; // 2.5 s
	SndResource Silence{};
	SndLoadHandle Request = SND_fn_hStartLoadRes(&SilenceRecord, &Silence, nullptr, nullptr);
	ASSERT_NE(Request, nullptr);
	// A silence has no sample data to wait for, and the first poll already reports it done.
	EXPECT_EQ(SND_fn_lPollLoadRes(Request), SND_REQUEST_DONE);
	EXPECT_EQ(SND_fn_rGetResDuration(&Silence), 0x28000);
	// Polling a null handle is allowed and gives a status of its own.
	EXPECT_EQ(SND_fn_lPollLoadRes(nullptr), SND_REQUEST_INVALID);
}

TEST_F(SndManagerTest, AChannelFadeReachesEveryVoiceWithItsObject)
{
	SndResource Multi{};
	Multi.EditorId = 0x600;
	Multi.Type = TYPE_MULTITRACK;
	Multi.Loaded = 1;
	Multi.Multitrack.TrackCount = 2;
	SndResource Tone = MakeSample(1);
	SndParameters Params = SND_fn_stNeutralParameters();
	Params.Flags |= SND_C_PARAM_NOT_3D;
	SndVoice* First = Manager().PlayResource(&Multi, &Params, 1, 0);
	SndVoice* Second = Manager().PlayResource(&Tone, &Params, 1, 0);
	ASSERT_NE(First, nullptr);
	ASSERT_NE(Second, nullptr);
	Manager().FadeChannel(R(-96.0), R(0.5), 2, 1, 5);
	// The first voice plays a multitrack and the second a plain sample; the fade must reach both.
	for (SndVoice* V : {First, Second})
	{
		ASSERT_NE(V->Voice, nullptr);
		const auto& Fades = static_cast<ToneVoice*>(V->Voice)->ChannelFades;
		ASSERT_EQ(Fades.size(), 1u);
		// The order is the one of the FadeChannel arguments: level, duration, 2, 1, and last the
		// channel 5.
		EXPECT_EQ(Fades[0], (std::array<int32_t, 5>{R(-96.0), R(0.5), 2, 1, 5}));
	}
	Manager().StopVoice(First);
	Manager().StopVoice(Second);
}

TEST_F(SndManagerTest, AChannelTrackLevelIsStoredAndFadesEveryVoiceTowardsIt)
{
	std::vector<uint8_t> Row(SND_C_CHANNEL_ROW, 0);
	const uint32_t Channel = 5;
	// The row is zero but for the channel's id at byte 256. memcpy writes the four bytes without
	// needing an aligned address.
	std::memcpy(&Row[256], &Channel, 4);
	ASSERT_TRUE(SND_fn_bSetChannelTable(Row.data(), 1));
	SndResource Multi{};
	Multi.EditorId = 0x600;
	Multi.Type = TYPE_MULTITRACK;
	Multi.Loaded = 1;
	Multi.Multitrack.TrackCount = 2;
	SndResource Tone = MakeSample(1);
	SndParameters Params = SND_fn_stNeutralParameters();
	Params.Flags |= SND_C_PARAM_NOT_3D;
	SndVoice* First = Manager().PlayResource(&Multi, &Params, 1, 0);
	SndVoice* Second = Manager().PlayResource(&Tone, &Params, 1, 0);
	ASSERT_TRUE(First && Second && First->Voice && Second->Voice);
	const struct
	{
		uint32_t Channel, Track;
		SndReal Level;
		bool Kept;
	} Cases[] = {{5, 1, R(-12.0), true}, {5, 3, R(-6.0), true}, {9, 0, R(-3.0), false}};
	size_t Notified = 0;
	for (const auto& C : Cases)
	{
		// Emptied on each round, so the report counts after the loop do not include the first two
		// cases.
		SndReports().clear();
		SND_fn_vFadeMTTTrackTool(C.Level, R(0.5), 2, C.Track, C.Channel);
		EXPECT_EQ(SND_fn_rGetMTTTrackVolumeTool(C.Track, C.Channel), C.Kept ? C.Level : 0) << C.Channel << "/" << C.Track;
		// Adds 1 for a kept level, so the expected number of fades goes 1, 2, 2.
		Notified += C.Kept;
		for (SndVoice* V : {First, Second})
		{
			const auto& Fades = static_cast<ToneVoice*>(V->Voice)->TrackFades;
			ASSERT_EQ(Fades.size(), Notified) << "only a channel of the project reaches the voices";
			if (C.Kept)
				EXPECT_EQ(Fades.back(), (std::array<int32_t, 5>{C.Level, R(0.5), 2, static_cast<int32_t>(C.Track), 5}));
		}
	}
	// The table grew to the highest track; the tracks between read 0 dB.
	EXPECT_EQ(SND_fn_rGetMTTTrackVolumeTool(2, 5), 0);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid track Id."), 0);
	// Track 3 was the highest set, so 4 lies past the end: it also reads 0, but with a warning,
	// which is what tells it from an unset track.
	EXPECT_EQ(SND_fn_rGetMTTTrackVolumeTool(4, 5), 0);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid track Id."), 1);
	Manager().StopVoice(First);
	Manager().StopVoice(Second);
	// The channel table is global; taking it out keeps channel 5 from showing up in later tests.
	SND_fn_bSetChannelTable(nullptr, 0);
}
