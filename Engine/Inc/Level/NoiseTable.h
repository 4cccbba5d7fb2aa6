// FNoiseTable: the gradient-noise tables of a level (a permutation and one,
// two and three dimensional gradients, 256 entries each plus a copied tail),
// built from the C library's random generator so that one seed gives one table.
#pragma once

#include "core/Base/CoreTypes.h"

struct FNoiseTable
{
	enum { B = 256, Size = B + B + 2 };

	INT Permutation[Size];
	FLOAT G1[Size];
	FLOAT G2[Size][2];
	FLOAT G3[Size][3];

	FNoiseTable() { Init(); }
	void Init();
	// The 1-D noise of the table at X.
	FLOAT Evaluate(FLOAT X) const;
};
