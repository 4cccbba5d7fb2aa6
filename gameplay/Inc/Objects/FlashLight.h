// The torch a character carries: it brings its own light and beam, and every
// tick shortens both to the first obstacle ahead so the beam never shines
// through a wall.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class ALight;

class AEFlashLight : public AEGameplayObject
{
	DECLARE_CLASS(AEFlashLight, AEGameplayObject, 0, Tessera)
	void StaticConstructor();

	ALight* FlashLight = nullptr;
	INT LightProjection = 0;
	AActor* BeamEmitter = nullptr;
	UClass* BeamClass = nullptr;

	static constexpr INT BeamSegments = 16;
	static constexpr FLOAT BeamReach = 500.f;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
	void OnDestroyActor() override;
	INT GetTraceCollisionMode(AActor* Tested, DWORD QueryFlags) override;
	// A dark torch is what the NPC's hand stops easing its aim for.
	UBOOL IsDeviceSwitchedOff() override { return !IsLightOn(); }
	void SetCarriedLightOn(UBOOL bOn) override { SetLightOn(bOn); }

	UBOOL IsLightOn() const;
	void SetLightOn(UBOOL bOn);
	// The beam and the light reach an obstacle met at HitTime (0 at the lens,
	// 1 at the beam's full reach); bHit false: nothing in the way.
	void ReachObstacle(UBOOL bHit, FLOAT HitTime);

private:
	void SpawnBeam();
	void SetSegments(INT Lit);
};
