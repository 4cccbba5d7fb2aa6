#include "engine/Level/NoiseTable.h"
#include "core/Math/Noise1D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
	std::unique_ptr<FNoiseTable> Built(unsigned Seed)
	{
		std::srand(Seed);
		return std::make_unique<FNoiseTable>();
	}
}

TEST(NoiseTable, OneSeedGivesOneTable)
{
	auto A = Built(1234), B = Built(1234), C = Built(99);
	EXPECT_EQ(0, std::memcmp(A.get(), B.get(), sizeof(FNoiseTable)));
	EXPECT_NE(0, std::memcmp(A.get(), C.get(), sizeof(FNoiseTable)));
}

TEST(NoiseTable, TailRepeatsTheHeadAndPermutationIsComplete)
{
	auto T = Built(7);
	INT Seen[FNoiseTable::B] = {};
	for (INT i = 0; i < FNoiseTable::B; ++i)
	{
		ASSERT_GE(T->Permutation[i], 0);
		ASSERT_LT(T->Permutation[i], FNoiseTable::B);
		++Seen[T->Permutation[i]];
	}
	for (INT i = 0; i < FNoiseTable::B; ++i) EXPECT_EQ(1, Seen[i]) << i;
	for (INT i = 0; i < FNoiseTable::B + 2; ++i)
	{
		EXPECT_EQ(T->Permutation[i], T->Permutation[FNoiseTable::B + i]);
		EXPECT_EQ(T->G1[i], T->G1[FNoiseTable::B + i]);
		EXPECT_EQ(T->G2[i][1], T->G2[FNoiseTable::B + i][1]);
		EXPECT_EQ(T->G3[i][2], T->G3[FNoiseTable::B + i][2]);
	}
}

TEST(NoiseTable, GradientsFollowTheDrawOrder)
{
	// Replays the draws: one for G1, two for G2, three for G3 per entry, then the shuffle.
	std::srand(42);
	const INT First = std::rand();
	auto T = Built(42);
	EXPECT_FLOAT_EQ(static_cast<FLOAT>(First % 512 - 256) / 256.f, T->G1[0]);
	for (INT i = 0; i < FNoiseTable::B; ++i)
	{
		const FLOAT L2 = std::sqrt(T->G2[i][0] * T->G2[i][0] + T->G2[i][1] * T->G2[i][1]);
		const FLOAT L3 = std::sqrt(T->G3[i][0] * T->G3[i][0] + T->G3[i][1] * T->G3[i][1] + T->G3[i][2] * T->G3[i][2]);
		EXPECT_NEAR(1.f, L2, 2e-3f);
		EXPECT_NEAR(1.f, L3, 2e-3f);
		EXPECT_GE(T->G1[i], -1.f);
		EXPECT_LT(T->G1[i], 1.f);
	}
}

TEST(NoiseTable, ItsNoiseIsTheCoresGradientNoiseOverItsTables)
{
	auto T = Built(31);
	FNoise1D Core;
	std::memcpy(Core.Permutation, T->Permutation, sizeof(Core.Permutation));
	std::memcpy(Core.Gradient1D, T->G1, sizeof(Core.Gradient1D));
	UBOOL AnyNonZero = 0;
	for (FLOAT X = -3.f; X < 300.f; X += 0.37f)
	{
		EXPECT_FLOAT_EQ(T->Evaluate(X), Core.Evaluate(X)) << X;
		AnyNonZero |= T->Evaluate(X) != 0.f;
	}
	EXPECT_TRUE(AnyNonZero) << "between whole numbers the noise moves";
	EXPECT_EQ(T->Evaluate(5.f), 0.f) << "gradient noise passes through zero at whole numbers";
}
