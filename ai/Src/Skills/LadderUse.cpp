/*
 * Does the geometry of ladder use: claiming the ladder's edge, choosing the nearest ladder,
 * placing the pawn for getting on and off, and snapping its hands to rungs. Apart from the claim,
 * these functions change nothing but their results, so the caller moves the pawn.
 */
#include "ai/Skills/LadderUse.h"
#include "core/Math/Geometry.h"

#include <cmath>

ELadderEdgeAnswer CheckLadderEdge(FEdgeUseTable& Table, FMarkedEdge& Edge, INT A, INT B, FLOAT MidDistance,
	FLOAT CollisionRadius)
{
	if (!Table.Test(A, EUB_Ladder) || !Table.Test(B, EUB_Ladder))
		return LEA_NotLadder;
	// Checked before the claim, so a distant NPC does not block the ladder for others.
	if (MidDistance >= 6.f * CollisionRadius)
		return LEA_TooFar;
	return Table.Claim(Edge, A, B, EUB_LadderClaimed) ? LEA_Claimed : LEA_Wait;
}

UBOOL ApproachLadder(const FLadderSpan& Ladder, UBOOL bFromFirstEnd, const FVector& PawnLocation,
	FLOAT CollisionRadius, FLOAT CollisionHeight, FLOAT LadderOffset, FLOAT Reach, FLadderApproach& Out)
{
	// A degenerate ladder element would put the steps anywhere.
	if (std::fabs(Ladder.Dir.SizeSquared() - 1.f) > 1e-3f)
		return 0;
	const FVector Up(0.f, 0.f, CollisionHeight + 2.f);
	FLadderApproach A;
	FLOAT Limit;
	if (bFromFirstEnd)
	{
		// Dir points from the rungs toward the climber's side here. The pawn gets on at the first
		// end on that side and leaves at the second end behind the rungs; the other branch mirrors
		// this.
		A.Destination = Ladder.E1 + Ladder.Dir * LadderOffset + Up;
		A.LeavePoint = Ladder.E2 - Ladder.Dir * (2.f * CollisionRadius) + Up;
		A.LeaveDirection = -Ladder.Dir;
		Limit = Reach;
	}
	else
	{
		A.Destination = Ladder.E2 - Ladder.Dir * (CollisionRadius + 6.f) + Up;
		A.LeavePoint = Ladder.E1 + Ladder.Dir * (2.f * CollisionRadius) + Up;
		A.LeaveDirection = Ladder.Dir;
		Limit = 30.f;
	}
	// Out is written only on success.
	if ((A.Destination - PawnLocation).SizeSquared() > Limit * Limit)
		return 0;
	Out = A;
	return 1;
}

INT FindNearLadder(const TArray<FLadderSpan>& Ladders, const FVector& ReachPoint, FLOAT Radius, const FVector& Point)
{
	INT Best = -1;
	FLOAT BestDistance = 1e10f;
	for (INT i = 0; i < Ladders.Num(); ++i)
	{
		const FLadderSpan& L = Ladders[i];
		const FLOAT ToReach = appPointDistToSegment(ReachPoint, L.E1, L.E2);
		if (ToReach > Radius || ToReach >= BestDistance)
			continue;
		// The ladder must also pass near the route's point, or the NPC would take one that is
		// merely close by.
		if (appPointDistToSegment(Point, L.E1, L.E2) > Radius)
			continue;
		Best = i;
		BestDistance = ToReach;
	}
	return Best;
}

FLadderRung UpdateLadderRung(const FLadderSpan& Ladder, FLOAT T, FLOAT PawnHeight, FLOAT LadderOffset, FLOAT RungStep)
{
	// Here Dir must run along the climb, unlike in ApproachLadder, and T is the distance along it
	// from E1.
	const FVector P = Ladder.E1 + Ladder.Dir * T;
	const FLOAT Hands = PawnHeight + LadderOffset;
	FLOAT Rung = Hands;
	// Without a rung spacing there is nothing to snap to: the hands stay where they are.
	if (RungStep > 0.f)
	{
		const FLOAT Pair = 2.f * RungStep;
		FLOAT R = std::fmod(Hands - Ladder.E1.Z, Pair);
		// Below the foot fmod answers negative; the rungs repeat down there all the same.
		if (R < 0.f)
			R += Pair;
		// Snaps to every second rung. With the foot at 0 and a spacing of 20, hands at 50 give R =
		// 10 and go down to 40; hands at 65 give R = 25 and go up to 80.
		Rung = R > RungStep ? Hands - R + Pair : Hands - R;
	}
	FLadderRung Out;
	// Takes the hand offset off again, since the target is for the pawn's location.
	Out.Target = FVector(P.X, P.Y, Rung - LadderOffset);
	Out.bAtTop = Rung > Ladder.E2.Z - 1.f;
	return Out;
}
