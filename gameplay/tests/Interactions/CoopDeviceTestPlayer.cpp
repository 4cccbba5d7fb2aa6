/*
 * Records the readiness handshake sent to a test player and keeps his ready flag in step with it.
 * A ready event sets one bit, a cancel clears it, and the start event is only recorded.
 */
#include "CoopDeviceTestPlayer.h"

#include "core/Object/NativeMembers.h"

IMPLEMENT_CLASS(ACoopDeviceTestPlayer)

void ACoopDeviceTestPlayer::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("CurrentInteraction"), CPP_PROPERTY_OFFSET(CurrentInteraction), NMK_Object, 0, AActor::StaticClass()},
		{TEXT("ControllerFlags3"), CPP_PROPERTY_OFFSET(ControllerFlags3), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void ACoopDeviceTestPlayer::DeliverEvent(FName Event, void* Parms)
{
	const std::string Name = coretest::Narrow(*Event);
	if (Name == "AltComReady" && Parms)
	{
		Handshake.push_back(Name + ":" + std::to_string(*static_cast<INT*>(Parms)));
		ControllerFlags3 |= CF3_AltComReady;
	}
	if (Name == "AltComCancel" && Parms)
	{
		Handshake.push_back(Name + ":" + std::to_string(*static_cast<INT*>(Parms)));
		// Only this bit is cleared; the other flags keep their values.
		ControllerFlags3 &= ~CF3_AltComReady;
	}
	if (Name == "PlayAltComGo") Handshake.push_back(Name);
}
