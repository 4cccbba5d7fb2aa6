// What happens to a gameplay object when it is hurt or explodes: hit points,
// damage percentage, the effect walk, the damage stage and the radius damage
// of an explosion.
#include "gameplay/Objects/EGameplayObject.h"

#include "core/Base/ChunkStack.h"
#include "core/Base/SafeArith.h"
#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/LevelPhysics.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/World/TraceFlags.h"
#include "platform/physicskit/KitListener.h"
#include "platform/physicskit/KitRigidBody.h"
#include "platform/physicskit/KitShape.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "game/Volumes/ExplosionComponent.h"
#include "game/Volumes/EVolume.h"
#include "ai/Controller/EAIController.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"
#include "gameplay/Inventory/EWallHit.h"
#include "gameplay/Objects/AINoise.h"
#include "gameplay/Objects/BlastScale.h"

#include <cmath>

namespace
{
	constexpr FLOAT ShatterSpeed = 400.f;
	constexpr FLOAT MaxBounceSpeed = 2000.f;
	constexpr FLOAT RestSpeed = 30.f;
	constexpr FLOAT FloorNormalZ = 0.7f;
	// Off a soft wall (a pawn) an object keeps a tenth of its bounce and a fifth of its level speed.
	constexpr FLOAT SoftBounceShare = 0.1f;
	constexpr FLOAT SoftLevelShare = 0.2f;

	// Damage kinds that turn the object to its damaged look.
	UBOOL IsPlainDamage(BYTE Kind) { return Kind == 0 || Kind == 3 || Kind == 8; }
	constexpr BYTE DamagedDisplayVariant = 2;
	// A hit's sound and the noise a player's hit makes with it.
	constexpr BYTE DamageSoundSlot = 8;
	constexpr FLOAT DamageLoudness = 55.f;
	constexpr FLOAT LoudDamageLoudness = 80.f;
	constexpr BYTE DamageNoise = 'b';
	constexpr BYTE LoudDamageNoise = 's';
	constexpr BYTE ExplosionNoise = 'r';
	// A thrown object's impacts: heard above this speed, with these loudness factors by surface.
	constexpr FLOAT HeardImpactSpeed = 180.f;
	constexpr BYTE ImpactNoise = 'N';
	constexpr BYTE ImpactSoundSlot = 8;
	// A physics contact sounds the impact above this speed along its normal, in metres a second.
	constexpr FLOAT ImpactSoundContactSpeed = 3.f;
	// A falling object slower than this hurts nothing it bumps; heavy ones hurt pawns
	// a fixed amount and other objects by their share of the default mass and their speed.
	constexpr FLOAT BumpHurtSpeed = 20.f;
	constexpr FLOAT HeavyBumpMass = 40.f;
	constexpr INT PawnBumpDamage = 10;
	constexpr FLOAT BumpSpeedCap = 100.f;
	constexpr BYTE BumpDamageKind = 5;
	constexpr BYTE AIEventHitByThrown = 104;
	constexpr FLOAT SurfaceTraceReach = 100.f;
	UBOOL IsHardSurface(INT Surface) { return (Surface >= 1 && Surface <= 4) || Surface == 12; }
	UBOOL IsWaterSurface(INT Surface) { return Surface == 11 || Surface == 16; }
}

void AEGameplayObject::DeliverEvent(FName Event, void* Parms)
{
	static const FName TakeDamage(TEXT("TakeDamage"));
	if (Event == TakeDamage && Parms && !FindFunction(Event))
	{
		const FTakeDamageParms& Hit = *static_cast<const FTakeDamageParms*>(Parms);
		const BYTE Kind = static_cast<BYTE>(Hit.DamageType < 0 ? 0 : Hit.DamageType > 255 ? 255 : Hit.DamageType);
		ProcessDamage(Hit.Damage, Kind, Hit.HitLocation, Hit.Momentum);
		return;
	}
	AActor::DeliverEvent(Event, Parms);
}

void AEGameplayObject::ProcessDamage(INT Damage, BYTE DamageKind, const FVector& HitLocation, const FVector& Momentum)
{
	if (HitPoints < 1) return;
	// A negative amount would heal: damage only ever takes hit points away.
	if (Damage < 0) Damage = 0;
	if (IsDestructible())
	{
		const QWORD Left = static_cast<QWORD>(static_cast<SQWORD>(HitPoints) - static_cast<SQWORD>(Damage));
		HitPoints = static_cast<SQWORD>(Left) < 1 ? 0 : static_cast<INT>(static_cast<SQWORD>(Left));
		if (HitPoints != InitialHitPoints) DamageFlags &= ~GDF_Untouched;
		if (IsPlainDamage(DamageKind))
		{
			// The byte each section draw of the object carries picks the damaged look of its materials.
			RenderGroup = DamagedDisplayVariant;
			if ((EffectFlags & GEF_ExplosionEffectPending) && !eventExplodeAtTheEnd())
			{
				if (ExplosionEffectClass && Level) Level->SpawnActor(ExplosionEffectClass, NAME_None, HitLocation, Rotation);
				EffectFlags &= ~GEF_ExplosionEffectPending;
			}
			if (InteractionState == 2 || InteractionState == 3) InteractionState = 0;
		}
	}
	// Without initial hit points there is no scale: a destroyed object is fully damaged, any other untouched.
	if (InitialHitPoints != 0)
		DamagePercent = (1.f - static_cast<FLOAT>(HitPoints) / static_cast<FLOAT>(InitialHitPoints)) * 100.f;
	else
		DamagePercent = HitPoints <= 0 ? 100.f : 0.f;

	if (DamagePercent != 0.f) FireDamageEffects(DamageKind, HitLocation, Momentum);
	// An effect may have destroyed the object: nothing more happens to it.
	if (IsPendingDelete()) return;
	if (IsDestructible() && Damage != 0 && DamageMeshes.Num() > 0)
		PlayStageSound(ChooseDamageStage());
	else if (IsDestructible() && Damage != 0 && DamageKind != EDK_Blind && HitPoints >= 1 && !IsPendingDelete())
		PlayDamageSound();

	if ((ObjectFlags2 & GOF2_DamagePriority) && HitPoints != InitialHitPoints && !(DamageFlags & GDF_QuietDamage) && !IsInPriorityList())
		AddToPriorityList(GPR_Damaged);

	if (HitPoints <= 0)
	{
		if ((EffectFlags & GEF_ExplosionEffectPending) && eventExplodeAtTheEnd())
		{
			if (ExplosionEffectClass && Level) Level->SpawnActor(ExplosionEffectClass, NAME_None, HitLocation, FRotator(0, 0, 0));
			EffectFlags &= ~GEF_ExplosionEffectPending;
		}
		eventDestructed();
	}
}

void AEGameplayObject::FireDamageEffects(BYTE DamageKind, const FVector& HitLocation, const FVector& Momentum)
{
	for (INT i = 0; i < DamageEffects.Num() && !IsPendingDelete();)
	{
		const FDamageEffect Effect = DamageEffects(i);
		if (Effect.Percent > DamagePercent)
		{
			++i;
			continue;
		}
		FVector Where = Location;
		FRotator Turn = Rotation;
		if ((Effect.SpawnFlags & DESF_AtHitLocation) && DamageKind == 0)
		{
			Where = HitLocation;
			Turn = Momentum.Rotation();
		}
		if (!Effect.Offset.IsZero())
		{
			const FCoords Axes = GMath.IdentityCoords * Turn;
			Where += FVector(Effect.Offset | Axes.XAxis, Effect.Offset | Axes.YAxis, Effect.Offset | Axes.ZAxis);
		}
		if (Effect.EffectClass && Level) Level->SpawnActor(Effect.EffectClass, NAME_None, Where, Turn, nullptr, 0, 0, this, Instigator);
		if (Effect.TriggerActor && Effect.EmitterIndex == 0) Effect.TriggerActor->eventTrigger(this, Instigator);
		// A spawn or trigger may have edited the table: remove this entry only when it is still in its place.
		if (IsDestructible() && !(Effect.Flags & DEF_KeepAfterFiring) && i < DamageEffects.Num()) DamageEffects.Remove(i);
		else ++i;
	}
}

INT AEGameplayObject::ChooseDamageStage()
{
	INT Chosen = INDEX_NONE;
	FLOAT Best = 101.f;
	for (INT i = 0; i < DamageMeshes.Num(); ++i)
	{
		const FDamageMesh& Stage = DamageMeshes(i);
		if (Stage.Percent > DamagePercent) continue;
		const FLOAT Difference = DamagePercent - Stage.Percent;
		// Strictly better only: the earliest of equal stages wins.
		if (Difference >= Best) continue;
		Best = Difference;
		Chosen = i;
		if (Stage.Mesh) StaticMesh = Stage.Mesh;
	}
	return Chosen;
}

void AEGameplayObject::PlayStageSound(INT Stage)
{
	if (DamageSounds.Num() == 0)
	{
		PlayDamageSound();
		return;
	}
	// A stage beyond the list, or one without its own sound, sounds the first;
	// no stage yet, or the end, the last.
	USound* Sound = DamageSounds.Last();
	if (HitPoints >= 1 && Stage != INDEX_NONE)
		Sound = Stage < DamageSounds.Num() && DamageSounds(Stage) ? DamageSounds(Stage) : DamageSounds(0);
	if (Sound) appActorPlaySound(this, Sound, 0);
}

void AEGameplayObject::PlayDamageSound()
{
	if (!DamageSound) return;
	const UBOOL bLoud = (DamageFlags & GDF_LoudDamage) != 0;
	const FLOAT Loudness = bLoud ? LoudDamageLoudness : DamageLoudness;
	// Only a player's hit is heard by the AI.
	const UBOOL bPlayerHit = Instigator && Instigator->IsPlayerPawn();
	appActorPlaySound(this, DamageSound, DamageSoundSlot, 0.f, 0, bPlayerHit ? Loudness : 0.f);
	if (bPlayerHit) MakeObjectNoise(Loudness, bLoud ? LoudDamageNoise : DamageNoise);
}

void AEGameplayObject::MakeObjectNoise(FLOAT Loudness, BYTE Kind)
{
	FAINoise Noise;
	Noise.Radius = NoiseRadius(Loudness);
	Noise.Kind = Kind;
	Noise.Location = Location;
	Noise.Instigator = Instigator;
	appMakeAINoise(Level, Noise);
}

BYTE AEGameplayObject::TraceSurfaceType(const FVector& HitNormal)
{
	if (!Level) return 0;
	FCheckResult Hit;
	if (Level->SingleLineCheck(Hit, this, Location - HitNormal * SurfaceTraceReach, Location + HitNormal * SurfaceTraceReach,
			TF_Channel3 | TF_Material))
		return 0;
	// Materials carry no surface type of their own here: the actor met tells it for all of them.
	return Hit.Actor ? Hit.Actor->SurfaceType : 0;
}

void AEGameplayObject::MakeImpactNoise(USound* Sound, INT Surface)
{
	(void)Sound;
	if (Surface > 29 || Surface == SURFACE_Flesh) return;
	const UBOOL bThrownAmmo = IsA(AESecondaryAmmo::StaticClass());
	FLOAT Factor = bThrownAmmo ? 20.f : 60.f;
	if (IsHardSurface(Surface) || Surface == 16)
	{
		if (bThrownAmmo) return;
		Factor = 10.f;
	}
	MakeObjectNoise(ImpactLoudness * Factor, ImpactNoise);
}

void AEGameplayObject::ProcessHitWall(const FVector& HitNormal, AActor* Wall)
{
	// An NPC hit by something thrown at him knows it.
	APawn* WallPawn = Cast<APawn>(Wall);
	if (WallPawn && !WallPawn->IsPlayerPawn() && HasFlag2(GAF2_HurtsInFlight))
		if (AEAIController* Npc = Cast<AEAIController>(WallPawn->Controller)) Npc->SendAIEvent(AIEventHitByThrown, this, Location);
	if (Physics == PM_Falling)
	{
		const UBOOL bSoftWall = Wall && Wall->IsPawnActor();
		if (Velocity.Size() > ShatterSpeed && !bSoftWall)
		{
			ShatterOnImpact(Wall, HitNormal);
			if (AEGameplayObject* Other = Cast<AEGameplayObject>(Wall)) Other->ShatterOnImpact(this, HitNormal * -1.f);
		}
		const FLOAT Factor = BounceFactor * (bSoftWall ? SoftBounceShare : 1.f);
		Velocity = (Velocity - HitNormal * (2.f * (Velocity | HitNormal))) * Factor;
		FLOAT ImpactSpeed = Velocity.Size();
		if (ImpactSpeed > MaxBounceSpeed)
		{
			Velocity = Velocity * (MaxBounceSpeed / ImpactSpeed);
			ImpactSpeed = MaxBounceSpeed;
		}
		if (bSoftWall)
		{
			Velocity.X *= SoftLevelShare;
			Velocity.Y *= SoftLevelShare;
		}
		const UBOOL bSlowOnFloor = ImpactSpeed < RestSpeed && HitNormal.Z > FloorNormalZ;
		const UBOOL bRestingWall = !Wall || Wall->Physics != PM_RigidBody;
		if ((bSlowOnFloor || !HasFlag4(AF4_Bounce)) && !bSoftWall && bRestingWall && !IsPendingDelete())
		{
			SetPhysics(PM_None);
			ActorFlags4 &= ~AF4_Bounce;
			if (ObjectFlags & GOF_HurtOnImpact) ActorFlags1 &= ~GAF1_InFlight;
			Velocity = FVector(0, 0, 0);
			SetRotation(eventGetStillRotation(HitNormal));
			eventStoppedMoving();
		}
		else if (!bSoftWall)
		{
			const INT Surface = TraceSurfaceType(HitNormal);
			USound* Sound = ImpactSound;
			if (IsWaterSurface(Surface)) Sound = WaterImpactSound;
			else if (IsHardSurface(Surface)) Sound = (SoundFlags & GSNF_AltHardImpact) ? HardImpactSoundAlt : HardImpactSound;
			if (Sound) appActorPlaySound(this, Sound, ImpactSoundSlot);
			if (Sound && ImpactSpeed > HeardImpactSpeed) MakeImpactNoise(Sound, Surface);
		}
	}
	AActor::ProcessHitWall(HitNormal, Wall);
}

void AEGameplayObject::PushBase(const FVector& Force)
{
	if (Base && Base->HasFlag2(GAF2_BumpVictim) && !Force.IsZero()) Base->ReceivePush(this, Force);
}

void AEGameplayObject::ProcessBump(AActor* Other)
{
	// A pawn walking into an object that rides on a shoveable base shoves the
	// base away from him, harder the faster he comes and the lighter the object.
	if (Other && Other->IsPawnActor() && Base && Base->HasFlag2(GAF2_BumpVictim))
	{
		const FVector Away = (Location - Other->Location).SafeNormal();
		const FVector Carried = Mass > 0.f ? Other->Velocity / Mass : FVector(0, 0, 0);
		PushBase(Away * 100.f + Carried);
	}
	if (Physics == PM_Falling && Other)
	{
		const FLOAT Speed = Velocity.Size();
		if (Speed < BumpHurtSpeed) return;
		APawn* Hurter = Cast<APawn>(Owner);
		if (AController* C = Cast<AController>(Owner)) Hurter = C->Pawn;
		FTakeDamageParms Parms;
		Parms.Instigator = Hurter;
		Parms.HitLocation = Location;
		Parms.HitNormal = Velocity;
		Parms.Momentum = Velocity;
		Parms.DamageType = BumpDamageKind;
		if (Other->IsPawnActor() && HasFlag2(GAF2_HurtsInFlight))
		{
			if (Mass >= HeavyBumpMass)
			{
				Parms.Damage = PawnBumpDamage;
				appRaiseTakeDamage(Other, Parms);
			}
			if (HasFlag2(GAF2_HurtsInFlight)) ActorFlags1 |= GAF1_InFlight;
		}
		else if ((Other->IsA(AEGameplayObject::StaticClass()) && Mass >= HeavyBumpMass) || Other->HasFlag2(GAF2_BumpVictim))
		{
			const AEGameplayObject* Defaults = static_cast<AEGameplayObject*>(AEGameplayObject::StaticClass()->GetDefaultObject());
			const DOUBLE DefaultMass = Defaults ? Defaults->Mass : 0.0;
			const DOUBLE Share = DefaultMass > 0.0 ? Mass / DefaultMass : 0.0;
			Parms.Damage = appTruncToInt(Share * (Speed < BumpSpeedCap ? Speed : BumpSpeedCap));
			if (Other->HasFlag4(GAF4_PhysicsKitObject) && Other->PhysicsObject) Parms.Momentum = Velocity * 10.f;
			appRaiseTakeDamage(Other, Parms);
		}
		if (IsPendingDelete()) return;
	}
	AActor::ProcessBump(Other);
}

void AEGameplayObject::ProcessLanded(const FVector& HitNormal, AActor* HitActor, FLOAT RemainingTime, INT Iterations)
{
	if (Physics == PM_Falling && (ObjectFlags & GOF_HurtOnImpact)) ActorFlags1 &= ~GAF1_InFlight;
	AActor::ProcessLanded(HitNormal, HitActor, RemainingTime, Iterations);
}

void AEGameplayObject::ApplyImpulse(INT A, INT B, const FVector& Impulse, const FVector& Point, INT C, INT D)
{
	(void)A; (void)B; (void)C; (void)D;
	if (!HasFlag4(GAF4_PhysicsKitObject) || Impulse.IsZero()) return;
	SetPhysics(PM_RigidBody);
	if (GLevelPhysics) GLevelPhysics->ApplyImpulse(this, Impulse, Point);
}

void AEGameplayObject::HkBodyDeactivated() { eventStoppedMoving(); }

namespace
{
	// The physics world's bodies carry their actor on their shape.
	AActor* ActorOfBody(const KitRigidBody* Body)
	{
		return Body && Body->GetShape() ? static_cast<AActor*>(Body->GetShape()->GetUserData()) : nullptr;
	}
}

void AEGameplayObject::HkContactPointAdded(const KitContactEvent& Event)
{
	// Each body's listener reports the contact to its own actor, so each side
	// hears of it once; the speed keeps its sign as seen from the first body.
	const FLOAT Speed = Event.RelativeSpeed * 100.f;
	const FVector Position(Event.Position.X * 100.f, Event.Position.Y * 100.f, Event.Position.Z * 100.f);
	AActor* const First = ActorOfBody(Event.BodyA);
	AActor* const Second = ActorOfBody(Event.BodyB);
	if (First == this) eventPhyskitBump(Second, Speed, Position);
	else if (Second == this) eventPhyskitBump(First, -Speed, Position);
	if (IsPendingDelete()) return;
	// The kit counts an approach as negative along the normal; a hard hit either way sounds.
	if (ImpactSound && std::fabs(Event.RelativeSpeed) > ImpactSoundContactSpeed)
	{
		appActorPlayImpactSound(this, ImpactSound, ImpactSoundSlot, std::fabs(Event.RelativeSpeed));
		ImpactSound = nullptr;
	}
}

FLOAT appBlastScale(FLOAT Distance, FLOAT InnerRadius, FLOAT OuterRadius)
{
	const FLOAT D = Distance < 1.f ? 1.f : Distance;
	if (D <= InnerRadius) return 1.f;
	const FLOAT Span = OuterRadius - InnerRadius;
	if (!(Span > 0.f)) return 1.f;
	FLOAT Fraction = (D - InnerRadius) / Span;
	if (Fraction < 0.f) Fraction = 0.f;
	FLOAT S = 1.f - Fraction;
	if (!(S >= 0.01f)) S = 0.01f;
	if (S > 1.f) S = 1.f;
	return S;
}

INT appBlastDamage(FLOAT Scale, FLOAT Damage)
{
	const double Amount = static_cast<double>(Scale) * static_cast<double>(Damage);
	if (!(Amount > 0.0)) return 0;
	if (Amount >= 2147483647.0) return 2147483647;
	return static_cast<INT>(Amount);
}

void AEGameplayObject::Explode()
{
	UExplosionComponent* E = Explosion;
	if (!E) return;
	if (E->bWaveBlasts) eventSpawnWaveBlasts();
	if (E->Loudness > 0.f) MakeObjectNoise(E->Loudness, ExplosionNoise);
	if (E->DamageKind != EDK_Blind && E->EffectClass && Level)
		Level->SpawnActor(E->EffectClass, NAME_None, Location, FRotator(0, 0, 0));
	// Fire, gas and electricity also reach what touches the game volume the object is in.
	if (E->DamageKind == 3 || E->DamageKind == 7 || E->DamageKind == 8)
		if (AEVolume* Volume = Cast<AEVolume>(PhysicsVolume)) Volume->DamageTouchingActors(Location);

	if (Level && Level->CollisionHash && E->OuterRadius > 0.f)
	{
		// The victims first, then the damage: a victim's handler may move or destroy actors.
		TArray<AActor*> Victims;
		{
			FChunkMark Mark(GMem);
			const FVector Extent(E->OuterRadius, E->OuterRadius, E->OuterRadius);
			for (FActorLink* L = Level->CollisionHash->ActorOverlapCheck(GMem, Location, Extent); L; L = L->Next)
			{
				AActor* A = L->Actor;
				if (A && A != this && !A->IsPendingDelete() && (A->IsPawnActor() || A->IsA(AEGameplayObject::StaticClass())))
					Victims.AddUniqueItem(A);
			}
			Mark.Pop();
		}
		for (INT i = 0; i < Victims.Num(); ++i)
		{
			AActor* Victim = Victims(i);
			if (Victim->IsPendingDelete()) continue;
			if (E->DamageKind != EDK_Blind && !FastTraceLine(Victim->Location, Location, FVector(0, 0, 0), 1, 0)) continue;
			FLOAT D = (Victim->Location - Location).Size();
			if (D < 1.f) D = 1.f;
			if (D > E->OuterRadius) continue;
			const FLOAT S = appBlastScale(D, E->InnerRadius, E->OuterRadius);
			const FVector Direction = (Victim->Location - Location).SafeNormal();
			AffectBlastVictim(Victim, D, Direction);
			FTakeDamageParms Parms;
			Parms.Damage = appBlastDamage(S, E->Damage);
			Parms.Instigator = Instigator;
			Parms.HitLocation = Location;
			Parms.Momentum = Direction * (S * static_cast<FLOAT>(E->Momentum));
			Parms.DamageType = E->DamageKind;
			appRaiseTakeDamage(Victim, Parms);
		}
	}
	Explosion = nullptr;
}
