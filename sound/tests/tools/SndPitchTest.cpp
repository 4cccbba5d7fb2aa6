/*
 * Drives the dynamic pitch tool with a synthetic linear ramp, whose interpolated value at a
 * fractional position follows from arithmetic alone. A rig connects the ramp to a real pitch tool.
 * Pulling from the tool makes it request frames from the ramp, and the tests compare the result
 * with exact integers. Steps are input frames per output frame in units of 1/4096, so 4096 is
 * normal speed. Ramp position and tool phase persist between pulls, so each test builds its own
 * rig.
 */
#include "CDynamicPitchTool.h"
#include "SndTestSupport.h"

#include <vector>

namespace
{
// Frame k holds k x Slope in every channel (second channel negated); ends after Frames.
class RampTool : public CTool
{
public:
	RampTool(uint32_t Rate, uint32_t Channels, int32_t Slope, uint32_t Frames) : Slope(Slope), Left(Frames)
	{
		m_Format = {SND_FORMAT_PCM_FRAMES, 16, Channels, Rate};
	}
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		const uint32_t N = Request.Count < Left ? Request.Count : Left;
		int16_t* B = static_cast<int16_t*>(Request.Buffer);
		// Next is a member, so the ramp continues across calls. With slope 7, frame 4681 gives
		// 32767, the last value that fits 16 bits.
		for (uint32_t i = 0; i < N; ++i, ++Next)
			for (uint32_t c = 0; c < m_Format.Channels; ++c)
				B[i * m_Format.Channels + c] = static_cast<int16_t>((c ? -1 : 1) * static_cast<int32_t>(Next) * Slope);
		Left -= N;
		Out = N;
		// Counts what was requested, not what was delivered, so a test can see how much the tool
		// asked for.
		Pulled += Request.Count;
		// The end status comes with the last frames, not in an empty call afterwards.
		return Left == 0 ? SND_TOOL_SEGMENT_END : SND_TOOL_DATA;
	}
	int32_t Slope;
	uint32_t Left;
	uint32_t Next = 0;
	uint32_t Pulled = 0;
};

struct PitchRig
{
	RampTool Ramp;
	CTool* Holder = nullptr;
	CDynamicPitchTool* Pitch = nullptr;

	PitchRig(uint32_t InRate, uint32_t OutRate, uint32_t Channels, int32_t Slope = 7, uint32_t Frames = 1000000)
		: Ramp(InRate, Channels, Slope, Frames)
	{
		EXPECT_EQ(CreateDynamicPitchTool(&Holder, {SND_FORMAT_PCM_FRAMES, 16, Channels, OutRate}), 0);
		Pitch = static_cast<CDynamicPitchTool*>(Holder);
		EXPECT_EQ(Pitch->ConnectInput(&Ramp), 0);
	}
	// Ramp is still alive here, since members are destroyed after this body. Pitch is the same
	// object as Holder, so one release is enough.
	~PitchRig() { SND_fn_vReleaseTool(Holder); }

	std::vector<int16_t> Pull(uint32_t Frames, int32_t* Status = nullptr, uint32_t* Count = nullptr)
	{
		std::vector<int16_t> Out(Frames * Ramp.m_Format.Channels, 0);
		uint32_t Got = 0;
		const int32_t S = Pitch->Process({Frames, Out.data()}, Got, nullptr);
		if (Status)
			*Status = S;
		if (Count)
			*Count = Got;
		// Trimmed to the delivered frames, so the vector's size shows a short pull.
		Out.resize(Got * Ramp.m_Format.Channels);
		return Out;
	}
};

class SndPitchTest : public SndTest
{
};
} // namespace

TEST_F(SndPitchTest, PitchIsClampedAndOneIsAPassThrough)
{
	PitchRig Rig(44100, 44100, 2);
	// The 1 signals that 200 was brought down to 128; a pitch within range returns 0.
	EXPECT_EQ(Rig.Pitch->SetPitch(R(200)), 1);
	EXPECT_EQ(Rig.Pitch->GetStep(), 128u * 4096);
	EXPECT_EQ(CountReports(SND_ERR_DYNAMIC_PARAMS, "Dynamic Pitch is too high or too low."), 1);
	Rig.Pitch->SetPitch(R(0.001));
	EXPECT_EQ(Rig.Pitch->GetStep(), 33u);
	EXPECT_EQ(Rig.Pitch->SetPitch(R(1)), 0);
	const std::vector<int16_t> Out = Rig.Pull(64);
	ASSERT_EQ(Out.size(), 128u);
	EXPECT_EQ(Rig.Ramp.Pulled, 64u); // handed on unchanged
	EXPECT_EQ(Out[126], 63 * 7);
	EXPECT_EQ(Out[127], -63 * 7);
}

TEST_F(SndPitchTest, HalfStepKernelAndGeneralKernelAgreeOnMidpoints)
{
	PitchRig Fast(22050, 44100, 1, 100);
	EXPECT_EQ(Fast.Pitch->GetStep(), 2048u);
	const std::vector<int16_t> A = Fast.Pull(64);
	ASSERT_EQ(A.size(), 64u);
	for (int i = 0; i < 64; ++i)
		EXPECT_EQ(A[i], i * 50) << i;
	PitchRig General(22050, 44100, 1, 100);
	General.Pitch->SetPitch(R(1)); // leaves the step at 2048 but clears the fast kernels
	EXPECT_EQ(General.Pull(64), A);
}

TEST_F(SndPitchTest, QuarterStepKernelUsesShiftedDifferences)
{
	// A negative slope shows the rounding: -3 >> 2 is -1, where division would give 0.
	PitchRig Rig(11025, 44100, 1, -3);
	EXPECT_EQ(Rig.Pitch->GetStep(), 1024u);
	const std::vector<int16_t> Out = Rig.Pull(8);
	// d = -3 between frames: d >> 2 = -1, d >> 1 = -2, together -3 (not -9 >> 2).
	const std::vector<int16_t> Expected = {0, -1, -2, -3, -3, -4, -5, -6};
	EXPECT_EQ(Out, Expected);
}

TEST_F(SndPitchTest, DoubleSpeedTakesEveryOtherFrame)
{
	PitchRig Rig(88200, 44100, 2);
	// 8192 is two input frames per output frame, so slope 7 rises by 14.
	EXPECT_EQ(Rig.Pitch->GetStep(), 8192u);
	const std::vector<int16_t> Out = Rig.Pull(10);
	for (int i = 0; i < 10; ++i)
	{
		EXPECT_EQ(Out[2 * i], 14 * i);
		EXPECT_EQ(Out[2 * i + 1], -14 * i);
	}
}

TEST_F(SndPitchTest, PullsCarryPhaseAndHistory)
{
	PitchRig Once(44100, 44100, 2), Twice(44100, 44100, 2);
	// A raw 16.16 value: 48000 / 65536 x 4096 = 3000. After 256 frames the position is 768000 =
	// 187 x 4096 + 2048, so the second pull must resume halfway between frames 187 and 188.
	Once.Pitch->SetPitch(48000);
	Twice.Pitch->SetPitch(48000);
	EXPECT_EQ(Once.Pitch->GetStep(), 3000u);
	const std::vector<int16_t> Whole = Once.Pull(512);
	std::vector<int16_t> Parts = Twice.Pull(256);
	const std::vector<int16_t> Second = Twice.Pull(256);
	Parts.insert(Parts.end(), Second.begin(), Second.end());
	EXPECT_EQ(Parts, Whole);
	// Against the interpolation formula on the ramp.
	for (int i = 0; i < 512; ++i)
	{
		// For i = 2, P = 6000: frame 1 plus 1904/4096, giving 7 + (13328 >> 12) = 10.
		const int P = i * 3000;
		EXPECT_EQ(Whole[2 * i], 7 * (P >> 12) + ((7 * (P & 0xFFF)) >> 12)) << i;
	}
}

TEST_F(SndPitchTest, OddRatioIsSampleExact)
{
	PitchRig Rig(44100, 48000, 1);
	// 44100 x 4096 / 48000 is 3763.2, cut to 3763; the expected positions use the cut step.
	EXPECT_EQ(Rig.Pitch->GetStep(), 3763u);
	std::vector<int16_t> Out;
	for (int Pull = 0; Pull < 3; ++Pull)
	{
		const std::vector<int16_t> Part = Rig.Pull(480);
		Out.insert(Out.end(), Part.begin(), Part.end());
	}
	ASSERT_EQ(Out.size(), 1440u);
	for (int i = 0; i < 1440; ++i)
	{
		const int P = i * 3763;
		ASSERT_EQ(Out[i], 7 * (P >> 12) + ((7 * (P & 0xFFF)) >> 12)) << i;
	}
}

TEST_F(SndPitchTest, AnEndingInputGivesOnlyWhatCanBeInterpolated)
{
	PitchRig Rig(44100, 44100, 1, 7, 20);
	Rig.Pitch->SetPitch(R(0.5));
	int32_t Status = 0;
	uint32_t Count = 0;
	const std::vector<int16_t> Out = Rig.Pull(100, &Status, &Count);
	EXPECT_EQ(Status, SND_TOOL_SEGMENT_END);
	// 20 frames at step one half: 40 positions, less the last, end on frame 19.
	EXPECT_EQ(Count, 39u);
	EXPECT_EQ(Out[37], 7 * 18 + 3);
	// Position 38 falls exactly on frame 19; position 39 would need a frame 20.
	EXPECT_EQ(Out[38], 7 * 19);
}
