// AEWallHit: the impact actor a shot leaves where it lands. It works out the
// surface that was hit and how loud the impact is; when it goes, NPCs hear
// the bullet land.
#pragma once

#include "engine/Level/Actor.h"
#include "gameplay/Objects/AINoise.h"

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
// Impact effects anywhere come at most this often (seconds of game time).
constexpr FLOAT WALLHIT_EffectSpacing = 0.2f;
constexpr BYTE WALLHIT_SoundSlot = 8;

class AEWallHit : public AActor
{
	DECLARE_CLASS(AEWallHit, AActor, 0, Tessera)

	USound* ImpactSound = nullptr;
	UMaterial* HitMaterial = nullptr;
	FLOAT NoiseLoudness = 0.f;
	DWORD WallHitFlags = 0;
	INT SurfaceKind = 0;

	void Initialise(AActor* HitActor, UMaterial* Material, const FVector& Direction, UBOOL bFlag);
	// The chance that the impact shows its effect and decal, and whether a player can see
	// the spot: sure and seen, unless nobody owns it (or, in co-operative play, a player
	// other than the local one does), when the players' distance and facing decide.
	void EffectChance(FLOAT& Chance, UBOOL& bSeen) const;
	// The impact effect of the surface (spaced out over all impacts), the decal and the game volume at the spot.
	void ShowEffects(INT Surface, UMaterial* Material, const FVector& Direction, UBOOL bSeen);
	// Where the decal of an impact on Material goes: the level information projects
	// its decal of that material along Along (nothing when it has none of it).
	virtual void ProjectDecal(UMaterial* Material, const FRotator& Along, const FRotator& Reversed);
	// The game time of the last impact effect, shared by every impact.
	static DOUBLE LastEffectTime;
	void OnDestroyActor() override;
	// The loudness an impact on surface S makes; Current for surfaces that keep it.
	static FLOAT LoudnessOf(INT Surface, FLOAT Current);

	// The surface of a hit actor that is no pawn: materials carry no surface type
	// of their own here, so the actor's tells for every material.
	virtual INT SurfaceOf(AActor* HitActor, UMaterial* Material);
	// Where the noise goes: the NPC controllers whose pawns are within its reach.
	using AActor::MakeNoise;
	virtual void MakeNoise(const FAINoise& Noise);
};
