// The friend of its group a civilian goes to join: one awake and standing,
// on the civilian's mesh and near enough, the best of them by team, reach,
// whether the player saw him lately, and distance.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	constexpr FLOAT JoinReach = 1500.f;

	// Asks with that controller's own mesh and base name, so the same point can be on one NPC's
	// mesh and off another's.
	UBOOL IsOnMeshOf(const AEAIController* C, const FVector& P)
	{
		if (!C || !C->NavMesh) return 0;
		INT Triangle = -1;
		FVector Dropped;
		return C->NavMesh->FindTriangle(C->GetNavMeshBaseName(), P, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL) && Triangle >= 0;
	}

	// Never 0, so a mate who passes the filters always beats the starting score of 0.
	INT DistanceScore(FLOAT Distance)
	{
		if (Distance < 500.f) return 4;
		return Distance < 1000.f ? 2 : 1;
	}
}

// The weights rank the criteria strictly, as each outweighs all lesser ones together. A team mate
// out of reach at 1200 scores 32 + 1 = 33 and beats a reachable, recently seen outsider at 300
// with 16 + 8 + 4 = 28. On a tie the earlier member stays.
UBOOL ABaseCivilian::FindFriendToJoin(APawn*& Friend, const FVector& P)
{
	static const FName Unconscious(TEXT("s_Unconscious"));
	static const FName Dead(TEXT("s_Dead"));
	const AEAIPawn* Pawn = Cast<AEAIPawn>(GetPawn());
	if (!Controller || !Pawn) return 0;
	TArray<APawn*> Members;
	GetGroupMembers(Members, 1);
	AEAIPawn* Best = nullptr;
	INT BestScore = 0;
	for (APawn* M : Members)
	{
		AEAIPawn* Mate = Cast<AEAIPawn>(M);
		AEAIController* Theirs = Mate ? Cast<AEAIController>(Mate->Controller) : nullptr;
		if (!Theirs || Mate->ActiveCount <= 0 || Theirs->IsInState(Unconscious) || Theirs->IsInState(Dead)) continue;
		// Two different questions: the mate must stand on this civilian's mesh, and P must lie on
		// the mate's.
		if (!IsOnMeshOf(Controller, Mate->Location) || !IsOnMeshOf(Theirs, P)) continue;
		const FLOAT Distance = (Mate->Location - Pawn->Location).Size();
		if (Distance >= JoinReach) continue;
		const INT Score = (Mate->TeamByte == Pawn->TeamByte ? 32 : 0) + (IsActorReachable(Mate) ? 16 : 0) +
			(Theirs->WasPawnRenderedRecently() ? 8 : 0) + DistanceScore(Distance);
		if (Score > BestScore)
		{
			Best = Mate;
			BestScore = Score;
		}
	}
	if (!Best) return 0;
	Friend = Best;
	// Success also marks the chosen friend's controller, so this is not a pure query.
	Cast<AEAIController>(Best->Controller)->FriendFlags |= 0x1;
	return 1;
}

// --- Script natives -----------------------------------------------------------------------

static void intABaseCivilianexecFindFriendToJoin(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(AActor*, Friend)
	P_GET(FVector, P)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// The script's variable is an actor reference and the search wants a pawn one, so a local
	// takes the result and is copied over only on success.
	APawn* Found = nullptr;
	const UBOOL bFound = C && C->FindFriendToJoin(Found, P);
	if (bFound) Friend = Found;
	P_RESULT(UBOOL, bFound)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindFriendToJoin, 1460)
