// The door's poses and its side test.
#include "gameplay/Objects/EBaseDoor.h"

#include "core/Math/Coords.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"

IMPLEMENT_CLASS(AEBaseDoor)

namespace
{
	const UBOOL GBaseDoorInstalled = appInstallStaticClassAccessor(TEXT("AEBaseDoor"), &AEBaseDoor::StaticClass);

	// Bit of the first actor flag word that door actors carry.
	constexpr DWORD DOOR_FLAG = 0x40000;
	// Bit of the second actor flag word: the door is in motion.
	constexpr DWORD DOOR_MOVING = 0x1000000;

	FVector FacingOf(const FRotator& R) { return FVector(1.f, 0.f, 0.f).TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * R); }
}

void AEBaseDoor::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("DoorState"), CPP_PROPERTY_OFFSET(DoorState), NMK_Byte},
		{TEXT("InitialSide"), CPP_PROPERTY_OFFSET(InitialSide), NMK_Byte},
		{TEXT("OpenOffset"), CPP_PROPERTY_OFFSET(OpenOffset), NMK_Vector},
		{TEXT("OpenRotation"), CPP_PROPERTY_OFFSET(OpenRotation), NMK_Rotator},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	ActorFlags1 |= DOOR_FLAG;
}

void AEBaseDoor::PostBeginPlay()
{
	ClosedLocation = Location;
	ClosedRotation = Rotation;
	if (DoorState != DS_Closed || InitialSide != 0) SetDoorState(DoorState, InitialSide);
	AEGameplayObject::PostBeginPlay();
}

void AEBaseDoor::SetDoorState(BYTE State, BYTE Side)
{
	ActorFlags2 &= ~DOOR_MOVING;
	MoveAlpha = 0.f;
	if (State == DS_Closed || State == DS_Open)
	{
		FVector Goal = ClosedLocation;
		FRotator Turn = ClosedRotation;
		if (State == DS_Open)
		{
			Goal = ClosedLocation + OpenOffset.TransformVectorBy(FCoords(FVector(0.f, 0.f, 0.f)) * Rotation);
			Turn = ClosedRotation + GetOpenRotation(Side);
		}
		if (Level) Level->FarMoveActor(this, Goal, 0, 1);
		else Location = Goal;
		SetRotation(Turn);
	}
	DoorState = State;
}

BYTE AEBaseDoor::GetSide(const FVector& Point, UBOOL bClosedPose) const
{
	const FVector Origin = bClosedPose ? ClosedLocation : Location;
	const FVector F = FacingOf(bClosedPose ? ClosedRotation : Rotation);
	const FVector D = Point - Origin;
	return F.X * D.Y - F.Y * D.X <= 0.f ? 1 : 2;
}
