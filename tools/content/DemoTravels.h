// The first map travelled to over and over: played from the first map with
// the keys the player binds to the travel command and to the collector's
// ("Y=open Courtyard.gh3" and "G=OBJ GARBAGE" in the user ini of the test that
// plays it), each travel loads the map afresh, a key takes its loading screen
// away and, once the new level has played a while, the collector runs under
// it; the demo ends the program a while after the last collection.
#pragma once

#include "DemoMenus.h"

namespace TravelsDemo
{
	inline constexpr const TCHAR* FileName = TEXT("Travels.dem");
	inline constexpr BYTE TravelKey = 'Y';
	inline constexpr BYTE CollectKey = 'G';
	inline constexpr INT Travels = 20;
	// A load runs inside a frame; the frames after it let the new level's
	// actors begin play and make what they hold (the AI manager its helpers)
	// before the collection, and the frames after that play on what it kept.
	inline constexpr INT FirstPress = 30;
	inline constexpr INT FramesApart = 30;
	// The loading screen each travel brings up waits for a key; the level stands still until then.
	inline constexpr INT DismissAfter = 8;
	inline constexpr INT CollectAfter = 20;
	inline constexpr INT Frames = FirstPress + Travels * FramesApart;
}

// Travels of the first map, each followed by a collection, TravelsDemo::FramesApart frames apart.
TArray<BYTE> appBuildTravelsDemo();
