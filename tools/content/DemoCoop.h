// The co-operative game's demo: both players' games play it at once over the
// network, each for its own player. The mission opens on its briefing: the
// player opens the loadout from it and accepts it, then walks ahead from its
// start for five seconds and stands while the level runs, for long enough to
// compare many hundred lock-step steps; then the program exits.
#pragma once

#include "DemoWriter.h"

namespace CoopDemo
{
	inline constexpr const TCHAR* FileName = TEXT("CoopWalk.dem");
	// Each page the road goes through comes in the game's own time: the demo
	// holds until it is up, for at most this many frames.
	inline constexpr DWORD PageBound = 3600;
	inline constexpr BYTE EnterKey = 13;
	inline constexpr INT HeldFrames = 2;
	// Held until the briefing is up. The co-operative start holds every
	// player's keys back for its first frames, the menus' keys too: the
	// loadout button's key comes after them.
	inline constexpr INT BriefingFrame = 1;
	inline constexpr INT LoadOutPress = 45;
	// Held until the loadout's selection page is up; its key accepts the loadout.
	inline constexpr INT SelectionFrame = 52;
	inline constexpr INT AcceptPress = 57;
	// Held until the briefing has given way to the HUD.
	inline constexpr INT HudFrame = 63;
	inline constexpr INT WalkFrom = 70;
	inline constexpr INT WalkTo = 220;
	inline constexpr INT Frames = 710;
}

TArray<BYTE> appBuildCoopDemo();
