// Turrets: a sensor whose head is a gun. It fires while tracking, no faster
// than its rate of fire allows, only when its line of fire reaches the target
// (or, half of the time, something else in the way), scatters its shots in a
// cone, pauses between bursts at random, and hurts what it hits.
#pragma once

#include "gameplay/Objects/Sensors.h"

class AEMuzzleFlash;
class UMaterial;
class USound;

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
	AEMuzzleFlash* MuzzleFlash = nullptr;
	FVector MuzzleOffset = FVector(0, 0, 0);
	UStaticMesh* MuzzleFlashMesh = nullptr;
	USound* FireLoopSound = nullptr;
	USound* FireStopSound = nullptr;
	UMaterial* LastHitInfo = nullptr;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
	AActor* GetForcedTarget() override { return DesignatedTarget; }
	// A target pawn with no health left is done with.
	UBOOL OnTargetReported() override;
	void OnDestroyActor() override;

	virtual FVector GetMuzzleLocation();
	// A mark one unit off the surface that was hit, facing out of it.
	virtual void SpawnImpact(AActor* Hit, const FVector& HitLocation, const FVector& HitNormal, const FVector& Reversed,
		UMaterial* HitItem);
	virtual void Fire(FLOAT DeltaSeconds);
	// What a shot along Shot does to what it hit: a mark, and damage unless it is the level's own.
	void StrikeShot(AActor* Hit, const FVector& HitLocation, const FVector& HitNormal, const FVector& Shot, const FVector& Aim);
	// The muzzle flash, made at the first shot, flashes; the shots that carry tracers send one along Shot.
	virtual void SpawnShotEffects(const FVector& Shot);
	// What a shot from Start to End meets first, and where; none when it meets no actor.
	virtual AActor* TraceShot(const FVector& Start, const FVector& End, FVector& HitLocation, FVector& HitNormal);
	// The shortest time between two shots; none for a rate that allows no shot.
	UBOOL GetShotInterval(FLOAT& Seconds) const;
	// Whether the shot numbered ShotCount carries a tracer.
	UBOOL ShotCarriesTracer() const { return TracerInterval > 0 && ShotCount % TracerInterval == 0; }
	// A sound of the turret's own that the audio subsystem says still plays on it.
	UBOOL IsPlayingOn(USound* Sound) const;
	// Script seats the muzzle flash at the muzzle offset from Gun and gives it FlashMesh.
	void SetupMuzzleFlash(AActor* Gun, UStaticMesh* FlashMesh);
	// The loop of fire starts, unless it already plays.
	void StartFireLoop();
	// The loop of fire stops, when it still plays.
	void StopFireLoop();
	UBOOL IsFireEnabled() const { return (TurretOptions & TurretFireEnabled) != 0; }
};

// The three skins a wall or ceiling turret shows for a state.
struct FTurretStateSkins
{
	UMaterial* Skins[3] = {};
};

// A wall or ceiling turret: its state shows through its skins 3 to 5.
class AETurret : public AEBaseTurret
{
	DECLARE_CLASS(AETurret, AEBaseTurret, 0x100000, TesseraGameplay)

	enum { SkinCount = 6, FirstStateSkin = 3 };

	TArray<FTurretStateSkins> StateSkins;

	void StaticConstructor();
	void SetSensorState(BYTE NewState) override;
	// Which triple of StateSkins a state shows; none for a state the turret has no look for.
	static UBOOL StateSkinIndex(BYTE State, INT& Index);
};
