/*
 * Pulls audio out of a theme channel's voice and tells from the sample values which part is
 * sounding. Each plain part holds one constant value, so Listen can turn the frames into a list of
 * part ids and check that parts sounded whole. Pulling is what moves a theme on, so tests count
 * time in blocks of 100 frames and act at a chosen pull. SetUp installs the channel's callbacks
 * before a test plays anything. The manager test looks only at channels and links, and the fade
 * test measures block averages, because its parts are mixed from two tracks.
 */
#include "CThemeManager.h"
#include "CTransitionVoice.h"
#include "SndMultitrackFixture.h"
#include "SndTestSupport.h"
#include "sound/SndPlay.h"

#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr SndFormat ThemeFormat = {SND_FORMAT_PCM_FRAMES, 16, 1, 22050};
constexpr uint32_t ThemePartFrames = 300;

// Samples of 300 frames, sample i holding the value 100 × i throughout.
struct SndThemeParts
{
	// The resources hold pointers into these vectors, and themes hold pointers to the resources,
	// so neither may be resized once the constructor has run.
	std::vector<std::vector<int16_t>> Data;
	std::vector<SndResource> Resources;
	// Slot 0 stays empty, so that a part's id is also its index and id 0 is free to mean silence
	// in Listen and no end part in Theme.
	explicit SndThemeParts(uint32_t Count) : Data(Count + 1), Resources(Count + 1)
	{
		for (uint32_t i = 1; i <= Count; ++i)
		{
			// Ids have to stay at 327 or below for 100 × i to fit an int16_t; the tests go up to
			// 9.
			Data[i].assign(ThemePartFrames, static_cast<int16_t>(100 * i));
			SndResource& R = Resources[i];
			R.EditorId = i;
			R.Type = TYPE_SAMPLE;
			R.Loaded = 1;
			R.Sample.ToolMixing = 1;
			R.Sample.Rate = 22050;
			R.Sample.Bits = 16;
			R.Sample.Channels = 1;
			R.Sample.DataFormat = SND_C_DATA_PCM;
			// The last two values are the length in bytes, 300 × 2 = 600, and in frames, 300.
			R.Sample.Source = {0, Data[i].data(), 0, 44100, ThemePartFrames * 2, ThemePartFrames};
		}
	}
	// Ids are used as indexes without a check, so they must lie in 1 to the constructor's Count.
	// LoopStart is an index into the parts, not an id, and a PlayCount of 0 plays without end.
	SndTheme Theme(const std::vector<uint32_t>& Ids, uint32_t LoopStart, uint32_t PlayCount, uint32_t Mode = 0,
		uint32_t EndId = 0)
	{
		SndTheme T{};
		T.LoopStart = LoopStart;
		T.PlayCount = PlayCount;
		T.TransitionMode = Mode;
		for (uint32_t Id : Ids)
			T.Parts.push_back({&Resources[Id], 0, 0, 0, 0});
		if (EndId)
		{
			T.HasEndPart = true;
			T.EndPart = {&Resources[EndId], 0, 0, 0, 0};
		}
		return T;
	}
};

class SndThemeChannelTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		CThemeChannel::InstallCallbacks();
	}
	void TearDown() override
	{
		Channel.reset();
		// The callbacks are static, so they would stay set for later tests if they were not
		// cleared.
		CTransitionVoice::SetNearEndCallback(nullptr);
		CTransitionVoice::SetEndHeardCallback(nullptr);
		SndTest::TearDown();
	}
	// The parts heard, by id, over Blocks pulls of 100 frames (each part whole).
	std::vector<uint32_t> Listen(int Blocks, const std::function<void(int)>& EachPull = {})
	{
		std::vector<uint32_t> Parts;
		std::vector<int16_t> Block(100);
		uint32_t Run = 0, RunId = 0;
		for (int i = 0; i < Blocks; ++i)
		{
			// The voice is asked for on every pull, since a channel may no longer have one.
			CVoice* V = Channel->GetVoice();
			if (!V || V->IsFinished())
				break;
			uint32_t Out = 0;
			EXPECT_NE(V->GetOutput()->Process({100, Block.data()}, Out, nullptr), SND_TOOL_ERROR);
			for (uint32_t f = 0; f < Out; ++f)
			{
				// Part 3 holds 300, and 300 / 100 = 3. Silence gives 0, which may last any length
				// and is not listed.
				const uint32_t Id = static_cast<uint32_t>(Block[f] / 100);
				if (Id != RunId)
				{
					EXPECT_TRUE(RunId == 0 || Run == ThemePartFrames) << "part " << RunId << " lasted " << Run;
					if (Id)
						Parts.push_back(Id);
					RunId = Id;
					Run = 0;
				}
				++Run;
			}
			if (EachPull)
				EachPull(i);
		}
		return Parts;
	}
	std::unique_ptr<CThemeChannel> Channel = std::make_unique<CThemeChannel>(1, ThemeFormat);
	SndParameters Params = SND_fn_stNeutralParameters();
};

TEST_F(SndThemeChannelTest, AThemeLoopsFromItsLoopStartOrEndsAfterItsPlays)
{
	// Later passes begin at LoopStart: with 1 and two plays, parts 1 2 3 are followed by 2 3. The
	// end part comes once, after the last play.
	const struct
	{
		const char* Name;
		uint32_t LoopStart, PlayCount, EndId;
		std::vector<uint32_t> Heard;
		bool Ends;
	} Cases[] = {
		{"endless", 1, 0, 0, {1, 2, 3, 2, 3, 2, 3}, false},
		{"two plays", 1, 2, 0, {1, 2, 3, 2, 3}, true},
		{"one play, then the end part", 0, 1, 4, {1, 2, 3, 4}, true},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Channel = std::make_unique<CThemeChannel>(1, ThemeFormat);
		SndThemeParts Parts(4);
		const SndTheme T = Parts.Theme({1, 2, 3}, C.LoopStart, C.PlayCount, 0, C.EndId);
		ASSERT_NE(Channel->Play(T, Params, SND_C_THEME_NO_ENTRY), nullptr);
		// A part of 300 frames takes three pulls of 100. The six pulls added let an ending theme
		// finish and an endless one run past the listed parts, which is why only its beginning is
		// compared.
		const int Blocks = static_cast<int>(C.Heard.size()) * 3;
		const std::vector<uint32_t> Heard = Listen(Blocks + 6);
		if (C.Ends)
		{
			EXPECT_EQ(Heard, C.Heard);
			EXPECT_EQ(Channel->GetState(), SND_THEME_ENDED);
		}
		else
		{
			ASSERT_GE(Heard.size(), C.Heard.size());
			EXPECT_EQ(std::vector<uint32_t>(Heard.begin(), Heard.begin() + C.Heard.size()), C.Heard);
		}
	}
}

TEST_F(SndThemeChannelTest, AThemePlayedOnABusyChannelTakesOverAtAPartBoundary)
{
	const struct
	{
		const char* Name;
		uint32_t Mode;
		uint32_t EndId;
		std::vector<uint32_t> Heard;
	} Cases[] = {
		// The second theme (5 to 9) is played while part 2 sounds; part 3 was given at part 2's near end.
		{"from its first entry", 0, 0, {1, 2, 3, 5, 6, 7, 8, 9}},
		{"after the end part", 0, 4, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
		// The decision falls at part 3's near end: entry 2 sounds, the new theme goes on at its entry 3.
		{"at the entry following the current one", SND_C_THEME_TRANSITION_FOLLOW, 0, {1, 2, 3, 8, 9}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Channel = std::make_unique<CThemeChannel>(1, ThemeFormat);
		SndThemeParts Parts(9);
		// The first theme plays without end, so only the takeover can stop it. The second has a
		// single play, so the channel must end after part 9.
		const SndTheme First = Parts.Theme({1, 2, 3}, 0, 0, C.Mode, C.EndId);
		const SndTheme Second = Parts.Theme({5, 6, 7, 8, 9}, 0, 1);
		CThemeInstance* A = Channel->Play(First, Params, SND_C_THEME_NO_ENTRY);
		ASSERT_NE(A, nullptr);
		CThemeInstance* B = nullptr;
		const std::vector<uint32_t> Heard = Listen(60, [&](int Pull) {
			// Pull 3 gives frames 300 to 399, the start of part 2. Entry and Handed are indexes: 1
			// is part 2, sounding, and 2 is part 3, already given. What has been given cannot be
			// taken back, so part 3 is heard in each row.
			if (Pull == 3) // part 2 sounds and part 3 has been given to the voice
			{
				EXPECT_EQ(A->Entry, 1u);
				EXPECT_EQ(A->Handed, 2);
				B = Channel->Play(Second, Params, SND_C_THEME_NO_ENTRY);
				EXPECT_NE(B, nullptr);
				EXPECT_EQ(Channel->GetNext(), B);
			}
		});
		EXPECT_EQ(Heard, C.Heard);
		EXPECT_EQ(Channel->GetState(), SND_THEME_ENDED);
		// A is read after its theme has been replaced, so the channel has to keep the instance and
		// mark it.
		EXPECT_TRUE(A->Retired);
	}
}

TEST_F(SndThemeChannelTest, AForcedEntryStartsThereAndAStoppedChannelIsSilent)
{
	SndThemeParts Parts(3);
	const SndTheme T = Parts.Theme({1, 2, 3}, 0, 1);
	ASSERT_NE(Channel->Play(T, Params, 1), nullptr);
	EXPECT_EQ(Listen(20), (std::vector<uint32_t>{2, 3}));
	Channel = std::make_unique<CThemeChannel>(2, ThemeFormat);
	ASSERT_NE(Channel->Play(T, Params, SND_C_THEME_NO_ENTRY), nullptr);
	// Two pulls are 200 frames, so the channel is stopped in the middle of part 1.
	Listen(2);
	Channel->Stop();
	EXPECT_EQ(Channel->GetVoice(), nullptr);
	EXPECT_EQ(Channel->GetState(), SND_THEME_ENDED);
	EXPECT_EQ(Channel->GetCurrent(), nullptr);
}

TEST_F(SndThemeChannelTest, TheManagerKeepsAChannelPerIdAndLinksOnlySoftwareThemes)
{
	const char* const NotLinkable = "Hardware Stream Tool Themes are not linkable, new theme will not start";
	// An id of -1 gives a theme a new channel each time, while equal ids share one. A hardware
	// theme can start on a free channel but neither follows nor is followed by another, and the
	// refusal is reported once.
	const struct
	{
		const char* Name;
		int32_t FirstId;
		bool FirstHardware;
		int32_t SecondId;
		bool SecondHardware;
		bool SecondPlays;
		size_t Channels;
	} Cases[] = {
		{"the same channel", 3, false, 3, false, true, 1},
		{"two channels", 3, false, 4, false, true, 2},
		{"channels of their own", -1, false, -1, false, true, 2},
		{"a hardware theme on a busy channel", 3, false, 3, true, false, 1},
		{"a theme on a hardware theme's channel", 3, true, 3, false, false, 1},
		{"a hardware theme on another channel", 3, true, 4, true, true, 2},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SndReports().clear();
		SndThemeParts Parts(3);
		const SndTheme T = Parts.Theme({1, 2, 3}, 0, 0);
		CSndThemeManager Manager(ThemeFormat);
		CThemeInstance* A = Manager.Play(C.FirstId, T, Params, C.FirstHardware);
		ASSERT_NE(A, nullptr);
		CThemeInstance* B = Manager.Play(C.SecondId, T, Params, C.SecondHardware);
		EXPECT_EQ(B != nullptr, C.SecondPlays);
		EXPECT_EQ(CountReports(SND_ERR_DYNAMIC_PARAMS, NotLinkable), C.SecondPlays ? 0 : 1);
		EXPECT_EQ(Manager.GetChannelCount(), C.Channels);
		if (B)
		{
			EXPECT_EQ(Manager.ChannelOf(A) == Manager.ChannelOf(B), C.Channels == 1);
			if (C.Channels == 1)
				EXPECT_EQ(Manager.ChannelOf(A)->GetNext(), B);
		}
		// Stopping A removes its whole channel: where B was linked behind it, the count goes from
		// 1 to 0 and B goes too.
		Manager.Stop(A);
		EXPECT_EQ(Manager.ChannelOf(A), nullptr);
		EXPECT_EQ(Manager.GetChannelCount(), C.Channels - 1);
	}
}
} // namespace

// Multitrack parts of 0.2 s whose track 0 the themes' fades take (mask 1):
// the outgoing theme's parts sum 3000 + 1000, the incoming one's 2000 + 500.
TEST_F(SndThemeChannelTest, TheOutgoingThemesMaskedTracksFadeOutAndTheIncomingThemeBringsThemBack)
{
	// 0.05 s at 22050 Hz is about 1102 frames, or some 11 pulls.
	const SndReal Fade = SND_C_REAL_ONE / 20; // 0.05 s
	const struct
	{
		const char* Name;
		uint32_t FadeNow;
		bool FadedSoon; // the masked track is silent well before the part's end
	} Cases[] = {{"at once", 1, true}, {"over the part's last moments", 0, false}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Channel = std::make_unique<CThemeChannel>(1, ThemeFormat);
		SndMultiTrackFixture A1({22050, 22050}, {3000, 1000}, 4), A2({22050, 22050}, {3000, 1000}, 4);
		SndMultiTrackFixture B1({22050, 22050}, {2000, 500}, 4), B2({22050, 22050}, {2000, 500}, 4);
		SndTheme First{}, Second{};
		for (SndTheme* T : {&First, &Second})
		{
			T->TransitionMode = SND_C_THEME_TRANSITION_FOLLOW;
			// Both themes carry the same mask and fades: the first fades track 0 out, the second
			// fades it in.
			T->ChannelMask = 1;
			T->FadeIn = T->FadeOut = Fade;
			T->FadeNow = C.FadeNow;
		}
		First.Parts = {{&A1.Resource, 0, 0, 0, 0}, {&A2.Resource, 0, 0, 0, 0}};
		Second.Parts = {{&B1.Resource, 0, 0, 0, 0}, {&B2.Resource, 0, 0, 0, 0}};
		ASSERT_NE(Channel->Play(First, Params, SND_C_THEME_NO_ENTRY), nullptr);
		std::vector<double> Means;
		std::vector<int16_t> Block(100);
		for (int Pull = 0; Pull < 140; ++Pull)
		{
			if (Pull == 5)
			{
				ASSERT_NE(Channel->Play(Second, Params, SND_C_THEME_NO_ENTRY), nullptr);
				EXPECT_EQ(Channel->AreFadesApplied(), C.FadeNow != 0);
				EXPECT_EQ(Channel->IsFadePending(), C.FadeNow == 0) << "the part has more time left than the fade takes";
			}
			uint32_t Out = 0;
			ASSERT_NE(Channel->GetVoice()->GetOutput()->Process({100, Block.data()}, Out, nullptr), SND_TOOL_ERROR);
			double Sum = 0;
			for (uint32_t f = 0; f < Out; ++f)
				Sum += Block[f];
			Means.push_back(Out ? Sum / Out : 0);
			// A pending fade gets no other call after Play than the pulls and Frame, so these have
			// to start it when its time comes.
			Channel->Frame();
		}
		// Each part lasts 4408 frames: the first sounds in pulls 0 to 43, the
		// second (given one ahead, before the new theme came) up to 87.
		EXPECT_NEAR(Means[2], 4000, 40) << "both tracks before the fade";
		// With track 0 silent, 1000 of the 4000 remains. A fade begun at pull 5 takes about 11
		// pulls and is over by pull 20; at pull 70 the old theme's second part must still be
		// masked.
		EXPECT_NEAR(Means[20], C.FadedSoon ? 1000 : 4000, 40);
		EXPECT_NEAR(Means[70], C.FadedSoon ? 1000 : 4000, 40);
		// The old theme ends at frame 2 × 4408 = 8816. A fade of 1102 frames that ends there
		// begins near pull 77, so pull 70 is before it and pull 84 inside it.
		EXPECT_LT(Means[84], 3000) << "fading within the fade's length of the old theme's end";
		EXPECT_LT(Means[87], 1400) << "little but the unmasked track as the old theme ends";
		EXPECT_FALSE(Channel->IsFadePending());
		// The incoming theme goes on at its second entry with the masked track back.
		EXPECT_FALSE(Channel->AreFadesApplied());
		EXPECT_LT(Means[88], 2000) << "brought back over the fade-in";
		// The fade-in is over near pull 99, so both tracks are back in full: 2000 + 500.
		EXPECT_NEAR(Means[110], 2500, 40);
	}
}
