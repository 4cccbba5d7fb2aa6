// The process-wide millisecond stopwatch of the pumps' time budgets: each
// call of KVTimer_ElapsedMs measures the time since the previous call made
// anywhere in the process.
#pragma once

#include <cstdint>

bool KVTimer_Mark();
uint32_t KVTimer_ElapsedMs();
