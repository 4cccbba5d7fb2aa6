// The facial expression on its two channels: played at the emotion's
// intensity over its blend time from the head up, kept running when only the intensity
// changes, refused for a channel outside the two, a missing name or a body
// without a skeleton, and stopped one channel at a time.
#include "PawnAnimFixture.h"

#include "game/Pawns/PawnAnimChannels.h"

#include <gtest/gtest.h>

namespace
{
	// Each test gets a freshly built pawn with an idle and two expression sequences, calls its
	// emotion methods directly and reads the outcome back from the skeletal instance. No time
	// passes between a call and its checks, so fades are seen at their starting values. Channels()
	// wraps the rig's current instance anew on each call and holds no state of its own.
	class PawnEmotionAnimsTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Rig.Build(AEPawn::StaticClass(), {{TEXT("Idle"), 10, 10.f}, {TEXT("Frown"), 10, 10.f}, {TEXT("Smile"), 10, 10.f}});
		}
		FPawnAnimChannels Channels() const { return FPawnAnimChannels(Rig.Inst); }
		pawntest::FPawnRig Rig;
	};

	TEST_F(PawnEmotionAnimsTest, EachEmotionChannelPlaysItsExpressionAtItsIntensity)
	{
		// The rows share one pawn and run in order, so the third replaces the Frown that the first
		// left on channel 0. Refused rows carry -1 in Shown because they leave the loop before it
		// is used as an index.
		const struct { const char* Name; INT Channel; const TCHAR* Anim; FLOAT Intensity; UBOOL bPlays; INT Shown; FLOAT Target; } Cases[] = {
			{"the first channel", 0, TEXT("Frown"), 0.75f, 1, PAC_EmotionA, 0.75f},
			{"the second channel", 1, TEXT("Smile"), 0.5f, 1, PAC_EmotionB, 0.5f},
			{"an intensity past full is full", 0, TEXT("Smile"), 3.f, 1, PAC_EmotionA, 1.f},
			{"a channel of none of the two", 2, TEXT("Frown"), 1.f, 0, -1, 0.f},
			{"a negative channel", -1, TEXT("Frown"), 1.f, 0, -1, 0.f},
			{"no name", 0, nullptr, 1.f, 0, -1, 0.f},
		};
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			const FName Anim = Case.Anim ? FName(Case.Anim) : FName(NAME_None);
			EXPECT_EQ(Rig.Pawn->PlayEmotionAnim(Anim, Case.Intensity, 0.4f, Case.Channel), Case.bPlays);
			if (!Case.bPlays) continue;
			EXPECT_EQ(Channels().Sequence(Case.Shown), Anim);
			EXPECT_FLOAT_EQ(Channels().FadeTarget(Case.Shown), Case.Target);
			// Nothing ticks after the call, so the whole 0.4 is still left.
			EXPECT_FLOAT_EQ(Channels().FadeLeft(Case.Shown), 0.4f);
			EXPECT_EQ(Rig.Inst->Channels(Case.Shown).StartBone, Rig.Mesh->FindBone(FName(TEXT("B Head")))) << "the face, not the body";
		}
		EXPECT_EQ(Channels().Sequence(PAC_Base), FName(NAME_None)) << "the body's channels are left alone";
	}

	TEST_F(PawnEmotionAnimsTest, ANewIntensityKeepsTheExpressionRunningAndAStopClearsOneChannel)
	{
		ASSERT_TRUE(Rig.Pawn->PlayEmotionAnim(FName(TEXT("Frown")), 1.f, 0.f, 0));
		ASSERT_TRUE(Rig.Pawn->PlayEmotionAnim(FName(TEXT("Smile")), 1.f, 0.f, 1));
		// Moved off the start so that a restart of the sequence would show.
		Rig.Inst->Channels(PAC_EmotionA).AnimFrame = 0.5f;
		ASSERT_TRUE(Rig.Pawn->PlayEmotionAnim(FName(TEXT("Frown")), 0.25f, 0.2f, 0));
		EXPECT_FLOAT_EQ(Rig.Inst->Channels(PAC_EmotionA).AnimFrame, 0.5f) << "not started over";
		EXPECT_FLOAT_EQ(Channels().FadeTarget(PAC_EmotionA), 0.25f);

		// The alpha must read 0 at once, without a tick.
		Rig.Pawn->StopEmotionAnim(0);
		EXPECT_FLOAT_EQ(Channels().Alpha(PAC_EmotionA), 0.f);
		EXPECT_EQ(Channels().Sequence(PAC_EmotionB), FName(TEXT("Smile"))) << "the other channel keeps its expression";
		EXPECT_FLOAT_EQ(Channels().Alpha(PAC_EmotionB), 1.f);
		// 5 names neither emotion channel, so the second expression must survive the call.
		Rig.Pawn->StopEmotionAnim(5);
		EXPECT_FLOAT_EQ(Channels().Alpha(PAC_EmotionB), 1.f);
	}

	TEST_F(PawnEmotionAnimsTest, ABodyWithoutASkeletonShowsNoExpression)
	{
		Rig.Pawn->MeshInstance = nullptr;
		EXPECT_FALSE(Rig.Pawn->PlayEmotionAnim(FName(TEXT("Frown")), 1.f, 0.1f, 0));
		// Has no expectation of its own: it passes by returning without an instance to work on.
		Rig.Pawn->StopEmotionAnim(0);
	}
}
