// The client's controller operations for the game's option menus.
#include "windows/WindowsClient.h"
#include "windows/WinJoystickMgr.h"

#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"

// The names come in device order, so a name's position is the index that SelectJoystick and the
// binding calls take. The list is emptied first, so without a manager the caller gets an empty
// one.
UBOOL UWindowsClient::GetJoystickNames(TArray<FString>& Names) const
{
	Names.Empty();
	if (!JoystickManager) return 0;
	for (INT i = 0; i < JoystickManager->Devices.Num(); ++i) Names.AddItem(JoystickManager->Devices(i).ProductName);
	return Names.Num() > 0;
}

INT UWindowsClient::GetCurrentJoystick() const
{
	// -1 stands for no manager or no selected device.
	return JoystickManager && JoystickManager->HasSelection() ? JoystickManager->SelectedIndex : -1;
}

UBOOL UWindowsClient::GetCurrentJoystickName(FString& Name) const
{
	if (!JoystickManager || !JoystickManager->HasSelection()) return 0;
	Name = JoystickManager->GetSelected().ProductName;
	return 1;
}

UBOOL UWindowsClient::IsJoystickEnabled() const
{
	// The stored flag alone is not enough: without a selected device the answer is 0 even while
	// UseJoystick is set.
	return JoystickManager && JoystickManager->HasSelection() && JoystickManager->UseJoystick;
}

void UWindowsClient::SetJoystickEnabled(UBOOL Enabled)
{
	// Changes the flag in memory only; it reaches the configuration with a later save.
	if (JoystickManager && JoystickManager->HasSelection()) JoystickManager->UseJoystick = Enabled ? 1 : 0;
}

void UWindowsClient::SelectJoystick(INT Index)
{
	// With two devices, 0 and 1 pass, while -1 and 2 leave the selection as it was.
	if (!JoystickManager || Index < 0 || Index >= JoystickManager->Devices.Num()) return;
	JoystickManager->SelectedIndex = Index;
	// The identifiers must follow the index before the save, or the new index would be stored
	// beside the previous device's identifiers.
	JoystickManager->CurrentJoyVendorID = JoystickManager->Devices(Index).VendorID;
	JoystickManager->CurrentJoyProductID = JoystickManager->Devices(Index).ProductID;
	JoystickManager->SaveConfig();
}

void UWindowsClient::SaveJoystickConfig()
{
	if (JoystickManager) JoystickManager->SaveConfig();
}

UBOOL UWindowsClient::GetJoystickBindings(INT Index, TArray<FString>& Bindings) const
{
	Bindings.Empty();
	if (!JoystickManager || Index < 0 || Index >= JoystickManager->Devices.Num()) return 0;
	JoystickManager->GetBindings(JoystickManager->Devices(Index), Bindings);
	return 1;
}

void UWindowsClient::SetJoystickBindings(INT Index, const TArray<FString>& Bindings)
{
	if (!JoystickManager || Index < 0 || Index >= JoystickManager->Devices.Num()) return;
	JoystickManager->SetBindings(JoystickManager->Devices(Index), Bindings);
}

void UWindowsClient::ResetJoystickBindings(INT Index)
{
	if (!JoystickManager || Index < 0 || Index >= JoystickManager->Devices.Num() || !GConfig) return;
	FJoystickDevice& Device = JoystickManager->Devices(Index);
	const FString Section = UWinJoystickMgr::ProfileSection(Device.ProfileNumber);
	// Without this section among the shipped profiles the device keeps its current bindings.
	if (GConfig->GetSectionPrivate(*Section, 0, 1, UWinJoystickMgr::DefaultProfileFile()))
		JoystickManager->LoadBindings(Device, *Section, UWinJoystickMgr::DefaultProfileFile());
}

UBOOL UWindowsClient::GetDefaultJoystickBindings(INT Index, TArray<FString>& Bindings) const
{
	Bindings.Empty();
	if (!JoystickManager || Index < 0 || Index >= JoystickManager->Devices.Num() || !GConfig) return 0;
	const FString Section = UWinJoystickMgr::ProfileSection(JoystickManager->Devices(Index).ProfileNumber);
	if (!GConfig->GetSectionPrivate(*Section, 0, 1, UWinJoystickMgr::DefaultProfileFile())) return 0;
	// Only the caller's array is filled; the device's own bindings stay as they are, unlike in
	// ResetJoystickBindings.
	JoystickManager->ReadBindings(Bindings, *Section, UWinJoystickMgr::DefaultProfileFile());
	return 1;
}
