/*
 * Gives gameplay objects their common behaviour: damage timers, power, light and sight tests, AI
 * flags, interactions and hacking. PostBeginPlay sets an object up and may list it with the
 * Hollywood manager; OnDestroyActor takes it off that list and out of the AI zones. The flag words
 * are shared state: SetDisabled and the hack and interaction calls change them, and the AI flag
 * methods report them. Script is reached in two ways, through event methods that pack parameters
 * for RaiseEvent and through NotifyObjectEvent, which sends the pattern labels listed in
 * ObjectEvents.
 */
#include "gameplay/Objects/EGameplayObject.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/UnEngine.h"
#include "engine/Audio/Sound.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/World/Primitive.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Names/TesseraNames.h"
#include "gameplay/Rules/EHollywoodManager.h"
#include "ai/Controller/EAIController.h"
#include "ai/Perception/NpcKnowledge.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/PawnVisibility.h"
#include "game/Volumes/ExplosionComponent.h"
#include "game/Volumes/TakeDamageEvent.h"

#include <cstddef>

IMPLEMENT_CLASS(AEGameplayObject)

namespace
{
	const UBOOL GGameplayObjectInstalled = appInstallStaticClassAccessor(TEXT("AEGameplayObject"), &AEGameplayObject::StaticClass);

	constexpr INT HackFailureDamage = 100;
	constexpr INT HackFailureDamageType = 2;

	// Gives null when the level info is of another class or holds no manager, so callers must test
	// the result.
	UEHollywoodManager* HollywoodManagerOf(ALevelInfo* Info)
	{
		ATesseraLevelInfo* Tessera = Cast<ATesseraLevelInfo>(Info);
		return Tessera ? Cast<UEHollywoodManager>(Tessera->HollywoodManager) : nullptr;
	}

	// Whether the condition of an object-event entry lets the event through.
	UBOOL ConditionHolds(BYTE Condition, APawn* User)
	{
		// A missing user fails all three pawn conditions, including the NPC one. Any other
		// condition value lets the event through even without a user.
		switch (Condition)
		{
		case OEC_PlayerPawn: return User && User->IsPlayerPawn();
		case OEC_NpcPawn: return User && !User->IsPlayerPawn();
		case OEC_AnyPawn: return User != nullptr;
		default: return 1;
		}
	}
}

// Name and offset come from the same token, so a row cannot name one member and point at another.
#define GAMEPLAY_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEGameplayObject::StaticConstructor()
{
	// The arrays of records are filled by the object's own code and script; the
	// scalars are what class defaults and maps give every object.
	const FNativeMember Members[] = {
		{GAMEPLAY_MEMBER(OldLocation), NMK_Vector},
		{GAMEPLAY_MEMBER(BounceFactor), NMK_Float},
		{GAMEPLAY_MEMBER(ObjectFlags), NMK_Int},
		{GAMEPLAY_MEMBER(LockStepFlags), NMK_Int},
		{GAMEPLAY_MEMBER(InteractionState), NMK_Byte},
		{GAMEPLAY_MEMBER(ObjectKind), NMK_Byte},
		{GAMEPLAY_MEMBER(HackLevel), NMK_Byte},
		{GAMEPLAY_MEMBER(StateFlags), NMK_Int},
		{GAMEPLAY_MEMBER(PowerSource), NMK_Object, 1, AEGameplayObject::StaticClass()},
		{GAMEPLAY_MEMBER(EffectFlags), NMK_Byte},
		{GAMEPLAY_MEMBER(ImpactLoudness), NMK_Float},
		{GAMEPLAY_MEMBER(DamageFlags), NMK_Int},
		{GAMEPLAY_MEMBER(HitPoints), NMK_Int},
		{GAMEPLAY_MEMBER(InitialHitPoints), NMK_Int},
		{GAMEPLAY_MEMBER(Explosion), NMK_Object, 1, UExplosionComponent::StaticClass()},
		{GAMEPLAY_MEMBER(DamageSounds), NMK_ObjectArray, 1, USound::StaticClass()},
		{GAMEPLAY_MEMBER(DamageSound), NMK_Object, 1, USound::StaticClass()},
		{GAMEPLAY_MEMBER(ImpactSound), NMK_Object, 1, USound::StaticClass()},
		{GAMEPLAY_MEMBER(SoundFlags), NMK_Byte},
		{GAMEPLAY_MEMBER(HardImpactSoundAlt), NMK_Object, 1, USound::StaticClass()},
		{GAMEPLAY_MEMBER(HardImpactSound), NMK_Object, 1, USound::StaticClass()},
		{GAMEPLAY_MEMBER(WaterImpactSound), NMK_Object, 1, USound::StaticClass()},
		{GAMEPLAY_MEMBER(DestructTimer), NMK_Float},
		{GAMEPLAY_MEMBER(DamagePercent), NMK_Float},
		{GAMEPLAY_MEMBER(ObjectFlags2), NMK_Byte},
		{GAMEPLAY_MEMBER(NavigationTag), NMK_Name},
		{GAMEPLAY_MEMBER(NavigationTagDone), NMK_Int},
		// A map ties an object to the AI zone its alarms and interactions reach.
		{GAMEPLAY_MEMBER(InteractionZone), NMK_Object, 1, AActor::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	// The damage stages a map gives an object are stored with it: loaded, it still changes its look as it breaks.
	const FNativeMember StageMembers[] = {
		{TEXT("Mesh"), static_cast<INT>(offsetof(FDamageMesh, Mesh)), NMK_Object, 1, UStaticMesh::StaticClass()},
		{TEXT("CollisionActor"), static_cast<INT>(offsetof(FDamageMesh, CollisionActor)), NMK_Object, 1, AActor::StaticClass()},
		{TEXT("Percent"), static_cast<INT>(offsetof(FDamageMesh, Percent)), NMK_Float},
	};
	// The offsets in StageMembers count from the start of one FDamageMesh, not from the object.
	// The size passed here is the stride between array elements, so it must stay the sizeof of the
	// same struct.
	UStruct* Stage = appMakeNativeMemberStruct(GetClass(), TEXT("DamageMesh"), StageMembers, appNativeMemberCount(StageMembers),
		static_cast<INT>(sizeof(FDamageMesh)));
	UArrayProperty* Stages = appRegisterNativeProperty<UArrayProperty>(GetClass(), TEXT("DamageMeshes"), CPP_PROPERTY_OFFSET(DamageMeshes), TEXT(""), CPF_Edit);
	// The array property needs an inner property that describes its elements. It sits at offset 0
	// because it is applied to each element's own address.
	appRegisterStructProperty(Stages, TEXT("DamageMeshesElement"), 0, Stage, TEXT(""), CPF_Edit);
}

UBOOL AEGameplayObject::Tick(FLOAT DeltaSeconds, INT TickType)
{
	// For TickType 1 the base tick still runs, but the timers, velocity and checksums below are
	// skipped and the result is 0.
	if (!AActor::Tick(DeltaSeconds, TickType) || TickType == 1) return 0;
	if (DestructTimer > 0.f)
	{
		// The event fires once per countdown, since a timer at or below zero no longer enters this
		// block. From 0.5 with ticks of 0.2 it goes 0.3, 0.1, -0.1 and fires on the third tick.
		DestructTimer -= DeltaSeconds;
		if (DestructTimer <= 0.f) eventDestructed();
	}
	// A frame without time gives no velocity; the old one stays.
	if (HasFlag3(GAF3_DerivedVelocity) && DeltaSeconds > 0.f)
	{
		// Velocity is the distance covered since the last stored location: 10 units in 0.05
		// seconds give 200 units per second. OldLocation must be updated after the subtraction, or
		// the result would be zero.
		Velocity = (Location - OldLocation) / DeltaSeconds;
		OldLocation = Location;
	}
	// Objects that matter to both stations of a lock-step game are part of its
	// state check; an object outside every zone is not in play.
	const UEngine* Engine = Level ? Level->Engine : nullptr;
	if (Engine && Engine->IsSyncSessionActive() && (LockStepFlags & GLF_LockStepCheck) && !IsPendingDelete() && Region.ZoneNumber != 0)
	{
		FEngineNetworkBridge* Network = appEngineServices().Network;
		// The sums are taken after the velocity update above, so both stations compare this
		// frame's values. Position and velocity go in as separate entries.
		Network->AddActorChecksum(GetName(), Location.X, Location.Y, Location.Z);
		Network->AddActorChecksum(GetName(), Velocity.X, Velocity.Y, Velocity.Z, TEXT("Velocity"));
	}
	return 1;
}

void AEGameplayObject::PostBeginPlay()
{
	AActor::PostBeginPlay();
	// Keeps the starting hit points apart from HitPoints, before the rest of the set-up runs.
	InitialHitPoints = HitPoints;
	SetBit(ActorFlags2, GAF2_HurtsInFlight, (ObjectFlags & GOF_HurtOnImpact) != 0);
	if (Physics == PM_RigidBody) ActorFlags4 |= GAF4_PhysicsKitObject;
	SetupObject();
	if (UEHollywoodManager* Hollywood = HollywoodManagerOf(LevelInfo))
	{
		const UBOOL bWorthWatching = IsDestructible() && HasFlag3(HOLLYWOOD_TARGETABLE) && !HasFlag3(AF3_Hidden);
		// The always flag overrides the other tests, so even a hidden or indestructible object
		// with it is listed.
		if ((ObjectFlags2 & GOF2_AlwaysHollywood) || bWorthWatching) Hollywood->AddActor(this);
	}
	if (CompanionClass && Level) Level->SpawnActor(CompanionClass, NAME_None, Location, FRotator(0, 0, 0), nullptr, 0, 0, this);
}

void AEGameplayObject::OnDestroyActor()
{
	AActor::OnDestroyActor();
	// The loop walks a copy of the zone list, so a change to LevelInfo->AIZones during RemoveActor
	// does not upset the iteration.
	if (LevelInfo)
		for (AEAIZone* Zone : TArray<AEAIZone*>(LevelInfo->AIZones))
			if (Zone) Zone->RemoveActor(this);
	if (UEHollywoodManager* Hollywood = HollywoodManagerOf(LevelInfo)) Hollywood->RemoveActor(this);
}

void AEGameplayObject::eventDestructed() { RaiseEvent(TESSERA_Destructed); }

void AEGameplayObject::eventSetPower(UBOOL bOn, INT Param)
{
	struct { UBOOL bOn; INT Param; } Parms{bOn, Param};
	RaiseEvent(TESSERA_SetPower, &Parms);
}

void AEGameplayObject::eventReceiveMessage(AActor* Sender, BYTE Code)
{
	struct { AActor* Sender; BYTE Code; } Parms{Sender, Code};
	RaiseEvent(TESSERA_ReceiveMessage, &Parms);
}

UBOOL AEGameplayObject::eventExplodeAtTheEnd()
{
	// The return field is part of the parameter block and starts at 0, so an event that no script
	// answers reads as no. The other events with a result work the same way.
	struct { UBOOL ReturnValue; } Parms{0};
	RaiseEvent(TESSERA_ExplodeAtTheEnd, &Parms);
	return Parms.ReturnValue;
}

UBOOL AEGameplayObject::eventIsDisruptorActive(INT Param)
{
	struct { INT Param; UBOOL ReturnValue; } Parms{Param, 0};
	RaiseEvent(TESSERA_IsDisruptorActive, &Parms);
	return Parms.ReturnValue;
}

void AEGameplayObject::eventPhyskitBump(AActor* Other, FLOAT Speed, const FVector& Position)
{
	struct { AActor* Other; FLOAT Speed; FVector Position; } Parms{Other, Speed, Position};
	RaiseEvent(TESSERA_PhyskitBump, &Parms);
}

void AEGameplayObject::eventSpawnWaveBlasts() { RaiseEvent(TESSERA_SpawnWaveBlasts); }
void AEGameplayObject::eventStoppedMoving() { RaiseEvent(TESSERA_StoppedMoving); }

FRotator AEGameplayObject::eventGetStillRotation(const FVector& HitNormal)
{
	// Without an answer from script the rotation stays zero.
	struct { FVector HitNormal; FRotator ReturnValue; } Parms{HitNormal, FRotator(0, 0, 0)};
	RaiseEvent(TESSERA_GetStillRotation, &Parms);
	return Parms.ReturnValue;
}

// An object without a source counts as powered; otherwise the answer comes from the far end of the
// chain. The flag breaks loops: if A draws from B and B from A, A asks B, B asks A again, and A
// answers 0, so the whole loop is unpowered. It must be cleared after the call, or the next
// question would also get 0.
UBOOL AEGameplayObject::IsPowered()
{
	if (!PowerSource) return 1;
	if (bAskingPowerSource) return 0;
	bAskingPowerSource = 1;
	const UBOOL bPowered = PowerSource->IsPowered();
	bAskingPowerSource = 0;
	return bPowered;
}

void AEGameplayObject::NotifyKeptSoundRefused()
{
	if ((LockStepFlags & GLF_Running) && IsPowered()) LockStepFlags &= ~static_cast<DWORD>(GLF_Running);
}

FLOAT AEGameplayObject::GetVisibilityAt(const FVector& Point)
{
	// The level keeps the last answer with the object, so a still object costs one estimate.
	return Level ? Level->GetLightingAtPoint(Point, this, this) : 0.f;
}

void AEGameplayObject::StoreLightCache(INT Key, const TArray<INT>& List)
{
	// The key is stored with the list it belongs to, and the old entries are dropped first, so the
	// cache holds one answer at a time.
	LightingCacheKey = Key;
	LightingCache.Empty();
	for (INT i = 0; i < List.Num(); ++i) LightingCache.AddItem(List(i));
}

namespace
{
	// Notice priorities that decide the light test of IsUnseenBy by distance alone.
	constexpr BYTE PriorityFarHidden = '^';
	constexpr BYTE PriorityNearHidden = 'R';
	constexpr BYTE PriorityNearLitA = 'A';
	constexpr BYTE PriorityNearLitB = 'B';
	constexpr FLOAT FarHiddenDistance = 500.f;
	constexpr FLOAT NearDistance = 300.f;
	// An object's light counts in full to this distance and fades out at twice it.
	constexpr FLOAT FullObjectLightDistance = 1050.f;
	// Must stay twice FullObjectLightDistance, because the fade in LightReveals divides the
	// remaining distance by that constant to get from 1 down to 0.
	constexpr FLOAT ObjectSightRadius = 2100.f;

	// Whether an object lit with Light at Distance stands out enough for Viewer.
	UBOOL LightReveals(AActor* Viewer, FLOAT Light, FLOAT Distance, ALevelInfo* Info)
	{
		// Both factors start at 1, so a viewer without NPC knowledge sees full light up to 1050
		// units. Beyond that, A is the linear fade times the light's share of 255. Light 200 at
		// 1575 units gives 0.5 * 200 / 255, about 0.39, and so about 78 to hold against the
		// threshold.
		FLOAT A = 1.f, B = 1.f;
		AEAIPawn* Npc = Cast<AEAIPawn>(Viewer);
		AEAIController* Mind = Npc ? Cast<AEAIController>(Npc->Controller) : nullptr;
		if (const FNpcKnowledge* Vision = Mind ? Mind->Knowledge() : nullptr)
		{
			A = Vision->DistanceFactor(Light, Distance, ObjectSightRadius);
			B = Vision->FogFactor(Distance);
		}
		else if (Distance > FullObjectLightDistance)
			A = (ObjectSightRadius - Distance) / FullObjectLightDistance * Light / 255.f;
		return Light * A * B > appPawnVisibilityThreshold(Info ? static_cast<AActor*>(Info->Game) : nullptr);
	}
}

// The result is inverted: 1 means unseen, and a null viewer counts as not seeing. Sight range,
// light and line of sight are asked in that order, and the first failure ends the test.
INT AEGameplayObject::IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight)
{
	(void)Sample;
	const FVector Point = GetTargetPoint();
	if (!Viewer || !Viewer->CanSeePoint(Point)) return 1;
	if (bCheckLight)
	{
		const FLOAT Distance = (Viewer->Location - Point).Size();
		UBOOL bTestLight = 1;
		// The priority can replace the light test with a distance. PriorityFarHidden is unseen at
		// 600 units, while at 400 only the line of sight decides. The two near-lit values skip the
		// light test up to 300 units and use it beyond.
		switch (PriorityByte)
		{
		case PriorityFarHidden:
			if (Distance > FarHiddenDistance) return 1;
			bTestLight = 0;
			break;
		case PriorityNearHidden:
			if (Distance > NearDistance) return 1;
			bTestLight = 0;
			break;
		case PriorityNearLitA:
		case PriorityNearLitB: bTestLight = Distance > NearDistance; break;
		default: break;
		}
		if (bTestLight && !LightReveals(Viewer, GetVisibilityAt(Point), Distance, LevelInfo)) return 1;
	}
	return Viewer->HasLineOfSight(Point, this) ? 0 : 1;
}

void AEGameplayObject::AttachToPawn(APawn* Pawn, const FPawnAttachment& Info)
{
	if (!Pawn) return;
	// An attachment without a static mesh of its own leaves the object's present mesh in place.
	if (UStaticMesh* Shown = Cast<UStaticMesh>(Info.DisplayObject)) StaticMesh = Shown;
	SetOwner(Pawn);
	AttachBoneName = Info.Bone;
	SetBase(Pawn);
	// The offsets are measured from the base, so they are zeroed after SetBase.
	SetRelativeLocation(FVector(0, 0, 0));
	SetRelativeRotation(FRotator(0, 0, 0));
	// Kinds 2 and 3 keep the collision they had; every other kind loses it while carried.
	if (Info.Kind != 2 && Info.Kind != 3) SetCollision(0);
}

// Aims at the centre of the collision box, since Location may lie at an edge of the object.
// Without a primitive or a valid box, Location is used.
FVector AEGameplayObject::GetTargetPoint()
{
	UPrimitive* Primitive = GetPrimitive();
	if (!Primitive) return Location;
	const FBox Box = Primitive->GetCollisionBoundingBox(this);
	return Box.IsValid ? Box.GetCenter() : Location;
}

AController* AEGameplayObject::FindNearestPlayer(ULevel* InLevel, const FVector& Point)
{
	if (!InLevel) return nullptr;
	AController* Nearest = nullptr;
	FLOAT Best = 0.f;
	for (INT i = 0; i < InLevel->Actors.Num(); ++i)
	{
		APlayerController* C = Cast<APlayerController>(InLevel->Actors(i));
		if (!C || !C->Pawn) continue;
		// Squared distances keep the same order as real ones and need no square root. On a tie the
		// earlier controller in the actor list stays.
		const FLOAT D = (C->Pawn->Location - Point).SizeSquared();
		if (!Nearest || D < Best)
		{
			Nearest = C;
			Best = D;
		}
	}
	return Nearest;
}

// The test goes by possession: a pawn counts just while some player controller in the level holds
// it.
UBOOL AEGameplayObject::IsPlayerPawn(ULevel* InLevel, APawn* Pawn)
{
	if (!InLevel || !Pawn) return 0;
	for (INT i = 0; i < InLevel->Actors.Num(); ++i)
	{
		APlayerController* C = Cast<APlayerController>(InLevel->Actors(i));
		if (C && C->Pawn == Pawn) return 1;
	}
	return 0;
}

// The factor applies to the whole loudness, so the radius jumps at the limits: 40 gives 200 but 41
// gives 410, and 80 gives 800 but 81 gives 1620.
FLOAT AEGameplayObject::NoiseRadius(FLOAT Loudness)
{
	if (Loudness <= 40.f) return Loudness * 5.f;
	if (Loudness <= 80.f) return Loudness * 10.f;
	return Loudness * 20.f;
}

void AEGameplayObject::NotifyObjectEvent(INT Code, APawn* User)
{
	ATesseraLevelInfo* Info = Cast<ATesseraLevelInfo>(LevelInfo);
	// Script reached through the pattern may edit the table: every step reads its bounds again.
	for (INT i = 0; i < ObjectEvents.Num();)
	{
		// The entry is copied because the table can change during the call below, which would
		// leave a reference dangling.
		const FObjectEvent Entry = ObjectEvents(i);
		if (Entry.EventCode != Code)
		{
			++i;
			continue;
		}
		// A failed condition ends the whole walk, not just this entry, so later entries with the
		// same code are not sent either. Table order therefore matters.
		if (!ConditionHolds(Entry.Condition, User)) return;
		if (Info) Info->SendPatternLabel(Entry.PatternName, Entry.PatternLabel, User);
		// Removal moves the next entry into slot i, so the index stays put. Advancing as well
		// would skip that entry.
		if ((Entry.EventFlags & OEF_FireOnce) && i < ObjectEvents.Num()) ObjectEvents.Remove(i);
		else ++i;
	}
}

void AEGameplayObject::SetDisabled(UBOOL bDisable)
{
	// The enabled bit here and the disabled bit in ActorFlags3 must stay opposites. Both are
	// changed before the event goes out, so script that reacts to it sees the object already
	// disabled.
	SetBit(StateFlags, GSF_Enabled, !bDisable);
	if (bDisable)
	{
		ActorFlags3 |= GAF3_Disabled;
		NotifyObjectEvent(GOE_Disabled, nullptr);
		// An object that keeps its ambient sound while disabled keeps running.
		if (!(SoundFlags & GSNF_KeepAmbientWhenDisabled)) LockStepFlags &= ~GLF_Running;
		AddToPriorityList(GPR_Disabled);
	}
	else
	{
		ActorFlags3 &= ~GAF3_Disabled;
		// Enabling clears the priority just when it is still the one set by disabling; a different
		// priority given since is kept. The running flag is not switched back on.
		if (PriorityByte == GPR_Disabled) PriorityByte = 0;
	}
}

void AEGameplayObject::SendMessageToOwner(BYTE Code, AActor* Sender)
{
	// The owner comes before the base, and an object does not send to itself. A target that is no
	// gameplay object gets nothing.
	AActor* Target = Owner ? Owner : Base;
	if (!Target || Target == this) return;
	if (AEGameplayObject* Object = Cast<AEGameplayObject>(Target)) Object->eventReceiveMessage(Sender ? Sender : this, Code);
}

void AEGameplayObject::ShatterOnImpact(AActor* Other, const FVector& HitNormal)
{
	// The struck object takes over this one's instigator whether or not this one shatters.
	if (AEGameplayObject* Object = Cast<AEGameplayObject>(Other)) Object->Instigator = Instigator;
	// Both bits must be set, hence the comparison with the full mask. The damage equals all
	// remaining hit points.
	if ((DamageFlags & (GDF_Destructible | GDF_ShatterOnImpact)) == (GDF_Destructible | GDF_ShatterOnImpact))
		ProcessDamage(HitPoints, 0, Location, HitNormal);
}

BYTE AEGameplayObject::InteractionStateAIFlags() const
{
	switch (InteractionState)
	{
	case 1: return 0x01;
	// HackLevel adds 0x10 in states 2 and 3 alone. State 2 with level 1 gives 0x18, and after a
	// successful hack has zeroed the level it gives 0x08.
	case 2: return static_cast<BYTE>(0x08 | (HackLevel ? 0x10 : 0));
	case 3: return static_cast<BYTE>(HackLevel ? 0x10 : 0);
	case 4: return 0x20;
	default: return 0;
	}
}

BYTE AEGameplayObject::GetAIFlags()
{
	if (!IsPowered()) return 0;
	// The explosion bit is reported for a disabled object too, as long as it has power.
	// GetAIFlagsPowered differs: disabled gives 0 there, and bit 0x04 comes from the disruptor
	// event instead of EffectFlags.
	BYTE Flags = Explosion ? 0x02 : 0;
	if ((EffectFlags & GEF_AlwaysPerceived) || IsEnabled())
	{
		if (EffectFlags & GEF_ExplosionEffectPending) Flags |= 0x04;
		Flags |= InteractionStateAIFlags();
	}
	return Flags;
}

BYTE AEGameplayObject::GetAIFlagsPowered()
{
	if (!IsPowered() || !IsEnabled()) return 0;
	BYTE Flags = Explosion ? 0x02 : 0;
	if (eventIsDisruptorActive(0)) Flags |= 0x04;
	return static_cast<BYTE>(Flags | InteractionStateAIFlags());
}

void AEGameplayObject::NotifyInteraction(INT Code, AController* User)
{
	APawn* Pawn = User ? User->Pawn : nullptr;
	if (Code == 1) NotifyObjectEvent(GOE_InteractionStarted, Pawn);
	else if (Code == 4)
	{
		NotifyObjectEvent(GOE_InteractionEnded, Pawn);
		// The state is reset after the notice, so script reached through it still finds the old
		// state.
		InteractionState = 0;
	}
}

void AEGameplayObject::NotifyInteractionStop(AController* User)
{
	NotifyObjectEvent(GOE_InteractionStopped, User ? User->Pawn : nullptr);
	// The user's interaction on this object ends with it.
	AEInteractObject* Current = User ? appCurrentInteractionOf(User) : nullptr;
	// The user may have moved on to another object, whose interaction must not be stopped from
	// here.
	if (Current && Current->Owner == this) Current->StopInteract(User);
}

void AEGameplayObject::OnHackResult(INT Code, AController* User)
{
	APawn* Pawn = User ? User->Pawn : nullptr;
	// On a co-operative map a failed hack hurts the hacker, but never kills him.
	if (Code == GHR_HackFailed && Pawn && LevelInfo && LevelInfo->IsCoopMap())
	{
		FTakeDamageParms Parms;
		// The cap leaves at least one point of health: 250 loses 100, 100 loses 99 and 60 loses
		// 59. A pawn at zero or below takes 0.
		Parms.Damage = Pawn->Health > HackFailureDamage ? HackFailureDamage : (Pawn->Health > 0 ? Pawn->Health - 1 : 0);
		Parms.Instigator = Pawn;
		Parms.HitLocation = Pawn->Location;
		Parms.HitNormal = FVector(1, 0, 0);
		Parms.DamageType = HackFailureDamageType;
		appRaiseTakeDamage(Pawn, Parms);
	}
	// A failed hack calls the guards of the object's AI zone to where the
	// hacker stands, at the object's height.
	AEAIZone* Zone = Cast<AEAIZone>(InteractionZone);
	if (Code == GHR_HackFailed && Pawn && Zone)
	{
		AEInteractObject* Current = appCurrentInteractionOf(User);
		// The interaction places the pawn before its location is read for the alarm, so the order
		// of these two steps matters.
		if (Current && Current->Owner == this) Current->SetPawnPosition(Pawn);
		Zone->Activate(0, 0, FVector(Pawn->Location.X, Pawn->Location.Y, Location.Z), 0, Pawn);
	}
	if (Code == GHR_HackSucceeded)
	{
		// Clearing the level also takes the hack bit out of the AI flags.
		HackLevel = 0;
		if (!(ObjectFlags2 & GOF2_NoUsePriority)) AddToPriorityList(GPR_Used);
	}
	// Result codes share the number space of the ObjectEvents table, and every code is passed on.
	// This comes last, after the damage, alarm and level changes.
	NotifyObjectEvent(Code, User ? User->Pawn : nullptr);
}

// The result tells whether there was a mesh, not whether it was added: one without render data
// still returns 1. Duplicates are not listed twice.
UBOOL appGatherResource(UStaticMesh* Mesh, TArray<UStaticMesh*>& List)
{
	if (!Mesh) return 0;
	if (Mesh->HasRenderData()) List.AddUniqueItem(Mesh);
	return 1;
}

UBOOL AEGameplayObject::CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask)
{
	if (!AActor::CollectVisibleMeshes(List, Mask)) return 0;
	// All damage stages are listed, not just the one now shown, so the list also covers the looks
	// the object can change to.
	for (const FDamageMesh& Stage : DamageMeshes) appGatherResource(Stage.Mesh, List);
	return 1;
}
