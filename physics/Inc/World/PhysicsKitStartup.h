// The start and stop of the physics kit around the program: the engine's
// aligned allocation hooks beneath the kit's allocations, and the report
// sink that takes the kit's messages in place of standard error.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

#include <cstddef>

void InitPhysicsKit();
void ExitPhysicsKit();

// Size + Alignment bytes of the C heap, answered at the first multiple of the
// alignment above the block's start, with the distance back in the 32-bit word
// below; null for a size or alignment it cannot serve.
void* appPhysicsKitAlignedAlloc(size_t Size, int Alignment);
void appPhysicsKitAlignedFree(void* Block);

// Takes the kit's report, warning and error texts; it keeps no log.
class FPhysicsKitReportSink
{
public:
	INT RefCount = 1;
	void AddRef() { ++RefCount; }
	// Deletes the sink at 0.
	void Release();
	void Report(const ANSICHAR* Text) { Take(Text); }
	void Warning(const ANSICHAR* Text) { Take(Text); }
	void Error(const ANSICHAR* Text) { Take(Text); }
	// The kit's 8-bit text as engine text, every line feed a carriage return and line feed.
	static FString ToText(const ANSICHAR* Text);

private:
	void Take(const ANSICHAR* Text) { (void)ToText(Text); }
};

// The sink the kit's messages go to; null before InitPhysicsKit.
FPhysicsKitReportSink* appPhysicsKitReportSink();
