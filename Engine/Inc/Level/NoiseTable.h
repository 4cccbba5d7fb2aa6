// FNoiseTable: the gradient-noise tables of a level (a permutation and one,
// two and three dimensional gradients, 256 entries each plus a copied tail),
// and FLevelRandom, the level's own seeded generator they are drawn from.
#pragma once

#include "core/Base/CoreTypes.h"

// The portable generator of the C standard (15-bit results), held by the
// level: its tables come out the same on every machine of a lock-step game
// and after every load, whatever the process's own generator has drawn.
struct FLevelRandom
{
	enum : DWORD { DefaultSeed = 1 };
	DWORD State;
	explicit FLevelRandom(DWORD Seed = DefaultSeed) : State(Seed) {}
	// 0 .. 32767.
	INT Draw()
	{
		State = State * 1103515245u + 12345u;
		return static_cast<INT>((State >> 16) & 0x7FFFu);
	}
};

struct FNoiseTable
{
	enum { B = 256, Size = B + B + 2 };

	INT Permutation[Size];
	FLOAT G1[Size];
	FLOAT G2[Size][2];
	FLOAT G3[Size][3];

	explicit FNoiseTable(FLevelRandom& Random) { Init(Random); }
	void Init(FLevelRandom& Random);
	// The 1-D noise of the table at X.
	FLOAT Evaluate(FLOAT X) const;
	// The 2-D gradient noise at (X, Y), each taken modulo 256: within -1 .. 1.
	FLOAT Noise2D(FLOAT X, FLOAT Y) const;
};
