// What the civilian makes of its enemy's weapon: whether he is reloading,
// whether he is one who can take aim at all, and whether he aims at the
// civilian now.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Perception/KnownActor.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"

#include <algorithm>
#include <cmath>

namespace
{
	constexpr FLOAT AimTrackDistance = 200.f;
	// Shares of the player's FOVAngle, so a narrower view narrows the cone: at 80 they allow 8
	// degrees flat and 16 in space.
	constexpr FLOAT HorizontalAimShare = 0.1f;
	constexpr FLOAT SpatialAimShare = 0.2f;

	// Takes vectors of any length. A zero vector normalises to zero and so reads as 90 degrees,
	// and the clamp keeps rounding from taking acos out of its range.
	FLOAT DegreesBetween(const FVector& A, const FVector& B)
	{
		return std::acos(std::max(-1.f, std::min(1.f, A.SafeNormal() | B.SafeNormal()))) * 180.f / 3.14159265f;
	}

	// The plain cast relies on IsPlayerPawn being true for pawns alone. Null and other actors give
	// null, which callers must test.
	AEPlayerController* PlayerControllerOf(const AActor* A)
	{
		const APawn* P = (A && A->IsPlayerPawn()) ? static_cast<const APawn*>(A) : nullptr;
		return P ? Cast<AEPlayerController>(P->Controller) : nullptr;
	}
}

// A player's weapon comes from his controller and may be in either reloading state; another pawn's
// is the item in its hand, or failing that its primary weapon, and one state is tested. A null
// actor gives 0, so callers may pass an unset enemy.
UBOOL ABaseCivilian::IsActorReloading(AActor* A)
{
	static const FName Reloading(TEXT("s_Reloading"));
	static const FName ReloadingSecondary(TEXT("s_ReloadingSecondary"));
	if (!A) return 0;
	if (A->IsPlayerPawn())
	{
		const AEPlayerController* Player = PlayerControllerOf(A);
		AActor* Weapon = Player ? Player->CurrentWeapon : nullptr;
		return Weapon && (Weapon->IsInState(Reloading) || Weapon->IsInState(ReloadingSecondary));
	}
	const AEPawn* Body = A->IsPawnActor() ? Cast<AEPawn>(A) : nullptr;
	AActor* Weapon = Body ? (Body->HandItem ? Body->HandItem : Body->PrimaryWeapon) : nullptr;
	return Weapon && Weapon->IsInState(Reloading);
}

// A player must carry the targetable status flag; for other enemies being a pawn is enough.
UBOOL ABaseCivilian::IsEnemyTargetable() const
{
	APawn* Enemy = Controller ? Controller->Enemy : nullptr;
	if (!Enemy) return 0;
	if (Enemy->IsPlayerPawn())
	{
		const AEPlayerController* Player = PlayerControllerOf(Enemy);
		return Player && (Player->StatusFlags & PCS_Targetable);
	}
	return Enemy->IsPawnActor();
}

// Both angles must fit. The flat one ignores pitch, so the spatial one is needed to refuse a
// player who faces our way but looks well above or below us.
UBOOL ABaseCivilian::IsInPlayerAimCone(AActor* A) const
{
	const APawn* Pawn = GetPawn();
	const AEPlayerController* Player = PlayerControllerOf(A);
	if (!Pawn || !Player) return 0;
	const FVector View = Player->Rotation.Vector(), ToUs = Pawn->Location - Player->Location;
	return DegreesBetween(appFlatVector(View), appFlatVector(ToUs)) <= HorizontalAimShare * Player->FOVAngle &&
		DegreesBetween(View, ToUs) <= SpatialAimShare * Player->FOVAngle;
}

// Null stands for the current enemy. The actor must have a record in our knowledge; the gates
// after that go from how well he is tracked to his status, aim cone and weapon.
UBOOL ABaseCivilian::IsEnemyAimingAtMe(AActor* A)
{
	if (!A) A = Controller ? Controller->Enemy : nullptr;
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	if (!A || !K) return 0;
	const FKnownActor* Record = nullptr;
	// The loop does not stop at a match, so with several records of one actor the last is used.
	for (const FKnownActor& R : K->KnownActors)
		if (R.Actor == A) Record = &R;
	if (!Record) return 0;
	// Only a player seen where he stands, and well enough, is taken as aiming; an NPC is
	// let through here and fails at the cone.
	const FLOAT Drift = appFlatVector(Record->LastKnownLocation - A->Location).Size();
	AEPawn* Body = Cast<AEPawn>(A);
	const FLOAT Visibility = Body ? Body->GetVisibility(0) : A->GetVisibility();
	// A dim player still counts as seen when our pawn stands lit or in the open.
	const AEAIPawn* Own = Cast<AEAIPawn>(GetPawn());
	const UBOOL bSeenWell = Visibility > 1.f || (Own && (Own->bLit || Own->bExposed));
	// A zero location counts as no known place. Drift is flat: a record at (1000, 0, 0) and a
	// player now at (1150, 0, 300) differ by 150, which is under 200 and passes.
	const UBOOL bTracked = !Record->LastKnownLocation.IsZero() && Drift < AimTrackDistance && bSeenWell;
	if (!bTracked && !A->HasFlag2(AF2_IsAIPawn)) return 0;
	const AEPlayerController* Player = PlayerControllerOf(A);
	return Player && (Player->StatusFlags & PCS_Targetable) && IsInPlayerAimCone(A) && !IsActorReloading(A);
}

// --- Script natives -----------------------------------------------------------------------

static void intABaseCivilianexecIsEnemyReloading(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// Enemy is read here directly, so the controller is checked as well as the civilian.
	P_RESULT(UBOOL, C && C->Controller ? ABaseCivilian::IsActorReloading(C->Controller->Enemy) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsEnemyReloading, 1558)

static void intABaseCivilianexecIsEnemyTargetable(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsEnemyTargetable() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsEnemyTargetable, 1557)

static void intABaseCivilianexecIsEnemyAimingAtMe(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Left out by script, A is null and the check falls back to the controller's enemy.
	P_GET_OPT(AActor*, A, nullptr)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsEnemyAimingAtMe(A) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsEnemyAimingAtMe, 1402)
