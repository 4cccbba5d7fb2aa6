/*
 * Checks a looping voice by pulling 16-bit PCM blocks from its output and comparing them with
 * known frames, or with the left-right balance of a plain software voice given the same
 * parameters. The sample helper builds a resource in memory whose frame values tell their own
 * position, so a skipped or repeated frame shows up. The tests cover the order of attack and loop,
 * the split of the data between them, and the pan, both held still and changed between pulls.
 */
#include "CLoopingVoice.h"
#include "SndTestSupport.h"
#include "sound/SndPlay.h"

#include <vector>

namespace
{
constexpr SndFormat LoopFormat = {SND_FORMAT_PCM_FRAMES, 16, 1, 22050};

// A 16-bit mono PCM sample in memory whose samples count up from 1.
struct SndLoopSample
{
	// Resource.Sample.Source points into this vector, so it must keep its size after construction,
	// and a copied sample would still point at the frames of the first.
	std::vector<int16_t> Frames;
	SndResource Resource = {};
	SndLoopSample(uint32_t Attack, uint32_t Loop)
	{
		Frames.resize(Attack + Loop);
		// Values stay distinct up to 32767 frames. The split test's 33075 frames wrap past that,
		// but it compares only sizes, addresses and a duration.
		for (size_t i = 0; i < Frames.size(); ++i)
			Frames[i] = static_cast<int16_t>(i + 1);
		Resource.EditorId = 0x00020003;
		Resource.Type = TYPE_SAMPLE;
		Resource.Loaded = 1;
		SndSampleArea& S = Resource.Sample;
		S.Looping = 1;
		S.ToolMixing = 1;
		S.Rate = 22050;
		S.Bits = 16;
		S.Channels = 1;
		S.DataFormat = SND_C_DATA_PCM;
		S.AttackFrames = Attack;
		S.AttackBytes = Attack * 2;
		S.LoopFrames = Loop;
		const uint32_t Count = static_cast<uint32_t>(Frames.size());
		S.Source = {0, Frames.data(), 0, 44100, Count * 2, Count};
	}
};

using SndLoopingVoiceTest = SndTest;

TEST_F(SndLoopingVoiceTest, TheAttackPlaysOnceThenTheLoopWithoutAGap)
{
	const struct
	{
		const char* Name;
		uint32_t Attack, Loop, Pull;
	} Cases[] = {
		{"an attack and a loop", 1000, 500, 300},
		{"a loop from the start", 0, 700, 256},
		{"pulls longer than the loop", 100, 150, 1000},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		SndLoopSample Sample(C.Attack, C.Loop);
		CVoice* Voice = nullptr;
		const SndParameters Params = SND_fn_stNeutralParameters();
		ASSERT_EQ(CreateLoopingVoice(&Voice, LoopFormat, &Sample.Resource, &Params), 0);
		CLoopingVoice* Looping = static_cast<CLoopingVoice*>(Voice);
		EXPECT_EQ(Looping->IsInLoop(), C.Attack == 0);
		std::vector<int16_t> Heard;
		std::vector<int16_t> Block(C.Pull);
		for (int i = 0; i < 30; ++i)
		{
			uint32_t Out = 0;
			const int32_t S = Voice->GetOutput()->Process({C.Pull, Block.data()}, Out, nullptr);
			ASSERT_NE(S, SND_TOOL_ERROR);
			// A short block where the attack meets the loop, or between two passes, would be a
			// gap. With pulls of 1000 and a loop of 150, one call crosses the loop's end several
			// times.
			ASSERT_EQ(Out, C.Pull);
			Heard.insert(Heard.end(), Block.begin(), Block.end());
		}
		for (size_t i = 0; i < Heard.size(); ++i)
		{
			// With an attack of 1000 and a loop of 500, heard frame 1700 maps to 1000 + 700 % 500
			// = 1200, whose value is 1201.
			const size_t At = i < C.Attack ? i : C.Attack + (i - C.Attack) % C.Loop;
			ASSERT_EQ(Heard[i], static_cast<int16_t>(At + 1)) << "frame " << i;
		}
		EXPECT_TRUE(Looping->IsInLoop());
		EXPECT_FALSE(Voice->IsFinished());
		ReleaseSoftwareVoice(&Voice);
		EXPECT_EQ(Voice, nullptr);
	}
}

TEST_F(SndLoopingVoiceTest, TheLoopStartSplitsTheData)
{
	SndLoopSample Sample(11025, 22050); // a 0.5 s attack and a 1 s loop
	CLoopingVoice Voice;
	Voice.SplitResource(&Sample.Resource);
	EXPECT_EQ(Voice.GetAttack().Size, 22050u);
	EXPECT_EQ(Voice.GetAttack().Extra, 11025u);
	EXPECT_EQ(Voice.GetLoop().Location, Sample.Frames.data() + 11025);
	EXPECT_EQ(Voice.GetLoop().Size, 44100u);
	EXPECT_EQ(Voice.GetLoop().Extra, 22050u);
	EXPECT_EQ(Voice.GetAttackDuration(), SND_C_REAL_ONE / 2);

	// A loop start past the data loops the whole sound.
	Sample.Resource.Sample.AttackBytes = 0xFFFFFF00;
	Voice.SplitResource(&Sample.Resource);
	// The data is 33075 frames of 2 bytes, so the loop takes the full 66150 bytes and starts at
	// the first frame.
	EXPECT_EQ(Voice.GetAttack().Size, 0u);
	EXPECT_EQ(Voice.GetLoop().Size, 66150u);
	EXPECT_EQ(Voice.GetLoop().Location, Sample.Frames.data());
}

// Left and right energy of stereo frames.
std::pair<double, double> LoopSides(const std::vector<int16_t>& Frames)
{
	double L = 0, R = 0;
	for (size_t i = 0; i + 1 < Frames.size(); i += 2)
	{
		L += static_cast<double>(Frames[i]) * Frames[i];
		R += static_cast<double>(Frames[i + 1]) * Frames[i + 1];
	}
	return {L, R};
}

TEST_F(SndLoopingVoiceTest, EveryPassPansAsTheSampleVoiceDoes)
{
	constexpr SndFormat Stereo = {SND_FORMAT_PCM_FRAMES, 16, 2, 22050};
	for (uint8_t Pan : {uint8_t(0), uint8_t(32), uint8_t(64), uint8_t(100), uint8_t(127)})
	{
		SCOPED_TRACE(int(Pan));
		// Against pulls of 250 frames, the first stays within the attack, the second crosses into
		// the loop, and later ones run over the ends of 200-frame passes.
		SndLoopSample Sample(300, 200);
		SndParameters Params = SND_fn_stNeutralParameters();
		Params.Pan = Pan;
		Params.Flags |= SND_C_PARAM_NOT_3D;
		CVoice* Plain = nullptr;
		ASSERT_EQ(CreateSoftwareVoice(&Plain, &Sample.Resource.Sample.Source, Stereo, &Sample.Resource, &Params), 0);
		std::vector<int16_t> Reference(2 * 250);
		uint32_t Out = 0;
		Plain->GetOutput()->Process({250, Reference.data()}, Out, nullptr);
		ReleaseSoftwareVoice(&Plain);
		const auto [RefL, RefR] = LoopSides(Reference);
		CVoice* Voice = nullptr;
		ASSERT_EQ(CreateLoopingVoice(&Voice, Stereo, &Sample.Resource, &Params), 0);
		std::vector<int16_t> Block(2 * 250);
		for (int Pull = 0; Pull < 8; ++Pull)
		{
			SCOPED_TRACE(Pull);
			Voice->SetParams(Params);
			ASSERT_NE(Voice->GetOutput()->Process({250, Block.data()}, Out, nullptr), SND_TOOL_ERROR);
			const auto [L, R] = LoopSides(Block);
			// The balance runs from -1, left only, to 1, right only. Dividing by the total takes
			// out the loudness, which differs between pulls because the sample's values rise.
			const double Balance = (R - L) / (R + L), RefBalance = (RefR - RefL) / (RefR + RefL);
			EXPECT_NEAR(Balance, RefBalance, 0.02);
		}
		ReleaseSoftwareVoice(&Voice);
	}
}

TEST_F(SndLoopingVoiceTest, APanChangedWhilePlayingIsHeardAsWithTheSampleVoice)
{
	constexpr SndFormat Stereo = {SND_FORMAT_PCM_FRAMES, 16, 2, 22050};
	// Passes of 1000 frames: the pan changes in the middle of passes and across their ends;
	// the sample voice plays a sample long enough to last.
	SndLoopSample Sample(300, 700);
	// Twenty pulls of 441 take 8820 frames, well inside these 20000, while the looping voice gets
	// through its 700-frame loop twelve times.
	SndLoopSample Long(0, 20000);
	SndParameters Params = SND_fn_stNeutralParameters();
	Params.Flags |= SND_C_PARAM_NOT_3D;
	Params.Pan = 0;
	CVoice* Plain = nullptr;
	CVoice* Looping = nullptr;
	ASSERT_EQ(CreateSoftwareVoice(&Plain, &Long.Resource.Sample.Source, Stereo, &Long.Resource, &Params), 0);
	ASSERT_EQ(CreateLoopingVoice(&Looping, Stereo, &Sample.Resource, &Params), 0);
	std::vector<int16_t> A(2 * 441), B(2 * 441);
	for (int Pull = 0; Pull < 20; ++Pull)
	{
		SCOPED_TRACE(Pull);
		// The pan goes from 0 to 114 in steps of 6, and both voices get it before the same pull,
		// so they must follow it equally fast.
		Params.Pan = static_cast<uint8_t>(Pull * 6);
		Plain->SetParams(Params);
		Looping->SetParams(Params);
		uint32_t Out = 0;
		Plain->GetOutput()->Process({441, A.data()}, Out, nullptr);
		Looping->GetOutput()->Process({441, B.data()}, Out, nullptr);
		const auto [AL, AR] = LoopSides(A);
		const auto [BL, BR] = LoopSides(B);
		EXPECT_NEAR((BR - BL) / (BR + BL), (AR - AL) / (AR + AL), 0.02);
	}
	ReleaseSoftwareVoice(&Plain);
	ReleaseSoftwareVoice(&Looping);
}
} // namespace
