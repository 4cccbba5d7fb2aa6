#include "engine/Level/NoiseTable.h"
#include "engine/Level/Level.h"
#include "core/Math/Noise1D.h"
#include "EngineTestSupport.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{
	std::unique_ptr<FNoiseTable> Built(DWORD Seed)
	{
		FLevelRandom Random(Seed);
		return std::make_unique<FNoiseTable>(Random);
	}
}

TEST(NoiseTable, OneSeedGivesOneTable)
{
	auto A = Built(1234), B = Built(1234), C = Built(99);
	EXPECT_EQ(0, std::memcmp(A.get(), B.get(), sizeof(FNoiseTable)));
	EXPECT_NE(0, std::memcmp(A.get(), C.get(), sizeof(FNoiseTable)));
}

// Two machines of a lock-step game, whose C library generators were seeded
// apart and have drawn apart, still build one table for the level.
TEST(NoiseTable, TheProcessGeneratorsStateDoesNotReachTheTable)
{
	std::srand(1);
	FLevelRandom First;
	auto A = std::make_unique<FNoiseTable>(First);
	std::srand(77);
	for (INT i = 0; i < 1000; ++i) (void)std::rand();
	FLevelRandom Second;
	auto B = std::make_unique<FNoiseTable>(Second);
	EXPECT_EQ(0, std::memcmp(A.get(), B.get(), sizeof(FNoiseTable)));
	EXPECT_EQ(First.State, Second.State);
}

// Each level is made with its generator at the start of its sequence and
// draws its tables from it, so two levels made at different moments of the
// process (one station loads later than the other) hold the same tables.
TEST(NoiseTable, EveryLevelDrawsItsTablesFromItsOwnGenerator)
{
	enginetest::StartObjectSystem();
	std::srand(5);
	ULevel* A = worldtest::NewObject<ULevel>();
	std::srand(500);
	for (INT i = 0; i < 300; ++i) (void)std::rand();
	ULevel* B = worldtest::NewObject<ULevel>();
	EXPECT_EQ(0, std::memcmp(&A->NoiseTable, &B->NoiseTable, sizeof(FNoiseTable)));
	auto Expected = Built(FLevelRandom::DefaultSeed);
	EXPECT_EQ(0, std::memcmp(&A->NoiseTable, Expected.get(), sizeof(FNoiseTable)));
	EXPECT_EQ(A->Random.State, B->Random.State);
	worldtest::DeleteObject(A);
	worldtest::DeleteObject(B);
}

// The level's generator is the C standard's portable one, so its sequence is
// known on every platform: the first draws from seed 1 are fixed numbers.
TEST(NoiseTable, TheLevelsGeneratorIsThePortableSequence)
{
	FLevelRandom Random;
	const INT Expected[] = {16838, 5758, 10113, 17515, 31051};
	for (INT Value : Expected) EXPECT_EQ(Random.Draw(), Value);
	FLevelRandom Other(2);
	EXPECT_NE(Other.Draw(), 16838);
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
	FLevelRandom Replay(42);
	INT Draws[6 * FNoiseTable::B];
	for (INT& D : Draws) D = Replay.Draw();
	auto T = Built(42);
	auto Component = [&](INT Draw) { return static_cast<FLOAT>(Draws[Draw] % 512 - 256) / 256.f; };
	for (INT i = 0; i < FNoiseTable::B; ++i)
	{
		EXPECT_FLOAT_EQ(Component(6 * i), T->G1[i]) << i;
		const FLOAT X2 = Component(6 * i + 1), Y2 = Component(6 * i + 2);
		const FLOAT L2 = std::sqrt(X2 * X2 + Y2 * Y2);
		if (L2 > 0.f) EXPECT_FLOAT_EQ(X2 / L2, T->G2[i][0]) << i;
		const FLOAT L3 = std::sqrt(T->G3[i][0] * T->G3[i][0] + T->G3[i][1] * T->G3[i][1] + T->G3[i][2] * T->G3[i][2]);
		EXPECT_NEAR(1.f, L3, 2e-3f);
		EXPECT_GE(T->G1[i], -1.f);
		EXPECT_LT(T->G1[i], 1.f);
	}
	// The shuffle follows, from the top down, one draw per swap.
	INT Permutation[FNoiseTable::B];
	for (INT i = 0; i < FNoiseTable::B; ++i) Permutation[i] = i;
	for (INT i = FNoiseTable::B - 1; i > 0; --i) std::swap(Permutation[i], Permutation[Replay.Draw() % FNoiseTable::B]);
	for (INT i = 0; i < FNoiseTable::B; ++i) EXPECT_EQ(Permutation[i], T->Permutation[i]) << i;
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

// The 2-D noise: zero on the lattice, within -1 .. 1, the same 256 cells on,
// smooth across a cell, and at a cell's corner-near point it follows that
// corner's gradient (the dot product at the corner's offset, blended in).
TEST(NoiseTable, TheTwoDimensionalNoiseRepeatsEvery256AndFollowsTheCornersGradients)
{
	auto T = Built(31);
	UBOOL AnyNonZero = 0;
	for (FLOAT X = -3.f; X < 260.f; X += 1.37f)
		for (FLOAT Y = 0.2f; Y < 9.f; Y += 0.91f)
		{
			const FLOAT N = T->Noise2D(X, Y);
			EXPECT_GE(N, -1.f);
			EXPECT_LE(N, 1.f);
			AnyNonZero |= N != 0.f;
		}
	EXPECT_TRUE(AnyNonZero);
	const struct
	{
		FLOAT X, Y;
	} Points[] = {{0.f, 0.f}, {17.f, 3.f}, {255.f, 128.f}};
	for (const auto& P : Points) EXPECT_FLOAT_EQ(T->Noise2D(P.X, P.Y), 0.f) << P.X << " " << P.Y;
	EXPECT_FLOAT_EQ(T->Noise2D(12.25f, 40.5f), T->Noise2D(12.25f + 256.f, 40.5f));
	EXPECT_FLOAT_EQ(T->Noise2D(12.25f, 40.5f), T->Noise2D(12.25f, 40.5f - 512.f + 512.f));
	EXPECT_NEAR(T->Noise2D(12.25f, 40.5f), T->Noise2D(12.2501f, 40.5f), 1e-3f) << "no jump inside a cell";
	// Next to corner (12, 40) the blend is all that corner's: its gradient dotted with the small offset.
	const INT Cell = T->Permutation[T->Permutation[(12 + 4096) & 255] + ((40 + 4096) & 255)];
	// (An offset the coordinates keep exactly once moved to 4096 and beyond.)
	const FLOAT D = 1.f / 1024.f;
	EXPECT_NEAR(T->Noise2D(12.f + D, 40.f + D), (T->G2[Cell][0] + T->G2[Cell][1]) * D, 1e-5f);
}
