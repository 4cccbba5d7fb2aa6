// The library's time-of-day clock in whole seconds. Every time-out of the
// library (keep-alive, receive time-out, the key-exchange wait) reads it, so a
// test can run them against a clock of its own instead of the wall clock.
#pragma once

#include <cstdint>

using KVClockSource = uint32_t (*)();

uint32_t KVNow();
// Null restores the wall clock.
void KVClock_SetSource(KVClockSource Source);

// The library's millisecond tick count (the room ping and the server-browser
// heartbeats read it); only differences count. Tests set a source of their own.
using KVMsClockSource = uint32_t (*)();
uint32_t KVNowMs();
// Null restores the system's monotonic clock.
void KVClock_SetMsSource(KVMsClockSource Source);
