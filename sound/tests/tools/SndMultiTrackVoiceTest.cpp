/*
 * Checks a voice that mixes several tracks into one output, and the loading of the bank record
 * that describes such a sound. Most mixing tests create the voice from a fixture with Make, then
 * use Mean to average the frames it delivers, which must come near the sum of the track levels
 * after their gains. Other tests look at the faders and chains of single tracks, at switching
 * resources and at refused track counts. The loading tests build a valid record with its extra
 * data, then load it as it is or with one thing spoiled. One voice pointer is shared by the
 * helpers, so it is released before a new voice is made.
 */
#include "CFaderTool.h"
#include "CMultiTrackVoice.h"
#include "CSoundManager.h"
#include "CVoiceChain.h"
#include "SndMultitrackFixture.h"
#include "SndTestSupport.h"
#include "TDecoder.h"
#include "sound/SndPlay.h"
#include "sound/SndProjectTables.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr SndFormat MultiOutput = {SND_FORMAT_PCM_FRAMES, 16, 1, 22050};

// Decibels, as gains about 0.501, 0.251 and 0.708. A four-track voice has one track more than this
// list, which shows what a track without a level gets.
const SndReal GMultiLevels[3] = {R(-6.0), R(-12.0), R(-3.0)};
// The project's channel list with channel 5, whose first three tracks have levels.
void SetLevelsOfChannel5()
{
	std::vector<uint8_t> Row(SND_C_CHANNEL_ROW, 0);
	// The row is zero except for the channel's id at byte 256. The table goes in first, since the
	// track levels below are set for a channel it lists.
	const uint32_t Id = 5;
	std::memcpy(&Row[256], &Id, 4);
	ASSERT_TRUE(SND_fn_bSetChannelTable(Row.data(), 1));
	for (uint32_t t = 0; t < 3; ++t)
		ASSERT_TRUE(SND_fn_rGetSoundManager().SetChannelTrack(GMultiLevels[t], t, 5));
}

class SndMultiTrackVoiceTest : public SndTest
{
protected:
	// The voice goes before the channel table is taken away and before the base class tears down.
	// The table has to be cleared here, or the levels of channel 5 would reach later tests.
	void TearDown() override
	{
		ReleaseSoftwareVoice(&Voice);
		SND_fn_bSetChannelTable(nullptr, 0);
		SndTest::TearDown();
	}
	// Returns null if creation failed, so callers assert on the result before using it. The cast
	// relies on the resource being a multitrack. Voice is overwritten, so an earlier voice must
	// have been released.
	CMultiTrackVoice* Make(SndMultiTrackFixture& F)
	{
		EXPECT_EQ(CreateSoftwareVoice(&Voice, &F.Resource.Multitrack.Source, MultiOutput, &F.Resource, nullptr), 0);
		return static_cast<CMultiTrackVoice*>(Voice);
	}
	// The mean sample of Pulls pulls of Frames, after Skip pulls.
	double Mean(uint32_t Frames, int Skip, int Pulls)
	{
		std::vector<int16_t> Block(Frames);
		double Sum = 0;
		size_t Count = 0;
		for (int i = 0; i < Skip + Pulls; ++i)
		{
			uint32_t Out = 0;
			EXPECT_NE(Voice->GetOutput()->Process({Frames, Block.data()}, Out, nullptr), SND_TOOL_ERROR);
			// Skipped pulls still move the voice forward; their frames are just left out of the
			// mean.
			if (i < Skip)
				continue;
			// Counts the frames that were delivered, not those asked for, so a short pull does not
			// drag the mean towards zero.
			for (uint32_t f = 0; f < Out; ++f)
				Sum += Block[f];
			Count += Out;
		}
		return Count ? Sum / static_cast<double>(Count) : 0.0;
	}
	CVoice* Voice = nullptr;
};

TEST_F(SndMultiTrackVoiceTest, TracksAreSummedInStepAtTheHighestTrackRate)
{
	const struct
	{
		const char* Name;
		std::vector<uint32_t> Rates;
		std::vector<int16_t> Levels;
		uint32_t Highest;
	} Cases[] = {
		{"two tracks", {22050, 22050}, {1000, 2000}, 22050},
		{"four tracks at two rates", {22050, 44100, 22050, 44100}, {500, 1000, 1500, 2000}, 44100},
		{"eight tracks", std::vector<uint32_t>(8, 22050), {100, 200, 300, 400, 500, 600, 700, 800}, 22050},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		ReleaseSoftwareVoice(&Voice);
		SndMultiTrackFixture F(C.Rates, C.Levels, 20);
		CMultiTrackVoice* V = Make(F);
		ASSERT_NE(V, nullptr);
		EXPECT_EQ(V->GetTrackCount(), C.Rates.size());
		EXPECT_EQ(V->GetHighestRate(), C.Highest);
		for (uint32_t t = 0; t < V->GetTrackCount(); ++t)
		{
			SndFormat Out;
			V->GetTrackChain(t)->GetOutput()->GetFormat(Out);
			// Tracks can be added frame by frame only at a common rate. In the case with two
			// rates, the chains of the 22050 tracks must therefore deliver 44100 too, although the
			// voice's own output is 22050.
			EXPECT_EQ(Out.Rate, C.Highest) << "track " << t;
		}
		double Sum = 0;
		for (int16_t L : C.Levels)
			Sum += L;
		EXPECT_NEAR(Mean(441, 2, 10), Sum, Sum * 0.01);
	}
}

TEST_F(SndMultiTrackVoiceTest, TracksStartAtTheirChannelsLevelsAndAtZeroBeyondThem)
{
	SetLevelsOfChannel5();
	// Channel 6 has no row in the table, so its four tracks stay at 0 dB and the sum is 16000. For
	// channel 5 it is 4000 * (0.501 + 0.251 + 0.708 + 1), about 9841.
	for (uint32_t Channel : {5u, 6u})
	{
		SCOPED_TRACE(Channel);
		ReleaseSoftwareVoice(&Voice);
		SndMultiTrackFixture F({22050, 22050, 22050, 22050}, {4000, 4000, 4000, 4000}, 20, Channel);
		CMultiTrackVoice* V = Make(F);
		ASSERT_NE(V, nullptr);
		double Expected = 0;
		for (uint32_t t = 0; t < 4; ++t)
		{
			const SndReal Level = Channel == 5 && t < 3 ? GMultiLevels[t] : 0;
			// A track's chain ends in a fader that carries the level from the channel list. The
			// channel fader is a separate one and stays at 0.
			EXPECT_EQ(static_cast<CFaderTool*>(V->GetTrackChain(t)->GetOutput())->GetLevel(), Level) << t;
			EXPECT_EQ(V->GetChannelFader(t)->GetLevel(), 0) << t;
			Expected += 4000 * std::pow(10.0, D(Level) / 20.0);
		}
		EXPECT_NEAR(Mean(441, 2, 10), Expected, Expected * 0.02);
	}
}

TEST_F(SndMultiTrackVoiceTest, OnlyAnExistingTrackOfTheVoicesChannelFades)
{
	// The voice has tracks 0 to 3 on channel 5. Track 4 is the first past its end, 7 would exist
	// only in a voice of eight tracks, and the last case has a good track but the wrong channel.
	const struct
	{
		int32_t Track;
		int32_t Channel;
		bool Fades;
	} Cases[] = {{1, 5, true}, {3, 5, true}, {7, 5, false}, {4, 5, false}, {-1, 5, false}, {1, 6, false}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << C.Track << "/" << C.Channel);
		ReleaseSoftwareVoice(&Voice);
		SndMultiTrackFixture F({22050, 22050, 22050, 22050}, {1, 2, 3, 4}, 4);
		CMultiTrackVoice* V = Make(F);
		ASSERT_NE(V, nullptr);
		Voice->FadeTrack(R(-20.0), R(1.0), 0, C.Track, C.Channel);
		Voice->FadeTrackChannel(R(-20.0), R(1.0), 0, C.Track, C.Channel);
		for (uint32_t t = 0; t < 4; ++t)
		{
			// C.Fades is tested first, so the cast of track -1 is never compared.
			const bool This = C.Fades && static_cast<uint32_t>(C.Track) == t;
			EXPECT_EQ(static_cast<CFaderTool*>(V->GetTrackChain(t)->GetOutput())->IsFading(), This) << t;
			EXPECT_EQ(V->GetChannelFader(t)->IsFading(), This) << t;
		}
	}
}

TEST_F(SndMultiTrackVoiceTest, OnlyTwoToEightTracksMakeAVoice)
{
	for (uint32_t Tracks : {0u, 1u, 9u})
	{
		SCOPED_TRACE(Tracks);
		SndMultiTrackFixture F({22050, 22050}, {1, 2}, 2);
		// Holds at least one track even for a count of 0, so the table pointer is valid and the
		// count alone is the reason for the refusal.
		std::vector<SndMultitrackTrack> Many(Tracks ? Tracks : 1, F.Tracks[0]);
		F.Resource.Multitrack.TrackCount = Tracks;
		F.Resource.Multitrack.Tracks = Many.data();
		CVoice* V = nullptr;
		EXPECT_EQ(CreateSoftwareVoice(&V, &F.Resource.Multitrack.Source, MultiOutput, &F.Resource, nullptr), -1);
		EXPECT_EQ(V, nullptr);
	}
}

TEST_F(SndMultiTrackVoiceTest, SwitchingToFewerTracksKeepsTheirChains)
{
	SndMultiTrackFixture Four({22050, 22050, 22050, 22050}, {1000, 1000, 1000, 1000}, 20);
	SndMultiTrackFixture Two({22050, 22050}, {3000, 500}, 20);
	CMultiTrackVoice* V = Make(Four);
	ASSERT_NE(V, nullptr);
	EXPECT_NEAR(Mean(441, 2, 4), 4000.0, 40.0);
	CVoiceChain* First = V->GetTrackChain(0);
	CVoiceChain* Second = V->GetTrackChain(1);
	// The voice is kept and only its resource changes. Chains 0 and 1 must be the same objects as
	// before, and the slots past the new count must read as null.
	ASSERT_EQ(V->SwitchResource(Two.Resource.Multitrack.Source, &Two.Resource), 1);
	EXPECT_EQ(V->GetTrackCount(), 2u);
	EXPECT_EQ(V->GetTrackChain(0), First);
	EXPECT_EQ(V->GetTrackChain(1), Second);
	EXPECT_EQ(V->GetTrackChain(2), nullptr);
	// 3000 + 500, with the first two pulls after the switch left out of the mean.
	EXPECT_NEAR(Mean(441, 2, 4), 3500.0, 35.0);
}

TEST_F(SndMultiTrackVoiceTest, ThePitchStaysAtMostOneAndTheVolumeScalesTheSum)
{
	const std::string Clamp =
		"Pitch factor cannot be greater than 1.0 for MultiTrack resources.\nPitch ratio will be clamp to 1.0)";
	const struct
	{
		const char* Name;
		double Pitch, Volume, ResourceVolume;
		int Reports;
		double Scale;
	} Cases[] = {
		{"as it is", 1.0, 0.0, 0.0, 0, 1.0},
		{"a pitch above one", 1.5, 0.0, 0.0, 1, 1.0},
		{"six decibels down", 1.0, -6.0, 0.0, 0, std::pow(10.0, -6.0 / 20.0)},
		{"the resource's volume with the voice's", 1.0, -3.0, -3.0, 0, std::pow(10.0, -6.0 / 20.0)},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Reports are counted per case, so those of the case before must go.
		SndReports().clear();
		ReleaseSoftwareVoice(&Voice);
		SndMultiTrackFixture F({22050, 22050}, {3000, 1000}, 20);
		F.Resource.Volume = R(C.ResourceVolume);
		CMultiTrackVoice* V = Make(F);
		ASSERT_NE(V, nullptr);
		SndParameters Params = SND_fn_stNeutralParameters();
		Params.Flags |= SND_C_PARAM_NOT_3D;
		// If 1.5 got through, 12 pulls of 20 ms would use up 0.36 s of data instead of 0.24, and
		// the position check at the end would fail.
		Params.Pitch = R(C.Pitch);
		// The two volumes add in decibels: -3 and -3 give a gain of about 0.501, the same as a
		// single -6, so the mean is near 2005.
		Params.Volume = R(C.Volume);
		Voice->SetParams(Params);
		EXPECT_EQ(CountReports(SND_ERR_DYNAMIC_PARAMS, Clamp), C.Reports);
		// At a pitch of 1.0 every pull gives its frames at the level of the sum.
		EXPECT_NEAR(Mean(441, 2, 10), 4000.0 * C.Scale, 4000.0 * C.Scale * 0.02);
		// The data went at the pace of the output: 12 pulls of 20 ms.
		EXPECT_NEAR(D(Voice->GetPosition()), 0.24, 0.03);
	}
}

// A multitrack's bank form with its track table in extra data that holds, after
// a few bytes of other records, the table and a file name; the bytes in memory
// sit at an offset inside their data block.
struct SndMultitrackRecordFixture
{
	SndMultiTrackFixture Source{{22050, 44100, 22050}, {500, 1000, 1500}, 20, 5};
	std::vector<uint8_t> Extra;
	std::vector<uint8_t> Block;
	SndBankSample Form = {};
	// Neither offset is zero, so a loader that forgot to add one would read the wrong bytes. The
	// table's offset is a multiple of 4, as a table off its word is refused.
	static constexpr uint32_t TableOffset = 16, DataOffset = 8;
	SndMultitrackRecordFixture()
	{
		Extra.resize(TableOffset);
		const uint8_t* Table = reinterpret_cast<const uint8_t*>(Source.Tracks.data());
		Extra.insert(Extra.end(), Table, Table + Source.Tracks.size() * sizeof(SndMultitrackTrack));
		const char Name[] = "music.mtt";
		// sizeof counts the closing zero, which the loader needs to find the end of the name.
		Extra.insert(Extra.end(), Name, Name + sizeof Name);
		Block.resize(DataOffset);
		Block.insert(Block.end(), Source.File.begin(), Source.File.end());
		Form.EditorId = 0x601;
		Form.Type = TYPE_MULTITRACK;
		// The record's data is the offset plus the file, and AttackBytes is the file alone. They
		// fit exactly, so one byte more in AttackBytes reaches outside.
		Form.DataSize = static_cast<uint32_t>(Source.File.size()) + DataOffset;
		// Several fields serve a multitrack under other names. Zero is the offset of the track
		// table, SourceWord that of the bytes in the block, Flag24 the channel, Flag28 the track
		// count and Flag32 the reverb.
		Form.Zero = TableOffset;
		Form.SourceWord = DataOffset;
		Form.Volume = R(-2.0);
		Form.Flag24 = 5;
		Form.Flag28 = 3;
		Form.Flag32 = 1;
		Form.Streamed = 1; // looping
		Form.Looping = 1;  // allowed in 3D
		Form.FormatGiven = 0;
		Form.AttackFrames = 44100;
		Form.AttackBytes = static_cast<uint32_t>(Source.File.size());
		Form.LoopFrames = 44100;
		// For a streamed record this is the offset within the file, and RateWord below is where
		// the file's name starts in the extra data.
		Form.LoopBytes = 0;
		Form.RateWord = TableOffset + 3 * sizeof(SndMultitrackTrack);
	}
	// Gives a pointer and a size taken from Extra as it is now, so call it after the last change
	// to Extra.
	SndExtraData ExtraData() const { return {Extra.data(), static_cast<uint32_t>(Extra.size())}; }
};

TEST_F(SndMultiTrackVoiceTest, ALoadedMultitrackRecordPlaysItsTracks)
{
	SndMultitrackRecordFixture F;
	SndExtraData Extra = F.ExtraData();
	SndResource Loaded{};
	ASSERT_TRUE(SND_fn_bLoadResSync(&F.Form, &Loaded, F.Block.data(), &Extra));
	EXPECT_EQ(Loaded.Type, TYPE_MULTITRACK);
	EXPECT_EQ(Loaded.EditorId, 0x601u);
	EXPECT_EQ(Loaded.Volume, R(-2.0));
	const SndMultitrackArea& M = Loaded.Multitrack;
	EXPECT_EQ(M.Channel, 5u);
	EXPECT_EQ(M.TrackCount, 3u);
	EXPECT_EQ(M.Reverb, 1u);
	EXPECT_EQ(M.Allow3D, 1u);
	EXPECT_EQ(SND_fn_lGetResLoopMode(&Loaded), SND_C_LOOP_ENDLESS);
	EXPECT_EQ(SND_fn_ulGetResChannels(&Loaded), 1u);
	// 44100 frames at the fastest track's rate last one second.
	EXPECT_EQ(SND_fn_rGetResDuration(&Loaded), R(1.0));
	uint32_t Requirements = 0;
	SND_fn_vGetResRequirements(&Loaded, &Requirements);
	EXPECT_EQ(Requirements, 4u);
	// The loaded resource points into the block and holds no copy, so the block must stay alive as
	// long as the resource is played.
	EXPECT_EQ(M.Source.Location, F.Block.data() + F.DataOffset);
	EXPECT_EQ(M.Tracks[1].Rate, 44100u);

	CMultiTrackVoice* V = nullptr;
	ASSERT_EQ(CreateSoftwareVoice(&Voice, &M.Source, MultiOutput, &Loaded, nullptr), 0);
	V = static_cast<CMultiTrackVoice*>(Voice);
	EXPECT_EQ(V->GetHighestRate(), 44100u);
	// The levels 500, 1000 and 1500 at the record's -2 dB, about 2383.
	const double Sum = 3000 * std::pow(10.0, -2.0 / 20.0);
	EXPECT_NEAR(Mean(441, 2, 10), Sum, Sum * 0.02);
	ReleaseSoftwareVoice(&Voice);

	// A streamed one names its file from the extra data.
	F.Form.FormatGiven = 1;
	F.Form.LoopBytes = 1234;
	SndResource Streamed{};
	ASSERT_TRUE(SND_fn_bLoadResSync(&F.Form, &Streamed, F.Extra.data(), &Extra));
	EXPECT_STREQ(static_cast<const char*>(Streamed.Multitrack.Source.Location), "music.mtt");
	EXPECT_EQ(Streamed.Multitrack.Source.FileOffset, 1234u);
	Requirements = 0;
	SND_fn_vGetResRequirements(&Streamed, &Requirements);
	EXPECT_EQ(Requirements, 1u);
	SND_fn_vUnLoadResBinarySnd(&Streamed);
	EXPECT_EQ(Streamed.Type, static_cast<uint32_t>(TYPE_NONE));
	EXPECT_EQ(Streamed.Loaded, 0u);
}

TEST_F(SndMultiTrackVoiceTest, MultitrackRecordsReachingOutsideTheirDataAreRefused)
{
	// The extra data is 16 bytes, the table and a 10-byte name, so a table at 40 runs past its end
	// by 14 bytes. At 0xFFFFFFF0, offset plus table size wraps in 32 bits and would look small.
	// The last case drops the closing zero of the name.
	const struct
	{
		const char* Name;
		void (*Spoil)(SndMultitrackRecordFixture&);
		bool NoExtra;
	} Cases[] = {
		{"one track", [](SndMultitrackRecordFixture& F) { F.Form.Flag28 = 1; }, false},
		{"nine tracks", [](SndMultitrackRecordFixture& F) { F.Form.Flag28 = 9; }, false},
		{"a track table past the extra data", [](SndMultitrackRecordFixture& F) { F.Form.Zero = 40; }, false},
		{"a track table offset near the word's end", [](SndMultitrackRecordFixture& F) { F.Form.Zero = 0xFFFFFFF0u; }, false},
		{"a track table off its word", [](SndMultitrackRecordFixture& F) { F.Form.Zero = 2; }, false},
		{"no extra data", [](SndMultitrackRecordFixture&) {}, true},
		{"bytes past the record's data", [](SndMultitrackRecordFixture& F) { F.Form.AttackBytes += 1; }, false},
		{"a data offset past the record's data", [](SndMultitrackRecordFixture& F) { F.Form.SourceWord = 0xFFFFFFFFu; }, false},
		{"a file name past the extra data", [](SndMultitrackRecordFixture& F) { F.Form.FormatGiven = 1; F.Form.RateWord = 4096; }, false},
		{"a file name without its end",
			[](SndMultitrackRecordFixture& F) {
				F.Form.FormatGiven = 1;
				F.Extra.pop_back();
			},
			false},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SndReports().clear();
		SndMultitrackRecordFixture F;
		// Spoiling comes before ExtraData, because a case may shorten Extra and the size passed on
		// has to match.
		C.Spoil(F);
		SndExtraData Extra = F.ExtraData();
		SndResource Loaded{};
		EXPECT_FALSE(SND_fn_bLoadResSync(&F.Form, &Loaded, F.Block.data(), C.NoExtra ? nullptr : &Extra));
		EXPECT_EQ(Loaded.Loaded, 0u);
		EXPECT_EQ(Loaded.Multitrack.Tracks, nullptr);
		// One report for a refused record, naming it by its EditorId. The assert also guards the
		// indexing below.
		ASSERT_EQ(SndReports().size(), 1u);
		EXPECT_EQ(SndReports()[0].Kind, SND_ERR_READ_FILE);
		EXPECT_NE(SndReports()[0].Detail.find("0x601"), std::string::npos) << SndReports()[0].Detail;
	}
}
} // namespace
