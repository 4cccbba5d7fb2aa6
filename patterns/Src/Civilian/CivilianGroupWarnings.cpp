// A civilian tells the others of its group what it has seen: a guard hears
// where the enemy is, team mates in combat are asked to come, one member a
// turn is warned where the threat is, a downed colleague is woken, and the
// group is asked whether anyone able is left on a pawn's team or stands near a point.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEvent.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "core/Script/ScriptEvents.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	// The three event codes (132, 142 and 156) are how a receiver tells these messages apart. Zero
	// must stay unused as a code, since the tests below read a zero code as no event at all.
	constexpr BYTE CivilianReportCode = 132;
	constexpr BYTE CombatCallCode = 142;
	constexpr FLOAT RegionCrowdDistance = 500.f;
	constexpr BYTE FriendWarningCode = 156;
	constexpr FLOAT WarnReach = 600.f;
	constexpr DWORD WarnTraceFlags = 0x80008;
	constexpr FLOAT NearMemberDistance = 75.f;
	// Two limits of equal size with different subjects: this one is measured to the second
	// location of a member's current event, the next one to the point a member's pattern heads
	// for.
	constexpr FLOAT BusyPointDistance = 200.f;
	constexpr FLOAT TakenPointDistance = 200.f;

	// The point a member's pattern heads for: the spot its last search chose; none for other patterns.
	FVector HeadedPoint(const AEPattern* P)
	{
		// The zero vector doubles as "no point", so a caller that must tell the two apart tests
		// IsZero first. The const_cast only serves the cast; the pattern is read, not changed.
		const ABaseCivilian* C = Cast<ABaseCivilian>(const_cast<AEPattern*>(P));
		return C ? C->Destination : FVector(0.f, 0.f, 0.f);
	}

	UBOOL IsBusyWithTimedEvent(const AEPattern* P) { return (P->PatternFlags & PTF_TimedBehaviour) && P->CurrentEvent.Code != 0; }

	// Any missing link (controller, goal list or head goal) yields NAME_None, so callers can
	// compare names without testing pointers first.
	FName HeadGoalName(const AEAIController* C)
	{
		const UEGoal* Head = C && C->GoalList ? C->GoalList->Head : nullptr;
		return Head ? Head->GoalName : FName(NAME_None);
	}

	// Handed as raw memory to the script event Revive, so its fields must match that event's
	// parameters in type and order.
	struct FReviveParms
	{
		APawn* Reviver;
	};
}

// Receiver has to be a controller, not a pawn; for anything else, or while we have no enemy,
// nothing is sent. The message carries the enemy's actual location at this moment and leaves
// Subject unset.
void ABaseCivilian::ReportEnemyTo(AActor* Receiver)
{
	AEAIController* Other = Cast<AEAIController>(Receiver);
	if (!Other || !Controller || !Controller->Enemy) return;
	// The receiver's own record is reset first, so that no field of an earlier event travels along
	// with the new one.
	Other->EventRecord = FAIEvent();
	Other->EventRecord.Code = CivilianReportCode;
	Other->EventRecord.Location = Controller->Enemy->Location;
	if (AEAIManager* Manager = Other->AIManager) Manager->SendAIEvent(Other, Other->EventRecord);
}

// Unlike ReportEnemyTo this fills the caller's own record, with the caller's pawn as Subject so
// that mates know who is asking. Each message still goes out through the mate's manager.
void ABaseCivilian::CallCombatTeam()
{
	APawn* Pawn = GetPawn();
	const AEAIPawn* Body = Cast<AEAIPawn>(Pawn);
	if (!Controller || !Body) return;
	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	for (APawn* M : Members)
	{
		const AEPattern* Other = PatternOf(M);
		const AEAIPawn* Mate = Cast<AEAIPawn>(M);
		AEAIController* Mind = Cast<AEAIController>(M->Controller);
		if (!Other || !Mate || !Mind || !(Other->PatternFlags & PTF_Combat) || Mate->TeamByte != Body->TeamByte) continue;
		// Refilled for every mate, so each send starts from the same content whatever happened to
		// the record during the one before.
		Controller->EventRecord = FAIEvent();
		Controller->EventRecord.Code = CombatCallCode;
		Controller->EventRecord.Subject = Pawn;
		if (AEAIManager* Manager = Mind->AIManager) Manager->SendAIEvent(Mind, Controller->EventRecord);
	}
}

UBOOL ABaseCivilian::HasAbleTeamMember(APawn* Of) const
{
	const AEAIPawn* Body = Cast<AEAIPawn>(Of);
	AEAIManager* Manager = GetAIManager();
	if (!Body || !Manager) return 0;
	TArray<APawn*> Members;
	Manager->GetGroupMembers(Of, Members, 0, 0);
	// Of itself is a candidate too: in an otherwise empty group the answer rests on that pawn
	// alone. Should it be listed twice, nothing changes, as the first match ends the search.
	Members.AddItem(Of);
	for (APawn* M : Members)
	{
		const AEAIPawn* Mate = Cast<AEAIPawn>(M);
		const AEAIController* Mind = M ? Cast<AEAIController>(M->Controller) : nullptr;
		// A controller that points to another pawn does not count, nor does one held by a player.
		// Of's team is the measure here, not the team of this civilian.
		if (Mate && Mind && Mind->Pawn == M && Mate->TeamByte == Body->TeamByte && !Mind->IsHeldByPlayer()) return 1;
	}
	return 0;
}

UBOOL ABaseCivilian::IsRegionClearOfGroup(INT Region) const
{
	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	for (APawn* M : Members)
	{
		const AEPattern* Other = PatternOf(M);
		// Both conditions must hold. A member 499 units away in the same region blocks it, one at
		// 500 does not, and one at 10 units in a neighbouring region does not either.
		if (Other && Other->RegionIndex == Region && (M->Location - GetPawnLocation()).Size() < RegionCrowdDistance) return 0;
	}
	return 1;
}

static void intABaseCivilianexecIsRegionClearOfGroup(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(INT, Region)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// Without a civilian the region counts as clear, the same answer an empty group gives.
	P_RESULT(UBOOL, C ? C->IsRegionClearOfGroup(Region) : 1)
}
// The number is the native's index and has to agree with the one in the script declaration;
// changing one side alone would bind script calls to the wrong function.
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsRegionClearOfGroup, 3483)

static void intABaseCivilianexecReportEnemyTo(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(AActor*, Receiver)
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->ReportEnemyTo(Receiver);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecReportEnemyTo, 1683)

static void intABaseCivilianexecCallCombatTeam(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->CallCombatTeam();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecCallCombatTeam, 1682)

static void intABaseCivilianexecHasAbleTeamMember(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, Of)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// An actor that is not a pawn becomes null in the cast, and HasAbleTeamMember answers 0 for
	// that.
	P_RESULT(UBOOL, C ? C->HasAbleTeamMember(Cast<APawn>(Of)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecHasAbleTeamMember, 2282)

void ABaseCivilian::Revive(AActor* Downed)
{
	// Only AI pawns can be woken this way, and the event runs on their controller, so a downed
	// pawn without one is left alone.
	APawn* Npc = Cast<AEAIPawn>(Downed);
	if (!Npc || !Npc->Controller || !Controller) return;
	FReviveParms Parms{Controller->Pawn};
	appProcessEvent(Npc->Controller, FName(TEXT("Revive")), &Parms);
}

UBOOL ABaseCivilian::IsPointNearGroupMember(const FVector& P) const
{
	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	for (APawn* M : Members)
	{
		// Members on the move are passed over, along with the points they head for; only those
		// standing still occupy a place.
		if (!M->Velocity.IsZero()) continue;
		const AEPattern* Other = PatternOf(M);
		const FVector Headed = Other ? HeadedPoint(Other) : FVector(0.f, 0.f, 0.f);
		// The body is compared on the ground plane, the headed point in full 3D. A member 74 units
		// away sideways and 300 above therefore counts, while a headed point 300 above P does not.
		// The IsZero test keeps "no point" from being taken for a place at the world origin.
		if ((M->Location - P).Size2D() < NearMemberDistance || (Other && !Headed.IsZero() && (Headed - P).Size() < NearMemberDistance)) return 1;
	}
	return 0;
}

UBOOL ABaseCivilian::IsNearBusyMemberPoint(const FVector& X) const
{
	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	for (APawn* M : Members)
		if (const AEPattern* Other = PatternOf(M))
			if ((Other->PatternFlags & PTF_TimedBehaviour) && (Other->CurrentEvent.SecondLocation - X).Size() < BusyPointDistance) return 1;
	return 0;
}

void ABaseCivilian::WarnNextGroupMember()
{
	AEAIManager* Manager = GetAIManager();
	APawn* Pawn = GetPawn();
	if (!Manager || !Pawn || !Controller) return;
	// The turn is asked for before the civilian's own state is looked at, so even one with nothing
	// to tell takes part in the turn-taking.
	if (!Manager->TakeTurn(Controller, Manager->FriendWarnTurns, 0)) return;
	const FAIEvent& Threat = CurrentEvent;
	// Only an alerted, leaderless civilian with timed behaviour passes on a warning, and only
	// about a player's pawn.
	if (!(PatternFlags & PTF_TimedBehaviour) || !IsAlerted() || Leader || !Threat.Subject || !Threat.Subject->IsPlayerPawn() || Threat.Code == 0) return;
	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	if (Members.Num() == 0) return;
	// The group may have shrunk since the last turn, so the index is checked before use. With
	// three members it runs 0, 1, 2, and the stored 3 then wraps to 0.
	if (FriendWarnIndex < 0 || FriendWarnIndex >= Members.Num()) FriendWarnIndex = 0;
	APawn* M = Members(FriendWarnIndex);
	// Advanced before the member is judged, so one that cannot be warned now costs a single turn
	// and does not hold up the others.
	++FriendWarnIndex;
	AEAIController* C2 = Cast<AEAIController>(M->Controller);
	const AEPattern* P2 = PatternOf(M);
	if (!C2 || !P2 || P2->Leader || IsBusyWithTimedEvent(P2) || (P2->PatternFlags & PTF_Combat) || P2->RegionIndex != RegionIndex) return;
	if (!GetHeadGoal() || (C2->StanceFlags & 0x2) || (C2->ReactionBlockC & 0x1)) return;
	// A member far from the threat is told only while we shoot or it is already looking for us.
	if ((M->Location - Threat.Location).Size2D() >= WarnReach && HeadGoalName(Controller) != FName(TEXT("ONMShoot"))
		&& HeadGoalName(C2) != FName(TEXT("IDLookSearchFriend")))
		return;
	if (Level)
	{
		FVector Eye = M->Location, Direction;
		if (AEPawn* Body = Cast<AEPawn>(M)) Body->GetViewPoint(Eye, Direction, nullptr);
		FCheckResult Hit;
		// A blocked line stops the warning unless the threat itself is what was hit. Without a
		// level there is no line to test and the warning goes out.
		if (!Level->SingleLineCheck(Hit, M, Eye, Threat.Location, WarnTraceFlags) && Hit.Actor != Threat.Subject) return;
	}
	C2->EventRecord = FAIEvent();
	C2->EventRecord.Code = FriendWarningCode;
	C2->EventRecord.Location = Threat.Location;
	C2->EventRecord.Subject = Threat.Subject;
	if (AEAIManager* Theirs = C2->AIManager) Theirs->SendAIEvent(C2, C2->EventRecord);
}

static void intABaseCivilianexecRevive(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(AActor*, Downed)
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->Revive(Downed);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecRevive, 1465)

static void intABaseCivilianexecIsPointNearGroupMember(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, P)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsPointNearGroupMember(P) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsPointNearGroupMember, 3492)

static void intABaseCivilianexecWarnFriend(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->WarnNextGroupMember();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecWarnFriend, 3475)

static void intABaseCivilianexecIsPointTakenByTeam(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, P)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// Stays 0 without a civilian or members. Once one member has claimed the point, later ones
	// cannot clear it.
	UBOOL bTaken = 0;
	if (C)
	{
		TArray<APawn*> Members;
		C->GetGroupMembers(Members, 0);
		for (APawn* M : Members)
			if (const AEPattern* Other = AEPattern::PatternOf(M))
				bTaken = bTaken || ((Other->PatternFlags & PTF_TimedBehaviour) && (HeadedPoint(Other) - P).Size() < TakenPointDistance);
	}
	P_RESULT(UBOOL, bTaken)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsPointTakenByTeam, 3476)

static void intABaseCivilianexecBroadcastEventToTeam(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FAIEvent, Event)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	const AEAIPawn* Body = C ? Cast<AEAIPawn>(C->GetPawn()) : nullptr;
	// Leaving early is fine only after P_FINISH: the arguments must have been read from the script
	// stack by then.
	if (!Body) return;
	TArray<APawn*> Members;
	C->GetGroupMembers(Members, 0);
	for (APawn* M : Members)
	{
		const AEAIPawn* Mate = Cast<AEAIPawn>(M);
		AEPattern* Other = AEPattern::PatternOf(M);
		// The event goes straight into each team mate's pattern, not through an AI manager as the
		// other messages do, with our controller named as its source.
		if (Mate && Other && M->Controller && Mate->TeamByte == Body->TeamByte) Other->EventCallBack(Event, C->Controller);
	}
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecBroadcastEventToTeam, 2285)
