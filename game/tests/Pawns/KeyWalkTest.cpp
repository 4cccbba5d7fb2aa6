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
#include "game/Pawns/EPlayerController.h"

#include <filesystem>
#include <fstream>
#include <string>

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

namespace
{
	// The command a shipped default user ini binds to a key name ("JoyY=Axis ..."), empty when none.
	std::string DefaultBinding(const char* File, const char* Key)
	{
		std::ifstream In(std::filesystem::path(GH_CONTENT_DIR "/System") / File);
		const std::string Prefix = std::string(Key) + "=";
		std::string Line;
		while (std::getline(In, Line))
		{
			if (!Line.empty() && Line.back() == '\r') Line.pop_back();
			if (Line.compare(0, Prefix.size(), Prefix) == 0) return Line.substr(Prefix.size());
		}
		return std::string();
	}
}

// The stick as the viewport hands it over (forward positive, right positive, -1..1) through the
// shipped bindings: pushed forward the pawn walks ahead, pushed right it strafes right, inside the
// binding's dead zone it stands, and half way it walks slower than pushed all the way.
TEST_F(KeyWalkTest, TheStickThroughTheDefaultBindingsWalksThePawnItsWay)
{
	constexpr INT JoyX = 224, JoyY = 225;
	// The walking speed steps with the level's frame time.
	Info->FrameDeltaTime = 0.05f;
	for (const char* File : {"Glasshollow3DefaultUser.ini", "Glasshollow3DefaultUser_azerty.ini"})
	{
		SCOPED_TRACE(File);
		const std::string X = DefaultBinding(File, "JoyX"), Y = DefaultBinding(File, "JoyY");
		ASSERT_FALSE(X.empty());
		ASSERT_FALSE(Y.empty());
		Input->Bindings[JoyX] = FString(coretest::Wide(X).c_str());
		Input->Bindings[JoyY] = FString(coretest::Wide(Y).c_str());
		AEPlayerController* C = Cast<AEPlayerController>(Controller);
		ASSERT_NE(C, nullptr);
		APawn* Pawn = Controller->Pawn;
		struct FCase
		{
			const char* What;
			FLOAT StickX, StickY;
			FLOAT Forward, Strafe; // the controller's input axes
			FLOAT DirX, DirY;      // the way the pawn goes (it faces +Y, its right is -X)
			FLOAT Fraction;        // the speed fraction it settles at (-1: still rising)
		};
		const FCase Cases[] = {
			{"forward all the way", 0.f, 1.f, 1.f, 0.f, 0.f, 1.f, -1.f},
			{"back all the way", 0.f, -1.f, -1.f, 0.f, 0.f, -1.f, -1.f},
			// Half the stick past the settings' dead zone of 0.2, up to their full 0.9.
			{"forward half way", 0.f, 0.6f, 0.5f, 0.f, 0.f, 1.f, 0.3f / 0.7f},
			{"right half way", 0.6f, 0.f, 0.f, 0.5f, -1.f, 0.f, 0.3f / 0.7f},
			{"inside the dead zone", 0.1f, 0.15f, 0.f, 0.f, 0.f, 0.f, 0.f},
		};
		FLOAT FullSpeed = 0.f;
		constexpr INT Frames = 6;
		for (int i = 0; i < 10; ++i) Frame(0.05f);
		const FVector Home = Pawn->Location;
		for (const FCase& K : Cases)
		{
			SCOPED_TRACE(K.What);
			// Each case starts at rest where the pawn settled.
			Level->FarMoveActor(Pawn, Home, 0, 1);
			Pawn->Velocity = FVector(0.f, 0.f, 0.f);
			C->SpeedFraction = 0.f;
			for (int i = 0; i < 10; ++i) Frame(0.05f);
			ASSERT_EQ(Pawn->Velocity.SizeSquared(), 0.f) << "at rest before the stick moves";
			const FVector Start = Pawn->Location;
			for (int i = 0; i < Frames; ++i)
			{
				Input->InputAxis(JoyX, K.StickX, 0.05f);
				Input->InputAxis(JoyY, K.StickY, 0.05f);
				Frame(0.05f);
			}
			EXPECT_NEAR(C->InputForward, K.Forward, 1e-4f);
			EXPECT_NEAR(C->InputStrafe, K.Strafe, 1e-4f);
			const FVector Moved = Pawn->Location - Start;
			if (K.DirX == 0.f && K.DirY == 0.f)
			{
				EXPECT_NEAR(Moved.Size(), 0.f, 0.01f) << "the pawn stands";
			}
			else
			{
				EXPECT_GT(Moved.X * K.DirX + Moved.Y * K.DirY, 5.f) << "the pawn goes the stick's way";
				EXPECT_NEAR(Moved.X * K.DirY - Moved.Y * K.DirX, 0.f, 0.5f) << "and nowhere else";
			}
			// The fraction rises by at most 2 a second; the ground speed follows it on the curve.
			EXPECT_LE(C->SpeedFraction, 2.f * 0.05f * Frames + 1e-4f);
			if (K.Fraction >= 0.f)
			{
				EXPECT_NEAR(C->SpeedFraction, K.Fraction, 1e-3f);
			}
			if (K.Forward == 1.f) FullSpeed = Pawn->GroundSpeed;
			if (K.Forward == 0.5f)
			{
				EXPECT_LT(Pawn->GroundSpeed, FullSpeed) << "half way walks slower";
			}
			Input->InputAxis(JoyX, 0.f, 0.05f);
			Input->InputAxis(JoyY, 0.f, 0.05f);
		}
	}
}
