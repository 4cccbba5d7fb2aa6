#include "gameplay/Inventory/EWallHit.h"

#include "core/Base/OutputDevice.h"
#include "engine/Audio/ActorSound.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Objects/EGameplayObject.h"

IMPLEMENT_CLASS(AEWallHit)

namespace
{
	const UBOOL GWallHitInstalled = appInstallStaticClassAccessor(TEXT("AEWallHit"), &AEWallHit::StaticClass);

	struct FHearNoiseParms
	{
		FLOAT Radius;
		BYTE Kind;
		FVector Location;
		AActor* Instigator;
	};
}

FLOAT AEWallHit::LoudnessOf(INT Surface, FLOAT Current)
{
	switch (Surface)
	{
	case 1: case 2: case 3: case 4: case 12: case 16: case 21: return 50.f;
	case SURFACE_Flesh: return Current;
	default: return Surface >= 0 && Surface < 30 ? 100.f : Current;
	}
}

INT AEWallHit::SurfaceOf(AActor* HitActor, UMaterial* Material)
{
	(void)Material;
	return HitActor ? HitActor->SurfaceType : 0;
}

UBOOL AEWallHit::Hears(const FAINoise& Noise, const FVector& Listener)
{
	return (Listener - Noise.Location).SizeSquared() <= Noise.Radius * Noise.Radius;
}

void AEWallHit::Initialise(AActor* HitActor, UMaterial* Material, const FVector& Direction, UBOOL bFlag)
{
	(void)Direction;
	// Script keeps an impact a moment; one it never ended would never be heard, and would stay.
	if (LifeSpan <= 0.f) LifeSpan = WALLHIT_LifeSpan;
	WallHitFlags = bFlag ? static_cast<DWORD>(WHF_QuietOwner) : 0u;
	SurfaceKind = HitActor && (HitActor->IsPawnActor() || HitActor->IsA(APawn::StaticClass())) ? SURFACE_Flesh : SurfaceOf(HitActor, Material);
	if (SurfaceKind == SURFACE_NoEffect)
	{
		SurfaceKind = SURFACE_Silent;
		return;
	}
	HitMaterial = Material;
	if (SurfaceKind == SURFACE_Flesh || !Owner)
	{
		SurfaceKind = SURFACE_Silent;
		return;
	}
	const FVector Back = (Owner->Location - Location).SafeNormal();
	if (Level) Level->FarMoveActor(this, Location + Back * WALLHIT_PullBack, 0, 1);
	NoiseLoudness = LoudnessOf(SurfaceKind, NoiseLoudness);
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
	Noise.Direction = (Location - Owner->Location).SafeNormal();
	MakeNoise(Noise);
}

void AEWallHit::MakeNoise(const FAINoise& Noise)
{
	if (!Level) return;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AAIController* C = Cast<AAIController>(Level->Actors(i));
		if (!C || !C->Pawn || C->Pawn == Noise.Instigator || !Hears(Noise, C->Pawn->Location)) continue;
		FHearNoiseParms P{Noise.Radius, Noise.Kind, Noise.Location, Noise.Instigator};
		C->RaiseEvent(FName(TEXT("HearNoise")), &P);
	}
}
