// The screens of the scenery: a projector screen and a lit display, whose
// render objects are told the frame only while the screen is seen.
#pragma once

#include "gameplay/Objects/GameLights.h"

class AEProjectorScreen : public AEGameplayObject
{
	DECLARE_CLASS(AEProjectorScreen, AEGameplayObject, 0x100000, TesseraGameplay)
	void StaticConstructor();

	TArray<UObject*> ScreenObjects;

	UBOOL IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask) override;
};

inline constexpr INT DISPLAY_ObjectCount = 4;

class AEGameplayObjectDisplay : public AEGameplayObjectLight
{
	DECLARE_CLASS(AEGameplayObjectDisplay, AEGameplayObjectLight, 0x100000, TesseraGameplay)
	void StaticConstructor();

	INT ScreenProjectorIndex = 0;
	// The fourth is filled at begin play from the display's projectors.
	UObject* DisplayObjects[DISPLAY_ObjectCount] = {};
	DWORD DisplayFlags = 0;

	void PostBeginPlay() override;
	UBOOL IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask) override;
	// Only a display with its mesh data and bit 3 of its flags has the second kind.
	UBOOL HasMeshInstanceAlt() override { return LightMeshInstance && (DisplayFlags & 0x8); }
};
