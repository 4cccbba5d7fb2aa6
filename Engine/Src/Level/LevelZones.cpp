// Where an actor is: the zone of its location (with the zone events level
// designers hook into), the physics volume it is in, and the volumes it
// touches when play begins.
#include "engine/Level/Level.h"
#include "LevelChecks.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Brush.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/ActiveZones.h"
#include "engine/World/Model.h"

namespace
{
	struct FZoneEventParms { AActor* Other; };
	struct FZoneAnswerParms { AActor* Other; INT ReturnValue; };

	void SendTo(AActor* Receiver, const TCHAR* Event, AActor* Other)
	{
		if (!Receiver) return;
		FZoneEventParms Parms{Other};
		Receiver->RaiseEvent(FName(Event), &Parms);
	}

	ALevelInfo* LevelInfoOf(const AActor* A)
	{
		if (A->LevelInfo) return A->LevelInfo;
		return A->Level ? A->Level->GetLevelInfo() : nullptr;
	}

	// How the zone step differs between the actor, pawn and volume forms.
	struct FZoneRules
	{
		// "ActorLeaving" reaches the old zone whatever the actor's flags (else only for player pawns).
		UBOOL bAlwaysSendLeaving;
		// A change of zone asks the level to recompute its active zones.
		UBOOL bMarksActiveZones;
	};

	// The region step shared by every form; 0 when the actor is on its way out.
	UBOOL UpdateRegion(AActor* A, UBOOL bTest, UBOOL bForceRefresh, const FZoneRules& Rules)
	{
		if (A->IsPendingDestroy()) return 0;
		ALevelInfo* Info = LevelInfoOf(A);
		if (bForceRefresh) A->Region = FPointRegion(Info, INDEX_NONE, 0);
		const UModel* Model = A->Level ? A->Level->Model : nullptr;
		const FPointRegion NewRegion = Model ? Model->PointRegion(Info, A->Location) : FPointRegion(Info, INDEX_NONE, 0);
		if (NewRegion.Zone == A->Region.Zone)
		{
			A->Region = NewRegion;
			return 1;
		}
		AActor* OldZone = A->Region.Zone;
		if (!bTest)
		{
			if (Rules.bAlwaysSendLeaving || A->IsPlayerPawn()) SendTo(OldZone, TEXT("ActorLeaving"), A);
			SendTo(A, TEXT("ZoneChange"), NewRegion.Zone);
		}
		A->Region = NewRegion;
		if (!bTest) SendTo(NewRegion.Zone, TEXT("ActorEntered"), A);
		if (Rules.bMarksActiveZones) appMarkActiveZonesDirty();
		return 1;
	}

	// The touched physics volume of highest priority that holds the actor's
	// location, the level's default volume when none beats it.
	APhysicsVolume* FindPhysicsVolume(AActor* A)
	{
		ALevelInfo* Info = LevelInfoOf(A);
		APhysicsVolume* Best = Info ? Info->GetDefaultPhysicsVolume() : nullptr;
		for (INT i = 0; i < A->Touching.Num(); ++i)
		{
			APhysicsVolume* V = Cast<APhysicsVolume>(A->Touching(i));
			if (!V || !V->EncompassesPoint(A->Location)) continue;
			if (!Best || V->VolumePriority > Best->VolumePriority) Best = V;
		}
		return Best;
	}

}

UBOOL AActor::EncompassesPoint(const FVector& Point)
{
	if (!Brush) return 0;
	FCheckResult Hit = FreshCheckResult();
	return Brush->PointCheck(Hit, this, Point, FVector(0.f, 0.f, 0.f), 0) == 0;
}

void AActor::SetZone(UBOOL bTest, UBOOL bForceRefresh)
{
	if (!UpdateRegion(this, bTest, bForceRefresh, FZoneRules{0, 0}) || bTest) return;
	APhysicsVolume* V = FindPhysicsVolume(this);
	// Without any volume (no level information to give the default one) the
	// actor keeps the one it has: movement reads its gravity and friction.
	if (!V || V == PhysicsVolume) return;
	if (PhysicsVolume)
	{
		SendTo(PhysicsVolume, TEXT("ActorLeavingVolume"), this);
		SendTo(this, TEXT("PhysicsVolumeChange"), V);
	}
	PhysicsVolume = V;
	SendTo(V, TEXT("ActorEnteredVolume"), this);
}

void APawn::SetZone(UBOOL bTest, UBOOL bForceRefresh)
{
	if (!UpdateRegion(this, bTest, bForceRefresh, FZoneRules{1, 1})) return;
	APhysicsVolume* V = FindPhysicsVolume(this);
	if (!V || V == PhysicsVolume) return;
	if (!bTest)
	{
		if (PhysicsVolume)
		{
			SendTo(PhysicsVolume, TEXT("PawnLeavingVolume"), this);
			SendTo(this, TEXT("PhysicsVolumeChange"), V);
		}
		if (Controller)
		{
			FZoneAnswerParms Parms{V, 0};
			Controller->RaiseEvent(FName(TEXT("NotifyPhysicsVolumeChange")), &Parms);
		}
	}
	PhysicsVolume = V;
	if (!bTest) SendTo(V, TEXT("PawnEnteredVolume"), this);
}

void APhysicsVolume::SetZone(UBOOL bTest, UBOOL bForceRefresh)
{
	if (!UpdateRegion(this, bTest, bForceRefresh, FZoneRules{1, 0})) return;
	PhysicsVolume = this;
}

void AActor::UpdateVolumeTouches(const TArray<AActor*>& Volumes)
{
	for (INT i = 0; i < Volumes.Num(); ++i)
	{
		AActor* P = Volumes(i);
		if (!P || P == this) continue;
		APhysicsVolume* V = Cast<APhysicsVolume>(P);
		const UBOOL bBothCollide = IsCollidingActors() && P->IsCollidingActors();
		if (!V && !bBothCollide) continue;
		if (!P->EncompassesPoint(Location)) continue;
		if (bBothCollide)
		{
			Touching.AddUniqueItem(P);
			P->Touching.AddUniqueItem(this);
		}
		if (V && (!PhysicsVolume || V->VolumePriority > PhysicsVolume->VolumePriority)) PhysicsVolume = V;
	}
}
