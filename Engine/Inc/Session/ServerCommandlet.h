// Runs the configured engine without a window: initialised once, then ticked
// in its own loop until exit is requested, measuring the tick rate.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Object/CoreClasses.h"

class UEngine;

// The loop's clock and sleep; the real ones read the processor counter and sleep.
class FServerLoopClock
{
public:
	virtual ~FServerLoopClock() = default;
	virtual DOUBLE Seconds();
	virtual void Sleep(FLOAT Seconds);
};

class UServerCommandlet : public UCommandlet
{
	DECLARE_CLASS(UServerCommandlet, UCommandlet, CLASS_Transient, Engine)

	void StaticConstructor();
	INT Main(const TCHAR* Parms) override;

	// The loop on its own, over an engine that is already initialised.
	static void RunEngineLoop(UEngine* Engine, FServerLoopClock& Clock);
};
