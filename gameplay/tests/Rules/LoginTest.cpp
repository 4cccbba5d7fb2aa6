// The game's login in a box room on the real level: where the player comes
// in, what it is given, and what is left when there is no room for it.
#include "GameLoginFixture.h"

#include "engine/Level/NavigationPoint.h"
#include "engine/Level/PhysicsConstants.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"

namespace
{
	class LoginTest : public gametest::LoginRoomTest
	{
	protected:
		INT LiveActorsOf(UClass* Class)
		{
			INT N = 0;
			for (INT i = 0; i < Level->Actors.Num(); ++i)
				if (AActor* A = Level->Actors(i); A && !A->IsPendingDelete() && A->IsA(Class)) ++N;
			return N;
		}
	};
}

TEST_F(LoginTest, ThePlayerComesInAtThePlayerStartWalkingWithTheGamesClasses)
{
	Place(APlayerStart::StaticClass(), FVector(20, -10, 0))->Rotation = FRotator(0, 16384, 0);
	FString Error;
	APlayerController* Controller = RaiseLogin(Error);
	ASSERT_NE(Controller, nullptr) << coretest::Narrow(*Error);
	EXPECT_EQ(Controller->GetClass(), gametest::ScriptClass(TEXT("GHPlayerController")));
	APawn* Pawn = Controller->Pawn;
	ASSERT_NE(Pawn, nullptr);
	EXPECT_EQ(Pawn->GetClass(), gametest::ScriptClass(TEXT("GHPawn")));
	EXPECT_EQ(Pawn->Controller, Controller);
	EXPECT_EQ(Pawn->Physics, PM_Walking);
	EXPECT_GT(Pawn->Health, 0);
	// The room leaves the pawn where the start is, up to the spot search's nudge.
	EXPECT_NEAR(Pawn->Location.X, 20.f, 16.f);
	EXPECT_NEAR(Pawn->Location.Y, -10.f, 16.f);
	EXPECT_EQ(Controller->Rotation.Yaw, 16384);
	EXPECT_EQ(LiveActorsOf(APlayerController::StaticClass()), 1);
	EXPECT_EQ(LiveActorsOf(APawn::StaticClass()), 1);
}

// Each player of a co-operative game comes in at the start of his player ID
// in the level's order, so two players never stand inside each other.
TEST_F(LoginTest, EachPlayerComesInAtTheStartOfHisPlayerId)
{
	Place(APlayerStart::StaticClass(), FVector(20, -10, 0));
	Place(APlayerStart::StaticClass(), FVector(-40, 50, 0));
	const struct { const TCHAR* Options; FLOAT X, Y; } Cases[] = {
		{TEXT("?Name=Player?PlayerID=1?Multi=True"), 20.f, -10.f},
		{TEXT("?Name=Player?PlayerID=2?Multi=True"), -40.f, 50.f},
		// Without an ID, or with one the level has no start for, the first start.
		{TEXT("?Name=Player"), 20.f, -10.f},
		{TEXT("?Name=Player?PlayerID=3"), 20.f, -10.f},
		{TEXT("?Name=Player?PlayerID=-1"), 20.f, -10.f},
	};
	for (const auto& C : Cases)
	{
		FString Error;
		APlayerController* Controller = RaiseLogin(Error, C.Options);
		ASSERT_TRUE(Controller && Controller->Pawn) << coretest::Narrow(C.Options) << ": " << coretest::Narrow(*Error);
		EXPECT_NEAR(Controller->Pawn->Location.X, C.X, 16.f) << coretest::Narrow(C.Options);
		EXPECT_NEAR(Controller->Pawn->Location.Y, C.Y, 16.f) << coretest::Narrow(C.Options);
		Level->DestroyActor(Controller->Pawn);
		Level->DestroyActor(Controller);
	}
}

TEST_F(LoginTest, WithoutAPlayerStartOrRoomNoPlayerIsLeftBehind)
{
	struct FCase { const char* What; UBOOL HasStart; FVector Start; };
	const FCase Cases[] = {
		{"no player start", 0, FVector(0, 0, 0)},
		{"the start lies in the solid beyond a wall", 1, FVector(150, 0, 0)},
	};
	for (const FCase& C : Cases)
	{
		AActor* Start = C.HasStart ? Place(APlayerStart::StaticClass(), C.Start) : nullptr;
		FString Error;
		EXPECT_EQ(RaiseLogin(Error), nullptr) << C.What;
		EXPECT_GT(Error.Len(), 0) << C.What;
		EXPECT_EQ(LiveActorsOf(APlayerController::StaticClass()), 0) << C.What;
		EXPECT_EQ(LiveActorsOf(APawn::StaticClass()), 0) << C.What;
		if (Start) Level->DestroyActor(Start);
	}
}
