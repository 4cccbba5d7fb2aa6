/*
 * Registers the console's class and its native members, and extends the visibility test so that a
 * console found visible also reports the frame to its screens.
 */
#include "gameplay/Objects/TurretConsole.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Render/FrameVisibilityListener.h"
#include "gameplay/Objects/Turret.h"

IMPLEMENT_CLASS(AETurretConsole)

namespace
{
	const UBOOL GTurretConsoleInstalled = appInstallStaticClassAccessor(TEXT("AETurretConsole"), &AETurretConsole::StaticClass);
}

void AETurretConsole::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("ControlledTurret"), CPP_PROPERTY_OFFSET(ControlledTurret), NMK_Object, 1, AEBaseTurret::StaticClass()},
		{TEXT("Screens"), CPP_PROPERTY_OFFSET(Screens), NMK_Object, ScreenCount, UObject::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

UBOOL AETurretConsole::IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask)
{
	const UBOOL bVisible = AEGameplayObject::IsInVisibleZones(Frame, ZoneMask);
	if (!bVisible) return 0;
	// An empty slot and an object that is no listener both give null in the cast and are skipped,
	// so the screens may be of mixed classes.
	for (UObject* Screen : Screens)
		if (FFrameVisibilityListener* Listener = dynamic_cast<FFrameVisibilityListener*>(Screen)) Listener->NotifyVisibleIn(Frame);
	return 1;
}
