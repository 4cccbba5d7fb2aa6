// The infrared beam sensor: a pair of emitters joined by a beam. The one that
// draws it stretches the beam to its partner and watches who comes near or
// cuts it: NPCs let through stand the beam down, anyone else who cuts it
// raises the sensor's events, and a player also sounds the alarm.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class AEVolumeTrigger;
class UStaticMesh;
class USound;

class AEIRSensor : public AEGameplayObject
{
	DECLARE_CLASS(AEIRSensor, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	enum { CutEvent = 7, BeamKindDisplayFlags = 1 };
	static constexpr DWORD BeamDisplayFlags = 0x1000000 | 0x800000;
	static constexpr FLOAT TriggerHeight = 60.f;
	static constexpr FLOAT TriggerReach = 0.6f;

	AEIRSensor* Partner = nullptr;
	BYTE bNoBeam = 0;
	BYTE BeamKind = 0;
	DWORD AllowOptions = 0;
	TArray<AActor*> AllowedActors;
	FLOAT DetectRadius = 0.f;
	DWORD BeamOptions = 0;
	AEVolumeTrigger* VolumeTrigger = nullptr;
	BYTE bBeamBroken = 0;
	AEGameplayObject* Beam = nullptr;
	UStaticMesh* BeamMesh = nullptr;
	USound* AlarmSound = nullptr;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
	void OnDestroyActor() override;

	void CreateBeam();
	void SetBeamEnd(const FVector& Point);
	void SetBeamVisible(UBOOL bOn);
	UBOOL IsAllowed(const AActor* A) const;
	UBOOL IsBeamActive() const { return (BeamOptions & 1) != 0; }
	// What the beam meets on its way to the partner, and where (none: it reaches the partner).
	virtual AActor* TraceBeam(FVector& HitLocation);
};
