// The doorways and ladder edges the level's NPCs hold, one table beside each
// mesh. A table is made when an NPC first needs it; its doorways come from the
// mesh's door links, so a door found on a corridor is known as one.
#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"

FEdgeUseTable* AEAIManager::EdgeUseFor(UENavMesh* Mesh)
{
	if (!Mesh) return nullptr;
	FMeshEdgeUse* Found = nullptr;
	for (FMeshEdgeUse& E : EdgeUses)
		if (E.Mesh == Mesh) Found = &E;
	if (!Found)
	{
		const INT At = EdgeUses.Add(1);
		Found = &EdgeUses[At];
		Found->Mesh = Mesh;
	}
	// A rebuilt mesh numbers its triangles anew: what was held on the old numbers means nothing on it.
	if (Found->Table.Num() != Mesh->Triangles.Num())
	{
		Found->Table.Reset(Mesh->Triangles.Num());
		for (const FNavDoorLink& Link : Mesh->DoorLinks)
		{
			Found->Table.Mark(Link.TriangleA, EUB_Door);
			Found->Table.Mark(Link.TriangleB, EUB_Door);
		}
	}
	return &Found->Table;
}

FEdgeUseTable* AEAIController::EdgeUseTable() const
{
	return AIManager && NavMesh ? AIManager->EdgeUseFor(NavMesh) : nullptr;
}

void AEAIController::MarkEdge(DWORD Flags)
{
	FEdgeUseTable* Table = EdgeUseTable();
	if (!Table || !MarkedEdge.IsSet() || MarkedEdge.A >= Table->Num() || MarkedEdge.B >= Table->Num()) return;
	Table->Mark(MarkedEdge.A, Flags);
	Table->Mark(MarkedEdge.B, Flags);
	MarkedEdge.Flags |= Flags;
}

UBOOL AEAIController::ReleaseMarkedEdge()
{
	FEdgeUseTable* Table = EdgeUseTable();
	if (!Table || !MarkedEdge.IsSet() || !MarkedEdge.Flags) return 0;
	Table->Release(MarkedEdge);
	bOnLadder = 0;
	return 1;
}
