// How many bytes of heap blocks callers hold right now, for tests and
// diagnostics that watch memory grow over a long run.
#pragma once

#include "core/Base/CoreTypes.h"

// Bytes in blocks handed out and not yet given back, as GMalloc's backing
// allocator counts them: for the C library (before start-up, and under the
// sanitizers, which see every block and every new) the process's whole heap.
// Walks the allocator's books: not for every frame.
SIZE_T appMallocLiveBytes();
