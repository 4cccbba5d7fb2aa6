// The co-operative game's demo: both players' games play it at once over the
// network, each for its own player, who walks ahead from its start for five
// seconds and then stands while the level runs, for long enough to compare
// many hundred lock-step steps; then the program exits.
#pragma once

#include "DemoWriter.h"

namespace CoopDemo
{
	inline constexpr const TCHAR* FileName = TEXT("CoopWalk.dem");
	inline constexpr INT Frames = 700;
	inline constexpr INT WalkFrom = 60;
	inline constexpr INT WalkTo = 210;
}

TArray<BYTE> appBuildCoopDemo();
