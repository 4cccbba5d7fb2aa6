// The joystick side of the viewport's input update: the selected controller's
// analog axes go to the input object, and its stick, buttons, hat and
// triggers become key events.
#include "windows/WindowsViewport.h"
#include "windows/WindowsClient.h"
#include "windows/WinJoystickMgr.h"

#include "engine/Input/UnInput.h"

#include <cmath>

using namespace plat::sdl;

namespace
{
	// A trigger axis counts as pulled above this value.
	const INT TriggerPulled = -20000;

	// Scales a raw value of -32768 to 32767 into -1.0 up to just under 1.0: a raw 16384 gives 0.5.
	// An axis code outside the known range gives 0, as if the stick were centred.
	FLOAT AxisFraction(const JoystickState& State, INT AxisCode)
	{
		return static_cast<FLOAT>(appJoystickAxisValue(State, AxisCode)) / 32768.0f;
	}
}

// Sends an event only when the wanted state differs from KeysHeld, so ReadJoystick can call it at
// every update with the current state. A held button thus gives one press, not one per frame.
void UWindowsViewport::SetJoystickKey(INT Key, UBOOL Down, UBOOL LockStep)
{
	if ((KeysHeld[Key] != 0) == (Down != 0)) return;
	InputEvent(Key, Down ? KEYACTION_Press : KEYACTION_Release, 1.0f);
	// In lock step no key repeat is started or ended here. Otherwise one joystick key repeats at a
	// time, the last one pressed, and a release ends the repeat.
	if (LockStep) return;
	if (Down)
	{
		RepeatKey = Key;
		NextRepeatTime = CurrentTime + FirstRepeatDelay;
	}
	else
	{
		RepeatKey = 0;
		NextRepeatTime = 0.0;
	}
}

void UWindowsViewport::ReadJoystick(UBOOL* Handled, UBOOL LockStep)
{
	UWindowsClient* Client = GetWindowsClient();
	UWinJoystickMgr* Manager = Client ? Client->JoystickManager : nullptr;
	if (!Manager || !Manager->UseJoystick || !Manager->HasSelection()) return;
	UInput* In = Cast<UInput>(Input);
	// The time the axes count for is kept within 0 to 1 second: a clock that went backwards gives
	// 0, and a stall of 5 seconds counts as 1.
	DOUBLE Elapsed = CurrentTime - LastPresentTime;
	Elapsed = Elapsed < 0.0 ? 0.0 : Elapsed > 1.0 ? 1.0 : Elapsed;
	const FLOAT Time = static_cast<FLOAT>(Elapsed);

	// The marks are set before the controller is read, so they also hold when one of the returns
	// below cuts the update short.
	for (INT Key : {INT(KEY_JoyStrafe), INT(KEY_JoyForward), INT(KEY_JoyTurn), 227, 232, INT(KEY_JoyLook)}) Handled[Key] = 1;
	// The keyboard state knows nothing of the controller's keys: the
	// synchronisation would release them every frame while they are held.
	for (INT Key = KEY_JoyHatUp; Key <= KEY_JoyHatRight; ++Key) Handled[Key] = 1;
	for (INT Key = KEY_JoyPadForward; Key <= KEY_JoyAltTrigger; ++Key) Handled[Key] = 1;
	Handled[KEY_StickDirection] = 1;

	JoystickState State;
	const UWinJoystickMgr::EReadResult Result = Manager->ReadSelected(State, !Window || GetFocusWindow() == Window);
	// Nothing is sent here, so axes and keys stay as they were. After a loss the manager has also
	// emptied its device list, and GetSelected would have nothing to return.
	if (Result == UWinJoystickMgr::READ_Lost || Result == UWinJoystickMgr::READ_NotAcquired) return;
	// Any other failure centres the four axes, so a stick that was pushed does not keep moving the
	// player; button and hat keys are left alone.
	if (Result != UWinJoystickMgr::READ_Ok)
	{
		if (In)
			for (INT Key : {INT(KEY_JoyStrafe), INT(KEY_JoyForward), INT(KEY_JoyTurn), INT(KEY_JoyLook)}) In->InputAxis(Key, 0.0f, Time);
		return;
	}
	const FJoystickDevice& Device = Manager->GetSelected();

	const FLOAT Strafe = AxisFraction(State, Device.AxisStrafe);
	// The sign is turned so that a negative raw value is forward: -16384 gives 0.5. The pad keys
	// and the angle below rely on this.
	const FLOAT Forward = -AxisFraction(State, Device.AxisForwardBackward);
	if (In)
	{
		In->InputAxis(KEY_JoyStrafe, Strafe, Time);
		In->InputAxis(KEY_JoyForward, Forward, Time);
		In->InputAxis(KEY_JoyTurn, AxisFraction(State, Device.AxisTurnHead), Time);
		In->InputAxis(KEY_JoyLook, AxisFraction(State, Device.AxisLookUpDown), Time);

		const FLOAT Threshold = In->AnalogThreshold;
		// As a pad, the stick presses up to two keys at once, so diagonals work. With a threshold
		// of 0.5, a Forward of exactly 0.5 presses nothing yet, because the comparison is strict.
		if (In->UseAnalogAsPad)
		{
			SetJoystickKey(KEY_JoyPadForward, Forward > Threshold, LockStep);
			SetJoystickKey(KEY_JoyPadBack, Forward < -Threshold, LockStep);
			SetJoystickKey(KEY_JoyPadLeft, Strafe < -Threshold, LockStep);
			SetJoystickKey(KEY_JoyPadRight, Strafe > Threshold, LockStep);
		}
		else if (std::fabs(Forward) > Threshold || std::fabs(Strafe) > Threshold)
		{
			// Clockwise from straight ahead: 0 forward, 90 right, 180 back, 270 left.
			DOUBLE Degrees = std::atan2(static_cast<DOUBLE>(Strafe), static_cast<DOUBLE>(Forward)) * 180.0 / 3.14159265358979323846;
			// atan2 gives -180 to 180. Strafe -1 with Forward 0 gives -90, which becomes 270.
			if (Degrees < 0.0) Degrees += 360.0;
			// A tiny negative angle plus 360 can round to exactly 360, which has to read as 0.
			if (Degrees >= 360.0) Degrees -= 360.0;
			In->StickDirection = static_cast<FLOAT>(Degrees);
			InputEvent(KEY_StickDirection, KEYACTION_Axis, In->StickDirection);
		}
		else if (In->StickDirection != -1.0f)
		{
			// -1 stands for a stick inside the threshold, as 0 is a real direction. The test above
			// makes this event go out once, on the return to the centre.
			In->StickDirection = -1.0f;
			InputEvent(KEY_StickDirection, KEYACTION_Axis, -1.0f);
		}
	}

	// A mapped trigger axis drives its key instead of the button of that number.
	const UBOOL Trigger = Device.AxisFireToJoy15 != JOYAXIS_None;
	const UBOOL AltTrigger = Device.AxisAltFireToJoy16 != JOYAXIS_None;
	for (INT i = 0; i < Device.NumButtons && i < JOY_MAX_BUTTONS; ++i)
	{
		const INT Key = KEY_JoyButton1 + i;
		// Without this skip, the button and the axis could press and release the same key within
		// one update.
		if ((Key == KEY_JoyTrigger && Trigger) || (Key == KEY_JoyAltTrigger && AltTrigger)) continue;
		SetJoystickKey(Key, (State.Buttons[i] & 0x80) != 0, LockStep);
	}

	const uint32_t Hat = State.Hats[0];
	// Only the low 16 bits count, so 0xFFFF and 0xFFFFFFFF are both centred. Untested, such a
	// value would pass Hat > 31499 and hold the up key.
	const UBOOL Centred = (Hat & 0xFFFF) == 0xFFFF;
	// Angles are in hundredths of a degree, and up wraps around 0. Neighbouring sectors share
	// their borders, so a diagonal holds two keys: 4500 is up and right, 22500 is down and left.
	SetJoystickKey(KEY_JoyHatUp, !Centred && (Hat > 31499 || Hat < 4501), LockStep);
	SetJoystickKey(KEY_JoyHatDown, !Centred && Hat >= 13500 && Hat <= 22500, LockStep);
	SetJoystickKey(KEY_JoyHatLeft, !Centred && Hat >= 22500 && Hat <= 31500, LockStep);
	SetJoystickKey(KEY_JoyHatRight, !Centred && Hat > 4499 && Hat <= 13500, LockStep);

	if (Trigger) SetJoystickKey(KEY_JoyTrigger, appJoystickAxisValue(State, Device.AxisFireToJoy15) > TriggerPulled, LockStep);
	if (AltTrigger) SetJoystickKey(KEY_JoyAltTrigger, appJoystickAxisValue(State, Device.AxisAltFireToJoy16) > TriggerPulled, LockStep);
}

// Puts the selected device's stored bindings into the input object. Buttons beyond the end of the
// stored list keep the binding they have.
void UWindowsViewport::CopyJoystickBindings()
{
	UWindowsClient* Client = GetWindowsClient();
	UWinJoystickMgr* Joysticks = Client ? Client->JoystickManager : nullptr;
	UInput* In = Cast<UInput>(Input);
	if (!Joysticks || !Joysticks->HasSelection() || !In) return;
	const FJoystickDevice& Device = Joysticks->GetSelected();
	for (INT i = 0; i < Device.ButtonBindings.Num() && i < JOY_MAX_BUTTONS; ++i) In->Bindings[KEY_JoyButton1 + i] = Device.ButtonBindings(i);
	// The order must follow the key codes from KEY_JoyHatUp on, since the loop pairs them by
	// index.
	const FString* Hat[JOY_HAT_DIRECTIONS] = {&Device.DPadUp, &Device.DPadDown, &Device.DPadLeft, &Device.DPadRight};
	for (INT i = 0; i < JOY_HAT_DIRECTIONS; ++i) In->Bindings[KEY_JoyHatUp + i] = *Hat[i];
}

// The way back from CopyJoystickBindings: the input object's bindings go into the selected device
// and then into its saved profile.
void UWindowsViewport::StoreJoystickBindings()
{
	UWindowsClient* Client = GetWindowsClient();
	UWinJoystickMgr* Joysticks = Client ? Client->JoystickManager : nullptr;
	UInput* In = Cast<UInput>(Input);
	if (!Joysticks || !Joysticks->HasSelection() || !In) return;
	TArray<FString> List;
	// The list has a fixed layout, all JOY_MAX_BUTTONS buttons first and the hat directions after
	// them, however many buttons the device has.
	for (INT i = 0; i < JOY_MAX_BUTTONS; ++i) List.AddItem(In->Bindings[KEY_JoyButton1 + i]);
	for (INT i = 0; i < JOY_HAT_DIRECTIONS; ++i) List.AddItem(In->Bindings[KEY_JoyHatUp + i]);
	FJoystickDevice& Device = Joysticks->GetSelected();
	Joysticks->SetBindings(Device, List);
	Joysticks->SaveProfile(Device, 0);
}
