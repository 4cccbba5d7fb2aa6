// Turrets: a sensor whose head is a gun. It fires while tracking, no faster
// than its rate of fire allows, only when its line of fire reaches the target
// (or, half of the time, something else in the way), scatters its shots in a
// cone, pauses between bursts at random, and hurts what it hits.
#pragma once

#include "gameplay/Objects/Sensors.h"

class AEBaseTurret : public AESensor
{
	DECLARE_CLASS(AEBaseTurret, AESensor, 0, TesseraGameplay)
	void StaticConstructor();

	enum { TurretFireEnabled = 0x1 };

	DWORD TurretOptions = 0;
	FLOAT FireDelay = 0.f;
	FLOAT RateOfFire = 0.f;
	INT Damage = 0;
	AActor* DesignatedTarget = nullptr;
	INT SpreadAngle = 0;
	INT TracerInterval = 0;
	FLOAT TimeSinceShot = 0.f;
	INT ShotCount = 0;
	FLOAT PauseChance = 0.f;
	FLOAT MaxPause = 0.f;
	FLOAT PauseTimer = 0.f;
	FVector MuzzleOffset = FVector(0, 0, 0);
	INT LastHitInfo = 0;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
	AActor* GetForcedTarget() override { return DesignatedTarget; }
	// A target pawn with no health left is done with.
	UBOOL OnTargetReported() override;

	virtual FVector GetMuzzleLocation();
	virtual void Fire(FLOAT DeltaSeconds);
	// What a shot from Start to End meets first, and where; none when it meets no actor.
	virtual AActor* TraceShot(const FVector& Start, const FVector& End, FVector& HitLocation, FVector& HitNormal);
	// The shortest time between two shots; none for a rate that allows no shot.
	UBOOL GetShotInterval(FLOAT& Seconds) const;
	// Whether the shot numbered ShotCount carries a tracer.
	UBOOL ShotCarriesTracer() const { return TracerInterval > 0 && ShotCount % TracerInterval == 0; }
	UBOOL IsFireEnabled() const { return (TurretOptions & TurretFireEnabled) != 0; }
};
