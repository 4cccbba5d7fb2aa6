// Cover from one threat, worked out once for every pattern that asks: the AI
// manager keeps a group per threat and kind, lists in it each mesh asked for,
// and now and then recomputes one group by walking the meshes' outline edges
// and keeping the runs that stand between the threat and the mesh.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"

#include <functional>

class AActor;
class FArchive;
class UENavMesh;
class UObject;

// One run of outline edges that hides from the threat, told by its two ends
// A (the first vertex of Polyline) and C (its last).
struct FCoverEdge
{
	INT CornerA = -1;
	INT NextA = -1;
	// The vertex joined to the end by the outline's other edge there; -1 when none is kept.
	INT SideA = -1;
	INT CornerC = -1;
	INT NextC = -1;
	FVector PointA{0.f, 0.f, 0.f};
	FVector PointC{0.f, 0.f, 0.f};
	INT SideC = -1;
	FVector ThreatDirA{0.f, 0.f, 0.f};
	FVector ThreatDirC{0.f, 0.f, 0.f};
	// Across the threat's line of sight at the end, pointing back along the run.
	FVector SideNormalA{0.f, 0.f, 0.f};
	FVector SideNormalC{0.f, 0.f, 0.f};
	FVector Reserved{0.f, 0.f, 0.f};
	// Inside a sharp corner the run was cut back to; zero when it was not.
	FVector OffsetA{0.f, 0.f, 0.f};
	FVector OffsetC{0.f, 0.f, 0.f};
	// 1 when the end has no side edge or its side edge turns back sharply.
	INT SideFlagA = 0;
	INT SideFlagC = 0;
	INT EndKindC = 0;
	INT EndKindA = 0;
	TArray<INT> Polyline;
};

struct FCoverMesh
{
	UENavMesh* Mesh = nullptr;
	AActor* MeshBase = nullptr;
	TArray<FCoverEdge> CoverEdges;
};

// Bits of FCoverGroup::GroupFlags.
enum ECoverGroupFlags : DWORD
{
	CGF_FirstFlag = 0x1,
	CGF_SecondList = 0x2,
};

struct FCoverGroup
{
	// The group goes when its threat does.
	AActor* Threat = nullptr;
	FLOAT ViewDistance = 0.f;
	FLOAT ViewAngle = 0.f;
	INT ComputedFrame = 0;
	DWORD GroupFlags = 0;
	TArray<FCoverMesh> Meshes;
	TArray<FVector> Points;
	// The patterns that asked, each once; a group nobody asked for is not worked on.
	TArray<UObject*> Requesters;
	TArray<INT> Values;

	INT Kind() const { return (GroupFlags & CGF_SecondList) ? 1 : 0; }
};

class FCoverGroups
{
public:
	TArray<FCoverGroup> Groups;
	INT Cursor = 0;
	// The outline runs of the last computed mesh, as vertex lists.
	TArray<TArray<INT>> MeshChains;

	// Adds Pattern (and Mesh) to the group of Threat and Kind, which is
	// answered; a first request on a mesh makes the group and answers none.
	FCoverGroup* Request(UObject* Pattern, UENavMesh* Mesh, AActor* MeshBase, AActor* Threat, FLOAT ViewDistance,
		FLOAT ViewAngle, UBOOL bFirstFlag, INT Kind);
	// The cover of Mesh from Threat, when its group was computed this frame or the one before.
	const FCoverMesh* Find(const UENavMesh* Mesh, const AActor* Threat, INT Kind, INT Frame) const;
	// Recomputes the next group asked for and drops those whose threat or
	// requesters are gone. ThreatAt says where a threat is to be hidden from,
	// false when it is not to be hidden from now.
	void Step(INT Frame, const std::function<UBOOL(AActor*, FVector&)>& ThreatAt);
	// Out receives the cover of the outline Edges ({vertex, vertex, kind}
	// triples over Vertices) from a threat standing at Threat.
	void ComputeCoverEdges(const TArray<FVector>& Vertices, const TArray<INT>& Edges, const FVector& Threat, TArray<FCoverEdge>& Out);
	// The threats, mesh bases and requesters through the reference walk; a
	// destroyed one reads back null and its group goes at the next step.
	void WalkReferences(FArchive& Ar);
};
