// The binding profiles of the controller models: one "Joystick<n>" section per
// model, searched in the user's file first and the shipped defaults behind it.
#include "windows/WinJoystickMgr.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"
#include "core/System/Folders.h"

namespace
{
	const TCHAR* const AxisNames[] = {TEXT("Axis_X"), TEXT("Axis_Y"), TEXT("Axis_Z"), TEXT("Axis_Rotation_X"), TEXT("Axis_Rotation_Y"),
		TEXT("Axis_Rotation_Z"), TEXT("Slider_0"), TEXT("Slider_1")};

	// The hat's keys, in the order of the binding lists.
	const TCHAR* const HatKeys[JOY_HAT_DIRECTIONS] = {TEXT("DPadUp"), TEXT("DPadDown"), TEXT("DPadLeft"), TEXT("DPadRight")};

	// A profile file of this many sections is not a real one: the search stops there.
	enum { MAX_PROFILES = 4096 };

	FString* HatTexts(FJoystickDevice& Device, INT i)
	{
		FString* Texts[JOY_HAT_DIRECTIONS] = {&Device.DPadUp, &Device.DPadDown, &Device.DPadLeft, &Device.DPadRight};
		return Texts[i];
	}
	const FString& HatText(const FJoystickDevice& Device, INT i) { return *HatTexts(const_cast<FJoystickDevice&>(Device), i); }

	UBOOL HasSection(const TCHAR* Section, const TCHAR* File)
	{
		return GConfig && GConfig->GetSectionPrivate(Section, 0, 1, File) != nullptr;
	}

	FString ButtonKey(INT Button) { return FString::Printf(TEXT("Joy%i"), Button + 1); }

	// An axis key changes the device only when it is there and names a known axis.
	void ReadAxis(INT& Axis, const TCHAR* Section, const TCHAR* Key, const TCHAR* File)
	{
		FString Name;
		if (!GConfig->GetFString(Section, Key, Name, File)) return;
		if (const INT Code = appJoystickAxisCode(*Name)) Axis = Code;
	}
}

INT appJoystickAxisCode(const TCHAR* Name)
{
	if (!Name) return JOYAXIS_None;
	for (INT i = 0; i < static_cast<INT>(ARRAY_COUNT(AxisNames)); ++i)
		if (appStricmp(Name, AxisNames[i]) == 0) return i + JOYAXIS_X;
	return JOYAXIS_None;
}

const TCHAR* appJoystickAxisName(INT AxisCode)
{
	return AxisCode >= JOYAXIS_X && AxisCode <= JOYAXIS_Slider1 ? AxisNames[AxisCode - JOYAXIS_X] : TEXT("");
}

FString UWinJoystickMgr::ProfileSection(INT Number) { return FString::Printf(TEXT("Joystick%i"), Number); }

FString UWinJoystickMgr::UserProfileFile() const
{
	TCHAR Folder[1024] = {};
	appGetCommonDataFolder(Folder, ARRAY_COUNT(Folder));
	return FString::Printf(TEXT("%s\\%s"), Folder, TEXT("Joysticks"));
}

UBOOL UWinJoystickMgr::FindProfile(FJoystickDevice& Device)
{
	if (!GConfig) return 0;
	const FString UserFile = UserProfileFile();
	INT Number = 0;
	for (; Number < MAX_PROFILES; ++Number)
	{
		const FString Section = ProfileSection(Number);
		const TCHAR* File = nullptr;
		if (HasSection(*Section, *UserFile)) File = *UserFile;
		else if (HasSection(*Section, DefaultProfileFile())) File = DefaultProfileFile();
		else break;
		INT Vendor = 0, Product = 0;
		if (!GConfig->GetInt(*Section, TEXT("VendorID"), Vendor, File)) continue;
		if (Vendor != Device.VendorID || !GConfig->GetInt(*Section, TEXT("ProductID"), Product, File) || Product != Device.ProductID)
			continue;
		ReadAxis(Device.AxisStrafe, *Section, TEXT("AxisStrafe"), File);
		ReadAxis(Device.AxisForwardBackward, *Section, TEXT("AxisForwardBackward"), File);
		ReadAxis(Device.AxisTurnHead, *Section, TEXT("AxisTurnHead"), File);
		ReadAxis(Device.AxisLookUpDown, *Section, TEXT("AxisLookUpDown"), File);
		ReadAxis(Device.AxisFireToJoy15, *Section, TEXT("AxisFireToJoy15"), File);
		ReadAxis(Device.AxisAltFireToJoy16, *Section, TEXT("AxisAltFireToJoy16"), File);
		LoadBindings(Device, *Section, File);
		Device.ProfileNumber = Number;
		return File == *UserFile;
	}
	// A model without a profile: the default bindings, under the first free number.
	LoadBindings(Device, *ProfileSection(0), DefaultProfileFile());
	Device.ProfileNumber = Number;
	return 0;
}

void UWinJoystickMgr::SaveProfile(FJoystickDevice& Device, UBOOL OnlyIfMissing)
{
	if (Device.ProfileNumber == -1 || !GConfig) return;
	const FString UserFile = UserProfileFile();
	const FString Section = ProfileSection(Device.ProfileNumber);
	if (OnlyIfMissing && HasSection(*Section, *UserFile)) return;
	WriteProfile(Device, *Section, *UserFile);
}

void UWinJoystickMgr::ReadBindings(TArray<FString>& Out, const TCHAR* Section, const TCHAR* File) const
{
	Out.Empty();
	for (INT i = 0; i < JOY_BINDING_COUNT; ++i)
	{
		FString Text;
		if (GConfig)
			GConfig->GetFString(Section, i < JOY_MAX_BUTTONS ? *ButtonKey(i) : HatKeys[i - JOY_MAX_BUTTONS], Text, File);
		Out.AddItem(Text);
	}
}

void UWinJoystickMgr::LoadBindings(FJoystickDevice& Device, const TCHAR* Section, const TCHAR* File)
{
	Device.ButtonBindings.Empty();
	for (INT i = 0; i < JOY_MAX_BUTTONS; ++i)
	{
		FString Text;
		if (GConfig) GConfig->GetFString(Section, *ButtonKey(i), Text, File);
		Device.ButtonBindings.AddItem(Text);
	}
	// A hat key that is not there leaves the device's text as it was.
	for (INT i = 0; i < JOY_HAT_DIRECTIONS && GConfig; ++i)
	{
		FString Text;
		if (GConfig->GetFString(Section, HatKeys[i], Text, File)) *HatTexts(Device, i) = Text;
	}
}

void UWinJoystickMgr::WriteProfile(const FJoystickDevice& Device, const TCHAR* Section, const TCHAR* File) const
{
	if (!GConfig) return;
	GConfig->SetString(Section, TEXT("ProductName"), *Device.ProductName, File);
	GConfig->SetString(Section, TEXT("VendorID"), *FString::Printf(TEXT("%i"), static_cast<INT>(Device.VendorID)), File);
	GConfig->SetString(Section, TEXT("ProductID"), *FString::Printf(TEXT("%i"), static_cast<INT>(Device.ProductID)), File);
	GConfig->SetString(Section, TEXT("AxisStrafe"), appJoystickAxisName(Device.AxisStrafe), File);
	GConfig->SetString(Section, TEXT("AxisForwardBackward"), appJoystickAxisName(Device.AxisForwardBackward), File);
	GConfig->SetString(Section, TEXT("AxisTurnHead"), appJoystickAxisName(Device.AxisTurnHead), File);
	GConfig->SetString(Section, TEXT("AxisLookUpDown"), appJoystickAxisName(Device.AxisLookUpDown), File);
	if (Device.AxisFireToJoy15) GConfig->SetString(Section, TEXT("AxisFireToJoy15"), appJoystickAxisName(Device.AxisFireToJoy15), File);
	if (Device.AxisAltFireToJoy16) GConfig->SetString(Section, TEXT("AxisAltFireToJoy16"), appJoystickAxisName(Device.AxisAltFireToJoy16), File);
	for (INT i = 0; i < JOY_MAX_BUTTONS; ++i)
		GConfig->SetString(Section, *ButtonKey(i), i < Device.ButtonBindings.Num() ? *Device.ButtonBindings(i) : TEXT(""), File);
	for (INT i = 0; i < JOY_HAT_DIRECTIONS; ++i) GConfig->SetString(Section, HatKeys[i], *HatText(Device, i), File);
}

void UWinJoystickMgr::GetBindings(const FJoystickDevice& Device, TArray<FString>& Out) const
{
	Out.Empty();
	const INT Buttons = Device.NumButtons < JOY_MAX_BUTTONS ? Device.NumButtons : JOY_MAX_BUTTONS;
	for (INT i = 0; i < JOY_MAX_BUTTONS; ++i)
		Out.AddItem(i < Buttons && i < Device.ButtonBindings.Num() ? Device.ButtonBindings(i) : FString());
	for (INT i = 0; i < JOY_HAT_DIRECTIONS; ++i) Out.AddItem(HatText(Device, i));
}

void UWinJoystickMgr::SetBindings(FJoystickDevice& Device, const TArray<FString>& List) const
{
	while (Device.ButtonBindings.Num() < JOY_MAX_BUTTONS) Device.ButtonBindings.AddItem(FString());
	for (INT i = 0; i < List.Num() && i < JOY_BINDING_COUNT; ++i)
	{
		if (i < JOY_MAX_BUTTONS) Device.ButtonBindings(i) = List(i);
		else *HatTexts(Device, i - JOY_MAX_BUTTONS) = List(i);
	}
}
