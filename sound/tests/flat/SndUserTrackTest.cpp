// User tracks through the flat layer's entries: the game's pushed buffers are
// mixed with the sounds and handed back once read, a paused track is silent,
// a destroyed one leaves the mix, and an unknown id changes nothing.
#include "CSoundManager.h"
#include "CTool.h"
#include "SndEngineFixture.h"
#include "sound/SndToolEntries.h"

#include <vector>

namespace
{
struct Released
{
	intptr_t Stream;
	int32_t Id;
	intptr_t Value;
};
std::vector<Released> GReleased;
void RecordRelease(intptr_t Stream, int32_t Id, intptr_t Value) { GReleased.push_back({Stream, Id, Value}); }

class SndUserTrackTest : public SndEngineTest
{
protected:
	void SetUp() override
	{
		SndEngineTest::SetUp();
		ASSERT_TRUE(Started);
		GReleased.clear();
	}
	// The energy of the left channel over Blocks pulls of 441 frames of the sound manager's mixer.
	double Listen(int Blocks)
	{
		CTool* Mixer = SND_fn_rGetSoundManager().GetMixer();
		std::vector<int16_t> Block(441 * 2);
		double Energy = 0;
		for (int i = 0; i < Blocks && Mixer; ++i)
		{
			uint32_t Out = 0;
			std::fill(Block.begin(), Block.end(), 0);
			EXPECT_NE(Mixer->Process({441, Block.data()}, Out, nullptr), SND_TOOL_ERROR);
			for (uint32_t f = 0; f < 441; ++f)
				Energy += static_cast<double>(Block[2 * f]) * Block[2 * f];
		}
		return Energy;
	}
	int32_t NewTrack(uint32_t* Suggested = nullptr, uint32_t Decoder = 1)
	{
		const SndTrackDescription Pcm = {Decoder, 16, 1, 22050};
		const SndUserStreamSettings Push = {SND_USER_PUSH, reinterpret_cast<void*>(&RecordRelease), nullptr, 0};
		return SND_fn_lCreateTrackTool(&Pcm, &Push, &Params, Suggested);
	}
	SndParameters Params = SND_fn_stNeutralParameters();
	std::vector<int16_t> Tone = SndTestTone(441, 4410, 8000).Frames;
};

TEST_F(SndUserTrackTest, PushedBuffersAreHeardAndHandedBackOnceRead)
{
	const int32_t Track = NewTrack();
	ASSERT_GE(Track, 0);
	EXPECT_EQ(SND_fn_rGetSoundManager().GetTrackCount(), 1u);
	EXPECT_LT(Listen(4), 1.0); // nothing pushed yet
	const SndUserBuffer Buffer = {static_cast<uint32_t>(Tone.size() * 2), Tone.data()};
	EXPECT_EQ(SND_fn_lPushTrackTool(Track, &Buffer, 77, false), 0);
	EXPECT_EQ(SND_fn_lPushTrackTool(Track, &Buffer, 78, false), 1);
	EXPECT_GT(Listen(10), 1e8);
	EXPECT_GT(SND_fn_rGetTrackPositionTool(Track), 0);
	// The first buffer (200 ms, 8820 output frames) has been read and is the game's again.
	Listen(15);
	ASSERT_GE(GReleased.size(), 1u);
	EXPECT_EQ(GReleased[0].Stream, Track);
	EXPECT_EQ(GReleased[0].Id, 0);
	EXPECT_EQ(GReleased[0].Value, 77);
	// Paused, the track is silent; resumed, the second buffer goes on.
	SND_fn_vPauseTrackTool(Track);
	EXPECT_LT(Listen(4), 1.0);
	SND_fn_vResumeTrackTool(Track);
	EXPECT_GT(Listen(4), 1e8);
	// Flushing hands back what is left; a destroyed track leaves the mix.
	SND_fn_vFlushTrackTool(Track);
	EXPECT_EQ(GReleased.size(), 2u);
	SND_fn_vDestroyTrackTool(Track);
	EXPECT_EQ(SND_fn_rGetSoundManager().GetTrackCount(), 0u);
	EXPECT_LT(Listen(4), 1.0);
}

TEST_F(SndUserTrackTest, AnUnknownTrackChangesNothingAndAnswersItsFailureValues)
{
	const int32_t Track = NewTrack();
	ASSERT_GE(Track, 0);
	const SndUserBuffer Buffer = {static_cast<uint32_t>(Tone.size() * 2), Tone.data()};
	for (int32_t Unknown : {Track + 1, -1})
	{
		EXPECT_EQ(SND_fn_lPushTrackTool(Unknown, &Buffer, 1, false), -1);
		EXPECT_EQ(SND_fn_lPushTrackResetTool(Unknown), -1);
		EXPECT_EQ(SND_fn_rGetTrackPositionTool(Unknown), -SND_C_REAL_ONE);
		SND_fn_vPauseTrackTool(Unknown);
		SND_fn_vSetTrackParametersTool(Unknown, &Params);
		SND_fn_vFlushTrackTool(Unknown);
		SND_fn_vDestroyTrackTool(Unknown);
	}
	EXPECT_EQ(SND_fn_lPushTrackTool(Track, nullptr, 1, false), -1);
	EXPECT_EQ(SND_fn_rGetSoundManager().GetTrackCount(), 1u);
	EXPECT_EQ(SND_fn_lPushTrackTool(Track, &Buffer, 1, false), 0);
	EXPECT_GT(Listen(4), 1e8);
	// A second track takes the next id; the engine's shutdown ends both.
	EXPECT_EQ(NewTrack(), Track + 1);
	SND_fn_vDesInitSound();
	EXPECT_EQ(SND_fn_rGetSoundManager().GetTrackCount(), 0u);
	EXPECT_EQ(NewTrack(), -1);
}

TEST_F(SndUserTrackTest, TheSuggestedBufferIsHalfTheRenderersBufferOfTheStream)
{
	const double Half = static_cast<double>(SND_fn_rGetSoundManager().GetRenderer()->GetBufferLength()) / SND_C_REAL_ONE * 0.5;
	ASSERT_GT(Half, 0.0);
	const struct
	{
		uint32_t Decoder;
		double Bytes;
	} Cases[] = {{1, 2 * 22050 * Half}, {3, 22050 * 0.5 * Half}, {4, 6144}};
	for (const auto& C : Cases)
	{
		uint32_t Suggested = 0;
		const int32_t Track = NewTrack(&Suggested, C.Decoder);
		ASSERT_GE(Track, 0) << C.Decoder;
		EXPECT_NEAR(Suggested, C.Bytes, 1.0) << C.Decoder;
		SND_fn_vDestroyTrackTool(Track);
	}
}
} // namespace
