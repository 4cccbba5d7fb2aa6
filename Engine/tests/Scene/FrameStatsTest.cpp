// The frame statistics overlay with a hand-stepped time-stamp counter: the
// rate colours at their edges, the ten-frame average, a counter that wraps,
// a frame of no time, and the build line's limited life.
#include "engine/Scene/FrameStats.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	// One cycle a microsecond: a delta of 1,000,000 cycles is one second.
	constexpr DOUBLE SecondsPerCycle = 1e-6;
}

TEST(FpsOverlay, RateColoursChangeAt25And30)
{
	const struct
	{
		INT Fps;
		FColor Colour;
	} Cases[] = {
		{24, FColor(255, 0, 0)}, {25, FColor(255, 255, 0)}, {29, FColor(255, 255, 0)}, {30, FColor(0, 255, 0)}, {0, FColor(255, 0, 0)},
	};
	for (const auto& C : Cases) EXPECT_EQ(C.Colour, FFpsOverlay::RateColor(C.Fps)) << C.Fps;
}

TEST(FpsOverlay, TheAverageChangesEveryTenthFrameAndTheLinesSitAtTheRightEdge)
{
	FFpsOverlay Overlay;
	FFpsOverlay::FSettings Settings;
	Settings.ShowFps = 1;
	std::vector<FFpsOverlay::FLine> Lines;
	DWORD Stamp = 0;
	// Nine frames of 20 ms: 50 frames a second each, no average yet.
	for (INT i = 0; i < 9; ++i)
	{
		Lines.clear();
		Overlay.Draw(nullptr, 640, 480, Stamp += 20000, SecondsPerCycle, Settings, &Lines);
		EXPECT_EQ(0, Overlay.AverageFps) << i;
	}
	ASSERT_EQ(3u, Lines.size());
	EXPECT_EQ("50 FPS", enginetest::Narrow(Lines[0].Text));
	EXPECT_EQ("0 FPS", enginetest::Narrow(Lines[1].Text));
	EXPECT_EQ("[50 - 50]", enginetest::Narrow(Lines[2].Text));
	EXPECT_EQ(624, Lines[0].X);
	EXPECT_EQ((std::vector<INT>{96, 115, 134}), (std::vector<INT>{Lines[0].Y, Lines[1].Y, Lines[2].Y}));
	// The tenth, at 40 ms: ten frames in 0.22 s make 45 a second.
	Lines.clear();
	Overlay.Draw(nullptr, 640, 480, Stamp += 40000, SecondsPerCycle, Settings, &Lines);
	EXPECT_EQ(45, Overlay.AverageFps);
	EXPECT_EQ("25 FPS", enginetest::Narrow(Lines[0].Text));
	EXPECT_EQ(FColor(255, 255, 0), Lines[0].Color);
	EXPECT_EQ("[25 - 25]", enginetest::Narrow(Lines[2].Text)) << "the extremes start again with the new average";
	// On half the screen the layout keeps its place in 640 x 480 terms.
	Lines.clear();
	Overlay.Draw(nullptr, 320, 240, Stamp += 20000, SecondsPerCycle, Settings, &Lines);
	EXPECT_EQ(608, Lines[0].X);
	EXPECT_EQ(192, Lines[0].Y);
}

TEST(FpsOverlay, AWrappedCounterOrAFrameOfNoTimeGiveSaneRates)
{
	FFpsOverlay Overlay;
	FFpsOverlay::FSettings Settings;
	Settings.ShowFps = 1;
	std::vector<FFpsOverlay::FLine> Lines;
	Overlay.LastStamp = 0xFFFFFFFFu - 9999u;
	Overlay.Draw(nullptr, 640, 480, 10000u, SecondsPerCycle, Settings, &Lines);
	EXPECT_EQ("50 FPS", enginetest::Narrow(Lines[0].Text)) << "20,000 cycles across the wrap";
	Lines.clear();
	Overlay.Draw(nullptr, 640, 480, 10000u, SecondsPerCycle, Settings, &Lines);
	EXPECT_EQ("0 FPS", enginetest::Narrow(Lines[0].Text)) << "no time between two calls is no rate, not a division by zero";
	Lines.clear();
	Overlay.Draw(nullptr, 0, 0, 10001u, 0.0, Settings, &Lines);
	EXPECT_EQ(3u, Lines.size()) << "a viewport of no size still prints";
}

TEST(FpsOverlay, TheBuildLineShowsFor500FramesThenClearsItsFlag)
{
	FFpsOverlay Overlay;
	FFpsOverlay::FSettings Settings;
	Settings.ShowBuild = 1;
	INT Shown = 0;
	for (INT i = 0; i < 600 && Settings.ShowBuild; ++i)
	{
		std::vector<FFpsOverlay::FLine> Lines;
		Overlay.Draw(nullptr, 640, 480, static_cast<DWORD>(i) * 1000u, SecondsPerCycle, Settings, &Lines);
		if (!Lines.empty())
		{
			EXPECT_EQ("Current Build: 1.05.157", enginetest::Narrow(Lines[0].Text));
			++Shown;
		}
	}
	EXPECT_EQ(500, Shown);
	EXPECT_FALSE(Settings.ShowBuild);
	EXPECT_EQ(0, Overlay.BuildLineFrames);
}
