// The rules of a shot about the characters it passes: near misses, the
// NPCs' friendly fire and human shields, and the whizz the players hear.
#include "gameplay/Inventory/EWeapon.h"

#include "ai/Controller/EAIController.h"
#include "ai/Perception/NpcKnowledge.h"
#include "gameplay/Objects/PawnState.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/World/Model.h"

namespace
{
	// Where a pawn's head is taken to be, above its location.
	constexpr FLOAT ShotHeadHeight = 85.f;
	// Compared squared and strictly: a head exactly 100 units from the path gets no warning.
	constexpr FLOAT NearMissReach = 100.f;
	constexpr FLOAT WhizzReach = 200.f;
	// Players this close to the shooter hear the shot, not its bullet.
	constexpr FLOAT WhizzMinDistance = 700.f;
	constexpr BYTE WhizzSoundSlot = 8;

	// Projects P onto the line through A and B and clamps the fraction, so a head behind the start
	// or past the end is measured to that end point. With A at X 0, B at X 1000 and P at X 1200, T
	// is 1.2, is held at 1, and B comes back.
	FVector ClosestOnSegment(const FVector& P, const FVector& A, const FVector& B)
	{
		const FVector AB = B - A;
		const FLOAT Length2 = AB.SizeSquared();
		// A segment without length would divide by zero below; its start is the nearest point.
		if (Length2 <= 0.f) return A;
		FLOAT T = ((P - A) | AB) / Length2;
		T = T < 0.f ? 0.f : (T > 1.f ? 1.f : T);
		return A + AB * T;
	}

	// The state may sit on the pawn or on its controller, so both are asked; either one is enough.
	UBOOL IsHeldOrCarried(APawn* Pawn)
	{
		const FName Grabbed(TEXT("s_Grabbed")), Carried(TEXT("s_Carried"));
		AController* C = Pawn->Controller;
		const AEAIController* Npc = Cast<AEAIController>(C);
		return Pawn->IsInState(Grabbed) || Pawn->IsInState(Carried) || (C && (C->IsInState(Grabbed) || C->IsInState(Carried))) ||
			(Npc && Npc->IsHeldByPlayer());
	}

	// Passed by address to RaiseEvent as the event's parameter block, so its layout has to match
	// the parameters of NotifyShotJustMissed.
	struct FShooterParms { APawn* Shooter; };

	// The distance test first: the zone is looked up only for a head within reach.
	void Warn(APawn* Pawn, APawn* Shooter, const FVector& Start, const FVector& End)
	{
		AController* C = Pawn->Controller;
		if (!C || appPawnIsOutOfAction(Pawn) || !Pawn->Level) return;
		const FVector Head = Pawn->Location + FVector(0.f, 0.f, ShotHeadHeight);
		const FVector Near = ClosestOnSegment(Head, Start, End);
		if ((Head - Near).SizeSquared() >= NearMissReach * NearMissReach) return;
		ULevel* Level = Pawn->Level;
		// The nearest point of the path must lie in the pawn's own zone, or a shot in the next
		// room would alert it. A level without a model skips this test.
		if (Level->Model && Level->Model->PointRegion(Level->GetLevelInfo(), Near).ZoneNumber != Pawn->Region.ZoneNumber) return;
		FShooterParms P{Shooter};
		C->RaiseEvent(FName(TEXT("NotifyShotJustMissed")), &P);
	}

	const FNpcKnowledge* KnowledgeOf(APawn* Shooter)
	{
		const AEAIController* C = Shooter ? Cast<AEAIController>(Shooter->Controller) : nullptr;
		return C ? C->Knowledge() : nullptr;
	}
}

UBOOL AEWeapon::IsNpcPawn(const AActor* A)
{
	return A && (A->IsPawnActor() || A->IsA(APawn::StaticClass())) && !A->IsPlayerPawn();
}

// An NPC's shot warns just the pawns in that NPC's knowledge, and none if it has no knowledge. Any
// other shot goes through the level's controllers, leaving out players, grabbed characters and the
// shooter.
void AEWeapon::WarnOfNearMiss(APawn* Shooter, const FVector& Start, const FVector& End, UBOOL bNpcShooter)
{
	if (bNpcShooter)
	{
		const FNpcKnowledge* K = KnowledgeOf(Shooter);
		if (!K) return;
		for (INT i = 0; i < K->KnownActors.Num(); ++i)
		{
			APawn* Known = K->KnownActors(i).Actor;
			if (Known && Known != Shooter && IsNpcPawn(Known)) Warn(Known, Shooter, Start, End);
		}
		return;
	}
	if (!Level) return;
	const FName Grabbed(TEXT("s_Grabbed"));
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AController* C = Cast<AController>(Level->Actors(i));
		if (!C || Cast<APlayerController>(C) || C->IsInState(Grabbed) || !C->Pawn || C->Pawn == Shooter) continue;
		Warn(C->Pawn, Shooter, Start, End);
	}
}

// Returns 0 for an NPC pawn that is neither the shooter's enemy, nor known to it, nor held or
// carried. The order matters: an enemy or known pawn takes full damage even while held. Hit must
// not be null.
UBOOL AEWeapon::PassesFriendlyFire(APawn* Shooter, AActor* Hit, FFireMode& FireMode, UBOOL& bShieldHit)
{
	bShieldHit = 0;
	if (!(Hit->IsPawnActor() || Hit->IsA(APawn::StaticClass())) || Hit->IsPlayerPawn()) return 1;
	APawn* Target = static_cast<APawn*>(Hit);
	const AEAIController* C = Shooter ? Cast<AEAIController>(Shooter->Controller) : nullptr;
	const FNpcKnowledge* K = KnowledgeOf(Shooter);
	if ((C && C->Enemy == Target) || (K && K->Enemy == Target)) return 1;
	if (K)
		for (INT i = 0; i < K->KnownActors.Num(); ++i)
			if (K->KnownActors(i).Actor == Target) return 1;
	if (!IsHeldOrCarried(Target)) return 0;
	// FireMode is a reference, so the caller's object keeps the reduced damage: 50 becomes 10, and
	// a second call on the same object would make it 2.
	FireMode.Damage /= 5;
	bShieldHit = 1;
	return 1;
}

void AEWeapon::PlayNearMissSounds(APawn* Shooter, const FVector& Start, const FVector& End)
{
	if (!Level || !NearMissSound) return;
	// The players are the level's player controllers: the game keeps no list of its own yet.
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		APlayerController* C = Cast<APlayerController>(Level->Actors(i));
		APawn* Pawn = C ? C->Pawn : nullptr;
		// Without a shooter there is no distance to test, and every player pawn goes on to the
		// path test.
		if (!Pawn || (Shooter && (Pawn->Location - Shooter->Location).SizeSquared() <= WhizzMinDistance * WhizzMinDistance)) continue;
		const FVector Head = Pawn->Location + FVector(0.f, 0.f, ShotHeadHeight);
		if ((Head - ClosestOnSegment(Head, Start, End)).SizeSquared() < WhizzReach * WhizzReach) appActorPlaySound(Pawn, NearMissSound, WhizzSoundSlot);
	}
}
