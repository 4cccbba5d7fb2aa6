// The progress bars' pixels: laid out on 640 x 480, scaled to the viewport,
// and never wider than the full bar whatever fraction a step hands in.
#include "engine/Session/ProgressBars.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ProgressBars, BarsScaleToTheViewportAndStayWithinTheirWidth)
{
	const struct { const char* What; FProgressBarLayout Bar; FLOAT Fraction; INT VX, VY; FProgressBarRect Want; } Cases[] = {
		{"load bar, half, 640x480", MAP_LOAD_BAR, 0.5f, 640, 480, {56, 355, 129, 4}},
		{"load bar, full, 1280x960", MAP_LOAD_BAR, 1.0f, 1280, 960, {112, 710, 518, 8}},
		{"save bar, full, 640x480", SAVE_LOAD_BAR, 1.0f, 640, 480, {215, 224, 211, 4}},
		{"save bar, empty", SAVE_LOAD_BAR, 0.0f, 640, 480, {215, 224, 0, 4}},
		{"past the end is the full bar", MAP_LOAD_BAR, 7.0f, 640, 480, {56, 355, 259, 4}},
		{"below zero is empty", MAP_LOAD_BAR, -1.0f, 640, 480, {56, 355, 0, 4}},
		{"not a number is empty", MAP_LOAD_BAR, std::numeric_limits<FLOAT>::quiet_NaN(), 640, 480, {56, 355, 0, 4}},
		{"no viewport size", MAP_LOAD_BAR, 1.0f, 0, 0, {0, 0, 0, 0}},
	};
	for (const auto& C : Cases)
	{
		const FProgressBarRect R = appProgressBarRect(C.Bar, C.Fraction, C.VX, C.VY);
		EXPECT_EQ(C.Want.X, R.X) << C.What;
		EXPECT_EQ(C.Want.Y, R.Y) << C.What;
		EXPECT_EQ(C.Want.Width, R.Width) << C.What;
		EXPECT_EQ(C.Want.Height, R.Height) << C.What;
	}
}
