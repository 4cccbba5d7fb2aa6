// Joysticks through SDL's virtual devices: identity, axis range, buttons as
// bytes, hats as angles, and a detached device read as lost.
#include "platform/sdl/SdlJoysticks.h"
#include "SdlVirtualPad.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

using namespace plat::sdl;

namespace
{
	// Google Test builds a new fixture for each test, so every test starts with a freshly attached
	// and opened pad.
	class SdlJoysticksTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ASSERT_TRUE(StartJoysticks()) << SDL_GetError();
			DeviceIndex = sdltest::AttachVirtualPad(0x1234, 0xBEEF, "Test Pad");
			ASSERT_GE(DeviceIndex, 0) << SDL_GetError();
			Handle = OpenJoystick(DeviceIndex);
			ASSERT_NE(Handle, 0u);
			// SDL looks up an instance ID among opened joysticks only, so this has to follow
			// OpenJoystick. The tests set inputs through Stick and read them back through Handle.
			Stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(DeviceIndex));
			ASSERT_NE(Stick, nullptr);
		}
		// Runs even when an ASSERT stops SetUp halfway, hence the checks for a handle and an index
		// that were really obtained.
		void TearDown() override
		{
			if (Handle) CloseJoystick(Handle);
			if (DeviceIndex >= 0 && SDL_JoystickIsVirtual(DeviceIndex)) SDL_JoystickDetachVirtual(DeviceIndex);
			StopJoysticks();
		}
		int DeviceIndex = -1;
		JoystickHandle Handle = 0;
		SDL_Joystick* Stick = nullptr;
	};
}

TEST_F(SdlJoysticksTest, ReportsTheDeviceIdentityAndCounts)
{
	JoystickInfo Info;
	ASSERT_TRUE(GetJoystickInfo(Handle, Info));
	EXPECT_EQ(Info.VendorID, 0x1234);
	EXPECT_EQ(Info.ProductID, 0xBEEF);
	EXPECT_EQ(Info.Name, "Test Pad");
	EXPECT_EQ(Info.NumAxes, 6);
	EXPECT_EQ(Info.NumButtons, 4);
	EXPECT_EQ(Info.NumHats, 1);
	EXPECT_FALSE(GetJoystickInfo(Handle + 100, Info));
}

TEST_F(SdlJoysticksTest, AxesAndButtonsReadInTheirRanges)
{
	const struct { int Axis; int16_t Value; } Axes[] = {{0, -32768}, {1, 32767}, {3, 1000}, {5, -1}};
	// SDL applies virtual inputs at its next joystick update. The test requests none, so
	// ReadJoystick has to deliver the new values itself.
	for (const auto& A : Axes) SDL_JoystickSetVirtualAxis(Stick, A.Axis, A.Value);
	SDL_JoystickSetVirtualButton(Stick, 2, SDL_PRESSED);
	JoystickState State;
	ASSERT_EQ(ReadJoystick(Handle, State), JOYREAD_Ok);
	for (const auto& A : Axes) EXPECT_EQ(State.Axes[A.Axis], A.Value) << A.Axis;
	EXPECT_EQ(State.Axes[2], 0);
	// Axes the device lacks (the sliders) read 0.
	EXPECT_EQ(State.Axes[6], 0);
	EXPECT_EQ(State.Axes[7], 0);
	// A pressed button reads 0x80, not SDL_PRESSED, which is 1.
	const uint8_t Buttons[] = {0, 0, 0x80, 0};
	for (int i = 0; i < 4; ++i) EXPECT_EQ(State.Buttons[i], Buttons[i]) << i;
}

TEST_F(SdlJoysticksTest, HatPositionsBecomeAnglesClockwiseFromUp)
{
	// Angles count hundredths of a degree, 4500 for each eighth of a turn: left-up is seven steps,
	// 7 x 4500 = 31500.
	const struct { uint8_t Hat; uint32_t Angle; } Cases[] = {
		{SDL_HAT_CENTERED, HAT_Centred}, {SDL_HAT_UP, 0}, {SDL_HAT_RIGHTUP, 4500}, {SDL_HAT_RIGHT, 9000},
		{SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000}, {SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000},
		{SDL_HAT_LEFTUP, 31500},
	};
	for (const auto& C : Cases)
	{
		SDL_JoystickSetVirtualHat(Stick, 0, C.Hat);
		JoystickState State;
		ASSERT_EQ(ReadJoystick(Handle, State), JOYREAD_Ok);
		EXPECT_EQ(State.Hats[0], C.Angle) << int(C.Hat);
		EXPECT_EQ(HatAngle(C.Hat), C.Angle);
	}
	// A hat the device lacks reads centred.
	JoystickState State;
	ASSERT_EQ(ReadJoystick(Handle, State), JOYREAD_Ok);
	EXPECT_EQ(State.Hats[1], HAT_Centred);
}

TEST_F(SdlJoysticksTest, ADetachedDeviceReadsAsLostAndAnUnknownOneFails)
{
	JoystickState State;
	EXPECT_EQ(ReadJoystick(Handle + 100, State), JOYREAD_Failed);
	ASSERT_EQ(SDL_JoystickDetachVirtual(DeviceIndex), 0);
	// Stops TearDown from detaching again. Handle stays set, so the lost joystick is still closed
	// there.
	DeviceIndex = -1;
	EXPECT_EQ(ReadJoystick(Handle, State), JOYREAD_Lost);
	// Valid indices end at the count minus one, so the count itself is the first bad index.
	EXPECT_EQ(OpenJoystick(CountJoysticks()), 0u);
	EXPECT_EQ(OpenJoystick(-1), 0u);
}
