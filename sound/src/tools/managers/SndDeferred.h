// Callbacks put off to the renderer's mixing pass: voices raise their events
// through it so that what the events call runs after the pass's mix, never
// inside a tool's processing.
#pragma once

#include <cstdint>

using SndDeferredFunction = void (*)(intptr_t Argument);

// False, with a report, when no memory is left for the entry.
bool SND_fn_bDefer(SndDeferredFunction Function, intptr_t Argument);
// Calls the queued entries oldest first until the queue is empty, those
// queued by the calls included; run under the tool lock.
void SND_fn_vRunDeferred();
// Removes every entry of the argument (a voice going away cancels its events).
void SND_fn_vCancelDeferred(intptr_t Argument);
uint32_t SND_fn_ulGetDeferredCount();
