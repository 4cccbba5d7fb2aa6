/*
 * Builds tables of random gradients and a shuffled permutation, and evaluates smooth one- and
 * two-dimensional noise from them. Init must run before any evaluation, and the values depend on
 * the state of the random stream it is given. Lookups hash a lattice cell through the permutation,
 * weigh the gradients at its corners by the offset within the cell, and blend the results.
 * Evaluation changes nothing in the tables.
 */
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
			// A zero vector cannot be scaled to length one, so it becomes the diagonal: 0.707 is
			// about 1/√2 and 0.577 about 1/√3.
			const FLOAT Fallback = Count == 2 ? 0.707f : 0.577f;
			for (INT i = 0; i < Count; ++i) V[i] = Fallback;
			return;
		}
		for (INT i = 0; i < Count; ++i) V[i] /= Length;
	}
}

void FNoiseTable::Init(FLevelRandom& Random)
{
	// Each entry takes six draws in a fixed order: one for G1, two for G2, three for G3.
	// Reordering them gives a different table from the same seed.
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

FLOAT FNoiseTable::Noise2D(FLOAT X, FLOAT Y) const
{
	// Offset into positive lattice cells so that truncation is the floor.
	const FLOAT TX = std::fmod(X, static_cast<FLOAT>(B)) + 4096.f, TY = std::fmod(Y, static_cast<FLOAT>(B)) + 4096.f;
	// NaN is the one value unequal to itself. An infinite coordinate also ends up here, as fmod
	// turns it into NaN.
	if (!(TX == TX) || !(TY == TY)) return 0.f;
	const INT IX = static_cast<INT>(TX), IY = static_cast<INT>(TY);
	// With B at 256, an X of -0.25 becomes 4095.75: cell 255, right neighbour 0, offsets 0.75 and
	// -0.25. The mask makes the noise repeat every B units.
	const INT BX0 = IX & (B - 1), BX1 = (BX0 + 1) & (B - 1), BY0 = IY & (B - 1), BY1 = (BY0 + 1) & (B - 1);
	const FLOAT RX0 = TX - static_cast<FLOAT>(IX), RX1 = RX0 - 1.f, RY0 = TY - static_cast<FLOAT>(IY), RY1 = RY0 - 1.f;
	const INT I = Permutation[BX0], J = Permutation[BX1];
	auto Dot = [this](INT Cell, FLOAT RX, FLOAT RY) { return G2[Cell][0] * RX + G2[Cell][1] * RY; };
	auto Lerp = [](FLOAT T, FLOAT A, FLOAT Bv) { return A + T * (Bv - A); };
	// Smoothstep weights have zero slope at both ends, so neighbouring cells join without a
	// crease; 0.25 becomes 0.15625.
	const FLOAT SX = RX0 * RX0 * (3.f - 2.f * RX0), SY = RY0 * RY0 * (3.f - 2.f * RY0);
	// I + BY0 can run past B, which is why Init repeats the tables.
	const FLOAT Bottom = Lerp(SX, Dot(Permutation[I + BY0], RX0, RY0), Dot(Permutation[J + BY0], RX1, RY0));
	const FLOAT Top = Lerp(SX, Dot(Permutation[I + BY1], RX0, RY1), Dot(Permutation[J + BY1], RX1, RY1));
	return Lerp(SY, Bottom, Top);
}
