// AWindEmitter drives a level's wind: it alternates between blowing and
// pausing, eases the wind speed up and down, turns its gusts with the level's
// noise and hands the result to its affected actors every tick. UWindMaker is
// the wind state each affected actor keeps.
#pragma once

#include "engine/Level/Actor.h"

class FArchive;

// What an emitter tells its actors: blowing starts, blowing stops, every tick.
enum EWindPhase : INT
{
	WIND_BlowStarts = 0,
	WIND_BlowStops = 1,
	WIND_Tick = 2,
};

// Bits of UWindMaker::WindFlags.
enum EWindMakerFlags : DWORD
{
	WMF_NoGust = 0x1,
};

class UWindMaker : public UObject
{
	DECLARE_CLASS(UWindMaker, UObject, 0, Engine)
	void StaticConstructor();

public:
	// The wind the actor feels, in its own frame.
	FVector Wind = FVector(0, 0, 0);
	// How much of each axis of the wind and gusts reaches the actor.
	FVector Response = FVector(1, 1, 1);
	// How much of each axis follows the gusts (0..1) rather than the steady wind.
	FVector GustFactor = FVector(0, 0, 0);
	DWORD WindFlags = 0;
	// The gust the actor feels, in its own frame.
	FVector Gust = FVector(0, 0, 0);
	// Where the actor's gusts read the noise; negative until the first gust.
	FLOAT NoiseTime = -1.f;
	// What a soft body of the actor makes of the wind: the range its gusts
	// blow over, and how its particles sample and scroll the level's 2-D noise.
	FVector GustMin = FVector(0, 0, 0);
	FVector GustMax = FVector(0, 0, 0);
	FLOAT NoiseScaleU = 1.f, NoiseScaleV = 1.f;
	FLOAT NoiseSpeedU = 1.f, NoiseSpeedV = 1.f;
};

struct FWindType
{
	INT Key = 0;
	FLOAT RiseTarget = 0.f;
	FLOAT FallTarget = 0.f;
	FLOAT BlowTime = 0.f;
	FLOAT PauseTime = 0.f;
	FLOAT MaxSpeed = 0.f;
	FLOAT Turbulence = 0.f;
	INT Spare = 0;
};

FArchive& operator<<(FArchive& Ar, FWindType& Type);

class AWindEmitter : public AActor
{
	DECLARE_CLASS(AWindEmitter, AActor, 0, Engine)
	void StaticConstructor();

public:
	INT WindTypeIndex = -1;
	TArray<FWindType> WindTypes;
	TArray<AActor*> AffectedActors;
	FLOAT RiseRate = 0.f;
	FTimedBlend RiseRamp;
	FLOAT FallRate = 0.f;
	FTimedBlend FallRamp;
	INT bBlowing = 0;
	FLOAT WindSpeed = 0.f;
	FVector WindVelocity = FVector(0, 0, 0);
	FLOAT PhaseTimer = 0.f;
	FLOAT PhaseMaxSpeed = 0.f;
	FLOAT BlowTime = 0.f;
	FLOAT PauseTime = 0.f;
	FVector GustVelocity = FVector(0, 0, 0);
	FVector GustDirection = FVector(0, 0, 0);
	FLOAT NoiseTime = 0.f;

	const FWindType* CurrentType() const { return WindTypes.IsValidIndex(WindTypeIndex) ? &WindTypes(WindTypeIndex) : nullptr; }
	// Picks the first wind type with Key (none: no wind type).
	virtual void SelectWindType(const INT* Key);
	void ResetRamps();

	// False while no wind type is chosen.
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// Re-selects the wind type and gives affected actors their wind state.
	void OnPropertyChanged(UObject* Property) override;
	void OnDestroyActor() override;
	// The reflected members, then the wind types.
	void Serialize(FArchive& Ar) override;

private:
	void NotifyAffected(FLOAT DeltaSeconds, INT Phase);
	void UpdateVectors(FLOAT DeltaSeconds);
};
