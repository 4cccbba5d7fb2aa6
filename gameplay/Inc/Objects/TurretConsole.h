// AETurretConsole: the console that controls a turret; its interaction
// switches the turret on or off, toggles its friend-or-foe setting or hacks
// the console.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class AEBaseTurret;

class AETurretConsole : public AEGameplayObject
{
	DECLARE_CLASS(AETurretConsole, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

	enum { ScreenCount = 4 };

	AEBaseTurret* ControlledTurret = nullptr;
	// The console's screens, which script draws.
	UObject* Screens[ScreenCount] = {};

	// Seen, it tells each of its screens that can hear it of the frame it is seen in.
	UBOOL IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask) override;
};
