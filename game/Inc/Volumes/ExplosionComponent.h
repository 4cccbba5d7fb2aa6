// UExplosionComponent: what an explosive gameplay object's blast does (its
// effect, damage over a radius, noise and sounds).
#pragma once

#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"

// Damage kinds an explosion reads: 1 needs no sight line and spawns no effect;
// 3, 7 and 8 also hurt what touches the volume the object is in.
enum EExplosionDamageKind : BYTE
{
	EDK_Blind = 1,
};

class UExplosionComponent : public UObject
{
	DECLARE_CLASS(UExplosionComponent, UObject, 0, Tessera)
	void StaticConstructor();

	UClass* EffectClass = nullptr;
	BYTE DamageKind = 0;
	FLOAT Damage = 0.f;
	FLOAT InnerRadius = 0.f;
	FLOAT OuterRadius = 0.f;
	INT Momentum = 0;
	FLOAT Loudness = 0.f;
	UObject* WaterSound = nullptr;
	UObject* ExplosionSound = nullptr;
	UObject* DebrisSound = nullptr;
	INT bWaveBlasts = 0;
	BYTE NoiseKind = 0;
};
