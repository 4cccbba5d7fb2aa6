/*
 * Opens the attached controllers, keeps one of them selected and reads its state. EnumerateDevices
 * closes the old handles, lists each device that opens and picks the selection. Each entry's
 * handle stays open until ReleaseDevices closes it. The Acquired flags, set by Acquire and by
 * ReadSelected itself, decide whether a read reaches the device.
 */
#include "windows/WinJoystickMgr.h"
#include "windows/WindowsClient.h"

#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"

using namespace plat::sdl;

IMPLEMENT_CLASS(UWinJoystickMgr)

namespace
{
	const UBOOL InstalledJoystickMgr = appInstallStaticClassAccessor(TEXT("UWinJoystickMgr"), &UWinJoystickMgr::StaticClass);
}

void UWinJoystickMgr::StaticConstructor()
{
	appRegisterNativeProperty<UBoolProperty>(GetClass(), TEXT("UseJoystick"), CPP_PROPERTY_OFFSET(UseJoystick), TEXT("Joystick"), CPF_Config);
	appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("CurrentJoyVendorID"), CPP_PROPERTY_OFFSET(CurrentJoyVendorID), TEXT("Joystick"), CPF_Config);
	appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("CurrentJoyProductID"), CPP_PROPERTY_OFFSET(CurrentJoyProductID), TEXT("Joystick"), CPF_Config);
}

void UWinJoystickMgr::EnumerateDevices()
{
	// Handles from an earlier enumeration are closed first, as the list is rebuilt from nothing.
	ReleaseDevices();
	if (StartJoysticks())
	{
		const int Count = CountJoysticks();
		for (int i = 0; i < Count; ++i)
		{
			// A device that fails any step is simply left out.
			const JoystickHandle Handle = OpenJoystick(i);
			if (!Handle) continue;
			JoystickInfo Info;
			if (!GetJoystickInfo(Handle, Info))
			{
				CloseJoystick(Handle);
				continue;
			}
			FJoystickDevice Device;
			Device.Device = Handle;
			Device.NumButtons = Info.NumButtons;
			Device.VendorID = Info.VendorID;
			Device.ProductID = Info.ProductID;
			Device.ProductName = FString(appFromAnsi(Info.Name.c_str()));
			// A model met for the first time keeps its profile in the user's file from now on.
			if (!FindProfile(Device)) SaveProfile(Device, 1);
			Devices.AddItem(Device);
		}
	}
	SelectedIndex = -1;
	if (Devices.Num())
	{
		INT Pick = 0;
		// A vendor of 0 means no stored choice, and the first device is taken. Of two controllers
		// of the same model, the first listed wins.
		if (CurrentJoyVendorID != 0)
			for (INT i = 0; i < Devices.Num(); ++i)
				if (Devices(i).VendorID == CurrentJoyVendorID && Devices(i).ProductID == CurrentJoyProductID)
				{
					Pick = i;
					break;
				}
		SelectedIndex = Pick;
		// The stored pair follows the pick: if the stored model is not attached, the first
		// device's ids replace it.
		CurrentJoyVendorID = Devices(Pick).VendorID;
		CurrentJoyProductID = Devices(Pick).ProductID;
		SaveConfig();
	}
	SaveConfig();
}

void UWinJoystickMgr::Acquire()
{
	for (INT i = 0; i < Devices.Num(); ++i) Devices(i).Acquired = 1;
}

void UWinJoystickMgr::Unacquire()
{
	for (INT i = 0; i < Devices.Num(); ++i) Devices(i).Acquired = 0;
}

// Closes every handle and drops the selection. References from GetSelected are invalid afterwards;
// a second call finds an empty list and closes nothing.
void UWinJoystickMgr::ReleaseDevices()
{
	Unacquire();
	for (INT i = 0; i < Devices.Num(); ++i)
		if (Devices(i).Device) CloseJoystick(Devices(i).Device);
	Devices.Empty();
	SelectedIndex = -1;
}

UWinJoystickMgr::EReadResult UWinJoystickMgr::ReadSelected(JoystickState& Out, UBOOL Foreground)
{
	if (!HasSelection()) return READ_Failed;
	FJoystickDevice& Device = GetSelected();
	// The controller belongs to the window in front: another one's game must not move this one.
	if (!Foreground)
	{
		Device.Acquired = 0;
		return READ_NotAcquired;
	}
	// The first read after losing the flag only sets it again and reports READ_NotAcquired; the
	// next call reads the device.
	if (!Device.Acquired)
	{
		Device.Acquired = 1;
		return READ_NotAcquired;
	}
	switch (ReadJoystick(Device.Device, Out))
	{
	case JOYREAD_Ok: return READ_Ok;
	case JOYREAD_Lost:
		// Losing the selected device releases all of them, so HasSelection fails until
		// EnumerateDevices has run again. Device must not be used past this call.
		ReleaseDevices();
		return READ_Lost;
	default: return READ_Failed;
	}
}

void UWinJoystickMgr::Destroy()
{
	ReleaseDevices();
	UObject::Destroy();
}

// Axis codes count from JOYAXIS_X, so that code reads Axes[0]. A code outside the range gives 0
// instead of reading past the array.
INT appJoystickAxisValue(const JoystickState& State, INT AxisCode)
{
	if (AxisCode < JOYAXIS_X || AxisCode > JOYAXIS_Slider1) return 0;
	return State.Axes[AxisCode - JOYAXIS_X];
}
