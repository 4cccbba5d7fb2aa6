/*
 * Registers the volume and component classes and gives AEVolume its behaviour: telling NPCs
 * already inside about the zone, matching names and dealing explosion damage. Damage runs from the
 * script native through DamageTouchingActors to appRaiseTakeDamage, which raises one script event
 * per target. Both walks over Touching use LiveCopy, because the events they raise can change that
 * list.
 */
#include "game/Volumes/EVolume.h"

#include "core/Base/CharFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "../Rules/GameNativeMembers.h"

IMPLEMENT_CLASS(AEVolume)
IMPLEMENT_CLASS(AECoopBlockingVolume)
IMPLEMENT_CLASS(AECoopInteractVolume)
IMPLEMENT_CLASS(AECoopSuccessVolume)
IMPLEMENT_CLASS(UActionComponent)
IMPLEMENT_CLASS(UExplosionComponent)

namespace
{
	// The chain runs during static initialisation and stops at the first installer that returns 0,
	// which would leave the classes after it without an accessor.
	const UBOOL GVolumeClassesInstalled = appInstallStaticClassAccessor(TEXT("AEVolume"), &AEVolume::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AECoopBlockingVolume"), &AECoopBlockingVolume::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AECoopInteractVolume"), &AECoopInteractVolume::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AECoopSuccessVolume"), &AECoopSuccessVolume::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("UActionComponent"), &UActionComponent::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("UExplosionComponent"), &UExplosionComponent::StaticClass);

	// Word B: the actor is an NPC pawn or an NPC controller.
	constexpr DWORD AIActorBit = 0x40;
	constexpr INT ExplosionDamageType = 8;

	// What damage and events may change mid-walk: a copy of the list, without actors on their way out.
	TArray<AActor*> LiveCopy(const TArray<AActor*>& List)
	{
		// Only null entries are dropped here. Callers test IsPendingDelete just before using an
		// entry, which also catches an actor destroyed by an earlier event of the same walk.
		TArray<AActor*> Copy;
		for (INT i = 0; i < List.Num(); ++i)
			if (List(i)) Copy.AddItem(List(i));
		return Copy;
	}
}

void appRaiseTakeDamage(AActor* Target, const FTakeDamageParms& Parms)
{
	if (!Target || Target->IsPendingDelete()) return;
	// The event gets a pointer to its parameters, so what a handler writes stays in this local
	// copy.
	FTakeDamageParms P = Parms;
	Target->RaiseEvent(FName(TEXT("TakeDamage")), &P);
}

void AEVolume::StaticConstructor()
{
	const FGameMember Members[] = {
		{GAME_MEMBER(PrefixName), GMK_Name}, {GAME_MEMBER(OwnedActor), GMK_Object}, {GAME_MEMBER(bDamageEnabled), GMK_Int},
		{GAME_MEMBER(PatternName), GMK_Name}, {GAME_MEMBER(PatternLabel), GMK_Name}, {GAME_MEMBER(EffectClass), GMK_Object},
		{GAME_MEMBER(MomentumScale), GMK_Float}, {GAME_MEMBER(Damage), GMK_Int}, {GAME_MEMBER(LastExplosionLocation), GMK_Vector},
		{GAME_MEMBER(VolumeCameraSpace), GMK_Byte},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
}

void AEVolume::eventSetVolumeZone(AActor* Target, INT Value)
{
	if (!Target) return;
	// Only the address of this block is passed, so the order Value, Volume has to match the
	// parameters of the script event.
	struct { INT Value; AActor* Volume; } P{Value, this};
	Target->RaiseEvent(FName(TEXT("SetVolumeZone")), &P);
}

void AEVolume::PostBeginPlay()
{
	APhysicsVolume::PostBeginPlay();
	const TArray<AActor*> Inside = LiveCopy(Touching);
	for (INT i = 0; i < Inside.Num(); ++i)
		if (!Inside(i)->IsPendingDelete() && Inside(i)->HasFlag2(AIActorBit)) eventSetVolumeZone(Inside(i), 1);
	if (OwnedActor) OwnedActor->SetOwner(this);
}

UBOOL AEVolume::MatchesNamePrefix(const TCHAR* Text) const
{
	// Text must equal the first characters of PrefixName, ignoring case. With PrefixName
	// "Guard01", "guard" matches, while "Guard012" fails on length, 8 against 7.
	if (PrefixName == NAME_None || !Text) return 0;
	const FString Prefix(*PrefixName);
	if (Prefix.IsEmpty()) return 0;
	const INT Length = appStrlen(Text);
	if (Length > Prefix.Len()) return 0;
	return appStrnicmp(*Prefix, Text, Length) == 0;
}

void AEVolume::DamageTouchingActors(const FVector& ExplosionLocation)
{
	if (!bDamageEnabled) return;
	// Stored before any event is raised, so a handler can already read it.
	LastExplosionLocation = ExplosionLocation;
	if (Level && EffectClass) Level->SpawnActor(EffectClass, NAME_None, ExplosionLocation, Rotation, nullptr, 0, 0, this);
	// "TakeDamage" may destroy or move what it reaches: walk a copy, skipping the destroyed.
	const TArray<AActor*> Targets = LiveCopy(Touching);
	for (INT i = 0; i < Targets.Num(); ++i)
	{
		AActor* T = Targets(i);
		if (T->IsPendingDelete()) continue;
		// Points from the explosion to the actor. With MomentumScale 500, an actor 30 units away
		// along +X gets momentum (500, 0, 0); distance weakens neither momentum nor damage.
		const FVector D = (T->Location - ExplosionLocation).SafeNormal();
		FTakeDamageParms P;
		P.Damage = Damage;
		P.HitLocation = ExplosionLocation;
		P.HitNormal = D;
		P.Momentum = D * MomentumScale;
		P.DamageType = ExplosionDamageType;
		appRaiseTakeDamage(T, P);
	}
	// Sent after the damage events, even when nothing was touching, but only if both names are
	// set.
	if (PatternName != NAME_None && PatternLabel != NAME_None)
		if (LevelInfo) LevelInfo->SendPatternLabel(PatternName, PatternLabel, nullptr);
}

static void intAEVolumeexecDamageTouchingActors(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The argument must be read off the script stack before Self is tested, or the bytecode after
	// the call would be misread.
	P_GET(FVector, ExplosionLocation)
	P_FINISH
	if (AEVolume* Volume = Cast<AEVolume>(Self)) Volume->DamageTouchingActors(ExplosionLocation);
}
IMPLEMENT_NATIVE_FUNCTION(intAEVolumeexecDamageTouchingActors, 1330)
