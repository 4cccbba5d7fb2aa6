// An NPC taking a seat on its way: a Wait at a chair or bed walks to the spot
// the seat is taken from, and the steering sits it down (or lays it down) once
// it is there; the chair or bed itself tells its kind and its sides.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Skills/SeatUse.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsRotation.h"

UBOOL appSeatShapeOf(AActor* Seat, FSeatShape& Out)
{
	if (!Seat || Seat->IsPendingDestroy()) return 0;
	const INT Kind = Seat->GetSeatKind();
	if (Kind != SK_Chair && Kind != SK_Bed) return 0;
	Out.Kind = static_cast<BYTE>(Kind);
	Out.Location = Seat->Location;
	// A seat stands upright: its yaw alone gives its frame.
	Out.Forward = FRotator(0, Seat->Rotation.Yaw, 0).Vector();
	Out.Right = FRotator(0, Seat->Rotation.Yaw + 16384, 0).Vector();
	if (Kind == SK_Chair)
		Out.Sides = 1 << SS_Front;
	else
	{
		INT Left = 0, Right = 0;
		Seat->GetSeatSides(Left, Right);
		Out.Sides = static_cast<BYTE>((Left ? 1 << SS_Left : 0) | (Right ? 1 << SS_Right : 0));
	}
	return 1;
}

UBOOL FEAIControllerHost::SeatApproachFor(AActor* Target, FVector& Point)
{
	FSeatShape Shape;
	APawn* Body = Controller.Pawn;
	if (!Body || !appSeatShapeOf(Target, Shape) || !SeatApproachPoint(Shape, Body->Location, Controller.Seat)) return 0;
	Controller.SeatCandidate = Target;
	Point = Controller.Seat.Point;
	return 1;
}

void FEAIControllerHost::ForgetSeatCandidate()
{
	Controller.SeatCandidate = nullptr;
}

UBOOL FEAIControllerHost::IsOnSeat() const
{
	return Controller.Seat.State == SST_Seated || Controller.Seat.State == SST_Taking;
}

UBOOL FEAIControllerHost::TakeSeat()
{
	AActor* Candidate = Controller.SeatCandidate;
	APawn* Body = Controller.Pawn;
	if (!Candidate || !Body) return 0;
	if (Controller.Seat.State == SST_Seated && Controller.SeatObject == Candidate)
	{
		Mover.StandStill();
		return 1;
	}
	if (Controller.IsTransitioning()) return 0;
	FSeatShape Shape;
	FSeatPlacement Place;
	if (!appSeatShapeOf(Candidate, Shape) || !SitOnSeat(Shape, Body->Location, Body->Rotation.Yaw, 0, Controller.Seat, Place)) return 0;
	Controller.Destination = Place.Destination;
	if (Body->RotationParams) Body->RotationParams->DesiredRotation = Place.Rotation;
	Controller.SeatObject = Candidate;
	Controller.Seat.State = SST_Seated;
	Mover.StandStill();
	UBOOL bOn = 1;
	Controller.RaiseEvent(FName(Shape.Kind == SK_Chair ? TEXT("GoOnChair") : TEXT("GoOnBed")), &bOn);
	return 1;
}
