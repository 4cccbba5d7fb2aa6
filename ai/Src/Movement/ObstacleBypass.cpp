// Walking around what stands on the straight line ahead: the nearest pawn or
// object across the segment, the points to pass it on either side, and the
// plan that chains those points (at most five deep) and keeps to one side.
#include "ai/Movement/NpcMover.h"

#include "ai/NavMesh/NavMesh.h"
#include "core/Math/Geometry.h"
#include "engine/Level/Pawn.h"

#include <algorithm>
#include <cmath>

namespace
{
	constexpr INT MaxBypassDepth = 5;
	constexpr FLOAT IgnoreHeight = 200.f;

	FVector FlatPoint(const FVector& V) { return FVector(V.X, V.Y, 0.f); }
	FVector FlatDir(const FVector& V) { return FVector(V.X, V.Y, 0.f).SafeNormal(); }
	FLOAT FlatDist(const FVector& A, const FVector& B) { return (A - B).Size2D(); }

	// Whether the flat segment runs through the inside of the actor's box
	// (in the actor's own frame). Touching a face or running along it is not
	// crossing: a pawn that stands on a bypass corner walks on past the box.
	UBOOL CrossesBox(const AActor* Actor, const FBox& Box, const FVector& Start, const FVector& End)
	{
		const FRotator Back(0, -Actor->Rotation.Yaw, 0);
		const FVector A = FlatPoint(Start - Actor->Location).RotateBy(Back);
		const FVector B = FlatPoint(End - Actor->Location).RotateBy(Back);
		// T0 to T1 is the part of the segment inside the box, narrowed one axis at a time. From
		// (-100, 0) to (100, 0) through a box of 20 either way, X leaves 0.4 to 0.6, and that
		// times the length of 200 is 40 units inside.
		FLOAT T0 = 0.f, T1 = 1.f;
		for (INT Axis = 0; Axis < 2; ++Axis)
		{
			const FLOAT P = A[Axis], D = B[Axis] - A[Axis];
			const FLOAT Lo = Box.Min[Axis], Hi = Box.Max[Axis];
			if (D == 0.f)
			{
				// The segment runs parallel to this pair of faces, so it is inside them all along
				// or not at all; dividing by D is not possible here.
				if (P <= Lo || P >= Hi) return 0;
				continue;
			}
			FLOAT TA = (Lo - P) / D, TB = (Hi - P) / D;
			if (TA > TB) std::swap(TA, TB);
			T0 = std::max(T0, TA);
			T1 = std::min(T1, TB);
		}
		const FLOAT Length = (B - A).Size2D();
		// The difference is negative when the axes leave no common part.
		return (T1 - T0) * Length > 0.01f;
	}
}

UBOOL FNpcMover::BlockerMoves(AActor* Actor) const
{
	return Actor && !Actor->Velocity.IsZero();
}

// Asks only for a triangle at the point itself, without LocatePoint's fall back to the nearest
// one, so a point off the mesh is refused. Without a mesh no point is usable.
UBOOL FNpcMover::UsableBypassPoint(const FVector& Point, FLOAT Height) const
{
	if (!NavMesh) return 0;
	INT Triangle = -1;
	FVector Dropped;
	return NavMesh->FindTriangle(NavMeshBase, FVector(Point.X, Point.Y, Height), Triangle, Dropped, PawnTriangle, 1, 0, NAV_EXCLUDE_USUAL);
}

// Returns the candidate hit first along the segment, or an empty hit. Pawns are tested as circles
// grown by this pawn's radius, other objects as boxes turned by their yaw. Target is the obstacle
// whose bypass point the segment leads to, so it is never reported itself, but things crowding it
// can be.
FBlockerHit FNpcMover::FindBlocker(const FVector& Start, const FVector& End, AActor* Target)
{
	FBlockerHit Best;
	const FLOAT R = Pawn->CollisionRadius;
	const UBOOL bPawnTarget = Target && Target->HasFlag2(AF2_IsPawn);
	FLOAT TargetRadius = 0.f;
	if (Target && !bPawnTarget) TargetRadius = ObstacleRadius(ObstacleBox(Target), Target);
	const FVector SegDir = FlatDir(End - Start);
	const FLOAT SegLength = FlatDist(Start, End);
	FLOAT BestDistance = 0.f;
	// A pawn blocks only within its and this pawn's radii of the segment, or
	// (when the segment ends at a target) within reach of the target at its
	// end: whoever stands outside the segment's box grown by that much is
	// passed over before the costlier tests, so a crowd costs each walker
	// little for the pawns far from its way.
	const FLOAT TargetReach = !Target ? 0.f : bPawnTarget ? R + Target->CollisionRadius : TargetRadius;
	const FLOAT MinX = std::min(Start.X, End.X) - R - TargetReach, MaxX = std::max(Start.X, End.X) + R + TargetReach;
	const FLOAT MinY = std::min(Start.Y, End.Y) - R - TargetReach, MaxY = std::max(Start.Y, End.Y) + R + TargetReach;

	for (AActor* Candidate : Host.GetPawnList())
	{
		if (!Candidate || Candidate == Pawn || Candidate == Target) continue;
		if (Candidate->HasFlag2(AF2_IsPawn))
		{
			// One unit of slack keeps the rounding of the exact tests inside the box.
			const FLOAT Grow = Candidate->CollisionRadius + 1.f;
			const FVector& At = Candidate->Location;
			if (At.X < MinX - Grow || At.X > MaxX + Grow || At.Y < MinY - Grow || At.Y > MaxY + Grow) continue;
		}
		if (IgnoredPawns.ContainsItem(Candidate)) continue;
		if (Candidate->HasFlag2(AF2_IsPlayerPawn) && Host.IsUnseenKnownPlayer(Candidate)) continue;
		// Something more than 200 above or below is ignored unless it is moving vertically and may
		// arrive.
		if (std::fabs(Candidate->Location.Z - Pawn->Location.Z) > IgnoreHeight && Candidate->Velocity.Z == 0.f) continue;

		const UBOOL bIsPawn = Candidate->HasFlag2(AF2_IsPawn);
		FBox CandBox;
		FLOAT CandR = Candidate->CollisionRadius;
		if (!bIsPawn)
		{
			CandBox = ObstacleBox(Candidate);
			CandR = ObstacleRadius(CandBox, Candidate);
		}
		const FVector Pos = FlatPoint(Candidate->Location);
		const UBOOL bCrosses = !bIsPawn && CrossesBox(Candidate, CandBox, Start, End);
		// A long box can have its centre behind the start and still lie across the way, so
		// crossing overrides the direction test.
		if ((FlatDir(Pos - Start) | SegDir) < 0.f && !bCrosses) continue;

		const UBOOL bNearEnd = FlatDist(End, Pos) < R + CandR;
		const UBOOL bBeyond = (FlatDir(Pos - End) | FlatDir(Start - End)) < 0.f;
		UBOOL bAtTarget = 0;
		if (bBeyond && !bNearEnd)
		{
			if (Target)
			{
				FLOAT Reach, Distance = FlatDist(Pos, End);
				// The gap next to the target must let this pawn through. With all radii at 30, a
				// pawn candidate blocks up to 120 from the end and an object up to 90.
				if (bPawnTarget)
					Reach = bIsPawn ? 2.f * R + Target->CollisionRadius + CandR : R + Target->CollisionRadius + CandR;
				else if (bIsPawn)
					Reach = R + CandR + TargetRadius;
				else
				{
					// Between two objects the gap is measured from centre to centre, not from the
					// segment's end.
					Reach = CandR + TargetRadius;
					Distance = FlatDist(Candidate->Location, Target->Location);
				}
				if (Distance > Reach) continue;
				bAtTarget = 1;
			}
			else if (bIsPawn || !bCrosses)
				continue;
		}
		else if (bIsPawn ? appPointDistToSegment(Pos, FlatPoint(Start), FlatPoint(End)) > R + CandR : !bCrosses)
			continue;

		UBOOL bHit;
		FLOAT HitDistance = 0.f;
		FVector Plus, Minus;
		if (bIsPawn)
			bHit = appLineSphereIntersect(FlatPoint(Start), SegDir, Pos, R + CandR, HitDistance);
		else
			bHit = ComputeBypassPoints(Start, End - Start, Plus, Minus, HitDistance, Candidate);
		// The pawn test follows the line without regard to where the segment ends, so hits past it
		// count only near the end or at the target.
		if (!bHit || !(bAtTarget || bNearEnd || HitDistance <= SegLength)) continue;
		// On equal distances the earlier one in the pawn list stays.
		if (Best.Blocker && !(HitDistance < BestDistance)) continue;
		Best.Blocker = Candidate;
		Best.Plus = Plus;
		Best.Minus = Minus;
		Best.bAtTarget = bAtTarget;
		BestDistance = HitDistance;
	}
	// Pawn candidates carry no bypass points through the loop; only the winner gets them. Tangents
	// need distance between the two centres, so a blocker standing on the same place is dropped.
	if (Best.Blocker && Best.Blocker->HasFlag2(AF2_IsPawn))
	{
		if (FlatDist(Best.Blocker->Location, Pawn->Location) < 0.01f)
			Best = FBlockerHit();
		else
			TangentPoints(Best.Blocker, Pawn, Best.Plus, Best.Minus);
	}
	return Best;
}

// Finds the first point to walk to on the way from From to To. It returns 0 when Out can be walked
// to directly, 1 when Out is a bypass point, and a negative value when there is no plan. For each
// side it calls itself with the same From and the side's point as the new goal, so obstacles
// before that point are bypassed first. Side 0 is Plus and side 1 is Minus; the Side argument
// matters only together with a Target.
INT FNpcMover::PlanBypass(const FVector& From, const FVector& To, FVector& Out, AActor*& Blocker, INT Side, AActor* Target, INT Depth,
	FBypassAlternative* Alternative)
{
	// Each level may branch in two: the frame's budget keeps the scans bounded.
	if (Depth >= MaxBypassDepth || --BypassBudget < 0)
	{
		Out = To;
		return -1;
	}
	const FBlockerHit Hit = FindBlocker(From, To, Target);
	AActor* Found = Hit.Blocker;
	Blocker = Found;
	if (!Found)
	{
		Out = To;
		return 0;
	}
	if (FlatPoint(From) == FlatPoint(Hit.Plus) || FlatPoint(From) == FlatPoint(Hit.Minus))
	{
		BypassActor = Found;
		return -1;
	}
	const FLOAT Height = Found->Location.Z;
	const UBOOL PlusOk = UsableBypassPoint(Hit.Plus, Height), MinusOk = UsableBypassPoint(Hit.Minus, Height);
	const UBOOL bNpc = Host.IsNPCPawn(Found);
	if (!PlusOk && !MinusOk && bNpc)
	{
		Out = Found->Location;
		BypassActor = Found;
		return -1;
	}
	++Depth;
	const FVector Points[2] = {Hit.Plus, Hit.Minus};
	const UBOOL Usable[2] = {PlusOk, MinusOk};

	if (Target)
	{
		// On the way to a bypass point the side chosen above is kept, and the other is tried only
		// when that one is off the mesh.
		INT S = Side & 1;
		if (!Usable[S]) S ^= 1;
		if (!Usable[S])
		{
			Out = To;
			Blocker = nullptr;
			return -1;
		}
		AActor* Sub = nullptr;
		const INT Result = PlanBypass(From, Points[S], Out, Sub, S, Found, Depth, nullptr);
		if (Result < 0)
		{
			Out = To;
			return -1;
		}
		// A result of 1 means that something nearer has to be passed first, so that blocker is
		// reported instead of this one.
		Blocker = Result == 1 ? Sub : Found;
		return 1;
	}

	// Recursive calls pass a Target and have returned by now, so the side and state bits below are
	// changed only by calls made without one.
	UBOOL bFixedSide = 0;
	if (bNpc)
	{
		BypassActor = Found;
		FNpcMover* Other = Host.MoverOf(Found);
		if (!Other)
		{
			BypassActor = nullptr;
			Out = To;
			return 0;
		}
		if (Other->BypassActor == Pawn && BlockerMoves(Found))
		{
			// It is already walking around this NPC: pass on the side it chose.
			BypassSide = (BypassSide & ~1u) | (Other->BypassSide & 1u);
			bFixedSide = 1;
		}
		else if (Other->BypassActor && BlockerMoves(Found))
		{
			Out = To;
			// The other NPC is busy walking around someone else. Both values are negative and so
			// count as failure; -2 tells the caller that it is still 90 or more away.
			return FlatDist(Found->Location, Pawn->Location) < 90.f ? -1 : -2;
		}
		else if (BlockerMoves(Pawn) && BlockerMoves(Found))
		{
			// A positive product means that both head roughly the same way; with more than 100
			// between them there is nothing to pass yet.
			if ((Pawn->Velocity | Found->Velocity) > 0.f && FlatDist(Pawn->Location, Found->Location) > 100.f)
			{
				BypassActor = nullptr;
				Out = To;
				return 0;
			}
			if (PlusOk && MinusOk)
			{
				const FVector Mine = FlatDir(Pawn->Velocity);
				// The vector is this pawn's heading turned by a quarter. Heading (1, 0) gives (0,
				// -1), so a blocker moving along (0, 1) scores -1 and Minus is taken. An exactly
				// head-on one scores 0 and also gives Minus.
				const UBOOL bRightSide = (FlatDir(Found->Velocity) | FVector(Mine.Y, -Mine.X, 0.f)) <= 0.f;
				BypassSide = bRightSide ? (BypassSide | 1u) : (BypassSide & ~1u);
				bFixedSide = 1;
			}
			else
				BypassSide = PlusOk ? (BypassSide & ~1u) : (BypassSide | 1u);
		}
	}
	// Close to the NPC the side is settled: choosing afresh each frame could send the pawn back
	// and forth. With radii of 30 this begins at 110 from centre to centre.
	if (!bFixedSide && bNpc && Found == BypassActor && FlatDist(From, Found->Location) <= Pawn->CollisionRadius + Found->CollisionRadius + 50.f)
		bFixedSide = 1;

	if (!bFixedSide)
	{
		FVector Outs[2];
		AActor* Subs[2] = {nullptr, nullptr};
		INT Results[2];
		for (INT S = 0; S < 2; ++S)
			Results[S] = Usable[S] ? PlanBypass(From, Points[S], Outs[S], Subs[S], S, Found, Depth, nullptr) : -1;
		if (Results[0] < 0 && Results[1] < 0)
		{
			Out = To;
			if (!BypassActor) BypassActor = Found;
			return -1;
		}
		INT Pick;
		if (Results[0] >= 0 && Results[1] >= 0)
		{
			const FVector Chosen = ChooseBypassPoint(From, To, Outs[0], Outs[1], 1);
			// When both sides lead to the same point, side 0 wins.
			Pick = Chosen == Outs[1] && Outs[0] != Outs[1] ? 1 : 0;
			if (Alternative)
			{
				// The losing side is recorded only when both sides worked, so ComputeBypass can
				// try it without planning it again.
				Alternative->Result = Results[Pick ^ 1];
				Alternative->Blocker = Results[Pick ^ 1] == 1 ? Subs[Pick ^ 1] : Found;
				Alternative->Point = Outs[Pick ^ 1];
			}
		}
		else
			Pick = Results[0] >= 0 ? 0 : 1;
		Out = Outs[Pick];
		BypassActor = Results[Pick] == 1 ? Subs[Pick] : Found;
		BypassSide = Pick ? (BypassSide | 1u) : (BypassSide & ~1u);
		Blocker = BypassActor;
		// The NPC is moving against the way to Out: a way of (50, 50) and a velocity of (-100, 0)
		// give -5000. The plan then fails unless bit 0 of BypassOptions is set.
		if (!(BypassOptions & 1u) && bNpc && BlockerMoves(Found) && (Found->Velocity | (Out - From)) < 0.f) return -1;
		return 1;
	}

	// A side is kept: the other one only once, when the kept one has no room.
	INT S = BypassSide & 1;
	// Bit 0 of BypassState records that the side was switched. It outlives this call, so a later
	// plan cannot switch back while it is set.
	if (!Usable[S] && Usable[S ^ 1] && !(BypassState & 1u))
	{
		S ^= 1;
		BypassSide ^= 1u;
		BypassState |= 1u;
	}
	for (INT Try = 0; Try < 2; ++Try)
	{
		if (!Usable[S])
		{
			Out = BypassActor && Host.IsNPCPawn(BypassActor) ? BypassActor->Location : To;
			return -1;
		}
		AActor* Sub = nullptr;
		const INT Result = PlanBypass(From, Points[S], Out, Sub, S, Found, Depth, nullptr);
		if (Result < 0)
		{
			Out = To;
			return -1;
		}
		if (!(BypassOptions & 1u) && bNpc && BlockerMoves(Found) && (Found->Velocity | (Out - From)) < 0.f)
		{
			Out = BypassActor ? BypassActor->Location : To;
			return -1;
		}
		// A nested plan may have replaced the side's point with another, so the final point is
		// checked on the mesh at the blocker's height.
		if (UsableBypassPoint(Out, Height))
		{
			BypassActor = Result == 0 ? Found : Sub;
			Blocker = BypassActor;
			return 1;
		}
		if (BypassState & 1u) break;
		BypassState |= 1u;
		BypassSide ^= 1u;
		S ^= 1;
	}
	Out = To;
	BypassActor = nullptr;
	return -1;
}

// Checks that a walk can go on from a given point: it plans once to To, moves From to the point
// found, and plans again from there around the actor just bypassed. PlanBypass rewrites
// BypassSide, so comparing it after each plan fails a walk that would have to change sides.
INT FNpcMover::ChooseBypass(FVector& From, const FVector& To, FVector& Out, INT Side)
{
	AActor* Blocker = nullptr;
	const INT First = PlanBypass(From, To, Out, Blocker, 0, nullptr, 0, nullptr);
	if (First < 0 || INT(BypassSide & 1u) != Side) return -1;
	From = FlatPoint(Out);
	if (From == FlatPoint(To)) return First;
	const INT Second = PlanBypass(From, To, Out, Blocker, Side, BypassActor, 0, nullptr);
	if (Second < 0 || INT(BypassSide & 1u) != Side) return -1;
	return Second;
}

// Plans a bypass and then tests it by planning onward from its first point; if that fails, the
// recorded other side gets the same test. All these plans draw on the one BypassBudget that
// MoveToPoint refills. Out stays the planned point unless the other side passes.
INT FNpcMover::ComputeBypass(const FVector& From, const FVector& To, FVector& Out)
{
	IgnoredPawns.Empty();
	AActor* Blocker = nullptr;
	FBypassAlternative Alternative;
	FVector Planned;
	const INT Plan = PlanBypass(From, To, Planned, Blocker, BypassSide & 1u, nullptr, 0, &Alternative);
	// The checks start on this pawn's tangent point, where it would be found again as a blocker,
	// so they leave it out.
	if (Blocker && Blocker->HasFlag2(AF2_IsPawn)) IgnoredPawns.AddItem(Blocker);
	Out = Planned;
	if (Plan < 0 || FlatPoint(Planned) == FlatPoint(To)) return Plan;

	// ChooseBypass overwrites the side and the actor, so the plan's own values are kept to be put
	// back afterwards.
	const DWORD PlanSide = BypassSide;
	AActor* PlanActor = BypassActor;
	FVector CheckFrom = Planned, Checked;
	const INT Check = ChooseBypass(CheckFrom, To, Checked, PlanSide & 1u);
	if (Check >= 0)
	{
		BypassSide = PlanSide;
		BypassActor = PlanActor;
		return Check;
	}
	if (Alternative.Result >= 0)
	{
		// The other side may pass a different pawn, so the list is rebuilt for its blocker.
		IgnoredPawns.Empty();
		if (Alternative.Blocker && Alternative.Blocker->HasFlag2(AF2_IsPawn)) IgnoredPawns.AddItem(Alternative.Blocker);
		FVector AltFrom = Alternative.Point;
		BypassSide = PlanSide ^ 1u;
		if (ChooseBypass(AltFrom, To, Checked, (PlanSide ^ 1u) & 1u) >= 0)
		{
			Out = Alternative.Point;
			BypassSide = PlanSide ^ 1u;
			BypassActor = Alternative.Blocker;
			return 1;
		}
	}
	// Neither side passed: the first plan's state is restored and the failed check's code is
	// returned.
	BypassSide = PlanSide;
	BypassActor = PlanActor;
	return Check;
}
