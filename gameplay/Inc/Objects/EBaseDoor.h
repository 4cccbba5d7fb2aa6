// AEBaseDoor: the native half of every door. A door stands in a closed or an
// open pose, taken from where it was placed, and knows which side of its
// plane a point lies on. The navigation mesh's door switches tell the doors
// they govern to go back to their state.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

// Values of AEBaseDoor::DoorState.
enum EDoorState : BYTE
{
	DS_Closed = 0,
	DS_Open = 1,
	DS_Opening = 2,
	DS_Closing = 3,
};

class AEBaseDoor : public AEGameplayObject
{
	DECLARE_CLASS(AEBaseDoor, AEGameplayObject, 0x100000, Tessera)
	void StaticConstructor();

public:
	BYTE DoorState = DS_Closed;
	// The side handed to SetDoorState at begin play.
	BYTE InitialSide = 0;
	FVector ClosedLocation{0.f, 0.f, 0.f};
	// The location change from the closed to the open pose, in the door's frame.
	FVector OpenOffset{0.f, 0.f, 0.f};
	FRotator ClosedRotation{0, 0, 0};
	// The rotation change from the closed to the open pose.
	FRotator OpenRotation{0, 0, 0};
	FLOAT MoveAlpha = 0.f;

	// The closed pose is where the door was placed.
	void PostBeginPlay() override;
	// Back to the closed pose: what map loading and a door switch ask.
	void ResetState() override { SetDoorState(DS_Closed, 0); }

	// Jumps to the closed (0) or open (1) pose without motion; the moving
	// states change nothing.
	virtual void SetDoorState(BYTE State, BYTE Side);
	virtual FRotator GetOpenRotation(BYTE Side) { (void)Side; return OpenRotation; }
	// 1 or 2: the side of the door's plane Point lies on, in the closed pose
	// or the current one. A point on the plane counts as side 1.
	BYTE GetSide(const FVector& Point, UBOOL bClosedPose) const;
};
