// A door on the NPC's corridor: a shut one is opened when the NPC comes near
// and holds its doorway, the NPC waits until it stands open and walks through,
// then gives the doorway back so that the door is shut behind it.
//
// A door NPCs may open keeps its doorway on the mesh while it is shut (its
// switches govern only doors they cannot open), so the corridor leads through
// it and the walk meets it here.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Skills/NpcDoorLink.h"

#include "engine/Level/Pawn.h"

namespace
{
	// How near the doorway (on the floor) the NPC comes before it opens the door.
	constexpr FLOAT DoorReach = 100.f;
	// The way of opening a door the walk opens itself: at its doorway.
	constexpr BYTE OpenAtDoorway = 1;

	AActor* DoorOfPortal(const UENavMesh& Mesh, INT A, INT B)
	{
		for (const FNavDoorLink& Link : Mesh.DoorLinks)
			if ((Link.TriangleA == A && Link.TriangleB == B) || (Link.TriangleA == B && Link.TriangleB == A)) return Link.Door;
		return nullptr;
	}
}

UBOOL AEAIController::CheckDoorPortal(INT A, INT B, const FVector& Midpoint)
{
	FNpcDoorLink* Link = appNpcDoorLink();
	FEdgeUseTable* Table = EdgeUseTable();
	if (!Link || !Table || !NavMesh || !Pawn || !Host) return 0;
	AActor* Door = DoorOfPortal(*NavMesh, A, B);
	if (!Door || Door->IsPendingDestroy() || (Midpoint - Pawn->Location).Size2D() > DoorReach) return 0;
	FDoorUse& Use = DoorUse;
	if (Use.Door != Door)
	{
		// A shut door it may not open: the NPC waits before it and keeps the doorway free for one that may.
		if (!Link->IsOpen(Door) && !CanOpenDoor(Door))
		{
			Host->Mover.StandStill();
			return 1;
		}
		Use.Triangles[0] = A;
		Use.Triangles[1] = B;
		Use.Door = Door;
		if (!ClaimDoorway(*Table, MarkedEdge, Use))
		{
			// Another NPC is in the doorway: this one waits its turn, even at an open door.
			Use.Door = nullptr;
			Host->Mover.StandStill();
			return 1;
		}
		Use.Passage |= DPB_Found | DPB_Ahead;
		// Whoever passes last shuts the door behind the group; the one before leaves it to him.
		if (Link->IsUsable(Door)) Use.UsedDoor = Door;
	}
	if (Link->IsOpen(Door))
	{
		Use.Passage &= ~DPB_Interacting;
		Use.OpenDoorType = 0;
		return 0;
	}
	if (!(Use.Passage & DPB_Interacting))
	{
		if (!CanOpenDoor(Door) || !Link->Open(Door, Pawn))
		{
			// The door did not open for it: the doorway is given back and the NPC waits before the door.
			Table->Release(MarkedEdge);
			Use.Door = nullptr;
			Use.UsedDoor = nullptr;
			Use.Passage &= ~(DPB_Found | DPB_Ahead);
			Host->Mover.StandStill();
			return 1;
		}
		Use.Passage |= DPB_Interacting;
		Use.OpenDoorType = OpenAtDoorway;
	}
	Host->Mover.StandStill();
	return 1;
}

void AEAIController::StepDoorway()
{
	FEdgeUseTable* Table = EdgeUseTable();
	FDoorUse& Use = DoorUse;
	if (!Table || !Host || !Use.Door || !(MarkedEdge.Flags & EUB_DoorInUse) || (Use.Passage & DPB_Interacting)) return;
	const INT Standing = Host->Mover.PawnTriangle;
	if (MarkedEdge.Has(Standing))
		Use.Passage &= ~DPB_Ahead;
	else if (!(Use.Passage & DPB_Ahead))
		ReleaseDoor(*Table, MarkedEdge, Use);
}
