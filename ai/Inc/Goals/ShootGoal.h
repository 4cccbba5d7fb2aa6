// The shoot goal: the NPC stands, faces its target and fires at it. Each frame
// one firing step decides whether a shot is due (single shots or bursts, with
// pauses drawn between them), where it goes and whether it is meant to hit;
// the shot's line is worked out here and handed to the weapon as the shot it
// fires next.
#pragma once

#include "ai/Goals/NpcWeapon.h"
#include "ai/Goals/ShotHistory.h"

class AActor;
class AEAIController;
class APawn;
class FNpcMover;
class UEGoal;

// Bits of FShootGoal::FireState.
enum EFireStateBits : DWORD
{
	// The last planned hit found its line blocked: the next shots walk the target's sample points.
	FS_RetryPoints = 0x1,
	FS_Traced = 0x2,
	// A shot was released and waits for the next cadence decision.
	FS_ShotPending = 0x4,
};

// The shoot goal's bits of UEGoal::GoalFlags.
enum EShootGoalFlags : DWORD
{
	SGF_Spray = 0x1,
	SGF_Blind = 0x4,
	SGF_Timed = 0x8,
	SGF_Turning = 0x10,
	SGF_Steady = 0x20,
	SGF_Reload = 0x40,
	SGF_HoldFire = 0x80,
	SGF_ForceAim = 0x100,
};

class FShootGoal
{
public:
	FShootGoal(AEAIController& InController, FNpcMover& InMover) : Controller(InController), Mover(InMover) {}

	// 0 running, 1 done, 2 failed.
	INT Execute(UEGoal& Goal, FLOAT DeltaSeconds);
	// Working a machinery weapon at the goal's target: the user stands at it,
	// its arms follow the target and it fires; the goal never ends by itself.
	INT ExecuteMachinery(UEGoal& Goal, FLOAT DeltaSeconds);
	// One firing step; false when the NPC cannot fire (no target, no weapon, an empty clip).
	UBOOL FireAt(AActor* Target, UBOOL bSpray, UBOOL bBlind, UBOOL bSteady);
	// Chooses the aim point and works out the shot's line; true stops firing for now.
	UBOOL AimShot(AActor* Target, UBOOL bHit, UBOOL bSpray, UBOOL bSeen);
	UBOOL ShouldShotHit(AActor* Target, UBOOL bBonus);
	BYTE ChooseFireMode(UBOOL bAutomatic);
	// As when the target is lost from sight: the cadence starts over and the next decision is a hit.
	void ResetFiring();
	// Turns the pawn toward Point once it lies outside the middle of its view; true always.
	UBOOL TurnToward(const FVector& Point, FVector& TurnDir, UBOOL& bTurning);

	AEAIController& Controller;
	FNpcMover& Mover;

	DWORD FireState = 0;
	UBOOL bWindowOpen = 0;
	UBOOL bFiredThisFrame = 0;
	FVector AimPoint{0.f, 0.f, 0.f};
	FLOAT NextShotTime = 0.f;
	FLOAT BurstEndTime = 0.f;
	FLOAT NextFireDecision = 0.f;
	BYTE FireMode = FM_Single;
	FShotHistory History;
	INT AimPointCursor = 0;
	FVector ShotStart{0.f, 0.f, 0.f};
	FVector ShotEnd{0.f, 0.f, 0.f};
	AActor* ShotHitActor = nullptr;
	FVector ShotHitLocation{0.f, 0.f, 0.f};
	// The target of a released shot that is no pawn.
	AActor* ShotTarget = nullptr;
	FLOAT RecoilTime = 0.f;
	// The shooter's own skill: how often a planned shot at middle range hits
	// (before distance scales it) and the bounds it is kept in, and how long
	// its recoil lasts. The pawn carries none of these yet; script sets them here.
	FLOAT Accuracy = 0.3f;
	FLOAT AccuracyMin = 0.f;
	FLOAT AccuracyMax = 1.f;
	FLOAT PawnRecoilTime = 0.2f;

private:
	FLOAT Now() const;
	AActor* HandWeapon() const;
	UBOOL ReadWeapon(FNpcWeaponView& Out) const;
	// Opens the window and hands the shot to the weapon.
	void Release(const FNpcWeaponView& Weapon, FLOAT RecoilShare, UBOOL bPrepared);
	// The first pawn (or the target) the line from Start to End enters before anything solid; none.
	AActor* TraceShot(AActor* Target, const FVector& Start, const FVector& End, FVector& HitLocation) const;
	FLOAT DeltaTime = 0.f;
};
