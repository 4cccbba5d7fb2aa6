// Themes of a map played through the flat layer: the caller key names the theme
// channel, the channel's transition voice is mixed by the sound manager, a
// theme played on a busy channel takes over at a part boundary, and the
// per-frame step lets an ended channel go.
#include "CSoundManager.h"
#include "CThemeManager.h"
#include "CTool.h"
#include "SndEngineFixture.h"
#include "sound/SndToolEntries.h"

#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t PartFrames = 4410; // 200 ms at 22050 Hz
constexpr double OutputPart = 8820.0; // at the output's 44100 Hz
constexpr int16_t Level = 1000;

SndWriterSample Steady(uint32_t Part)
{
	return {22050, 1, 0, std::vector<int16_t>(PartFrames, static_cast<int16_t>(Level * Part))};
}

uint32_t Id(uint32_t Index) { return SND_fn_ulWriterEditorId(true, Index); }

// Four steady parts (levels 1 to 4), an endless theme over the first two and a
// theme played once over the last two.
SndWriterMap ThemeFix(uint32_t Mode = 0)
{
	SndWriterMap Fix{"Fix", true, 1, {Steady(1), Steady(2), Steady(3), Steady(4)}, {}};
	SndWriterBank Forms;
	SndWriterTheme Calm;
	Calm.Parts = {{Id(0)}, {Id(1)}};
	Calm.TransitionMode = Mode;
	SND_fn_vBankAddTheme(Forms, Id(4), Calm);
	SndWriterTheme Alert;
	Alert.Parts = {{Id(2)}, {Id(3)}};
	Alert.PlayCount = 1;
	SND_fn_vBankAddTheme(Forms, Id(5), Alert);
	SND_fn_vMapTakeComposites(Fix, Forms);
	return Fix;
}

class SndThemePlayTest : public SndEngineTest
{
protected:
	void SetUp() override
	{
		SndEngineTest::SetUp();
		ASSERT_TRUE(Started);
	}
	SndVoiceHandle Play(uint32_t Index, int32_t Channel)
	{
		return SND_fn_vPlaySnd(SND_fn_pGetBinRes(Id(Index)), Channel, &Params, 0, 0, nullptr);
	}
	// Pulls the sound manager's mixer a block of 441 frames at a time and
	// appends to Heard the part each stretch of the left channel holds, read
	// from its level against the first part's level.
	void Listen(int Blocks)
	{
		CTool* Mixer = SND_fn_rGetSoundManager().GetMixer();
		ASSERT_NE(Mixer, nullptr);
		std::vector<int16_t> Block(441 * 2);
		for (int i = 0; i < Blocks; ++i)
		{
			uint32_t Out = 0;
			std::fill(Block.begin(), Block.end(), 0);
			ASSERT_NE(Mixer->Process({441, Block.data()}, Out, nullptr), SND_TOOL_ERROR);
			for (uint32_t f = 0; f < 441; ++f)
			{
				const int Left = Block[2 * f];
				if (!Unit && Left)
					Unit = Left;
				const uint32_t Part = Unit ? static_cast<uint32_t>(std::lround(static_cast<double>(Left) / Unit)) : 0;
				if (Part != Run)
				{
					Run = Part;
					Frames.push_back(Sample);
					Heard.push_back(Part);
				}
				++Sample;
			}
		}
	}
	SndParameters Params = SND_fn_stNeutralParameters();
	std::vector<uint32_t> Heard; // parts by level, 0 for silence
	std::vector<uint64_t> Frames; // the output frame at which each began
	uint64_t Sample = 0;
	uint32_t Run = 0;
	int Unit = 0;
};

TEST_F(SndThemePlayTest, AThemeOfAMapLoopsOnItsChannelAndAQueuedOneTakesOverAtAPartBoundary)
{
	ASSERT_TRUE(LoadTestProject({ThemeFix()}));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	SndResource* Calm = SND_fn_pGetBinRes(Id(4));
	ASSERT_NE(Calm, nullptr);
	ASSERT_EQ(Calm->Type, static_cast<uint32_t>(TYPE_THEME));
	EXPECT_EQ(SND_fn_lGetResLoopMode(Calm), SND_C_LOOP_ENDLESS);
	EXPECT_EQ(SND_fn_lGetResLoopMode(SND_fn_pGetBinRes(Id(5))), SND_C_LOOP_ENDS);

	SndVoiceHandle First = Play(4, 7);
	ASSERT_NE(First, SND_C_NO_VOICE);
	Listen(100); // 5 parts
	ASSERT_GE(Heard.size(), 5u);
	EXPECT_EQ(std::vector<uint32_t>(Heard.begin(), Heard.begin() + 5), (std::vector<uint32_t>{1, 2, 1, 2, 1}));
	// Each part lasts its frames at the output's rate.
	for (size_t i = 1; i < 5; ++i)
		EXPECT_NEAR(static_cast<double>(Frames[i] - Frames[i - 1]), OutputPart, 2.0) << i;
	EXPECT_NE(SND_fn_hUpdateVoice(First), nullptr);

	// Queued on the same channel while the fifth part sounds: the part already
	// given to the voice plays out, then the new theme from its first entry.
	SndVoiceHandle Second = Play(5, 7);
	ASSERT_NE(Second, SND_C_NO_VOICE);
	const size_t Before = Heard.size();
	// The first theme plays on while its last parts sound, the new one already taking its turn.
	for (int Block = 0; Block < 120; ++Block)
	{
		// Inside a part, not at the boundary where the one before has just been heard.
		const bool Inside = Sample - Frames.back() < static_cast<uint64_t>(OutputPart) - 10;
		if (Inside && (Heard.back() == 1 || Heard.back() == 2))
			EXPECT_NE(SND_fn_hUpdateVoice(First), nullptr) << Block;
		if (Inside && Heard.back() != 0)
			EXPECT_NE(SND_fn_hUpdateVoice(Second), nullptr) << Block;
		Listen(1);
		if (Heard.back() == 0)
			break;
	}
	Listen(10);
	std::vector<uint32_t> After(Heard.begin() + static_cast<long>(Before), Heard.end());
	while (!After.empty() && After.front() == Heard[Before - 1])
		After.erase(After.begin());
	EXPECT_EQ(After, (std::vector<uint32_t>{2, 3, 4, 0}));
	// The takeover falls on a part boundary: whole parts before it.
	const size_t Takeover = static_cast<size_t>(std::find(Heard.begin(), Heard.end(), 3u) - Heard.begin());
	ASSERT_LT(Takeover, Heard.size());
	EXPECT_NEAR(static_cast<double>(Frames[Takeover] - Frames[0]), OutputPart * static_cast<double>(Takeover), 2.0 * Takeover);

	// The first theme gave way, the second ended; the step lets the channel go.
	EXPECT_EQ(SND_fn_hUpdateVoice(First), nullptr);
	EXPECT_EQ(SND_fn_hUpdateVoice(Second), nullptr);
	SND_fn_vTickPlaybackTool();
	SndVoiceHandle Again = Play(4, 7);
	EXPECT_NE(Again, SND_C_NO_VOICE);
	SND_fn_vStopVoice(Again);
}

TEST_F(SndThemePlayTest, AThemesPositionCountsThePartsHeardAndRestartsWhereItLoops)
{
	SndWriterMap Fix = ThemeFix();
	// Loop from the second part: 0.2 s of the first, then 0.2 s passes of the second only.
	SndWriterBank Forms;
	SndWriterTheme Looping;
	Looping.Parts = {{Id(0)}, {Id(1)}, {Id(2)}};
	Looping.LoopStart = 1;
	SND_fn_vBankAddTheme(Forms, Id(4), Looping);
	SND_fn_vMapTakeComposites(Fix, Forms);
	ASSERT_TRUE(LoadTestProject({Fix}));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	SndVoiceHandle V = Play(4, 1);
	ASSERT_NE(V, SND_C_NO_VOICE);
	const double Latency = static_cast<double>(SND_fn_rGetSoundManager().GetLatency()) / SND_C_REAL_ONE;
	int Checked = 0;
	for (int Block = 1; Block <= 150; ++Block)
	{
		Listen(1);
		// Heard: what was pulled less the latency; the first pass is 0.6 s, the later ones 0.4 s from 0.2 s.
		const double Heard = Block * 0.01 - Latency;
		if (Heard < 0.01)
			continue;
		const double Expected = Heard < 0.6 ? Heard : 0.2 + std::fmod(Heard - 0.6, 0.4);
		const double Distance = std::min(std::fabs(std::fmod(Heard, 0.2)), 0.2 - std::fabs(std::fmod(Heard, 0.2)));
		if (Distance < 0.015)
			continue; // at a part boundary the heard part and the voice's place change a few frames apart
		EXPECT_NEAR(static_cast<double>(SND_fn_rGetVoicePosition(V)) / SND_C_REAL_ONE, Expected, 0.012) << Block;
		++Checked;
	}
	EXPECT_GT(Checked, 60);
}

TEST_F(SndThemePlayTest, UnloadingAPartEndsTheChannelsThatPlayIt)
{
	ASSERT_TRUE(LoadTestProject({ThemeFix()}));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	SndVoiceHandle Alert = Play(5, 3);
	SndVoiceHandle Calm = Play(4, 2);
	ASSERT_NE(Calm, SND_C_NO_VOICE);
	ASSERT_NE(Alert, SND_C_NO_VOICE);
	Listen(10);
	// The calm theme's second part goes, as a sub-map change would unload it.
	SndResource* Part = SND_fn_pGetBinRes(Id(1));
	SND_fn_vStopBeforeUnLoadResSnd(Part);
	SND_fn_vUnLoadResBinarySnd(Part);
	EXPECT_EQ(SND_fn_hUpdateVoice(Calm), nullptr);
	EXPECT_NE(SND_fn_hUpdateVoice(Alert), nullptr);
	// The mixer no longer reads the freed part.
	Listen(60);
	SND_fn_vStopVoice(Alert);
}

TEST_F(SndThemePlayTest, APartTheRendererWouldPlayItselfIsRefusedAtItsTurn)
{
	ASSERT_TRUE(LoadTestProject({ThemeFix()}));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	SND_fn_pGetBinRes(Id(1))->Sample.ToolMixing = 0;
	SndVoiceHandle Calm = Play(4, 1);
	ASSERT_NE(Calm, SND_C_NO_VOICE);
	Listen(60);
	EXPECT_EQ(CountReports(SND_ERR_SOUND_CARD, "Theme only support resource part using tool software mixing, hardware resources "
											   "are not supported. (resource 1 from the group 32768)"),
		1);
	// Only the first part was heard, once.
	EXPECT_EQ(Heard, (std::vector<uint32_t>{1, 0}));
	EXPECT_EQ(SND_fn_hUpdateVoice(Calm), nullptr);
}

TEST_F(SndThemePlayTest, AThemeOfABankPlaysItsParts)
{
	ASSERT_TRUE(LoadBankProject());
	SndWriterBank Bank;
	for (uint32_t i = 0; i < 2; ++i)
		SND_fn_vBankAddSample(Bank, 0x10000 + i, Steady(i + 1));
	SndWriterTheme Theme;
	Theme.Parts = {{0x10000}, {0x10001}};
	Theme.PlayCount = 1;
	SND_fn_vBankAddTheme(Bank, 0x10002, Theme);
	WriteBank("Music", Bank);
	ASSERT_TRUE(SND_fn_bLoadBank("Music"));
	SndResource* R = SND_fn_pstGetResFromEdIdSnd(0x10002);
	ASSERT_NE(R, nullptr);
	ASSERT_EQ(R->Type, static_cast<uint32_t>(TYPE_THEME));
	ASSERT_NE(SND_fn_vPlaySnd(R, 4, &Params, 0, 0, nullptr), SND_C_NO_VOICE);
	Listen(60);
	EXPECT_EQ(Heard, (std::vector<uint32_t>{1, 2, 0}));
}

TEST_F(SndThemePlayTest, AThemeWhosePartsAreNotLoadedDoesNotPlay)
{
	SndWriterMap Fix = ThemeFix();
	// The calm theme names a part past the map's resources.
	SndWriterBank Forms;
	SndWriterTheme Broken;
	Broken.Parts = {{Id(0)}, {Id(40)}};
	SND_fn_vBankAddTheme(Forms, Id(4), Broken);
	SndWriterTheme Alert;
	Alert.Parts = {{Id(2)}, {Id(3)}};
	SND_fn_vBankAddTheme(Forms, Id(5), Alert);
	SND_fn_vMapTakeComposites(Fix, Forms);
	ASSERT_TRUE(LoadTestProject({Fix}));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	EXPECT_EQ(Play(4, 1), SND_C_NO_VOICE);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "One or more parts of Theme is not loaded."), 1);
	EXPECT_NE(Play(5, 1), SND_C_NO_VOICE);
}

TEST_F(SndThemePlayTest, AThemeWhosePartsLieOutsideTheExtraDataIsRefused)
{
	SndWriterMap Fix = ThemeFix();
	Fix.Extra.resize(Fix.Extra.size() - 8);
	ASSERT_TRUE(LoadTestProject({Fix}));
	EXPECT_FALSE(SND_fn_bLoadMap("Fix"));
	EXPECT_EQ(CountReports(SND_ERR_READ_FILE, "The parts of a theme lie outside its extra data, or the theme is invalid."), 1);
}
} // namespace

namespace
{
TEST_F(SndThemePlayTest, ATransitionVoiceChainsTheResourcesItIsGiven)
{
	ASSERT_TRUE(LoadTestProject({ThemeFix()}));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	SndResource *One = SND_fn_pGetBinRes(Id(0)), *Two = SND_fn_pGetBinRes(Id(1)), *Three = SND_fn_pGetBinRes(Id(2));
	SndVoiceHandle V = SND_fn_hPlayTransitionSnd(One, Two, &Params, 0, 0, nullptr);
	ASSERT_NE(V, SND_C_NO_VOICE);
	EXPECT_EQ(V->Transition, 1u);
	Listen(10);
	// Given while the second sounds, the third follows it; the slot names the last one given.
	EXPECT_TRUE(SND_fn_bSetNextTransition(V, Three));
	EXPECT_EQ(V->Resource, Three);
	EXPECT_GE(SND_fn_rGetTransitionPosition(V), 0);
	EXPECT_NE(SND_fn_hSetTransitionParams(V, &Params), nullptr);
	Listen(90);
	EXPECT_EQ(Heard, (std::vector<uint32_t>{1, 2, 3, 0}));
	EXPECT_EQ(SND_fn_hUpdateTransition(V), nullptr);
	EXPECT_EQ(SND_fn_rGetTransitionPosition(V), -SND_C_REAL_ONE);

	// Stopped, it is silent at once.
	SndVoiceHandle W = SND_fn_hPlayTransitionSnd(Three, nullptr, &Params, 0, 0, nullptr);
	ASSERT_NE(W, SND_C_NO_VOICE);
	SND_fn_vStopTransition(W);
	Heard.clear();
	Listen(20);
	EXPECT_TRUE(Heard.empty() || Heard == (std::vector<uint32_t>{0}));
	EXPECT_EQ(SND_fn_hUpdateTransition(W), nullptr);
}

TEST_F(SndThemePlayTest, ATransitionOverWhatCannotChainIsRefusedWithItsReport)
{
	ASSERT_TRUE(LoadTestProject({ThemeFix()}));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	SndResource *One = SND_fn_pGetBinRes(Id(0)), *Theme = SND_fn_pGetBinRes(Id(4));
	SndResource Unloaded = *One;
	Unloaded.Loaded = 0;
	Unloaded.EditorId = 0x80000033;
	EXPECT_EQ(SND_fn_hPlayTransitionSnd(&Unloaded, nullptr, &Params, 0, 0, nullptr), SND_C_NO_VOICE);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Play fails, first resource 0x80000033 of transition voice is not loaded."), 1);
	EXPECT_EQ(SND_fn_hPlayTransitionSnd(One, &Unloaded, &Params, 0, 0, nullptr), SND_C_NO_VOICE);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Play fails, next resource 0x80000033 of transition voice is not loaded."), 1);
	EXPECT_EQ(SND_fn_hPlayTransitionSnd(Theme, nullptr, &Params, 0, 0, nullptr), SND_C_NO_VOICE);
	EXPECT_EQ(CountReports(SND_ERR_RESOURCE_TYPE, ""), 1);
	SndVoiceHandle V = SND_fn_hPlayTransitionSnd(One, nullptr, &Params, 0, 0, nullptr);
	ASSERT_NE(V, SND_C_NO_VOICE);
	EXPECT_FALSE(SND_fn_bSetNextTransition(V, &Unloaded));
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "SetNextTransition fails, next resource 0x80000033 is not loaded."), 1);
	// Unloading the resource a transition plays leaves its slot alone: its owner stops it.
	SND_fn_vStopBeforeUnLoadResSnd(One);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "WARNING: Resource 0x80000000 needed to be stopped because an unload needs to be done. "
											"The gamedata should be modified so that never happens again."),
		0);
	SND_fn_vStopTransition(V);
}
} // namespace

namespace
{
TEST_F(SndThemePlayTest, AThemeAnswersTheResourceQuestionsFromItsParts)
{
	ASSERT_TRUE(LoadTestProject({ThemeFix()}));
	ASSERT_TRUE(SND_fn_bLoadMap("Fix"));
	SndResource *Theme = SND_fn_pGetBinRes(Id(4)), *A = SND_fn_pGetBinRes(Id(0)), *B = SND_fn_pGetBinRes(Id(1));
	uint32_t Bits = 0, Channels = 0, Rate = 0;
	SND_fn_vFormatValues(Theme, &Bits, &Channels, &Rate);
	EXPECT_EQ(Bits, 16u);
	EXPECT_EQ(Channels, 1u);
	EXPECT_EQ(Rate, 22050u);
	EXPECT_EQ(SND_fn_lGetResVoiceCostTool(Theme), 1);
	EXPECT_TRUE(SND_fn_bIsToolPlayed(Theme));
	SndParameters Placed = Params, NotPlaced = Params;
	Placed.Flags &= ~SND_C_PARAM_NOT_3D;
	NotPlaced.Flags |= SND_C_PARAM_NOT_3D;
	const struct
	{
		const char* Name;
		uint32_t ReverbA, ReverbB, Allow3DA, Allow3DB;
		const SndParameters* P;
		bool Reverb, Hardware;
	} Cases[] = {
		{"no part sends to reverb nor allows 3D", 0, 0, 0, 0, &Placed, false, false},
		{"one part of two", 1, 0, 1, 0, &Placed, false, false},
		{"every part", 1, 1, 1, 1, &Placed, true, true},
		{"every part, but the sound is not placed", 1, 1, 1, 1, &NotPlaced, true, false},
	};
	for (const auto& C : Cases)
	{
		A->Sample.Reverb = C.ReverbA, B->Sample.Reverb = C.ReverbB;
		A->Sample.Allow3D = C.Allow3DA, B->Sample.Allow3D = C.Allow3DB;
		EXPECT_EQ(SND_fn_bHasReverb(Theme), C.Reverb) << C.Name;
		EXPECT_EQ(SND_fn_bCanBeHardware(Theme, C.P), C.Hardware) << C.Name;
	}
}
} // namespace
