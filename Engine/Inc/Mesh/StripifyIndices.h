// The mesh index optimiser: a 16-bit triangle list turned into one triangle
// strip that is short and friendly to an 18-entry first-in-first-out vertex cache.
#pragma once

#include "core/Base/CoreTypes.h"

// The cache model that scores strips. A hit re-tags its entry, so a trial run
// (tag 2) over committed entries (tag 1) counts each reused vertex once.
struct FVertexCacheSim
{
	enum { CACHE_SIZE = 18, EMPTY_KEY = 0xFFFF };

	INT HitCount;
	_WORD Keys[CACHE_SIZE];
	INT Tags[CACHE_SIZE];
	INT Next;
	BYTE HitFlags[CACHE_SIZE];

	FVertexCacheSim();
	// 0 for a hit, non-zero for a miss. The index 0xFFFF (the empty key) is
	// always a miss, so an empty slot is never taken for it.
	INT Push(INT Tag, _WORD Vertex);
};

// Indices holds 3 x TriangleCount vertex indices. Returns the strip's index
// count (also written to OutIndexCount when given) and stores the strip in a
// new block (tag "new") that the caller frees with appFree. Options is 0.
// With no triangles or no indices: 0, and neither output is written.
INT StripifyIndices(INT TriangleCount, const _WORD* Indices, INT* OutIndexCount, _WORD** OutStrip, DWORD Options);
