// The pawn's reach tests, walk and jump simulations and steering.
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/Brush.h"

#include "core/Math/GlobalMath.h"

#include <algorithm>
#include <cmath>

namespace
{
	// Reach tests outside the editor give up beyond 1600 units.
	constexpr FLOAT MaxReachDistanceSquared = 1600.f * 1600.f;
	// The cosine of about 45 degrees; steeper surfaces count as walls.
	constexpr FLOAT WalkableNormalZ = 0.707f;
	constexpr FLOAT MaxStepHeight = 35.f;

	UBOOL InEditor(const AActor* Actor)
	{
		return Actor->Level && Actor->Level->Services && Actor->Level->Services->IsEditor();
	}
}

// Dir runs from the pawn to the goal. The horizontal distance must lie within a radius and the
// height within an upward and a downward allowance, both depending on the kind of goal. A goal
// just outside the height limits gets a second chance if the pawn stands on a slope.
UBOOL APawn::ReachedDestination(const FVector& Dir, AActor* Goal, UBOOL bAnyHeight)
{
	// Adds back the height lost by crouching: with a StandHeight of 88, a standing pawn may reach
	// up 88 and one crouched to 55 may reach up 121.
	FLOAT UpAllowance = 2.f * StandHeight - CollisionHeight;
	FLOAT DownAllowance = CollisionHeight;
	FLOAT Radius = CollisionRadius;
	if (Goal)
	{
		if (Goal->HasFlag2(AF2_IsNavigationPoint))
		{
			UpAllowance = std::max(UpAllowance, Goal->CollisionHeight + 2.f - CollisionHeight + 35.f);
			DownAllowance = std::max(DownAllowance, CollisionHeight + 2.f + 35.f - Goal->CollisionHeight);
		}
		else if (Goal->HasFlag2(AF2_IsPawn))
		{
			UpAllowance = std::max(UpAllowance, Goal->CollisionHeight);
			DownAllowance = std::max(DownAllowance, Goal->CollisionHeight);
			// Pawns count as reached from a distance. With both radii 30 and a PawnReachRange of
			// 40, this gives min(45, 40) + 60 = 100.
			Radius = std::min(1.5f * CollisionRadius, PawnReachRange) + Goal->CollisionRadius + CollisionRadius;
		}
		else
		{
			UpAllowance += Goal->CollisionHeight;
			DownAllowance += Goal->CollisionHeight;
			// Other goals widen the radius only if they respond on channel 2 or in the editor;
			// otherwise the pawn's centre must come within its own radius of them.
			if (Goal->ChannelResponse[2] != 0 || InEditor(this)) Radius = Goal->CollisionRadius + CollisionRadius;
		}
	}
	if (Dir.SizeSquared2D() > Radius * Radius) return 0;
	if (bAnyHeight) return 1;
	if ((Dir.Z >= 0.f && Dir.Z <= UpAllowance) || (Dir.Z < 0.f && -Dir.Z <= DownAllowance)) return 1;
	// Too far off for any slope to explain, so the trace below is saved.
	if (Dir.Z > 2.f * UpAllowance || -Dir.Z > 2.f * DownAllowance) return 0;
	if (!Level) return 0;
	FCheckResult Hit(1.0f);
	Level->SingleLineCheck(Hit, this, Location - FVector(0, 0, 6), Location, 6, FVector(CollisionRadius, CollisionRadius, CollisionHeight));
	const FLOAT Nz = Hit.Normal.Z;
	// Nearly flat ground gives no reason for extra height, and ground too steep to walk on gives
	// no footing.
	if (Nz >= 0.95f || Nz < WalkableNormalZ) return 0;
	// Turns the normal into rise per unit of run: a Z of 0.8 gives a slope of 0.75.
	const FLOAT Slope = std::sqrt(1.f / (Nz * Nz) - 1.f);
	if (-Dir.Z < Slope * CollisionRadius + StandHeight) return 1;
	const FLOAT GoalRadius = Goal ? Goal->CollisionRadius : 80.f;
	if (CollisionRadius < GoalRadius && Dir.Z < (GoalRadius + 15.f - CollisionRadius) * Slope + StandHeight) return 1;
	return 0;
}

// Runs the cheap refusals first, then a sight line, then the walk simulation in Reachable. A
// nonzero result is either 1 from a shortcut or the reach flags of the walk.
INT APawn::ActorReachable(AActor* Goal, UBOOL bKnowVisible, UBOOL bNoAnchorCheck)
{
	if (!Goal || !Level) return 0;
	const FVector Offset = Goal->Location - Location;
	// A narrow pawn within 48 units horizontally of its own anchor is taken to be there, with no
	// trace and no height test.
	if (!bNoAnchorCheck && Goal->HasFlag2(AF2_IsNavigationPoint) && CollisionRadius <= 36.f && Anchor
		&& reinterpret_cast<AActor*>(Anchor) == Goal && !reinterpret_cast<AActor*>(Anchor)->IsPendingDestroy()
		&& Offset.SizeSquared2D() < 48.f * 48.f)
		return 1;
	if (!InEditor(this))
	{
		if (Offset.SizeSquared() > MaxReachDistanceSquared) return 0;
		if (HurtByVolume(Goal)) return 0;
		if (!(PawnFlags & PF_CanWalk)) return 0;
	}
	if (!bKnowVisible)
	{
		FCheckResult Hit(1.0f);
		const FVector Eyes = Location + FVector(0, 0, BaseEyeHeight);
		// A world hit names the level information, so only the goal itself may stop the line.
		if (!Level->SingleLineCheck(Hit, this, Goal->Location, Eyes, 6) && Hit.Actor != Goal) return 0;
	}
	if (Goal->HasFlag2(AF2_IsPawn))
	{
		// The same reach as for a pawn in ReachedDestination, but measured in three dimensions.
		const FLOAT Reach = std::min(1.5f * CollisionRadius, PawnReachRange) + Goal->CollisionRadius + CollisionRadius;
		if (Offset.SizeSquared() <= Reach * Reach) return 1;
	}
	FVector Destination = Goal->Location;
	const FVector Start = Location;
	// Places the pawn at the goal for a moment to learn where its cylinder really comes to rest,
	// then moves it back, because Reachable walks from the current location. If it does not fit
	// there, the goal's own location is used.
	if (Level->FarMoveActor(this, Goal->Location, 1, 0, 0))
	{
		Destination = Location;
		Level->FarMoveActor(this, Start, 1, 1, 0);
	}
	return Reachable(Destination, 0, Goal);
}

// Like ActorReachable but for a bare point: the distance limit is horizontal, and a player pawn in
// the sight line does not block it.
INT APawn::PointReachable(FVector Point, UBOOL bKnowVisible, UBOOL bNoFloorCheck)
{
	if (!Level) return 0;
	if (!InEditor(this) && (Point - Location).SizeSquared2D() > MaxReachDistanceSquared) return 0;
	if (!bKnowVisible)
	{
		FCheckResult Hit(1.0f);
		const FVector Eyes = Location + FVector(0, 0, BaseEyeHeight);
		if (!Level->SingleLineCheck(Hit, this, Point, Eyes, 0x80020) && !(Hit.Actor && Hit.Actor->IsPlayerPawn())) return 0;
	}
	const FVector Start = Location;
	if (Level->FarMoveActor(this, Point, 1, 0, 0))
	{
		Point = Location;
		Level->FarMoveActor(this, Start, 1, 1, 0);
	}
	if (!bNoFloorCheck)
	{
		FCheckResult Hit(1.0f);
		// Looks for ground up to 100 units below the feet; a point hanging over nothing is refused
		// unless the caller skips this check.
		Level->SingleLineCheck(Hit, this, Point - FVector(0, 0, CollisionHeight + 100.f), Point, 0x37);
		if (Hit.Time >= 1.f) return 0;
	}
	return Reachable(Point, 0, nullptr);
}

// Walks the real pawn towards the destination in small steps, then puts back its location and
// velocity whatever the outcome. Success returns the flags, which are nonzero because R_WALK is
// set; failure returns 0.
INT APawn::Reachable(FVector Destination, INT ReachFlags, AActor* Goal)
{
	if (!Level) return 0;
	const FVector Start = Location;
	const FVector StartVelocity = Velocity;
	FLOAT StepSize = std::max(CollisionRadius, 12.f);
	if (InEditor(this)) StepSize = 16.f;
	// The budget is tested after it is lowered, so 40 allows 41 steps, about 1476 units at a step
	// of 36. It also ends walks that slide about without arriving.
	INT Budget = (HasPawnFlag(PF_ShortReachTest) || IsPlayerPawn()) ? 40 : 100;
	ReachFlags |= R_WALK;
	UBOOL bSuccess = 0;
	for (;;)
	{
		FVector Dir = Destination - Location;
		if (ReachedDestination(Dir, Goal, 0))
		{
			bSuccess = 1;
			break;
		}
		Dir.Z = 0.f;
		// A last step shorter than StepSize is taken whole and must gain 8 units; a full step is
		// content with 4.1, as walls may eat part of it.
		FLOAT MinMove = 8.f;
		if (Dir.Size2D() >= StepSize)
		{
			Dir = Dir.SafeNormal() * StepSize;
			MinMove = 4.1f;
		}
		FCheckResult Hit(1.0f);
		INT Result = WalkMove(Dir, Hit, Goal, MinMove);
		UBOOL bGoOn = 0;
		if (Result == WM_Moved)
		{
			bGoOn = 1;
		}
		else if (Result == WM_HitGoal)
		{
			bSuccess = 1;
			break;
		}
		else
		{
			if (Region.ZoneNumber == 0) break;
			// A long stride may miss a narrow ledge. WalkMove has already put the pawn back, so
			// one retry is made with a step of 35; a second fall ends the walk.
			if (Result == WM_Fell && StepSize > 35.f)
			{
				StepSize = 35.f;
				bGoOn = 1;
			}
		}
		if (bGoOn && Result == WM_Moved)
		{
			FCheckResult Floor(1.0f);
			Level->SingleLineCheck(Floor, this, Location - FVector(0, 0, CollisionHeight * 0.5f + 39.f), Location, 0x37,
				FVector(CollisionRadius * 0.5f, CollisionRadius * 0.5f, CollisionHeight * 0.5f));
			// Missing ground under the half-size box is noted in the result but does not stop the
			// walk.
			if (Floor.Time >= 1.f) ReachFlags |= R_NOFLOOR;
		}
		// Having walked into a harmful volume ends the test as a failure.
		if (HurtByVolume(this)) break;
		--Budget;
		if (!bGoOn || Budget < 0) break;
	}
	TeleportBack(Start);
	Velocity = StartVelocity;
	return bSuccess ? ReachFlags : 0;
}

// One walking step: forward, over a low obstacle if needed, then down onto the floor. A fall or a
// steep landing puts the pawn back at Start; touching the goal, or moving less than MinDistance,
// leaves it where it came to rest.
INT APawn::WalkMove(FVector Delta, FCheckResult& Hit, AActor* Goal, FLOAT MinDistance)
{
	if (!Level) return WM_Stopped;
	// Stepping follows gravity, so "down" turns upwards when gravity points up.
	const FLOAT GravitySign = GetGravity().Z > 0.f ? 1.f : -1.f;
	const FVector StepDown(0, 0, MaxStepHeight * GravitySign);
	const FVector Start = Location;
	Delta.Z = 0.f;
	Hit = FCheckResult(1.0f);
	Level->MoveActor(this, Delta, Rotation, Hit, 1, 1);
	if (Goal && Hit.Actor == Goal) return WM_HitGoal;
	if (Hit.Time < 1.f)
	{
		// The part of the move that was blocked: a hit at 0.25 of a 36-unit step leaves 27. The
		// pawn rises 35 units, covers the rest, and comes down again.
		const FVector Rest = Delta * (1.f - Hit.Time);
		Level->MoveActor(this, -StepDown, Rotation, Hit, 1, 1);
		Level->MoveActor(this, Rest, Rotation, Hit, 1, 1);
		if (Goal && Hit.Actor == Goal) return WM_HitGoal;
		Level->MoveActor(this, StepDown, Rotation, Hit, 1, 1);
		if (Hit.Time < 1.f && Hit.Normal.Z < WalkableNormalZ)
		{
			TeleportBack(Start);
			return WM_Stopped;
		}
	}
	if (Physics != 7)
	{
		FCheckResult Floor(1.0f);
		// Reaches two units further than the step height, so small drops are followed while deeper
		// ones count as a fall. Physics mode 7 skips the floor test.
		Level->MoveActor(this, FVector(0, 0, 37.f * GravitySign), Rotation, Floor, 1, 1);
		if (Floor.Time >= 1.f || Floor.Normal.Z < WalkableNormalZ)
		{
			TeleportBack(Start);
			return WM_Fell;
		}
		if (Goal && Floor.Actor == Goal) return WM_HitGoal;
	}
	return (Location - Start).SizeSquared() >= MinDistance * MinDistance ? WM_Moved : WM_Stopped;
}

// Simulates a jump in up to 35 steps of 0.1 seconds, 3.5 seconds in all. Returns true when the
// pawn lands on walkable ground somewhere other than its start. bKeepPosition leaves it at the
// landing place on success; failures put it back.
UBOOL APawn::JumpLanding(FVector TestVelocity, UBOOL bKeepPosition)
{
	if (!Level) return 0;
	const FVector Start = Location;
	const FVector ZoneVelocity = PhysicsVolume ? PhysicsVolume->ZoneVelocity : FVector(0, 0, 0);
	UBOOL bLanded = 0;
	for (INT Step = 0; Step < 35 && !bLanded; ++Step)
	{
		TestVelocity = NewFallVelocity(TestVelocity, GetGravity(), 0.1f);
		// Falling faster than the pawn can take, or at a total speed above about 1581, abandons
		// the jump.
		if (-TestVelocity.Z > MaxFallSpeed || TestVelocity.SizeSquared() > 2500000.f)
		{
			TeleportBack(Start);
			return 0;
		}
		const FVector Before = Location;
		FVector Delta = (TestVelocity + ZoneVelocity) * 0.1f;
		FCheckResult Hit(1.0f);
		Level->MoveActor(this, Delta, Rotation, Hit, 1, 1);
		if (Hit.Time < 1.f)
		{
			if (Hit.Normal.Z >= WalkableNormalZ) bLanded = 1;
			else
			{
				const FVector OldNormal = Hit.Normal;
				// Takes out the part of the move that points into the wall and keeps the share of
				// the step not yet used.
				FVector Slide = (Delta - Hit.Normal * (Delta | Hit.Normal)) * (1.f - Hit.Time);
				if ((Slide | Delta) > 0.f)
				{
					Level->MoveActor(this, Slide, Rotation, Hit, 1, 1);
					if (Hit.Time < 1.f)
					{
						if (Hit.Normal.Z >= WalkableNormalZ) bLanded = 1;
						else
						{
							// Caught between two walls: the slide is adjusted to both normals
							// before the last attempt of this step.
							TwoWallAdjust(Delta, Slide, Hit.Normal, OldNormal, Hit.Time);
							Level->MoveActor(this, Slide, Rotation, Hit, 1, 1);
						}
					}
				}
			}
		}
		if (Region.ZoneNumber == 0)
		{
			TeleportBack(Start);
			return 0;
		}
		if (bLanded)
		{
			if (AScout* Scout = Cast<AScout>(this))
				Scout->MaxLandingSpeed = std::max(Scout->MaxLandingSpeed, -TestVelocity.Z);
		}
		// The next velocity comes from the distance actually covered, so a blocked jump loses
		// speed: 30 units in a step give 300.
		TestVelocity = (Location - Before) * 10.f;
	}
	if (!bLanded)
	{
		TeleportBack(Start);
		return 0;
	}
	// Has to be compared before the pawn is put back.
	const UBOOL bMoved = Location != Start;
	if (!bKeepPosition) TeleportBack(Start);
	return bMoved;
}

// Finds the launch velocity that lands on Destination at the given horizontal speed. With D = 400,
// XYSpeed = 400, no height difference and gravity 950, the flight lasts 1 second and needs Vz =
// 475. The result's Z is capped at BaseZ + JumpZ, so a very high target can still be missed.
FVector APawn::SuggestJumpVelocity(FVector Destination, FLOAT XYSpeed, FLOAT BaseZ)
{
	FVector Flat = Destination - Location;
	const FLOAT Dz = Flat.Z;
	Flat.Z = 0.f;
	const FLOAT D = Flat.Size2D();
	// Straight up or down there is no direction to scale, so the stronger of the two jump speeds
	// is used.
	if (D == 0.f) return FVector(0, 0, std::max(JumpZ, BaseZ));
	const FVector Dir = Flat / D;
	// Gravity as an upward-positive magnitude.
	const FLOAT Gravity = -GetGravity().Z;
	if (Gravity <= 0.f || XYSpeed <= 0.f) return Dir * XYSpeed;
	const FLOAT T = D / XYSpeed;
	FLOAT Vz = Dz / T + 0.5f * Gravity * T;
	FLOAT Speed = XYSpeed;
	// The jump may not be weaker than BaseZ, so the flight lasts longer and the horizontal speed
	// is cut to match. With BaseZ = 475, gravity 950 and a level target 200 away, the flight takes
	// 1 second and the speed becomes 200. The inner limits handle a height out of reach and a
	// flight time near zero.
	if (Vz < BaseZ)
	{
		Vz = BaseZ;
		const FLOAT Root = std::sqrt(std::max(0.f, -2.f * Gravity * Dz + BaseZ * BaseZ));
		Speed = std::min(D / std::max((Root + BaseZ) / Gravity, 0.05f), GroundSpeed);
	}
	FVector Result = Dir * Speed;
	Result.Z = std::min(Vz, BaseZ + JumpZ);
	return Result;
}

// Steers for one update and returns 1 when the move is over, whether by arrival or because the
// timer ran out.
UBOOL APawn::MoveToward(const FVector& Destination, AActor* Goal)
{
	if (!Controller) return 0;
	FVector Dir = Destination - Location;
	if (Physics == 1) Dir.Z = 0.f;
	if (Physics == 2)
	{
		const APhysicsVolume* Default = PhysicsVolume ? static_cast<APhysicsVolume*>(PhysicsVolume->GetClass()->GetDefaultObject()) : nullptr;
		const FLOAT DefaultZ = Default ? Default->Gravity.Z : -950.f;
		// Air steering works only in weaker gravity than usual: with a default of -950, anything
		// at or below -855 leaves the acceleration alone.
		if (GetGravity().Z <= 0.9f * DefaultZ) return 0;
		FVector Flat(Dir.X, Dir.Y, 0.f);
		Acceleration = Flat.SafeNormal() * AccelRate;
		// Already falling with the destination more than 100 units above: it can no longer be
		// reached, so the move ends.
		return Velocity.Z < 0.f && Dir.Z > 100.f;
	}
	if (ReachedDestination(Dir, Goal, 0))
	{
		if (Physics != 3) Acceleration = FVector(0, 0, 0);
		// Arriving at a navigation point makes it the anchor, which ActorReachable uses for its
		// shortcut.
		if (Goal && Goal->HasFlag2(AF2_IsNavigationPoint)) Anchor = reinterpret_cast<ANavigationPoint*>(Goal);
		return 1;
	}
	const FLOAT Distance = Dir.Size();
	// In mode 3 the pawn accelerates along its facing, so it has to turn to change course.
	FVector Direction = Physics == 3 ? (GMath.IdentityCoords / Rotation).XAxis : Dir.SafeNormal();
	Acceleration = Direction * AccelRate;
	if (Controller->MoveTimer < 0.f) return 1;
	if (Controller->MoveTarget && Controller->MoveTarget->HasFlag2(AF2_IsPawn))
		return Distance < 0.8f * PawnReachRange + CollisionRadius + Controller->MoveTarget->CollisionRadius;
	const FLOAT Speed = Velocity.Size();
	if (Physics != 3 && Speed > 100.f)
	{
		const FVector V = Velocity / Speed;
		// Brakes sideways motion in turns. The pull is zero when the pawn already moves along
		// Direction and grows as the two part, which keeps it from circling the target.
		Acceleration -= (V - Direction) * Speed * (1.f - (V | Direction)) * 0.2f;
	}
	if (Speed * ArrivalLeadTime * 1.4f > Distance)
	{
		// Slows down near the end: at speed 400 DesiredSpeed drops to at most 0.5. In mode 3 this
		// already counts as arrival.
		DesiredSpeed = std::min(DesiredSpeed, 200.f / Speed);
		return Physics == 3;
	}
	return 0;
}

namespace
{
	// A sight line ends on Target when its first hit actor (none when nothing is hit) is Target.
	UBOOL SightEndsOn(APawn* Pawn, const FVector& From, const FVector& To, AActor* Target)
	{
		FCheckResult Hit(1.0f);
		const UBOOL bClear = Pawn->Level->SingleLineCheck(Hit, Pawn, To, From, 0x26);
		return (bClear ? nullptr : Hit.Actor) == Target;
	}

	UBOOL ProbeFree(APawn* Pawn, const FVector& From, const FVector& To)
	{
		FCheckResult Hit(1.0f);
		const FVector Extent(Pawn->CollisionRadius, Pawn->CollisionRadius, Pawn->CollisionHeight);
		return Pawn->Level->SingleLineCheck(Hit, Pawn, To, From, 0x26, Extent);
	}
}

namespace
{
	// The side probes around a wall: a sight line from the eyes shifted to one
	// side must end on Target, then the cylinder must fit out to that side and
	// a look-ahead beyond it; the other side is tried when the first fails.
	UBOOL ProbeSides(APawn* Pawn, const FVector& Eyes, const FVector& Dest, AActor* Target, const FVector& Dir,
		const FVector& LookAhead, FLOAT CheckDist, FVector& OutLocation)
	{
		const FLOAT Shift = 1.4f * Pawn->CollisionRadius;
		// Dir turned a quarter circle in the horizontal plane. It is not normalised again, so the
		// sidestep shrinks when Dir climbs or dives.
		FVector Side(Dir.Y, -Dir.X, 0.f);
		UBOOL bTriedOther = 0;
		if (!SightEndsOn(Pawn, Eyes + Side * Shift, Dest, Target))
		{
			Side = -Side;
			bTriedOther = 1;
			if (!SightEndsOn(Pawn, Eyes + Side * Shift, Dest, Target)) return 0;
		}
		// The body must fit both on the way out and a little further along the path, or the
		// sidestep would end against the same wall.
		auto TrySide = [&](const FVector& S) {
			const FVector Out = Pawn->Location + S * CheckDist;
			return ProbeFree(Pawn, Pawn->Location, Out) && ProbeFree(Pawn, Out, Out + LookAhead);
		};
		if (!TrySide(Side))
		{
			// The first side has already failed its sight test, so there is no side left.
			if (bTriedOther) return 0;
			Side = -Side;
			if (!SightEndsOn(Pawn, Eyes + Side * Shift, Dest, Target) || !TrySide(Side)) return 0;
		}
		OutLocation = Pawn->Location + Side * CheckDist;
		return 1;
	}

	// A vertical step by Rise followed by a look-ahead from the raised (or lowered) place.
	UBOOL ProbeVertical(APawn* Pawn, FLOAT Rise, const FVector& LookAhead, FVector& OutLocation)
	{
		const FVector Shifted = Pawn->Location + FVector(0.f, 0.f, Rise);
		if (!ProbeFree(Pawn, Pawn->Location, Shifted) || !ProbeFree(Pawn, Shifted, Shifted + LookAhead)) return 0;
		OutLocation = Shifted;
		return 1;
	}
}

// Looks for a nearby spot from which a blocked pawn can go on, and hands it to the controller.
// Returns 0 and changes nothing in the controller when no probe succeeds or the pawn is in mode 2.
UBOOL APawn::PickWallAdjust()
{
	if (!Controller || !Level || Physics == 2) return 0;
	const FVector Dest = Controller->Destination;
	const FVector Delta = Dest - Location;
	const FLOAT Radius = CollisionRadius;
	const FLOAT Height = CollisionHeight;
	// With no MoveTarget this is null, and the sight tests then pass only when the line hits
	// nothing.
	AActor* Target = Controller->MoveTarget ? Controller->MoveTarget->GetWorldGeometry() : nullptr;
	const FVector Eyes = Location + FVector(0, 0, BaseEyeHeight);
	FVector Adjusted;

	if (Physics != 3)
	{
		// The destination is within the pawn's own radius and not above it, so a sidestep would
		// only lead away.
		if (Delta.Z < Height && Delta.SizeSquared2D() < Radius * Radius) return 0;
		const FVector Dir = Delta.SafeNormal();
		if (Dir.IsZero()) return 0;
		// A radius of 36 gives a sidestep of 70, or 106 when the destination is out of sight and
		// the obstacle is probably wider.
		FLOAT CheckDist = 1.5f * Radius + 16.f;
		if (!SightEndsOn(this, Eyes, Dest, Target)) CheckDist += Radius;
		if (!ProbeSides(this, Eyes, Dest, Target, Dir, Dir * 14.f, CheckDist, Adjusted)) return 0;
		Controller->SetAdjustLocation(Adjusted);
		return 1;
	}

	// Flying: besides the sides, a step of one collision height up or down.
	FLOAT FirstRise = 0.f;
	if (Delta.Z < Height)
	{
		const FLOAT Flat = Delta.SizeSquared2D();
		if (Flat < Radius * Radius) return 0;
		if (Flat < 4.f * Height * Height)
		{
			// Close to the destination a vertical step is tried first, away from its height: down
			// when it lies above, up otherwise. The value is remembered so that this direction is
			// not repeated below.
			FirstRise = Delta.Z > 0.f ? -Height : Height;
			const FVector Along = FVector(Delta.X, Delta.Y, 0.f).SafeNormal() * Radius;
			if (ProbeVertical(this, FirstRise, Along, Adjusted))
			{
				Controller->SetAdjustLocation(Adjusted);
				return 1;
			}
		}
	}
	const FVector Dir = Delta.SafeNormal();
	if (Dir.IsZero()) return 0;
	FLOAT CheckDist = 1.5f * Radius + 16.f;
	const UBOOL bSightEnds = SightEndsOn(this, Eyes, Dest, Target);
	if (!bSightEnds) CheckDist += Radius;
	UBOOL bFound = 0;
	// Rising one height is accepted at once if the destination is above, out of sight, and two
	// heights overhead are free.
	if (!bSightEnds && Delta.Z > 0.f && ProbeFree(this, Location, Location + FVector(0.f, 0.f, 2.f * Height)))
	{
		Adjusted = Location + FVector(0.f, 0.f, Height);
		bFound = 1;
	}
	const FVector LookAhead = Dir * 14.f;
	if (!bFound) bFound = ProbeSides(this, Eyes, Dest, Target, Dir, LookAhead, CheckDist, Adjusted);
	// FirstRise is 0 when no vertical step was tried, and then both directions are; otherwise just
	// the opposite one remains.
	if (!bFound && FirstRise <= 0.f) bFound = ProbeVertical(this, Height, LookAhead, Adjusted);
	if (!bFound && FirstRise >= 0.f) bFound = ProbeVertical(this, -Height, LookAhead, Adjusted);
	if (!bFound) return 0;
	Controller->SetAdjustLocation(Adjusted);
	return 1;
}
