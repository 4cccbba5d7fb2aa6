/*
 * Carries out a shot's impact from the moment it lands until its actor is destroyed. Initialise
 * classifies the surface, may show a visual effect and decal and set off a volume, then pulls the
 * actor back towards its owner. Sound and AI noise wait for OnDestroyActor, which stays quiet if
 * the kind was set to SURFACE_Silent. All impacts share one timestamp that spaces out the visual
 * effects.
 */
#include "gameplay/Inventory/EWallHit.h"

#include "core/Base/OutputDevice.h"
#include "engine/Audio/ActorSound.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/UnEngine.h"
#include "core/Base/Hashes.h"
#include "core/Base/ChunkStack.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "game/Volumes/EVolume.h"
#include <algorithm>
#include <cmath>
#include "gameplay/Objects/EGameplayObject.h"

IMPLEMENT_CLASS(AEWallHit)

DOUBLE AEWallHit::LastEffectTime = -1.0;

namespace
{
	const UBOOL GWallHitInstalled = appInstallStaticClassAccessor(TEXT("AEWallHit"), &AEWallHit::StaticClass);
}

FLOAT AEWallHit::LoudnessOf(INT Surface, FLOAT Current)
{
	switch (Surface)
	{
	case 1: case 2: case 3: case 4: case 12: case 16: case 21: return 50.f;
	case SURFACE_Flesh: return Current;
	// Kinds outside 0 to 29 keep the loudness they came with.
	default: return Surface >= 0 && Surface < 30 ? 100.f : Current;
	}
}

INT AEWallHit::SurfaceOf(AActor* HitActor, UMaterial* Material)
{
	(void)Material;
	return HitActor ? HitActor->SurfaceType : 0;
}

void AEWallHit::Initialise(AActor* HitActor, UMaterial* Material, const FVector& Direction, UBOOL bFlag)
{
	// Script keeps an impact a moment; one it never ended would never be heard, and would stay.
	if (LifeSpan <= 0.f) LifeSpan = WALLHIT_LifeSpan;
	WallHitFlags = bFlag ? static_cast<DWORD>(WHF_QuietOwner) : 0u;
	// A pawn counts as flesh whatever its own surface type says.
	SurfaceKind = HitActor && (HitActor->IsPawnActor() || HitActor->IsA(APawn::StaticClass())) ? SURFACE_Flesh : SurfaceOf(HitActor, Material);
	if (SurfaceKind == SURFACE_NoEffect)
	{
		SurfaceKind = SURFACE_Silent;
		return;
	}
	FLOAT Chance = 1.f;
	UBOOL bSeen = 1;
	EffectChance(Chance, bSeen);
	// Must run before the kind can be silenced below, since it looks up its effect by the real
	// kind.
	if (appFrandLocal() <= Chance) ShowEffects(SurfaceKind, Material, Direction, bSeen);
	HitMaterial = Material;
	if (SurfaceKind == SURFACE_Flesh || !Owner)
	{
		SurfaceKind = SURFACE_Silent;
		return;
	}
	const FVector Back = (Owner->Location - Location).SafeNormal();
	// Moved only after ShowEffects has used the exact impact spot; the later sound and noise start
	// from the new place.
	if (Level) Level->FarMoveActor(this, Location + Back * WALLHIT_PullBack, 0, 1);
	NoiseLoudness = LoudnessOf(SurfaceKind, NoiseLoudness);
}

void AEWallHit::EffectChance(FLOAT& Chance, UBOOL& bSeen) const
{
	Chance = 1.f;
	bSeen = 1;
	const UBOOL bCoop = GTheEngine && GTheEngine->CoopSession;
	const UBOOL bOthers = bCoop && !(Owner && Owner->IsPlayerPawn());
	// A player's own shot in co-op, or an owned shot outside it, keeps the full chance. The others
	// are scored against the players' views.
	if (!bOthers && (bCoop || Owner)) return;
	Chance = 0.f;
	bSeen = 0;
	if (!Level) return;
	// The players are the level's player controllers: the game keeps no list of its own yet.
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		const APlayerController* C = Cast<APlayerController>(Level->Actors(i));
		if (!C || C->IsPendingDestroy()) continue;
		const FVector To = Location - C->Location;
		// Closeness is 1 up to 100 units and 0 from 1000 on; 550 units gives 0.5.
		const FLOAT F0 = std::clamp(1.f - (To.Size() - 100.f) / 900.f, 0.f, 1.f);
		const FVector U = To.SafeNormal();
		const FLOAT Facing = U | C->Rotation.Vector();
		if (Facing > 0.f) bSeen = 1;
		// Facing away costs up to 0.25: at 550 units a player looking directly away scores 0.5 -
		// 0.25 = 0.25. The best player counts, and starting from 0 keeps the chance from going
		// negative.
		Chance = std::max(Chance, F0 + (Facing - 1.f) * 0.125f);
	}
	if (bOthers) Chance *= 0.5f;
}

void AEWallHit::ProjectDecal(UMaterial* Material, const FRotator& Along, const FRotator& Reversed)
{
	(void)Reversed;
	ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo);
	const INT Index = Info ? Info->FindDecalEntry(Material) : -1;
	// A negative index means the level has no decal for this material.
	if (Index >= 0) Info->ProjectDecal(Location, Along, 1.f, Index);
}

void AEWallHit::ShowEffects(INT Surface, UMaterial* Material, const FVector& Direction, UBOOL bSeen)
{
	const ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo);
	const FSurfaceKindEntry* Row = Info ? Info->GetSurfaceKindEntry(static_cast<BYTE>(Surface)) : nullptr;
	if (Row && Row->EffectClass && bSeen && Level)
	{
		// The spacing limits only the spawned effect; the decal and the volume below go ahead
		// regardless.
		const DOUBLE Now = Level->TimeSeconds;
		// A new level's clock starts again below the last stamp.
		if (LastEffectTime < 0.0 || Now < LastEffectTime || Now - LastEffectTime >= WALLHIT_EffectSpacing)
		{
			const FVector N = Rotation.Vector();
			// Mirrors the shot about the surface normal: (1, 0, -1) on a floor facing (0, 0, 1)
			// becomes (1, 0, 1).
			const FVector Reflected = Direction - N * (2.f * (Direction | N));
			if (AActor* Effect = Level->SpawnActor(Row->EffectClass, NAME_None, Location, Reflected.Rotation()))
			{
				Effect->ActorFlags1 &= ~static_cast<DWORD>(AF1_DormantWhenUnseen);
				Effect->ActorFlags3 |= AF3_NeverDormant;
				LastEffectTime = Now;
			}
		}
	}
	if (Material)
	{
		FRotator Reversed = (-Rotation.Vector()).Rotation();
		Reversed.Roll = -Rotation.Roll;
		ProjectDecal(Material, Direction.Rotation(), Reversed);
	}
	// The game volume of highest priority holding the spot goes off there.
	if (!Level || !Level->CollisionHash) return;
	FChunkMark Mark(GMem);
	AEVolume* Best = nullptr;
	for (FCheckResult* R = Level->CollisionHash->ActorPointCheck(GMem, Location, FVector(1, 1, 1), 0, nullptr); R;
		 R = R->GetNext())
	{
		AEVolume* V = Cast<AEVolume>(R->Actor);
		// The strict comparison keeps the first volume found when priorities are equal.
		if (V && V->EncompassesPoint(Location) && (!Best || V->VolumePriority > Best->VolumePriority)) Best = V;
	}
	// The result list lives in GMem and ends here. Best stays usable because it points to the
	// volume, not to a list entry.
	Mark.Pop();
	if (Best) Best->DamageTouchingActors(Location);
}

void AEWallHit::OnDestroyActor()
{
	AActor::OnDestroyActor();
	if (!Owner || SurfaceKind == SURFACE_Silent) return;
	appActorPlaySound(this, ImpactSound, WALLHIT_SoundSlot);
	FAINoise Noise;
	Noise.Radius = AEGameplayObject::NoiseRadius(NoiseLoudness);
	Noise.Kind = NOISE_BulletImpact;
	Noise.Location = Location;
	Noise.Instigator = Owner;
	// Points from the shooter towards the impact.
	Noise.Direction = (Location - Owner->Location).SafeNormal();
	MakeNoise(Noise);
}

void AEWallHit::MakeNoise(const FAINoise& Noise) { appMakeAINoise(Level, Noise); }
