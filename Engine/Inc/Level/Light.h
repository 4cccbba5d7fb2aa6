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

	virtual UBOOL IsLit(const FVector& Point) { (void)Point; return 1; }
	virtual void UpdateLightRadius() {}
	virtual void LightHook() {}
};
