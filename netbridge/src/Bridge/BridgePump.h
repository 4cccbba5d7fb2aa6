// The bridge pumped until a condition holds; false once the time is up.
#pragma once

#include "core/System/Clock.h"
#include "netbridge/Bridge/UnZanthe.h"

template <typename F> bool appPumpBridgeUntil(F Done, double Seconds)
{
	const double End = appSeconds() + Seconds;
	while (!Done())
	{
		if (appSeconds() > End) return false;
		GameNet::UnZanthe::Tick();
		appSleep(0.002f);
	}
	return true;
}
