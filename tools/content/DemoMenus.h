// The road through the menus as a player takes it with the keyboard: from the
// main menu, single player, new game and the default difficulty start the
// campaign's first map; once it has loaded, a key takes the loading screen
// away, the pause key opens the pause page, and its last row, confirmed,
// travels back to the front end, where the demo ends.
#pragma once

#include "DemoWriter.h"

namespace MenusDemo
{
	inline constexpr const TCHAR* FileName = TEXT("MenusRoad.dem");
	inline constexpr BYTE EnterKey = 13;
	inline constexpr BYTE UpKey = 38;
	inline constexpr BYTE LeftKey = 37;
	// A time demo's Escape ends the program, so the road pauses with a second key the
	// player binds to the pause command ("P=ShowMenu" in the user ini of the test that plays it).
	inline constexpr BYTE PauseKey = 'P';
	struct FPress
	{
		INT Frame;
		BYTE Key;
	};
	// Two thirds of a second apart, and longer where a map loads, so that each page is up
	// before its key comes, and the road is back on the front end well before the first
	// map's mission runs out of time (ten seconds).
	inline constexpr FPress Presses[] = {
		{45, EnterKey},   // "SINGLE PLAYER": the solo menu, on "NEW GAME" for a new profile
		{65, EnterKey},   // "NEW GAME": the difficulty page, on "NORMAL"
		{85, EnterKey},   // the campaign starts: the first map loads behind the loading screen
		{150, EnterKey},  // the loading screen, done, goes at a key
		{175, PauseKey},  // the pause page, on "SAVE GAME"
		{195, UpKey},     // round to its last row, "QUIT TO THE MAIN MENU"
		{215, EnterKey},  // the question whether to leave the mission
		{235, LeftKey},   // its "YES"
		{255, EnterKey},  // back to the front end
		{330, EnterKey},  // its loading screen goes at a key
	};
	inline constexpr INT HeldFrames = 2;
	inline constexpr INT Frames = 390;
}

TArray<BYTE> appBuildMenusDemo();
