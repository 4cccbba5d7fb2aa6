/*
 * Measures the milliseconds between successive readings on one steady clock shared by the whole
 * process; a reading moves the mark to now, and the first one without a mark gives about 0.
 */
#include "online/KVTimer.h"

#include <chrono>

namespace
{
struct FStopwatch
{
	std::chrono::steady_clock::time_point Mark;
	bool NeedsMark = true;
};
FStopwatch GStopwatch;
} // namespace

bool KVTimer_Mark()
{
	GStopwatch.Mark = std::chrono::steady_clock::now();
	GStopwatch.NeedsMark = false;
	return true;
}

uint32_t KVTimer_ElapsedMs()
{
	if (GStopwatch.NeedsMark)
		KVTimer_Mark();
	const auto Now = std::chrono::steady_clock::now();
	const auto Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Now - GStopwatch.Mark).count();
	GStopwatch.Mark = Now;
	return static_cast<uint32_t>(Elapsed);
}
