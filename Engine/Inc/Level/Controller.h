// Controllers: what drives a pawn. The AI and player controllers derive from it.
#pragma once

#include "engine/Level/Actor.h"

class APawn;
class ANavigationPoint;

enum EControllerFlags : DWORD
{
	CF_ReachBit0 = 1u << 0,
	CF_Adjusting = 1u << 1,
	CF_ReachBit3 = 1u << 3,
	// Bits the movement physics reads (bit 0 is the one the reach code reads as CF_ReachBit0).
	CF_NoFellOutOfWorld = 1u << 0,  // the pawn outside the world is left alone
	CF_Detouring = 1u << 4,         // the move heads for the detour point first
	CF_MoveOnHold = 1u << 7,        // a held move: the physics timer does not run
	CF_KeepOnGround = 1u << 9,      // direct-move and root-motion pawns keep to the floor
};

class AController : public AActor
{
	DECLARE_CLASS(AController, AActor, 0, Engine)
	void StaticConstructor();

	APawn* Pawn = nullptr;
	FLOAT MoveTimer = 0.f;
	AActor* MoveTarget = nullptr;
	FVector Destination;
	FVector AdjustLoc;
	DWORD ControllerFlags = 0;
	// Counts down by the pawn's physics time (not while a move is on hold).
	FLOAT PhysicsTimer = 0.f;
	// Counts down by the frame time in full ticks; topped up once below 0.
	FLOAT SightCounter = 0.f;
	// The last route found: its first steps (navigation points, or the goal
	// itself when the pawn stands at the goal's anchor), its last node and its length.
	enum { ROUTE_STEPS = 16 };
	AActor* RouteSteps[ROUTE_STEPS] = {};
	ANavigationPoint* RouteEnd = nullptr;
	FLOAT RouteLength = 0.f;
	// Where a move looks and the point it reaches first while detouring.
	AActor* FocusActor = nullptr;
	FVector FocusPoint = FVector(0, 0, 0);
	FVector DetourPoint = FVector(0, 0, 0);
	// Sight: the enemy, where it and the viewer stood when it was last seen,
	// and the cosine to the last target the angle test passed or refused.
	APawn* Enemy = nullptr;
	FVector EnemySeenAt = FVector(0, 0, 0);
	FVector EnemySeenFrom = FVector(0, 0, 0);
	FLOAT SightDot = 0.f;
	UBOOL bSightToggle = 0;
	FLOAT AimValue = 0.f;
	// The next controller of the level's controller list.
	AController* NextController = nullptr;
	// The loudness of the controller's last noise and the most its pawn may
	// make while still heard as a noise of its own (MakeNoise's gate).
	FLOAT NoiseLevel = 0.f;
	FLOAT NoiseLimit = 0.f;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// A controller waits for the animations of its pawn.
	void BeginFinishAnim() override;
	UBOOL IsAnimFinished(INT Channel) override;

	virtual void SetAdjustLocation(const FVector& NewLocation) { (void)NewLocation; }
	// The eye of the sight tests: the pawn, or the controller itself without one.
	virtual AActor* GetViewTarget();
	// Whether a route toward Goal may end at a node near it.
	virtual UBOOL AcceptsNearGoal(AActor* Goal) { (void)Goal; return 0; }
	// Writes the route that ends at Best into the route steps.
	void StoreRoute(ANavigationPoint* Best, FLOAT StartDistance, FLOAT GoalDistance);
	virtual void SetDetourPoint(const FVector& Point) { (void)Point; }
	// Sight of the controller's view target.
	using AActor::HasLineOfSight;
	UBOOL HasLineOfSight(AActor* Target, UBOOL bAlternate);
	UBOOL SeeTarget(AActor* Target, UBOOL bRandomCheck);
	void AddController();
	void RemoveController();
	// A controller joins the level's controller list as it begins play (the
	// game's controller classes have no script of their own to add it), and a
	// destroyed one leaves it.
	void BeginPlayHook() override;
	void OnDestroyActor() override;
	// Script events of the latent moves.
	void eventLongFall();
	virtual UBOOL LocalPlayerController() { return 0; }
	virtual UBOOL WantsLedgeCheck() { return 0; }
	virtual UBOOL StopAtLedge() { return 0; }
	virtual void OnWallHit(const FVector& HitNormal, AActor* Wall) { (void)HitNormal; (void)Wall; }
	virtual void AdjustFromWall(const FVector& HitNormal, AActor* Wall) { (void)HitNormal; (void)Wall; }
	// The navigation mesh Mesh changed under the controller; one planning on it plans again.
	virtual void NavMeshChanged(UObject* Mesh) { (void)Mesh; }
	virtual void ControllerHook1() {}
	virtual void ControllerHook2() {}
	virtual void ControllerHook3() {}
	// Script's controller hook; the AI controller's starts its search pattern.
	virtual INT ControllerHook(INT Value) { (void)Value; return 0; }
	// How far the controller hears beyond a noise's loudness, and a noise it heard.
	virtual FLOAT GetHearingRadius() { return 0.f; }
	virtual void HearNoise(AActor* NoiseMaker, BYTE NoiseType, const FVector& NoiseLocation, const FVector& Extra, INT Extra2,
		FLOAT Attenuation)
	{
		(void)NoiseMaker; (void)NoiseType; (void)NoiseLocation; (void)Extra; (void)Extra2; (void)Attenuation;
	}

	// Events the pawn physics raises on its controller; each answers whether script handled it.
	UBOOL eventNotifyHitWall(const FVector& HitNormal, AActor* Wall);
	UBOOL eventNotifyLanded(const FVector& HitNormal);
	void eventNotifyTouchWall(const FVector& HitNormal, AActor* Wall);
	// A bump the pawn met; true when the controller's script took it.
	UBOOL eventNotifyBump(AActor* Other);
	void eventMayFall();
	void eventStepDampingChanged();
	// How fast the pawn's mesh sinks back onto it after a step, units a second (0 when script says none).
	FLOAT eventStepDampingFadeOut();

	// One frame of MoveToDestination: the pawn's acceleration toward its
	// destination (the direct-move physics takes it as the velocity) and a turn
	// toward its desired yaw. False once it stands there or has no speed.
	UBOOL StepToDestination(APawn* InPawn);
};

class AAIController : public AController
{
	DECLARE_CLASS(AAIController, AController, 0, Engine)

	void SetAdjustLocation(const FVector& NewLocation) override;
	UBOOL AcceptsNearGoal(AActor* Goal) override;
	void SetDetourPoint(const FVector& Point) override
	{
		DetourPoint = Point;
		ControllerFlags |= CF_Detouring;
	}
	virtual void AIHook1() {}
	virtual void AIHook2() {}
};

// Pauses or resumes every player of Anyone's level: in a networked co-operative
// game both stations pause together, so the engine's group flag carries it to the session.
void appSetPlayersPaused(AActor* Anyone, UBOOL bPaused);
