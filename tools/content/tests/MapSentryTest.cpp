// The first map's sentry as the game meets it: the map written with its
// navigation mesh and read back, the sentry's controller, pattern and walking
// physics run frame by frame. It walks from one post to the other and back,
// and a noise sends it off to look, then back to its posts.
#include "FirstMapPlay.h"
#include "MapSentry.h"

#include "ai/Events/AIEvent.h"
#include "patterns/Sentry/SentryPattern.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
	using namespace FirstMap;
	using firstmapplay::FLoadedMap;

	class FirstMapSentryTest : public firstmapplay::FirstMapPlayTest
	{
	protected:
		// The loaded map, played with the sentry in place of the room B guard.
		FLoadedMap LoadSentry()
		{
			FLoadedMap Map = Load();
			if (!Map.Level) return Map;
			ASentryPattern* Sentry = firstmapplay::FindActor<ASentryPattern>(Map.Level);
			AEAIController* Mind = Sentry ? Cast<AEAIController>(Sentry->Owner) : nullptr;
			AEAIPawn* Body = Mind ? Cast<AEAIPawn>(Mind->Pawn) : nullptr;
			Map.Pattern = Body ? Sentry : nullptr;
			if (!Map.Pattern) return Map;
			Map.Mind = Mind;
			Map.Npc = Body;
			ALevelInfo* Info = Map.Level->GetLevelInfo();
			Body->PhysicsVolume = Info->GetDefaultPhysicsVolume();
			Body->Region = Map.Level->Model->PointRegion(Info, Body->Location);
			Body->SetPhysics(PM_Walking);
			return Map;
		}

		static FLOAT FlatDistance(const FVector& A, const FVector& B) { return FVector(A.X - B.X, A.Y - B.Y, 0.f).Size(); }
	};
}

TEST_F(FirstMapSentryTest, TheSentryWalksBetweenItsPostsAndANoiseSwitchesItToALook)
{
	FLoadedMap Map = LoadSentry();
	ASSERT_NE(nullptr, Map.Pattern) << "the map holds the sentry's pattern, owned by its controller";
	ASentryPattern* Sentry = static_cast<ASentryPattern*>(Map.Pattern);
	EXPECT_TRUE(Sentry->PostA.Equals(SentryPostA, 0.5f)) << "its posts come back from the file";
	EXPECT_TRUE(Sentry->PostB.Equals(SentryPostB, 0.5f));

	// Its first step is to post A, where it stands; then out to post B and back to post A, each leg coming within reach of its post.
	FLOAT NearestB = 1e10f, NearestAAfterB = 1e10f;
	INT Frames = 0;
	for (; Frames < 1800 && Sentry->LegsWalked < 3; ++Frames)
	{
		Map.Step();
		if (Sentry->LegsWalked == 1) NearestB = std::min(NearestB, FlatDistance(Map.Npc->Location, SentryPostB));
		if (Sentry->LegsWalked == 2) NearestAAfterB = std::min(NearestAAfterB, FlatDistance(Map.Npc->Location, SentryPostA));
	}
	ASSERT_GE(Sentry->LegsWalked, 3) << "walked only " << Sentry->LegsWalked << " legs in " << Frames << " frames";
	EXPECT_LT(NearestB, 64.f) << "it reached post B";
	EXPECT_LT(NearestAAfterB, 64.f) << "and came back to post A";
	EXPECT_EQ(FName(TEXT("s_Default")), Sentry->BranchState);

	// A noise in the room's middle: the branch switches to the look, and the sentry walks there.
	const FVector Noise(-100.f, 0.f, RoomAFloor + 84.f);
	FAIEvent Heard;
	Heard.Code = AIEVENT_Suspicious;
	Heard.Location = Noise;
	Map.Manager->SendAIEvent(Map.Mind, Heard);
	Map.Step();
	Map.Step();
	EXPECT_EQ(ASentryPattern::LookState(), Sentry->BranchState) << "the event switched the branch";
	const INT LegsBefore = Sentry->LegsWalked;
	FLOAT NearestNoise = 1e10f;
	for (INT i = 0; i < 900 && Sentry->LooksTaken == 0; ++i)
	{
		Map.Step();
		NearestNoise = std::min(NearestNoise, FlatDistance(Map.Npc->Location, Noise));
	}
	EXPECT_EQ(1, Sentry->LooksTaken);
	EXPECT_LT(NearestNoise, 64.f) << "it went to look where the noise was";
	EXPECT_EQ(LegsBefore, Sentry->LegsWalked) << "no post was walked to while it looked";
	// Done looking, it takes up its posts again.
	Map.Step();
	Map.Step();
	EXPECT_EQ(FName(TEXT("s_Default")), Sentry->BranchState);
	EXPECT_EQ(-1, Sentry->CurrentSerial);
}

// Two loads play the same frames to the same places.
TEST_F(FirstMapSentryTest, TheSentrysWalkIsTheSameOnEveryLoad)
{
	FVector Ends[2];
	for (FVector& End : Ends)
	{
		FLoadedMap Map = LoadSentry();
		ASSERT_NE(nullptr, Map.Pattern);
		for (INT i = 0; i < 600; ++i) Map.Step();
		End = Map.Npc->Location;
	}
	EXPECT_EQ(Ends[0].X, Ends[1].X);
	EXPECT_EQ(Ends[0].Y, Ends[1].Y);
	EXPECT_EQ(Ends[0].Z, Ends[1].Z);
}
