/*
 * Keeps frame rate figures and prints them, along with a build line that switches itself off. Draw
 * is meant to run once per frame, since each call measures the time since the last one. The
 * average is kept up even while the display is off; the lowest and highest rates are not.
 */
#include "engine/Scene/FrameStats.h"

#include "engine/Canvas/UnCanvas.h"

#include <algorithm>
#include <cmath>

namespace
{
	const TCHAR* const BuildString = TEXT("1.05.157");

	// A rate from a count over seconds, 0 when there is no time, never past the int range.
	INT RateOf(DOUBLE Count, DOUBLE Seconds)
	{
		// The negated test also catches a NaN, which would pass a plain comparison with 0.
		if (!(Seconds > 0.0)) return 0;
		const DOUBLE Rate = Count / Seconds;
		if (!(Rate < 2147483647.0)) return 2147483647;
		return static_cast<INT>(Rate);
	}
}

// Rates are cut to whole numbers before they get here, so 29.9 arrives as 29 and shows yellow, not
// green.
FColor FFpsOverlay::RateColor(INT Fps)
{
	if (Fps > 29) return FColor(0, 255, 0, 255);
	if (Fps >= 25) return FColor(255, 255, 0, 255);
	return FColor(255, 0, 0, 255);
}

void FFpsOverlay::Draw(UCanvas* Canvas, INT Width, INT Height, DWORD Stamp, DOUBLE SecondsPerCycle, FSettings& Settings, std::vector<FLine>* Printed)
{
	// Unsigned arithmetic: a counter that wrapped still gives the cycles between.
	const DWORD Delta = Stamp - LastStamp;
	LastStamp = Stamp;
	const FLOAT ScaleX = Width > 0 ? 640.f / static_cast<FLOAT>(Width) : 1.f;
	const FLOAT ScaleY = Height > 0 ? 480.f / static_cast<FLOAT>(Height) : 1.f;
	const DOUBLE Seconds = static_cast<DOUBLE>(Delta) * SecondsPerCycle;

	++FrameCount;
	TimeSum += static_cast<FLOAT>(Seconds);
	// The lowest and highest rates restart with each averaging block. When shown, this frame's
	// rate then sets both, so the reset values are never printed.
	if (FrameCount >= AVERAGE_FRAMES)
	{
		AverageFps = RateOf(AVERAGE_FRAMES, TimeSum);
		FrameCount = 0;
		TimeSum = 0.f;
		MinFps = 2147483647;
		MaxFps = 0;
	}

	auto Print = [&](UFont* Font, const FString& Text, const FColor& Color, INT X, INT Y, UBOOL RightAligned) {
		// Without a canvas or font the width stays 0, and the line is still recorded at the
		// unshifted position.
		INT XL = 0, YL = 0;
		if (Canvas && Font) Canvas->MeasureWrapped(Font, XL, YL, *Text);
		const INT At = RightAligned ? X - XL : X;
		if (Canvas && Font)
		{
			Canvas->PenColor = Color;
			Canvas->PenX = static_cast<FLOAT>(At);
			Canvas->PenY = static_cast<FLOAT>(Y);
			Canvas->PrintWrapped(Font, 0, *Text);
		}
		if (Printed) Printed->push_back({Text, Color, At, Y});
	};

	if (Settings.ShowFps)
	{
		const INT Fps = RateOf(1.0, Seconds);
		MinFps = std::min(MinFps, Fps);
		MaxFps = std::max(MaxFps, Fps);
		const FColor Color = RateColor(Fps);
		const INT Right = static_cast<INT>(static_cast<FLOAT>(Width - 16) * ScaleX);
		Print(Settings.StatsFont, FString::Printf(TEXT("%i FPS"), Fps), Color, Right, static_cast<INT>(ScaleY * 96.f), 1);
		Print(Settings.StatsFont, FString::Printf(TEXT("%i FPS"), AverageFps), Color, Right, static_cast<INT>(ScaleY * 115.f), 1);
		Print(Settings.StatsFont, FString::Printf(TEXT("[%i - %i]"), MinFps, MaxFps), Color, Right, static_cast<INT>(ScaleY * 134.f), 1);
	}
	if (Settings.ShowBuild)
	{
		// The line shows for BUILD_LINE_FRAMES calls; the next call prints nothing, clears the
		// counter and turns the setting off.
		const INT Before = BuildLineFrames++;
		if (Before >= BUILD_LINE_FRAMES)
		{
			BuildLineFrames = 0;
			Settings.ShowBuild = 0;
		}
		else
			Print(Settings.DefaultFont, FString::Printf(TEXT("Current Build: %s"), BuildString), FColor(255, 255, 255, 255), 0, 0, 0);
	}
	if (Canvas) Canvas->Flush();
}
