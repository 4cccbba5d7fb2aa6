// Patrol nodes placed in a level and the patrol table the NPCs read from them.
#include "ai/Patrol/EPatrolNode.h"
#include "ai/Patrol/PatrolRoute.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"

#include <algorithm>
#include <vector>

// Makes the patrol node a registered class with named native members, and turns the nodes placed
// in a level into a patrol table. The table is built in two passes: the first groups nodes by path
// name, the second sorts each group by index and copies every node's settings into its path. The
// copied values are a snapshot, so a node changed later shows up only after the table is built
// again.
IMPLEMENT_CLASS(AEPatrolNode)

namespace
{
	const UBOOL GEPatrolNodeInstalled = appInstallStaticClassAccessor(TEXT("AEPatrolNode"), &AEPatrolNode::StaticClass);

// Expands to two initialisers, the member's name as text and its offset, so renaming a member also
// changes the name it is registered under.
#define PATROL_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

	// Where a node faces from: far enough that the NPC turns by the node's yaw alone.
	constexpr FLOAT FacingReach = 100.f;
}

void AEPatrolNode::StaticConstructor()
{
	const FNativeMember Members[] = {
		{PATROL_MEMBER(PatrolPathName), NMK_Name}, {PATROL_MEMBER(NodeIndex), NMK_Int}, {PATROL_MEMBER(bLoopPath), NMK_Int},
		{PATROL_MEMBER(WaitTime), NMK_Float}, {PATROL_MEMBER(bPassThrough), NMK_Int}, {PATROL_MEMBER(LegMoveFlag), NMK_Byte},
		{PATROL_MEMBER(LegPosture), NMK_Byte}, {PATROL_MEMBER(LegSpeed), NMK_Float}, {PATROL_MEMBER(FacingActor), NMK_Object},
		{PATROL_MEMBER(PatternEventName), NMK_Name}, {PATROL_MEMBER(PatternEventLabel), NMK_Name},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	// A node whose speed is not set elsewhere hands -1 on to the table.
	LegSpeed = -1.f;
}

void appBuildPatrolTable(ULevel& Level, FPatrolTable& Out)
{
	Out.Paths.Empty();
	// Runs parallel to Out.Paths: Members[i] holds the nodes of path i, so both must grow
	// together.
	std::vector<std::vector<AEPatrolNode*>> Members;
	for (AActor* A : Level.Actors)
	{
		AEPatrolNode* Node = Cast<AEPatrolNode>(A);
		if (!Node || Node->IsPendingDestroy() || Node->PatrolPathName == NAME_None) continue;
		INT Path = Out.Find(Node->PatrolPathName);
		if (Path < 0)
		{
			FPatrolPath NewPath;
			NewPath.Name = Node->PatrolPathName;
			Path = Out.Paths.AddItem(NewPath);
			Members.emplace_back();
		}
		Members[static_cast<size_t>(Path)].push_back(Node);
	}
	for (INT p = 0; p < Out.Paths.Num(); ++p)
	{
		std::vector<AEPatrolNode*>& Nodes = Members[static_cast<size_t>(p)];
		// A stable sort keeps nodes with equal indices in level order. Gaps do no harm: indices 5,
		// 0, 5 put the 0 first, then the two 5s as they were found.
		std::stable_sort(Nodes.begin(), Nodes.end(), [](const AEPatrolNode* A, const AEPatrolNode* B) { return A->NodeIndex < B->NodeIndex; });
		FPatrolPath& Path = Out.Paths(p);
		for (const AEPatrolNode* Node : Nodes)
		{
			// One looping node is enough to make the whole path loop.
			if (Node->bLoopPath) Path.Flags |= PPF_Loop;
			FPatrolNode& N = Path.Nodes(Path.Nodes.AddItem(FPatrolNode()));
			N.Location = Node->Location;
			// A facing actor gives the point directly; otherwise a node at (50, 0, 0) facing along
			// +X looks at (150, 0, 0).
			N.LookPoint = Node->FacingActor ? Node->FacingActor->Location : Node->Location + Node->Rotation.Vector() * FacingReach;
			N.WaitTime = Node->WaitTime;
			N.bPassThrough = Node->bPassThrough != 0;
			N.MoveFlag = Node->LegMoveFlag;
			N.WaitPosture = Node->LegPosture;
			N.Speed = Node->LegSpeed;
			N.EventName = Node->PatternEventName;
			N.EventLabel = Node->PatternEventLabel;
			// A leg without curve points is walked straight over the mesh.
			N.Variants[0].Chance = 100;
		}
	}
}
