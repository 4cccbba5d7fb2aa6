// Game controllers over SDL2's joystick interface, read the way the game's
// joystick code expects a controller: axes in -32768..32767, buttons as bytes
// with bit 0x80 while held, and hats as angles in hundredths of a degree
// (0 up, clockwise; 0xFFFFFFFF centred). Joysticks need no video driver.
#pragma once

#include <cstdint>
#include <string>

namespace plat::sdl
{
	// 0 is no device.
	typedef uint32_t JoystickHandle;

	enum : int { MaxJoystickAxes = 8, MaxJoystickButtons = 128, MaxJoystickHats = 4 };
	enum : uint32_t { HAT_Centred = 0xFFFFFFFFu };

	struct JoystickInfo
	{
		uint16_t VendorID = 0;
		uint16_t ProductID = 0;
		std::string Name;
		int NumAxes = 0;
		int NumButtons = 0;
		int NumHats = 0;
	};

	// The state of one device: X, Y, Z, X-rotation, Y-rotation, Z-rotation and two
	// sliders are SDL's axes 0 to 7 (an axis the device lacks reads 0).
	struct JoystickState
	{
		int32_t Axes[MaxJoystickAxes] = {};
		uint8_t Buttons[MaxJoystickButtons] = {};
		uint32_t Hats[MaxJoystickHats] = {HAT_Centred, HAT_Centred, HAT_Centred, HAT_Centred};
	};

	enum EJoystickRead { JOYREAD_Ok, JOYREAD_Lost, JOYREAD_Failed };

	// Starts SDL's joystick subsystem once; false when it cannot start.
	bool StartJoysticks();
	void StopJoysticks();
	// The attached devices (0 when the subsystem is not started).
	int CountJoysticks();
	// Opens the attached device of that index; 0 on failure.
	JoystickHandle OpenJoystick(int DeviceIndex);
	void CloseJoystick(JoystickHandle Handle);
	bool GetJoystickInfo(JoystickHandle Handle, JoystickInfo& Out);
	// Polls the device and reads its state; JOYREAD_Lost once it is detached.
	EJoystickRead ReadJoystick(JoystickHandle Handle, JoystickState& Out);
	// An SDL hat position as an angle in hundredths of a degree, or HAT_Centred.
	uint32_t HatAngle(uint8_t SdlHat);
}
