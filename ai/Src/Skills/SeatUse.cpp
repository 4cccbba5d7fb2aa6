/*
 * Picks the nearest usable side of a seat and the point to walk to, then checks that the pawn has
 * reached that point and fills in its final placement. SitOnSeat reads the Side and Point that
 * SeatApproachPoint stored in FSeatUse, so the approach must come first. When either returns 0,
 * FSeatUse is left unchanged.
 */
#include "ai/Skills/SeatUse.h"
#include "core/Math/MathFunctions.h"

namespace
{
	FVector SideOutward(const FSeatShape& Seat, BYTE Side)
	{
		if (Side == SS_Left)
			return -Seat.Right;
		if (Side == SS_Right)
			return Seat.Right;
		return Seat.Forward;
	}

	FVector SideSpot(const FSeatShape& Seat, BYTE Side)
	{
		return Seat.Location + SideOutward(Seat, Side) * 70.f;
	}
}

UBOOL SeatApproachPoint(const FSeatShape& Seat, const FVector& PawnLocation, FSeatUse& Use)
{
	if (Seat.Kind != SK_Chair && Seat.Kind != SK_Bed)
		return 0;
	// A squared distance: a side spot about 949 units away or farther is not chosen.
	FLOAT Best = 900000.f;
	INT BestSide = -1;
	for (BYTE Side = SS_Front; Side <= SS_Right; ++Side)
	{
		// A bed is lain on from its long sides only.
		if (!(Seat.Sides & (1 << Side)) || (Seat.Kind == SK_Bed && Side == SS_Front))
			continue;
		const FLOAT D = (SideSpot(Seat, Side) - PawnLocation).SizeSquared();
		if (D < Best)
		{
			Best = D;
			BestSide = Side;
		}
	}
	if (BestSide < 0)
		return 0;
	Use.Side = static_cast<BYTE>(BestSide);
	Use.Point = SideSpot(Seat, Use.Side) + FVector(0.f, 0.f, 15.f);
	return 1;
}

FSeatPlacement TurnToChair(const FSeatShape& Seat, FSeatUse& Use)
{
	const FVector Out = SideOutward(Seat, Use.Side);
	FSeatPlacement P;
	P.Rotation = Out.Rotation();
	if (Use.Side == SS_Front)
		P.Destination = Seat.Location + Out * 5.f;
	else
	{
		// On a side seat the pawn sits a little back, towards the backrest.
		P.Destination = Seat.Location + Out * 22.f - Seat.Forward * 12.f;
	}
	Use.TurnSpeed = 40000;
	return P;
}

UBOOL SitOnSeat(const FSeatShape& Seat, const FVector& PawnLocation, INT PawnYaw, UBOOL bPostureJustEnded,
	FSeatUse& Use, FSeatPlacement& Out)
{
	const FVector D = PawnLocation - Use.Point;
	// Horizontal distance only; height matters just for chairs, below.
	if (D.SizeSquared2D() >= 30.f * 30.f)
		return 0;
	if (Seat.Kind == SK_Chair && Abs(D.Z) >= 90.f)
		return 0;
	const FVector Facing = Seat.Kind == SK_Chair ? SideOutward(Seat, Use.Side) : Seat.Forward;
	Out.Destination = Seat.Location;
	Out.Rotation = Facing.Rotation();
	// The signed 16-bit cast takes the shorter way round: a yaw difference of 65000 becomes -536,
	// a turn of 536.
	const INT Turn = Abs(static_cast<INT>(static_cast<SWORD>(static_cast<_WORD>((Out.Rotation.Yaw - PawnYaw) & 0xFFFF))));
	// A quarter turn of 16384 gives 30000; small turns are raised to 10000.
	Use.TurnSpeed = Max(10000, static_cast<INT>(static_cast<long long>(Turn) * 60000 / 32768));
	Use.Blend = bPostureJustEnded ? 0.f : 0.2f;
	Use.State = SST_Taking;
	return 1;
}
