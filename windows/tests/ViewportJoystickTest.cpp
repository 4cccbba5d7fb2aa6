// The viewport's input update with SDL virtual controllers: axes into the
// input object, the stick as a direction or as pad keys, buttons, hat
// diagonals and triggers as keys, selection by the remembered model, a lost
// device, the lock-step mark, and time-demo replay ending the update.
#include "WindowsViewportFixture.h"

#include "windows/WinJoystickMgr.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Input/UnInput.h"

#include <algorithm>
#include <cmath>

namespace
{
	// LockStep is the input object's LockStepInput at the moment of the call; the update sets that
	// flag for a short time, so it can't be read afterwards.
	struct FAxis
	{
		INT Key;
		FLOAT Value, Time;
		INT LockStep;
	};
	// Calls of ReplayDeviceEvents: which input, and its flag.
	struct FReplay
	{
		INT Input;
		UBOOL KeepDevices;
		// A UBOOL is an integer, and any nonzero value means true, so the flags are compared as
		// truth values.
		bool operator==(const FReplay& O) const { return Input == O.Input && (KeepDevices != 0) == (O.KeepDevices != 0); }
	};
	// Lets a failed comparison print the calls in readable form.
	std::ostream& operator<<(std::ostream& Os, const FReplay& R) { return Os << "{" << R.Input << "," << R.KeepDevices << "}"; }
	// One list for all the input objects, so the order in which two players are asked can be seen.
	// Id tells them apart.
	std::vector<FReplay> GReplays;
}

// An input object that records its axes and answers the replay as told.
class UJoyTestInput : public UInput
{
	DECLARE_CLASS(UJoyTestInput, UInput, 0, WindowsTest)
	std::vector<FAxis> Axes;
	INT Id = 0;
	// Nonzero tells the viewport that a demo has supplied this frame's input, which ends the
	// update before the devices are read.
	UBOOL ReplayAnswer = 0;
	void InputAxis(INT Key, FLOAT Value, FLOAT Time) override { Axes.push_back({Key, Value, Time, LockStepInput}); }
	std::vector<UBOOL> Resets;
	void ResetInput(UBOOL KeepDevices) override { Resets.push_back(KeepDevices); }
	UBOOL ReplayDeviceEvents(UBOOL KeepDevices) override
	{
		GReplays.push_back({Id, KeepDevices});
		return ReplayAnswer;
	}
};
IMPLEMENT_CLASS(UJoyTestInput)

namespace
{
	class ViewportJoystickTest : public WindowsViewportTest
	{
	protected:
		// The order matters. SDL's joysticks are started before a pad is attached, and leftover
		// pads are detached first so that this one is alone in the list.
		// SDL_JoystickFromInstanceID finds opened joysticks only, so Stick is fetched after the
		// manager has enumerated and acquired the device.
		void SetUp() override
		{
			WindowsViewportTest::SetUp();
			ASSERT_TRUE(plat::sdl::StartJoysticks()) << SDL_GetError();
			DetachAllPads();
			GReplays.clear();
			Manager = Client->JoystickManager;
			ASSERT_NE(Manager, nullptr);
			Pad = AttachPad(0x045E, 0x0202, "Pad");
			ASSERT_GE(Pad, 0) << SDL_GetError();
			Manager->UseJoystick = 1;
			Manager->EnumerateDevices();
			Manager->Acquire();
			ASSERT_TRUE(Manager->HasSelection());
			Stick = SDL_JoystickFromInstanceID(Pad);
			ASSERT_TRUE(Stick != nullptr) << SDL_GetError();
			OldInput = Viewport->Input;
			In = static_cast<UJoyTestInput*>(UObject::ConstructObject(UJoyTestInput::StaticClass(), GTransientPackage));
			// The recording object takes the place of the viewport's own input, which TearDown
			// puts back. The threshold is half of the stick's range, so full deflection lies well
			// above it and a stick near the centre well below.
			In->AnalogThreshold = 0.5f;
			Viewport->Input = In;
		}
		// Undoes SetUp from the end: the viewport gets its old input before the recording one is
		// deleted, and the manager lets go of its devices before the pads are detached and SDL's
		// joysticks stopped.
		void TearDown() override
		{
			Viewport->Input = OldInput;
			delete In;
			Manager->ReleaseDevices();
			DetachAllPads();
			plat::sdl::StopJoysticks();
			WindowsViewportTest::TearDown();
		}
		// Runs one update with the earlier records dropped, so the expectations see the events and
		// axes of this update alone. A change made to the virtual pad beforehand is picked up
		// here.
		void Frame()
		{
			Clear();
			In->Axes.clear();
			Viewport->UpdateInput(0);
		}
		// Reads the held state, not the events, and goes through the keys in rising order, so the
		// expected lists must be in rising order too.
		std::vector<INT> HatKeysDown() const
		{
			std::vector<INT> Out;
			for (INT Key = KEY_JoyHatUp; Key <= KEY_JoyHatRight; ++Key)
				if (Viewport->KeysHeld[Key]) Out.push_back(Key);
			return Out;
		}

		UWinJoystickMgr* Manager = nullptr;
		SDL_JoystickID Pad = -1;
		SDL_Joystick* Stick = nullptr;
		UObject* OldInput = nullptr;
		UJoyTestInput* In = nullptr;
	};
}

TEST_F(ViewportJoystickTest, AxesReachTheInputObjectScaledWithTheForwardAxisNegated)
{
	// Values are divided by 32768: 16384 gives 0.5 and -8192 gives -0.25. The forward axis also
	// changes its sign, so -32768 becomes 1.0, while 32767 on the last axis stays just below 1.
	SDL_JoystickSetVirtualAxis(Stick, 0, 16384);
	SDL_JoystickSetVirtualAxis(Stick, 1, -32768);
	SDL_JoystickSetVirtualAxis(Stick, 3, -8192);
	SDL_JoystickSetVirtualAxis(Stick, 4, 32767);
	// The elapsed time since the last present, clamped to 0..1.
	const struct { DOUBLE Now, LastPresent; FLOAT Time; } Cases[] = {{2.0, 1.75, 0.25f}, {2.0, -5.0, 1.0f}, {2.0, 3.0, 0.0f}};
	for (const auto& C : Cases)
	{
		// The three times come from 2 - 1.75 = 0.25, from 2 + 5 = 7 cut to 1, and from 2 - 3 = -1
		// raised to 0.
		Viewport->CurrentTime = C.Now;
		Viewport->LastPresentTime = C.LastPresent;
		Frame();
		// Four axes are sent on each update, whether or not they moved since the one before.
		ASSERT_EQ(In->Axes.size(), 4u);
		const struct { INT Key; FLOAT Value; } Want[] = {{224, 0.5f}, {225, 1.0f}, {226, -0.25f}, {233, 32767.0f / 32768.0f}};
		for (size_t i = 0; i < 4; ++i)
		{
			EXPECT_EQ(In->Axes[i].Key, Want[i].Key);
			EXPECT_FLOAT_EQ(In->Axes[i].Value, Want[i].Value) << Want[i].Key;
			EXPECT_FLOAT_EQ(In->Axes[i].Time, C.Time) << C.LastPresent;
			EXPECT_EQ(In->Axes[i].LockStep, 0);
		}
	}
}

TEST_F(ViewportJoystickTest, StickDirectionIsClockwiseFromAheadAndRestIsSentOnce)
{
	// SDL's Y axis is negative when the stick is pushed ahead, so Y = -32768 is 0 degrees, and
	// right is 90. Ahead and left together give 315 and not -45, which keeps negative values free
	// for the rest position.
	const struct { Sint16 X, Y; FLOAT Degrees; } Cases[] = {
		{0, -32768, 0.0f}, {32767, 0, 90.0f}, {0, 32767, 180.0f}, {-32768, 0, 270.0f}, {-32768, -32768, 315.0f},
	};
	for (const auto& C : Cases)
	{
		SDL_JoystickSetVirtualAxis(Stick, 0, C.X);
		SDL_JoystickSetVirtualAxis(Stick, 1, C.Y);
		Frame();
		const std::vector<FEvent> Got = EventsOf(KEY_StickDirection);
		ASSERT_EQ(Got.size(), 1u) << C.Degrees;
		EXPECT_EQ(Got[0].Action, KEYACTION_Axis);
		EXPECT_NEAR(Got[0].Value, C.Degrees, 0.01f);
	}
	// 1000 of 32768 is about 0.03, close enough to the centre to count as rest. Rest is reported
	// as -1 on the first update that finds it and not again on the next.
	SDL_JoystickSetVirtualAxis(Stick, 0, 1000);
	SDL_JoystickSetVirtualAxis(Stick, 1, -1000);
	Frame();
	EXPECT_EQ(EventsOf(KEY_StickDirection), (std::vector<FEvent>{{KEY_StickDirection, KEYACTION_Axis, -1.0f}}));
	Frame();
	EXPECT_TRUE(EventsOf(KEY_StickDirection).empty());
}

TEST_F(ViewportJoystickTest, AnalogAsPadPressesAndReleasesTheDirectionKeys)
{
	// In this mode the stick acts as four keys, and no direction event may be sent beside them.
	In->UseAnalogAsPad = 1;
	const struct { Sint16 X, Y; INT Key; } Cases[] = {{0, -32768, KEY_JoyPadForward}, {0, 32767, KEY_JoyPadBack}, {-32768, 0, KEY_JoyPadLeft}, {32767, 0, KEY_JoyPadRight}};
	for (const auto& C : Cases)
	{
		SDL_JoystickSetVirtualAxis(Stick, 0, C.X);
		SDL_JoystickSetVirtualAxis(Stick, 1, C.Y);
		Frame();
		EXPECT_EQ(EventsOf(C.Key), (std::vector<FEvent>{{C.Key, KEYACTION_Press, 1.0f}})) << C.Key;
		// The stick hasn't moved, so the key stays held and no second press is sent.
		Frame();
		EXPECT_TRUE(EventsOf(C.Key).empty()) << C.Key;
		// Centring the stick sends the release and also leaves the next direction to start from
		// rest.
		SDL_JoystickSetVirtualAxis(Stick, 0, 0);
		SDL_JoystickSetVirtualAxis(Stick, 1, 0);
		Frame();
		EXPECT_EQ(EventsOf(C.Key), (std::vector<FEvent>{{C.Key, KEYACTION_Release, 1.0f}})) << C.Key;
		EXPECT_TRUE(EventsOf(KEY_StickDirection).empty());
	}
}

TEST_F(ViewportJoystickTest, HeldButtonsStayDownThroughTheKeyboardSynchronisation)
{
	// Button n is key 200 + n, so buttons 0 and 3 give 200 and 203, in rising order.
	SDL_JoystickSetVirtualButton(Stick, 0, SDL_PRESSED);
	SDL_JoystickSetVirtualButton(Stick, 3, SDL_PRESSED);
	Frame();
	EXPECT_EQ(Engine->Events, (std::vector<FEvent>{{200, KEYACTION_Press, 1.0f}, {203, KEYACTION_Press, 1.0f}}));
	// The keyboard reports neither key as down. If its synchronisation covered controller keys as
	// well, this update would send releases for buttons that are still pressed.
	Frame();
	EXPECT_TRUE(Engine->Events.empty());
	SDL_JoystickSetVirtualButton(Stick, 0, SDL_RELEASED);
	Frame();
	EXPECT_EQ(Engine->Events, (std::vector<FEvent>{{200, KEYACTION_Release, 1.0f}}));
}

TEST_F(ViewportJoystickTest, HatDiagonalsHoldTwoNeighbouringKeys)
{
	// Keys 151 to 154 are up, down, left and right. The cases run on without a reset, so each step
	// must also release what the new position no longer holds: from right-up to right, 151 goes
	// and 154 stays. The centred hat at the end releases the last pair.
	const struct { Uint8 Hat; std::vector<INT> Keys; } Cases[] = {
		{SDL_HAT_UP, {151}}, {SDL_HAT_RIGHTUP, {151, 154}}, {SDL_HAT_RIGHT, {154}}, {SDL_HAT_RIGHTDOWN, {152, 154}},
		{SDL_HAT_DOWN, {152}}, {SDL_HAT_LEFTDOWN, {152, 153}}, {SDL_HAT_LEFT, {153}}, {SDL_HAT_LEFTUP, {151, 153}},
		{SDL_HAT_CENTERED, {}},
	};
	for (const auto& C : Cases)
	{
		SDL_JoystickSetVirtualHat(Stick, 0, C.Hat);
		Frame();
		EXPECT_EQ(HatKeysDown(), C.Keys) << int(C.Hat);
	}
}

TEST_F(ViewportJoystickTest, TriggerAxesDriveTheirKeysAboveTheirPoint)
{
	Manager->GetSelected().AxisFireToJoy15 = JOYAXIS_Z;
	Manager->GetSelected().AxisAltFireToJoy16 = JOYAXIS_RotationZ;
	// The key is down for values above -20000: -19999 fires, -20000 doesn't. The second and third
	// cases follow each other directly, so dropping by one unit to the limit is already enough to
	// release the key. An axis at 0 counts as pressed, since a released trigger rests at -32768.
	const struct { Sint16 Z, RZ; bool Fire, AltFire; } Cases[] = {
		{-32768, -32768, false, false}, {-19999, -20000, true, false}, {-20000, 32767, false, true}, {0, 0, true, true},
	};
	for (const auto& C : Cases)
	{
		SDL_JoystickSetVirtualAxis(Stick, 2, C.Z);
		SDL_JoystickSetVirtualAxis(Stick, 5, C.RZ);
		Frame();
		EXPECT_EQ(Viewport->KeysHeld[KEY_JoyTrigger] != 0, C.Fire) << C.Z;
		EXPECT_EQ(Viewport->KeysHeld[KEY_JoyAltTrigger] != 0, C.AltFire) << C.RZ;
	}
}

TEST_F(ViewportJoystickTest, ButtonPressRepeatsOutsideLockStep)
{
	Viewport->CurrentTime = 10.0;
	SDL_JoystickSetVirtualButton(Stick, 1, SDL_PRESSED);
	Frame();
	EXPECT_EQ(Viewport->RepeatKey, 201);
	// The time is moved to exactly the end of the delay, which must already give a Hold; the press
	// itself isn't sent again.
	Viewport->CurrentTime = 10.0 + Viewport->FirstRepeatDelay;
	Frame();
	EXPECT_EQ(Engine->Events, (std::vector<FEvent>{{201, KEYACTION_Hold, 1.0f}}));
	SDL_JoystickSetVirtualButton(Stick, 1, SDL_RELEASED);
	Frame();
	EXPECT_EQ(Viewport->RepeatKey, 0);
}

TEST_F(ViewportJoystickTest, LockStepMarksTheJoystickAxesAndEventsAsShared)
{
	// An extra local player puts the session in lock-step. The flag has to be set while the
	// controller's values are handed on and be back at 0 afterwards, or later input would be
	// marked as shared too.
	Engine->ExtraLocalPlayer = 1;
	SDL_JoystickSetVirtualAxis(Stick, 0, 16384);
	Frame();
	ASSERT_EQ(In->Axes.size(), 4u);
	for (const FAxis& A : In->Axes) EXPECT_EQ(A.LockStep, 1) << A.Key;
	EXPECT_EQ(In->LockStepInput, 0);
	// No repeats in lock-step.
	SDL_JoystickSetVirtualButton(Stick, 0, SDL_PRESSED);
	Frame();
	// The button does send its press, but it doesn't become the repeat key.
	EXPECT_EQ(EventsOf(200).size(), 1u);
	EXPECT_EQ(Viewport->RepeatKey, 0);
}

TEST_F(ViewportJoystickTest, ADeviceNotAcquiredIsAcquiredAndALostOneReleasesTheList)
{
	Manager->Unacquire();
	SDL_JoystickSetVirtualButton(Stick, 0, SDL_PRESSED);
	// This update finds the device not acquired and spends itself on acquiring it; nothing is read
	// until the next one, which then delivers the press of the button still held.
	Frame();
	EXPECT_TRUE(In->Axes.empty());
	EXPECT_TRUE(EventsOf(200).empty());
	Frame();
	EXPECT_EQ(EventsOf(200).size(), 1u);

	// Losing the device empties the list and sets the selection to -1. The second update checks
	// that running on with no device selected sends nothing.
	DetachAllPads();
	Frame();
	EXPECT_EQ(Manager->Devices.Num(), 0);
	EXPECT_EQ(Manager->SelectedIndex, -1);
	EXPECT_TRUE(In->Axes.empty());
	Frame();
	EXPECT_TRUE(In->Axes.empty());
}

TEST_F(ViewportJoystickTest, AWindowWithoutTheFocusReadsNoController)
{
	SDL_JoystickSetVirtualButton(Stick, 0, SDL_PRESSED);
	Push(SDL_WINDOWEVENT_FOCUS_LOST);
	Pump();
	// Two updates, because the first after a lost acquisition reads nothing anyway. The second
	// would show the button if the window took the device back without the focus.
	Frame();
	Frame();
	EXPECT_TRUE(In->Axes.empty());
	EXPECT_TRUE(EventsOf(200).empty());
	EXPECT_FALSE(Manager->GetSelected().Acquired);
	Push(SDL_WINDOWEVENT_FOCUS_GAINED);
	Pump();
	// The button was held all along, and its press arrives once the focus is back.
	Frame();
	EXPECT_EQ(EventsOf(200).size(), 1u);
}

TEST_F(ViewportJoystickTest, EnumerationSelectsTheRememberedModelElseTheFirst)
{
	ASSERT_GE(AttachPad(0x046D, 0xC216, "Second Pad"), 0);
	// The pads are listed in the order they were attached, so the second one has index 1. An
	// unknown model, or none remembered, selects index 0, and the remembered ids are then
	// overwritten with those of the pad selected.
	const struct { INT Vendor, Product; INT Selected; INT WantVendor; } Cases[] = {
		{0x046D, 0xC216, 1, 0x046D}, {0x045E, 0x0202, 0, 0x045E}, {0x1111, 0x2222, 0, 0x045E}, {0, 0, 0, 0x045E},
	};
	for (const auto& C : Cases)
	{
		Manager->CurrentJoyVendorID = C.Vendor;
		Manager->CurrentJoyProductID = C.Product;
		Manager->EnumerateDevices();
		ASSERT_EQ(Manager->Devices.Num(), 2);
		EXPECT_EQ(Manager->SelectedIndex, C.Selected) << C.Vendor;
		EXPECT_EQ(Manager->CurrentJoyVendorID, C.WantVendor) << C.Vendor;
		EXPECT_EQ(Manager->CurrentJoyProductID, Manager->GetSelected().ProductID);
	}
	EXPECT_EQ(Manager->Devices(1).ProductName, FString(TEXT("Second Pad")));
}

TEST_F(ViewportJoystickTest, WithoutUseJoystickNothingIsRead)
{
	// The device is still acquired from SetUp; the switch alone must keep it from being read.
	Manager->UseJoystick = 0;
	SDL_JoystickSetVirtualButton(Stick, 0, SDL_PRESSED);
	Frame();
	EXPECT_TRUE(In->Axes.empty());
	EXPECT_TRUE(Engine->Events.empty());
}

TEST_F(ViewportJoystickTest, ADemoReplayEndsTheUpdateBeforeTheDevicesAreRead)
{
	SDL_JoystickSetVirtualButton(Stick, 0, SDL_PRESSED);
	In->ReplayAnswer = 1;
	Frame();
	// The input was asked once, and the pressed button left no event: its press isn't lost, as the
	// later update still delivers it.
	EXPECT_EQ(GReplays, (std::vector<FReplay>{{0, 0}}));
	EXPECT_TRUE(In->Axes.empty());
	EXPECT_TRUE(Engine->Events.empty());
	// The reset flag is passed on; a false answer lets the update go on.
	GReplays.clear();
	In->ReplayAnswer = 0;
	Clear();
	// Called directly because Frame passes 0; the flag has to reach ReplayDeviceEvents unchanged.
	Viewport->UpdateInput(1);
	EXPECT_EQ(GReplays, (std::vector<FReplay>{{0, 1}}));
	EXPECT_EQ(EventsOf(200).size(), 1u);
}

TEST_F(ViewportJoystickTest, LockStepReplayAsksEveryLocalPlayerInTheSessionsOrder)
{
	ASSERT_NE(Viewport->LocalPlayers, nullptr);
	while (Viewport->LocalPlayers->Num() < 2) Viewport->LocalPlayers->AddEntry();
	UJoyTestInput* Second = static_cast<UJoyTestInput*>(UObject::ConstructObject(UJoyTestInput::StaticClass(), GTransientPackage));
	Second->Id = 1;
	Viewport->LocalPlayers->SetInput(0, In);
	Viewport->LocalPlayers->SetInput(1, Second);
	Engine->ExtraLocalPlayer = 1;
	// The host asks player 0 first, the other roles player 1. The first nonzero answer ends the
	// round: as a client, player 1 answers 1 and player 0 isn't asked at all.
	const struct { INT Role; UBOOL FirstAnswer, SecondAnswer; std::vector<FReplay> Asked; } Cases[] = {
		{SESSION_None, 0, 0, {{1, 0}, {0, 0}}},
		{SESSION_Client, 0, 1, {{1, 0}}},
		{SESSION_Host, 0, 0, {{0, 0}, {1, 0}}},
		{SESSION_Host, 1, 0, {{0, 0}}},
	};
	for (const auto& C : Cases)
	{
		Engine->SessionRole = C.Role;
		In->ReplayAnswer = C.FirstAnswer;
		Second->ReplayAnswer = C.SecondAnswer;
		GReplays.clear();
		Frame();
		EXPECT_EQ(GReplays, C.Asked) << C.Role;
	}
	// The entry is cleared first so that the list doesn't keep a pointer to the deleted object.
	Viewport->LocalPlayers->SetInput(1, nullptr);
	delete Second;
}

TEST_F(ViewportJoystickTest, ATimeDemoPlaysItsDeviceEventsInsteadOfTheDevices)
{
	// A real input object playing a demo whose frame holds one key press.
	UInput* Player = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
	Player->Viewport = Viewport;
	FDemoWriter Writer;
	// The demo holds the header, the key press, the marker that closes the frame's device events,
	// and the end.
	Writer.WriteHeader(0);
	Writer.WriteRecord('J', KA_Press, 1.0f);
	Writer.WriteMarker(DEMO_DeviceEnd);
	Writer.WriteEnd();
	Player->DemoReader = new FDemoReader;
	ASSERT_TRUE(Player->DemoReader->Open(&Writer.GetBytes()(0), Writer.GetBytes().Num()));
	Viewport->Input = Player;
	// A key the viewport holds that the keyboard reports up, and a pressed button.
	Viewport->KeysHeld[INT('W')] = 1;
	SDL_JoystickSetVirtualButton(Stick, 0, SDL_PRESSED);
	Clear();
	Viewport->UpdateInput(0);
	EXPECT_EQ(Engine->Events, (std::vector<FEvent>{{'J', KEYACTION_Press, 1.0f}}));
	// The keyboard reports W as up, so its being held still shows that the synchronisation was
	// skipped along with the controller.
	EXPECT_TRUE(Viewport->KeysHeld[INT('W')]);
	// Four bytes of header and two records, the key press and the marker, have been read. The end
	// is left for a later update.
	EXPECT_EQ(Player->DemoReader->GetPosition(), 4 + 2 * DEMO_RECORD_SIZE);
	delete Player->DemoReader;
	Player->DemoReader = nullptr;
	// The viewport gets the fixture's input back before Player is deleted, and TearDown deletes
	// that one.
	Viewport->Input = In;
	Viewport->KeysHeld[INT('W')] = 0;
	delete Player;
}

TEST_F(ViewportJoystickTest, TheClientOffersTheControllersAndIgnoresBadIndices)
{
	ASSERT_GE(AttachPad(0x046D, 0xC216, "Second Pad"), 0);
	Manager->EnumerateDevices();
	TArray<FString> Names;
	ASSERT_TRUE(Client->GetJoystickNames(Names));
	ASSERT_EQ(Names.Num(), 2);
	EXPECT_EQ(Names(0), FString(TEXT("Pad")));
	EXPECT_EQ(Names(1), FString(TEXT("Second Pad")));
	// The selection carries over from case to case: 1 is taken, 2 and -1 lie outside the two
	// devices and leave it at 1, and 0 moves it back. The name checked below is therefore that of
	// the first pad.
	const struct { INT Index; INT Selected; INT Vendor; } Cases[] = {{1, 1, 0x046D}, {2, 1, 0x046D}, {-1, 1, 0x046D}, {0, 0, 0x045E}};
	for (const auto& C : Cases)
	{
		Client->SelectJoystick(C.Index);
		EXPECT_EQ(Client->GetCurrentJoystick(), C.Selected) << C.Index;
		EXPECT_EQ(Manager->CurrentJoyVendorID, C.Vendor) << C.Index;
	}
	FString Name;
	ASSERT_TRUE(Client->GetCurrentJoystickName(Name));
	EXPECT_EQ(Name, FString(TEXT("Pad")));
	Client->SetJoystickEnabled(0);
	EXPECT_FALSE(Client->IsJoystickEnabled());
	Client->SetJoystickEnabled(1);
	EXPECT_TRUE(Client->IsJoystickEnabled());

	// Without a controller nothing is selected and nothing can be enabled.
	Manager->ReleaseDevices();
	// Switched off by hand, so the call that follows has something to change and its failure can
	// be seen.
	Manager->UseJoystick = 0;
	Client->SetJoystickEnabled(1);
	EXPECT_FALSE(Client->IsJoystickEnabled());
	EXPECT_EQ(Client->GetCurrentJoystick(), -1);
	EXPECT_FALSE(Client->GetCurrentJoystickName(Name));
	EXPECT_FALSE(Client->GetJoystickNames(Names));
	// Names still held the two pads from above, so a failed call has to empty the list as well.
	EXPECT_EQ(Names.Num(), 0);
}

TEST_F(ViewportJoystickTest, FocusGainedAndLostResetThePlayersInput)
{
	Push(SDL_WINDOWEVENT_FOCUS_LOST);
	Pump();
	// Each change of focus resets the input once, with the flag at 0, on losing it as well as on
	// gaining it.
	EXPECT_EQ(In->Resets, (std::vector<UBOOL>{0}));
	Push(SDL_WINDOWEVENT_FOCUS_GAINED);
	Pump();
	EXPECT_EQ(In->Resets, (std::vector<UBOOL>{0, 0}));
}
