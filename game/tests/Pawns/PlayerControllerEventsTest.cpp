/*
 * Drives a player controller and its pawn through their script events and checks what comes back.
 * The fixture builds a linked pair for each test, writes input axes straight into the controller
 * and raises events by name with a parameter block that also carries the answers. From there the
 * effects are read where they land: the pawn's acceleration and rotation, the controller's view,
 * the camera values in the block, the pauser of a level info, or a menu object that records what
 * it is sent. Links a test adds, such as a viewport, menus or input options, have to be in place
 * before the event is raised.
 */
#include "GameTestSupport.h"

#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnViewport.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PlayerInput.h"

#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace
{
	// Google Test makes a new fixture object for every test, so the controller and the pawn start
	// from their class defaults each time. Within one test the rows of a case table share them,
	// which is why the loops set again what the last row may have changed.
	class PlayerControllerEventsTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ASSERT_NE(gametest::GameScriptPackage(), nullptr);
			// The switch is global to the process, so the old value is kept here and put back in
			// TearDown for the tests that run afterwards.
			SavedScriptable = GIsScriptable;
			GIsScriptable = 1;
			Controller = ConstructObject<AEPlayerController>(gametest::ScriptClass(TEXT("GHPlayerController")), GTransientPackage);
			Pawn = ConstructObject<AEPawn>(gametest::ScriptClass(TEXT("GHPawn")), GTransientPackage);
			ASSERT_NE(Controller, nullptr);
			ASSERT_NE(Pawn, nullptr);
			// The link goes both ways, because the controller moves the pawn it holds and the pawn
			// knows its controller. The test without a pawn cuts only the controller's side.
			Controller->Pawn = Pawn;
			Pawn->Controller = Controller;
		}
		void TearDown() override { GIsScriptable = SavedScriptable; }

		// Finds the axis by name in the class's reflected properties and writes at its offset
		// inside the object. The cast accepts float properties only, so a renamed or retyped axis
		// fails here instead of having bytes written over some other field.
		void SetAxis(const TCHAR* Name, FLOAT Value)
		{
			UFloatProperty* P = Cast<UFloatProperty>(Controller->GetClass()->FindProperty(Name));
			ASSERT_NE(P, nullptr) << coretest::Narrow(Name);
			*reinterpret_cast<FLOAT*>(reinterpret_cast<BYTE*>(Controller) + P->Offset) = Value;
		}
		// Raised the way the engine raises it: by name, with its parameter block.
		void Raise(const TCHAR* Event, void* Parms)
		{
			// A failed ASSERT leaves this helper, not the calling test, so after an unknown event
			// name the test goes on with its block unchanged.
			UFunction* F = Controller->FindFunction(FName(Event));
			ASSERT_NE(F, nullptr) << coretest::Narrow(Event);
			// The block is passed as untyped memory. Its struct must list the event's parameters
			// in their order and with their sizes, the return value last; the compiler cannot
			// check this.
			appCallScriptEvent(Controller, F, Parms);
		}
		void Tick(FLOAT DeltaTime)
		{
			struct { FLOAT DeltaTime; } Parms{DeltaTime};
			Raise(TEXT("PlayerTick"), &Parms);
		}

		UBOOL SavedScriptable = 0;
		AEPlayerController* Controller = nullptr;
		AEPawn* Pawn = nullptr;
	};

	struct FTickCase
	{
		const char* What;
		FLOAT BaseY, Strafe, Turn, LookUp;
		// Angles are whole numbers with 65536 to the full circle, so 16384 is a quarter turn and
		// faces +Y.
		INT StartYaw, StartPitch;
		FLOAT DeltaTime;
		FLOAT AccelX, AccelY; // in units of the pawn's acceleration rate
		INT Yaw, Pitch;
		// The menus hold the player still (the front end's pause).
		bool Paused = false;
	};
}

TEST_F(PlayerControllerEventsTest, PlayerTickTurnsTheAxesIntoTheWalkAndTheView)
{
	// Both axes at 300 would give a vector longer than either alone. It is cut to length 1, which
	// leaves 1/sqrt(2), about 0.707, on each axis.
	const FLOAT Diagonal = 1.f / std::sqrt(2.f);
	// Turn and look are rates per second: 16384 over 0.5 s turns 8192. From 61440, another 8192
	// makes 69632, which wraps to 4096. A look of 100000 over 1 s is held at 16384, and downwards
	// at -16384, stored as 49152. Walk input above 1 counts as 1, so 300 gives the full rate while
	// 0.5 gives half of it.
	const FTickCase Cases[] = {
		{"no input", 0, 0, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0},
		{"forward facing +X", 300, 0, 0, 0, 0, 0, 0.1f, 1, 0, 0, 0},
		{"forward facing +Y", 300, 0, 0, 0, 16384, 0, 0.1f, 0, 1, 16384, 0},
		{"back facing +X", -300, 0, 0, 0, 0, 0, 0.1f, -1, 0, 0, 0},
		{"strafe right facing +X", 0, 300, 0, 0, 0, 0, 0.1f, 0, 1, 0, 0},
		{"half a stick forward", 0.5f, 0, 0, 0, 0, 0, 0.1f, 0.5f, 0, 0, 0},
		{"forward and right together are no faster", 300, 300, 0, 0, 0, 0, 0.1f, Diagonal, Diagonal, 0, 0},
		{"turning for half a second", 0, 0, 16384, 0, 0, 0, 0.5f, 0, 0, 8192, 0},
		{"turning past the full circle wraps", 0, 0, 8192, 0, 61440, 0, 1.f, 0, 0, 4096, 0},
		{"looking up stops at a quarter turn", 0, 0, 0, 100000, 0, 0, 1.f, 0, 0, 0, 16384},
		{"looking down stops at a quarter turn", 0, 0, 0, -100000, 0, 0, 1.f, 0, 0, 0, 65536 - 16384},
		{"looking up does not lift the walk", 300, 0, 0, 8192, 0, 0, 1.f, 1, 0, 0, 8192},
		{"a bad time step turns nothing", 0, 0, 16384, 16384, 100, 0, NAN, 0, 0, 100, 0},
		{"a paused player neither walks nor turns", 300, 300, 16384, 8192, 100, 0, 0.5f, 0, 0, 100, 0, true},
	};
	for (const FTickCase& C : Cases)
	{
		SetAxis(TEXT("aBaseY"), C.BaseY);
		SetAxis(TEXT("aStrafe"), C.Strafe);
		SetAxis(TEXT("aTurn"), C.Turn);
		SetAxis(TEXT("aLookUp"), C.LookUp);
		Controller->Rotation = FRotator(C.StartPitch, C.StartYaw, 0);
		// A leftover acceleration shows whether the tick writes a new one. Z is compared exactly
		// with 0, so a tick that left the old vector alone would fail in every row.
		Pawn->Acceleration = FVector(5, 5, 5);
		Controller->SetPaused(C.Paused);
		Tick(C.DeltaTime);
		// The rate is read from the pawn, so the table holds for any positive rate; the tolerance
		// is one hundredth of it.
		const FLOAT Rate = Pawn->AccelRate;
		EXPECT_NEAR(Pawn->Acceleration.X, C.AccelX * Rate, 0.01f * Rate) << C.What;
		EXPECT_NEAR(Pawn->Acceleration.Y, C.AccelY * Rate, 0.01f * Rate) << C.What;
		EXPECT_EQ(Pawn->Acceleration.Z, 0.f) << C.What;
		EXPECT_EQ(Controller->Rotation.Yaw, C.Yaw) << C.What;
		EXPECT_EQ(Controller->Rotation.Pitch, C.Pitch) << C.What;
		EXPECT_EQ(Pawn->Rotation.Yaw, C.Yaw) << C.What << ": the pawn faces the view";
		EXPECT_EQ(Pawn->Rotation.Pitch, 0) << C.What << ": the pawn stays upright";
	}
}

TEST_F(PlayerControllerEventsTest, OnALadderForwardClimbsAndTheStrafeKeysMoveAlongIt)
{
	// The surface faces -X: the pawn faces +X onto it, its right is +Y.
	struct FCase { const char* What; FLOAT BaseY, Strafe; FLOAT AccelY, AccelZ; };
	const FCase Cases[] = {
		{"forward climbs", 300, 0, 0, 1},
		{"back descends", -300, 0, 0, -1},
		{"strafe right moves right along it", 0, 300, 1, 0},
		{"no input holds on", 0, 0, 0, 0},
	};
	for (const FCase& C : Cases)
	{
		SetAxis(TEXT("aBaseY"), C.BaseY);
		SetAxis(TEXT("aStrafe"), C.Strafe);
		Pawn->Physics = PM_SurfaceCrawl;
		Pawn->FloorNormal = FVector(-1.f, 0.f, 0.f);
		Pawn->Rotation = FRotator(0, 0, 0);
		// The view points elsewhere on purpose. Yaw 20000 is about 110 degrees, and a strafe taken
		// from the view would push mostly along -X; the expected +Y comes from the pawn facing its
		// surface.
		Controller->Rotation = FRotator(0, 20000, 0);
		Tick(0.1f);
		const FLOAT Rate = Pawn->AccelRate;
		EXPECT_NEAR(Pawn->Acceleration.X, 0.f, 0.01f * Rate) << C.What;
		EXPECT_NEAR(Pawn->Acceleration.Y, C.AccelY * Rate, 0.01f * Rate) << C.What;
		EXPECT_NEAR(Pawn->Acceleration.Z, C.AccelZ * Rate, 0.01f * Rate) << C.What;
		EXPECT_EQ(Pawn->Physics, PM_SurfaceCrawl) << C.What;
		EXPECT_EQ(Pawn->Rotation.Yaw, 0) << C.What << ": a climber faces its surface, not the view";
	}
}

TEST_F(PlayerControllerEventsTest, AControllerWithoutAPawnStillTurnsItsView)
{
	// With no pawn there is nothing to accelerate, yet the turn must still be applied: 1000 a
	// second for one second gives yaw 1000.
	Controller->Pawn = nullptr;
	SetAxis(TEXT("aTurn"), 1000.f);
	Controller->Rotation = FRotator(0, 0, 0);
	Tick(1.f);
	EXPECT_EQ(Controller->Rotation.Yaw, 1000);
}

TEST_F(PlayerControllerEventsTest, TheViewIsFromThePawnsEyesElseFromTheController)
{
	// The event writes its answer into this block. It starts empty, so the values checked below
	// must have come from the event.
	struct { AActor* ViewActor; FVector CameraLocation; FRotator CameraRotation; } Parms{nullptr, FVector(0, 0, 0), FRotator(0, 0, 0)};
	Pawn->Location = FVector(10, 20, 30);
	Controller->Location = FVector(-1, -2, -3);
	Controller->Rotation = FRotator(100, 200, 0);
	Raise(TEXT("PlayerCalcView"), &Parms);
	EXPECT_EQ(Parms.ViewActor, Pawn);
	EXPECT_EQ(Parms.CameraLocation.X, 10.f);
	EXPECT_EQ(Parms.CameraLocation.Y, 20.f);
	// The eye height is added to the pawn's Z only, and the angles come from the controller, whose
	// pitch the upright pawn does not share.
	EXPECT_EQ(Parms.CameraLocation.Z, 30.f + Pawn->BaseEyeHeight);
	EXPECT_EQ(Parms.CameraRotation.Yaw, 200);
	EXPECT_EQ(Parms.CameraRotation.Pitch, 100);

	// The block still holds the pawn's answer from the first call, so X has to change from 10 to
	// -1. No eye height is added now: Z is the controller's own -3.
	Controller->Pawn = nullptr;
	Raise(TEXT("PlayerCalcView"), &Parms);
	EXPECT_EQ(Parms.ViewActor, Controller);
	EXPECT_EQ(Parms.CameraLocation.X, -1.f);
	EXPECT_EQ(Parms.CameraLocation.Z, -3.f);
}

namespace
{
	// The player's menus, keeping the events their controller sends them.
	class UHudEventRecordingMenus : public UObject, public FEngineMenuInteraction
	{
		DECLARE_CLASS(UHudEventRecordingMenus, UObject, 0, GameTest)
	public:
		std::vector<std::pair<INT, INT>> Events;
		std::vector<FString> Texts;
		UBOOL SendMenuEvent(UObject* C, INT Code, INT Param1, const TCHAR* Text) override
		{
			// An event without a sender is left out of the list, so a missing entry also shows
			// that the controller did not pass itself on. The text below is kept either way.
			if (C) Events.emplace_back(Code, Param1);
			// A null text is stored as a marker, which keeps it distinct from an empty string.
			Texts.push_back(FString(Text ? Text : TEXT("(none)")));
			return 1;
		}
		std::vector<std::tuple<INT, INT, BYTE>> SyncEvents;
		UBOOL SendSyncEvent(UObject* C, INT Message, INT Kind, const BYTE* Payload) override
		{
			// Only the first payload byte is kept, with 0 standing for no payload, so a test needs
			// a first byte other than 0 to tell the two apart.
			if (C) SyncEvents.emplace_back(Message, Kind, Payload ? Payload[0] : BYTE(0));
			return 1;
		}
		void ForwardToAllMenus(INT, INT, INT) override {}
		DWORD GetInteractionFlags() override { return 0; }
		void SetInteractionFlags(DWORD) override {}
		void SetMenuPage(INT) override {}
		UBOOL CreateMenusManagers(UEngine*) override { return 1; }
		void DestroyMenusManagers() override {}
	};
	IMPLEMENT_CLASS(UHudEventRecordingMenus)
}

TEST_F(PlayerControllerEventsTest, TheHudEventsOfTheMissionAndTheInteractionsReachThePlayersMenus)
{
	// Both blocks share one layout: code, flag, object. The second carries the pawn, but the
	// recorder sees only the code and the flag.
	struct { INT Code; INT Flag; UObject* Object; } Goals{11, 0, nullptr}, List{3, 1, Pawn};
	// Without a viewport there are no menus to tell: nothing happens.
	Raise(TEXT("SendHudEvent"), &Goals);
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), GTransientPackage);
	UHudEventRecordingMenus* Menus = ConstructObject<UHudEventRecordingMenus>(UHudEventRecordingMenus::StaticClass(), GTransientPackage);
	Viewport->MenuInteraction = Menus;
	Controller->Player = Viewport;
	Raise(TEXT("SendHudEvent"), &Goals);
	Raise(TEXT("SendHudEvent"), &List);
	EXPECT_EQ(Menus->Events, (std::vector<std::pair<INT, INT>>{{11, 0}, {3, 1}}));
	// The objects are not deleted here, so the links are cut to keep them from pointing at each
	// other after the test.
	Controller->Player = nullptr;
	Viewport->MenuInteraction = nullptr;
}

// The pattern's player messages (the mission timer, a value, a text) go to the player's menus
// with their code, value and text; a player without menus answers that nothing took them.
TEST_F(PlayerControllerEventsTest, MessagesForwardedToTheInteractionReachThePlayersMenus)
{
	EXPECT_FALSE(Controller->ForwardToInteraction(9, 1, TEXT(""))) << "no viewport, no menus";
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), GTransientPackage);
	Controller->Player = Viewport;
	EXPECT_FALSE(Controller->ForwardToInteraction(9, 1, TEXT(""))) << "a viewport without menus";
	UHudEventRecordingMenus* Menus = ConstructObject<UHudEventRecordingMenus>(UHudEventRecordingMenus::StaticClass(), GTransientPackage);
	Viewport->MenuInteraction = Menus;
	EXPECT_TRUE(Controller->ForwardToInteraction(9, 1, nullptr));
	EXPECT_TRUE(Controller->ForwardToInteraction(21, 0, TEXT("Take the item")));
	EXPECT_EQ(Menus->Events, (std::vector<std::pair<INT, INT>>{{9, 1}, {21, 0}}));
	// This must be an ASSERT, as the lines below index both entries.
	ASSERT_EQ(Menus->Texts.size(), 2u);
	// The null passed above must arrive as an empty string; had it been handed on as null, the
	// recorder would have stored its marker.
	EXPECT_TRUE(Menus->Texts[0] == FString(TEXT(""))) << "no text is an empty one";
	EXPECT_TRUE(Menus->Texts[1] == FString(TEXT("Take the item")));
	Controller->Player = nullptr;
	Viewport->MenuInteraction = nullptr;
}

// A lock-step game's event for the player reaches his menus with its payload;
// without menus nothing takes it.
TEST_F(PlayerControllerEventsTest, ALockStepEventForThePlayerReachesHisMenus)
{
	// The bytes not listed are zero. The first one, 2, is what the recorder reports for the call
	// with a payload, against 0 for the call with null.
	const BYTE Payload[24] = {2, 1};
	EXPECT_FALSE(Controller->ReceiveSyncEvent(25, 13, Payload)) << "no viewport, no menus";
	UViewport* Viewport = ConstructObject<UViewport>(UViewport::StaticClass(), GTransientPackage);
	Controller->Player = Viewport;
	EXPECT_FALSE(Controller->ReceiveSyncEvent(25, 13, Payload)) << "a viewport without menus";
	UHudEventRecordingMenus* Menus = ConstructObject<UHudEventRecordingMenus>(UHudEventRecordingMenus::StaticClass(), GTransientPackage);
	Viewport->MenuInteraction = Menus;
	EXPECT_TRUE(Controller->ReceiveSyncEvent(25, 13, Payload));
	EXPECT_TRUE(Controller->ReceiveSyncEvent(25, 4, nullptr));
	EXPECT_EQ(Menus->SyncEvents, (std::vector<std::tuple<INT, INT, BYTE>>{{25, 13, 2}, {25, 4, 0}}));
	Controller->Player = nullptr;
	Viewport->MenuInteraction = nullptr;
}

// The pause events stop and start the controller's level, whichever way the
// game pauses (the menus' pages, the game flow's loads, the game over), and
// the level answers whether it stands.
TEST_F(PlayerControllerEventsTest, ThePauseEventsStopAndStartTheLevel)
{
	ALevelInfo* Info = ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
	ASSERT_NE(Info, nullptr);
	Controller->LevelInfo = Info;
	// The three pause events take blocks of different shapes, so each has its own struct; mixing
	// them up would make the event read or write the wrong fields.
	struct FPauseBlock { INT Pause; INT Second; INT ReturnValue; };
	struct FFlowBlock { INT Pause; INT ReturnValue; };
	struct FNotSoundBlock { INT Pause; };
	struct FCase
	{
		const char* What;
		INT Pause;
		DWORD PauserBefore, PauserAfter;
	};
	const FCase PauseCases[] = {
		{"a page pauses", 1, 0, 1},
		{"a page resumes", 0, 1, 0},
		{"a second pause keeps it paused", 1, 1, 1},
	};
	for (const FCase& C : PauseCases)
	{
		SCOPED_TRACE(C.What);
		Info->Pauser = C.PauserBefore;
		// The return value starts at 0, so the 1 expected below has to be written by the event.
		FPauseBlock P{C.Pause, 0, 0};
		Raise(TEXT("PauseGame"), &P);
		EXPECT_EQ(Info->Pauser, C.PauserAfter);
		EXPECT_EQ(P.ReturnValue, 1);
		// It starts at -1, which is neither answer, so an event that wrote nothing fails in both
		// the paused and the running rows.
		struct { INT ReturnValue; } Asked{-1};
		Raise(TEXT("IsGamePaused"), &Asked);
		EXPECT_EQ(Asked.ReturnValue, C.PauserAfter ? 1 : 0);
	}
	// The game flow's pause for a load answers false, so the engine's resume reaches the event too.
	Info->Pauser = 0;
	// Here the return value starts at 1 because the expected answer is 0.
	FFlowBlock Flow{1, 1};
	Raise(TEXT("GameFlowSetPause"), &Flow);
	EXPECT_NE(Info->Pauser, 0u);
	EXPECT_EQ(Flow.ReturnValue, 0);
	Flow = FFlowBlock{0, 1};
	Raise(TEXT("GameFlowSetPause"), &Flow);
	EXPECT_EQ(Info->Pauser, 0u);
	FNotSoundBlock GameOver{1};
	Raise(TEXT("PauseGameNotSound"), &GameOver);
	EXPECT_NE(Info->Pauser, 0u) << "the game over stops the level as well";
}

TEST_F(PlayerControllerEventsTest, TheEngineAsksThePlayersControllerHowFastItsMeshCatchesUpAfterAStep)
{
	ALevelInfo* Info = ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
	ASSERT_NE(Info, nullptr);
	Info->SetBegunPlay(1);
	Controller->LevelInfo = Info;
	// A rate of none would leave the player's mesh hanging a step off his pawn.
	EXPECT_FLOAT_EQ(100.f, Controller->eventStepDampingFadeOut());
	Controller->LevelInfo = nullptr;
}

TEST_F(PlayerControllerEventsTest, TheMouseTurnsTheViewByThePlayersSensitivityAndInversion)
{
	struct FCase { const char* What; bool bOptions; FLOAT Sensitivity; UBOOL bInvert; INT Yaw, Pitch; };
	// The motion is scaled by sensitivity / 10: at 20, 4096 becomes 8192, and at 5, 2048 becomes
	// 1024. Inversion flips the pitch alone, so 2048 becomes -2048 and is stored as 63488.
	const FCase Cases[] = {
		{"no settings: the raw motion", false, 0, 0, 4096, 2048},
		{"the neutral sensitivity", true, 10, 0, 4096, 2048},
		{"twice as sensitive", true, 20, 0, 8192, 4096},
		{"half as sensitive", true, 5, 0, 2048, 1024},
		{"inverted: the mouse up looks down", true, 10, 1, 4096, 65536 - 2048},
	};
	UPlayerInput* Options = ConstructObject<UPlayerInput>(UPlayerInput::StaticClass(), Controller);
	for (const FCase& C : Cases)
	{
		Options->MouseSensitivity = C.Sensitivity;
		Options->bInvertMouseUp = C.bInvert;
		// In the first row the options object exists but is not linked. Its sensitivity of 0 must
		// not count, or the view would stand still.
		Controller->InputOptions = C.bOptions ? Options : nullptr;
		SetAxis(TEXT("aMouseX"), 4096);
		SetAxis(TEXT("aMouseY"), 2048);
		// The rows share one controller, so without this their turns would add up.
		Controller->Rotation = FRotator(0, 0, 0);
		Tick(1.f);
		EXPECT_EQ(Controller->Rotation.Yaw, C.Yaw) << C.What;
		EXPECT_EQ(Controller->Rotation.Pitch, C.Pitch) << C.What;
	}
	// The pointer is cleared before the delete so that the controller never holds a freed object.
	Controller->InputOptions = nullptr;
	delete Options;
}
