// The two games that meet in a room of the local network from the menus alone:
// the host creates the room from the main menu, waits in its lobby until the
// partner is in and ready, and launches; the joiner finds the room in the
// list, joins it and says it is ready. Every step holds until the page it
// needs is up or the menus report the session's state, so neither game
// depends on how long the other or the network takes. Both end a while after
// the co-operative map's briefing is up.
#pragma once

#include "DemoWriter.h"

#include <initializer_list>

namespace LanDemo
{
	inline constexpr const TCHAR* HostFileName = TEXT("LanHost.dem");
	inline constexpr const TCHAR* JoinFileName = TEXT("LanJoin.dem");
	inline constexpr BYTE EnterKey = 13;
	inline constexpr BYTE RightKey = 39;
	inline constexpr BYTE DownKey = 40;
	inline constexpr INT HeldFrames = 2;
	// A key's press and release, and the frames before the next step.
	inline constexpr INT StepFrames = 6;
	// The partner's game starts, searches and answers in its own time: a minute at the most.
	inline constexpr DWORD WaitBound = 1800;
	// After the briefing is up, before the demo asks the program to end: the
	// partner's game, which came to its briefing later, plays the lock-step
	// game on for a stretch instead of losing its partner at once.
	inline constexpr INT BriefingFrames = 450;

	// One step of the road: a wait for a page or a state, or a key pressed and released.
	struct FStep
	{
		const char* Page = nullptr;
		INT State = DEMOSTATE_None;
		BYTE Key = 0;
	};
}

// The road's demo: each wait at the frame the step before it ended, each key held for its frames.
TArray<BYTE> appBuildLanDemo(std::initializer_list<LanDemo::FStep> Steps);
TArray<BYTE> appBuildLanHostDemo();
TArray<BYTE> appBuildLanJoinDemo();
