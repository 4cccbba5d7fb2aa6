// AEHandGun: the pistol with a disruptor under its barrel, a beam that puts
// electrical objects into malfunction: a charged single shot outside
// co-operative play, a continuous beam that drains while held in it.
#pragma once

#include "gameplay/Inventory/EOneHandedWeapon.h"

enum EHandGunFlags : DWORD
{
	HGF_ChargeMode = 0x1,
	HGF_BeamActive = 0x1, // in BeamFlags
};

class AEHandGun : public AEOneHandedWeapon
{
	DECLARE_CLASS(AEHandGun, AEOneHandedWeapon, 0, Tessera)
	void StaticConstructor();

	DWORD HandGunFlags = 0;
	FLOAT Charge = 0.f;
	FLOAT ChargeTime = 0.f;
	FLOAT ChargedRange = 0.f;
	AActor* AffectedObject = nullptr;
	FLOAT RechargeTime = 0.f;
	FLOAT BeamRange = 0.f;
	FLOAT DrainTime = 0.f;
	DWORD BeamFlags = 0;
	// Whether the beam's mesh shows (the mesh actor itself is script's here).
	UBOOL bBeamShown = 0;
	// Whether the beam rests on an object that accepts the disruptor.
	UBOOL bBeamOnTarget = 0;

	UBOOL IsChargeMode() const { return (HandGunFlags & HGF_ChargeMode) != 0; }
	UBOOL IsBeamActive() const { return (BeamFlags & HGF_BeamActive) != 0; }

	// The device's mode comes with the level: a continuous beam in co-operative play.
	void PostBeginPlay() override;
	void UpdateBeam(UBOOL bTrace, UBOOL bStart);
	// The weapon's accuracy step, then the device's with the holder's alternate-fire button.
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// The device's step of one frame; bButtonHeld is the alternate-fire button.
	void TickDevice(FLOAT DeltaTime, UBOOL bButtonHeld);
	void AltFire() override;
	void HandleWeaponEvent(BYTE Kind, UBOOL bOn) override;
};
