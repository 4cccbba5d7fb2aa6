// AEHandGun: the pistol with a disruptor under its barrel, a beam that puts
// electrical objects into malfunction: a charged single shot outside
// co-operative play, a continuous beam that drains while held in it.
#pragma once

#include "gameplay/Inventory/EOneHandedWeapon.h"

class AEWeaponAttachment;
class UMaterial;
class UStaticMesh;

enum EHandGunFlags : DWORD
{
	HGF_ChargeMode = 0x1,
	HGF_BeamActive = 0x1, // in BeamFlags
};

class AEHandGun : public AEOneHandedWeapon
{
	DECLARE_CLASS(AEHandGun, AEOneHandedWeapon, 0, Tessera)
	void StaticConstructor();

	AEWeaponAttachment* HandPart = nullptr;
	UStaticMesh* HandPartMesh = nullptr;
	// The beam's mesh actor, hidden while the device is idle.
	AEWeaponAttachment* Beam = nullptr;
	UStaticMesh* BeamMesh = nullptr;
	// The beam's one skin while it rests on an object that accepts the disruptor.
	UMaterial* BeamHitSkin = nullptr;
	DWORD HandGunFlags = 0;
	FLOAT Charge = 0.f;
	FLOAT ChargeTime = 0.f;
	FLOAT ChargedRange = 0.f;
	// The extra part that only co-operative play shows.
	AActor* CoopPart = nullptr;
	UStaticMesh* CoopPartMesh = nullptr;
	AActor* AffectedObject = nullptr;
	FLOAT RechargeTime = 0.f;
	FLOAT BeamRange = 0.f;
	FLOAT DrainTime = 0.f;
	DWORD BeamFlags = 0;

	UBOOL IsChargeMode() const { return (HandGunFlags & HGF_ChargeMode) != 0; }
	UBOOL IsBeamActive() const { return (BeamFlags & HGF_BeamActive) != 0; }
	UBOOL IsBeamShown() const;
	// Whether the beam shows its hit skin: it rests on an object that accepts the disruptor.
	UBOOL IsBeamOnTarget() const;
	void ShowBeam(UBOOL bShow);

	// The hand part and the hidden beam join the gun, and the device's mode comes with
	// the level: a continuous beam, and the co-operative part, in co-operative play.
	void PostBeginPlay() override;
	// The parts go with the gun.
	void OnDestroyActor() override;
	void UpdateBeam(UBOOL bTrace, UBOOL bStart);
	// The weapon's accuracy step, then the device's with the holder's alternate-fire button.
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// The device's step of one frame; bButtonHeld is the alternate-fire button.
	void TickDevice(FLOAT DeltaTime, UBOOL bButtonHeld);
	void AltFire() override;
	void HandleWeaponEvent(BYTE Kind, UBOOL bOn) override;
};
