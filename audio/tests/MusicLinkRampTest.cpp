// The surround rigs' music link rises over the fade-in time, falls over the
// fade-out time, and a ramp without a duration ends at the next request.
#include "audio/MusicLinkRamp.h"

#include <gtest/gtest.h>

TEST(MusicLinkRamp, RisesAndFallsOverTheFadeTimesAndFollowsTheTargetBetween)
{
	FMusicLinkRamp Ramp;
	FLOAT Value = -0.5f;
	Ramp.Request(Value, 0.8f, 1, 10.0, 2.f, 4.f);
	EXPECT_EQ(Value, 0.f) << "a rise starts from no less than 0";
	EXPECT_TRUE(Ramp.IsRunning());
	Ramp.Request(Value, 0.8f, 1, 11.0, 2.f, 4.f);
	EXPECT_FLOAT_EQ(Value, 0.5f);
	Ramp.Request(Value, 0.8f, 1, 12.0, 2.f, 4.f);
	EXPECT_FLOAT_EQ(Value, 0.8f) << "the rise ends at its target";
	EXPECT_FALSE(Ramp.IsRunning());
	Ramp.Request(Value, 0.3f, 1, 12.5, 2.f, 4.f);
	EXPECT_FLOAT_EQ(Value, 0.3f) << "with no ramp running the value is the target";

	Value = 1.4f;
	Ramp.Request(Value, 0.f, 0, 13.0, 2.f, 4.f);
	EXPECT_EQ(Value, 1.f) << "a fall starts from no more than 1";
	Ramp.Request(Value, 0.f, 0, 15.0, 2.f, 4.f);
	EXPECT_FLOAT_EQ(Value, 0.5f);
	Ramp.Request(Value, 0.f, 0, 18.0, 2.f, 4.f);
	EXPECT_EQ(Value, 0.f);
	EXPECT_FALSE(Ramp.IsRunning());
}

TEST(MusicLinkRamp, ARampWithoutADurationEndsAtTheNextRequest)
{
	const struct
	{
		const char* Name;
		UBOOL On;
		FLOAT Start, Target, End;
	} Cases[] = {{"rise", 1, 0.f, 0.6f, 0.6f}, {"fall", 0, 0.9f, 0.6f, 0.f}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FMusicLinkRamp Ramp;
		FLOAT Value = C.Start;
		// A fall needs the link on first.
		if (!C.On) Ramp.Request(Value, C.Start, 1, 0.0, 0.f, 0.f), Ramp.Request(Value, C.Start, 1, 0.0, 0.f, 0.f);
		Value = C.Start;
		Ramp.Request(Value, C.Target, C.On, 1.0, 0.f, 0.f);
		EXPECT_TRUE(Ramp.IsRunning());
		Ramp.Request(Value, C.Target, C.On, 1.0, 0.f, 0.f);
		EXPECT_FALSE(Ramp.IsRunning());
		EXPECT_EQ(Value, C.End);
	}
}
