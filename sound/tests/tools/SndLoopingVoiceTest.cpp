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
	std::vector<int16_t> Frames;
	SndResource Resource = {};
	SndLoopSample(uint32_t Attack, uint32_t Loop)
	{
		Frames.resize(Attack + Loop);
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
			ASSERT_EQ(Out, C.Pull);
			Heard.insert(Heard.end(), Block.begin(), Block.end());
		}
		for (size_t i = 0; i < Heard.size(); ++i)
		{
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
	EXPECT_EQ(Voice.GetAttack().Size, 0u);
	EXPECT_EQ(Voice.GetLoop().Size, 66150u);
	EXPECT_EQ(Voice.GetLoop().Location, Sample.Frames.data());
}
} // namespace
