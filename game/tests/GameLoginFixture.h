// A box room on the real level with the game's rules placed in it, and the
// login as the level calls it: the tests of what a player comes in with and
// what it does once in.
#pragma once

#include "GameTestSupport.h"
#include "Level/LevelRoomFixture.h"

#include "core/Object/UnFunction.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/Info.h"

namespace gametest
{
	class LoginRoomTest : public roomtest::LevelRoomTest
	{
	protected:
		void SetUp() override
		{
			ASSERT_NE(GameScriptPackage(), nullptr);
			roomtest::LevelRoomTest::SetUp();
			SavedScriptable = GIsScriptable;
			GIsScriptable = 1;
			Game = static_cast<AGameInfo*>(Place(ScriptClass(TEXT("GHGameInfo")), FVector(0, 0, 0)));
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
		APlayerController* RaiseLogin(FString& Error, const TCHAR* Options = TEXT("?Name=Player"))
		{
			struct { FString Portal; FString Options; FString Error; APlayerController* ReturnValue; } Parms{
				FString(), FString(Options), FString(), nullptr};
			UFunction* F = Game->FindFunction(FName(TEXT("Login")));
			EXPECT_NE(F, nullptr);
			if (F) appCallScriptEvent(Game, F, &Parms);
			Error = Parms.Error;
			return Parms.ReturnValue;
		}

		UBOOL SavedScriptable = 0;
		// The script-side game: the rules' game information where the rules are linked.
		AGameInfo* Game = nullptr;
	};
}
