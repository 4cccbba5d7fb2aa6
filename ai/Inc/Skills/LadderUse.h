// An NPC taking a ladder: holding the ladder edge of the mesh while it climbs,
// finding the ladder near its hands, the spot it steps to at the foot or top,
// and the rung its hands hold on the way.
#pragma once

#include "ai/Skills/EdgeUse.h"
#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"

class AEAIController;

// A ladder: its ends and the unit direction from E1 to E2.
struct FLadderSpan
{
	FVector E1{0.f, 0.f, 0.f};
	FVector E2{0.f, 0.f, 0.f};
	FVector Dir{0.f, 0.f, 1.f};
};

enum ELadderEdgeAnswer : BYTE
{
	// The portal is no ladder edge.
	LEA_NotLadder,
	// A ladder edge still too far off to take.
	LEA_TooFar,
	// Another NPC holds it: stand still this frame.
	LEA_Wait,
	// This NPC holds it and goes on to the ladder.
	LEA_Claimed,
};

// A portal of the look-ahead between triangles A and B, its midpoint
// MidDistance from the pawn on the floor. Ladder edges are taken once they are
// within six collision radii.
ELadderEdgeAnswer CheckLadderEdge(FEdgeUseTable& Table, FMarkedEdge& Edge, INT A, INT B, FLOAT MidDistance,
	FLOAT CollisionRadius);

// Where the NPC steps to take a ladder and where it leaves it.
struct FLadderApproach
{
	FVector Destination{0.f, 0.f, 0.f};
	FVector LeavePoint{0.f, 0.f, 0.f};
	FVector LeaveDirection{0.f, 0.f, 0.f};
};

// bFromFirstEnd: the NPC takes the ladder at E1 (its foot) and leaves at E2;
// else it comes onto it at E2. False when the step lies beyond Reach (from
// E1) or 30 units (from E2), or the ladder's direction is not a unit vector.
UBOOL ApproachLadder(const FLadderSpan& Ladder, UBOOL bFromFirstEnd, const FVector& PawnLocation,
	FLOAT CollisionRadius, FLOAT CollisionHeight, FLOAT LadderOffset, FLOAT Reach, FLadderApproach& Out);

// The nearest ladder within Radius of both the reach point and Point; -1 none.
INT FindNearLadder(const TArray<FLadderSpan>& Ladders, const FVector& ReachPoint, FLOAT Radius, const FVector& Point);

// One frame of a climb: the pawn at parameter T along the ladder, its hands
// LadderOffset above its middle, rungs every RungStep (a rung pair is
// 2 x RungStep). The hands snap to a rung; Target is where the pawn's middle goes.
struct FLadderRung
{
	FVector Target{0.f, 0.f, 0.f};
	// The hands are at the top rung: the climb is over.
	UBOOL bAtTop = 0;
};
FLadderRung UpdateLadderRung(const FLadderSpan& Ladder, FLOAT T, FLOAT PawnHeight, FLOAT LadderOffset, FLOAT RungStep);

// An NPC standing where C comes off its ladder (LadderPoint) is asked to step
// aside; true while C waits for it.
UBOOL AskOccupantToMove(AEAIController& C);

// One frame of the climb of C's pawn on the ladder it holds: its hands' rung
// target becomes C's destination; true at the top. False without a pawn.
UBOOL UpdateLadderRungOf(AEAIController& C);
