/*
 * Tests two stages of voice playback by pulling blocks of frames through them: a fader alone, and
 * a full chain from memory PCM to output. The fader tests read the volume that reaches the input
 * on each pull, so a fade is checked by its recorded levels and not by the samples. The chain
 * tests set parameters, pull, and then look at gains, position or the frames themselves. In both
 * fixtures TearDown releases the tool under test before the source that feeds it.
 */
#include "CFaderTool.h"
#include "CGainTool.h"
#include "CSourceTool.h"
#include "CVoiceChain.h"
#include "SndChainDoubles.h"
#include "SndTestSupport.h"
#include "TDecoder.h"
#include "sound/SndFade.h"
#include "sound/SndMath.h"

#include <vector>

namespace
{
constexpr SndFormat ChainMono22k = {SND_FORMAT_PCM_FRAMES, 16, 1, 22050};
constexpr SndFormat ChainStereo22k = {SND_FORMAT_PCM_FRAMES, 16, 2, 22050};

class SndFaderTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		Source.SetFormat({SND_FORMAT_PCM_FRAMES, 16, 1, 1000});
		// At 100 frames a pull this lasts for 1000 pulls, so the input does not end during the
		// fade tests.
		Source.Samples.assign(100000, 1);
		CTool* Tool = nullptr;
		ASSERT_EQ(CreateFaderTool(&Tool, {SND_FORMAT_PCM_FRAMES, 16, 1, 1000}), 0);
		Fader = static_cast<CFaderTool*>(Tool);
		ASSERT_EQ(Fader->ConnectInput(&Source), 0);
	}
	void TearDown() override
	{
		SndReleaseInto(Fader);
		SndTest::TearDown();
	}
	// Pulls Blocks blocks of 100 frames (0.1 s at 1000 Hz).
	void Pull(int Blocks)
	{
		std::vector<int16_t> Out(100);
		uint32_t Got = 0;
		for (int i = 0; i < Blocks; ++i)
			Fader->Process({100, Out.data()}, Got, nullptr);
	}
	SamplesTool Source;
	CFaderTool* Fader = nullptr;
};

TEST_F(SndFaderTest, FadeFollowsTheCurveAndStopsAtTheTarget)
{
	Fader->SetVolume(R(-3));
	Fader->StartFade(R(2), SND_C_FADE_LINEAR, SND_C_MIN_VOLUME);
	Pull(10); // 1 s: the tenth pull happens at nine tenths of the first second
	ASSERT_EQ(Source.Volumes.size(), 10u);
	// A pull uses the level at the start of its block and moves the fade on afterwards, so the
	// first volume is still the starting level plus the base volume.
	EXPECT_EQ(Source.Volumes[0], SND_fn_rFadeInterpolate(0, SND_C_FADE_LINEAR, 0, SND_C_MIN_VOLUME) + R(-3));
	Pull(1);
	// One level per pull: the level at half way, plus the base volume.
	EXPECT_EQ(Source.Volumes[10], SND_fn_rFadeInterpolate(0x8000, SND_C_FADE_LINEAR, 0, SND_C_MIN_VOLUME) + R(-3));
	EXPECT_TRUE(Fader->IsFading());
	// That makes 21 pulls or 2.1 s, just past the fade of 2 s.
	Pull(10);
	EXPECT_FALSE(Fader->IsFading());
	Pull(2);
	EXPECT_EQ(Source.Volumes.back(), SND_C_MIN_VOLUME + R(-3));
	for (size_t i = 1; i < Source.Volumes.size(); ++i)
		EXPECT_LE(Source.Volumes[i], Source.Volumes[i - 1]) << i;
}

TEST_F(SndFaderTest, ANewFadeStartsFromTheCurrentLevelAndSetLevelEndsIt)
{
	Fader->StartFade(R(1), SND_C_FADE_LINEAR, SND_C_MIN_VOLUME);
	Pull(6);
	// The sixth pull shows the level after five blocks, half way down. The new fade must begin at
	// exactly this last used level, or the volume would jump.
	const SndReal Reached = Source.Volumes.back();
	EXPECT_LT(Reached, 0);
	EXPECT_GT(Reached, SND_C_MIN_VOLUME);
	Fader->StartFade(R(1), SND_C_FADE_LINEAR, 0);
	Pull(1);
	// Started from the level reached, not from the old target (-96 dB).
	EXPECT_EQ(Source.Volumes.back(), SND_fn_rFadeInterpolate(0, SND_C_FADE_LINEAR, Reached, 0));
	EXPECT_GT(Source.Volumes.back(), R(-60));
	SndFadeState State;
	Fader->GetFadeState(State);
	EXPECT_EQ(State.Running, 1u);
	EXPECT_EQ(State.Target, 0);
	// One block of 100 frames is gone from a fade of 1000.
	EXPECT_EQ(State.RemainingFrames, 900u);
	Fader->SetLevel(R(-10));
	Pull(1);
	EXPECT_EQ(Source.Volumes.back(), R(-10));
	EXPECT_FALSE(Fader->IsFading());
	Fader->StartFade(0, SND_C_FADE_LINEAR, R(-20)); // no duration: at once
	Pull(1);
	EXPECT_EQ(Source.Volumes.back(), R(-20));
}

TEST_F(SndFaderTest, TheEndOfTheInputFinishesTheFader)
{
	Source.Samples.assign(150, 1);
	Source.EndStatus = SND_TOOL_SEGMENT_END;
	std::vector<int16_t> Out(100);
	uint32_t Got = 0;
	EXPECT_EQ(Fader->Process({100, Out.data()}, Got, nullptr), SND_TOOL_DATA);
	// The last 50 frames arrive together with the end status, so a caller must use the frames
	// before acting on the status. Later calls give SND_TOOL_FINISHED.
	EXPECT_EQ(Fader->Process({100, Out.data()}, Got, nullptr), SND_TOOL_SEGMENT_END);
	EXPECT_EQ(Got, 50u);
	EXPECT_TRUE(Fader->IsFinished());
	EXPECT_EQ(Fader->Process({100, Out.data()}, Got, nullptr), SND_TOOL_FINISHED);
}

// A chain over a memory PCM source.
class SndChainTest : public SndTest
{
protected:
	// Makes a 16-bit source over Data and connects it to a new chain. Data must not be resized
	// afterwards, because the descriptor holds its address. The samples start at -9000 and rise by
	// 37, staying within 16 bits up to index 1128.
	void Build(const SndFormat& Source, const SndFormat& Output, uint32_t Frames)
	{
		Data.resize(Frames * Source.Channels);
		for (size_t i = 0; i < Data.size(); ++i)
			Data[i] = static_cast<int16_t>(i * 37 - 9000);
		Resource = {};
		Resource.Type = TYPE_SAMPLE;
		Resource.Sample.Channels = Source.Channels;
		Resource.Sample.Rate = Source.Rate;
		Resource.Sample.DataFormat = SND_C_DATA_PCM;
		const SndSourceDescriptor Descriptor = {0, Data.data(), 0, Source.Rate * Source.Channels * 2,
			static_cast<uint32_t>(Data.size() * 2), Frames};
		ASSERT_EQ(CreateSourceTool(&Memory, Descriptor, &Resource), 0);
		ASSERT_EQ(CreateVoiceChain(&Chain, Source, Output, SND_DECODER_PCM, &Resource), 0);
		ASSERT_EQ(Chain->ConnectSource(Memory), 0);
	}
	void TearDown() override
	{
		ReleaseVoiceChain(&Chain);
		SndReleaseInto(Memory);
		SndTest::TearDown();
	}
	// Full volume and unchanged pitch, so that only the mode, pan and angle decide the gains.
	SndPrivParameters Params(int32_t Mode, uint8_t Pan, int32_t Angle) const
	{
		SndPrivParameters P = {};
		P.Pitch = SND_C_REAL_ONE;
		P.Volume = 0;
		P.Mode = Mode;
		P.Pan = Pan;
		P.Angle = Angle;
		return P;
	}
	std::vector<int16_t> Data;
	SndResource Resource = {};
	CSourceTool* Memory = nullptr;
	CVoiceChain* Chain = nullptr;
};

TEST_F(SndChainTest, GainsByOutputMode)
{
	Build(ChainMono22k, ChainStereo22k, 64);
	SndReal L = 0, Rt = 0;
	Chain->SetChainParams(Params(SND_C_MODE_PAN, 64, 0));
	std::vector<int16_t> Out(64 * 2);
	uint32_t Got = 0;
	// The gains are read after a pull each time, once the new parameters have gone through the
	// chain.
	Chain->GetOutput()->Process({8, Out.data()}, Got, nullptr);
	Chain->GetGains(L, Rt);
	EXPECT_EQ(L, Rt);
	EXPECT_GT(L, 0);

	Chain->SetChainParams(Params(SND_C_MODE_ANGLE, 0, 90));
	Chain->GetOutput()->Process({8, Out.data()}, Got, nullptr);
	Chain->GetGains(L, Rt);
	// The expected gains use the angle the chain reports, not the 90 passed in. The factor 65536
	// turns the float coefficients into 16.16 values.
	const int32_t Angle = Chain->GetSurroundAngle();
	EXPECT_EQ(L, SND_fn_rMulRealRealSnd(SND_C_REAL_ONE, static_cast<SndReal>(SND_fn_fGetDolbyLtCoef(Angle) * 65536.0f)));
	EXPECT_EQ(Rt, SND_fn_rMulRealRealSnd(SND_C_REAL_ONE, static_cast<SndReal>(SND_fn_fGetDolbyRtCoef(Angle) * 65536.0f)));
	EXPECT_NE(L, Rt);

	Chain->SetChainParams(Params(SND_C_MODE_PAN_DOLBY, 64, 0)); // a mode a stereo chain does not play
	Chain->GetOutput()->Process({8, Out.data()}, Got, nullptr);
	Chain->GetGains(L, Rt);
	EXPECT_EQ(L, 0);
	EXPECT_EQ(Rt, 0);
}

TEST_F(SndChainTest, PlaysItsSourceToTheEndAndPositionHidesTheLatency)
{
	Build(ChainMono22k, ChainMono22k, 1000);
	// 10 ms are 220.5 frames at 22050 Hz. The position is the time pulled minus this latency and
	// never below zero.
	Chain->m_rLatency = R(0.01);
	Chain->SetChainParams(Params(SND_C_MODE_PAN, 64, 0));
	EXPECT_EQ(Chain->GetPosition(), 0);
	std::vector<int16_t> Out;
	std::vector<int16_t> Block(300);
	int32_t Status = SND_TOOL_DATA;
	uint32_t Got = 0;
	Status = Chain->GetOutput()->Process({100, Block.data()}, Got, nullptr);
	EXPECT_EQ(Chain->GetPosition(), 0); // 100 frames (4.5 ms) heard before 10 ms of latency: nothing
	Out.insert(Out.end(), Block.begin(), Block.begin() + Got);
	while (Status == SND_TOOL_DATA || Status == SND_TOOL_SEGMENT_NEAR)
	{
		Status = Chain->GetOutput()->Process({300, Block.data()}, Got, nullptr);
		Out.insert(Out.end(), Block.begin(), Block.begin() + Got);
		// Reached after pulls of 100, 300 and 300 frames: 31.7 ms less 10 ms gives about 21.7 ms.
		if (Out.size() == 700)
		{
			EXPECT_EQ(Chain->GetPosition(), SND_fn_rDivRealRealSnd(700, 22050) - R(0.01));
		}
	}
	EXPECT_EQ(Status, SND_TOOL_SEGMENT_END);
	// With equal rates, unchanged pitch and centred pan the chain must pass the samples through
	// bit for bit.
	EXPECT_EQ(Out, Data);
	EXPECT_TRUE(Chain->GetOutput()->IsFinished());
}

TEST_F(SndChainTest, ResetKeepsToolsThatCanStay)
{
	Build(ChainMono22k, ChainStereo22k, 16);
	CTool* Decoder = Chain->GetDecoder();
	CTool* Pitch = Chain->GetPitch();
	// The source is taken off before the reset. These chain calls return 1 for success and 0 for
	// refusal, unlike the Create functions above, where 0 is success.
	ASSERT_EQ(Chain->DisconnectSource(0), 1);
	ASSERT_EQ(Chain->ResetVoiceChain(ChainMono22k, ChainStereo22k, SND_DECODER_PCM, &Resource), 1);
	ASSERT_EQ(Chain->InitVoiceChain(ChainMono22k, ChainStereo22k, SND_DECODER_PCM, &Resource), 1);
	EXPECT_EQ(Chain->GetDecoder(), Decoder);
	EXPECT_EQ(Chain->GetPitch(), Pitch);
	// A successful reset only drops the tools that no longer fit; it does not make their
	// replacements, so both places are empty here.
	ASSERT_EQ(Chain->ResetVoiceChain(ChainStereo22k, ChainStereo22k, SND_DECODER_IMA_ADPCM, &Resource), 1);
	EXPECT_EQ(Chain->GetDecoder(), nullptr); // another decoder type
	EXPECT_EQ(Chain->GetPitch(), nullptr); // another channel count
	EXPECT_EQ(Chain->ResetVoiceChain(ChainStereo22k, {SND_FORMAT_PCM_FRAMES, 8, 2, 22050}, SND_DECODER_PCM, &Resource), 0);
	EXPECT_EQ(Chain->GetOutput(), nullptr); // a refused reset releases the whole row
	EXPECT_EQ(Chain->InitVoiceChain(ChainMono22k, {SND_FORMAT_RAW_BYTES, 16, 2, 22050}, SND_DECODER_PCM, &Resource), 0);
}
} // namespace
