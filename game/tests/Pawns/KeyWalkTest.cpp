// Keys walk the player: a key pressed on the viewport goes through its input
// object's binding and alias to the controller's axis, the controller's tick
// turns the axis into the pawn's acceleration, and the pawn walks the room's
// floor that way; once the key is up the pawn comes to rest. The crouch key
// crouches the walking pawn, slower and lower, and it stands when the key is up.
#include "GameLoginFixture.h"

#include "core/Base/OutputDevice.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/PlayerInputLink.h"
#include "engine/Input/InputKeys.h"
#include "engine/Input/InputSeams.h"
#include "engine/Input/UnInput.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PlayerController.h"
#include "game/Pawns/EPawn.h"

namespace
{
	// The engine's side of the input: far past any controller's start frame,
	// and every event taken the way the game engine takes it.
	struct FWalkInputEngine : FInputEngine
	{
		UInput* Input = nullptr;
		QWORD GetFrameCounter() override { return 100000; }
		DOUBLE GetEngineTime() override { return 0.0; }
		UBOOL IsCoopGame() override { return 0; }
		UBOOL IsLockStepGame() override { return 0; }
		INT GetSessionRole() override { return 0; }
		UBOOL InputEvent(UViewport*, INT Key, INT Action, FLOAT Delta) override
		{
			return Input->InputEvent(Key, Action, Delta) && Input->ProcessKey(*GLog, Key, Action, 0, Delta);
		}
	};

	class KeyWalkTest : public gametest::LoginRoomTest
	{
	protected:
		void SetUp() override
		{
			gametest::LoginRoomTest::SetUp();
			SavedLoop = GMainLoopRunning;
			GMainLoopRunning = 1;
			Place(APlayerStart::StaticClass(), FVector(0, 0, 0))->Rotation = FRotator(0, 16384, 0);
			FString Error;
			Controller = RaiseLogin(Error);
			ASSERT_NE(Controller, nullptr) << coretest::Narrow(*Error);
			ASSERT_NE(Controller->Pawn, nullptr);

			Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
			Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
			Viewport->Input = Input;
			Controller->Player = Viewport;
			Engine.Input = Input;
			appSetPlayerInputEngine(&Engine);
			ASSERT_EQ(appInitPlayerInput(Controller), Input);

			// The movement lines of the default user ini.
			const struct { const TCHAR* Alias; const TCHAR* Command; INT Key; } Lines[] = {
				{TEXT("MoveForward"), TEXT("Axis aBaseY Speed=+300.0"), 'W'},
				{TEXT("MoveBackward"), TEXT("Axis aBaseY Speed=-300.0"), 'S'},
				{TEXT("StrafeLeft"), TEXT("Axis aStrafe Speed=-300.0"), 'A'},
				{TEXT("StrafeRight"), TEXT("Axis aStrafe Speed=+300.0"), 'D'},
				{TEXT("Duck"), TEXT("Button bDuck"), 'C'},
			};
			INT i = 0;
			for (const auto& L : Lines)
			{
				Input->Aliases[i].Alias = FName(L.Alias);
				Input->Aliases[i++].Command = L.Command;
				Input->Bindings[L.Key] = L.Alias;
			}
		}
		void TearDown() override
		{
			appSetPlayerInputEngine(nullptr);
			if (Viewport)
			{
				Viewport->Input = nullptr;
				Viewport->Actor = nullptr;
			}
			if (Controller) Controller->Player = nullptr;
			delete Input;
			delete Viewport;
			GMainLoopRunning = SavedLoop;
			gametest::LoginRoomTest::TearDown();
		}
		// One frame as the level runs it for a player: the input read, the
		// controller's PlayerTick, the pawn's physics.
		void Frame(FLOAT DeltaTime)
		{
			Input->ReadInput(DeltaTime, *GLog);
			struct { FLOAT DeltaTime; } Parms{DeltaTime};
			UFunction* Tick = Controller->FindFunction(FName(TEXT("PlayerTick")));
			ASSERT_NE(Tick, nullptr);
			appCallScriptEvent(Controller, Tick, &Parms);
			Controller->Pawn->PerformPhysics(DeltaTime);
		}

		UBOOL SavedLoop = 0;
		APlayerController* Controller = nullptr;
		UViewport* Viewport = nullptr;
		UInput* Input = nullptr;
		FWalkInputEngine Engine;
	};
}

TEST_F(KeyWalkTest, KeysThroughTheBindingsWalkThePawnAndItStopsWhenTheyAreUp)
{
	// The player faces +Y: its right is -X. The keys come in pairs that undo
	// each other's walk, so the pawn stays clear of the room's walls.
	struct FCase
	{
		const char* What;
		INT Key;
		FLOAT DirX, DirY;
	};
	const FCase Cases[] = {
		{"forward", 'W', 0.f, 1.f},
		{"backward", 'S', 0.f, -1.f},
		{"strafe left", 'A', 1.f, 0.f},
		{"strafe right", 'D', -1.f, 0.f},
	};
	APawn* Pawn = Controller->Pawn;
	ASSERT_EQ(Pawn->Physics, PM_Walking);
	// The start stands a little above the floor: the pawn settles onto it first.
	for (int i = 0; i < 10; ++i) Frame(0.05f);
	ASSERT_EQ(Pawn->Velocity.SizeSquared(), 0.f);
	for (const FCase& C : Cases)
	{
		const FVector Start = Pawn->Location;
		ASSERT_TRUE(Engine.InputEvent(Viewport, C.Key, KA_Press, 1.f)) << C.What << ": the binding takes the key";
		for (int i = 0; i < 3; ++i) Frame(0.05f);
		const FVector Moved = Pawn->Location - Start;
		EXPECT_GT(Moved.X * C.DirX + Moved.Y * C.DirY, 5.f) << C.What << ": the pawn walks the key's way";
		EXPECT_NEAR(Moved.X * C.DirY - Moved.Y * C.DirX, 0.f, 0.5f) << C.What << ": and nowhere else";
		EXPECT_NEAR(Moved.Z, 0.f, 0.5f) << C.What << ": on the floor";

		Engine.InputEvent(Viewport, C.Key, KA_Release, 1.f);
		for (int i = 0; i < 40; ++i) Frame(0.05f);
		EXPECT_EQ(Pawn->Acceleration.SizeSquared(), 0.f) << C.What << ": no key, no push";
		const FVector Rest = Pawn->Location;
		Frame(0.05f);
		EXPECT_NEAR((Pawn->Location - Rest).Size(), 0.f, 0.01f) << C.What << ": the pawn has come to rest";
	}
}

TEST_F(KeyWalkTest, TheCrouchKeyCrouchesTheWalkingPawnAndItStandsWhenTheKeyIsUp)
{
	AEPawn* Pawn = Cast<AEPawn>(Controller->Pawn);
	ASSERT_NE(Pawn, nullptr);
	for (int i = 0; i < 10; ++i) Frame(0.05f);
	const FLOAT StandHeight = Pawn->CollisionHeight;
	ASSERT_GT(StandHeight, Pawn->CrouchHeight);
	// Walking forward and then back keeps the pawn inside the room; the crouch key is down for the middle of it.
	ASSERT_TRUE(Engine.InputEvent(Viewport, 'W', KA_Press, 1.f));
	for (int i = 0; i < 6; ++i) Frame(0.05f);
	EXPECT_FALSE(Pawn->IsCrouched());
	const FLOAT StandingSpeed = Pawn->GroundSpeed;
	ASSERT_TRUE(Engine.InputEvent(Viewport, 'C', KA_Press, 1.f)) << "the binding takes the crouch key";
	for (int i = 0; i < 6; ++i) Frame(0.05f);
	EXPECT_TRUE(Pawn->IsCrouched());
	EXPECT_EQ(Pawn->CollisionHeight, Pawn->CrouchHeight);
	EXPECT_LT(Pawn->GroundSpeed, StandingSpeed) << "crouched it walks on the slower curve";
	EXPECT_GT(Pawn->Velocity.Y, 0.f) << "and it still walks";
	Engine.InputEvent(Viewport, 'W', KA_Release, 1.f);
	Engine.InputEvent(Viewport, 'C', KA_Release, 1.f);
	for (int i = 0; i < 6; ++i) Frame(0.05f);
	EXPECT_FALSE(Pawn->IsCrouched()) << "with room above it the pawn stands";
	EXPECT_EQ(Pawn->CollisionHeight, StandHeight);
}
