// The level's patrol table, and how it is read from the level's patrol points.
#include "ai/Patrol/PatrolRoute.h"

#include "engine/Level/InfoPoint.h"
#include "engine/Level/Level.h"

#include <algorithm>
#include <vector>

namespace
{
	// Where a point faces from: far enough that the NPC turns by the point's yaw alone.
	constexpr FLOAT FacingReach = 100.f;
}

FVector FPatrolNode::CurrentLocation() const
{
	// Follows the point's actor while it exists, and falls back on the location stored at build
	// time once it is gone or being destroyed.
	return Actor && !Actor->IsPendingDestroy() ? Actor->Location : Location;
}

UBOOL FPatrolNode::HasAnims() const
{
	for (const FName& A : Anims)
		if (A != NAME_None) return 1;
	return 0;
}

INT FPatrolTable::Find(FName Name) const
{
	// Names are compared one by one and the first match wins. -1 means no such path, which the
	// table builder takes as the sign to add one.
	for (INT i = 0; i < Paths.Num(); ++i)
		if (Paths(i).Name == Name) return i;
	return -1;
}

void appBuildPatrolTable(ULevel& Level, FPatrolTable& Out)
{
	Out.Paths.Empty();
	// Holds the points of each path at the same index as in Out.Paths, and is needed only until
	// the second pass has sorted and copied them.
	std::vector<std::vector<AEInfoPoint*>> Members;
	for (AActor* A : Level.Actors)
	{
		// The flag is tested before the cast, so null slots and actors of other kinds drop out
		// early.
		AEInfoPoint* Point = A && A->HasFlag2(AF2_IsInfoPoint) ? Cast<AEInfoPoint>(A) : nullptr;
		if (!Point || Point->IsPendingDestroy() || !Point->IsPatrolPoint() || Point->PatrolPathName == NAME_None) continue;
		INT Path = Out.Find(Point->PatrolPathName);
		if (Path < 0)
		{
			FPatrolPath NewPath;
			NewPath.Name = Point->PatrolPathName;
			Path = Out.Paths.AddItem(NewPath);
			Members.emplace_back();
		}
		Members[static_cast<size_t>(Path)].push_back(Point);
	}
	for (INT p = 0; p < Out.Paths.Num(); ++p)
	{
		std::vector<AEInfoPoint*>& Points = Members[static_cast<size_t>(p)];
		// Points sharing an index keep their order in the level's list, so the result does not
		// vary between builds of the same level.
		std::stable_sort(Points.begin(), Points.end(), [](const AEInfoPoint* A, const AEInfoPoint* B) { return A->PatrolIndex < B->PatrolIndex; });
		FPatrolPath& Path = Out.Paths(p);
		for (AEInfoPoint* Point : Points)
		{
			// The flag belongs to the path, so any single point that has it set makes all of it
			// loop.
			if (Point->bPatrolLoop) Path.Flags |= PPF_Loop;
			FPatrolNode& N = Path.Nodes(Path.Nodes.AddItem(FPatrolNode()));
			// The actor is kept beside its location so that CurrentLocation can follow a point
			// that moves.
			N.Actor = Point;
			N.Location = Point->Location;
			N.LookPoint = Point->FacingActor ? Point->FacingActor->Location : Point->Location + Point->Rotation.Vector() * FacingReach;
			// LookPoint is fixed at build time; the actor is kept as well, null when the point
			// faces by its own rotation.
			N.LookActor = Point->FacingActor;
			N.WaitTime = Point->PatrolWaitTime;
			N.bPassThrough = Point->bPassThrough != 0;
			N.MoveFlag = Point->LegMoveFlag;
			N.WaitPosture = Point->LegPosture;
			N.Speed = Point->LegSpeed;
			N.EventName = Point->PatternEventName;
			N.EventLabel = Point->PatternEventLabel;
			N.AnimChance = Point->PatrolAnimChance;
			N.AnimFlags = Point->PatrolAnimFlags;
			// All slots are copied, empty ones included, so an unused slot stays NAME_None, which
			// is what HasAnims tests for.
			for (INT a = 0; a < PATROL_NODE_ANIMS; ++a)
			{
				N.Anims[a] = Point->PatrolAnims[a];
				N.AnimRepeats[a] = Point->PatrolAnimRepeats[a];
			}
			// A leg without curve points is walked straight over the mesh.
			N.Variants[0].Chance = 100;
		}
	}
}
