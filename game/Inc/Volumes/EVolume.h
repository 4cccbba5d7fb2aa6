// The game's volumes and component objects. AEVolume tells the AI actors in it
// at level start that they are in it, owns an actor of the designer's choice,
// answers a name-prefix test, relays explosions inside it as damage to what it
// touches, and gives the player camera its camera space. The co-operative
// volumes and the two components are script content; natively they only exist.
#pragma once

#include "game/Volumes/ExplosionComponent.h"
#include "core/Math/Vector.h"
#include "engine/Level/Brush.h"

class AEVolume : public APhysicsVolume
{
	DECLARE_CLASS(AEVolume, APhysicsVolume, 0, Tessera)
	void StaticConstructor();

	FName PrefixName;
	AActor* OwnedActor = nullptr;
	UBOOL bDamageEnabled = 0;
	FName PatternName;
	FName PatternLabel;
	UClass* EffectClass = nullptr;
	FLOAT MomentumScale = 0.f;
	INT Damage = 0;
	FVector LastExplosionLocation;
	// 0..2: the player camera takes the highest of the volumes around the pawn and its zone.
	BYTE VolumeCameraSpace = 0;

	void PostBeginPlay() override;
	// True when Text, without case, is the beginning of PrefixName's text; false for an empty PrefixName.
	UBOOL MatchesNamePrefix(const TCHAR* Text) const;
	void DamageTouchingActors(const FVector& ExplosionLocation);
	void eventSetVolumeZone(AActor* Target, INT Value);
};

class AECoopBlockingVolume : public APhysicsVolume
{
	DECLARE_CLASS(AECoopBlockingVolume, APhysicsVolume, 0, Tessera)
};

class AECoopInteractVolume : public APhysicsVolume
{
	DECLARE_CLASS(AECoopInteractVolume, APhysicsVolume, 0, Tessera)
	// Which co-op checks the volume stands in for (0 or 1), set by its map.
	BYTE InteractKind = 0;
};

class AECoopSuccessVolume : public APhysicsVolume
{
	DECLARE_CLASS(AECoopSuccessVolume, APhysicsVolume, 0, Tessera)
};

class UActionComponent : public UObject
{
	DECLARE_CLASS(UActionComponent, UObject, 0, Tessera)
};

