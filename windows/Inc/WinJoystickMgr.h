// The client's game controllers: the devices attached when a viewport opens,
// the one the player uses (remembered by its vendor and product), and one
// binding profile per controller model (which device axes drive the stick and
// triggers, which commands the buttons and the hat run), kept in the user's
// "Joysticks" file with the shipped "JoysticksDefault" behind it.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObject.h"
#include "platform/sdl/SdlJoysticks.h"

class UWindowsClient;

// Device axes by the names of the profile files: X, Y, Z, the three rotations and two sliders.
enum
{
	JOYAXIS_None = 0,
	JOYAXIS_X = 1,
	JOYAXIS_Y = 2,
	JOYAXIS_Z = 3,
	JOYAXIS_RotationX = 4,
	JOYAXIS_RotationY = 5,
	JOYAXIS_RotationZ = 6,
	JOYAXIS_Slider0 = 7,
	JOYAXIS_Slider1 = 8,
};

enum { JOY_MAX_BUTTONS = 16, JOY_HAT_DIRECTIONS = 4, JOY_BINDING_COUNT = JOY_MAX_BUTTONS + JOY_HAT_DIRECTIONS };

struct FJoystickDevice
{
	plat::sdl::JoystickHandle Device = 0;
	// The device's button count (at most JOY_MAX_BUTTONS are read).
	INT NumButtons = 0;
	_WORD VendorID = 0;
	_WORD ProductID = 0;
	FString ProductName;
	INT AxisStrafe = JOYAXIS_X;
	INT AxisForwardBackward = JOYAXIS_Y;
	INT AxisTurnHead = JOYAXIS_RotationX;
	INT AxisLookUpDown = JOYAXIS_RotationY;
	INT AxisFireToJoy15 = JOYAXIS_None;
	INT AxisAltFireToJoy16 = JOYAXIS_None;
	// The commands of buttons 1 to 16 and of the hat's up, down, left and right.
	TArray<FString> ButtonBindings;
	FString DPadUp, DPadDown, DPadLeft, DPadRight;
	INT ProfileNumber = -1;
	UBOOL Acquired = 0;
};

class UWinJoystickMgr : public UObject
{
	DECLARE_CLASS(UWinJoystickMgr, UObject, CLASS_Transient | CLASS_Config, WinDrv)
	DECLARE_WITHIN(UWindowsClient)

	UBOOL UseJoystick = 0;
	INT CurrentJoyVendorID = 0;
	INT CurrentJoyProductID = 0;
	INT SelectedIndex = -1;
	TArray<FJoystickDevice> Devices;

	void StaticConstructor();

	// Opens every attached controller and selects the remembered model, or the first.
	void EnumerateDevices();
	void Acquire();
	void Unacquire();
	// Closes every device; the list is empty and nothing is selected.
	void ReleaseDevices();
	UBOOL HasSelection() const { return Devices.Num() > 0 && SelectedIndex >= 0 && SelectedIndex < Devices.Num(); }
	FJoystickDevice& GetSelected() { return Devices(SelectedIndex); }

	enum EReadResult { READ_Ok, READ_Lost, READ_NotAcquired, READ_Failed };
	// Polls the selected device. Lost: the devices are released; not acquired:
	// the device is acquired, which only a window in the foreground can do.
	EReadResult ReadSelected(plat::sdl::JoystickState& Out, UBOOL Foreground);

	// The profile of the device's model: from the user's file when it has one
	// (true), else from the default file, else profile 0 of the default file
	// under the first free profile number (false).
	UBOOL FindProfile(FJoystickDevice& Device);
	// Writes the device's profile to the user's file; with OnlyIfMissing, only when its section is not there yet.
	void SaveProfile(FJoystickDevice& Device, UBOOL OnlyIfMissing);
	void LoadBindings(FJoystickDevice& Device, const TCHAR* Section, const TCHAR* File);
	// The 20 texts of a section (16 buttons, then up, down, left, right); the device is not touched.
	void ReadBindings(TArray<FString>& Out, const TCHAR* Section, const TCHAR* File) const;
	void WriteProfile(const FJoystickDevice& Device, const TCHAR* Section, const TCHAR* File) const;
	// The device's 20 texts: its buttons (no more than it has) padded to 16, then the hat.
	void GetBindings(const FJoystickDevice& Device, TArray<FString>& Out) const;
	void SetBindings(FJoystickDevice& Device, const TArray<FString>& List) const;
	// The user's profile file: "Joysticks" in the game's common data folder.
	FString UserProfileFile() const;
	static const TCHAR* DefaultProfileFile() { return TEXT("JoysticksDefault"); }
	static FString ProfileSection(INT Number);

	void Destroy() override;
};

// The axis code of a profile file's axis name (any other name is no axis), and the name of a code.
INT appJoystickAxisCode(const TCHAR* Name);
const TCHAR* appJoystickAxisName(INT AxisCode);

// The value of an axis code in a device state; 0 for no axis.
INT appJoystickAxisValue(const plat::sdl::JoystickState& State, INT AxisCode);
