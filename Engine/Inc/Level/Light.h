// ALight: light actors.
#pragma once

#include "engine/Level/Actor.h"

class ALight : public AActor
{
	DECLARE_CLASS(ALight, AActor, 0, Engine)

	BYTE LightKind = 0;
	BYTE LightSubKind = 0;
	FLOAT LightBrightness = 0.f;
	FLOAT LightRadius = 0.f;
	DWORD LightFlags = 0;
	// The switch: a light that is off still counts as lit while it is warm.
	BYTE bLightOn = 1;
	// Second flag word: bit 0x1 traces a spot or projected light for visibility.
	DWORD LightFlags2 = 0;
	// Multiplies the running total of a lighting estimate once this light is added.
	FLOAT LightScale = 1.f;

	enum { LF2_TraceVisibility = 0x1 };

	virtual UBOOL IsLit(const FVector& Point) { (void)Point; return bLightOn != 0 || ThermalHeat > 1.1920929e-7f; }
	virtual void UpdateLightRadius() {}
	virtual void LightHook() {}
};
