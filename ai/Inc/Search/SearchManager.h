// UESearchManager: the spatial half of an NPC's search. It keeps the search
// points the NPC may visit and the points it walked through, picks the next
// point to search. Each call
// does a bounded share of the work and answers -1 (in progress), 0 (failed)
// or 1 (done); path searches wait for the AI manager's turns.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"
#include "core/Object/UnObject.h"

class AActor;
class AEAIController;
class AESearchPoint;
class UENavMesh;

// Results of the incremental operations.
enum ESearchResult : INT
{
	SR_InProgress = -1,
	SR_Failed = 0,
	SR_Done = 1,
};

// Bits of UESearchManager::PlanFlags.
enum ESearchPlanFlags : DWORD
{
	SPL_QuickFirst = 0x1,
};

// Bits of UESearchManager::PointFlags.
enum ESearchPointPlanFlags : DWORD
{
	SPP_OffMeshFar = 0x1,
	SPP_TakeDirection = 0x2,
	SPP_HasDirection = 0x4,
};

// What the search manager asks of its NPC, the AI manager and the level.
class FSearchHost
{
public:
	virtual ~FSearchHost() = default;
	virtual FLOAT GetTime() const = 0;
	virtual UENavMesh* GetNavMesh() const = 0;
	virtual FVector GetPawnLocation() const = 0;
	virtual INT GetPawnTriangle() const = 0;
	// Share of a path the NPC walks before it looks (1 or more: the whole path).
	virtual FLOAT GetSearchPathFraction() const { return 1.f; }
	// Where the NPC's enemy is; false without one.
	virtual UBOOL GetEnemyLocation(FVector& Out) const = 0;
	// The AI manager grants this NPC a path search this frame (phased turn of kind 2).
	virtual UBOOL TakePathTurn() = 0;
	virtual FLOAT GetPawnCollisionHeight() const { return 0.f; }
	// The line from Eye to Point is clear, or the first thing it meets is Target.
	virtual UBOOL CanSee(const FVector& Eye, const FVector& Point, AActor* Target) { (void)Eye; (void)Point; (void)Target; return 1; }
	// The zone a point lies in.
	virtual INT ZoneOf(const FVector& Point) const { (void)Point; return 0; }
	// The mesh's triangles from which Target is exposed, around Point within Radius.
	virtual void GetExposedTriangles(AActor* Target, const FVector& Point, FLOAT Radius, TArray<INT>& Out) { (void)Target; (void)Point; (void)Radius; Out.Empty(); }
	// The level's search points, in the level's order.
	virtual void GetLevelSearchPoints(TArray<AESearchPoint*>& Out) const = 0;
	// A group member of this NPC is searching already: the points keep their searched times.
	virtual UBOOL IsGroupSearching() const { return 0; }
};

// One border edge a view spot may stand on.
struct FViewCandidate
{
	INT Triangle = -1;
	INT VertexA = -1;
	INT VertexB = -1;
	FLOAT Distance = 0.f;
	FLOAT PathLength = 0.f;
	FVector Spot{0.f, 0.f, 0.f};
	DWORD Flags = 0; // VCF_Visible
};

enum EViewCandidateFlags : DWORD
{
	VCF_Visible = 0x1,
};

class UESearchManager : public UObject
{
	DECLARE_CLASS(UESearchManager, UObject, 0, Tessera)

public:
	// The controller that made and owns it.
	AEAIController* Controller = nullptr;
	FSearchHost* Host = nullptr;
	TArray<AESearchPoint*> SearchPoints;
	TArray<FViewCandidate> Candidates;
	TArray<FViewCandidate> HiddenCandidates;
	TArray<FViewCandidate> VisibleCandidates;
	TArray<FViewCandidate> SortedCandidates;
	TArray<FVector> VisitedPoints;
	INT Step = 0;
	INT StepIndex = 0;
	INT ProjectedTriangle = -1;
	INT NearestTriangle = -1;
	FVector ProjectedPoint{0.f, 0.f, 0.f};
	FVector NearestPoint{0.f, 0.f, 0.f};
	FLOAT NearestPathLength = -1.f;
	FLOAT ProjectedPathLength = -1.f;
	INT TargetTriangle = -1;
	DWORD PlanFlags = 0;
	FVector LastViewTarget{0.f, 0.f, 0.f};
	FVector TargetLocation{0.f, 0.f, 0.f};
	FVector EnemyPoint{0.f, 0.f, 0.f};
	DWORD PointFlags = 0;
	FVector PreferredDirection{0.f, 0.f, 0.f};

	void Init(FSearchHost* InHost);
	// Neither stored nor loaded; a walk of references (the collector, the
	// level's cleanup of destroyed actors) sees the points it keeps.
	void Serialize(FArchive& Ar) override;
	// The search points as references; a point cleared by the walk is dropped.
	void WalkReferences(FArchive& Ar);
	INT Reset();
	void ClearVisitedPoints() { VisitedPoints.Empty(); }
	// The oldest points go first once the list is full, so the circling test stays bounded.
	void AddVisitedPoint(const FVector& Point);
	void CollectSearchPoints();
	void MarkSearchedNear(const FVector& Point);
	UBOOL PathCirclesPawn() const;
	// Moves Out to where a walker along Points has gone the pawn's search share of PathLength.
	void TrimPathToFraction(FVector& Out, FLOAT PathLength, const TArray<FVector>& Points) const;
	INT PickNextSearchPoint(FVector& OutLocation, const FVector& Direction, AESearchPoint*& OutPoint);
	// Plans a spot from which Point can be seen: first the quick plan (the
	// mesh points nearest to and under Point), then the full plan over the
	// mesh's border edges.
	INT FindViewSpot(const FVector& Point, const FVector& InTargetLocation, AActor* Target, FVector& OutSpot);
	// The same, but a quick plan that fails near the last view target fails the request.
	INT FindViewSpotNear(const FVector& Point, const FVector& InTargetLocation, AActor* Target, FVector& OutSpot);
	INT QuickViewPlan(const FVector& Point, AActor* Target, FVector& OutSpot);
	INT FullViewPlan(const FVector& Point, AActor* Target, FVector& OutSpot);

	// The path length from From to To over the mesh, -1 when no way leads there.
	FLOAT MeasurePath(const FVector& From, INT FromTriangle, const FVector& To, INT ToTriangle, TArray<FVector>* Points = nullptr) const;

	static constexpr INT MaxVisitedPoints = 64;

private:
	static constexpr FLOAT RadiansToDegrees = 57.2957795f;
	// The triangle under P (the projected point with it), else the nearest one; -1 when the mesh has none.
	INT LocateOnMesh(const FVector& P, FVector& Out, UBOOL bNearestToo) const;
	// Whether Point is seen from Eye and the angle of elevation, in degrees, Eye looks at it with.
	UBOOL SeenFrom(const FVector& Eye, const FVector& Point, AActor* Target, FLOAT& OutAngle) const;
	INT FindViewSpotWith(const FVector& Point, const FVector& InTargetLocation, AActor* Target, FVector& OutSpot, UBOOL bNear);
};
