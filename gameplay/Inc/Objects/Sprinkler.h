// AESprinkler: a fire sprinkler that, once started, rains on the cylinder of
// its collision: the actors inside get wet (less so across the edge band),
// its water effects grow and shrink, it may raise an alarm the AI hears, and
// its curtain of water hides what lies behind it. Sprinklers may be linked in
// a ring.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class AEScalingActor;
class UStaticMesh;
class UWeather;

enum ESprinklerState : BYTE
{
	SPRINKLER_Idle = 0,
	SPRINKLER_Running = 1,
	SPRINKLER_Stopped = 2,
};

enum ESprinklerOptions : DWORD
{
	SPO_RaiseAlarm = 0x1,
};

// Marks of other actors the sprinkler reads and sets.
inline constexpr DWORD SPRINKLER_WettableFlag4 = 0x20000; // in ActorFlags4: tested by hand each frame
inline constexpr DWORD SPRINKLER_LinkedFlag2 = 0x800000;  // in ActorFlags2: kept out of the noticeable actors
// The noises and the priority the sprinkler uses.
inline constexpr BYTE SPRINKLER_AlarmNoise = 97;
inline constexpr BYTE SPRINKLER_QuietNoise = 95;
inline constexpr FLOAT SPRINKLER_AlarmLoudness = 120.f;
inline constexpr FLOAT SPRINKLER_QuietLoudness = 60.f;
inline constexpr BYTE SPRINKLER_DamagedPriority = 95;
inline constexpr FLOAT SPRINKLER_AlarmSeconds = 8.f;
inline constexpr BYTE SPRINKLER_AlarmSoundKind = 5;
// The curtain's sight points: three columns 100 apart, four rows down from 50 below.
inline constexpr INT SPRINKLER_SightPoints = 12;

class AESprinkler : public AEGameplayObject
{
	DECLARE_CLASS(AESprinkler, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	UWeather* Rain = nullptr;
	AESprinkler* NextSprinkler = nullptr;
	AActor* Nozzle = nullptr;
	FLOAT Effect2Values[2] = {};
	FLOAT Effect1Values[2] = {};
	FLOAT RainValue = 0.f;
	TArray<AActor*> WettableActors;
	FLOAT EdgeWidth = 0.f;
	FLOAT EdgeScale = 0.f;
	FLOAT WetFadeTime = 0.f;
	BYTE SprinklerState = SPRINKLER_Idle;
	AActor* Activator = nullptr;
	AEScalingActor* WaterEffect1 = nullptr;
	AEScalingActor* WaterEffect2 = nullptr;
	UStaticMesh* WaterMesh1 = nullptr;
	UStaticMesh* WaterMesh2 = nullptr;
	AActor* SprayEmitter = nullptr;
	UClass* SprayEmitterClass = nullptr;
	FVector EffectOffset;
	USound* StartSound = nullptr;
	USound* StopSound = nullptr;
	FLOAT AlarmTimer = -1.f;
	DWORD SprinklerOptions = 0;

	UBOOL IsRunning() const { return SprinklerState == SPRINKLER_Running; }

	// --- Actor overrides ------------------------------------------------------
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
	void OnDestroyActor() override;
	UBOOL IsRainVolume() override { return 1; }
	UBOOL CoversPointWithRain(const FVector& Point) override;
	UBOOL CoversActorWithRain(AActor* Other) override;
	INT IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight) override;
	void ProcessDamage(INT Damage, BYTE DamageKind, const FVector& HitLocation, const FVector& Momentum) override;

	// --- The sprinkler's own operations ------------------------------------------
	void WetTouchingActors();
	void UpdateWettableActors();
	// A sprinkler starts once, and never by itself.
	void StartSprinkler(AActor* InActivator);
	void StopSprinkler();
	void SetActorWet(UBOOL bWet, AActor* A);
	// How dry the edge band leaves Other (0 in the middle .. 1 at the rim) and how long its fade takes.
	void GetWetnessFor(AActor* Other, FLOAT* OutDryness, FLOAT* OutTime) const;
	// The other sprinklers of the ring, each once, whatever shape the links take.
	void GetLinkedActors(TArray<AActor*>& Out, UBOOL bMark);
	// The sight point of Sample for a viewer at ViewerLocation.
	FVector SightPoint(INT Sample, const FVector& ViewerLocation) const;

private:
	UBOOL Wettable(AActor* A) const;
	AEScalingActor* SpawnEffect(UStaticMesh* Mesh, const FLOAT Values[2], const FVector& At);
};
