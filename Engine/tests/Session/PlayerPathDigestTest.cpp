// The players' path digest a loaded level keeps: two plays that put every
// player's pawn at the same place, turn and velocity after every tick have the
// same digest, and a difference of one bit anywhere along the way shows.
#include "engine/Session/LoadedLevel.h"

#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"

#include "../Level/LevelRoomFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
	// One tick's state of the player's pawn.
	struct FPawnState
	{
		FVector Location, Velocity;
		INT Yaw;
	};

	class PlayerPathDigestTest : public roomtest::LevelRoomTest
	{
	protected:
		void SetUp() override
		{
			LevelRoomTest::SetUp();
			Controller = roomtest::NewObject<APlayerController>();
			Pawn = roomtest::NewObject<APawn>();
			Controller->Pawn = Pawn;
			Level->Actors.AddItem(Controller);
			Level->Actors.AddItem(Pawn);
		}
		// The digest of a play whose ticks leave the pawn as the path says.
		DWORD Play(const std::vector<FPawnState>& Path)
		{
			FLoadedLevel Loaded(Level, nullptr);
			for (const FPawnState& S : Path)
			{
				Pawn->Location = S.Location;
				Pawn->Velocity = S.Velocity;
				Pawn->Rotation = FRotator(0, S.Yaw, 0);
				Loaded.FoldPlayerPaths();
			}
			EXPECT_EQ(Loaded.GetPathTicks(), static_cast<INT>(Path.size()));
			return Loaded.GetPathDigest();
		}
		APlayerController* Controller = nullptr;
		APawn* Pawn = nullptr;
	};

	FLOAT NextUp(FLOAT V)
	{
		DWORD Bits;
		std::memcpy(&Bits, &V, sizeof(Bits));
		++Bits;
		std::memcpy(&V, &Bits, sizeof(Bits));
		return V;
	}
}

TEST_F(PlayerPathDigestTest, TheSamePathGivesTheSameDigestAndOneBitAnywhereChangesIt)
{
	const std::vector<FPawnState> Path = {
		{FVector(0, 0, 0), FVector(0, 0, 0), 0},
		{FVector(10, 0, 0), FVector(300, 0, 0), 0},
		{FVector(20, 5, 0), FVector(300, 150, 0), 1200},
	};
	const DWORD Walked = Play(Path);
	EXPECT_EQ(Play(Path), Walked);

	const struct
	{
		const char* What;
		size_t Tick;
		FPawnState State;
	} Changes[] = {
		{"a place one bit off mid-way", 1, {FVector(NextUp(10.f), 0, 0), FVector(300, 0, 0), 0}},
		{"a velocity one bit off at the start", 0, {FVector(0, 0, 0), FVector(0, 0, NextUp(0.f)), 0}},
		{"a turn one unit off at the end", 2, {FVector(20, 5, 0), FVector(300, 150, 0), 1201}},
	};
	for (const auto& C : Changes)
	{
		std::vector<FPawnState> Other = Path;
		Other[C.Tick] = C.State;
		EXPECT_NE(Play(Other), Walked) << C.What;
	}
	// Ticks without a player's pawn count but fold nothing in.
	Controller->Pawn = nullptr;
	EXPECT_EQ(Play(Path), 0u);
}
