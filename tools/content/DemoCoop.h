// The co-operative game's demo: both players' games play it at once over the
// network, each player standing at its start while the level runs, for long
// enough to compare many hundred lock-step steps, then the program exits.
#pragma once

#include "DemoWriter.h"

namespace CoopDemo
{
	inline constexpr const TCHAR* FileName = TEXT("CoopStand.dem");
	inline constexpr INT Frames = 700;
}

TArray<BYTE> appBuildCoopDemo();
