#include "ai/Skills/DoorUse.h"

UBOOL IsPawnAtPoint(const FVector& PawnLocation, const FVector& Point)
{
	const FVector D = PawnLocation - Point;
	return D.SizeSquared2D() < 200.f * 200.f && D.Z > 0.f && D.Z < 120.f;
}

UBOOL ClaimDoorway(FEdgeUseTable& Table, FMarkedEdge& Edge, const FDoorUse& Use)
{
	return Table.Claim(Edge, Use.Triangles[0], Use.Triangles[1], EUB_DoorInUse);
}

UBOOL IsDoorPassable(BYTE Kind, const FDoorState& State)
{
	if (State.bSwinging)
		return 1;
	if (State.SinceLastChange > 1.f)
		return 0;
	if (Kind == DK_PassableB)
		return State.MoverSide != 0 && State.MoverSide != State.DoorPointSide;
	if (Kind == DK_PassableA)
		return State.bPawnOnDoorTriangle && State.PawnToDoorPoint <= 40.f;
	return 0;
}

void ReleaseDoor(FEdgeUseTable& Table, FMarkedEdge& Edge, FDoorUse& Use)
{
	if (!(Edge.Flags & EUB_DoorInUse))
		return;
	if (Use.UsedDoor)
	{
		Use.Passage |= DPB_ToRelease;
		Use.Wait = DoorCloseDelay;
	}
	Table.Release(Edge);
	Use.Door = nullptr;
	Use.Point = FVector(0.f, 0.f, 0.f);
	Use.Passage &= ~(DPB_Found | DPB_Ahead | DPB_Interacting);
	Use.CorridorIndex = -1;
}

UBOOL StepDoorClosing(FDoorUse& Use, FLOAT DeltaSeconds, UBOOL bInCombat)
{
	if (!(Use.Passage & DPB_ToRelease) || !Use.UsedDoor || bInCombat)
		return 0;
	Use.Wait -= DeltaSeconds;
	if (Use.Wait > 0.f)
		return 0;
	Use.Passage &= ~DPB_ToRelease;
	Use.UsedDoor = nullptr;
	Use.UsedDoorSide = FVector(0.f, 0.f, 0.f);
	Use.Wait = 0.f;
	return 1;
}
