// Two NPCs trade bodies (a swap of places that plays as one step): each mind
// takes the other's pawn, and whatever pointed at a pawn or a mind through
// the patterns follows, so groups and pairs stay as they were in the world.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Events/AIEventPattern.h"

#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

#include <utility>

namespace
{
	// A partner or leader the swap would re-point must itself be an NPC with a pattern.
	UBOOL PairedPawnHasPattern(APawn* Paired)
	{
		if (!Paired) return 1;
		const AEAIController* Mind = Cast<AEAIController>(Paired->Controller);
		return Mind && Mind->Pattern;
	}

	UBOOL PairsHavePatterns(FAIEventPattern& Pattern)
	{
		FJointView View;
		if (!Pattern.GetJointView(View)) return 1;
		return PairedPawnHasPattern(View.Partner ? *View.Partner : nullptr) && PairedPawnHasPattern(View.Leader ? *View.Leader : nullptr);
	}

	void Exchange(APawn*& Ref, APawn* A, APawn* B)
	{
		if (Ref == A) Ref = B;
		else if (Ref == B) Ref = A;
	}

	// The link to the first goal of default priority in a goal list; none when there is none.
	UEGoal** FirstDefaultLink(UEGoalList* List)
	{
		if (!List) return nullptr;
		// Bounded: a goal chain relinked into a loop must not hang the swap.
		INT Budget = 4096;
		for (UEGoal** Link = &List->Head; *Link && Budget-- > 0; Link = &(*Link)->NextGoal)
			if ((*Link)->Priority == 0) return Link;
		return nullptr;
	}

	void ExchangeDefaultGoals(UEGoalList* ListA, UEGoalList* ListB)
	{
		UEGoal** A = FirstDefaultLink(ListA);
		UEGoal** B = FirstDefaultLink(ListB);
		if (!A || !B) return;
		UEGoal* GoalA = *A;
		UEGoal* GoalB = *B;
		std::swap(GoalA->NextGoal, GoalB->NextGoal);
		*A = GoalB;
		*B = GoalA;
	}
}

UBOOL AEAIController::SwapPawns(AEAIController* Other)
{
	if (!Other || Other == this || !EPawn || !Other->EPawn) return 0;
	if (IsTransitioning() || Other->IsTransitioning()) return 0;
	if (!Pattern || !Other->Pattern || IsHeldByPlayer() || Other->IsHeldByPlayer()) return 0;
	if (!PairsHavePatterns(*Pattern) || !PairsHavePatterns(*Other->Pattern)) return 0;

	AEAIPawn* Mine = EPawn;
	AEAIPawn* Theirs = Other->EPawn;
	Pawn = EPawn = Theirs;
	Other->Pawn = Other->EPawn = Mine;
	Theirs->Controller = this;
	Mine->Controller = Other;
	Theirs->SetAIController(this, this);
	Mine->SetAIController(Other, Other);
	if (Mine->Owner == this) Mine->Owner = Other;
	else if (Mine->Owner == Other) Mine->Owner = this;
	if (Theirs->Owner == Other) Theirs->Owner = this;
	else if (Theirs->Owner == this) Theirs->Owner = Other;

	// Every pattern of the level: the minds it lists and the pawns it pairs with.
	TArray<FAIEventPattern*> Patterns;
	Patterns.AddUniqueItem(Pattern);
	Patterns.AddUniqueItem(Other->Pattern);
	if (Level)
		for (AActor* A : Level->Actors)
			if (FAIEventPattern* P = dynamic_cast<FAIEventPattern*>(A); P && !A->IsPendingDestroy()) Patterns.AddUniqueItem(P);
	for (FAIEventPattern* P : Patterns)
	{
		P->SwapMembers(this, Other);
		FJointView View;
		if (!P->GetJointView(View)) continue;
		if (View.Partner) Exchange(*View.Partner, Mine, Theirs);
		if (View.Leader) Exchange(*View.Leader, Mine, Theirs);
	}

	// What the minds knew of their old bodies goes with them: the walk is made again for the new one.
	delete Host;
	Host = nullptr;
	delete Other->Host;
	Other->Host = nullptr;
	std::swap(NavMesh, Other->NavMesh);
	std::swap(NavMeshBase, Other->NavMeshBase);
	std::swap(PawnTriangle, Other->PawnTriangle);
	const DWORD StanceBit = 0x1;
	const DWORD MyStance = StanceFlags & StanceBit;
	StanceFlags = (StanceFlags & ~StanceBit) | (Other->StanceFlags & StanceBit);
	Other->StanceFlags = (Other->StanceFlags & ~StanceBit) | MyStance;
	ExchangeDefaultGoals(GoalList, Other->GoalList);

	static const FName PostSwitch(TEXT("PostSwitchTransition"), NameAddPermanent);
	if (AActor* Code = dynamic_cast<AActor*>(Pattern)) Code->RaiseEvent(PostSwitch);
	if (AActor* Code = dynamic_cast<AActor*>(Other->Pattern); Code && Other->Pattern != Pattern) Code->RaiseEvent(PostSwitch);
	return 1;
}
