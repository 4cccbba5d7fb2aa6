// FNoise1D: 1-D gradient noise over a 256-entry permutation table (the classic
// reference noise); the 2-D and 3-D gradient tables are kept for the callers that read them.
#pragma once

#include "core/Base/CoreTypes.h"

struct FNoise1D
{
	enum { TABLE_SIZE = 256, TABLE_COUNT = TABLE_SIZE + TABLE_SIZE + 2 };

	// Each table is repeated past its end so that indices need no wrapping.
	INT Permutation[TABLE_COUNT] = {};
	FLOAT Gradient1D[TABLE_COUNT] = {};
	FLOAT Gradient2D[TABLE_COUNT][2] = {};
	FLOAT Gradient3D[TABLE_COUNT][3] = {};

	// Fills the tables from the core's random generator.
	void Init();
	FLOAT Evaluate(FLOAT X) const;
};

// The 1-D gradient noise at X over a permutation and gradient table of 256
// entries each, whoever keeps the tables.
FLOAT appGradientNoise1D(const INT* Permutation, const FLOAT* Gradient, FLOAT X);
