// The player walked along the first map's corridor from a game controller:
// an SDL virtual joystick read by the game window's viewport, its axes through
// the shipped default bindings into the player's input, the controller's tick
// and the walking speed curve, the pawn's physics. Pushed all the way the
// pawn runs the corridor at the curve's top speed, pushed half way at the
// curve's speed for the fraction the stick leaves past the dead zone, and the
// forward key through the same viewport runs it as the full stick does.
#include "FirstMapPlay.h"
#include "MapLayout.h"

#include "windows/WinJoystickMgr.h"
#include "windows/WindowsClient.h"
#include "windows/WindowsViewport.h"

#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"
#include "core/Math/MathFunctions.h"
#include "engine/Client/ClientEngine.h"
#include "engine/Game/PlayerInputLink.h"
#include "engine/Input/InputKeys.h"
#include "engine/Input/InputSeams.h"
#include "engine/Input/UnInput.h"
#include "engine/Level/PlayerController.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Rules/GameScriptClasses.h"

#include "platform/sdl/SdlWindows.h"
#include "SdlVirtualPad.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace
{
	using namespace FirstMap;

	// The engine as the window and the player's input see it: the events a
	// viewport raises go to the player's input object and its bindings, the
	// way the game engine takes them; no session, no lock-step.
	struct FStickEngine : FClientEngine, FInputEngine
	{
		UInput* Input = nullptr;
		DOUBLE GetCurrentTime() override { return 0.0; }
		DOUBLE GetLevelTimeSeconds() override { return 0.0; }
		UBOOL Key(UViewport*, INT) override { return 0; }
		UBOOL InputEvent(UViewport*, INT Key, INT Action, FLOAT Delta) override
		{
			return Input && Input->InputEvent(Key, Action, Delta) && Input->ProcessKey(*GLog, Key, Action, 0, Delta);
		}
		void MouseButtonHook(UViewport*, DWORD, FLOAT, FLOAT) override {}
		void ApplyViewportGamma() override {}
		void ReleaseAudioViewport(UViewport*) override {}
		URenderDevice* GetEngineRenderDevice() override { return nullptr; }
		FExec* GetEngineExec() override { return nullptr; }
		UEngine* GetEngineObject() override { return nullptr; }
		QWORD GetFrameCounter() override { return 100000; }
		DOUBLE GetEngineTime() override { return 0.0; }
		UBOOL IsCoopGame() override { return 0; }
		UBOOL IsLockStepGame() override { return 0; }
		INT GetSessionRole() override { return 0; }
	};

	// The command the shipped default user ini binds to a key name, empty when none.
	FString ShippedBinding(const char* Key)
	{
		std::ifstream In(std::string(GH_CONTENT_SOURCE_DIR) + "/System/Glasshollow3DefaultUser.ini");
		const std::string Prefix = std::string(Key) + "=";
		std::string Line;
		while (std::getline(In, Line))
		{
			if (!Line.empty() && Line.back() == '\r') Line.pop_back();
			if (Line.compare(0, Prefix.size(), Prefix) == 0) return FString(enginetest::Wide(Line.substr(Prefix.size())).c_str());
		}
		return FString();
	}

	class FirstMapStickWalkTest : public firstmapplay::FirstMapPlayTest
	{
	protected:
		void SetUp() override
		{
			FirstMapPlayTest::SetUp();
			if (HasFatalFailure()) return;
			// The input is read only while the game's main loop runs.
			SavedLoop = GMainLoopRunning;
			GMainLoopRunning = 1;
			Map = Load();
			ASSERT_NE(nullptr, Map.Level);
			LogIn();
			if (HasFatalFailure()) return;
			OpenGamePad();
		}
		void TearDown() override
		{
			appSetPlayerInputEngine(nullptr);
			if (Controller) Controller->Player = nullptr;
			if (Viewport)
			{
				Viewport->Input = nullptr;
				Viewport->Actor = nullptr;
			}
			if (Client)
			{
				if (Client->JoystickManager) Client->JoystickManager->ReleaseDevices();
				while (Client->Viewports.Num()) delete Client->Viewports(0);
				delete Client;
			}
			sdltest::DetachVirtualPads();
			plat::sdl::StopJoysticks();
			plat::sdl::StopVideo();
			delete Input;
			GIsScriptable = SavedScriptable;
			GMainLoopRunning = SavedLoop;
			FirstMapPlayTest::TearDown();
		}

		// The game's login at the player start, as the level raises it.
		void LogIn()
		{
			// Building the map made the game's script classes.
			UClass* GameClass = FindObject<UClass>(UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE), TEXT("GHGameInfo"));
			ASSERT_NE(nullptr, GameClass);
			SavedScriptable = GIsScriptable;
			GIsScriptable = 1;
			AActor* Game = Map.Level->SpawnActor(GameClass, NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
			ASSERT_NE(nullptr, Game);
			FString Error;
			Controller = Cast<AEPlayerController>(firstmapplay::RaiseLogin(Game, Error));
			ASSERT_NE(nullptr, Controller) << enginetest::Narrow(Error);
			Pawn = Cast<AEPawn>(Controller->Pawn);
			ASSERT_NE(nullptr, Pawn);
			ALevelInfo* Info = Map.Level->GetLevelInfo();
			Pawn->PhysicsVolume = Info->GetDefaultPhysicsVolume();
			Pawn->Region = Map.Level->Model->PointRegion(Info, Pawn->Location);
			Start = Pawn->Location;
			PlayerTick = Controller->FindFunction(FName(TEXT("PlayerTick")));
			ASSERT_NE(nullptr, PlayerTick);
		}

		// The game window's client with one viewport, the player's input on it
		// with the shipped stick bindings, and a virtual game pad selected.
		void OpenGamePad()
		{
			setenv("SDL_VIDEODRIVER", "offscreen", 1);
			setenv("SDL_AUDIODRIVER", "dummy", 1);
			Client = static_cast<UWindowsClient*>(UObject::ConstructObject(UWindowsClient::StaticClass(), GTransientPackage));
			Client->Init(&Engine);
			Viewport = Cast<UWindowsViewport>(Client->NewViewport(TEXT("Viewport0")));
			ASSERT_NE(nullptr, Viewport);
			Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
			Viewport->Input = Input;
			Viewport->Actor = Controller;
			Controller->Player = Viewport;
			Engine.Input = Input;
			appSetPlayerInputEngine(&Engine);
			ASSERT_EQ(Input, appInitPlayerInput(Controller));
			for (const char* Key : {"JoyX", "JoyY"})
			{
				INT Code = 0;
				ASSERT_TRUE(Input->FindKeyByName(enginetest::Wide(Key).c_str(), Code)) << Key;
				Input->Bindings[Code] = ShippedBinding(Key);
				ASSERT_FALSE(Input->Bindings[Code].IsEmpty()) << Key;
			}
			// What the default ini's MoveForward alias runs.
			Input->Bindings[static_cast<INT>('W')] = TEXT("Axis aBaseY Speed=+300.0");

			ASSERT_TRUE(plat::sdl::StartJoysticks()) << SDL_GetError();
			// Its first two axes are the stick that strafes and walks.
			const int Index = sdltest::AttachVirtualPad(0x045E, 0x0202, "Pad");
			ASSERT_GE(Index, 0) << SDL_GetError();
			UWinJoystickMgr* Manager = Client->JoystickManager;
			ASSERT_NE(nullptr, Manager);
			Manager->UseJoystick = 1;
			Manager->EnumerateDevices();
			Manager->Acquire();
			ASSERT_TRUE(Manager->HasSelection());
			Stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(Index));
			ASSERT_TRUE(Stick != nullptr) << SDL_GetError();
		}

		// One frame as the game runs it for the player: the window's input
		// update (the pad's axes), the input's bindings, the controller's
		// tick, the pawn's physics.
		void Frame()
		{
			Now += Dt;
			Viewport->CurrentTime = Now;
			Viewport->LastPresentTime = Now - Dt;
			Viewport->UpdateInput(0);
			Input->ReadInput(Dt, *GLog);
			Map.Level->GetLevelInfo()->FrameDeltaTime = Dt;
			struct { FLOAT DeltaTime; } Parms{Dt};
			appCallScriptEvent(Controller, PlayerTick, &Parms);
			Pawn->PerformPhysics(Dt);
		}
		// The stick pushed forward by a fraction of its travel (SDL's forward is its negative Y).
		void PushStick(FLOAT Forward)
		{
			SDL_JoystickSetVirtualAxis(Stick, 0, 0);
			SDL_JoystickSetVirtualAxis(Stick, 1, static_cast<Sint16>(std::lround(-Forward * 32767.0)));
		}
		// A key goes down or up on the keyboard as SDL reports it, so the
		// viewport's check of the keyboard keeps it held; the window's key
		// message (this test opens no window) is the viewport's input event.
		void HoldKey(SDL_Scancode Code, bool Down)
		{
			SDL_Event E{};
			E.type = Down ? SDL_KEYDOWN : SDL_KEYUP;
			E.key.state = Down ? SDL_PRESSED : SDL_RELEASED;
			E.key.keysym.scancode = Code;
			ASSERT_EQ(1, SDL_PushEvent(&E)) << SDL_GetError();
			Client->PumpWindowMessages();
		}
		// The walking curve's ground speed at a fraction, standing.
		FLOAT CurveSpeed(FLOAT W) const
		{
			const AEPlayerController* C = Controller;
			if (W <= C->WalkSpeedBreak)
			{
				const FLOAT E = (C->WalkSpeedBreak - W) / C->WalkSpeedBreak;
				return E * C->WalkSpeedMin + (1.f - E) * C->WalkSpeedMid;
			}
			const FLOAT Wp = (W - C->WalkSpeedBreak) / (1.f - C->WalkSpeedBreak);
			return Wp * C->WalkSpeedMax + (1.f - Wp) * C->WalkSpeedMid;
		}

		static constexpr FLOAT Dt = 1.f / 30.f;
		firstmapplay::FLoadedMap Map;
		AEPlayerController* Controller = nullptr;
		AEPawn* Pawn = nullptr;
		UFunction* PlayerTick = nullptr;
		FVector Start;
		UBOOL SavedScriptable = 0;
		UBOOL SavedLoop = 0;
		FStickEngine Engine;
		UWindowsClient* Client = nullptr;
		UWindowsViewport* Viewport = nullptr;
		UInput* Input = nullptr;
		SDL_Joystick* Stick = nullptr;
		DOUBLE Now = 0.0;
	};
}

TEST_F(FirstMapStickWalkTest, TheGamePadAndTheKeysRunThePawnAlongTheCorridorAtTheCurvesSpeeds)
{
	const UEGameSettings* S = Controller->Settings();
	ASSERT_NE(nullptr, S);
	// The binding's own dead zone of 0.2 leaves (0.6 - 0.2) / 0.8 = 0.5 of a stick pushed 0.6;
	// the settings' dead zone 0.2 and full 0.9 make that a fraction of 3/7.
	const FLOAT HalfFraction = appBias(S->SpeedBias, (0.5f - S->InputDeadZone) / (S->InputFullThreshold - S->InputDeadZone));
	struct FCase
	{
		const char* What;
		FLOAT Stick;
		UBOOL bKey;
		FLOAT Forward, Fraction;
	};
	const FCase Cases[] = {
		{"the stick all the way", 1.f, 0, 1.f, 1.f},
		{"the stick half way", 0.6f, 0, 0.5f, HalfFraction},
		{"the forward key", 0.f, 1, 1.f, 1.f},
	};
	for (const FCase& K : Cases)
	{
		SCOPED_TRACE(K.What);
		// Each run starts standing at the player start, facing the corridor.
		Map.Level->FarMoveActor(Pawn, Start, 0, 1);
		Pawn->Velocity = FVector(0.f, 0.f, 0.f);
		Controller->SpeedFraction = 0.f;
		PushStick(0.f);
		for (int i = 0; i < 20; ++i) Frame();
		ASSERT_EQ(PM_Walking, Pawn->Physics);
		ASSERT_EQ(0.f, Pawn->Velocity.SizeSquared()) << "at rest before the input";

		PushStick(K.Stick);
		if (K.bKey)
		{
			HoldKey(SDL_SCANCODE_W, true);
			ASSERT_TRUE(Viewport->InputEvent('W', KEYACTION_Press, 1.f)) << "the binding takes the key";
		}
		// On until the middle of the corridor: the step is behind, the ledge ahead.
		const FLOAT Middle = 0.5f * (StepX + LedgeX);
		INT Frames = 0;
		while (Pawn->Location.X < Middle && Frames < 600)
		{
			Frame();
			++Frames;
		}
		ASSERT_GE(Pawn->Location.X, Middle) << "the pawn reached the corridor after " << Frames << " frames";
		EXPECT_NEAR(Controller->InputForward, K.Forward, 1e-4f);
		EXPECT_NEAR(Controller->InputStrafe, 0.f, 1e-4f);
		EXPECT_NEAR(Controller->SpeedFraction, K.Fraction, 1e-3f) << "the fraction the stick asks for";
		EXPECT_NEAR(Pawn->GroundSpeed, CurveSpeed(K.Fraction), 0.05f) << "the curve's speed for it";
		// A frame's walk in the corridor, straight along it on its floor, at that speed.
		const FVector Before = Pawn->Location;
		Frame();
		const FVector Step = Pawn->Location - Before;
		EXPECT_NEAR(Step.X / Dt, CurveSpeed(K.Fraction), 0.5f);
		EXPECT_NEAR(Step.Y, 0.f, 0.01f);
		EXPECT_NEAR(Pawn->Location.Y, Start.Y, 0.5f);
		EXPECT_NEAR(Pawn->Location.Z, CorridorFloor + Pawn->CollisionHeight, 2.5f) << "on the corridor's floor";

		if (K.bKey)
		{
			HoldKey(SDL_SCANCODE_W, false);
			Viewport->InputEvent('W', KEYACTION_Release, 1.f);
		}
		PushStick(0.f);
		for (int i = 0; i < 30; ++i) Frame();
		EXPECT_EQ(0.f, Pawn->Velocity.SizeSquared()) << "let go, the pawn stands";
		EXPECT_EQ(0.f, Controller->SpeedFraction) << "and its fraction has decayed";
	}
}
