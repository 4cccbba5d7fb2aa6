// The synth voice: excitations routed into groups by their material's
// resonators, impact levels from the contact speed, the rolling filter's
// cutoff, and the voice's end once nothing sounds.
#include "CGrainPlayerTool.h"
#include "CGroupMixerTool.h"
#include "CImpactBodyTool.h"
#include "CImpactPulseTool.h"
#include "CLowPassTool.h"
#include "CSynthVoice.h"
#include "SndSynthFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
struct VoiceDeleter
{
	// ReleaseSynthVoice takes the address of a CVoice pointer, so it is given a local one. The
	// CSynthVoice pointer that unique_ptr holds converts to its CVoice base on the way in.
	void operator()(CVoice* V) const
	{
		CVoice* Held = V;
		ReleaseSynthVoice(&Held);
	}
};
using VoicePtr = std::unique_ptr<CSynthVoice, VoiceDeleter>;

class SndSynthVoiceTest : public SndSynthTest
{
protected:
	// An ASSERT cannot be used in a function that returns a value, so a failed creation is only
	// recorded here. V then stays null unless the call set it, which is why tests check the
	// returned pointer before using it.
	VoicePtr Make(SndResource* R)
	{
		CVoice* V = nullptr;
		EXPECT_EQ(CreateSynthVoice(&V, Output, R, &Params), 0);
		return VoicePtr(static_cast<CSynthVoice*>(V));
	}
	// The largest magnitude a tool gives over Frames mono frames.
	static int Peak(CTool* Tool, uint32_t Frames)
	{
		std::vector<int16_t> Out(Frames);
		uint32_t Count = 0;
		Tool->Process({Frames, Out.data()}, Count, nullptr);
		int Most = 0;
		// Only the Count frames reported are looked at, so a tool that gives nothing has a peak of
		// 0. Working in int matters for -32768, whose magnitude does not fit an int16_t.
		for (uint32_t i = 0; i < Count; ++i)
			Most = std::max(Most, std::abs(static_cast<int>(Out[i])));
		return Most;
	}
};
} // namespace

TEST_F(SndSynthVoiceTest, AnImpactRingsAtTheSquareRootOfItsAmplitudeTimesItsShareOfTheMaximumSpeed)
{
	// Level is the root of Amplitude times Speed / MaximumSpeed, with that share held to 1. A
	// quarter of the maximum speed gives sqrt(0.25) = 0.5; amplitude 0.25 at twice the maximum
	// gives sqrt(0.25 × 1) = 0.5, where an unlimited share would give about 0.71. The root of
	// 0.0000004 is about 0.0006.
	const struct
	{
		float Amplitude, Speed;
		double Level; // of full scale; 0: the pulse stays silent
	} Cases[] = {
		{1.f, MaximumSpeed, 1.0},
		{1.f, MaximumSpeed / 4, 0.5},
		{0.25f, 2 * MaximumSpeed, 0.5}, // faster than the maximum counts as the maximum
		{0.0000004f, MaximumSpeed, 0.0}, // its root is below the pulse's least amplitude
		{-1.f, MaximumSpeed, 0.0},
		{1.f, std::nanf(""), 0.0},
	};
	for (const auto& C : Cases)
	{
		VoicePtr V = Make(Plain_);
		ASSERT_TRUE(V);
		// Starting succeeds for the silent rows too: a level of 0 shows in the pulse being
		// finished before anything is pulled, not in the return value.
		ASSERT_EQ(V->StartImpact(Impact(1, C.Amplitude, C.Speed).data()), 1) << C.Amplitude;
		CImpactPulseTool* Pulse = V->GetImpactPulse();
		ASSERT_NE(Pulse, nullptr);
		EXPECT_EQ(Pulse->IsFinished() != 0, C.Level == 0.0) << C.Amplitude << " " << C.Speed;
		// The peak comes a quarter period in: well inside 200 frames at 22050 Hz and 100 Hz.
		EXPECT_NEAR(Peak(Pulse, 200) / 32768.0, C.Level, 0.01) << C.Amplitude << " " << C.Speed;
	}
}

TEST_F(SndSynthVoiceTest, AnImpactNeedsAMaterialAndAPositivePeriodAndLeavesTheVoiceUsable)
{
	VoicePtr V = Make(Plain_);
	ASSERT_TRUE(V);
	EXPECT_EQ(V->StartImpact(Impact(7, 1.f, MaximumSpeed).data()), 0) << "no material of that key and none for any key";
	EXPECT_EQ(V->StartImpact(Impact(1, 1.f, MaximumSpeed, 99).data()), 0) << "unknown texture: no period";
	// Both refusals must come before a pulse is made, or one would be left on the voice here.
	EXPECT_EQ(V->GetImpactPulse(), nullptr);
	EXPECT_EQ(V->StartImpact(Impact(1, 1.f, MaximumSpeed).data()), 1);
	EXPECT_EQ(V->GetImpactBody(), nullptr) << "this synth has no impact body";
	EXPECT_FALSE(V->IsExcitationPlaying(SND_EXCITATION_IMPACT)) << "an impact plays only with its body";
}

TEST_F(SndSynthVoiceTest, MaterialsOfOneResonatorSetShareAGroupAndAnotherSetOpensASecond)
{
	VoicePtr V = Make(Contact_);
	ASSERT_TRUE(V);
	// The two set checks are preconditions on the fixture's materials: the group counts below mean
	// something only if 1 and 2 share a set and 3 has another.
	ASSERT_EQ(SetOf(Contact_, 1), SetOf(Contact_, 2));
	ASSERT_NE(SetOf(Contact_, 1), SetOf(Contact_, 3));
	ASSERT_EQ(V->StartImpact(Impact(1, 1.f, MaximumSpeed).data()), 1);
	CGroupMixerTool* Groups = V->GetGroupMixer();
	EXPECT_EQ(Groups->GetGroupCount(), 1u);
	// The second impact moves the voice's impact input to material 2. Its set already has a group,
	// so the count stays at 1.
	ASSERT_EQ(V->StartImpact(Impact(2, 1.f, MaximumSpeed).data()), 1);
	EXPECT_EQ(Groups->GetGroupCount(), 1u);
	EXPECT_EQ(Groups->GetInputKey(V->GetImpactInput()), SetOf(Contact_, 2));
	ASSERT_EQ(V->StartRolling(Rolling(3, 1.f).data()), 1);
	EXPECT_EQ(Groups->GetGroupCount(), 2u);
	EXPECT_EQ(Groups->GetInputKey(V->GetContactInput(SND_EXCITATION_ROLLING)), SetOf(Contact_, 3));
	// A key of its own is missing: the material for any key takes it.
	ASSERT_EQ(V->StartImpact(Impact(42, 1.f, MaximumSpeed).data()), 1);
	EXPECT_EQ(Groups->GetInputKey(V->GetImpactInput()), SetOf(Contact_, -1));
}

TEST_F(SndSynthVoiceTest, TheRollingFilterOpensWithTheContactSpeedUpToHalfTheOutputRate)
{
	// The Contact_ rows fit a straight line from 200 at rest to 4000 at the maximum speed: half
	// the speed gives 200 + 0.5 × 3800 = 2100, and twice the speed stays at 4000. The Bright_ row
	// meets the upper limit instead.
	const struct
	{
		SndResource* Resource;
		float Speed;
		float Cutoff;
	} Cases[] = {
		{Contact_, 0.f, 200.f},
		{Contact_, MaximumSpeed / 2, 2100.f},
		{Contact_, 2 * MaximumSpeed, 4000.f},
		{Bright_, MaximumSpeed, 22050.f},
	};
	for (const auto& C : Cases)
	{
		VoicePtr V = Make(C.Resource);
		ASSERT_TRUE(V);
		ASSERT_EQ(V->StartRolling(Rolling(1, C.Speed).data()), 1) << C.Speed;
		ASSERT_NE(V->GetLowPass(), nullptr);
		EXPECT_FLOAT_EQ(V->GetLowPass()->GetCutoff(), C.Cutoff) << C.Speed;
		EXPECT_EQ(V->GetContactInput(SND_EXCITATION_ROLLING) >= 0, true);
	}
	VoicePtr Unfiltered = Make(Plain_);
	ASSERT_EQ(Unfiltered->StartRolling(Rolling(1, 1.f).data()), 1);
	EXPECT_EQ(Unfiltered->GetLowPass(), nullptr) << "the player goes straight into its group";
}

TEST_F(SndSynthVoiceTest, StoppingRollingLeavesScrapingPlaying)
{
	VoicePtr V = Make(Contact_);
	ASSERT_TRUE(V);
	ASSERT_EQ(V->StartRolling(Rolling(1, 5.f).data()), 1);
	ASSERT_EQ(V->StartScraping(Scraping(3, 5.f).data()), 1);
	EXPECT_TRUE(V->IsExcitationPlaying(SND_EXCITATION_ROLLING));
	EXPECT_EQ(V->GetExcitationPosition(SND_EXCITATION_SCRAPING), 0) << "a playing grain player answers 0";
	V->StopExcitation(SND_EXCITATION_ROLLING);
	EXPECT_FALSE(V->IsExcitationPlaying(SND_EXCITATION_ROLLING));
	EXPECT_TRUE(V->IsExcitationPlaying(SND_EXCITATION_SCRAPING));
	// A stopped excitation answers the unknown value rather than 0, since 0 is what a playing one
	// answers.
	EXPECT_EQ(V->GetExcitationPosition(SND_EXCITATION_ROLLING), SND_C_REAL_UNKNOWN);
	EXPECT_FALSE(V->IsFinished());
	EXPECT_EQ(V->UpdateScraping(Scraping(3, 2.f).data()), 1);
	// The same parameters are sent again: an update that changes nothing has to answer 1 as well.
	EXPECT_EQ(V->UpdateScraping(Scraping(3, 2.f).data()), 1);
	// Rolling was stopped above, yet its update is still accepted, and key 99 falls back on
	// another material.
	EXPECT_EQ(V->UpdateRolling(Rolling(99, 2.f).data()), 1) << "the material for any key";
	EXPECT_EQ(V->GetExcitationPosition(SND_EXCITATION_IMPACT), SND_C_REAL_UNKNOWN) << "no impact pulse yet";
}

TEST_F(SndSynthVoiceTest, TheVoiceFinishesOnceItsImpactAndItsResonatorsHaveDiedAway)
{
	VoicePtr V = Make(Contact_);
	ASSERT_TRUE(V);
	ASSERT_EQ(V->StartImpact(Impact(1, 1.f, MaximumSpeed).data()), 1);
	EXPECT_TRUE(V->IsExcitationPlaying(SND_EXCITATION_IMPACT));
	std::vector<int16_t> Out(2 * 1024);
	uint32_t Count = 0;
	int Loudest = 0;
	// The limit keeps a voice that never ends from hanging the test: 4 × 44 blocks of 1024 frames
	// are 180224 frames, a little over four seconds at 44100 Hz.
	for (int Block = 0; Block < 4 * 44 && !V->IsFinished(); ++Block)
	{
		ASSERT_GE(V->GetOutput()->Process({1024, Out.data()}, Count, nullptr), 0);
		// The whole buffer is scanned, whatever Count says. Samples left from an earlier block
		// cannot raise a maximum that already includes them, and the buffer starts as zeros.
		for (int16_t S : Out)
			Loudest = std::max(Loudest, std::abs(static_cast<int>(S)));
	}
	// Without this check a voice that finished at once, having given no sound, would pass.
	EXPECT_GT(Loudest, 1000) << "the impact was heard";
	EXPECT_TRUE(V->IsFinished()) << "within four seconds";
	EXPECT_FALSE(V->IsExcitationPlaying(SND_EXCITATION_IMPACT));
}
