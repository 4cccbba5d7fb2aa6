// The built-in sound data as the engine reads it: the project loads, the map
// fix and the first map's sound map load, and each of their events plays.
#include "SndEngineFixture.h"
#include "SoundWriter.h"
#include "MapContactSynth.h"
#include "CSynthRequestManager.h"
#include "CSynthVoice.h"
#include "CNoiseTool.h"
#include "CThemes.h"
#include "sound/SndComposite.h"
#include "CDSBufferEx.h"
#include "CHWBuffers.h"
#include "CHWVoices.h"
#include "renderer/SoundRenderer3D.h"
#include "sound/SndPlay.h"
#include "SMemory.h"
#include "TDecoder.h"

#include <cmath>
#include <cstring>

#include <set>

namespace
{
class SoundWriterTest : public SndEngineTest
{
};

TEST_F(SoundWriterTest, EveryBuiltInEventPlays)
{
	ASSERT_TRUE(Started);
	ASSERT_TRUE(LoadTestProject(appBuildFirstSoundMaps()));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	ASSERT_TRUE(SND_fn_bLoadMap(FirstSounds::LevelMap));
	// The footstep is a shuffled pick: the first round of three steps plays the three samples.
	SndResource* Pick = SND_fn_hGetSoundEventHandleFromEditorId(FirstSounds::Footstep)->Resource;
	ASSERT_EQ(Pick->Type, static_cast<uint32_t>(TYPE_RANDOM));
	const SndParameters Params = SND_fn_stNeutralParameters();
	std::set<uint32_t> Steps;
	for (int i = 0; i < 3; ++i)
	{
		SndVoiceHandle V = SND_fn_vPlaySnd(Pick, 0, &Params, 0, 0, nullptr);
		SndVoiceHandle Step = SND_fn_hGetCompositeChild(V);
		ASSERT_NE(Step, nullptr);
		EXPECT_EQ(Step->Resource->Type, static_cast<uint32_t>(TYPE_SAMPLE));
		Steps.insert(Step->Resource->EditorId);
		SND_fn_vStopVoice(V);
	}
	EXPECT_EQ(Steps.size(), 3u);
	for (uint32_t Id : {FirstSounds::Footstep, FirstSounds::Alert, FirstSounds::Ambience, FirstSounds::MenuFocus, FirstSounds::MenuActivate,
		     FirstSounds::MenuBack, FirstSounds::MenuScroll, FirstSounds::Music, FirstSounds::FightMusic, FirstSounds::SongCourtyard,
		     FirstSounds::YardAir, FirstSounds::YardRustle, FirstSounds::RoomBHum, FirstSounds::RoomBDrips})
	{
		SndEventHandle Event = SND_fn_hGetSoundEventHandleFromEditorId(Id);
		ASSERT_NE(Event, nullptr) << Id;
		ASSERT_NE(Event->Resource, nullptr);
		EXPECT_TRUE(Event->Resource->Loaded);
		EXPECT_NE(SND_fn_lSendSoundRequest(SND_C_NO_OBJECT, 0, Event), SND_C_NO_SOUND);
	}
	SND_fn_vSynchroSound();
	EXPECT_EQ(SND_fn_lGetActiveSoundCount(), 14);
	// The calm and the fight music are endless themes, each over two chords of its own.
	std::set<const SndResource*> Parts;
	for (uint32_t Id : {FirstSounds::Music, FirstSounds::FightMusic})
	{
		// Counting instances, the music actor's two themes share one theme channel.
		EXPECT_TRUE(SND_fn_hGetSoundEventHandleFromEditorId(Id)->InstanceCounting) << Id;
		SndResource* Theme = SND_fn_hGetSoundEventHandleFromEditorId(Id)->Resource;
		ASSERT_EQ(Theme->Type, static_cast<uint32_t>(TYPE_THEME)) << Id;
		EXPECT_EQ(SND_fn_lGetResLoopMode(Theme), SND_C_LOOP_ENDLESS);
		ASSERT_EQ(Theme->Theme->Parts.size(), 2u);
		for (const SndThemePart& Part : Theme->Theme->Parts)
		{
			ASSERT_NE(Part.Resource, nullptr);
			EXPECT_EQ(Part.Resource->Type, static_cast<uint32_t>(TYPE_SAMPLE));
			// A theme plays only parts the tool layer mixes.
			EXPECT_EQ(Part.Resource->Sample.ToolMixing, 1u);
			Parts.insert(Part.Resource);
		}
	}
	EXPECT_EQ(Parts.size(), 4u);
	EXPECT_NEAR(SND_fn_rGetEventDuration(SND_fn_hGetSoundEventHandleFromEditorId(FirstSounds::Ambience)), 2.0f, 1e-3f);
	// The same bytes on every run.
	EXPECT_EQ(SND_fn_aBuildMapsFile(appBuildFirstSoundMaps()), SND_fn_aBuildMapsFile(appBuildFirstSoundMaps()));
}

// The soundtrack's song is kept as Ogg Vorbis in the map fix, so the front end
// has it; the tool layer decodes it whole, ten seconds of a tune well above
// silence, and it plays once rather than looping.
TEST_F(SoundWriterTest, TheSongIsAnOggVorbisSampleThatDecodesWhole)
{
	ASSERT_TRUE(Started);
	ASSERT_TRUE(LoadTestProject(appBuildFirstSoundMaps()));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	SndEventHandle Event = SND_fn_hGetSoundEventHandleFromEditorId(FirstSounds::SongCourtyard);
	ASSERT_NE(Event, nullptr);
	SndResource* Song = Event->Resource;
	ASSERT_NE(Song, nullptr);
	ASSERT_EQ(Song->Type, static_cast<uint32_t>(TYPE_SAMPLE));
	EXPECT_EQ(Song->Sample.DataFormat, SND_C_DATA_OGG_VORBIS);
	EXPECT_EQ(Song->Sample.ToolMixing, 1u);
	EXPECT_EQ(Song->Sample.Looping, 0u);
	EXPECT_EQ(Song->Sample.Channels, 1u);
	ASSERT_NE(Song->Sample.Source.Location, nullptr);
	EXPECT_LT(Song->Sample.Source.Size, 256u * 1024u);
	SMemory Source;
	Source.OpenOwned(Song->Sample.Source, Song);
	CTool* Decoder = nullptr;
	ASSERT_EQ(Create_TDecoder(&Decoder, {SND_FORMAT_PCM_FRAMES, 16, 1, Song->Sample.Rate}, SND_DECODER_VORBIS, Song), 0);
	ASSERT_EQ(Decoder->ConnectInput(&Source), 0);
	std::vector<int16_t> Block(441);
	size_t Frames = 0;
	double Sum = 0;
	int32_t Status = SND_TOOL_DATA;
	for (int i = 0; i < 10000 && (Status == SND_TOOL_DATA || Status == SND_TOOL_SEGMENT_NEAR); ++i)
	{
		uint32_t Count = 0;
		Status = Decoder->Process({441, Block.data()}, Count, nullptr);
		for (uint32_t f = 0; f < Count; ++f) Sum += static_cast<double>(Block[f]) * Block[f];
		Frames += Count;
	}
	SND_fn_vReleaseTool(Decoder);
	EXPECT_EQ(Status, SND_TOOL_SEGMENT_END);
	EXPECT_EQ(Frames, static_cast<size_t>(FirstSounds::SongFrames));
	EXPECT_GT(std::sqrt(Sum / (Frames ? Frames : 1)), 1000.0);
}

// The wind of room B is the one sample the renderer plays itself: loaded with
// the map, it has its loop in a 3D buffer of its own, and played from a place
// it becomes a hardware voice that starts at the next tick; the other samples
// are mixed by the tool layer.
TEST_F(SoundWriterTest, TheAmbienceReachesAHardwareVoice)
{
	ASSERT_TRUE(Started);
	ASSERT_TRUE(LoadTestProject(appBuildFirstSoundMaps()));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	ASSERT_TRUE(SND_fn_bLoadMap(FirstSounds::LevelMap));
	for (uint32_t Id : {FirstSounds::Alert, FirstSounds::MenuFocus, FirstSounds::MenuBack})
		EXPECT_EQ(SND_fn_hGetSoundEventHandleFromEditorId(Id)->Resource->Sample.ToolMixing, 1u) << Id;
	SndResource* Wind = SND_fn_hGetSoundEventHandleFromEditorId(FirstSounds::Ambience)->Resource;
	ASSERT_EQ(Wind->Type, static_cast<uint32_t>(TYPE_SAMPLE));
	EXPECT_EQ(Wind->Sample.ToolMixing, 0u);
	EXPECT_EQ(Wind->Sample.Allow3D, 1u);
	SoundRenderer3D* Renderer = SND_fn_pGetCurrentRenderer();
	ASSERT_NE(Renderer, nullptr);
	const uint32_t Before = Renderer->HardwareVoices().GetRequestCount();
	SndParameters Placed = SND_fn_stNeutralParameters();
	Placed.Flags = 0;
	Placed.Position = {2 * SND_C_REAL_ONE, 0, 0};
	SndVoiceHandle Voice = SND_fn_vPlaySnd(Wind, 0, &Placed, 1, 0, nullptr);
	ASSERT_NE(Voice, SND_C_NO_VOICE);
	SND_fn_vSynchroSound();
	ASSERT_EQ(Renderer->HardwareVoices().GetRequestCount(), Before + 1);
	const HWVoiceRequest* Request = Renderer->HardwareVoices().GetRequests();
	while (Request && Request->Resource->Resource != Wind)
		Request = Request->Next;
	ASSERT_NE(Request, nullptr);
	EXPECT_EQ(Request->State, 3);
	EXPECT_TRUE(Request->LoopOnly);
	ASSERT_NE(Request->Pair, nullptr);
	ASSERT_NE(Request->Pair->m_pLoop, nullptr);
	EXPECT_TRUE(Request->Pair->m_pLoop->Has3D());
	EXPECT_TRUE(Request->Pair->m_pLoop->Get3DMode());
	SND_fn_vStopVoice(Voice);
	EXPECT_EQ(Renderer->HardwareVoices().GetRequestCount(), Before);
}
} // namespace

namespace
{
float GStrikeSpeed = 0.f;

// Fills an impact on any material of the synth, without a sound texture, at the test's speed.
int32_t StrikeAtSpeed(SndObject, void* Out)
{
	uint32_t Words[4] = {0xFFFFFFFFu, 0, 0, 0};
	const float Amplitude = 1.f;
	std::memcpy(&Words[2], &Amplitude, 4);
	std::memcpy(&Words[3], &GStrikeSpeed, 4);
	std::memcpy(Out, Words, sizeof Words);
	return 1;
}
} // namespace

// The map fix's contact event is a synthesis over a synth resource: an impact
// request on it rings, louder for a faster contact up to the synth's top
// speed and no louder beyond it, and then dies away.
TEST_F(SoundWriterTest, TheContactSynthRingsByTheSpeedOfTheStrike)
{
	ASSERT_TRUE(Started);
	ASSERT_TRUE(LoadTestProject(appBuildFirstSoundMaps()));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	SndEventHandle Event = SND_fn_hGetSoundEventHandleFromEditorId(FirstSounds::ContactRing);
	ASSERT_NE(Event, nullptr);
	EXPECT_TRUE(Event->Synthesis);
	ASSERT_NE(Event->Resource, nullptr);
	EXPECT_EQ(Event->Resource->Type, static_cast<uint32_t>(TYPE_SYNTH));
	EXPECT_EQ(Event->Resource->EditorId, FirstSounds::ContactSynth);
	const int32_t Type = SND_fn_lCreateSoundObjectType(nullptr, SND_C_NO_VOLUME_LINE);
	SND_fn_vSetSynthSoundObjectCB(Type, &StrikeAtSpeed, nullptr, nullptr);

	std::vector<double> Heard;
	const float Top = FirstSounds::ContactTopSpeed;
	SndObject Object = 1;
	for (float Speed : {Top / 8.f, Top / 2.f, Top, 2.f * Top})
	{
		GStrikeSpeed = Speed;
		// Each strike's body of noise starts alike, so only the speed tells them apart.
		SndNoiseSeed(0);
		const SndSoundId Id = SND_fn_lSendSoundRequest(Object++, Type, Event, SND_C_NO_OBJECT, 0.f, 0, SND_C_SYNTH_IMPACT);
		ASSERT_NE(Id, SND_C_NO_SOUND) << Speed;
		const SndSynthRequest* Request = GetSynthRequestManager().GetFirstRequest();
		ASSERT_TRUE(Request && Request->Voice && Request->Voice->Voice);
		CSynthVoice* Synth = static_cast<CSynthVoice*>(Request->Voice->Voice);
		std::vector<int16_t> Out(2 * 1024);
		uint32_t Count = 0;
		double Energy = 0;
		int Blocks = 0;
		for (; Blocks < 200 && !Synth->IsFinished(); ++Blocks)
		{
			ASSERT_GE(Synth->GetOutput()->Process({1024, Out.data()}, Count, nullptr), 0);
			for (uint32_t i = 0; i < Count * Synth->GetOutput()->m_Format.Channels; ++i)
				Energy += static_cast<double>(Out[i]) * Out[i];
		}
		EXPECT_TRUE(Synth->IsFinished()) << "a strike dies away, at " << Speed;
		Heard.push_back(Energy);
		SND_fn_vStopSound(Id);
	}
	ASSERT_GT(Heard[0], 1e6);
	EXPECT_GT(Heard[1], Heard[0] * 1.1);
	EXPECT_GT(Heard[2], Heard[1] * 1.1);
	EXPECT_NEAR(Heard[3] / Heard[2], 1.0, 0.01);
}
