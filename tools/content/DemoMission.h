// The first map's mission played as a time demo of the first demo's walk into
// room B: the item there is taken long before the count-down runs out. The
// failure, the guard's third alarm, is played in-process by the mission's tests.
#pragma once

#include "DemoWriter.h"

namespace MissionDemos
{
	inline constexpr const TCHAR* SuccessFile = TEXT("MissionSuccess.dem");
	// The interaction key of the default bindings ("E=Interaction"), pressed once the walk has come to rest.
	inline constexpr BYTE InteractionKey = 'E';
	inline constexpr INT PressFrame = 175;
	inline constexpr INT ReleaseFrame = 178;
	inline constexpr INT SuccessFrames = 240;
}

TArray<BYTE> appBuildMissionSuccessDemo();
