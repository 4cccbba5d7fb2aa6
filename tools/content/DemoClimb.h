// The first demo's walk into room B, then back to the ledge: the player turns
// round, walks to the corridor's ledge wall and presses the jump key there; the
// pawn takes hold of the ledge, climbs onto it and walks on along the corridor.
#pragma once

#include "DemoWriter.h"

namespace ClimbDemo
{
	inline constexpr const TCHAR* FileName = TEXT("LedgeClimb.dem");
	// The keys of the default bindings: "Right=TurnRight", "W=MoveForward", "Space=Jump".
	inline constexpr BYTE TurnKey = 39;
	inline constexpr BYTE ForwardKey = 'W';
	inline constexpr BYTE JumpKey = ' ';
	// Half a turn at the view's turning speed, from where the first walk rests.
	inline constexpr INT TurnFrom = 180;
	inline constexpr INT TurnTo = 242;
	// Back to the wall, with the jump key pressed now and then until the pawn is up.
	inline constexpr INT WalkFrom = 250;
	inline constexpr INT WalkTo = 430;
	inline constexpr INT JumpFrom = 260;
	inline constexpr INT JumpEvery = 10;
	inline constexpr INT JumpPresses = 15;
	inline constexpr INT Frames = 460;
}

TArray<BYTE> appBuildClimbDemo();
