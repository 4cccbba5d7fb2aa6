// The first map's mission played two ways, as time demos of the first demo's
// walk into room B: one takes the item there before the count-down runs out,
// the other stands and waits until it has.
#pragma once

#include "DemoWriter.h"

namespace MissionDemos
{
	inline constexpr const TCHAR* SuccessFile = TEXT("MissionSuccess.dem");
	inline constexpr const TCHAR* FailureFile = TEXT("MissionFailure.dem");
	// The interaction key of the default bindings ("E=Interaction"), pressed once the walk has come to rest.
	inline constexpr BYTE InteractionKey = 'E';
	inline constexpr INT PressFrame = 175;
	inline constexpr INT ReleaseFrame = 178;
	inline constexpr INT SuccessFrames = 240;
	// Past the mission's 10 seconds of 30 frames.
	inline constexpr INT FailureFrames = 330;
}

TArray<BYTE> appBuildMissionSuccessDemo();
TArray<BYTE> appBuildMissionFailureDemo();
