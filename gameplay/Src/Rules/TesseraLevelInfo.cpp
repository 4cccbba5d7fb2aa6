/*
 * Drives a level from tick to tick and keeps its small registries. Tick runs the base class first
 * and then, outside the editor, the start sequence, the timed action queue, the one-time pattern
 * spawn, the door links and the map zone, in that order. A due action goes to RunTimedAction,
 * which acts on its target directly or goes through SendActionEvent, and the code and subject sent
 * there stay in ActionEvent for a later action to reuse. Registered keys and hack records sit in
 * plain arrays that are searched from the front, with one entry per key or object.
 */
#include "gameplay/Rules/TesseraLevelInfo.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "game/Rules/LevelFrameObject.h"
#include "game/Rules/TesseraLevelGameplay.h"
#include "game/Volumes/TakeDamageEvent.h"
#include "gameplay/Objects/EGameplayObject.h"

#include <cmath>

IMPLEMENT_CLASS(ATesseraLevelInfo)

namespace
{
	// Exists for its initialiser, which installs the class accessor under this name during static
	// initialisation.
	const UBOOL GTesseraLevelInfoInstalled = appInstallStaticClassAccessor(TEXT("ATesseraLevelInfo"), &ATesseraLevelInfo::StaticClass);

	// Word B: pawns and gameplay objects, the targets a damage action hurts.
	constexpr DWORD DamageableActorBits = 0x40 | 0x8000;
	constexpr INT DamageActionAmount = 20000;

	// Handed to the rumble events by address, so the order and types of the fields have to match
	// what those events take.
	struct FRumbleParms { FLOAT Duration; FLOAT Strength; INT Mode; };

	FLOAT Clamp(FLOAT V, FLOAT Lo, FLOAT Hi) { return V < Lo ? Lo : (V > Hi ? Hi : V); }
}

// Offsets are taken on the class default object, where every member is in place.
#define LEVEL_INFO_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void ATesseraLevelInfo::StaticConstructor()
{
	// The macro takes the registered name from the C++ identifier, so renaming a member also
	// changes the name it is registered under.
	const FNativeMember Members[] = {
		{LEVEL_INFO_MEMBER(CameraSpace), NMK_Byte},
		{LEVEL_INFO_MEMBER(HollywoodManager), NMK_Object},
		{LEVEL_INFO_MEMBER(HollywoodFactor), NMK_Float},
		{LEVEL_INFO_MEMBER(MapSystem), NMK_Object},
		{LEVEL_INFO_MEMBER(MusicActor), NMK_Object},
		{LEVEL_INFO_MEMBER(CompassReference), NMK_Object},
		{LEVEL_INFO_MEMBER(AccessLightMaterial), NMK_Object},
		{LEVEL_INFO_MEMBER(SharedProjector), NMK_Object, 1, UProjectorRenderInfo::StaticClass()},
		{LEVEL_INFO_MEMBER(AlarmStage), NMK_Int},
		{LEVEL_INFO_MEMBER(BarkTable), NMK_StructArray, 1, nullptr, appBarkEntryStruct(GetClass())},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void ATesseraLevelInfo::Serialize(FArchive& Ar)
{
	ALevelInfo::Serialize(Ar);
	// The global mission manager is made while the level plays and never
	// stored; unwalked, a collection would free it under the mission patterns.
	if (!Ar.IsLoading() && !Ar.IsSaving()) Ar.SerializeObject(GlobalMissionManager);
}

UBOOL ATesseraLevelInfo::Tick(FLOAT DeltaSeconds, INT TickType)
{
	// A zero from the base tick stops everything below, so neither the start sequence nor the
	// action queue advances in that tick.
	if (!ALevelInfo::Tick(DeltaSeconds, TickType)) return 0;
	if (GIsEditor) return 1;
	if (FLevelFrameObject* Interactions = dynamic_cast<FLevelFrameObject*>(InteractionManager)) Interactions->LevelFrameUpdate();
	TickStartSequence();
	// Only the head of the queue counts down, so a delay is relative to the action before it:
	// delays of 2 and 3 seconds fire after about 2 and 5. At most one action runs per tick, and
	// time overshot is not carried over to the next.
	if (TimedActions.Num() > 0)
	{
		TimedActions(0).Delay -= DeltaSeconds;
		if (TimedActions(0).Delay <= 0.f)
		{
			// Off the queue before it runs: what it sets off may queue more.
			const FTimedLevelAction Action = TimedActions(0);
			TimedActions.Remove(0);
			RunTimedAction(Action);
		}
	}
	if (!(StartFlags & LSF_PatternsSpawned)) SpawnPatterns();
	UpdateDoorLinks();
	UpdateMapPlayerZone();
	return 1;
}

// An unknown kind gets the first entry of the table; null comes back only when the table is empty.
const FSurfaceKindEntry* ATesseraLevelInfo::GetSurfaceKindEntry(BYTE Kind) const
{
	for (const FSurfaceKindEntry& E : SurfaceKinds)
		if (E.Kind == Kind) return &E;
	return SurfaceKinds.Num() ? &SurfaceKinds(0) : nullptr;
}

// The search stops at the first player controller even if it has no pawn, so the result can be
// null while a later player has one.
APawn* ATesseraLevelInfo::FirstPlayerPawn() const
{
	if (!Level) return nullptr;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (APlayerController* C = Cast<APlayerController>(Level->Actors(i))) return C->Pawn;
	return nullptr;
}

void ATesseraLevelInfo::SendActionEvent(const FTimedLevelAction& Action, BYTE Code, AActor* Subject)
{
	// Stored even when the action lists no pawns, because the fallback at the end of
	// RunTimedAction sends the code and subject held here again.
	ActionEvent.Code = Code;
	ActionEvent.Subject = Subject;
	ActionEvent.Location = Action.Target ? Action.Target->Location : FVector(0.f, 0.f, 0.f);
	FTesseraLevelGameplay& Gameplay = appTesseraLevelGameplay();
	for (INT i = 0; i < Action.Pawns.Num(); ++i)
		if (Action.Pawns(i)) Gameplay.SendAIEvent(this, Action.Pawns(i), ActionEvent.Code, ActionEvent.Subject, ActionEvent.Location);
}

void ATesseraLevelInfo::RunTimedAction(const FTimedLevelAction& Action)
{
	// The AI event each kind sends about the first player (kinds 2 to 6) or about the target (7 and 9).
	static const BYTE PlayerEventCodes[] = {0x48, 0x5A, 0x65, 0x39, 0x59};
	AActor* Target = Action.Target;
	switch (Action.Kind)
	{
	case TLA_Trigger:
		if (Target) Target->eventTrigger(nullptr, FirstPlayerPawn());
		return;
	case TLA_Destruct:
		if (Target) Target->GotoState(FName(TEXT("s_Destructed")));
		return;
	case 2: case 3: case 4: case 5: case 6:
		// Kind 2 is index 0 of the table, so kind 4 reads index 2 and sends 0x65.
		SendActionEvent(Action, PlayerEventCodes[Action.Kind - 2], FirstPlayerPawn());
		return;
	case 7:
		SendActionEvent(Action, 0x4E, Target);
		return;
	case TLA_Damage:
		if (Target && (Target->ActorFlags2 & DamageableActorBits))
		{
			FTakeDamageParms Parms;
			Parms.Damage = DamageActionAmount;
			Parms.Instigator = FirstPlayerPawn();
			appRaiseTakeDamage(Target, Parms);
			return;
		}
		break;
	case 9:
		SendActionEvent(Action, 0x72, Target);
		return;
	case TLA_MakeEnemy:
		// No pawn to hand the enemy to: nothing to do.
		if (Action.Pawns.Num() && Action.Pawns(0) && Target) appTesseraLevelGameplay().MakeEnemy(Action.Pawns(0), Target);
		return;
	default:
		break;
	}
	// Kind 10, an unknown kind, and a damage action on something that takes none: the event already held.
	SendActionEvent(Action, ActionEvent.Code, ActionEvent.Subject);
}

// The first flag set wins: bFirst together with bThird gives RKM_First, and no flag at all changes
// nothing. Registering a key again replaces its mode but keeps the owner of the first
// registration.
void ATesseraLevelInfo::RegisterKey(INT Key, UObject* Owner, UBOOL bFirst, UBOOL bSecond, UBOOL bThird, UBOOL bFourth)
{
	const BYTE Mode = bFirst ? RKM_First : bSecond ? RKM_Second : bThird ? RKM_Third : bFourth ? RKM_Fourth : 0;
	if (!Mode) return;
	for (INT i = 0; i < KeyRegistry.Num(); ++i)
		if (KeyRegistry(i).Key == Key)
		{
			KeyRegistry(i).Mode = Mode;
			return;
		}
	FRegisteredKey Entry;
	Entry.Owner = Owner;
	Entry.Key = Key;
	Entry.Mode = Mode;
	KeyRegistry.AddItem(Entry);
}

void ATesseraLevelInfo::UnregisterKey(INT Key)
{
	// RegisterKey adds no key twice, so removing the first match is enough. The owner is not
	// checked.
	for (INT i = 0; i < KeyRegistry.Num(); ++i)
		if (KeyRegistry(i).Key == Key)
		{
			KeyRegistry.Remove(i);
			return;
		}
}

UBOOL ATesseraLevelInfo::IsKeyRegistered(INT Key) const
{
	for (INT i = 0; i < KeyRegistry.Num(); ++i)
		if (KeyRegistry(i).Key == Key) return 1;
	return 0;
}

// A key that is not registered counts as held by the null owner, so asking with null answers 1 for
// it.
UBOOL ATesseraLevelInfo::IsKeyRegisteredBy(INT Key, UObject* Owner) const
{
	for (INT i = 0; i < KeyRegistry.Num(); ++i)
		if (KeyRegistry(i).Key == Key) return KeyRegistry(i).Owner == Owner;
	return Owner == nullptr;
}

// Finds the record or adds one. The reference points into the array, so it must not be kept across
// a later addition, which can move the storage.
FHackRecord& ATesseraLevelInfo::HackRecordOf(UObject* Object)
{
	for (INT i = 0; i < HackRecords.Num(); ++i)
		if (HackRecords(i).Object == Object) return HackRecords(i);
	FHackRecord Record;
	Record.Object = Object;
	return HackRecords(HackRecords.AddItem(Record));
}

// Counts only for an object that already has a record, and returns the raised count; without a
// record it returns 0 and adds none.
INT ATesseraLevelInfo::CountHackAttempt(UObject* Object)
{
	for (INT i = 0; i < HackRecords.Num(); ++i)
		if (HackRecords(i).Object == Object) return ++HackRecords(i).AttemptCount;
	return 0;
}

void ATesseraLevelInfo::ShakeNearbyPlayers(FLOAT X, FLOAT Y, FLOAT Z, FLOAT Radius, FLOAT Vibrate, FLOAT Shake)
{
	if (!Level || !(Radius > 0.f)) return;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		APlayerController* C = Cast<APlayerController>(Level->Actors(i));
		APawn* Pawn = C ? C->Pawn : nullptr;
		if (!Pawn || Pawn->Health <= 0) continue;
		// Height counts three times, so the effect fades faster between floors. With a radius of
		// 1000, a pawn 100 units straight above has D = 300 and F = 0.7.
		const FLOAT DX = Pawn->Location.X - X, DY = Pawn->Location.Y - Y, DZ = 3.f * (Pawn->Location.Z - Z);
		const FLOAT D = std::sqrt(DX * DX + DY * DY + DZ * DZ);
		if (!(D < Radius)) continue;
		const FLOAT F = 1.f - Clamp(D / Radius, 0.f, 1.f);
		if (Vibrate * F > 0.f)
		{
			// Any strength above zero is lifted to at least 0.15: Vibrate 0.1 at F = 0.7 gives
			// 0.07 and is sent as 0.15.
			FRumbleParms Parms{0.1f, Clamp(Vibrate * F, 0.15f, 1.f), 0};
			C->RaiseEvent(FName(TEXT("RumbleVibrate")), &Parms);
		}
		if (Shake * F > 0.f)
		{
			FRumbleParms Parms{0.1f, Clamp(Shake * F, 0.15f, 1.f), 0};
			C->RaiseEvent(FName(TEXT("RumbleShake")), &Parms);
		}
	}
}

UBOOL ATesseraLevelInfo::IsLightPowered(AActor* Light)
{
	AEGameplayObject* Object = Cast<AEGameplayObject>(Light);
	return Object ? Object->IsPowered() : ALevelInfo::IsLightPowered(Light);
}
