// The civilian's quick checks of how it moves, where a threat comes from, who
// walks its mesh and what a straight line from it meets: none changes the
// world.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/Perception/KnownActor.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnObject.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "game/Pawns/EPawn.h"
#include "patterns/Base/PatternBehaviour.h"

#include <algorithm>
#include <cmath>

namespace
{
	// Cosine of about 20 degrees: two bursts count as one direction when their bearings from the
	// pawn differ by less than that.
	constexpr FLOAT SameDirectionDot = 0.94f;
	constexpr DWORD EyesTraceFlags = 0x80028;
	constexpr DWORD ClearLineTraceFlags = 0x80000;
	constexpr DWORD ClipTraceFlags = 0x80008;
	constexpr FLOAT ClipRaise = 1.8f;
	constexpr FLOAT ClipBackOff = 30.f;
	constexpr FLOAT Pi = 3.14159265f;

	FVector Flat(const FVector& V) { return FVector(V.X, V.Y, 0.f); }
}

// Starts from the fixed eye height above the pawn's location, which stands for pawns that are not
// AEPawn; an AEPawn overwrites it with its own view point. Pawn is dereferenced unchecked, so
// callers must test it first. The direction is dropped.
FVector ABaseCivilian::ViewPointOf(APawn* Pawn)
{
	FVector Eye = Pawn->Location + FVector(0.f, 0.f, Pawn->BaseEyeHeight), Direction;
	if (AEPawn* Body = Cast<AEPawn>(Pawn)) Body->GetViewPoint(Eye, Direction, nullptr);
	return Eye;
}

// Reads the goal at the head of the controller's list. A head with a priority other than 0 answers
// by its move flag, so the result can be true before the pawn itself has crouched. A missing
// controller, list or head gives 0.
UBOOL ABaseCivilian::IsMovingCrouched() const
{
	const UEGoal* Head = Controller && Controller->GoalList ? Controller->GoalList->Head : nullptr;
	if (!Head) return 0;
	// A priority 0 head does not decide the matter here; the pawn's present crouch flag does.
	if (Head->Priority == 0)
	{
		const APawn* Pawn = GetPawn();
		return Pawn && Pawn->HasPawnFlag(PF_IsCrouched);
	}
	return Head->MoveFlag == MOVE_CrouchWalk || Head->MoveFlag == MOVE_CrouchJog;
}

// Compares the bearing of the newest burst with those of the earlier ones, and one match is
// enough. Heights are flattened away. With the newest at (100, 0) from the pawn, an earlier one at
// (100, 30) gives 0.958 and matches, while (100, 40) gives 0.928 and does not.
UBOOL ABaseCivilian::IsThreatFromSameDirection() const
{
	const INT Count = EventBurstLocations.Num();
	const APawn* Pawn = GetPawn();
	if (Count < 2 || !Pawn) return 0;
	const FVector Last = Flat(EventBurstLocations(Count - 1) - Pawn->Location).SafeNormal();
	// Stops before the last entry, which would otherwise match itself.
	for (INT i = 0; i < Count - 1; ++i)
		if ((Flat(EventBurstLocations(i) - Pawn->Location).SafeNormal() | Last) > SameDirectionDot) return 1;
	return 0;
}

// Player pawns are refused before their controller is looked at. Our own mesh must be set, so two
// controllers without a mesh do not pass as sharing one.
UBOOL ABaseCivilian::IsOnMyNavMesh(AActor* A) const
{
	const APawn* Other = Cast<APawn>(A);
	if (!Other || Other->IsPlayerPawn() || !Controller || !Controller->NavMesh) return 0;
	const AEAIController* Theirs = Cast<AEAIController>(Other->Controller);
	return Theirs && Theirs->NavMesh == Controller->NavMesh;
}

UBOOL ABaseCivilian::CanSeeEnemyEyes()
{
	APawn* Pawn = GetPawn();
	APawn* Enemy = Controller ? Controller->Enemy : nullptr;
	if (!Pawn || !Enemy || !Level) return 0;
	FCheckResult Hit;
	// SingleLineCheck takes the end before the start and returns nonzero when nothing was hit, so
	// the line runs from our eyes to the enemy's.
	return Level->SingleLineCheck(Hit, Pawn, ViewPointOf(Enemy), ViewPointOf(Pawn), EyesTraceFlags) != 0;
}

// Returns 1 when the trace meets nothing, or when the actor it met is excused. An excused hit ends
// the test: the rest of the way to Target is not traced.
UBOOL ABaseCivilian::IsLineClear(const FVector& Target, AActor* Ignored, UBOOL bFromRaisedPoint, UBOOL bPawnsDoNotBlock)
{
	APawn* Pawn = GetPawn();
	if (!Pawn || !Level) return 0;
	// The raised start lies as far above the eye height as that height is above the collision
	// height, signed: with an eye height of 60 and a collision height of 80 it is 40 above
	// Location.
	const FVector Start = bFromRaisedPoint ? Pawn->Location + FVector(0.f, 0.f, 2.f * Pawn->BaseEyeHeight - Pawn->CollisionHeight) : ViewPointOf(Pawn);
	FCheckResult Hit;
	if (Level->SingleLineCheck(Hit, Pawn, Target, Start, ClearLineTraceFlags)) return 1;
	// What the line met must be named to be let pass: the level's own geometry never is.
	return Hit.Actor && (Hit.Actor == Ignored || (bPawnsDoNotBlock && Hit.Actor->IsPlayerPawn()));
}

// Traces from a point raised above From straight to the unraised To, so low obstacles near the
// start are passed over. Without a pawn or level To comes back unchanged, as it does when the line
// is clear.
FVector ABaseCivilian::ClipMove(const FVector& From, const FVector& To)
{
	APawn* Pawn = GetPawn();
	if (!Pawn || !Level) return To;
	// With a collision height of 80 the line starts 144 above From.
	const FVector Raised = From + FVector(0.f, 0.f, ClipRaise * Pawn->CollisionHeight);
	FCheckResult Hit;
	if (Level->SingleLineCheck(Hit, Pawn, To, Raised, ClipTraceFlags)) return To;
	// Steps back 30 units from the hit along the sloping line towards its raised start. The result
	// keeps the height of that line and is not dropped to the floor.
	return Hit.Location + (Raised - To).SafeNormal() * ClipBackOff;
}

// Looks up the zone of P afresh but takes our own from the pawn's stored Region.
UBOOL ABaseCivilian::IsInMyZone(const FVector& P) const
{
	const APawn* Pawn = GetPawn();
	return Pawn && ZoneOf(P) == Pawn->Region.ZoneNumber;
}

// The comparison keeps the form script has always had: the cosine of the way
// to P against the angle in radians, so the default of 90 never refuses.
UBOOL ABaseCivilian::IsInViewAngle(const FVector& P, INT Angle) const
{
	const APawn* Pawn = GetPawn();
	if (!Pawn) return 0;
	const FLOAT Limit = static_cast<FLOAT>(std::min(Angle, 180)) * Pi / 180.f;
	return (Pawn->Rotation.Vector() | (P - Pawn->Location).SafeNormal()) < Limit;
}

// An NPC enemy is judged by what its knowledge record says, a player enemy by the angle between
// his view and the way to us. Neither branch traces a line, so walls between the two are not
// considered.
UBOOL ABaseCivilian::IsInEnemyView() const
{
	APawn* Pawn = GetPawn();
	APawn* Enemy = Controller ? Controller->Enemy : nullptr;
	if (!Pawn || !Enemy) return 0;
	if (!Enemy->IsPlayerPawn())
	{
		// An NPC's own look at its enemy has gone once over that enemy's points.
		const AEAIController* Theirs = Cast<AEAIController>(Enemy->Controller);
		// EnemyIndex is checked against both ends of KnownActors before use; an NPC with no valid
		// record of an enemy gives 0.
		const FNpcKnowledge* K = Theirs ? Theirs->Knowledge() : nullptr;
		if (!K || Theirs->EnemyIndex < 0 || Theirs->EnemyIndex >= K->KnownActors.Num()) return 0;
		return (K->KnownActors(Theirs->EnemyIndex).KnownFlags & KF_CycleDone) != 0;
	}
	const APlayerController* Player = Cast<APlayerController>(Enemy->Controller);
	if (!Player) return 0;
	// The controller's rotation is the facing unless the enemy is an AEPawn, whose own view point
	// and direction then replace both values.
	FVector Eye = ViewPointOf(Enemy), Facing = Player->Rotation.Vector();
	if (AEPawn* Body = Cast<AEPawn>(Enemy)) Body->GetViewPoint(Eye, Facing, nullptr);
	const FVector ToUs = Flat(Pawn->Location - Eye).SafeNormal(), Ahead = Flat(Facing).SafeNormal();
	// Rounding can push the dot product of two unit vectors just past 1, where acos gives no
	// number, hence the clamp.
	const FLOAT Degrees = std::acos(std::max(-1.f, std::min(1.f, ToUs | Ahead))) * 180.f / Pi;
	// The angle off the view axis is held against the whole FOVAngle: at 85, we count as in view
	// up to 85 degrees to either side, whatever the pitch.
	return Degrees <= Player->FOVAngle;
}

// The level's patterns are the patterns among its actors.
UBOOL ABaseCivilian::IsAwaitedByPattern() const
{
	// Scans the level's actors until a pattern is found whose state frame is waiting in the goal
	// latent and whose current NPC is our controller. Both must hold: a pattern waiting on another
	// NPC does not count.
	if (!Controller || !Level) return 0;
	for (AActor* A : Level->Actors)
	{
		const AEPattern* P = Cast<AEPattern>(A);
		const FStateFrame* Frame = P ? P->GetStateFrame() : nullptr;
		if (Frame && Frame->LatentAction == PatternGoalWaitLatent && P->GetNpcCharacter(P->CurrentIndex) == Controller) return 1;
	}
	return 0;
}

// --- Script natives -----------------------------------------------------------------------

static void intABaseCivilianexecIsMovingCrouched(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Closes the argument list, which must be read in full before the native goes on to its work,
	// even when there are no arguments.
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsMovingCrouched() : 0)
}
// The number ties the function to its script declaration, so the two must change together.
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsMovingCrouched, 1679)

static void intABaseCivilianexecIsThreatFromSameDirection(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsThreatFromSameDirection() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsThreatFromSameDirection, 3488)

static void intABaseCivilianexecIsOnMyNavMesh(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, A)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsOnMyNavMesh(A) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsOnMyNavMesh, 3504)

static void intABaseCivilianexecCanSeeEnemyEyes(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->CanSeeEnemyEyes() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecCanSeeEnemyEyes, 1565)

static void intABaseCivilianexecIsLineClear(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Arguments are taken from the script stream one after another, so these reads must keep the
	// order of the script's parameters.
	P_GET(FVector, Target)
	P_GET(AActor*, Ignored)
	P_GET(UBOOL, bFromRaisedPoint)
	P_GET(UBOOL, bPawnsDoNotBlock)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsLineClear(Target, Ignored, bFromRaisedPoint, bPawnsDoNotBlock) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsLineClear, 2281)

static void intABaseCivilianexecClipMove(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The result goes out through the Clipped reference, not Result; when Self yields no civilian
	// the caller's variable is left as it was.
	P_GET(FVector, From)
	P_GET(FVector, To)
	P_GET_REF(FVector, Clipped)
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) Clipped = C->ClipMove(From, To);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecClipMove, 3485)

static void intABaseCivilianexecIsInMyZone(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, P)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsInMyZone(P) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsInMyZone, 3449)

static void intABaseCivilianexecIsInViewAngle(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Script may leave out Angle, which is then 90.
	P_GET(FVector, P)
	P_GET_OPT(INT, Angle, 90)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsInViewAngle(P, Angle) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsInViewAngle, 2276)

static void intABaseCivilianexecIsAwaitedByPattern(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsAwaitedByPattern() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsAwaitedByPattern, 3497)

static void intABaseCivilianexecIsInEnemyView(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsInEnemyView() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsInEnemyView, 1469)
