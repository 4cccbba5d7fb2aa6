/*
 * Checks the impact pulse, low-pass, impact body and group mixer tools with 16-bit mono at 44100
 * frames a second. SynthPull asks a tool for a block, and the tool in turn pulls any scripted
 * inputs connected to it. Expected values come from the pulse's formula, from settled filter
 * levels, or from running the body's two parts on their own with the same noise seed. Tools are
 * created through a base pointer, cast to reach their own methods, and released by the test before
 * their inputs go out of scope.
 */
#include "CGroupMixerTool.h"
#include "CImpactBodyTool.h"
#include "CImpactPulseTool.h"
#include "CLowPassTool.h"
#include "CNoiseTool.h"
#include "SndTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{
constexpr SndFormat SynthMono = {SND_FORMAT_PCM_FRAMES, 16, 1, 44100};

class SndSynthToolsTest : public SndTest
{
};

// Yields a pattern of samples (repeated) with a scripted status.
class SynthPatternInput : public CTool
{
public:
	// Inside the initialisers the name in brackets is the parameter, not the member. The pattern
	// must not be empty, because Process takes the position modulo its size.
	SynthPatternInput(std::vector<int16_t> Pattern, int32_t Status = SND_TOOL_DATA) : Pattern(std::move(Pattern)), Status(Status)
	{
		m_Format = SynthMono;
	}
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		// At runs on from one pull to the next, so an alternating pattern stays unbroken across
		// blocks of any length. The samples are written even when the scripted status says
		// silence.
		for (uint32_t i = 0; i < Request.Count; ++i)
			static_cast<int16_t*>(Request.Buffer)[i] = Pattern[At++ % Pattern.size()];
		Out = Request.Count;
		return Status;
	}
	std::vector<int16_t> Pattern;
	int32_t Status;
	size_t At = 0;
};

// Returns all Frames samples whatever the tool delivered, so a caller has to check Count; samples
// left unwritten keep the filler. Fits mono tools, as the buffer has one sample per frame.
std::vector<int16_t> SynthPull(CTool* Tool, uint32_t Frames, int32_t& Status, uint32_t& Count)
{
	std::vector<int16_t> Out(Frames, 0x5A5A);
	Status = Tool->Process({Frames, Out.data()}, Count, nullptr);
	return Out;
}
} // namespace

TEST_F(SndSynthToolsTest, TheImpactPulsePeaksAtFullScaleAndEndsBelowTheLastLevel)
{
	CTool* Tool = nullptr;
	ASSERT_EQ(CreateImpactPulseTool(&Tool, SynthMono), 0);
	auto* Pulse = static_cast<CImpactPulseTool*>(Tool);
	int32_t Status = 0;
	uint32_t Count = 0;
	// Too quiet to start: the span is silence.
	Pulse->Trigger(0.0005f, 100.0f);
	SynthPull(Pulse, 64, Status, Count);
	EXPECT_EQ(Status, SND_TOOL_SILENCE);
	EXPECT_EQ(Count, 64u);
	// -1 with 16 fraction bits, given even though the pulse never started.
	EXPECT_EQ(Pulse->GetPosition(), -0x10000);

	Pulse->Trigger(1.0f, 100.0f);
	const std::vector<int16_t> S = SynthPull(Pulse, 1024, Status, Count);
	EXPECT_EQ(Status, SND_TOOL_DATA);
	ASSERT_EQ(Count, 1024u);
	const auto Peak = std::max_element(S.begin(), S.end());
	// The peak sits at t = pi / (4w) = 1/800 s, 55 frames in.
	EXPECT_NEAR(Peak - S.begin(), 55, 1);
	// At the peak, wt = pi / 4, the value is 101650 x e^(-pi/4) x sin(pi/4), about 32772, which is
	// the top of the 16-bit range.
	EXPECT_GE(*Peak, 32700);
	// The envelope 101650 e^(-wt) falls below 32 after 566 frames.
	const auto Last = std::find_if(S.rbegin(), S.rend(), [](int16_t V) { return V != 0; });
	// The distance from rend counts the frames up to and including the last one that isn't zero:
	// ln(101650 / 32) / w is 0.01283 s, or 566 frames at 44100.
	EXPECT_NEAR(S.rend() - Last, 566, 2);
	EXPECT_TRUE(std::all_of(S.begin() + 568, S.end(), [](int16_t V) { return V == 0; }));
	// The pulse ended inside the block, which still counts as data; silence is reported from the
	// next pull on.
	EXPECT_TRUE(Pulse->IsFinished());
	SynthPull(Pulse, 16, Status, Count);
	EXPECT_EQ(Status, SND_TOOL_SILENCE);
	SND_fn_vReleaseTool(Tool);

	SndFormat Stereo = SynthMono;
	Stereo.Channels = 2;
	EXPECT_EQ(CreateImpactPulseTool(&Tool, Stereo), -1);
}

TEST_F(SndSynthToolsTest, TheLowPassKeepsASteadyLevelAndDampsNyquist)
{
	const struct
	{
		const char* Name;
		std::vector<int16_t> Pattern;
		int32_t Low, High; // the settled output's range
	} Cases[] = {
		{"steady", {10000}, 9998, 10000},
		{"nyquist", {32767, -32767}, -40, 40},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		CTool* Tool = nullptr;
		ASSERT_EQ(CreateLowPassTool(&Tool, SynthMono), 0);
		auto* Filter = static_cast<CLowPassTool*>(Tool);
		// -1 marks a filter whose cutoff hasn't been set yet.
		EXPECT_EQ(Filter->GetCutoff(), -1.0f);
		Filter->SetCutoff(1000.0f);
		SynthPatternInput Input(C.Pattern);
		ASSERT_EQ(Filter->ConnectInput(&Input), 0);
		int32_t Status = 0;
		uint32_t Count = 0;
		// About 90 ms let the filter settle, so that its start doesn't count against the range.
		SynthPull(Filter, 4000, Status, Count);
		const std::vector<int16_t> Settled = SynthPull(Filter, 200, Status, Count);
		EXPECT_EQ(Status, SND_TOOL_DATA);
		ASSERT_EQ(Count, 200u);
		for (int16_t V : Settled)
			ASSERT_TRUE(V >= C.Low && V <= C.High) << V;
		SND_fn_vReleaseTool(Tool);
	}
	// Silence from the input passes as it is.
	CTool* Tool = nullptr;
	ASSERT_EQ(CreateLowPassTool(&Tool, SynthMono), 0);
	// No cutoff is set on this filter, and silence still passes through with its status and count.
	SynthPatternInput Quiet({0}, SND_TOOL_SILENCE);
	ASSERT_EQ(Tool->ConnectInput(&Quiet), 0);
	int32_t Status = 0;
	uint32_t Count = 0;
	SynthPull(Tool, 32, Status, Count);
	EXPECT_EQ(Status, SND_TOOL_SILENCE);
	EXPECT_EQ(Count, 32u);
	SND_fn_vReleaseTool(Tool);
}

TEST_F(SndSynthToolsTest, TheImpactBodyIsItsShapedNoisePlusItsPulse)
{
	CTool* Tool = nullptr;
	ASSERT_EQ(CreateImpactBodyTool(&Tool, SynthMono), 0);
	auto* Body = static_cast<CImpactBodyTool*>(Tool);
	int32_t Status = 0;
	uint32_t Count = 0;
	// No poles, or too quiet: nothing starts.
	const float Pass[1] = {1.0f};
	// The missing poles stop this trigger even though its level would do; the next one has poles
	// but is too quiet.
	Body->Trigger(0.5f, -20.0f, 200.0f, 1.0f, nullptr, 1);
	Body->Trigger(0.0005f, -20.0f, 200.0f, 1.0f, Pass, 1);
	EXPECT_TRUE(Body->IsFinished());
	SynthPull(Body, 64, Status, Count);
	EXPECT_TRUE(SndIsSilentStatus(Status));

	// Filters that pass their input and unity gain: the body is the noise and
	// the pulse summed, as the two tools give them on their own.
	SndNoiseSeed(77);
	Body->Trigger(0.5f, -20.0f, 200.0f, 1.0f, Pass, 1);
	EXPECT_FALSE(Body->IsFinished());
	const std::vector<int16_t> Heard = SynthPull(Body, 256, Status, Count);
	EXPECT_EQ(Status, SND_TOOL_DATA);
	ASSERT_EQ(Count, 256u);

	CTool *Noise = nullptr, *Pulse = nullptr;
	ASSERT_EQ(CreateNoiseTool(&Noise, SynthMono), 0);
	ASSERT_EQ(CreateImpactPulseTool(&Pulse, SynthMono), 0);
	SndNoiseSeed(77);
	static_cast<CNoiseTool*>(Noise)->Trigger(0.5f, -20.0f);
	static_cast<CImpactPulseTool*>(Pulse)->Trigger(0.5f, 200.0f);
	const std::vector<int16_t> N = SynthPull(Noise, 256, Status, Count);
	const std::vector<int16_t> P = SynthPull(Pulse, 256, Status, Count);
	int Differ = 0;
	for (size_t i = 0; i < 256; ++i)
	{
		const int32_t Sum = std::clamp(N[i] + P[i], -32768, 32767);
		// One step of difference is allowed because the two tools round their outputs separately,
		// while the body may round their sum just once.
		Differ += std::abs(Heard[i] - Sum) > 1;
	}
	EXPECT_EQ(Differ, 0);
	SND_fn_vReleaseTool(Noise);
	SND_fn_vReleaseTool(Pulse);
	SND_fn_vReleaseTool(Tool);
}

TEST_F(SndSynthToolsTest, TheGroupMixerGathersInputsByMaterialAndReusesFreedGroups)
{
	CTool* Tool = nullptr;
	ASSERT_EQ(CreateGroupMixerTool(&Tool, SynthMono), 0);
	auto* Groups = static_cast<CGroupMixerTool*>(Tool);
	const SndResonator Wood[2] = {{400.0f, 0.5f, -30.0f}, {900.0f, 0.25f, -40.0f}};
	const SndResonator Metal[1] = {{2500.0f, 0.8f, -5.0f}};
	// K2 and K3 describe the same resonators but are separate objects, and a group belongs to the
	// address of its set. So K3 counts as a new key below.
	const SndResonatorSet K1 = {Wood, 2}, K2 = {Metal, 1}, K3 = {Metal, 1};
	SynthPatternInput A({1000}), B({-1000}), C({500}), D({0});
	EXPECT_EQ(Groups->AddInput(&A, &K1), 1);
	EXPECT_EQ(Groups->AddInput(&B, &K1), 2);
	EXPECT_EQ(Groups->AddInput(&C, &K2), 3);
	EXPECT_EQ(Groups->GetGroupCount(), 2u);
	EXPECT_EQ(Groups->GetInputKey(3), &K2);

	// The third joins the first group; its old group is free and the next new key takes it.
	EXPECT_TRUE(Groups->MoveInput(3, 1.0f, &K1));
	EXPECT_EQ(Groups->GetInputKey(3), &K1);
	EXPECT_EQ(Groups->AddInput(&D, &K3), 4);
	// Still two: the group that the third input left was taken over, not added to.
	EXPECT_EQ(Groups->GetGroupCount(), 2u);
	EXPECT_EQ(Groups->GetInputKey(4), &K3);
	EXPECT_FALSE(Groups->MoveInput(99, 1.0f, &K1));

	// An input of another rate is refused.
	SynthPatternInput Fast({0});
	// Half the mixer's rate; the input is refused both with a key and through the plain
	// connection.
	Fast.m_Format.Rate = 22050;
	EXPECT_EQ(Groups->AddInput(&Fast, &K1), -1);
	EXPECT_EQ(Groups->ConnectInput(&Fast), -1);

	// The wood group now rings with the three inputs behind it.
	int32_t Status = 0;
	uint32_t Count = 0;
	// The first two inputs are opposite and cancel, and the fourth gives zeros, so what rings here
	// is the steady 500 of the moved third input.
	const std::vector<int16_t> Out = SynthPull(Groups, 512, Status, Count);
	EXPECT_EQ(Status, SND_TOOL_DATA);
	EXPECT_EQ(Count, 512u);
	EXPECT_TRUE(std::any_of(Out.begin(), Out.end(), [](int16_t V) { return V != 0; }));
	EXPECT_EQ(Groups->GetPosition(), -0x10000);
	SND_fn_vReleaseTool(Tool);
}
