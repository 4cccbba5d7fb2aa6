// The binding language, the key state machine with holds and the lock-step
// routing of the input object.
#include "InputTestSupport.h"
#include "../EngineTestSupport.h"

#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/UnInput.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>

#include <cmath>

using enginetest::Wide;

namespace
{
	using FLines = coretest::FCaptureLog;

	// The viewport hands its render device every command its input object does
	// not take: what reaches it is what a binding ran beyond the input verbs.
	class UCommandRecordingDevice : public UNullRenderDevice
	{
		// Together with IMPLEMENT_CLASS below, this provides the StaticClass that ConstructObject
		// needs to create the device.
		DECLARE_CLASS(UCommandRecordingDevice, UNullRenderDevice, 0, EngineTest)
		std::vector<std::string> Commands;
		// Claims every command, so none is reported as unknown, and stores the text as it arrives,
		// blanks included.
		UBOOL Exec(const TCHAR* Cmd, FOutputDevice&) override
		{
			Commands.push_back(enginetest::Narrow(Cmd));
			return 1;
		}
	};
	IMPLEMENT_CLASS(UCommandRecordingDevice)

	class InputTest : public ::testing::Test
	{
	protected:
		// Builds viewport, controller and input and links them by hand. The input gets its engine
		// before InitWith, and the viewport gets the input only once that is initialised.
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage));
			Controller = static_cast<UInputTestController*>(UObject::ConstructObject(UInputTestController::StaticClass(), GTransientPackage));
			Viewport->Actor = Controller;
			Viewport->Input = nullptr;
			Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
			Input->SetInputEngine(&Engine);
			Input->InitWith(Viewport, nullptr);
			Viewport->Input = Input;
			// This flag is global to the process, so its old value is kept for TearDown to put
			// back.
			SavedLoop = GMainLoopRunning;
			GMainLoopRunning = 1;
		}
		// Links are cut before the object behind them is deleted, so the viewport is never
		// destroyed while it points at a dead input or controller.
		void TearDown() override
		{
			GMainLoopRunning = SavedLoop;
			Viewport->Input = nullptr;
			delete Input;
			Viewport->Actor = nullptr;
			delete Viewport;
			delete Controller;
		}
		// Writes the table entry by key number, without the key name lookup that SetKeyBinding
		// goes through.
		void Bind(INT Key, const char* Text) { Input->Bindings[Key] = Wide(Text).c_str(); }
		// Calls ProcessKey directly and so passes by the down and pending states that InputEvent
		// keeps. A test can send a hold or release without a press before it.
		UBOOL Event(INT Key, INT Action, FLOAT Value = 1.0f) { return Input->ProcessKey(Out, Key, Action, 1, Value); }

		FTestInputEngine Engine;
		FLines Out;
		UViewport* Viewport = nullptr;
		UInputTestController* Controller = nullptr;
		UInput* Input = nullptr;
		UBOOL SavedLoop = 0;
	};
}

TEST_F(InputTest, ButtonPulseAndToggleWriteTheByteProperty)
{
	Bind(65, "BUTTON bFire");
	Bind(66, "PULSE bDuck");
	Event(65, KA_Press);
	EXPECT_EQ(Controller->bFire, 1);
	Event(65, KA_Release);
	EXPECT_EQ(Controller->bFire, 0);
	Event(66, KA_Press);
	Event(66, KA_Release);
	EXPECT_EQ(Controller->bDuck, 1) << "a pulse is not cleared by the release";

	// A toggle flips 0x80 on the press and ignores the release, so it takes two presses to get
	// back to 0. The button release above left the property at 0, where this starts.
	Bind(67, "TOGGLE bFire");
	Event(67, KA_Press);
	EXPECT_EQ(Controller->bFire, 0x80);
	Event(67, KA_Release);
	EXPECT_EQ(Controller->bFire, 0x80);
	Event(67, KA_Press);
	EXPECT_EQ(Controller->bFire, 0);

	// The controller has no such property; the line is reported in the log and a pulse gets the
	// same message as a button.
	Bind(68, "PULSE bNothing");
	Event(68, KA_Press);
	ASSERT_FALSE(Out.Lines.empty());
	EXPECT_EQ(Out.Lines.back(), "Bad Button command");
}

TEST_F(InputTest, AxisSpeedAndDeadZone)
{
	// The dead zone is cut off and the rest stretched back to full range before the speed applies:
	// 0.6 gives (0.6 - 0.2) / (1 - 0.2) * 2 = 1. The sign is kept, and 0.2 itself still counts as
	// inside.
	struct { FLOAT Value; FLOAT Expected; } Cases[] = {{0.6f, 1.0f}, {-0.1f, 0.0f}, {-0.6f, -1.0f}, {0.2f, 0.0f}, {1.0f, 2.0f}};
	Bind(69, "AXIS aTurn SPEED=2 DEADZONE=0.2");
	for (const auto& C : Cases)
	{
		// An impossible start value, so that an expected 0 proves the axis was written and not
		// merely left alone.
		Controller->aTurn = 99.0f;
		Event(69, KA_Axis, C.Value);
		EXPECT_NEAR(Controller->aTurn, C.Expected, 1e-6f) << "value " << C.Value;
	}
	// Without a dead zone: axis and hold scale, every other action clears.
	Bind(70, "AXIS aTurn SPEED=3");
	Event(70, KA_Axis, 0.5f);
	EXPECT_FLOAT_EQ(Controller->aTurn, 1.5f);
	Event(70, KA_Press, 0.5f);
	EXPECT_FLOAT_EQ(Controller->aTurn, 0.0f);
}

TEST_F(InputTest, FineAimScalesFireByItsOwnFactorAndOtherAxesByTheControllers)
{
	Controller->Aim = AIM_FineAim;
	Controller->FineAim = 0.5f;
	Bind(71, "AXIS aFire");
	Bind(72, "AXIS aTurn");
	// Both holds carry the value 1, so each result is the factor itself: a fixed 0.92 for aFire,
	// and the controller's 0.5 for aTurn.
	Event(71, KA_Hold, 1.0f);
	Event(72, KA_Hold, 1.0f);
	EXPECT_FLOAT_EQ(Controller->aFire, 0.92f);
	EXPECT_FLOAT_EQ(Controller->aTurn, 0.5f);
	// Axis events are not holds: no fine-aim factor.
	Event(72, KA_Axis, 1.0f);
	EXPECT_FLOAT_EQ(Controller->aTurn, 1.0f);
}

TEST_F(InputTest, AxisModChangesTheFineAimFactorOnReleaseOnlyWithinItsRange)
{
	// Both flags are needed: the last part of this test drops AIM_Adjustable and the factor no
	// longer moves.
	Controller->Aim = AIM_FineAim | AIM_Adjustable;
	Controller->FineAim = 0.5f;
	Bind(73, "AxisMod SpeedInc=-0.5");
	Event(73, KA_Press);
	EXPECT_FLOAT_EQ(Controller->FineAim, 0.5f);
	Event(73, KA_Release);
	// 0.5 - 0.5 would be 0, so the result stops at the lower limit, 0.2001. The next release adds
	// 2 and stops at the upper limit, 1.
	EXPECT_FLOAT_EQ(Controller->FineAim, 0.2001f);
	Bind(74, "AxisMod SpeedInc=2");
	Event(74, KA_Release);
	EXPECT_FLOAT_EQ(Controller->FineAim, 1.0f);
	Controller->Aim = AIM_FineAim;
	Bind(75, "AxisMod SpeedInc=-0.3");
	Event(75, KA_Release);
	// Had the increment been applied, this would read 0.7.
	EXPECT_FLOAT_EQ(Controller->FineAim, 1.0f) << "not adjustable";
}

TEST_F(InputTest, SwallowedAndDisabledAxesWriteNothing)
{
	// One binding with two lines, to tell a flag that stops only axes from one that drops the
	// whole binding.
	Bind(76, "AXIS aTurn|BUTTON bFire");
	Controller->Flags = ICF_AxesOffA;
	Event(76, KA_Press, 0.7f);
	EXPECT_FLOAT_EQ(Controller->aTurn, 0.0f);
	EXPECT_EQ(Controller->bFire, 1) << "only the axis is off";
	Controller->Flags = ICF_SwallowBindings;
	// Cleared by hand, because the press before left it at 1 and a swallowed press must be seen to
	// write nothing.
	Controller->bFire = 0;
	Event(76, KA_Press, 0.7f);
	EXPECT_EQ(Controller->bFire, 0);
}

TEST_F(InputTest, PlainLinesRunOnThePressAndOnReleaseLinesOnTheReleaseOnly)
{
	UCommandRecordingDevice* Device =
		static_cast<UCommandRecordingDevice*>(UObject::ConstructObject(UCommandRecordingDevice::StaticClass(), GTransientPackage));
	// Commands the input object doesn't take now end up in this device, where the test can read
	// them.
	Viewport->RenderDevice = Device;
	Bind('J', "JUMPSTART | OnRelease JUMPEND | Button bDuck");
	struct { INT Action; const char* Ran; UBOOL Duck; } Steps[] = {
		{KA_Press, "JUMPSTART", 1},
		{KA_Hold, nullptr, 1},
		{KA_Release, "JUMPEND", 0},
	};
	for (const auto& S : Steps)
	{
		// Emptied before each event, so a command is credited to the action that ran it.
		Device->Commands.clear();
		Event('J', S.Action);
		std::vector<std::string> Ran;
		// A line keeps the blanks around it; a command's first word is what runs.
		for (const std::string& C : Device->Commands)
		{
			const size_t First = C.find_first_not_of(' ');
			// Cuts out the first word: in "JUMPSTART " the word starts at 0 and the blank is at 9,
			// giving nine characters. With no blank after the word, the count is larger than the
			// text and substr stops at its end.
			const std::string Word = First == std::string::npos ? "" : C.substr(First, C.find(' ', First) - First);
			// Other commands that reach the device are left out of the comparison, though the
			// failure message prints them all.
			if (Word == "JUMPSTART" || Word == "JUMPEND") Ran.push_back(Word);
		}
		EXPECT_EQ(Ran, S.Ran ? std::vector<std::string>{S.Ran} : std::vector<std::string>{}) << "action " << S.Action << " saw " << ::testing::PrintToString(Device->Commands);
		EXPECT_EQ(Controller->bDuck, S.Duck) << "the button line runs on every event; action " << S.Action;
	}
	// The device is deleted here, before TearDown deletes the viewport, so the viewport must let
	// go of it first.
	Viewport->RenderDevice = nullptr;
	delete Device;
}

TEST_F(InputTest, AliasesRunTheirCommandButNeverNest)
{
	Input->Aliases[0].Alias = FName(TEXT("Shoot"));
	Input->Aliases[0].Command = TEXT("BUTTON bFire");
	Input->Aliases[1].Alias = FName(TEXT("Outer"));
	Input->Aliases[1].Command = TEXT("Shoot");
	// Exec is called without a key event, so the action that the button line reads has to be set
	// by hand.
	Input->Action = KA_Hold;
	EXPECT_TRUE(Input->Exec(TEXT("Shoot"), Out));
	Input->Action = KA_Press;
	EXPECT_TRUE(Input->Exec(TEXT("Shoot"), Out));
	EXPECT_EQ(Controller->bFire, 1);
	// Back to 0, so that a nested run of the inner alias would show as a 1.
	Controller->bFire = 0;
	// The inner alias is an unknown command inside the outer one.
	EXPECT_TRUE(Input->Exec(TEXT("Outer"), Out));
	// Outer was found, so Exec answers true, but its text "Shoot" is not looked up as an alias
	// again and the button line never runs. This also keeps an alias that names itself from
	// running forever.
	EXPECT_EQ(Controller->bFire, 0);
	EXPECT_FALSE(Input->Exec(TEXT("NoSuchAlias"), Out));
}

TEST_F(InputTest, KeyNamesAndBindingsByName)
{
	EXPECT_EQ(enginetest::Narrow(Input->GetKeyName(65)), "A");
	EXPECT_EQ(enginetest::Narrow(Input->GetKeyName(255)), "");
	// Numbers without a name, negative ones included, give an empty text.
	EXPECT_EQ(enginetest::Narrow(Input->GetKeyName(-1)), "");
	INT Key = 0;
	EXPECT_TRUE(Input->FindKeyByName(TEXT("F1"), Key));
	EXPECT_EQ(Key, 112);
	EXPECT_FALSE(Input->FindKeyByName(TEXT("NoSuchKey"), Key));
	Input->SetKeyBinding(TEXT("B"), TEXT("Jump"), nullptr);
	Input->SetKeyBinding(TEXT("C"), TEXT("Jump"), nullptr);
	// The second argument picks among the matches, counted from 0 in rising key order: B is 66 and
	// C is 67. The command is compared without case.
	EXPECT_EQ(Input->FindKeyForCommand(TEXT("jump"), 0), 66);
	EXPECT_EQ(Input->FindKeyForCommand(TEXT("jump"), 1), 67);
	// The third argument names the key that gives the command up: B loses it as D gains it, which
	// leaves 67 and 68.
	Input->SetKeyBinding(TEXT("D"), TEXT("Jump"), TEXT("B"));
	TArray<INT> Keys;
	Input->FindKeysForCommand(TEXT("JUMP"), Keys);
	ASSERT_EQ(Keys.Num(), 2);
	EXPECT_EQ(Keys(0), 67);
	EXPECT_EQ(Keys(1), 68);
	FString Text;
	EXPECT_TRUE(Input->LocalizedKeyName(112, TEXT("F1"), Text));
	EXPECT_EQ(enginetest::Narrow(Text), "F1");
	EXPECT_TRUE(Input->LocalizedKeyName(55, TEXT("7"), Text));
	EXPECT_EQ(enginetest::Narrow(Text), "7");
	EXPECT_FALSE(Input->ProcessKey(Out, 255, KA_Press, 1, 1.0f));
}

TEST_F(InputTest, PressHoldReleaseSequenceWithHolds)
{
	Bind(77, "AXIS aTurn SPEED=2");
	// The order counts, since an answer depends on the down state left by the step before: the
	// same release is refused first, accepted after the press, and refused again.
	struct { INT Action; UBOOL Expected; } Steps[] = {
		{KA_Release, 0},  // not down
		{KA_Press, 1},
		{KA_Press, 0},    // already down: a repeat press is refused
		{KA_Hold, 1},
		{KA_Release, 1},
		{KA_Release, 0},
	};
	for (const auto& S : Steps) EXPECT_EQ(Input->InputEvent(77, S.Action, 1.0f), S.Expected) << "action " << S.Action;

	Input->InputEvent(77, KA_Press, 1.0f);
	// The hold carries the value 1, so SPEED=2 gives 2; the frame time of 0.1 doesn't scale it.
	Input->ReadInput(0.1f, Out);
	EXPECT_FLOAT_EQ(Controller->aTurn, 2.0f) << "a held key runs its binding as a hold each frame";
	Input->InputEvent(77, KA_Release, 1.0f);
	// Cleared by hand: a released key runs no hold, so the property must still be 0 after the next
	// frame.
	Controller->aTurn = 0.0f;
	Input->ReadInput(0.1f, Out);
	EXPECT_FLOAT_EQ(Controller->aTurn, 0.0f);
	Controller->aTurn = 4.0f;
	// A negative frame time asks for the reset pass instead of a normal frame.
	Input->ReadInput(-1.0f, Out);
	EXPECT_FLOAT_EQ(Controller->aTurn, 0.0f) << "the reset pass clears the axes";
}

TEST_F(InputTest, GatedFramesIgnoreInput)
{
	// Gated until the frame after the current one, so this press falls inside the gate.
	Controller->GateFrame = Engine.Frame + 1;
	EXPECT_FALSE(Input->InputEvent(65, KA_Press, 1.0f));
	// If the gate also froze the key state, a key released later would not match what the device
	// last reported.
	EXPECT_TRUE(Input->KeyState[65] & KSF_Down) << "the key state still follows the device";
}

TEST_F(InputTest, LockStepRoutesSharedKeysAndRefusesHolds)
{
	// Stands in for the shared player input and records what is sent to it, sorted by the way it
	// was sent.
	FTestSharedInput Shared;
	Input->SetPlayerInput(&Shared);
	Input->LockStepInput = 1;
	Engine.Coop = 1;
	// A pending press answers true locally until routing: a shared key answers false.
	EXPECT_FALSE(Input->InputEvent(65, KA_Press, 1.0f));
	ASSERT_EQ(Shared.Queued.size(), 1u);
	EXPECT_EQ(Shared.Queued[0], std::make_pair(65, static_cast<INT>(KA_Press)));
	// The press is only noted as pending. The key doesn't count as down yet, because the press was
	// sent for routing and not applied here.
	EXPECT_TRUE(Input->KeyState[65] & KSF_PressPending);
	EXPECT_FALSE(Input->KeyState[65] & KSF_Down);
	// Holds are refused both for a key whose press is still pending and for 66, which was never
	// pressed.
	EXPECT_FALSE(Input->InputEvent(65, KA_Hold, 1.0f));
	EXPECT_FALSE(Input->InputEvent(66, KA_Hold, 1.0f));
	// Joystick buttons go as button states, the mouse as immediate events.
	Input->InputEvent(200, KA_Press, 1.0f);
	ASSERT_EQ(Shared.Buttons.size(), 1u);
	EXPECT_EQ(Shared.Buttons[0], std::make_pair(200, UBOOL(1)));
	Input->InputEvent(1, KA_Press, 1.0f);
	ASSERT_EQ(Shared.Immediate.size(), 1u);
	// A release cancels the pending press.
	EXPECT_FALSE(Input->InputEvent(65, KA_Release, 1.0f));
	EXPECT_FALSE(Input->KeyState[65] & KSF_PressPending);
	// Blocked keys are not shared.
	Input->DisableKeyboardKeys();
	Shared.Queued.clear();
	// A blocked key is refused before sharing, so the other side never hears of it.
	EXPECT_FALSE(Input->InputEvent(70, KA_Press, 1.0f));
	EXPECT_TRUE(Shared.Queued.empty());
	// Axes are shared unless the keys are local.
	Input->InputAxis(228, 3.0f, 0.0f);
	ASSERT_EQ(Shared.Axes.size(), 1u);
	Input->KeysLocal = 1;
	Input->InputAxis(228, 3.0f, 0.0f);
	// The count stays at 1: with local keys the second axis event is not sent.
	EXPECT_EQ(Shared.Axes.size(), 1u);
}

TEST_F(InputTest, LockStepHoldsRepeatStateKeysOnlyOnTheirTimer)
{
	FTestSharedInput Shared;
	Input->SetPlayerInput(&Shared);
	Engine.LockStep = 1;
	// Down is set directly, because a press through InputEvent would be queued and spoil the
	// counts.
	Input->KeyState[200] |= KSF_Down;
	Input->KeyState[65] |= KSF_Down;
	Input->ReadInput(0.1f, Out);
	// The plain shared key sends a hold every frame; the button waits for its timer.
	ASSERT_EQ(Shared.Queued.size(), 1u);
	EXPECT_EQ(Shared.Queued[0].first, 65);
	Input->RepeatKey = 200;
	Input->NextRepeatTime = 1.0;
	// Just before the timer is due, so only key 65 sends its hold.
	Engine.Time = 0.9;
	Shared.Queued.clear();
	Input->ReadInput(0.1f, Out);
	EXPECT_EQ(Shared.Queued.size(), 1u);
	// Exactly the due time is already enough. Keys are taken in rising order, so 65 is queued
	// first and 200 second.
	Engine.Time = 1.0;
	Shared.Queued.clear();
	Input->ReadInput(0.1f, Out);
	ASSERT_EQ(Shared.Queued.size(), 2u);
	EXPECT_EQ(Shared.Queued[1].first, 200);
	// The timer is set again one RepeatDelay later, or the button would send a hold in every
	// following frame.
	EXPECT_DOUBLE_EQ(Input->NextRepeatTime, 1.0 + Input->RepeatDelay);
}

TEST_F(InputTest, ResetClearsDownKeysAndInputProperties)
{
	Input->InputEvent(65, KA_Press, 1.0f);
	// Blocking is a permission and not a press state, so the reset must keep it while it clears
	// the down and pending bits.
	Input->KeyState[65] |= KSF_Blocked;
	Controller->bFire = 1;
	Controller->aTurn = 3.0f;
	Input->ResetInput(1);
	EXPECT_EQ(Input->KeyState[65] & (KSF_Down | KSF_PressPending | KSF_ReleasePending), 0);
	EXPECT_TRUE(Input->KeyState[65] & KSF_Blocked);
	EXPECT_EQ(Controller->bFire, 0);
	EXPECT_FLOAT_EQ(Controller->aTurn, 0.0f);
}

TEST(InputConfig, AliasesAndKeyBindingsComeFromTheUserIni)
{
	enginetest::FEngineEnvironment Env{""};
	// The number in the key name picks the alias slot. The quotes keep the command's blanks and
	// its bar together as one value.
	GConfig->SetString(TEXT("Engine.Input"), TEXT("Aliases[2]"), TEXT("(Alias=Jump,Command=\"BUTTON bFire | OnRelease SAY up\")"), TEXT("User"));
	// Bindings are stored under the name of the key: "A" fills entry 65 and "F1" entry 112. All
	// values must be set before LoadConfig and InitWith run.
	GConfig->SetString(TEXT("Engine.Input"), TEXT("A"), TEXT("Jump"), TEXT("User"));
	GConfig->SetString(TEXT("Engine.Input"), TEXT("F1"), TEXT("SHOT"), TEXT("User"));
	UInput* Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
	Input->LoadConfig();
	// No viewport is needed to take over aliases and bindings from the configuration.
	Input->InitWith(nullptr, nullptr);
	EXPECT_EQ(Input->Aliases[2].Alias, FName(TEXT("Jump")));
	EXPECT_EQ(enginetest::Narrow(Input->Aliases[2].Command), "BUTTON bFire | OnRelease SAY up");
	EXPECT_EQ(enginetest::Narrow(Input->Bindings[65]), "Jump");
	EXPECT_EQ(enginetest::Narrow(Input->Bindings[112]), "SHOT");
	// A key with no entry in the configuration stays unbound.
	EXPECT_EQ(enginetest::Narrow(Input->Bindings[66]), "");
	delete Input;
}

TEST_F(InputTest, DisablingTheKeyboardBlocksTheWholeRunFromDigitsToLetters)
{
	struct FCase { INT Key; UBOOL BlockedAfterDisable; UBOOL BlockedAfterEnable; };
	// Disabling blocks the whole run from 48 to 90, but enabling frees only the digits and letters
	// in it, so 58, 61 and 64 stay blocked. 91 lies just past the run and is never touched; 8 and
	// 32 are not blocked either.
	const FCase Cases[] = {
		{48, 1, 0}, {57, 1, 0}, {58, 1, 1}, {61, 1, 1}, {64, 1, 1}, {65, 1, 0}, {90, 1, 0},
		{91, 0, 0}, {96, 1, 0}, {105, 1, 0}, {16, 1, 0}, {219, 1, 0}, {8, 0, 0}, {32, 0, 0},
	};
	// Shared is set on all of these keys first, so that its removal can be seen.
	for (const FCase& C : Cases) Input->KeyState[C.Key] |= KSF_Shared;
	Input->DisableKeyboardKeys();
	for (const FCase& C : Cases)
	{
		EXPECT_EQ((Input->KeyState[C.Key] & KSF_Blocked) != 0, C.BlockedAfterDisable != 0) << "key " << C.Key;
		// Keys 8 and 32 keep working but stop being shared, as the blocked ones do.
		if (C.BlockedAfterDisable || C.Key == 8 || C.Key == 32)
		{
			EXPECT_FALSE(Input->KeyState[C.Key] & KSF_Shared) << "key " << C.Key;
		}
	}
	Input->EnableKeyboardKeys();
	for (const FCase& C : Cases)
		EXPECT_EQ((Input->KeyState[C.Key] & KSF_Blocked) != 0, C.BlockedAfterEnable != 0) << "key " << C.Key;
}
