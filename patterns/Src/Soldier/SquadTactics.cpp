// What a soldier asks about its team: whether flanking is worth it, whether
// a mate holds its place or fires, whether anyone is aware of the enemy and
// whether the team fights; the call to the team and the points script keeps. A team is the group's pawns of one team byte; the
// squad mates are those of them taking part in squad work.
#include "patterns/Soldier/BaseSoldier.h"
#include "patterns/Soldier/SquadMembers.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "game/Pawns/EAIPawn.h"

#include <cstring>

namespace
{
	// Compared with a strict greater-than: a mate that has held for exactly 2 seconds does not
	// count yet.
	constexpr FLOAT MateHoldingSeconds = 2.f;
	constexpr FLOAT UnderFireSeconds = 1.5f;
	// To the mate called in, Subject the caller; to the team's fighters, Subject the enemy they cannot reach.
	constexpr BYTE ReinforcementCall = 139;
	constexpr BYTE EnemyOffMeshCall = 142;
	constexpr FLOAT PressingDistance = 500.f;
	constexpr FLOAT CloseDistance = 250.f;
	constexpr FLOAT JustSensedSeconds = 0.2f;
	// Cosine of 60 degrees: movement within that angle of the line to the pawn counts as coming at
	// it.
	constexpr FLOAT ComingAtCosine = 0.5f;
	constexpr BYTE RootMotionPhysics = 7;

	const FName& FireStateName()
	{
		static const FName Name(TEXT("s_Fire"), NameAddPermanent);
		return Name;
	}

	using soldiersquad::MindOf;
	using soldiersquad::SameTeam;

	// The member's record of its own enemy; none when its index is not one of its records.
	const FKnownActor* OwnEnemyRecord(APawn* Pawn)
	{
		// A pawn without a mind, a mind without knowledge and an index outside the records all end
		// in null, so callers test one pointer. The record lies inside the KnownActors array, so
		// don't keep the pointer across anything that may add or remove records.
		AEAIController* C = MindOf(Pawn);
		const FNpcKnowledge* K = C ? C->Knowledge() : nullptr;
		if (!K || K->EnemyIndex < 0 || K->EnemyIndex >= K->KnownActors.Num()) return nullptr;
		return &K->KnownActors(K->EnemyIndex);
	}

	UBOOL IsAwareOfOwnEnemy(APawn* Pawn)
	{
		// Having no record of an enemy counts as unaware.
		const FKnownActor* R = OwnEnemyRecord(Pawn);
		return R && R->Awareness > AWARE_None;
	}

	// The group's members of Pawn (only the squad mates when bSquad), and Pawn itself when bWithSelf.
	void MembersOf(ABaseSoldier& S, APawn* Pawn, UBOOL bSquad, UBOOL bWithSelf, TArray<APawn*>& Out)
	{
		// Emptied first, so without a manager the list holds at most Pawn itself, never leftovers
		// from an earlier use.
		Out.Empty();
		if (AEAIManager* M = S.GetAIManager()) M->GetGroupMembers(Pawn, Out, 0, bSquad);
		if (bWithSelf && Pawn) Out.AddItem(Pawn);
	}
}

// Flanking needs a majority: the soldier and its mates on the same enemy must outnumber the mates
// on other targets. With two mates on this enemy and one elsewhere, Same is 3 and Others 1, so the
// check goes on; with one mate on it and two elsewhere it is 2 against 2 and the answer is no.
UBOOL ABaseSoldier::ShouldFlank(AActor* Other)
{
	APawn* Pawn = GetPawn();
	APawn* Enemy = Controller ? Controller->Enemy : nullptr;
	if (!Pawn || !Enemy) return 0;
	const FLOAT Distance = (Pawn->Location - Enemy->Location).Size();
	// Same starts at 1 because the list leaves this soldier out.
	INT Same = 1, Others = 0;
	UBOOL bNearest = 1;
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 1, 0, Members);
	for (APawn* M : Members)
	{
		AEAIController* C = MindOf(M);
		// Mates that are dead, on another team, or without a mind or pattern weigh on neither side
		// of the count.
		if (!C || !PatternOf(M) || M->Health <= 0 || !SameTeam(M, Pawn)) continue;
		// A mate with no enemy at all also lands here and counts against flanking.
		if (C->Enemy != Enemy)
		{
			++Others;
			continue;
		}
		++Same;
		// Strictly nearer: a mate at the same distance leaves this soldier the nearest.
		if ((M->Location - Enemy->Location).Size() < Distance) bNearest = 0;
	}
	// The second test is for a soldier with no mates to count, where 1 against 0 would pass the
	// first.
	if (Same <= Others || Same <= 1) return 0;
	const FKnownActor* Record = OwnEnemyRecord(Pawn);
	// The soldier nearest to the enemy stays in front while the enemy's last known place is in its
	// sight; the others may go round.
	if (bNearest && Record && Record->Has(KF_LastKnownInSight)) return 0;
	// Asked about the very actor in its enemy record, the soldier says no. Without a record the
	// left side is null, so a non-null Other gets a yes.
	return (Record ? Record->Actor : nullptr) != Other;
}

UBOOL ABaseSoldier::IsMateHolding()
{
	// Either flag on the soldier's own pattern settles the answer before a mate is looked at.
	if (PatternFlags & (PTF_TeamAlert | PTF_TeamCover)) return 0;
	APawn* Pawn = GetPawn();
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 1, 0, Members);
	for (APawn* M : Members)
	{
		// The cast drops mates whose pattern is not a soldier's, as HoldTime belongs to the
		// soldier class.
		const ABaseSoldier* Mate = Cast<ABaseSoldier>(PatternOf(M));
		if (Mate && SameTeam(M, Pawn) && (Mate->PatternFlags & PTF_GroupWork) && Mate->HoldTime > MateHoldingSeconds) return 1;
	}
	return 0;
}

// Looks through the whole group, not just the squad mates. The fire state alone is not enough: the
// mate must also be aware of its own enemy.
UBOOL ABaseSoldier::IsMateFiring()
{
	APawn* Pawn = GetPawn();
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 0, 0, Members);
	for (APawn* M : Members)
	{
		const AEPattern* Mate = PatternOf(M);
		if (Mate && SameTeam(M, Pawn) && Mate->IsInState(FireStateName()) && IsAwareOfOwnEnemy(M)) return 1;
	}
	return 0;
}

// The soldier itself is in the list, so its own awareness is enough for a yes.
UBOOL ABaseSoldier::IsAnyoneAware()
{
	APawn* Pawn = GetPawn();
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 0, 1, Members);
	for (APawn* M : Members)
		if (SameTeam(M, Pawn) && IsAwareOfOwnEnemy(M)) return 1;
	return 0;
}

// Not the reverse of IsAnyoneAware: this one asks only squad mates and leaves the soldier out.
// When the soldier is aware and its mates are not, both answer yes.
UBOOL ABaseSoldier::IsTeamUnaware()
{
	APawn* Pawn = GetPawn();
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 1, 0, Members);
	// Keeps a soldier without team mates from reporting an unaware team: an empty list answers no.
	UBOOL bAnyMate = 0;
	for (APawn* M : Members)
	{
		if (!SameTeam(M, Pawn)) continue;
		if (IsAwareOfOwnEnemy(M)) return 0;
		bAnyMate = 1;
	}
	return bAnyMate;
}

// Asks about the team of the pawn passed in, which need not be this soldier's own. That pawn is in
// the list too, so its own combat flag is enough.
UBOOL ABaseSoldier::IsTeamInCombat(APawn* Pawn)
{
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 1, 1, Members);
	for (APawn* M : Members)
	{
		const AEPattern* Mate = PatternOf(M);
		if (Mate && SameTeam(M, Pawn) && (Mate->PatternFlags & PTF_Combat)) return 1;
	}
	return 0;
}

namespace
{
	// Script notes times in the spare words of a record; bits of a float.
	FLOAT ScriptTimeWord(const FKnownActor& Record, INT Word)
	{
		// The bytes are copied, not converted: the float 1.0 is stored as the whole number
		// 1065353216, and a plain conversion would give that huge value as the time. Copying also
		// avoids reading the word through a pointer of another type.
		FLOAT Time;
		static_assert(sizeof(Time) == sizeof(Record.Reserved[0]));
		std::memcpy(&Time, &Record.Reserved[Word], sizeof(Time));
		return Time;
	}

	// Whether Pawn's mind, fighting, is pressed: hit at lately, or its nearest
	// known actor close and coming at it, or closer still and just sensed.
	UBOOL IsPressed(AEAIController& Mind, APawn& Pawn, FLOAT Now, UBOOL bCheckSecond)
	{
		// The recent hits are looked for in every record while the nearest one is being found, so
		// a hit noted on a far actor still counts. At time 100 a mark of 98.7 is recent, while
		// 98.5 is just too old.
		const FNpcKnowledge* K = Mind.Knowledge();
		if (!K) return 0;
		const FKnownActor* Nearest = nullptr;
		FLOAT NearestDistance = 0.f;
		for (const FKnownActor& R : K->KnownActors)
		{
			if (ScriptTimeWord(R, 0) > Now - UnderFireSeconds) return 1;
			if (bCheckSecond && ScriptTimeWord(R, 2) > Now - UnderFireSeconds) return 1;
			// Measured to where the actor was last known to be, not to where it is now.
			const FLOAT D = (R.LastKnownLocation - Pawn.Location).Size();
			if (!Nearest || D < NearestDistance)
			{
				Nearest = &R;
				NearestDistance = D;
			}
		}
		// When the nearest record has no actor the answer is no; the next nearest is not tried.
		AActor* Near = Nearest ? Nearest->Actor : nullptr;
		if (!Near) return 0;
		const FKnownActor* Own = K->EnemyIndex >= 0 && K->EnemyIndex < K->KnownActors.Num() ? &K->KnownActors(K->EnemyIndex) : nullptr;
		// The sight flag is read from the record of the mind's enemy, while the distance and the
		// movement are those of the nearest actor, which may be a different one.
		if (NearestDistance < PressingDistance && Own && Own->Has(KF_LastKnownInSight) && !Near->Velocity.IsZero()
			&& Near->Physics != RootMotionPhysics)
		{
			// Both vectors have unit length, so the dot product is the cosine between them:
			// running straight at the pawn gives 1, at 45 degrees about 0.71, and sideways 0,
			// which fails.
			const FVector ToPawn = (Pawn.Location - Near->Location).SafeNormal();
			if ((Near->Velocity.SafeNormal() | ToPawn) > ComingAtCosine) return 1;
		}
		// At this range the way the actor moves does not matter, only that it was sensed within
		// the last 0.2 seconds.
		return NearestDistance < CloseDistance && Nearest->LastSensedTime > Now - JustSensedSeconds;
	}
}

// Either the soldier alone or its squad mates without it: a call with bOnlySelf off says nothing
// about the soldier's own state.
UBOOL ABaseSoldier::IsTeamUnderFire(UBOOL bOnlySelf, UBOOL bCheckSecond)
{
	static const FName Fire(TEXT("s_fire"), NameAddPermanent);
	static const FName TakeCoverB(TEXT("s_TakeCoverB"), NameAddPermanent);
	APawn* Pawn = GetPawn();
	if (!Pawn) return 0;
	TArray<APawn*> List;
	if (bOnlySelf) List.AddItem(Pawn);
	else MembersOf(*this, Pawn, 1, 0, List);
	// Read once, so all pawns in the list are judged against the same moment.
	const FLOAT Now = GetTime();
	for (APawn* P : List)
	{
		AEAIController* C = MindOf(P);
		// S is set only when C is, which is what allows C to be dereferenced further down after
		// testing S alone.
		const ABaseSoldier* S = C ? Cast<ABaseSoldier>(PatternOf(P)) : nullptr;
		// The soldier's own pawn goes through the same filter, so without the group work flag it
		// answers no even for itself.
		if (!S || P->Health <= 0 || !(S->PatternFlags & PTF_GroupWork) || !SameTeam(P, Pawn)) continue;
		const UBOOL bHoldingCover = (S->SoldierFlags & (SDF_UnderFireA | SDF_UnderFireB)) || (S->PatternFlags & PTF_EngagedInCover);
		// Firing qualifies by itself; the cover state qualifies only together with one of the
		// flags gathered above.
		if (!S->IsInState(Fire) && !(S->IsInState(TakeCoverB) && bHoldingCover)) continue;
		if (IsPressed(*C, *P, Now, bCheckSecond)) return 1;
	}
	// The script-kept time of a player pawn of the group would count last; a
	// group's members are NPCs with patterns, so none is a player's.
	return 0;
}

UBOOL ABaseSoldier::IsGroupFree()
{
	APawn* Pawn = GetPawn();
	const AEAIPawn* Body = Cast<AEAIPawn>(Pawn);
	const AEPattern* Group = Body ? Cast<AEPattern>(Body->GroupObject) : nullptr;
	// The group object is itself a pattern; it must be active and must list this pawn, or the
	// soldier does not count as being in a group.
	if (!Group || !Group->IsActiveGroup() || !Group->GroupPawns.ContainsItem(Pawn)) return 0;
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 0, 0, Members);
	// One other member with the flag is enough for a no. Members without a pattern don't block,
	// and the soldier's own flag is not looked at.
	for (APawn* M : Members)
		if (const AEPattern* Mate = PatternOf(M); Mate && (Mate->PatternFlags & PTF_StopClears)) return 0;
	return 1;
}

UBOOL ABaseSoldier::GetPathLengthGap(AActor* Other, FLOAT& Gap)
{
	static const FName TakeCoverB(TEXT("s_TakeCoverB"), NameAddPermanent);
	// Written before the first exit, so a failed call leaves 0 in Gap.
	Gap = 0.f;
	APawn* OtherPawn = Cast<APawn>(Other);
	AEAIController* Mind = MindOf(OtherPawn);
	const FKnownActor* Record = OwnEnemyRecord(GetPawn());
	if (!Mind || !Record) return 0;
	const FVector To = Record->LastKnownLocation;
	// The straight line stands in for the length when the other pawn has no mesh or no path
	// triangles.
	FLOAT Length = (To - OtherPawn->Location).Size();
	if (Mind->NavMesh && Mind->Host && Mind->Host->Mover.PathTriangles.Num())
	{
		TArray<FVector> Points;
		// Only the returned length is used; Points is there because the call fills it.
		Length = Mind->NavMesh->SmoothPath(OtherPawn->Location, To, Mind->Host->Mover.PathTriangles, Points);
	}
	// The sign turns with the soldier's state. With 900 for the other pawn and 600 for this
	// soldier, Gap is normally 300, but -300 while the soldier is engaged in the cover state.
	Gap = ((PatternFlags & PTF_EngagedInCover) && IsInState(TakeCoverB)) ? Controller->EnemyPathLength - Length
																		  : Length - Controller->EnemyPathLength;
	return 1;
}

void ABaseSoldier::CallTeamToEnemy()
{
	APawn* Pawn = GetPawn();
	AEAIManager* Manager = GetAIManager();
	if (!Pawn || !Manager || !Controller) return;
	TArray<APawn*> Members;
	MembersOf(*this, Pawn, 1, 0, Members);
	for (APawn* M : Members)
	{
		AEAIController* Mind = MindOf(M);
		// Only mates already on the caller's enemy are called; the event changes nobody's target
		// here.
		if (!Mind || !SameTeam(M, Pawn) || Mind->Enemy != Controller->Enemy) continue;
		FAIEvent Call;
		Call.Code = AIEVENT_Code141;
		Call.Subject = Pawn;
		Manager->SendAIEvent(Mind, Call);
	}
}

// Sends one of two calls: the member farthest from the enemy among those whose enemy is on the
// mesh is called in, or, when there is none, the fighters are told that the enemy is off it.
void ABaseSoldier::CallReinforcement(UBOOL bAskTeam)
{
	APawn* Pawn = GetPawn();
	AEAIManager* Manager = GetAIManager();
	APawn* Enemy = Controller ? Controller->Enemy : nullptr;
	// Read as written, an enemy carrying the pawn flag would stop the call,
	// and the enemy is always a player's pawn: the call would never go out.
	// Help is asked against a pawn that nobody holds yet.
	if (!Pawn || !Manager || !Enemy || !Enemy->HasFlag2(AF2_IsPawn) || Manager->GetNearestAttacker(Enemy)) return;
	// Covering squad mates are reason enough whatever bAskTeam says; with it set, having any team
	// mates will do as well.
	if (!((bAskTeam && !HasNoTeamMates()) || AreSquadMatesCovering())) return;
	const FKnownActor* Record = OwnEnemyRecord(Pawn);
	// The recorded place is preferred, so distances follow what the soldier knows; the real place
	// serves only when there is no record.
	const FVector EnemyAt = Record ? Record->LastKnownLocation : Enemy->Location;
	TArray<APawn*> Members;
	// The caller is in the list and can turn out to be the farthest, in which case it gets its own
	// call.
	MembersOf(*this, Pawn, 1, 1, Members);
	APawn* Farthest = nullptr;
	// Below any real distance, so a member standing right at the spot can still be picked.
	FLOAT FarthestDistance = -1.f;
	INT OffMesh = 0;
	for (APawn* M : Members)
	{
		AEAIController* Mind = MindOf(M);
		if (!Mind || !PatternOf(M) || M->Health <= 0 || !SameTeam(M, Pawn)) continue;
		UBOOL bOffMesh = 0;
		// Three outcomes: on the mesh, off it, or neither when bOffMesh stays 0; the last is
		// counted nowhere.
		if (IsEnemyOnMesh(Mind, bOffMesh))
		{
			const FLOAT Distance = (M->Location - EnemyAt).Size();
			if (Distance > FarthestDistance)
			{
				Farthest = M;
				FarthestDistance = Distance;
			}
		}
		else if (bOffMesh)
			++OffMesh;
	}
	FAIEvent Call;
	// One reachable member outweighs any number that are off the mesh. With members at 400 and 900
	// on it and a third off it, only the one at 900 is called.
	if (Farthest)
	{
		Call.Code = ReinforcementCall;
		Call.Subject = Pawn;
		Manager->SendAIEvent(MindOf(Farthest), Call);
		return;
	}
	if (OffMesh == 0) return;
	Call.Code = EnemyOffMeshCall;
	Call.Subject = Enemy;
	for (APawn* M : Members)
	{
		const AEPattern* Mate = PatternOf(M);
		if (Mate && (Mate->PatternFlags & PTF_Combat) && SameTeam(M, Pawn)) Manager->SendAIEvent(MindOf(M), Call);
	}
}

void ABaseSoldier::AddScriptPoint(INT Tag, const FVector& Point)
{
	FScriptPoint P;
	P.Tag = Tag;
	// The tag is copied as it stands now, so changing ScriptPointTag later leaves the stored
	// points as they were.
	P.Owner = ScriptPointTag;
	P.Point = Point;
	// Appended without looking for an equal Tag, so repeated calls keep every point, in call
	// order.
	ScriptPoints.AddItem(P);
}

static void intABaseSoldierexecShouldFlank(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Arguments come off the script's code in declared order, so these reads must match the
	// script's parameter list and come before P_FINISH.
	P_GET(UObject*, Other)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->ShouldFlank(Cast<AActor>(Other)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecShouldFlank, 2103)

static void intABaseSoldierexecIsMateHolding(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->IsMateHolding() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsMateHolding, 2109)

static void intABaseSoldierexecIsMateFiring(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->IsMateFiring() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsMateFiring, 1595)

static void intABaseSoldierexecIsAnyoneAware(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->IsAnyoneAware() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsAnyoneAware, 1504)

static void intABaseSoldierexecIsTeamUnaware(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->IsTeamUnaware() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsTeamUnaware, 1684)

static void intABaseSoldierexecIsTeamInCombat(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Pawn)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// An object that is not a pawn becomes null in the cast.
	P_RESULT(UBOOL, S ? S->IsTeamInCombat(Cast<APawn>(Pawn)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsTeamInCombat, 1522)

static void intABaseSoldierexecCallTeamToEnemy(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack)) S->CallTeamToEnemy();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCallTeamToEnemy, 1673)

static void intABaseSoldierexecAddScriptPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Tag)
	P_GET(FVector, Point)
	P_FINISH
	if (ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack)) S->AddScriptPoint(Tag, Point);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecAddScriptPoint, 1571)

static void intABaseSoldierexecGetPathLengthGap(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Other)
	P_GET_REF(FLOAT, Gap)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	// Without a soldier the method does not run, so its clearing of Gap does not happen either.
	P_RESULT(UBOOL, S ? S->GetPathLengthGap(Cast<AActor>(Other), Gap) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecGetPathLengthGap, 1519)

static void intABaseSoldierexecIsTeamUnderFire(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UBOOL, bOnlySelf)
	P_GET(UBOOL, bCheckSecond)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->IsTeamUnderFire(bOnlySelf, bCheckSecond) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsTeamUnderFire, 1592)

static void intABaseSoldierexecIsGroupFree(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->IsGroupFree() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecIsGroupFree, 2108)

static void intABaseSoldierexecCallReinforcement(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bAskTeam)
	P_FINISH
	if (ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack)) S->CallReinforcement(bAskTeam);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecCallReinforcement, 1598)
