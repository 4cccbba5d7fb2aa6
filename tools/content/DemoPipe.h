// The first demo's walk into room B, then on to the pipe in its far corner:
// the player walks on to the far wall with the strafe key held toward the
// pipe's side, slides along the wall into it, takes hold and climbs it.
#pragma once

#include "DemoWriter.h"

namespace PipeDemo
{
	inline constexpr const TCHAR* FileName = TEXT("PipeClimb.dem");
	// The keys of the default bindings: "W=MoveForward", "D=StrafeRight".
	inline constexpr BYTE ForwardKey = 'W';
	inline constexpr BYTE StrafeKey = 'D';
	// From where the first walk rests: forward and to the right until the hands are on the pipe,
	// then forward alone up it.
	inline constexpr INT WalkFrom = 180;
	inline constexpr INT StrafeTo = 300;
	inline constexpr INT WalkTo = 380;
	inline constexpr INT Frames = 400;
}

TArray<BYTE> appBuildPipeDemo();
