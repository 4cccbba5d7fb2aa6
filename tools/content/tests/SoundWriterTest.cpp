// The built-in sound data as the engine reads it: the project loads, the map
// fix and the first map's sound map load, and each of their events plays.
#include "SndEngineFixture.h"
#include "SoundWriter.h"
#include "CThemes.h"
#include "sound/SndComposite.h"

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
		     FirstSounds::MenuBack, FirstSounds::MenuScroll, FirstSounds::Music, FirstSounds::FightMusic})
	{
		SndEventHandle Event = SND_fn_hGetSoundEventHandleFromEditorId(Id);
		ASSERT_NE(Event, nullptr) << Id;
		ASSERT_NE(Event->Resource, nullptr);
		EXPECT_TRUE(Event->Resource->Loaded);
		EXPECT_NE(SND_fn_lSendSoundRequest(SND_C_NO_OBJECT, 0, Event), SND_C_NO_SOUND);
	}
	SND_fn_vSynchroSound();
	EXPECT_EQ(SND_fn_lGetActiveSoundCount(), 9);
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
			Parts.insert(Part.Resource);
		}
	}
	EXPECT_EQ(Parts.size(), 4u);
	EXPECT_NEAR(SND_fn_rGetEventDuration(SND_fn_hGetSoundEventHandleFromEditorId(FirstSounds::Ambience)), 2.0f, 1e-3f);
	// The same bytes on every run.
	EXPECT_EQ(SND_fn_aBuildMapsFile(appBuildFirstSoundMaps()), SND_fn_aBuildMapsFile(appBuildFirstSoundMaps()));
}
} // namespace
