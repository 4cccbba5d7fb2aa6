// AI zones: player presence through their volumes, the alarm and its stages,
// the all-clear, forgetting actors that go, and their stored form.
#include "engine/Level/AIZone.h"

#include "ActorNativeSupport.h"
#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PlayerController.h"
#include "engine/World/WorldHooks.h"

// Runs an AI zone: SetPlayerInside wakes or holds its pawns as players come and go, and Activate
// raises the level's shared alarm. Activate hands out some stage orders at once and leaves
// triggers, doors and gear to Tick, which applies them when no player is inside. Pawns and each
// stage's Orders are parallel arrays, so whatever removes a pawn must remove the order at the same
// index. Calls into pawns and triggers can change lists, which is why several are copied before
// walking.
IMPLEMENT_CLASS(AEAIZone)

namespace
{
	const UBOOL GEAIZoneInstalled = appInstallStaticClassAccessor(TEXT("AEAIZone"), &AEAIZone::StaticClass);

	const FName& NameActivate()
	{
		static const FName Name(TEXT("Activate"), NameAddPermanent);
		return Name;
	}
	const FName& NameDeactivate()
	{
		static const FName Name(TEXT("Deactivate"), NameAddPermanent);
		return Name;
	}
	const FName& NameUnconscious()
	{
		static const FName Name(TEXT("s_Unconscious"), NameAddPermanent);
		return Name;
	}

	UBOOL IsPlayerPawnActor(const AActor* Actor) { return Actor && Actor->HasFlag2(AF2_IsPlayerPawn); }

	// Each entry of a stage's trigger list is a reference into the level.
	void SerializeZoneActorList(FArchive& Ar, TArray<AActor*>& List)
	{
		INT Num = List.Num();
		Ar << AR_INDEX(Num);
		if (Ar.IsLoading())
		{
			// The list is emptied before the count is checked, so a refused count leaves no
			// entries rather than stale ones.
			List.Empty();
			if (!Ar.CheckLoadCount(Num, 1, sizeof(AActor*))) return;
			List.AddZeroed(Num);
		}
		for (INT i = 0; i < List.Num() && !Ar.IsError(); ++i) appSerializeActorRef(Ar, List(i));
	}

#define AI_ZONE_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
}

FArchive& operator<<(FArchive& Ar, FZoneOrder& Order)
{
	for (INT& Word : Order.Words) Ar << Word;
	appSerializeActorRef(Ar, Order.Target);
	Ar << Order.TargetValue;
	for (INT& Word : Order.More) Ar << Word;
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FZoneStage& Stage)
{
	Ar << Stage.Orders;
	// Each part is read only if the one before it succeeded; Serialize clears all stages after a
	// failed load.
	if (!Ar.IsError()) SerializeZoneActorList(Ar, Stage.StageTriggers);
	if (!Ar.IsError()) Ar << Stage.DoorSwitches << Stage.StagePattern << Stage.StageLabel;
	return Ar;
}

void AEAIZone::StaticConstructor()
{
	const FNativeMember Members[] = {
		{AI_ZONE_MEMBER(Pawns), NMK_ObjectArray, 1, APawn::StaticClass()},
		{AI_ZONE_MEMBER(ZoneFlags), NMK_Int},
		{AI_ZONE_MEMBER(LinkedObjects), NMK_ObjectArray, 1, AActor::StaticClass()},
		{AI_ZONE_MEMBER(LinkedZones), NMK_ObjectArray, 1, AEAIZone::StaticClass()},
		{AI_ZONE_MEMBER(EnterPattern), NMK_Name},
		{AI_ZONE_MEMBER(EnterLabel), NMK_Name},
		{AI_ZONE_MEMBER(LeavePattern), NMK_Name},
		{AI_ZONE_MEMBER(LeaveLabel), NMK_Name},
		{AI_ZONE_MEMBER(AlarmObjects), NMK_ObjectArray, 1, AActor::StaticClass()},
		{AI_ZONE_MEMBER(TriggerActors), NMK_ObjectArray, 1, AActor::StaticClass()},
		{AI_ZONE_MEMBER(Players), NMK_ObjectArray, 1, AActor::StaticClass()},
		{AI_ZONE_MEMBER(NavObjects), NMK_ObjectArray, 1, AActor::StaticClass()},
		{AI_ZONE_MEMBER(AlarmFlags), NMK_Int},
		{AI_ZONE_MEMBER(AppliedStage), NMK_Int},
		{AI_ZONE_MEMBER(PatternStage), NMK_Int},
		{AI_ZONE_MEMBER(PendingStage), NMK_Int},
		{AI_ZONE_MEMBER(ActivationCount), NMK_Int},
		{AI_ZONE_MEMBER(ActivationTime), NMK_Float},
		{AI_ZONE_MEMBER(CalmDelay), NMK_Float},
		{AI_ZONE_MEMBER(GearFlags), NMK_Int},
		{AI_ZONE_MEMBER(AnsweredAlerts), NMK_ObjectArray, 1, APawn::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	// -1 means that no stage has been applied, which lets stage 0 count as a new one.
	AppliedStage = -1;
}

void AEAIZone::Serialize(FArchive& Ar)
{
	AActor::Serialize(Ar);
	if (!Ar.IsError()) Ar << AlarmGroups;
	for (FZoneStage& Stage : Stages)
		if (!Ar.IsError()) Ar << Stage;
	if (Ar.IsLoading() && Ar.IsError())
	{
		// Half-read stages would hand pawns orders that are not theirs.
		AlarmGroups.Empty();
		for (FZoneStage& Stage : Stages) Stage = FZoneStage();
	}
}

void AEAIZone::DropNullPawns()
{
	for (INT i = 0; i < Pawns.Num();)
	{
		if (Pawns(i))
		{
			++i;
			continue;
		}
		// The index is not advanced, as the next entry moves into this slot. With pawns A, null,
		// B, slot 1 goes from both arrays and B keeps the order that stood at index 2.
		Pawns.Remove(i);
		for (FZoneStage& Stage : Stages)
			if (Stage.Orders.IsValidIndex(i)) Stage.Orders.Remove(i);
	}
}

// Finds another zone that has a player inside and lists the same pawn, or null.
AEAIZone* AEAIZone::OtherInsideZoneOf(APawn* Pawn) const
{
	ALevelInfo* Info = LevelInfo;
	if (!Info) return nullptr;
	for (AEAIZone* Zone : Info->AIZones)
		if (Zone && Zone != this && Zone->IsPlayerInside() && Zone->Pawns.ContainsItem(Pawn)) return Zone;
	return nullptr;
}

void AEAIZone::TriggerList(const TArray<AActor*>& Actors, FName Kind)
{
	// A trigger may change the list it came from; walk a copy.
	const TArray<AActor*> Targets = Actors;
	for (AActor* Target : Targets)
		if (Target && !Target->IsPendingDestroy()) Target->eventTrigger(nullptr, nullptr, Kind);
}

void AEAIZone::GiveStageOrders(INT Stage)
{
	if (Stage < 0 || Stage >= NumStages) return;
	const FZoneStage& Record = Stages[Stage];
	for (INT i = 0; i < Pawns.Num(); ++i)
	{
		APawn* Pawn = Pawns(i);
		// Orders belong to pawns by index. A stage may hold fewer orders than there are pawns, and
		// unmarked entries are blanks.
		if (!Pawn || !Record.Orders.IsValidIndex(i) || !appIsZoneOrderMarked(Record.Orders(i))) continue;
		Pawn->OrderFlags |= POF_HasZoneOrder;
		Pawn->ReceiveZoneOrder(Record.Orders(i));
	}
}

void AEAIZone::SetPlayerInside(UBOOL bInside, AActor* Player)
{
	if (bInside)
		Players.AddUniqueItem(Player);
	else
	{
		Players.RemoveItem(Player);
		// The zone counts as left only when the last player is gone. With two players inside, the
		// first one to leave changes nothing further.
		if (Players.Num() > 0) return;
	}
	if (IsPlayerInside() == (bInside ? 1 : 0)) return;
	SetBit(ZoneFlags, AIZF_PlayerInside, bInside);
	ALevelInfo* Info = LevelInfo;
	APawn* PlayerPawn = Cast<APawn>(Player);
	if (!bInside && Info && LeavePattern != NAME_None && LeaveLabel != NAME_None)
		Info->SendPatternLabel(LeavePattern, LeaveLabel, PlayerPawn);
	// Must run before the loop below, which uses each pawn without a null test.
	DropNullPawns();
	for (APawn* Pawn : Pawns)
	{
		if (bInside) Pawn->AIZone = this;
		if (AEAIZone* Other = OtherInsideZoneOf(Pawn))
		{
			// The pawn still has a player in another of its zones, so it moves to that zone and is
			// not put on hold.
			if (!bInside) Pawn->AIZone = Other;
			continue;
		}
		if (Pawn->ZoneFlags & PZF_IgnoreZonePresence) continue;
		// The bit is set when the zone is empty of players, and the pawn's AI is held to match.
		SetBit(Pawn->ZoneFlags, PZF_ZonePlayerAbsent, !IsPlayerInside());
		Pawn->SetAIHold((Pawn->ZoneFlags & PZF_ZonePlayerAbsent) != 0);
	}
	if (bInside && Info && EnterPattern != NAME_None && EnterLabel != NAME_None)
		Info->SendPatternLabel(EnterPattern, EnterLabel, PlayerPawn);
}

void AEAIZone::Activate(UBOOL bPropagated, INT EventType, const FVector& EventLocation, UBOOL bForce, AActor* Instigator)
{
	ALevelInfo* Info = LevelInfo;
	if (!Info || (Info->AlarmSwitches & LIA_AlarmOff)) return;
	// With no player inside, the zone reacts only once the level's alarm has reached its maximum.
	if (!IsPlayerInside() && Info->AlarmLevel < MaxAlarmLevel) return;
	const UBOOL bWasAlerted = IsAlarmed();
	// A zone that is already alarmed does not raise the level again on a direct, unforced call. It
	// only passes a player's event on to its busy pawns.
	if (bWasAlerted && !bForce && !bPropagated)
	{
		if (IsPlayerPawnActor(Instigator))
			for (APawn* Pawn : Pawns)
				if (Pawn && Pawn->IsZoneBusy()) Pawn->RequestAIAction(EventType, EventLocation, Instigator, 1, 0);
		return;
	}
	AlarmFlags = (AlarmFlags | AIZA_Active) & ~AIZA_Quiet;
	if (!bPropagated)
	{
		// Raised first and then limited: at the maximum the step is taken back and the players get
		// no further notice.
		++Info->AlarmLevel;
		++ActivationCount;
		if (Info->AlarmLevel <= MaxAlarmLevel)
			Info->NotifyPlayers(8, nullptr);
		else
			Info->AlarmLevel = MaxAlarmLevel;
		if (IsPlayerPawnActor(Instigator) && !(Info->AlarmSwitches & LIA_Silent))
		{
			APlayerController* Player = Cast<APlayerController>(static_cast<APawn*>(Instigator)->Controller);
			if (Player && Player->AlarmSound) appActorPlaySound(Instigator, Player->AlarmSound, 1);
		}
		// The zones' list may change under the calls below; walk a copy.
		const TArray<AEAIZone*> LevelZones = Info->AIZones;
		for (AEAIZone* Zone : LevelZones)
		{
			if (!Zone) continue;
			if (Info->AlarmLevel >= 1)
				for (APawn* Pawn : Zone->Pawns)
					if (Pawn) Pawn->PawnFlags |= PF_Alarmed;
			// Only marks the zone; Tick puts the gear on later.
			if (Info->AlarmLevel >= 2) Zone->GearFlags |= AIZG_GearPending;
		}
		TArray<AEAIZone*> Neighbours;
		for (AEAIZone* Zone : LevelZones)
		{
			if (!Zone || Zone == this) continue;
			for (APawn* Pawn : Pawns)
				if (Pawn && Zone->Pawns.ContainsItem(Pawn))
				{
					// Zones that share at least one pawn with this one are neighbours, each listed
					// once.
					Neighbours.AddUniqueItem(Zone);
					break;
				}
		}
		// The first argument marks the call as propagated. Such a call skips this whole block, so
		// it neither raises the level nor spreads further, and the recursion ends after one step.
		for (AEAIZone* Zone : Neighbours) Zone->Activate(1, 0, FVector(0, 0, 0), bForce, nullptr);
		if (Info->AlarmLevel >= MaxAlarmLevel && (Info->AlarmSwitches & LIA_Propagate))
			for (AEAIZone* Zone : LevelZones)
				if (Zone && Zone != this) Zone->Activate(1, 0, FVector(0, 0, 0), bForce, nullptr);
		// For each group, pawns are asked in list order until one accepts the action.
		const TArray<INT> Groups = AlarmGroups;
		for (INT Group : Groups)
			for (APawn* Pawn : Pawns)
				if (Pawn && Pawn->AIGroup == Group && Pawn->RequestAIAction(EventType, EventLocation, Instigator, 0, 0)) break;
	}
	const INT Level = Info->AlarmLevel;
	if (IsPlayerInside() || !bPropagated)
	{
		// Sends the patterns of the stages not yet announced: with PatternStage at 0 and a level
		// of 2, stages 1 and 2 follow in order.
		for (INT Stage = PatternStage + 1; Stage <= Level && Stage < NumStages; ++Stage)
			if (Stage >= 0 && Stages[Stage].HasPattern()) Info->SendPatternLabel(Stages[Stage].StagePattern, Stages[Stage].StageLabel, nullptr);
		PatternStage = Level;
	}
	if (!bPropagated || Level >= MaxAlarmLevel)
		for (APawn* Pawn : Pawns)
			if (Pawn && (!(Pawn->ZoneFlags & PZF_ZonePlayerAbsent) || !Pawn->IsAvailableForAI()))
				Pawn->RequestAIAction(EventType, EventLocation, nullptr, 0, 1);
	if (AppliedStage != Level)
	{
		// Left for Tick, which works up to PendingStage once no player is inside.
		AlarmFlags |= AIZA_StagePending;
		PendingStage = Level;
	}
	// bWasAlerted was read before the active flag was set, so the activation triggers do not fire
	// again for an alarm already running.
	if (!bWasAlerted) TriggerList(TriggerActors, NameActivate());
	if (Level >= MaxAlarmLevel)
	{
		for (APawn* Pawn : Pawns)
		{
			if (!Pawn) continue;
			Pawn->SetAIAttention(0);
			if (IsPlayerInside()) Pawn->ClearAIAttention();
		}
		ActivationCount = MaxAlarmLevel;
	}
	else
		for (INT Stage = AppliedStage < 0 ? 0 : AppliedStage; Stage <= Level; ++Stage)
		{
			for (APawn* Pawn : Pawns)
				if (Pawn) Pawn->SetAIAttention(1);
			// AppliedStage moves only in Tick, so a further alarm before then gives the same
			// stages' orders again.
			GiveStageOrders(Stage);
		}
	// Every alarm that gets this far restarts the calm delay.
	ActivationTime = Info->LevelTime;
}

UBOOL AEAIZone::Tick(FLOAT DeltaSeconds, INT TickType)
{
	(void)DeltaSeconds;
	(void)TickType;
	ALevelInfo* Info = LevelInfo;
	const FLOAT Now = Info ? Info->LevelTime : 0.f;
	// The zone calms down by itself only after fewer than two activations and with CalmDelay fully
	// passed since the latest.
	if (IsActive() && Now - ActivationTime > CalmDelay && ActivationCount < 2)
	{
		TriggerList(TriggerActors, NameDeactivate());
		AlarmFlags &= ~AIZA_Active;
	}
	UBOOL bAnyBusy = 0;
	for (APawn* Pawn : Pawns)
		if (Pawn && Pawn->IsZoneBusy())
		{
			bAnyBusy = 1;
			break;
		}
	// Tick only sets this bit; Activate clears it.
	if (!bAnyBusy) AlarmFlags |= AIZA_Quiet;
	// Pending stages and gear stay marked while a player is inside and are handled by a later
	// tick.
	if (IsPlayerInside()) return 1;
	if (AlarmFlags & AIZA_StagePending)
	{
		AlarmFlags &= ~AIZA_StagePending;
		// Starts at the applied stage itself: from 0 to 2 it runs stages 0, 1 and 2, while from -1
		// the first pass is skipped by the range test.
		for (INT Stage = AppliedStage; Stage <= PendingStage; ++Stage)
		{
			if (Stage < 0 || Stage >= NumStages) continue;
			const FZoneStage& Record = Stages[Stage];
			TriggerList(Record.StageTriggers, NAME_None);
			GiveStageOrders(Stage);
			// Doors are switched only if some member is alive and not unconscious.
			if (Info && AnyMemberConscious())
				for (const FName& Switch : TArray<FName>(Record.DoorSwitches)) Info->ApplyDoorSwitch(Switch, 0);
			if (Info && Record.HasPattern() && Info->AlarmLevel > PatternStage)
			{
				// Set to the full alarm level, so later stages in this loop send no pattern unless
				// the level has risen meanwhile.
				PatternStage = Info->AlarmLevel;
				Info->SendPatternLabel(Record.StagePattern, Record.StageLabel, nullptr);
			}
		}
		AppliedStage = PendingStage;
	}
	if (GearFlags & AIZG_GearPending)
	{
		for (APawn* Pawn : Pawns)
			if (Pawn) Pawn->PutOnAlarmGear();
		GearFlags &= ~AIZG_GearPending;
	}
	return 1;
}

UBOOL AEAIZone::AnyMemberConscious() const
{
	for (APawn* Pawn : Pawns)
		if (Pawn && Pawn->Health > 0 && !Pawn->IsInState(NameUnconscious())) return 1;
	return 0;
}

void AEAIZone::ReplacePawn(APawn* Old, APawn* New)
{
	const INT Index = Pawns.FindItemIndex(Old);
	// The new pawn takes the same slot and with it the old pawn's stage orders.
	if (Index != INDEX_NONE) Pawns(Index) = New;
}

void AEAIZone::BeginPlayHook()
{
	AActor::BeginPlayHook();
	if (ALevelInfo* Info = LevelInfo) Info->AIZones.AddUniqueItem(this);
}

void AEAIZone::PostBeginPlay()
{
	AActor::PostBeginPlay();
	// Pawns start as if no player were near; SetPlayerInside clears the bit on entry.
	for (APawn* Pawn : Pawns)
		if (Pawn) Pawn->ZoneFlags |= PZF_ZonePlayerAbsent;
}

void AEAIZone::PostLoad()
{
	if (GIsEditor)
	{
		AlarmObjects.RemoveItem(nullptr);
		TriggerActors.RemoveItem(nullptr);
		// Removes null pawns first, since the loop below does not test for them. A pawn that
		// already has a zone keeps it.
		DropNullPawns();
		for (APawn* Pawn : Pawns)
			if (!Pawn->AIZone) Pawn->AIZone = this;
	}
	AActor::PostLoad();
}

void AEAIZone::OnDestroyActor()
{
	AActor::OnDestroyActor();
	ALevelInfo* Info = LevelInfo;
	if (!Info) return;
	Info->AIZones.RemoveItem(this);
	// Other zones must drop their links, or they would point at a destroyed zone.
	for (AEAIZone* Zone : Info->AIZones)
		if (Zone) Zone->LinkedZones.RemoveItem(this);
}

namespace
{
	// Takes the first occurrence out, keeping the others' order.
	template <class T> UBOOL RemoveFirstFromZoneList(TArray<T>& List, const T& Item)
	{
		const INT Index = List.FindItemIndex(Item);
		if (Index == INDEX_NONE) return 0;
		List.Remove(Index);
		return 1;
	}

	void ClearZoneOrderOn(FZoneOrder& Order, AActor* Target)
	{
		if (Order.Target != Target) return;
		Order.Target = nullptr;
		Order.TargetValue = 0;
	}
}

// Forgets a departing actor. Its flags decide which lists are searched, and most branches return
// as soon as one list held it.
void AEAIZone::RemoveActor(AActor* Actor)
{
	if (!Actor) return;
	if (Actor->HasFlag2(AF2_TracesChannel2))
	{
		for (INT i = 0; i < Pawns.Num(); ++i)
		{
			APawn* Pawn = Pawns(i);
			if (!Pawn) continue;
			if (Pawn != Actor)
			{
				RemoveFirstFromZoneList(Pawn->AIObjects, Actor);
				continue;
			}
			// Pawn and orders leave at the same index, which keeps the later pawns matched to
			// their own orders.
			Pawns.Remove(i);
			for (FZoneStage& Stage : Stages)
				if (Stage.Orders.IsValidIndex(i)) Stage.Orders.Remove(i);
			return;
		}
	}
	if (Actor->HasFlag2(AF2_IgnoresOwnerPawn))
	{
		if (RemoveFirstFromZoneList(AlarmObjects, Actor) || RemoveFirstFromZoneList(TriggerActors, Actor)) return;
		for (FZoneStage& Stage : Stages)
			if (RemoveFirstFromZoneList(Stage.StageTriggers, Actor)) return;
		for (APawn* Pawn : Pawns)
			if (Pawn)
				for (TArray<FAITarget>& Targets : Pawn->AITargets)
					for (INT k = 0; k < Targets.Num(); ++k)
						if (Targets(k).Actor == Actor)
						{
							Targets.Remove(k);
							// Leaves only the innermost loop: at most one entry goes from each
							// target list, and the search carries on with the next.
							break;
						}
	}
	if (Actor->HasFlag2(AF2_OutsideCollisionHash) && RemoveFirstFromZoneList(LinkedObjects, Actor)) return;
	if (Actor->HasFlag2(AF2_IsNavigationPoint) && RemoveFirstFromZoneList(NavObjects, Actor)) return;
	if (Actor->HasFlag2(AF2_OrderTarget))
	{
		for (APawn* Pawn : Pawns)
			if (Pawn)
				for (FZoneOrder& Order : Pawn->ZoneOrders) ClearZoneOrderOn(Order, Actor);
		// The order keeps its place and loses only its target, because removing it would shift the
		// orders of the pawns behind it.
		for (FZoneStage& Stage : Stages)
			for (FZoneOrder& Order : Stage.Orders) ClearZoneOrderOn(Order, Actor);
	}
}

void AEAIZone::ClearOrderTarget(AActor* Target, INT Value)
{
	for (APawn* Pawn : Pawns)
		if (Pawn) Pawn->ClearOrderTarget(Target, Value);
	// Only the value is reset here; the stage order keeps its Target.
	for (FZoneStage& Stage : Stages)
		for (FZoneOrder& Order : Stage.Orders)
			if (Order.Target == Target && Order.TargetValue == Value) Order.TargetValue = 0;
}

// --- Script natives -------------------------------------------------------------

static void intAEAIZoneexecSetPlayerInside(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bInside)
	P_GET(UObject*, Player)
	P_FINISH
	if (AEAIZone* Zone = NativeSelf<AEAIZone>(Self, Stack)) Zone->SetPlayerInside(bInside, Cast<AActor>(Player));
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIZoneexecSetPlayerInside, 2261)

static void intAEAIZoneexecActivate(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Arguments are read in the order in which script passes them. The alarm is then started as a
	// direct one, with bPropagated 0.
	P_GET(INT, EventType)
	P_GET(FVector, EventLocation)
	P_GET(BYTE, bForce)
	P_GET(UObject*, Instigator)
	P_FINISH
	if (AEAIZone* Zone = NativeSelf<AEAIZone>(Self, Stack)) Zone->Activate(0, EventType, EventLocation, bForce != 0, Cast<AActor>(Instigator));
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIZoneexecActivate, 2264)

FNativeSymbol GAIZoneNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AEAIZone, SetPlayerInside)
	ACTOR_NATIVE_SYMBOL(AEAIZone, Activate)
	{nullptr, nullptr},
};
