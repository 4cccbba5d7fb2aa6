/*
 * Follows one NPC through a doorway: finding it on the corridor, claiming it, giving it back and
 * timing the door's closing. The search writes the doorway's two triangles into the use record,
 * and the claim marks them in the table shared with other NPCs. Release copies them to the Used
 * fields, so the countdown can go on while the NPC takes another doorway.
 */
#include "ai/Skills/DoorUse.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Math/MathFunctions.h"

UBOOL IsPawnAtPoint(const FVector& PawnLocation, const FVector& Point)
{
	// The height test is strict: a pawn exactly level with the point, or below it, is not at it.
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
	// A door at rest can be passed only shortly after its last change, whatever its kind.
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
	// The marked edge may be a ladder instead, which must stay held.
	if (!(Edge.Flags & EUB_DoorInUse))
		return;
	if (Use.UsedDoor)
	{
		Use.Passage |= DPB_ToRelease;
		Use.Wait = DoorCloseDelay;
		Use.UsedTriangles[0] = Use.Triangles[0];
		Use.UsedTriangles[1] = Use.Triangles[1];
	}
	Table.Release(Edge);
	Use.Door = nullptr;
	Use.Point = FVector(0.f, 0.f, 0.f);
	Use.Passage &= ~(DPB_Found | DPB_Ahead | DPB_Interacting);
	Use.CorridorIndex = -1;
}

UBOOL StepDoorClosing(FDoorUse& Use, const FEdgeUseTable& Table, FLOAT DeltaSeconds, UBOOL bInCombat)
{
	// A fight only pauses the wait; the release stays pending and resumes afterwards.
	if (!(Use.Passage & DPB_ToRelease) || !Use.UsedDoor || bInCombat)
		return 0;
	Use.Wait -= DeltaSeconds;
	if (Use.Wait > 0.f)
		return 0;
	Use.Passage &= ~DPB_ToRelease;
	// Cleared before returning, so a caller must read the door beforehand.
	Use.UsedDoor = nullptr;
	Use.UsedDoorSide = FVector(0.f, 0.f, 0.f);
	Use.Wait = 0.f;
	// The NPC's own bits went in ReleaseDoor, so a set bit means the doorway has been claimed
	// again. This must be read before the triangles become -1, which Test answers with 0.
	const UBOOL bHeld = Table.Test(Use.UsedTriangles[0], EUB_DoorInUse) || Table.Test(Use.UsedTriangles[1], EUB_DoorInUse);
	Use.UsedTriangles[0] = Use.UsedTriangles[1] = -1;
	return !bHeld;
}

INT FindCorridorDoor(const UENavMesh& Mesh, const FEdgeUseTable& Table, const TArray<INT>& Corridor, INT Start,
	UBOOL bNear, const FVector& PawnLocation, const FMarkedEdge& Held, FDoorUse& Use)
{
	if (Start < 0)
		Start = 0;
	const INT End = bNear ? Min(Corridor.Num(), Start + 2) : Corridor.Num();
	for (INT i = Start; i < End; ++i)
	{
		const INT T = Corridor[i];
		if (T < 0 || T >= Mesh.Triangles.Num() || !Table.Test(T, EUB_Door))
			continue;
		// Takes the last of adjoining door triangles: with doors at indexes 4 and 5, 4 is skipped
		// and 5 is returned with 4 as its near side.
		if (i + 1 < Corridor.Num() && Table.Test(Corridor[i + 1], EUB_Door))
			continue;
		// A doorway is two door triangles, one either side: a lone one at the start is the far side already.
		const INT Near = i > 0 ? Corridor[i - 1] : -1;
		if (!Table.Test(Near, EUB_Door))
			continue;
		if (bNear)
		{
			const FVector Off = Mesh.Triangles[T].Centroid - PawnLocation;
			if (Off.SizeSquared2D() > 100.f * 100.f || Held.Is(Near, T))
				continue;
		}
		Use.Triangles[0] = Near;
		Use.Triangles[1] = T;
		Use.Passage |= DPB_Found | DPB_Ahead;
		Use.CorridorIndex = i;
		return i;
	}
	return -1;
}
