// The script benchmarks' three loops, shared by their own runs and by the
// comparison with Lua: each a script function of PASSES passes over its
// locals, with the value it must return.
#pragma once

#include "core/Base/CoreTypes.h"

class UFunction;

namespace ScriptBenchLoops
{
	constexpr INT PASSES = 1000;

	struct FLoop
	{
		const char* Name;
		UFunction* Function;
		INT Expected;
	};

	// Made on first use.
	const FLoop& IntLoop();
	const FLoop& CallLoop();
	const FLoop& AddLoop();

	// One run of the loop from native code, as an event is sent: its value.
	INT RunOnce(const FLoop& Loop);
}
