// What a controller sees and aims at: the line-of-sight test from its view
// target (the enemy is tested to its eyes too, anything else to its upper
// body and the sides of its cylinder), the range and angle test of CanSee,
// the aim pickers over the level's controllers and actors, and the level's
// controller list with the small natives around it.
#include "ActorNativeSupport.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/GameEngine.h"
#include "core/Math/CheckResult.h"

#include <cmath>

namespace
{
	constexpr DWORD TRACE_Sight = 0x24;
	// The ranges are kept squared to be compared with SizeSquared without a root: 8000 and 2000
	// units for the extra sight lines, 2500 for SeeTarget, 4000 for PickTarget and 2000 for
	// PickAnyTarget.
	constexpr FLOAT FAR_SIGHT_SQUARED = 64000000.f;
	constexpr FLOAT NEAR_SIGHT_SQUARED = 4000000.f;
	constexpr FLOAT SEE_RANGE_SQUARED = 6250000.f;
	constexpr FLOAT PICK_RANGE_SQUARED = 16000000.f;
	constexpr FLOAT PICK_ANY_RANGE_SQUARED = 4000000.f;
	// The channel whose response makes an actor a target.
	constexpr INT TARGET_CHANNEL = 3;
	// No list of the level is longer than this; a longer walk is a loop.
	constexpr INT MAX_LIST_WALK = 1000000;

	// True when the line from From to To hits nothing or only Target.
	UBOOL SeesThrough(AController* C, const FVector& From, const FVector& To, AActor* Target)
	{
		if (!C->Level) return 0;
		FCheckResult Hit(1.f);
		// SingleLineCheck answers true for an unobstructed line, so Hit is only consulted when
		// something was struck.
		if (C->Level->SingleLineCheck(Hit, C, To, From, TRACE_Sight)) return 1;
		return Hit.Actor == Target;
	}
	// True when the line from From to To hits nothing at all.
	UBOOL LineClear(AController* C, const FVector& From, const FVector& To)
	{
		FCheckResult Hit(1.f);
		return C->Level && C->Level->SingleLineCheck(Hit, C, To, From, TRACE_Sight);
	}
	FLOAT EyeOf(AActor* Actor) { return Actor->IsPawnActor() ? static_cast<APawn*>(Actor)->BaseEyeHeight : 0.f; }
	UBOOL IsTarget(AActor* Actor) { return Actor->ChannelResponse[TARGET_CHANNEL] != 0; }
	AActor* ActorOf(UObject* Object) { return Object && Object->IsA(AActor::StaticClass()) ? static_cast<AActor*>(Object) : nullptr; }
}

AActor* AController::GetViewTarget()
{
	// A controller without a pawn looks out from its own location.
	return Pawn ? static_cast<AActor*>(Pawn) : this;
}

UBOOL AController::HasLineOfSight(AActor* Target, UBOOL bAlternate)
{
	(void)bAlternate;
	if (!Target) return 0;
	AActor* View = GetViewTarget();
	if (!View) return 0;
	// The eye height is added only if the view target is the controller's own pawn; from another
	// view target the line starts at its plain location.
	const FVector Eye = View->Location + FVector(0, 0, View == Pawn ? EyeOf(Pawn) : 0.f);
	// The enemy gets two lines, to its centre and to its eyes, and none of the range limits below.
	if (Target == Enemy)
	{
		UBOOL bSeen = SeesThrough(this, Eye, Target->Location, Target);
		if (!bSeen) bSeen = SeesThrough(this, Eye, Target->Location + FVector(0, 0, EyeOf(Target)), Target);
		if (!bSeen) return 0;
		// Written only on success, so after the enemy is lost from view both fields still tell
		// where it was last seen and from where.
		EnemySeenFrom = View->Location;
		EnemySeenAt = Target->Location;
		return 1;
	}
	// The line to the centre is tried at any distance; the limits that follow only decide whether
	// further lines are worth tracing.
	if (SeesThrough(this, Eye, Target->Location, Target)) return 1;
	const FLOAT D2 = (Target->Location - View->Location).SizeSquared();
	if (D2 > FAR_SIGHT_SQUARED) return 0;
	// Between 2000 and 8000 units the extra lines are traced only for a pawn, and only if the
	// controller has CF_NoFellOutOfWorld.
	if (!((ControllerFlags & CF_NoFellOutOfWorld) && Target->IsPawnActor()) && D2 > NEAR_SIGHT_SQUARED) return 0;
	if (SeesThrough(this, Eye, Target->Location + FVector(0, 0, 0.8f * Target->CollisionHeight), Target)) return 1;
	const FLOAT R = Target->CollisionRadius;
	// A target whose radius is under a hundredth of its distance gets no side lines: radius 10 at
	// 1500 units gives 100 / 2250000, about 0.00004. The first test keeps the division from a zero
	// distance.
	if (D2 <= 0.f || R * R / D2 < 0.0001f) return 0;
	const FVector& O = Target->Location;
	// The corners of the square around the cylinder, at the height of the target's centre.
	const FVector Sides[4] = {O + FVector(-R, R, 0), O + FVector(R, R, 0), O + FVector(-R, -R, 0), O + FVector(R, -R, 0)};
	// The nearest and farthest corner lie roughly in line with the centre, so the other two mark
	// the visible sides. Seen from (-1000, -1000) relative to the target, corner 2 is nearest and
	// corner 1 farthest, which leaves 0 and 3 to trace.
	INT Nearest = 0, Farthest = 0;
	FLOAT NearD = (Sides[0] - Eye).SizeSquared(), FarD = NearD;
	for (INT i = 1; i < 4; ++i)
	{
		const FLOAT D = (Sides[i] - Eye).SizeSquared();
		if (D > FarD)
		{
			FarD = D;
			Farthest = i;
		}
		else if (D < NearD)
		{
			NearD = D;
			Nearest = i;
		}
	}
	for (INT i = 0; i < 4; ++i)
		if (i != Nearest && i != Farthest && SeesThrough(this, Eye, Sides[i], Target)) return 1;
	return 0;
}

UBOOL AController::SeeTarget(AActor* Target, UBOOL bRandomCheck)
{
	(void)bRandomCheck;
	if (!Target || !Pawn) return 0;
	// The enemy skips the range and facing tests, so it can be noticed even behind the controller.
	if (Target == Enemy) return HasLineOfSight(Target, 0);
	bSightToggle = !bSightToggle;
	const FVector To = Target->Location - Pawn->Location;
	if (To.SizeSquared() > SEE_RANGE_SQUARED) return 0;
	// The cosine between the view direction and the target; below 0 the target is more than 90
	// degrees off. Rotation is the controller's own, which AController::Tick copies from the pawn.
	SightDot = To.SafeNormal() | Rotation.Vector();
	if (SightDot < 0.f) return 0;
	SightDot = 1.f;
	return HasLineOfSight(Target, 0);
}

void AController::AddController()
{
	if (!LevelInfo) return;
	// A controller already listed is taken out first, so the list never loops.
	RemoveController();
	// New controllers go to the head, so walks over the list meet the latest one first.
	NextController = LevelInfo->FirstController;
	LevelInfo->FirstController = this;
}

void AController::RemoveController()
{
	if (!LevelInfo) return;
	// Link points at the pointer that leads to the current controller, so the head of the list is
	// unlinked in the same way as one in the middle. A controller that isn't listed changes
	// nothing.
	AController** Link = &LevelInfo->FirstController;
	for (INT Walked = 0; *Link && Walked < MAX_LIST_WALK; ++Walked)
	{
		if (*Link == this)
		{
			*Link = NextController;
			NextController = nullptr;
			return;
		}
		Link = &(*Link)->NextController;
	}
}

void AController::BeginPlayHook()
{
	AActor::BeginPlayHook();
	AddController();
}

void AController::OnDestroyActor()
{
	// Taken out before the base class destroys the actor, or the list would keep a pointer to a
	// dead controller.
	RemoveController();
	AActor::OnDestroyActor();
}

static void intAControllerexecCanSee(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Other)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	P_RESULT(UBOOL, C ? C->SeeTarget(ActorOf(Other), 0) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecCanSee, 533)

static void intAControllerexecPickTarget(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// BestAim is input and output: the caller passes the smallest cosine it accepts and gets back
	// that of the pick. BestDist is only written when something is picked.
	P_GET_REF(FLOAT, BestAim)
	P_GET_REF(FLOAT, BestDist)
	P_GET(FVector, FireDir)
	P_GET(FVector, Start)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	APawn* Picked = nullptr;
	if (C && C->Pawn && C->LevelInfo)
	{
		// A looser bound for the fallback below, fixed before the loop raises BestAim: 0.9 gives
		// 0.7, while 1 stays 1.
		const FLOAT Threshold = 3.f * BestAim - 2.f;
		FVector Flat = FireDir;
		Flat.Z = 0.f;
		Flat = Flat.SafeNormal();
		// A player whose AimValue is away from AimRestValue may pick beyond 4000 units.
		const UBOOL bFarAim = C->IsA(APlayerController::StaticClass()) && static_cast<APlayerController*>(C)->AimRestValue != C->AimValue;
		const FVector Eye = C->Pawn->Location + FVector(0, 0, C->Pawn->BaseEyeHeight);
		INT Walked = 0;
		for (AController* Other = C->LevelInfo->FirstController; Other && Walked < MAX_LIST_WALK; Other = Other->NextController, ++Walked)
		{
			APawn* P = Other->Pawn;
			if (Other == C || !P || P->Health <= 0 || !IsTarget(P)) continue;
			const FVector V = P->Location - Start;
			// Divided by the distance below, this is the cosine of the angle off the aim, provided
			// FireDir has unit length.
			FLOAT Aim = FireDir | V;
			const FLOAT FlatAim = Flat | V;
			// Drops what lies behind or beside the aim, and also a pawn exactly at Start, whose
			// zero distance must not reach the division.
			if (Aim <= 0.f) continue;
			const FLOAT D2 = V.SizeSquared();
			if (D2 >= PICK_RANGE_SQUARED && !bFarAim) continue;
			const FLOAT Dist = std::sqrt(D2);
			Aim /= Dist;
			auto Clear = [&] { return LineClear(C, Eye, P->Location) || LineClear(C, Eye, P->Location + FVector(0, 0, P->BaseEyeHeight)); };
			// The traces of Clear run only for a pawn that already beats the best aim, and a
			// blocked one leaves the former pick and BestAim standing.
			if (Aim > BestAim)
			{
				if (Clear())
				{
					Picked = P;
					BestAim = Aim;
					BestDist = Dist;
				}
			}
			else if (!Picked && FlatAim / Dist > BestAim && Aim > Threshold && Clear())
			{
				// The fallback forgives an error in pitch. With FireDir (0.8, 0, -0.6) and a pawn
				// 1000 units straight ahead, Aim is 0.8 and the flat value 1, which passes a
				// BestAim of 0.9 and its bound of 0.7. BestAim is left alone, so a later pawn
				// within the true cone still replaces this pick.
				Picked = P;
				BestDist = Dist;
			}
		}
	}
	P_RESULT(UObject*, Picked)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecPickTarget, 531)

static void intAControllerexecPickAnyTarget(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(FLOAT, BestAim)
	P_GET_REF(FLOAT, BestDist)
	P_GET(FVector, FireDir)
	P_GET(FVector, Start)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	AActor* Picked = nullptr;
	if (C && C->Level)
		for (INT i = 0; i < C->Level->Actors.Num(); ++i)
		{
			AActor* X = C->Level->Actors(i);
			// Pawns are left to PickTarget; array slots can be empty, hence the null test.
			if (!X || !IsTarget(X) || X->IsPawnActor()) continue;
			const FVector V = X->Location - Start;
			FLOAT Aim = FireDir | V;
			if (Aim <= 0.f) continue;
			const FLOAT D2 = V.SizeSquared();
			if (D2 >= PICK_ANY_RANGE_SQUARED) continue;
			Aim /= std::sqrt(D2);
			// The aim is compared first because HasLineOfSight may trace several lines.
			if (Aim > BestAim && C->HasLineOfSight(X, 0))
			{
				BestAim = Aim;
				BestDist = std::sqrt(D2);
				Picked = X;
			}
		}
	P_RESULT(UObject*, Picked)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecPickAnyTarget, 534)

static void intAControllerexecAddController(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AController* C = NativeSelf<AController>(Self, Stack)) C->AddController();
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecAddController, 529)

static void intAControllerexecRemoveController(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AController* C = NativeSelf<AController>(Self, Stack)) C->RemoveController();
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecRemoveController, 530)

namespace
{
	// The player controllers of the level, in the order of its controller list.
	template <class F> void ForEachPlayer(AActor* Actor, F&& Visit)
	{
		if (!Actor->LevelInfo) return;
		INT Walked = 0;
		// Visit answers 1 to go on and 0 to stop the walk.
		for (AController* C = Actor->LevelInfo->FirstController; C && Walked < MAX_LIST_WALK; C = C->NextController, ++Walked)
			if (C->IsA(APlayerController::StaticClass()) && !Visit(static_cast<APlayerController*>(C))) return;
	}
}

static void intAControllerexecGetOtherPlayer(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	APlayerController* Other = nullptr;
	if (C)
		ForEachPlayer(C, [&](APlayerController* P)
		{
			// Stops at the first player controller other than the caller; with no other one the
			// result stays null.
			if (P == C) return 1;
			Other = P;
			return 0;
		});
	P_RESULT(UObject*, Other)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecGetOtherPlayer, 2501)

static void intAControllerexecSetPlayersPaused(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bPaused)
	P_FINISH
	if (AController* C = NativeSelf<AController>(Self, Stack)) appSetPlayersPaused(C, bPaused);
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecSetPlayersPaused, 547)

void appSetPlayersPaused(AActor* Anyone, UBOOL bPaused)
{
	if (!Anyone) return;
	// In an active sync session only the group flag is set and the controllers' own bPlayersPaused
	// is left untouched; otherwise the flag is written to each player controller in the list.
	if (UGameEngine* Engine = Anyone->Level ? Cast<UGameEngine>(Anyone->Level->Engine) : nullptr; Engine && Engine->IsSyncSessionActive())
	{
		Engine->SetGroupFlag(bPaused ? 1 : 0);
		return;
	}
	ForEachPlayer(Anyone, [&](APlayerController* P)
	{
		P->bPlayersPaused = bPaused;
		return 1;
	});
}

static void intAControllerexecGetLevelActorCount(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Object)
	P_FINISH
	(void)NativeSelf<AController>(Self, Stack);
	AActor* A = ActorOf(Object);
	// The object passed in chooses the level, not the calling controller; something that is no
	// actor or has no level counts 0.
	P_RESULT(INT, A && A->Level ? A->Level->Actors.Num() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecGetLevelActorCount, 2058)

static void intAControllerexecGetLevelActorAt(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Object)
	P_GET(INT, Index)
	P_FINISH
	(void)NativeSelf<AController>(Self, Stack);
	AActor* A = ActorOf(Object);
	// An index outside 0 to Num - 1 gives None, and so does an empty slot, so a script must not
	// take None for the end of the array.
	P_RESULT(UObject*, A && A->Level && Index >= 0 && Index < A->Level->Actors.Num() ? A->Level->Actors(Index) : nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecGetLevelActorAt, 2059)

FNativeSymbol GControllerSightNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AController, CanSee)
	ACTOR_NATIVE_SYMBOL(AController, PickTarget)
	ACTOR_NATIVE_SYMBOL(AController, PickAnyTarget)
	ACTOR_NATIVE_SYMBOL(AController, AddController)
	ACTOR_NATIVE_SYMBOL(AController, RemoveController)
	ACTOR_NATIVE_SYMBOL(AController, GetOtherPlayer)
	ACTOR_NATIVE_SYMBOL(AController, SetPlayersPaused)
	ACTOR_NATIVE_SYMBOL(AController, GetLevelActorCount)
	ACTOR_NATIVE_SYMBOL(AController, GetLevelActorAt)
	{nullptr, nullptr}};
