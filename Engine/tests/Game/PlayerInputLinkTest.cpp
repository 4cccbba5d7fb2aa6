// A player controller's input start: its viewport's input object answers to
// the engine and reaches the controller and its pawn, keys pressed and held
// move the pawn's controls, the controller's script sees keys first and the
// input-gate frame holds input back.
#include "../EngineTestSupport.h"
#include "../Input/InputTestSupport.h"
#include "../Level/ActorTestFixtures.h"

#include "engine/Client/UnViewport.h"
#include "engine/Game/PlayerInputLink.h"
#include "engine/Input/UnInput.h"
#include "engine/Level/PlayerController.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnPropertyKinds.h"

#include <gtest/gtest.h>

#include <string>

using enginetest::Wide;

namespace
{
	// The controller's script side: input properties and a "KeyEvent" that
	// takes the keys it is told to.
	class ALinkTestController : public APlayerController
	{
		DECLARE_CLASS(ALinkTestController, APlayerController, 0, EngineTest)
		FLOAT aBaseY = 0.0f;
		FLOAT aTurn = 0.0f;
		BYTE bRun = 0;
		// Event keys arrive as a BYTE, 0 to 255, so -1 matches none of them and the script takes
		// nothing until a test sets a key.
		INT TakeKey = -1;
		std::string SeenBinding;
		INT SeenKey = -1, SeenAction = -1;
		void StaticConstructor()
		{
			// Bindings name their targets as text, so each field is registered under its name and
			// with CPF_Input. A field left out here could not be found by a binding such as
			// "Button bRun".
			UClass* C = GetClass();
			appRegisterNativeProperty<UFloatProperty>(C, TEXT("aBaseY"), CPP_PROPERTY_OFFSET(aBaseY), TEXT(""), CPF_Input);
			appRegisterNativeProperty<UFloatProperty>(C, TEXT("aTurn"), CPP_PROPERTY_OFFSET(aTurn), TEXT(""), CPF_Input);
			appRegisterNativeProperty<UByteProperty>(C, TEXT("bRun"), CPP_PROPERTY_OFFSET(bRun), TEXT(""), CPF_Input);
		}
		// Plays the part of the script's KeyEvent: it notes what it was shown and answers through
		// the parameter block. Other events return early, because their blocks have another layout
		// and must not be read as FParms.
		void DeliverEvent(FName Event, void* Parms) override
		{
			if (Event != FName(TEXT("KeyEvent"))) return;
			// The block arrives as an untyped pointer, so the order and types of these members
			// must match what the sender fills in. A changed member would shift every one after
			// it.
			struct FParms { FString Binding; BYTE Action; FLOAT Delta; BYTE Key; UBOOL ReturnValue; };
			FParms* P = static_cast<FParms*>(Parms);
			SeenBinding = enginetest::Narrow(P->Binding);
			SeenKey = P->Key;
			SeenAction = P->Action;
			// The answer goes back in the caller's own block: nonzero means that the script has
			// taken the key and its binding must not run.
			P->ReturnValue = P->Key == TakeKey;
		}
	};
	IMPLEMENT_CLASS(ALinkTestController)

	class ALinkTestPawn : public APawn
	{
		DECLARE_CLASS(ALinkTestPawn, APawn, 0, EngineTest)
		BYTE bFire = 0;
		void StaticConstructor()
		{
			// Only the pawn has bFire. A binding to it can work only if the search goes on from
			// the controller to the pawn.
			appRegisterNativeProperty<UByteProperty>(GetClass(), TEXT("bFire"), CPP_PROPERTY_OFFSET(bFire), TEXT(""), CPF_Input);
		}
	};
	IMPLEMENT_CLASS(ALinkTestPawn)

	class PlayerInputLinkTest : public ::testing::Test
	{
	protected:
		// Wires viewport, input object, controller and pawn together but does not start the input.
		// Each test calls appInitPlayerInput itself, so that the start and its refusals can be
		// tested too.
		void SetUp() override
		{
			Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
			Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
			Viewport->Input = Input;
			Controller = World.Spawn<ALinkTestController>();
			Pawn = World.Spawn<ALinkTestPawn>();
			Controller->Pawn = Pawn;
			Controller->Player = Viewport;
			appSetPlayerInputEngine(&Engine);
			// The flag is global to the process, so its old value is kept for TearDown to put
			// back.
			SavedLoop = GMainLoopRunning;
			GMainLoopRunning = 1;
		}
		void TearDown() override
		{
			GMainLoopRunning = SavedLoop;
			// Engine is a member of this fixture, so the global pointer to it must be cleared
			// before the fixture is destroyed.
			appSetPlayerInputEngine(nullptr);
			// The viewport lets go of the input object and the controller before anything is
			// deleted, so it holds no pointer to a freed object while it is destroyed itself.
			Viewport->Input = nullptr;
			Viewport->Actor = nullptr;
			delete Input;
			delete Viewport;
		}
		void Bind(INT Key, const char* Text) { Input->Bindings[Key] = Wide(Text).c_str(); }
		// The engine's route for one key event: the input object's state, then the bindings.
		void Key(INT Code, INT Action)
		{
			// The bindings run only when InputEvent answers nonzero. Tests must send keys through
			// here, since calling ProcessKey alone would leave out the pressed and held state that
			// ReadInput works from.
			if (Input->InputEvent(Code, Action, 1.0f)) Input->ProcessKey(*GLog, Code, Action, 0, 1.0f);
		}
		// The cast is unchecked, so it holds only once appInitPlayerInput has put an
		// FPlayerInputLink into the input object.
		FPlayerInputLink* Link() { return static_cast<FPlayerInputLink*>(Input->GetControllerLink()); }

		FActorWorld World;
		FTestInputEngine Engine;
		UViewport* Viewport = nullptr;
		UInput* Input = nullptr;
		ALinkTestController* Controller = nullptr;
		ALinkTestPawn* Pawn = nullptr;
		UBOOL SavedLoop = 0;
	};
}

TEST_F(PlayerInputLinkTest, KeysPressedAndHeldMoveThePawnsControls)
{
	// A start that succeeds returns the viewport's own input object; a refused one returns null.
	ASSERT_EQ(appInitPlayerInput(Controller), Input);
	EXPECT_EQ(Controller->PlayerInput, Input) << "the controller's tick plays its input from now on";
	EXPECT_EQ(Input->Viewport, Viewport);
	EXPECT_EQ(Viewport->Actor, Controller) << "the controller becomes the viewport's player";
	EXPECT_EQ(Input->GetInputEngine(), &Engine);

	// One key carries two commands, split at the bar: the same press must set the button and start
	// the axis.
	Bind('W', "Axis aBaseY Speed=300 | Button bRun");
	Bind(1, "Button bFire");
	Key('W', KA_Press);
	EXPECT_EQ(Controller->bRun, 1);
	// The axis takes the Speed value itself, 300, and not 30 as it would if the frame time of 0.1
	// were multiplied in.
	Input->ReadInput(0.1f, *GLog);
	EXPECT_FLOAT_EQ(Controller->aBaseY, 300.0f) << "a held key drives its axis every frame";
	Key(1, KA_Press);
	EXPECT_EQ(Pawn->bFire, 1) << "a button the controller lacks is the pawn's";
	Key('W', KA_Release);
	Key(1, KA_Release);
	EXPECT_EQ(Controller->bRun, 0);
	EXPECT_EQ(Pawn->bFire, 0);
	// The buttons fall with the release itself, while the axis is checked after one more
	// ReadInput.
	Input->ReadInput(0.1f, *GLog);
	EXPECT_FLOAT_EQ(Controller->aBaseY, 0.0f) << "the axis rests once the key is up";
}

TEST_F(PlayerInputLinkTest, TheControllersScriptSeesTheKeyFirst)
{
	ASSERT_TRUE(appInitPlayerInput(Controller));
	Bind('E', "Button bRun");
	Controller->TakeKey = 'E';
	Key('E', KA_Press);
	EXPECT_EQ(Controller->SeenBinding, "Button bRun");
	EXPECT_EQ(Controller->SeenKey, 'E');
	EXPECT_EQ(Controller->SeenAction, KA_Press);
	EXPECT_EQ(Controller->bRun, 0) << "a key the script takes runs no binding";
	// The release is sent while the script still takes E. The key is then up again, so the next
	// press is a new one and differs from the first only in TakeKey.
	Key('E', KA_Release);
	Controller->TakeKey = -1;
	Key('E', KA_Press);
	EXPECT_EQ(Controller->bRun, 1);
}

TEST_F(PlayerInputLinkTest, InputWaitsForTheGateFrameAndFollowsTheLinksAim)
{
	ASSERT_TRUE(appInitPlayerInput(Controller));
	Bind('W', "Button bRun");
	// The gate opens on the frame it names: with StartFrame one ahead of Engine.Frame the press is
	// held back, and once the two are equal it passes.
	Controller->StartFrame = Engine.Frame + 1;
	Key('W', KA_Press);
	EXPECT_EQ(Controller->bRun, 0) << "the engine's frame is still before the gate";
	Key('W', KA_Release);
	Engine.Frame += 1;
	Key('W', KA_Press);
	EXPECT_EQ(Controller->bRun, 1);

	// Fine aim is the controller's and an AxisMod on release adjusts it there.
	Controller->AimFlags = AIM_FineAim | AIM_Adjustable;
	// The release of Q adds SpeedInc to the factor, 0.5 - 0.1 = 0.4. The axis below then gives
	// Speed 2 * input 1.0 * factor 0.4 = 0.8, so the last check also depends on the Q binding.
	Controller->FineAimFactor = 0.5f;
	Bind('Q', "AxisMod SpeedInc=-0.1");
	Key('Q', KA_Press);
	Key('Q', KA_Release);
	EXPECT_FLOAT_EQ(Controller->FineAimFactor, 0.4f);
	Bind(228, "Axis aTurn Speed=2");
	Input->InputAxis(228, 1.0f, 0.0f);
	EXPECT_FLOAT_EQ(Controller->aTurn, 0.8f) << "a held axis scales by the fine-aim factor";
}

TEST_F(PlayerInputLinkTest, MenuAndAimStateLivesInTheController)
{
	ASSERT_TRUE(appInitPlayerInput(Controller));
	Controller->MenuKeys = 1;
	Controller->AimFlags = AIM_Adjustable;
	FInputController* Seen = Input->Controller();
	// The input object must hand out the very link that the start installed, so what is read and
	// written through Seen below is the controller's own state.
	ASSERT_EQ(Seen, Link());
	EXPECT_EQ(Seen->GetMenuKeys(), 1);
	EXPECT_EQ(Seen->GetAimFlags(), static_cast<DWORD>(AIM_Adjustable));
	Seen->SetMenuCursor(12.5f, 40.0f);
	Seen->SetCursorWorldPoint(FVector(1.f, 2.f, 3.f), FVector(4.f, 5.f, 6.f));
	EXPECT_FLOAT_EQ(Controller->MenuCursorX, 12.5f);
	EXPECT_FLOAT_EQ(Controller->MenuCursorY, 40.0f);
	EXPECT_EQ(Controller->CursorWorldPoint, FVector(1.f, 2.f, 3.f));
	EXPECT_EQ(Controller->CursorCameraLocation, FVector(4.f, 5.f, 6.f));

	// A link without a controller answers as a controller with nothing set and keeps nothing.
	FPlayerInputLink Empty(nullptr);
	// The value 0.3 has nowhere to go and is dropped. The factor read back is 1.0, not 0, so an
	// axis multiplied by it would keep its value.
	Empty.SetFineAimFactor(0.3f);
	Empty.SetMenuCursor(1.f, 1.f);
	EXPECT_EQ(Empty.GetAimFlags(), 0u);
	EXPECT_FLOAT_EQ(Empty.GetFineAimFactor(), 1.0f);
	EXPECT_EQ(Empty.GetMenuKeys(), 0);
	EXPECT_EQ(Empty.GetInputPawn(), nullptr);
}

TEST_F(PlayerInputLinkTest, TheLinkSpeaksOnlyForItsOwnController)
{
	ASSERT_TRUE(appInitPlayerInput(Controller));
	Controller->ViewFlags = PVF_SwallowBindings;
	Bind('W', "Button bRun");
	ALinkTestController* Other = World.Spawn<ALinkTestController>();
	// The viewport changes its player without a new start, so the link still belongs to
	// Controller, whose flag swallows bindings. The flag must count only while that controller is
	// the viewport's actor.
	Viewport->Actor = Other;
	Key('W', KA_Press);
	EXPECT_EQ(Other->bRun, 1) << "another player's controller is not swallowed by this link";
	// W is released before the actor changes back, so that the next press is a fresh one for
	// Controller.
	Key('W', KA_Release);
	Viewport->Actor = Controller;
	Key('W', KA_Press);
	EXPECT_EQ(Controller->bRun, 0) << "the link's controller swallows its bindings";
}

TEST_F(PlayerInputLinkTest, HandOverRefusals)
{
	// A second start replaces the link (the first one is freed, not leaked).
	ASSERT_TRUE(appInitPlayerInput(Controller));
	ASSERT_TRUE(appInitPlayerInput(Controller));
	ASSERT_NE(Link(), nullptr);
	EXPECT_EQ(Link()->GetPlayerController(), Controller);

	struct FCase
	{
		const char* Name;
		UBOOL NoPlayer;
		UBOOL ForeignInput;
	};
	const FCase Cases[] = {
		{"no controller's viewport", 1, 0},
		{"a viewport input that is no input object", 0, 1},
	};
	for (const FCase& Case : Cases)
	{
		// Each case takes a new controller that has no Player yet; the first case simply leaves it
		// so.
		ALinkTestController* C = World.Spawn<ALinkTestController>();
		UInputTestController* Foreign = nullptr;
		if (!Case.NoPlayer) C->Player = Viewport;
		if (Case.ForeignInput)
		{
			// An object of a class that is not UInput, to show that the start checks what the
			// viewport holds before using it.
			Foreign = static_cast<UInputTestController*>(UObject::ConstructObject(UInputTestController::StaticClass(), GTransientPackage));
			Viewport->Input = Foreign;
		}
		EXPECT_EQ(appInitPlayerInput(C), nullptr) << Case.Name;
		// The real input object goes back before Foreign is deleted, so the viewport is not left
		// with a freed pointer. In the first case Foreign is null and the delete does nothing.
		Viewport->Input = Input;
		delete Foreign;
	}
	EXPECT_EQ(appInitPlayerInput(nullptr), nullptr);
	EXPECT_EQ(Viewport->Actor, Controller) << "a refused start leaves the viewport's player";
}
