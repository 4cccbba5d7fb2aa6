#include "engine/Level/NoiseTable.h"

#include "core/Math/Noise1D.h"

#include <cmath>

namespace
{
	// A gradient component in -1 .. 1 (in steps of 1/256, 1 itself excluded).
	FLOAT GradientComponent(FLevelRandom& Random)
	{
		const INT R = Random.Draw();
		return static_cast<FLOAT>(R % (2 * FNoiseTable::B) - FNoiseTable::B) / static_cast<FLOAT>(FNoiseTable::B);
	}

	void Normalise(FLOAT* V, INT Count)
	{
		FLOAT Sum = 0.f;
		for (INT i = 0; i < Count; ++i) Sum += V[i] * V[i];
		const FLOAT Length = std::sqrt(Sum);
		if (Length == 0.f)
		{
			const FLOAT Fallback = Count == 2 ? 0.707f : 0.577f;
			for (INT i = 0; i < Count; ++i) V[i] = Fallback;
			return;
		}
		for (INT i = 0; i < Count; ++i) V[i] /= Length;
	}
}

void FNoiseTable::Init(FLevelRandom& Random)
{
	for (INT i = 0; i < B; ++i)
	{
		Permutation[i] = i;
		G1[i] = GradientComponent(Random);
		for (INT j = 0; j < 2; ++j) G2[i][j] = GradientComponent(Random);
		Normalise(G2[i], 2);
		for (INT j = 0; j < 3; ++j) G3[i][j] = GradientComponent(Random);
		Normalise(G3[i], 3);
	}
	for (INT i = B - 1; i > 0; --i)
	{
		const INT j = Random.Draw() % B;
		const INT Swap = Permutation[i];
		Permutation[i] = Permutation[j];
		Permutation[j] = Swap;
	}
	// The tail repeats the head so that lookups at i + 1 never wrap.
	for (INT i = 0; i < B + 2; ++i)
	{
		Permutation[B + i] = Permutation[i];
		G1[B + i] = G1[i];
		for (INT j = 0; j < 2; ++j) G2[B + i][j] = G2[i][j];
		for (INT j = 0; j < 3; ++j) G3[B + i][j] = G3[i][j];
	}
}

FLOAT FNoiseTable::Evaluate(FLOAT X) const { return appGradientNoise1D(Permutation, G1, X); }
