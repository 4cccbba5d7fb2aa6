// Two NPCs together: a joint action one pattern starts and a group member
// waiting in the matching state completes, and revives, where the members
// waiting to revive the same target are bound to the NPC that asks.
#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"

#include <algorithm>
#include <vector>

namespace
{
	constexpr DWORD JointSightTrace = 0x80000;
	constexpr DWORD ReviveSightTrace = 0x3F;
	constexpr DWORD PostureCrouched = 0x1;
	// Of CoopFlags: the bound partner stands up for the action.
	constexpr DWORD CoopStanding = 0x4;
	// Either of these bits in a member's pattern keeps FindJointPartner from picking it.
	constexpr DWORD PickedExcluded = 0x1400;
	// One of the two bits is enough to take part.
	constexpr DWORD TakesPartInRevives = 0xC00;
	constexpr DWORD ReviveBehaviourBit = 0x1;
	constexpr DWORD CoopJoinDirect = 0x4;
	constexpr BYTE AIEVENT_CoopJoin = 188;

	INT MeshAreaOf(const AEAIController* C)
	{
		return C && C->NavMesh ? C->NavMesh->GetAreaOf(C->PawnTriangle, -1) : -1;
	}
	UBOOL SameMesh(const AEAIController* A, const AEAIController* B)
	{
		return A->NavMesh == B->NavMesh && A->NavMeshBase == B->NavMeshBase;
	}
	FVector EyeOf(const APawn* P) { return P->Location + FVector(0.f, 0.f, P->BaseEyeHeight); }
	// Traces from eye to eye. Without a level the line counts as clear.
	UBOOL LineClear(ULevel* Level, APawn* From, APawn* To, DWORD Flags)
	{
		if (!Level) return 1;
		FCheckResult Hit;
		return Level->SingleLineCheck(Hit, From, EyeOf(To), EyeOf(From), Flags, FVector(0.f, 0.f, 0.f));
	}
	// The view holds pointers to the pawn slots, so either the slot pointer or the pawn in it may
	// be null. Both cases count as unbound.
	UBOOL Bound(const FJointView& V)
	{
		return (V.Partner && *V.Partner) || (V.Leader && *V.Leader);
	}
	void Link(APawn** Slot, APawn* Pawn)
	{
		if (Slot) *Slot = Pawn;
	}
	void StandUnlessCrouched(const FJointView& V, const AEAIController* Who)
	{
		if (V.CoopFlags && !(Who->PostureFlags & PostureCrouched)) *V.CoopFlags |= CoopStanding;
	}
}

// Sorts by horizontal distance, then moves the members on the pawn's own mesh and area to the
// front. Both steps are stable, so distance still orders each part: members at 100 in another area
// and at 200 and 300 in the same one come out as 200, 300, 100.
void AEAIManager::OrderJointCandidates(APawn* Pawn, TArray<APawn*>& Out)
{
	GetGroupMembers(Pawn, Out, 0, 0);
	if (!Pawn) return;
	std::vector<APawn*> Members(Out.GetData(), Out.GetData() + Out.Num());
	std::stable_sort(Members.begin(), Members.end(), [&](APawn* A, APawn* B) {
		return (A->Location - Pawn->Location).SizeSquared2D() < (B->Location - Pawn->Location).SizeSquared2D();
	});
	const AEAIController* Own = FAIManagerGroups::ControllerOf(Pawn);
	const INT Area = MeshAreaOf(Own);
	std::stable_partition(Members.begin(), Members.end(), [&](APawn* M) {
		const AEAIController* S = FAIManagerGroups::ControllerOf(M);
		return Own && S && SameMesh(Own, S) && MeshAreaOf(S) == Area;
	});
	Out.Empty();
	for (APawn* M : Members) Out.AddItem(M);
}

// Binds C to the first suitable member, nearest in its own area first. Role 1 means that the
// member becomes C's leader, role 2 that C leads and the member is its partner. On failure Role
// keeps the value it came with.
UBOOL AEAIManager::FindJointPartner(AEAIController* C, FName Name, INT Key, INT& Role)
{
	FJointView P;
	if (!C || !C->Pawn || !C->Pattern || !C->Pattern->GetJointView(P)) return 0;
	// C must already have this action set in its pattern and be unbound, otherwise an existing
	// pair would be overwritten.
	if (P.CoopStateName != Name || Bound(P)) return 0;
	const UBOOL bLeads = (C->Pattern->GetPatternFlags() & GPF_LeadsJoint) != 0;
	const INT Area = MeshAreaOf(C);
	const FNpcKnowledge* Known = C->Knowledge();
	TArray<APawn*> Candidates;
	OrderJointCandidates(C->Pawn, Candidates);
	for (APawn* M : Candidates)
	{
		AEAIController* S = FAIManagerGroups::ControllerOf(M);
		FJointView Q;
		if (!S || S == C || !Groups().IsAble(S->Pawn) || !S->Pattern || !S->Pattern->GetJointView(Q)) continue;
		if (Bound(Q) || Q.HandoverLeader || Q.HandoverPartner) continue;
		// A member of another team is still accepted if it shares C's region, or if C has
		// GPF_LeadsJoint.
		if (!bLeads && Groups().TeamOf(M) != Groups().TeamOf(C->Pawn) && Q.RegionIndex != P.RegionIndex) continue;
		if (!SameMesh(C, S) || (S->Pattern->GetPatternFlags() & PickedExcluded)) continue;
		// A member C knows as an actor is one it has as an opponent.
		if (Known && Known->FindKnownActor(M) != INDEX_NONE) continue;
		const INT OtherArea = MeshAreaOf(S);
		// This member already waits in its own joint state, so the key must match and no line of
		// sight is asked for. The key plays no part for the idle members below.
		if (S->Pattern->IsInPatternState(Q.CoopStateName))
		{
			if (Q.CoopKey != Key || OtherArea != Area) continue;
			Link(P.Leader, M);
			Link(Q.Partner, C->Pawn);
			StandUnlessCrouched(Q, S);
			Role = 1;
			return 1;
		}
		static const FName Default(TEXT("s_Default"), NameAddPermanent);
		if (!S->Pattern->IsInPatternState(Default) || OtherArea != Area) continue;
		// Sight is needed only when C will lead.
		if (!bLeads && !LineClear(Level, C->Pawn, M, JointSightTrace)) continue;
		if (bLeads)
		{
			Link(P.Leader, M);
			Link(Q.Partner, C->Pawn);
			StandUnlessCrouched(Q, S);
			Role = 1;
		}
		else
		{
			Link(P.Partner, M);
			Link(Q.Leader, C->Pawn);
			StandUnlessCrouched(P, C);
			Role = 2;
		}
		return 1;
	}
	return 0;
}

// Binds C to members that wait in s_Revive for the same target, in the same region and on the same
// mesh, with a clear line between them.
void AEAIManager::PairForRevive(AEAIController* C)
{
	FJointView P;
	if (!C || !C->Pawn || !C->Pattern || !(C->Pattern->GetPatternFlags() & TakesPartInRevives) || !C->Pattern->GetJointView(P)) return;
	static const FName Revive(TEXT("s_Revive"), NameAddPermanent);
	TArray<APawn*> Members;
	GetGroupMembers(C->Pawn, Members, 0, 0);
	for (APawn* M : Members)
	{
		AEAIController* S = FAIManagerGroups::ControllerOf(M);
		FJointView Q;
		if (!S || !S->Pawn || S->Pawn->Health <= 0 || !S->Pattern || !S->Pattern->GetJointView(Q)) continue;
		// Bound(P) is tested again for each member because the loop goes on after a match. Only
		// the member's partner slot is linked here, so several can be bound to C as long as C's
		// own slots stay empty.
		if (!(S->Pattern->GetPatternFlags() & TakesPartInRevives) || Bound(P) || Bound(Q)) continue;
		if (!Q.Target || Q.Target != P.Target || Q.RegionIndex != P.RegionIndex || !SameMesh(C, S)) continue;
		if (!LineClear(Level, C->Pawn, S->Pawn, ReviveSightTrace) || !S->Pattern->IsInPatternState(Revive)) continue;
		if (P.BehaviourFlags) *P.BehaviourFlags |= ReviveBehaviourBit;
		static const FName Continue(TEXT("ContinueBehavior"), NameAddPermanent);
		S->Pattern->TakeOverBehaviour(*C->Pattern, Continue);
		Link(Q.Partner, C->Pawn);
		// C hears of the match through this event, which names the waiting member as the other
		// pawn.
		FAIEvent Join;
		Join.Code = AIEVENT_CoopJoin;
		Join.Other = S->Pawn;
		Join.EventFlags |= CoopJoinDirect;
		SendAIEvent(C, Join);
	}
}

static void intAEAIManagerexecPairForRevive(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// An object of another class becomes null in the cast below, and PairForRevive returns at once
	// on null.
	P_GET(UObject*, Controller)
	P_FINISH
	if (AEAIManager* M = Cast<AEAIManager>(Self ? Self : Stack.Object)) M->PairForRevive(Cast<AEAIController>(Controller));
}
IMPLEMENT_NATIVE_FUNCTION(intAEAIManagerexecPairForRevive, 1815)
