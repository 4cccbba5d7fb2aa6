// PM_SurfaceCrawl: a pawn held on a crawlable surface in any orientation,
// facing it and pressed onto it (ladders, climbing walls). A pawn that
// would leave the surface is put back and stops: it never falls off.
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/Level.h"
#include "engine/Level/Brush.h"
#include "engine/Level/PhysicsConstants.h"

#include "core/Math/GlobalMath.h"

using namespace Physics;

namespace
{
	// The probes reach this far past the cylinder's radius.
	constexpr FLOAT CrawlProbeReach = 20.f;
	// The corner probes keep this far inside the cylinder's side and its top and bottom.
	constexpr FLOAT CrawlCornerInsetSide = 5.f;
	constexpr FLOAT CrawlCornerInsetHeight = 15.f;
	// The corners' normals must agree with the centre's to this much per component.
	constexpr FLOAT CrawlPlaneTolerance = 0.01f;
	constexpr DWORD CrawlProbeTrace = TF_Movers | TF_Level | TF_Material;  // 0x86
	// How far each step presses the pawn onto the surface.
	constexpr FLOAT CrawlPress = 30.f;
	// Sub-stepping of a non-player crawler starts past this reach squared (or the radius squared).
	constexpr FLOAT CrawlSubStepReachSquared = 1225.f;

	FVector YawFacing(INT Yaw) { return FRotator(0, Yaw, 0).Vector(); }

	// One probe along Dir: the hit, its normal turned to face the probe.
	UBOOL CrawlProbe(ULevel* Level, APawn* Pawn, const FVector& Start, const FVector& Dir, FLOAT Reach, FCheckResult& Hit)
	{
		Hit = NewHit();
		if (Level->SingleLineCheck(Hit, Pawn, Start + Dir * Reach, Start, CrawlProbeTrace, FVector(0.f, 0.f, 0.f))) return 0;
		if ((Hit.Normal | Dir) > 0.f) Hit.Normal = -Hit.Normal;
		return 1;
	}

	UBOOL SameNormal(const FVector& A, const FVector& B)
	{
		const FVector D = A - B;
		return D.X < CrawlPlaneTolerance && D.X > -CrawlPlaneTolerance && D.Y < CrawlPlaneTolerance && D.Y > -CrawlPlaneTolerance
			&& D.Z < CrawlPlaneTolerance && D.Z > -CrawlPlaneTolerance;
	}
}

UBOOL APawn::IsCrawlableHit(const FCheckResult& Hit)
{
	return Hit.Time < 1.f && Hit.Actor && Hit.Actor->HasFlag3(AF3_CrawlableSurface);
}

UBOOL APawn::FindCrawlSurface(FVector& OutNormal, AActor** OutActor, FVector AtLocation, FRotator AtRotation)
{
	if (!Level) return 0;
	const FLOAT Reach = CollisionRadius + CrawlProbeReach;
	FCheckResult Centre;
	if (!CrawlProbe(Level, this, AtLocation, YawFacing(AtRotation.Yaw), Reach, Centre) || !IsCrawlableHit(Centre)) return 0;

	// The corners are probed square to the surface the centre found.
	const INT SurfaceYaw = (-Centre.Normal).Rotation().Yaw;
	const FVector Along = YawFacing(SurfaceYaw);
	const FVector Side = YawFacing(SurfaceYaw + 16384);
	const FVector Up(0.f, 0.f, 1.f);
	const FLOAT SideReach = CollisionRadius - CrawlCornerInsetSide;
	const FLOAT UpReach = CollisionHeight - CrawlCornerInsetHeight;
	for (INT Corner = 0; Corner < 4; ++Corner)
	{
		const FVector Start = AtLocation + Side * ((Corner & 1) ? SideReach : -SideReach) + Up * ((Corner & 2) ? UpReach : -UpReach);
		FCheckResult Hit;
		if (!CrawlProbe(Level, this, Start, Along, Reach, Hit) || !IsCrawlableHit(Hit) || !SameNormal(Hit.Normal, Centre.Normal)) return 0;
	}
	OutNormal = Centre.Normal;
	if (OutActor) *OutActor = Centre.Actor;
	return 1;
}

void APawn::PhysSurfaceCrawl(FLOAT DeltaTime, INT Iterations)
{
	if (!Controller || !Level || IsNearlyZero(FloorNormal)) return;
	const FLOAT Friction = PhysicsVolume ? PhysicsVolume->GroundFriction : 0.f;
	if (Acceleration.IsZero())
	{
		const FVector Old = Velocity;
		Velocity -= Velocity * (2.f * DeltaTime * Friction);
		if ((Velocity | Old) < 0.f) Velocity = FVector(0.f, 0.f, 0.f);
	}
	else
	{
		const FLOAT Speed = Velocity.Size();
		if (Acceleration.SizeSquared() > AccelRate * AccelRate) Acceleration = Acceleration.SafeNormal() * AccelRate;
		const FVector AccelDir = Acceleration.SafeNormal();
		Velocity -= (Velocity - AccelDir * Speed) * (DeltaTime * Friction);
	}
	Velocity += Acceleration * DeltaTime;
	Velocity -= FloorNormal * (Velocity | FloorNormal);
	const FLOAT MaxSpeed = GroundSpeed * SpeedFactor;
	if (Velocity.SizeSquared() > MaxSpeed * MaxSpeed) Velocity = Velocity.SafeNormal() * MaxSpeed;

	// The press direction is the facing the frame starts with.
	const FVector Press = (GMath.IdentityCoords / Rotation).XAxis * CrawlPress;
	const FVector FrameStart = Location;
	const UBOOL bPlayer = Cast<APlayerController>(Controller) != nullptr;
	const FLOAT RadiusSquared = CollisionRadius * CollisionRadius;
	const FLOAT SubStepLimit = RadiusSquared < CrawlSubStepReachSquared ? RadiusSquared : CrawlSubStepReachSquared;
	FLOAT Remaining = DeltaTime;
	while (Remaining > 0.f && Iterations < MaxIterations)
	{
		Iterations++;
		FLOAT Tick = Remaining;
		const FLOAT Reach = Velocity.Size() * Remaining;
		if (Remaining > MaxSubStep && (bPlayer || Reach * Reach > SubStepLimit)) Tick = SubStep(Remaining);
		Remaining -= Tick;
		const FVector Delta = Velocity * Tick;
		FVector Normal(0.f, 0.f, 0.f);
		if (IsNearlyZero(Delta))
		{
			const UBOOL bFound = FindCrawlSurface(Normal, nullptr, Location, Rotation);
			SetBit(PawnFlags2, PF2_OnCrawlSurface, bFound);
			if (!bFound) break;
			FloorNormal = Normal;
			FCheckResult PressHit = NewHit();
			Level->MoveActor(this, Press, (-Normal).Rotation(), PressHit, 0, 0, 0, 0);
			break;
		}

		const FVector StepStart = Location;
		const FVector StepFloor = FloorNormal;
		FCheckResult Hit = NewHit();
		Level->MoveActor(this, Delta, Rotation, Hit, 0, 0, 0, 0);
		if (IsPendingDestroy()) return;
		if (Hit.Time < 1.f && Hit.Normal.Z > WalkableFloorZ) Controller->eventNotifyLanded(FloorNormal);
		if (IsPendingDestroy() || !Controller) return;
		// Script may have taken the pawn off the surface: the new mode has the rest of the frame.
		if (Physics != PM_SurfaceCrawl)
		{
			if (DeltaTime > 0.f) Velocity = (Location - FrameStart) / DeltaTime;
			StartNewPhysics(Remaining, Iterations);
			return;
		}
		FCheckResult PressHit = NewHit();
		Level->MoveActor(this, Press, Rotation, PressHit, 0, 0, 0, 0);
		KeepFreeMoveClean(PressHit);
		AActor* SurfaceActor = nullptr;
		const UBOOL bFound = FindCrawlSurface(Normal, &SurfaceActor, Location, Rotation);
		SetBit(PawnFlags2, PF2_OnCrawlSurface, bFound);
		if (!bFound)
		{
			// Off the edge of the surface: back to where the step began, stopped.
			Velocity = FVector(0.f, 0.f, 0.f);
			Acceleration = FVector(0.f, 0.f, 0.f);
			Level->FarMoveActor(this, StepStart, 0, 1, 0);
			FloorNormal = StepFloor;
			return;
		}
		if (PressHit.Actor)
			SetBase(PressHit.Actor, Normal, 1);
		else
			FloorNormal = Normal;
		FCheckResult Turn = NewHit();
		Level->MoveActor(this, FVector(0.f, 0.f, 0.f), (-Normal).Rotation(), Turn, 0, 0, 0, 0);
	}
	if (DeltaTime > 0.f) Velocity = (Location - FrameStart) / DeltaTime;
}
