// The hooks through which game events reach the mind of an NPC: an event the
// game raises near it, a record the manager hands on, and where its current
// goal lies. A body without a mind, or whose mind is shut to events, takes none.
#include "game/Pawns/EPawn.h"
#include "game/Pawns/NpcControllerLink.h"
#include "game/Pawns/PawnReaction.h"

#include "engine/Level/ActorFlags.h"

INT AEPawn::SendAIEvent(AActor* Subject, const FVector& Where, AActor* Other, UBOOL bRefreshOnly, UBOOL bAlert)
{
	FNpcControllerLink* Link = Controller ? GetNpcLink() : nullptr;
	if (!Link || !Link->HasPattern() || Link->BlocksEvents()) return 0;
	const UBOOL bBusy = (Link->GetPatternFlags() & NPF_Busy) != 0;
	if (bRefreshOnly)
	{
		// A busy pattern still keeps track of who is about.
		if (bBusy && Other) Link->RefreshKnownActor(Other);
		return 1;
	}
	if (bBusy) return 0;
	if (bAlert)
	{
		Link->DeliverEventCode(NBE_Alarmed);
		return 1;
	}
	if (Other && Other->HasFlag2(AF2_IsPlayerPawn)) Link->RefreshKnownActor(Other);
	FNpcEventRecord Record;
	Record.Code = NBE_Stimulus;
	Record.Location = Where;
	Record.Subject = Subject;
	Record.Other = Other;
	Link->DeliverEvent(Record);
	return 1;
}

void AEPawn::NotifyAIManager(const FNpcEventRecord& Record)
{
	if (!HasAIFlag()) return;
	if (FNpcControllerLink* Link = Controller ? GetNpcLink() : nullptr) Link->DeliverEvent(Record);
}

FVector AEPawn::GetGoalLocation()
{
	FVector Where(0, 0, 0);
	FNpcControllerLink* Link = HasAIFlag() && Controller ? GetNpcLink() : nullptr;
	if (Link && Link->GetGoalLocation(Where)) return Where;
	return FVector(0, 0, 0);
}

void AEPawn::ReactToEvent(const FPawnReaction& R)
{
	if (HasPlayerFlag() || !Controller) return;
	FNpcControllerLink* Mind = GetNpcLink();
	if (R.NavActor && !(Mind && Mind->NavMeshBelongsTo(R.NavActor))) ReactionNavActor = R.NavActor;
	if (R.NavTarget && !(Mind && Mind->IsNavTarget(R.NavTarget))) ReactionNavTarget = R.NavTarget;
	FReactionGoal Goal;
	Goal.Kind = R.Kind;
	Goal.Actor = R.Actor;
	Goal.IntA = R.IntA;
	Goal.ClassByte = R.ClassByte;
	Goal.Location = R.LocatedActor ? R.LocatedActor->Location : FVector(0.f, 0.f, 0.f);
	Goal.IntB = R.IntB;
	DropAttachedTools(0);
	if (Mind) Mind->TakeReactionGoal(Goal);
	// A body culled out of sight is put where the reaction wants it, as though it had walked there.
	if (!(R.Flags & PRF_PlaceCulled) || !IsCulled() || !R.Actor) return;
	CullFlags &= ~static_cast<DWORD>(PCF_NotCountedCulled);
	if (Mind) Mind->PurgeGoals();
	SetLocation(R.Actor->Location);
	if (Mind && Mind->PlaceOnNavMesh(ReactionNavActor, ReactionNavTarget)) ReactionNavActor = nullptr;
	if (Mind) Mind->CalmPattern();
}
