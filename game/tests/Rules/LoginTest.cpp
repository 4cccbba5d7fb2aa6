// The game's login in a box room on the real level: where the player comes
// in, what it is given, and what is left when there is no room for it.
#include "GameTestSupport.h"
#include "Level/LevelRoomFixture.h"

#include "core/Object/UnFunction.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/PhysicsConstants.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Rules/TesseraGameInfo.h"

namespace
{
	class LoginTest : public roomtest::LevelRoomTest
	{
	protected:
		void SetUp() override
		{
			ASSERT_NE(gametest::GameScriptPackage(), nullptr);
			roomtest::LevelRoomTest::SetUp();
			SavedScriptable = GIsScriptable;
			GIsScriptable = 1;
			Game = static_cast<ATesseraGameInfo*>(Place(gametest::ScriptClass(TEXT("GHGameInfo")), FVector(0, 0, 0)));
		}
		void TearDown() override
		{
			GIsScriptable = SavedScriptable;
			roomtest::LevelRoomTest::TearDown();
		}
		// An actor put into the level as a map holds it.
		AActor* Place(UClass* Class, const FVector& Location)
		{
			AActor* A = static_cast<AActor*>(UObject::ConstructObject(Class, GTransientPackage));
			A->Level = Level;
			A->LevelInfo = Info;
			A->Location = Location;
			Level->Actors.AddItem(A);
			return A;
		}
		// The login as the level calls it: the event by name with its parameter block.
		APlayerController* RaiseLogin(FString& Error)
		{
			struct { FString Portal; FString Options; FString Error; APlayerController* ReturnValue; } Parms{
				FString(), FString(TEXT("?Name=Player")), FString(), nullptr};
			UFunction* F = Game->FindFunction(FName(TEXT("Login")));
			EXPECT_NE(F, nullptr);
			if (F) appCallScriptEvent(Game, F, &Parms);
			Error = Parms.Error;
			return Parms.ReturnValue;
		}
		INT LiveActorsOf(UClass* Class)
		{
			INT N = 0;
			for (INT i = 0; i < Level->Actors.Num(); ++i)
				if (AActor* A = Level->Actors(i); A && !A->IsPendingDelete() && A->IsA(Class)) ++N;
			return N;
		}

		UBOOL SavedScriptable = 0;
		ATesseraGameInfo* Game = nullptr;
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
