// AEWallHit: the impact actor a shot leaves where it lands. It works out the
// surface that was hit and how loud the impact is; when it goes, NPCs hear
// the bullet land.
#pragma once

#include "engine/Level/Actor.h"

class UMaterial;
class USound;

enum EWallHitFlags : DWORD
{
	WHF_QuietOwner = 0x1,
};

// Surfaces the impact treats apart: flesh, and one that shows nothing.
constexpr INT SURFACE_Silent = -1;
constexpr INT SURFACE_Flesh = 25;
constexpr INT SURFACE_NoEffect = 26;
// The noise a landing bullet makes.
constexpr BYTE NOISE_BulletImpact = 'y';
// How far short of the spot (towards the shooter) the impact sits.
constexpr FLOAT WALLHIT_PullBack = 15.f;
// How long an impact that script does not time stays before it is heard.
constexpr FLOAT WALLHIT_LifeSpan = 0.5f;
constexpr BYTE WALLHIT_SoundSlot = 8;

// One AI noise as an actor makes it: who hears it is the listener's matter.
struct FAINoise
{
	FLOAT Radius = 0.f;
	BYTE Kind = 0;
	FVector Location;
	AActor* Instigator = nullptr;
	FVector Direction;
};

class AEWallHit : public AActor
{
	DECLARE_CLASS(AEWallHit, AActor, 0, Tessera)

	USound* ImpactSound = nullptr;
	UMaterial* HitMaterial = nullptr;
	FLOAT NoiseLoudness = 0.f;
	DWORD WallHitFlags = 0;
	INT SurfaceKind = 0;

	void Initialise(AActor* HitActor, UMaterial* Material, const FVector& Direction, UBOOL bFlag);
	void OnDestroyActor() override;
	// The loudness an impact on surface S makes; Current for surfaces that keep it.
	static FLOAT LoudnessOf(INT Surface, FLOAT Current);
	// Whether a pawn at Listener is within the noise's reach.
	static UBOOL Hears(const FAINoise& Noise, const FVector& Listener);

	// The surface of a hit actor that is no pawn: materials carry no surface type
	// of their own here, so the actor's tells for every material.
	virtual INT SurfaceOf(AActor* HitActor, UMaterial* Material);
	// Where the noise goes: the NPC controllers whose pawns are within its reach.
	virtual void MakeNoise(const FAINoise& Noise);
};
