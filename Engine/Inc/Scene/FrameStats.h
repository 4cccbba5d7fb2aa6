// The frame statistics overlay: after a camera view is drawn it measures the
// frame time from the time-stamp counter, keeps a ten-frame average and the
// lowest and highest instant rate, and prints them at the right edge of the
// screen when asked; it also shows the build line for a number of frames.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Color.h"

#include <vector>

class UCanvas;
class UFont;

class FFpsOverlay
{
public:
	enum
	{
		AVERAGE_FRAMES = 10,
		BUILD_LINE_FRAMES = 500,
	};

	// What the engine asks of a call; ShowBuild clears itself once the build line has been shown long enough.
	struct FSettings
	{
		UBOOL ShowFps = 0;
		UBOOL ShowBuild = 0;
		UFont* StatsFont = nullptr;
		UFont* DefaultFont = nullptr;
	};

	// One printed line, where and in which colour (the canvas, when given, draws it).
	struct FLine
	{
		FString Text;
		FColor Color;
		INT X = 0, Y = 0;
	};

	// Stamp is the time-stamp counter's low 32 bits now; a counter that wrapped since the last call still gives the time between.
	void Draw(UCanvas* Canvas, INT Width, INT Height, DWORD Stamp, DOUBLE SecondsPerCycle, FSettings& Settings, std::vector<FLine>* Printed = nullptr);

	// Green above 29 frames a second, yellow from 25 to 29, red below.
	static FColor RateColor(INT Fps);

	DWORD LastStamp = 0;
	INT FrameCount = 0;
	FLOAT TimeSum = 0.f;
	INT AverageFps = 0;
	INT MinFps = 2147483647;
	INT MaxFps = 0;
	INT BuildLineFrames = 0;
};
