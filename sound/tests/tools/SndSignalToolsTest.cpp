/*
 * Checks gain, silence, noise, filter and resonator tools by pulling frames through Process and
 * comparing samples, frame counts and statuses with worked values. The gain cases share a fixture
 * that connects a tool to a scripted source; the others build and release their tools themselves.
 * A status tells how to read a block: a silent one counts its frames without promising that the
 * buffer was written. The scripted source keeps its read position between pulls and between tools,
 * so a case that plays it again must rewind it.
 */
#include "CGainTool.h"
#include "CIirFilterTool.h"
#include "CNoiseTool.h"
#include "CResonatorBankTool.h"
#include "CSilenceTool.h"
#include "SndChainDoubles.h"
#include "SndTestSupport.h"

#include <vector>

namespace
{
class SndSignalTest : public SndTest
{
protected:
	// A gain tool over a source of the given samples; the tool's output format has OutChannels.
	void MakeGain(uint32_t InChannels, uint32_t OutChannels, std::vector<int16_t> Samples)
	{
		// The source gets its format before it is connected, so the tool meets the input's real
		// channel count.
		Source.SetFormat({SND_FORMAT_PCM_FRAMES, 16, InChannels, 22050});
		Source.Samples = std::move(Samples);
		CTool* Tool = nullptr;
		ASSERT_EQ(CreateGainTool(&Tool, {SND_FORMAT_PCM_FRAMES, 16, OutChannels, 22050}), 0);
		Gain = static_cast<CGainTool*>(Tool);
		ASSERT_EQ(Gain->ConnectInput(&Source), 0);
	}
	void TearDown() override
	{
		// The tool goes before the fixture's own members, so the source it is connected to
		// outlives it.
		SndReleaseInto(Gain);
		SndTest::TearDown();
	}
	std::vector<int16_t> Pull(uint32_t Frames, uint32_t Channels, int32_t* Status = nullptr)
	{
		// The filler makes samples the tool didn't write show up in a comparison; the vector is
		// then cut to the frames delivered.
		std::vector<int16_t> Out(Frames * Channels, 0x5555);
		uint32_t Got = 0;
		const int32_t S = Gain->Process({Frames, Out.data()}, Got, nullptr);
		if (Status)
			*Status = S;
		Out.resize(Got * Channels);
		return Out;
	}
	SamplesTool Source;
	CGainTool* Gain = nullptr;
};

TEST(SndGainForms, GroupAndTailShiftsDifferAndSaturate)
{
	struct Case
	{
		int16_t Sample;
		// Gains here have 14 fraction bits, so 0x4000 is 1.0 and 0x2000 is 0.5.
		int32_t Gain;
		// The expected values follow from the shifts. The group form keeps the product's high half
		// and shifts it left by two; the tail form shifts the whole product right by 14. For 3 x
		// 0x2001 = 24579 that gives 0 and 1. For -1 x 0x2000 = -8192 the high half is -1, which
		// becomes -4, while the tail gives -1.
		int16_t Group, Tail;
	} Cases[] = {
		{1000, 0x4000, 1000, 1000},
		{3, 0x2001, 0, 1}, // the group form loses the two low bits
		{-1, 0x2000, -4, -1}, // and rounds the high half towards minus infinity
		{-32768, 0x2000, -16384, -16384},
		{32767, 0x4001, 32767, 32767}, // just above unity saturates instead of wrapping
		{-32768, 0x8000, -32768, -32768},
		{12345, 0, 0, 0},
	};
	for (const Case& C : Cases)
	{
		EXPECT_EQ(SndGainGroupSample(C.Sample, C.Gain), C.Group) << C.Sample << " x " << C.Gain;
		EXPECT_EQ(SndGainTailSample(C.Sample, C.Gain), C.Tail) << C.Sample << " x " << C.Gain;
	}
}

TEST_F(SndSignalTest, UnityGainCopiesAndDuplicates)
{
	MakeGain(1, 2, {1, -2, 32767, -32768, 5});
	// Unity has to be a plain copy: the group form would turn a sample of 1 into 0, as 0x4000 has
	// nothing in its high half.
	EXPECT_EQ(Pull(5, 2), (std::vector<int16_t>{1, 1, -2, -2, 32767, 32767, -32768, -32768, 5, 5}));
	// Released first because MakeGain overwrites the pointer. The source is rewound as well, since
	// new samples don't reset its position.
	SndReleaseInto(Gain);
	Source.Next = 0;
	MakeGain(1, 1, {7, -8, 9});
	EXPECT_EQ(Pull(3, 1), (std::vector<int16_t>{7, -8, 9}));
	SndReleaseInto(Gain);
	Source.Next = 0;
	MakeGain(2, 2, {1, 2, 3, 4});
	EXPECT_EQ(Pull(2, 2), (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST_F(SndSignalTest, StereoGainsUseGroupFormThenTailForm)
{
	// Three stereo frames: the first four samples are one group, the last two the tail.
	MakeGain(2, 2, {3, 3, -1, -1, 3, -1});
	Gain->SetGains(0x8004, 0x8000); // Q14 0x2001 and 0x2000
	// In the group, 3 x 0x2001 and 3 x 0x2000 both have a high half of 0, and both products of -1
	// give -4. In the tail, 24579 >> 14 is 1 and -8192 >> 14 is -1.
	EXPECT_EQ(Pull(3, 2), (std::vector<int16_t>{0, 0, -4, -4, 1, -1}));
	SndReal L = 0, R = 0;
	Gain->GetEffectiveGains(L, R);
	// The gains read back keep their 16 fraction bits, without the two that the 14-bit form drops.
	EXPECT_EQ(L, 0x8004);
	EXPECT_EQ(R, 0x8000);
}

TEST_F(SndSignalTest, MasterVolumeMultipliesTheGainsAndMonoToStereoScalesEachSide)
{
	MakeGain(1, 2, {1000, 1000, 1000, 1000, 1000});
	Gain->SetGains(SND_C_REAL_ONE, SND_C_REAL_ONE / 2);
	Gain->SetVolume(0); // 0 dB: master exactly 1.0
	std::vector<int16_t> Out = Pull(5, 2);
	ASSERT_EQ(Out.size(), 10u);
	EXPECT_EQ(Out[0], 1000);
	EXPECT_EQ(Out[1], 500);
	EXPECT_EQ(Out[9], 500); // the fifth frame takes the tail form
	// -6.0206 dB is a factor of 0.5, so the sides become 1.0 x 0.5 and 0.5 x 0.5. The tolerances
	// take up the rounding of the conversion and the low bits lost in the group form.
	Gain->SetVolume(R(-6.0206));
	Source.Next = 0;
	Out = Pull(5, 2);
	SndReal L = 0, Rt = 0;
	Gain->GetEffectiveGains(L, Rt);
	EXPECT_NEAR(D(L), 0.5, 0.002);
	EXPECT_NEAR(D(Rt), 0.25, 0.002);
	EXPECT_NEAR(Out[0], 500, 2);
	EXPECT_NEAR(Out[1], 250, 2);
}

TEST_F(SndSignalTest, StatusesOfTheInput)
{
	MakeGain(1, 2, {1, 2});
	Source.ForcedStatus = SND_TOOL_SILENCE;
	int32_t Status = 0;
	std::vector<int16_t> Out(8, 0x5555);
	uint32_t Got = 0;
	EXPECT_EQ(Gain->Process({4, Out.data()}, Got, nullptr), SND_TOOL_SILENCE);
	// The four frames count as delivered although the buffer is untouched, so a reader must look
	// at the status before the samples.
	EXPECT_EQ(Got, 4u);
	EXPECT_EQ(Out[0], 0x5555); // nothing written
	Source.ForcedStatus = SND_TOOL_DATA;
	Source.EndStatus = SND_TOOL_SEGMENT_END;
	// The source has two mono frames left for the four requested; they become four stereo samples
	// and arrive with the end status.
	EXPECT_EQ(Pull(4, 2, &Status).size(), 4u);
	EXPECT_EQ(Status, SND_TOOL_SEGMENT_END);
	EXPECT_TRUE(Gain->IsFinished());
	// Once the end has been passed on, further pulls deliver no frames.
	EXPECT_EQ(Gain->Process({4, Out.data()}, Got, nullptr), SND_TOOL_FINISHED);
	EXPECT_EQ(Got, 0u);
}

TEST_F(SndSignalTest, StereoInputOnMonoOutputStaysInsideTheBuffer)
{
	MakeGain(2, 1, {100, 300, -100, -300});
	// Each frame becomes the mean of its sides: (100 + 300) / 2 = 200. The buffer has room for two
	// samples, so writing both sides would run past it.
	EXPECT_EQ(Pull(2, 1), (std::vector<int16_t>{200, -200}));
}

TEST(SndSilence, EqualBlocksReportNearEndOnceAndTheEnd)
{
	CTool* Tool = nullptr;
	ASSERT_EQ(CreateSilenceTool(&Tool, {SND_FORMAT_PCM_FRAMES, 16, 2, 1000}, 900, 1000), 0);
	const int32_t Expected[] = {SND_TOOL_SILENCE, SND_TOOL_SILENT_SEGMENT_NEAR, SND_TOOL_SILENCE, SND_TOOL_SILENT_SEGMENT_END};
	// The blocks add up to 899 frames. The near end is reported in the second one, with 399 frames
	// to come, and isn't repeated in the third.
	const uint32_t Frames[] = {250, 250, 250, 149};
	int16_t Buffer[500] = {};
	for (int i = 0; i < 4; ++i)
	{
		uint32_t Got = 0;
		EXPECT_EQ(Tool->Process({250, Buffer}, Got, nullptr), Expected[i]) << i;
		EXPECT_EQ(Got, Frames[i]) << i;
	}
	EXPECT_EQ(Tool->GetPosition(), SND_C_REAL_FINISHED);
	EXPECT_TRUE(Tool->IsFinished());
	SND_fn_vReleaseTool(Tool);
}

TEST(SndNoise, TriggerAndTheSharedGenerator)
{
	CTool* Tool = nullptr;
	ASSERT_EQ(CreateNoiseTool(&Tool, {SND_FORMAT_PCM_FRAMES, 16, 1, 8000}), 0);
	CNoiseTool* Noise = static_cast<CNoiseTool*>(Tool);
	int16_t Buffer[4] = {};
	uint32_t Got = 0;
	// A level of zero starts nothing, yet the pull still accounts for its whole span as silence.
	Noise->Trigger(0.0f, 0.0f);
	EXPECT_FALSE(Noise->IsActive());
	EXPECT_EQ(Noise->Process({4, Buffer}, Got, nullptr), SND_TOOL_SILENCE);
	EXPECT_EQ(Got, 4u);

	// The generator's state isn't owned by one tool, so it is seeded just before the trigger to
	// make the exact samples below repeatable.
	SndNoiseSeed(0);
	Noise->Trigger(1.0f, 0.0f);
	EXPECT_EQ(Noise->Process({2, Buffer}, Got, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Buffer[0], 17296);
	EXPECT_EQ(Buffer[1], 14511);

	// A fast decay stops the generator inside the request and zero-fills the rest.
	Noise->Trigger(1.0f, -8000.0f * 3.0f);
	int16_t Long[64];
	EXPECT_EQ(Noise->Process({64, Long}, Got, nullptr), SND_TOOL_DATA);
	EXPECT_FALSE(Noise->IsActive());
	EXPECT_NE(Long[0], 0);
	EXPECT_EQ(Long[63], 0);
	EXPECT_TRUE(Noise->IsFinished());
	SND_fn_vReleaseTool(Tool);
}

TEST(SndIirFilter, DirectFormAcrossBlocksAndClamp)
{
	SamplesTool Source;
	Source.SetFormat({SND_FORMAT_PCM_FRAMES, 16, 1, 8000});
	Source.Samples = {1000, 0, 0, 0, 0};
	CTool* Tool = nullptr;
	ASSERT_EQ(CreateIirFilterTool(&Tool, {SND_FORMAT_PCM_FRAMES, 16, 1, 8000}), 0);
	CIirFilterTool* Filter = static_cast<CIirFilterTool*>(Tool);
	ASSERT_EQ(Filter->ConnectInput(&Source), 0);
	const float A[] = {1.0f, -0.5f}, B[] = {0.5f, 0.5f};
	ASSERT_TRUE(Filter->SetCoefficients(2, A, B));
	int16_t Out[5] = {};
	uint32_t Got = 0;
	// Two pulls: the histories carry the filter across the block boundary.
	EXPECT_EQ(Filter->Process({2, Out}, Got, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Filter->Process({3, Out + 2}, Got, nullptr), SND_TOOL_DATA);
	// With these coefficients y[n] = 0.5 x[n] + 0.5 x[n-1] + 0.5 y[n-1]. The impulse gives 500,
	// then 500 + 250 = 750, 375, 187.5 and 93.75, and the fractions are cut off, not rounded.
	const int16_t Expected[] = {500, 750, 375, 187, 93};
	for (int i = 0; i < 5; ++i)
		EXPECT_EQ(Out[i], Expected[i]) << i;

	Source.Samples = {32767, -32768};
	Source.Next = 0;
	const float Double[] = {2.0f};
	ASSERT_TRUE(Filter->SetPoles(1, Double)); // b = (1): a plain copy
	const float Gain2[] = {1.0f}, B2[] = {2.0f};
	// A factor of two takes the extremes to 65534 and -65536, which must stop at the 16-bit limits
	// instead of wrapping.
	ASSERT_TRUE(Filter->SetCoefficients(1, Gain2, B2));
	EXPECT_EQ(Filter->Process({2, Out}, Got, nullptr), SND_TOOL_DATA);
	EXPECT_EQ(Out[0], 32767);
	EXPECT_EQ(Out[1], -32768);
	// The arrays hold a single element, so the count has to be refused before they are read.
	EXPECT_FALSE(Filter->SetCoefficients(SND_C_IIR_MAX_ORDER + 1, Gain2, B2));
	SND_fn_vReleaseTool(Tool);
}

TEST(SndResonatorBank, HalfRateGainAndRingDown)
{
	SamplesTool Source;
	Source.SetFormat({SND_FORMAT_PCM_FRAMES, 16, 1, 8000});
	// One loud sample acts as an impulse; what follows it in the output is the resonators' own
	// ringing.
	Source.Samples = {20000};
	CTool* Tool = nullptr;
	ASSERT_EQ(CreateResonatorBankTool(&Tool, {SND_FORMAT_PCM_FRAMES, 16, 1, 8000}), 0);
	CResonatorBankTool* Bank = static_cast<CResonatorBankTool*>(Tool);
	ASSERT_EQ(Bank->ConnectInput(&Source), 0);
	// Each entry gives frequency, level and decay. The input runs at 8000, so 4000 lies exactly on
	// half the rate and 5000 above it; both are muted by a zero gain while 440 sounds.
	const SndResonator Set[] = {{440.0f, 1.0f, -40.0f}, {4000.0f, 1.0f, -10.0f}, {5000.0f, 1.0f, -10.0f}};
	ASSERT_TRUE(Bank->SetResonators(1.0f, Set, 3));
	float R2 = 0, C = 0, G = 0;
	Bank->GetCoefficients(0, R2, C, G);
	EXPECT_GT(G, 0.0f);
	Bank->GetCoefficients(1, R2, C, G);
	EXPECT_EQ(G, 0.0f); // at half the rate
	Bank->GetCoefficients(2, R2, C, G);
	EXPECT_EQ(G, 0.0f);

	int16_t Out[256];
	uint32_t Got = 0;
	EXPECT_EQ(Bank->Process({256, Out}, Got, nullptr), SND_TOOL_DATA);
	EXPECT_NE(Out[10], 0);
	// With the input silent the bank goes on giving data until its ringing has died away. The
	// bound on the pulls keeps a bank that never decays from hanging the test.
	Source.ForcedStatus = SND_TOOL_SILENCE;
	int32_t Status = SND_TOOL_DATA;
	int Pulls = 0;
	while (Status == SND_TOOL_DATA && Pulls < 1000)
	{
		Status = Bank->Process({256, Out}, Got, nullptr);
		++Pulls;
	}
	EXPECT_EQ(Status, SND_TOOL_SILENCE);
	// More than one pull means that at least the first block after the input fell silent still
	// carried sound.
	EXPECT_GT(Pulls, 1);
	EXPECT_TRUE(Bank->IsFinished());
	SND_fn_vReleaseTool(Tool);
}
} // namespace
