// AEIFVTank: an armoured infantry vehicle whose gun is a turret of two part
// actors, a hull that turns in yaw and a cannon on it that turns in pitch and
// yaw. It fires only once its line of fire has stayed on the target for a
// while, shakes the players near it while its engine runs and idles aloud.
#pragma once

#include "engine/Level/PhysicsRotation.h"
#include "gameplay/Objects/DevicePart.h"
#include "gameplay/Objects/Turret.h"

class AEIFVTank : public AEBaseTurret
{
	DECLARE_CLASS(AEIFVTank, AEBaseTurret, 0x100000, TesseraGameplay)
	void StaticConstructor();

	// TurnLooping is bit 0 of the sensor's SoundFlags.
	enum { ScanYaw = 0x1, ScanPitch = 0x2, VehicleFollowsSignal = 0x1, TurnLooping = 0x1 };

	// The part's second word is the value its collision mesh is set from.
	FDevicePart HullPart, CannonPart;
	AEGameplayObject* Hull = nullptr;
	AEGameplayObject* Cannon = nullptr;
	FLOAT YawTimer = 0.f;
	FLOAT PitchTimer = 0.f;
	DWORD ScanFlags = 0;
	FLOAT AimTimer = 0.f;
	FLOAT YawDirection = 1.f;
	INT MaxPitch = 0, MinPitch = 0;
	INT WantedPitch = 0;
	INT RememberedYaw = -1;
	FLOAT RememberTimer = 0.f;
	FLOAT IdleTimer = 0.f;
	USound* IdleSound = nullptr;
	// The cannon's barrel spins by these while the vehicle aims and fires.
	FRotationParams BarrelSpin;

	// --- Actor ------------------------------------------------------------------
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
	void OnDestroyActor() override;
	void CollectRelatedActors(TArray<AActor*>& OutList, INT Flag) override;
	UBOOL CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask) override;
	// One check from the hull; seen as the sensor sees.
	INT HasLineOfSight(const FVector& Point, AActor* Seen) override;
	// --- Gameplay object --------------------------------------------------------
	void SetupObject() override;
	// --- Sensor -----------------------------------------------------------------
	UBOOL FilterByMotion(AActor* Actor, FLOAT& Score) override;
	UBOOL FilterByVisibility(AActor* Actor, FLOAT& Score) override;
	FVector GetSensorLocation() override;
	FVector GetSensorDirection() override;
	void SetHeadRotation(const FRotator& NewRotation) override;
	void SetSensorState(BYTE NewState) override;
	UBOOL IsWithinSweepLimits(const FRotator& R) const override;
	void ClampHeadRotation(FRotator& R) override;
	// Sweeping, the vehicle scans restlessly: random turns in yaw, nods in pitch, drifts back to where it last looked.
	void SweepStep(FLOAT DeltaSeconds) override;
	void TurnHeadTo(FLOAT DeltaSeconds, FRotator Wanted, UBOOL bWithSounds) override;
	// --- Turret -----------------------------------------------------------------
	FVector GetMuzzleLocation() override;
	void Fire(FLOAT DeltaSeconds) override;
	void SpawnShotEffects(const FVector& Shot) override;

	// The first line of fire, which the hull makes.
	virtual AActor* TraceAim(const FVector& Start, const FVector& End);
	// Builds one part on Owner from its record; nothing without a mesh or an owner.
	void BuildPart(AEGameplayObject*& Slot, const FDevicePart& Record, AActor* Owner);

private:
	void ComputeSweepCentre();
	void ScanYawStep(FLOAT DeltaSeconds, FRotator& C);
	void ScanPitchStep(FLOAT DeltaSeconds);
	// How far the nearest player's pawn is; below zero without one.
	FLOAT NearestPlayerDistance();
	// The turning loop starts while the head moves within hearing and stops when it stands or goes out of hearing.
	void UpdateTurnSound(UBOOL bMoved, UBOOL bWithSounds);
	void StopTurnLoop();
	// A signalling linked NPC turns the scan toward where it faces.
	void FollowSignal();
	void SetBarrelSpin(UBOOL bSpin);
};
