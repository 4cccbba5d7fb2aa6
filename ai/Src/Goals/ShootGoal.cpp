// Shooting: the goal that makes the NPC stand and fire, the firing step with
// its cadence of single shots and bursts, and the shot's aim. Hits are not a
// fixed chance: the shot history pulls the outcome toward the NPC's accuracy.
#include "ai/Goals/ShootGoal.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalExecutor.h"
#include "ai/Movement/NpcMover.h"
#include "ai/Perception/NpcKnowledge.h"

#include "ai/Manager/EAIManager.h"
#include "core/Base/Hashes.h"
#include "core/Math/MathFunctions.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"

#include <algorithm>
#include <cmath>

namespace
{
	// Sent when the shot line does reach a pawn target, not when something stands in front of it.
	constexpr BYTE AIEVENT_GoalActorBlocks = 155;
	constexpr BYTE AIEVENT_YouBlockMyPath = 138;
	constexpr BYTE AIEVENT_PathBlockedRepeatedly = 137;
	constexpr DWORD PatternAccuracyBonus = 0x2000;
	constexpr FLOAT FocusRaise = 40.f;
	constexpr FLOAT FocusTooNear = 35.f;
	constexpr FLOAT SingleShotPause = 0.5f;
	constexpr FLOAT MuzzleReach = 50.f;
	// The cosine of about 41 degrees, the widest angle between muzzle and aim at which a target at
	// AlignedNear or beyond is fired at.
	constexpr FLOAT AlignedDot = 0.75f;
	constexpr FLOAT AlignedNear = 150.f;
	constexpr FLOAT MissPush = 40.f;
	// In radians, about 14 degrees.
	constexpr FLOAT SprayStopAngle = 0.25f;
	constexpr FLOAT SprayStopNear = 45.f;
	// The share of the remaining yaw taken at each call: 1000 units off becomes 250, then 63, 16
	// and 4, which is under TurnDoneUnits and ends the turn.
	constexpr FLOAT TurnInterp = 0.75f;
	constexpr INT TurnDoneUnits = 10;
	// Shot lines test against what blocks a bullet.
	constexpr DWORD ShotTraceFlags = 0x20000;
	// The channels a machinery weapon blends its user's sideways and upward aim on.
	constexpr INT MachinerySideChannel = 6;
	constexpr INT MachineryUpChannel = 7;

	UBOOL IsPawn(const AActor* A) { return A && A->IsPawnActor(); }

	FVector Flat(const FVector& V) { return FVector(V.X, V.Y, 0.f); }

	// A target worth firing at: a live, conscious pawn that is not held by a player, or any actor still in the level.
	UBOOL IsValidTarget(AActor* Target, const AEAIController& Controller)
	{
		// Anything that is not a pawn passes once it exists and is not being destroyed; health,
		// consciousness and being held are asked of pawns alone.
		if (!Target || Target->IsPendingDestroy()) return 0;
		APawn* P = Cast<APawn>(Target);
		if (!P) return 1;
		if (P->Health <= 0) return 0;
		if (Controller.Host && Controller.Host->Senses.IsUnconscious(P)) return 0;
		AEAIController* Npc = Cast<AEAIController>(P->Controller);
		return !(Npc && Npc->IsHeldByPlayer());
	}

	// Where the segment from S to E first enters the upright cylinder of A; false when it misses it.
	UBOOL EntersCylinder(const AActor& A, const FVector& S, const FVector& E, FLOAT& Time)
	{
		// The segment is S + D * t with t from 0 to 1. The window T0..T1 is cut down first by the
		// round side, then by top and bottom. From 100 units in front to 100 behind a radius of
		// 20, the side gives 0.4 to 0.6, so Time is 0.4.
		const FVector D = E - S;
		const FVector Rel = S - A.Location;
		const FLOAT R = A.CollisionRadius, H = A.CollisionHeight;
		const FLOAT a = D.X * D.X + D.Y * D.Y;
		FLOAT T0 = 0.f, T1 = 1.f;
		// An upright or zero-length segment would divide by zero here, so it only has to lie
		// within the radius.
		if (a > 1e-6f)
		{
			const FLOAT b = 2.f * (Rel.X * D.X + Rel.Y * D.Y);
			const FLOAT c = Rel.X * Rel.X + Rel.Y * Rel.Y - R * R;
			const FLOAT Disc = b * b - 4.f * a * c;
			if (Disc < 0.f) return 0;
			const FLOAT Root = std::sqrt(Disc);
			T0 = std::max(T0, (-b - Root) / (2.f * a));
			T1 = std::min(T1, (-b + Root) / (2.f * a));
		}
		else if (Rel.X * Rel.X + Rel.Y * Rel.Y > R * R)
			return 0;
		if (std::fabs(D.Z) > 1e-6f)
		{
			const FLOAT Za = (-H - Rel.Z) / D.Z, Zb = (H - Rel.Z) / D.Z;
			T0 = std::max(T0, std::min(Za, Zb));
			T1 = std::min(T1, std::max(Za, Zb));
		}
		else if (std::fabs(Rel.Z) > H)
			return 0;
		// An empty window is a miss, which also covers a cylinder wholly behind S or beyond E. A
		// start inside the cylinder gives a Time of 0.
		if (T0 > T1) return 0;
		Time = T0;
		return 1;
	}
}

FLOAT FShootGoal::Now() const { return Controller.LevelTime(); }

// What is in the hand comes before the primary weapon, so either may be null and callers check the
// result.
AActor* FShootGoal::HandWeapon() const
{
	const AEAIPawn* Body = Controller.EPawn;
	if (!Body) return nullptr;
	return Body->HandItem ? Body->HandItem : Body->PrimaryWeapon;
}

// DeltaTime must already be this frame's, which is why both execute methods store it before
// anything else. Out is only meaningful when this returns true.
UBOOL FShootGoal::ReadWeapon(FNpcWeaponView& Out) const
{
	FNpcWeaponLink* Link = appNpcWeaponLink();
	AActor* Item = HandWeapon();
	return Link && Item && Link->Read(Item, DeltaTime, Out);
}

// Puts the firing state back to the start of a fight. A NextFireDecision of 0 tells FireAt that no
// pause has been drawn yet, so its first decision uses fixed values.
void FShootGoal::ResetFiring()
{
	if (FNpcWeaponLink* Link = appNpcWeaponLink(); Link && HandWeapon()) Link->SetFireMode(HandWeapon(), FM_Reset);
	FireState &= ~static_cast<DWORD>(FS_RetryPoints | FS_Traced | FS_ShotPending);
	NextShotTime = NextFireDecision = 0.f;
	AimPointCursor = 0;
	ShotHitActor = nullptr;
	// Begins at five hits in ten and makes the next decision a hit, unless the target is another
	// NPC.
	History.Reset();
	Controller.AimFlags &= ~static_cast<DWORD>(AIMF_WeaponAimed);
}

BYTE FShootGoal::ChooseFireMode(UBOOL bAutomatic) { return History.ChooseFireMode(bAutomatic); }

// Gathers distance, light and accuracy into a chance and lets the history draw against it. An
// accuracy of 0.4 at 150 units doubles to 0.8, so within its bounds a draw below 8 is a hit. For
// an AEAIPawn target the history always answers with a miss.
UBOOL FShootGoal::ShouldShotHit(AActor* Target, UBOOL bBonus)
{
	const APawn* Body = Controller.Pawn;
	if (!Target || !Body) return 0;
	const UBOOL bNpcTarget = Cast<AEAIPawn>(Target) != nullptr;
	FShotChanceInput In;
	In.Distance = (Target->Location - Body->Location).Size();
	// A target that is not an AEPawn counts as fully lit. A light of 25 reads as about 9.8, below
	// the 10 under which a target past 500 units gets the small fixed chances.
	const AEPawn* Seen = Cast<AEPawn>(Target);
	// How lit the target stands, as the NPC's eyes take it (0-255 light, read on the 0-100 scale).
	In.Visibility = Seen ? Seen->CachedVisibility * (100.f / 255.f) : 100.f;
	In.bBonus = bBonus;
	In.bAccuracyBonus = (Controller.GetPatternFlags() & PatternAccuracyBonus) != 0;
	FNpcWeaponView Weapon;
	In.bSingleShotKind = ReadWeapon(Weapon) && (Weapon.Flags & NWF_SingleShot);
	In.Accuracy = Accuracy;
	In.AccuracyMin = AccuracyMin;
	In.AccuracyMax = AccuracyMax;
	return History.ShouldHit(appShotHitChance(In), bNpcTarget);
}

// Finds the first thing on the line: the world's own line test sets the distance to beat, then the
// upright cylinders of the target and the listed pawns compete with it. HitLocation is left
// untouched when nothing is hit, so the caller must fill it beforehand.
AActor* FShootGoal::TraceShot(AActor* Target, const FVector& Start, const FVector& End, FVector& HitLocation) const
{
	FLOAT Best = 1.f;
	AActor* Hit = nullptr;
	if (Controller.Host)
	{
		FNavLineHit Wall;
		if (Controller.Host->World->LineBlocked(Wall, Start, End, FVector(0.f, 0.f, 0.f), ShotTraceFlags, Controller.Pawn))
		{
			Best = Wall.Time;
			Hit = Wall.Actor;
			HitLocation = Wall.Location;
		}
	}
	auto Consider = [&](AActor* A)
	{
		FLOAT T = 0.f;
		if (!A || A == Controller.Pawn || !EntersCylinder(*A, Start, End, T) || T >= Best) return;
		Best = T;
		Hit = A;
		HitLocation = Start + (End - Start) * T;
	};
	// The target is tested apart from the list because it may not be a pawn. Going first, it also
	// keeps the hit when another pawn is entered at exactly the same time.
	Consider(Target);
	if (Controller.Host)
		for (AActor* A : Controller.Host->GetPawnList())
			if (A != Target) Consider(A);
	return Hit;
}

// Picks the point, traces the line and records the outcome. A true result tells FireAt to hold the
// shot: that is the answer without a target or weapon, and when the line fails to reach a target
// seen in this cycle. A line that reaches the target returns 0.
UBOOL FShootGoal::AimShot(AActor* Target, UBOOL bHit, UBOOL bSpray, UBOOL bSeen)
{
	(void)bSpray;
	FNpcWeaponView Weapon;
	if (!Target || !ReadWeapon(Weapon)) return 1;
	TArray<FVector> Points;
	// A body without its skeleton has no points to aim at but its own place.
	if (AEPawn* P = Cast<AEPawn>(Target); P && P->Mesh && P->MeshInstance) P->GetVisibilityTestPoints(Points);
	ShotStart = Weapon.Muzzle;
	FVector Aim = Target->Location;
	FVector Toward;
	// While points are being retried, a planned miss also aims at the point under the cursor
	// instead of being pushed aside.
	if (bHit || (FireState & FS_RetryPoints))
	{
		// An empty list of points leaves the target's own place to aim at.
		if (Points.Num() > 0) Aim = Points(((AimPointCursor % Points.Num()) + Points.Num()) % Points.Num());
		Toward = Aim;
	}
	else
	{
		if (Points.Num() > 0) Aim = Points(appRand() % Points.Num());
		// A miss is pushed level and outward from the target's axis: a point 10 units to its side
		// is aimed at 50 units out. A point on the axis has no outward direction, so a fixed one
		// stands in for it.
		const FVector Out = Flat(Aim - Target->Location).SafeNormal();
		Toward = Aim + (Out.IsZero() ? FVector(0.f, 1.f, 0.f) : Out) * MissPush;
	}
	AimPoint = Aim;
	// The line runs on through the aimed point to the weapon's full range.
	ShotEnd = ShotStart + (Toward - ShotStart).SafeNormal() * Weapon.Range;
	// Set first because TraceShot leaves the location alone when nothing is hit.
	ShotHitLocation = ShotEnd;
	ShotHitActor = TraceShot(Target, ShotStart, ShotEnd, ShotHitLocation);
	FireState |= FS_Traced;
	if (ShotHitActor == Target)
	{
		if (IsPawn(Target)) Controller.SendEvent(AIEVENT_GoalActorBlocks, Target, Target->Location);
		// The history counts what the line reached, not what was planned, so a planned miss that
		// strikes the target counts as a hit.
		History.Record(1);
		FireState &= ~static_cast<DWORD>(FS_RetryPoints);
		return 0;
	}
	// Only a pawn standing still under an NPC controller is told that it is in the way.
	if (APawn* InWay = Cast<APawn>(ShotHitActor); InWay && InWay->Velocity.IsZero())
		if (AEAIController* Other = Cast<AEAIController>(InWay->Controller); Other && Controller.AIManager)
		{
			FAIEvent E;
			E.Code = AIEVENT_YouBlockMyPath;
			E.Subject = Controller.Pawn;
			E.Location = Controller.Pawn ? Controller.Pawn->Location : FVector(0.f, 0.f, 0.f);
			Controller.AIManager->SendAIEvent(Other, E);
		}
	History.Record(0);
	if (bHit)
	{
		// The first blocked hit only switches the retry on, at point 0. With three points the next
		// three blocked hits move the cursor through 1 and 2 and back to 0, and that last one
		// reports the path as blocked.
		if (FireState & FS_RetryPoints)
		{
			++AimPointCursor;
			if (Points.Num() == 0 || AimPointCursor >= Points.Num())
			{
				AimPointCursor = 0;
				Controller.SendEvent(AIEVENT_PathBlockedRepeatedly, ShotHitActor, ShotHitLocation);
			}
		}
		else
		{
			FireState |= FS_RetryPoints;
			AimPointCursor = 0;
		}
	}
	return bSeen;
}

// Puts the fire mode, the recoil and the prepared shot in place before the Fire event goes out.
// bPrepared must be set only after AimShot has filled the shot's line.
void FShootGoal::Release(const FNpcWeaponView& Weapon, FLOAT RecoilShare, UBOOL bPrepared)
{
	AActor* Item = HandWeapon();
	if (FNpcWeaponLink* Link = appNpcWeaponLink(); Link && Item) Link->SetFireMode(Item, FireMode);
	// Only a burst shortens the recoil: a PawnRecoilTime of 0.4 with a share of 0.25 gives 0.1.
	RecoilTime = PawnRecoilTime * (FireMode == FM_Burst ? RecoilShare : 1.f);
	FNpcPreparedShot& Shot = Controller.PreparedShot;
	// Wiped at each release, so that a blind or spraying shot does not carry the line of an
	// earlier one.
	Shot = FNpcPreparedShot();
	if (bPrepared)
	{
		Shot.bReady = 1;
		Shot.Start = ShotStart;
		Shot.End = ShotEnd;
		Shot.HitActor = ShotHitActor;
		Shot.HitLocation = ShotHitLocation;
		// Points back along the line to the muzzle; it is not taken from the surface that was hit.
		Shot.HitNormal = (ShotStart - ShotEnd).SafeNormal();
		Shot.Damage = Weapon.Damage;
		// The line is the controller's; what it strikes, bone by bone, the weapon's own trace along it decides.
		Shot.bTraceAgain = 1;
	}
	if (Item) Item->RaiseEvent(FName(TEXT("Fire")));
}

// Decides whether the window to fire is open, paces the shots, aims and releases. It returns 0
// only when there is no target, body or readable weapon or the clip is empty; holding fire still
// returns 1. Execute fails the goal on 0.
UBOOL FShootGoal::FireAt(AActor* Target, UBOOL bSpray, UBOOL bBlind, UBOOL bSteady)
{
	bFiredThisFrame = 0;
	FireState &= ~static_cast<DWORD>(FS_Traced);
	APawn* Body = Controller.Pawn;
	FNpcWeaponView Weapon;
	if (!Target || !Body || !ReadWeapon(Weapon)) return 0;
	const FLOAT T = Now();
	const UBOOL bSingleShot = (Weapon.Flags & NWF_SingleShot) != 0;
	const UBOOL bAutomatic = (Weapon.Flags & NWF_Automatic) != 0;

	// Blind fire goes straight ahead of the muzzle and skips sight, the shot history and the drawn
	// pauses. Only a single-shot weapon is given a pause here.
	if (bBlind)
	{
		FireMode = bSingleShot ? FM_Single : FM_Burst;
		if (Weapon.ClipAmmo <= 0)
		{
			bWindowOpen = 0;
			return 0;
		}
		if (T < NextShotTime)
		{
			bWindowOpen = 0;
			return 1;
		}
		if (bSingleShot) NextShotTime = T + SingleShotPause;
		AimPoint = Weapon.Muzzle + Weapon.Facing * MuzzleReach;
		bWindowOpen = 1;
		bFiredThisFrame = 1;
		Release(Weapon, 0.5f, 0);
		return 1;
	}

	if (bAutomatic) FireMode = FM_Burst;
	if (Weapon.ClipAmmo <= 0)
	{
		bWindowOpen = 0;
		return 0;
	}
	if (bSteady && !bAutomatic) FireMode = FM_Single;
	if (T < NextShotTime) return 1;

	UBOOL bSeen = 0, bLost = 0;
	// A target the NPC has no knowledge of counts as neither seen nor lost.
	if (const FNpcKnowledge* K = Controller.Knowledge())
		if (const INT i = K->FindKnownActor(Target); i >= 0 && i < K->KnownActors.Num())
		{
			bSeen = K->KnownActors(i).Has(KF_SeenThisCycle);
			bLost = K->KnownActors(i).Awareness == 3;
		}
	const FVector Focus = Controller.FocusPoint;
	if (!IsPawn(Target) || (!bSpray && !bLost))
	{
		const FLOAT D = (Target->Location - Body->Location).Size();
		const FLOAT Speed = Target->Velocity.Size();
		// Near or fast targets are fired at without drawn pauses. At 450 units a speed of 350
		// qualifies and 200 does not; under 350 units speed does not matter.
		if ((D < 400.f && Speed > 100.f) || D < 350.f || (D < 500.f && Speed > 300.f))
		{
			if (bSingleShot)
			{
				FireMode = FM_Single;
				// The wait test above has already passed, so this shot may still go and the pause
				// holds the next one.
				NextShotTime = NextFireDecision = T + SingleShotPause;
			}
			else
			{
				FireMode = FM_Burst;
				NextShotTime = T;
				// Moved ten seconds ahead on each pass, which keeps the pause drawing below from
				// running while the target stays near.
				NextFireDecision = T + 10.f;
			}
		}
		AimPoint = !Focus.IsZero() ? Focus : Weapon.Muzzle + Weapon.Facing * MuzzleReach;
		bWindowOpen = 1;
	}
	else if (bSpray)
	{
		bWindowOpen = 1;
		bFiredThisFrame = 1;
		// Once the focus lies close to the head of a target in sight, the spray becomes aimed fire
		// for this call. The dot product is clamped because rounding could take it past 1, where
		// acos has no value.
		if (!Focus.IsZero() && bSeen)
		{
			FVector Head = Target->Location + FVector(0.f, 0.f, Target->CollisionHeight);
			const FVector A = (Focus - Body->Location).SafeNormal(), B = (Head - Body->Location).SafeNormal();
			const FLOAT Angle = std::acos(std::clamp(A | B, -1.f, 1.f));
			if (Angle < SprayStopAngle || (Focus - Head).Size() < SprayStopNear) bSpray = 0;
		}
		AimPoint = !Focus.IsZero() ? Focus : Weapon.Muzzle + Weapon.Facing * MuzzleReach;
	}
	else
		bWindowOpen = 0;

	// The cadence: bursts and single shots with drawn pauses between them.
	if (bWindowOpen && T > NextFireDecision && (FireState & FS_ShotPending))
	{
		FireState &= ~static_cast<DWORD>(FS_ShotPending);
		bWindowOpen = 0;
		// The first decision after a reset draws nothing: a single-shot weapon waits half a second
		// and others do not wait.
		if (NextFireDecision > 0.f)
		{
			FireMode = ChooseFireMode(bAutomatic);
			FLOAT K, L;
			if (bSingleShot)
			{
				K = appBiasedRand(0.7f, 1.2f);
				L = 0.6f;
			}
			else if (bSteady)
			{
				// appBiasedRand takes the median and the top, so the usual steady pause is 0.45 +
				// 0.6 = 1.05 seconds, against 0.3 + 0.4 = 0.7 in the branch below.
				L = 0.6f;
				K = appBiasedRand(0.5f, 1.f) * 0.9f;
			}
			else
			{
				L = 0.4f;
				K = appBiasedRand(0.5f, 1.f) * 0.6f;
			}
			NextShotTime = T + K + L;
		}
		else
		{
			NextShotTime = T + (bSingleShot ? SingleShotPause : 0.f);
			FireMode = bAutomatic ? FM_Burst : FM_Single;
		}
		// Overrides a burst that the history may have chosen, since this weapon cannot fire one.
		if (bSingleShot) FireMode = FM_Single;
		if (FireMode == FM_Burst)
		{
			// With a next shot at 20.7 the burst ends at 21.7, and a draw of 0.5 puts the next
			// decision at 22.25.
			BurstEndTime = NextShotTime + 1.f;
			NextFireDecision = BurstEndTime + 1.1f * appBiasedRand(0.5f, 1.f);
		}
		else
			NextFireDecision = NextShotTime;
	}
	// A burst under way goes on to its end time even if the target has been lost meanwhile.
	if (!bWindowOpen && FireMode == FM_Burst && T < BurstEndTime) bWindowOpen = 1;
	if (!bWindowOpen || Weapon.bRefiring) return 1;

	UBOOL bTraced = 0;
	if (bSpray)
	{
		// Adds up to 30 units on each axis. Shots at a pawn are always scattered, at other targets
		// about four in five.
		if (IsPawn(Target) || appFrand() > 0.2f)
			AimPoint += FVector(appFrand() * 30.f, appFrand() * 30.f, appFrand() * 30.f);
	}
	else if (!IsPawn(Target))
		AimPoint = Target->Location;
	else
	{
		if (AimShot(Target, ShouldShotHit(Target, bSteady), bSpray, bSeen))
		{
			bWindowOpen = 0;
			return 1;
		}
		bTraced = 1;
	}
	// The weapon gets its aim point before the alignment test, so a shot held there still leaves
	// it something to turn to.
	if (FNpcWeaponLink* Link = appNpcWeaponLink(); Link && HandWeapon()) Link->SetAimPoint(HandWeapon(), AimPoint);
	Controller.AimFlags |= AIMF_WeaponAimed;
	const FVector ToAim = (AimPoint - Weapon.Muzzle).SafeNormal();
	if ((ToAim | Weapon.Facing) < AlignedDot && (Target->Location - Body->Location).Size() >= AlignedNear)
	{
		bWindowOpen = 0;
		return 1;
	}
	// Kept only for targets that are not pawns; a pawn clears it.
	ShotTarget = IsPawn(Target) ? nullptr : Target;
	// Arms the pause drawing for a later call.
	FireState |= FS_ShotPending;
	Release(Weapon, 0.25f, bTraced);
	return 1;
}

// Starts a turn when the point leaves 85 percent of the half sight angle, 38.25 degrees for a half
// angle of 45, and then turns until nearly exact. The gap between the two limits keeps the body
// from twitching after small movements.
UBOOL FShootGoal::TurnToward(const FVector& Point, FVector& TurnDir, UBOOL& bTurning)
{
	APawn* Body = Controller.Pawn;
	if (!Body) return 1;
	const FVector Facing = Flat(Body->Rotation.Vector()).SafeNormal();
	const FVector To = Flat(Point - Body->Location).SafeNormal();
	const AEAIPawn* Npc = Controller.EPawn;
	// The half field of view is in degrees, as sight reads it.
	const FLOAT HalfDegrees = Npc && Npc->NPCSightHalfAngleH > 0.f ? Npc->NPCSightHalfAngleH : 45.f;
	if (!bTurning && !To.IsZero() && (Facing | To) < std::cos(appDegToRad(0.85f * HalfDegrees)))
	{
		bTurning = 1;
		// The direction is fixed when the turn starts; a point that moves meanwhile is looked at
		// again only after the turn ends.
		TurnDir = To;
	}
	if (bTurning)
	{
		const INT Want = Flat(TurnDir).Rotation().Yaw;
		// Cutting to 16 bits takes the short way round the circle: from yaw 65000 to 1000 the
		// difference of -64000 becomes 1536.
		const INT Diff = static_cast<SWORD>(static_cast<_WORD>(Want - Body->Rotation.Yaw));
		if (std::abs(Diff) < TurnDoneUnits)
			bTurning = 0;
		else
			Body->Rotation.Yaw += static_cast<INT>(Diff * TurnInterp);
	}
	// The pawn aims once it faces where it looks.
	if (AEAIPawn* Aimer = Controller.EPawn) Aimer->bAiming = !bTurning;
	return 1;
}

// Each call prepares the goal if it has not started, sets posture and focus, turns the body and
// then fires. It ends when the target is no longer valid, when firing fails or when the time set
// for the fight runs out.
INT FShootGoal::Execute(UEGoal& Goal, FLOAT DeltaSeconds)
{
	DeltaTime = DeltaSeconds;
	APawn* Body = Controller.Pawn;
	if (!Body) return GR_Failed;
	if (!Goal.HasFlag(GF_Started))
	{
		// A seated NPC gets up before it fights.
		if (Controller.Seat.State == SST_Seated || Controller.Seat.State == SST_Taking) return GR_Running;
		Mover.BypassActor = nullptr;
		if (!Goal.Target) return GR_Failed;
		// Decided once at the start: a goal without a positive duration has no time limit.
		Goal.SetFlag(SGF_Timed, GoalFightDuration(Goal) > 0.f);
		ResetFiring();
		if (Goal.MoveFlag == MOVE_NotSpecified) Goal.MoveFlag = (Controller.PostureFlags & 0x1) ? MOVE_CrouchWalk : MOVE_StandWalk;
		Goal.SetFlag(GF_Started, 1);
		if (Controller.Host) Controller.Host->BlendChannelOut(NPCANIM_IdleOverlay, 0.2f);
		// An NPC that holds nothing takes its weapon up first.
		if (AEAIPawn* Npc = Controller.EPawn; Npc && !Npc->HandItem)
		{
			UBOOL bPrimary = 1;
			Npc->RaiseEvent(FName(TEXT("SelectWeapon")), &bPrimary);
			UBOOL bNoHand = 0;
			Npc->RaiseEvent(FName(TEXT("AttachWeaponToHand")), &bNoHand);
		}
		if (!Goal.FocusLocation.IsZero())
		{
			// ResumeLocation holds a direction here, not a place; TurnToward uses it as the
			// direction of the turn.
			Goal.ResumeLocation = (Goal.FocusLocation - Body->Location).SafeNormal();
			Goal.SetFlag(SGF_Turning, 1);
		}
	}
	// The clip is refilled on each call while the flag is set, ahead of the fire step that would
	// fail on an empty one.
	if (Goal.HasFlag(SGF_Reload))
		if (FNpcWeaponLink* Link = appNpcWeaponLink(); Link && HandWeapon()) Link->RefillClip(HandWeapon());
	const UBOOL bCrouch = Goal.MoveFlag == MOVE_CrouchWalk || Goal.MoveFlag == MOVE_CrouchJog;
	Controller.PostureFlags = bCrouch ? (Controller.PostureFlags | 0x1u) : (Controller.PostureFlags & ~0x1u);

	AActor* Target = Goal.Target;
	FVector Focus = Controller.FocusPoint;
	if (Target && !(Goal.HasFlag(SGF_Spray) && !Goal.FocusLocation.IsZero()))
	{
		Focus = Target->Location + FVector(0.f, 0.f, FocusRaise);
		// A player is looked for where the NPC last knew them to be, so unseen movement does not
		// pull the focus along.
		if (Target->IsPlayerPawn())
			if (const FNpcKnowledge* K = Controller.Knowledge())
				if (const INT i = K->FindKnownActor(Target); i >= 0 && i < K->KnownActors.Num()) Focus = K->KnownActors(i).LastKnownLocation;
	}
	// A focus given by the goal overrides the target's position.
	if (!Goal.FocusLocation.IsZero()) Focus = Goal.FocusLocation;
	// A focus almost on top of the body gives no steady direction, so a point straight ahead
	// replaces it.
	if ((Focus - Body->Location).Size() < FocusTooNear)
		Focus = Body->Location + Flat(Body->Rotation.Vector()).SafeNormal() * 100.f;
	Controller.FocusPoint = Focus;
	Goal.GoalTime = std::max(0.f, Goal.GoalTime - DeltaSeconds);

	if (Focus.IsZero() || Goal.HasFlag(SGF_Blind))
	{
		if (AEAIPawn* Npc = Controller.EPawn) Npc->bAiming = 1;
	}
	else
	{
		UBOOL bTurning = Goal.HasFlag(SGF_Turning);
		TurnToward(Focus, Goal.ResumeLocation, bTurning);
		Goal.SetFlag(SGF_Turning, bTurning);
	}
	// Comes after the turn, which clears bAiming, so that the NPC can fire while still turning.
	if (Goal.HasFlag(SGF_ForceAim))
		if (AEAIPawn* Npc = Controller.EPawn) Npc->bAiming = 1;
	Mover.StandStill();

	const AEAIPawn* Npc = Controller.EPawn;
	// An NPC that is still turning is not aiming, and so holds its fire.
	if (!Goal.HasFlag(SGF_HoldFire) && Npc && Npc->bAiming)
		if (!FireAt(Target, Goal.HasFlag(SGF_Spray), Goal.HasFlag(SGF_Blind), Goal.HasFlag(SGF_Steady))) return GR_Failed;

	if (!IsValidTarget(Target, Controller))
	{
		// A downed enemy leaves the NPC to choose its next one.
		if (FNpcKnowledge* K = IsPawn(Target) ? Controller.Knowledge() : nullptr) K->ReportEnemyChoice();
		return GR_Done;
	}
	if (!Goal.HasFlag(SGF_Timed)) return GR_Running;
	GoalFightDuration(Goal) -= DeltaSeconds;
	if (GoalFightDuration(Goal) > 0.f) return GR_Running;
	// When the time runs out in the middle of a burst, the goal waits for the burst to end.
	return FireMode != FM_Burst || Now() >= BurstEndTime ? GR_Done : GR_Running;
}

// Fires a weapon the NPC operates, without the turning and focus steps of Execute. It always
// reports running, whatever FireAt returns, so something else has to end the goal.
INT FShootGoal::ExecuteMachinery(UEGoal& Goal, FLOAT DeltaSeconds)
{
	DeltaTime = DeltaSeconds;
	APawn* Body = Controller.Pawn;
	if (!Body) return GR_Running;
	FNpcWeaponLink* Link = appNpcWeaponLink();
	AActor* Item = HandWeapon();
	if (!Goal.HasFlag(GF_Started))
	{
		if (Controller.Host) Controller.Host->BlendChannelOut(NPCANIM_IdleOverlay, 0.2f);
		FName UserAnim;
		if (Link && Item && Controller.Host && Link->ReadMachinery(Item, UserAnim))
			// The whole body and both aim channels hold the user's stance; the aim blends over it.
			for (const INT Channel : {static_cast<INT>(NPCANIM_FullBody), MachinerySideChannel, MachineryUpChannel})
			{
				FGoalAnimPlay Play;
				Play.Channel = Channel;
				Play.Anim = UserAnim;
				Play.bLoop = 1;
				Controller.Host->PlayGoalAnim(Play);
			}
		Goal.SetFlag(GF_Started, 1);
		Body->SetPhysics(PM_Walking, nullptr, FVector(0.f, 0.f, 1.f));
	}
	// Aimed before the fire step, so the muzzle and facing that step reads follow the call to aim.
	if (Link && Item && Goal.Target) Link->AimMachinery(Item, Body, Goal.Target);
	FireAt(Goal.Target, Goal.HasFlag(SGF_Spray), Goal.HasFlag(SGF_Blind), Goal.HasFlag(SGF_Steady));
	return GR_Running;
}
