// The first map travelled to over and over: played from the first map with a
// key the player binds to the travel command ("T=open Courtyard.gh3" in the
// user ini of the test that plays it), each press loads the map afresh, and
// the demo ends the program after the last load has played a while. What a
// load lets go of must be gone by the next, so the heap after the last load
// is where it was after the first.
#pragma once

#include "DemoMenus.h"

namespace TravelsDemo
{
	inline constexpr const TCHAR* FileName = TEXT("Travels.dem");
	inline constexpr BYTE TravelKey = 'T';
	inline constexpr INT Travels = 20;
	// Each load runs inside a frame; the frames after it let the new level's
	// actors begin play and its menus come up before the next press.
	inline constexpr INT FirstPress = 30;
	inline constexpr INT FramesApart = 30;
	inline constexpr INT Frames = FirstPress + Travels * FramesApart;
}

// The travel key pressed TravelsDemo::Travels times, TravelsDemo::FramesApart frames apart.
TArray<BYTE> appBuildTravelsDemo();
