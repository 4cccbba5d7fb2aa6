// AEGenerator: powers a set of lamps; switching it switches every lamp it
// feeds, and it owns them.
#pragma once

#include "gameplay/Objects/GameLights.h"

// In ActorFlags4: an actor that feeds other objects with power.
inline constexpr DWORD GAF4_PowerFeeder = 0x8000;

class AEGenerator : public AEGameplayObject
{
	DECLARE_CLASS(AEGenerator, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	TArray<AEGameplayObjectLight*> Lights;

	void PostBeginPlay() override;
	void SetPower(UBOOL bPowered);
	// The lamps it feeds, in order; the list is emptied first.
	void GetControlledActors(TArray<AActor*>& Out) const;
};
