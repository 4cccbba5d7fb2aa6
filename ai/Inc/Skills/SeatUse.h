// An NPC taking a chair or a bed: the side it comes from, the spot it walks
// to in front of that side, the turn onto the seat, and the checks before it
// sits or lies down.
#pragma once

#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

class AActor;

enum ESeatKind : BYTE
{
	SK_None = 0,
	SK_Chair = 1,
	SK_Bed = 2,
};

enum ESeatSide : BYTE
{
	SS_Front = 0,
	SS_Left = 1,
	SS_Right = 2,
};

// Where the NPC is with a seat.
enum ESeatState : BYTE
{
	SST_None = 0,
	SST_Seated = 1,
	SST_Taking = 2,
	SST_Walking = 3,
};

// A seat as the NPC sees it: its kind, place and frame (Forward is the way
// one sitting on it faces, Right to their right), and which sides it offers.
struct FSeatShape
{
	BYTE Kind = SK_None;
	FVector Location{0.f, 0.f, 0.f};
	FVector Forward{1.f, 0.f, 0.f};
	FVector Right{0.f, 1.f, 0.f};
	// Bit per side (1 << ESeatSide) the seat can be taken from.
	BYTE Sides = 0;
};

struct FSeatUse
{
	BYTE State = SST_None;
	BYTE Side = SS_Front;
	FVector Point{0.f, 0.f, 0.f};
	INT TurnSpeed = 0;
	FLOAT Blend = 0.f;
};

// Chooses the side nearest the pawn and the point 70 units off it (in front of
// a chair, beside a bed), raised by 15. False for no seat, or when every
// side is 949 units (900000 squared) or more away.
UBOOL SeatApproachPoint(const FSeatShape& Seat, const FVector& PawnLocation, FSeatUse& Use);

// The last steps onto a chair: the pawn turns to face away from the seat on
// its side and stands where it sits down.
struct FSeatPlacement
{
	FVector Destination{0.f, 0.f, 0.f};
	FRotator Rotation;
};
FSeatPlacement TurnToChair(const FSeatShape& Seat, FSeatUse& Use);

// The pawn at the approach point sits (a chair, also within 90 units in
// height) or lies down (a bed): false while it is 30 units or more away on the
// floor. The turn speed follows how far it still has to turn: 60000 units a
// second for half a turn, never under 10000. The blend is 0 right after a
// posture change, so the sitting takes over from it at once.
UBOOL SitOnSeat(const FSeatShape& Seat, const FVector& PawnLocation, INT PawnYaw, UBOOL bPostureJustEnded,
	FSeatUse& Use, FSeatPlacement& Out);

// The seat an actor offers (its kind, place, frame and sides, as the chair or
// bed tells them); false for an actor that is no seat.
UBOOL appSeatShapeOf(AActor* Seat, FSeatShape& Out);
