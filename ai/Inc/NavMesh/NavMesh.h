// The navigation mesh: triangles laid over a level's walkable floor, linked
// across shared edges, with the tables derived from them. NPCs ask it where a
// point lies and which corridor of triangles leads between two points.
#pragma once

#include "ai/NavMesh/NavMeshRecords.h"
#include "core/Object/UnObject.h"

class FString;
class FNavWorld;
class UModel;
struct FNavSearchScratch;
struct FNavDoorSwitch;

// What a path search asks of the one searching: whether it may cross the
// dearer flagged triangles at their plain cost when leaving Triangle.
class FNavSearcher
{
public:
	virtual ~FNavSearcher() = default;
	virtual UBOOL IsExemptTriangle(INT Triangle) const = 0;
};

// How a path search weighs the triangles of its list.
enum ENavSearchMode
{
	NSM_AvoidListed = 0,  // listed triangles are dear
	NSM_HideFrom = 1,     // stay out of sight of the listed (watching) triangles
	NSM_FollowBorders = 2, // prefer border triangles along flagged edges
	NSM_AvoidAllListed = 3, // listed triangles are dear, start and goal included
};

class UENavMesh : public UObject
{
	DECLARE_BASE_CLASS(UENavMesh, UObject, 0x4084004, Engine)

public:
	explicit UENavMesh(EInternal X);
	~UENavMesh() override;

	// A mesh made for an owner starts out waiting for its build.
	void InitForOwner(AActor* InOwner);
	// The mesh's part of its owner's load: the owner is recorded, the working
	// copies follow the stored lists, a mesh without areas gets one holding
	// every triangle, and outside the editor a mesh left unbuilt or with a
	// lost door is reported and its mask bits are worked out.
	void OwnerLoaded(AActor* InOwner, UBOOL bEditor);
	// Appends the one area of a mesh that doors do not divide: every triangle.
	void AddWholeMeshArea(INT AreaVersion);

	void Destroy() override;
	// Reads and writes the stored form (version 16; every older version reads).
	// A loaded mesh whose counts or indices do not fit together is refused:
	// the archive's error is set, the reason recorded, and the mesh left empty.
	void Serialize(FArchive& Ar) override;
	// True when every stored index names something that exists; Why says
	// what did not.
	UBOOL IsConsistent(FString* Why = nullptr) const;

	// --- Small queries ---------------------------------------------------------
	INT GetSharedEdge(INT A, INT B, INT Out[2]) const;
	void GetVertex(INT Index, FVector& Out) const { Out = Vertices(Index); }
	void GetTriangleNormal(INT Triangle, FVector& Out) const;
	void SetTriangleEnabled(INT Triangle, INT Value);
	INT FindMaskEntry(FName Name) const;
	void RebuildMaskBits();
	INT GetAreaOf(const INT& Triangle, INT HintArea) const;
	INT InSameArea(const INT& A, const INT& B) const;
	void GetAreaTriangles(INT Area, TArray<INT>& Out, INT EmptyFirst) const;
	void GetAreaExtra(INT Area, TArray<INT>& Out) const;
	AActor* FindDoorLink(INT Triangle, INT& Other) const;
	// 0 when a door link lost its door (none, or one being destroyed).
	UBOOL AreDoorLinksValid() const;
	// Adds every BSP leaf a small box around each vertex touches, each leaf
	// once; returns the vertex count.
	INT CollectVertexLeaves(const UModel& Model, TArray<INT>& Out) const;
	// The 2-bit value of the ordered pair (Row, Column) of a triangle-pair table.
	INT GetCoverValue(INT Row, INT Column) const;
	void GetMaxVisibility(const TArray<INT>& List, TArray<INT>& Out) const;

	// --- Location --------------------------------------------------------------
	// Drops P straight down onto the triangle below it, trying the hint and its
	// neighbours first. Returns 1 with the triangle and the dropped point.
	INT FindTriangle(FName MaskName, const FVector& P, INT& OutTriangle, FVector& OutPoint, INT Hint,
		INT LimitDrop, INT Alternate, INT Exclusions) const;
	// The nearest usable triangle when none lies below P, optionally only in
	// an area or in P's zone (falling back to connected, then visible zones);
	// OutPoint, when given, lies 2 units inside the triangle's nearest edge.
	INT FindNearestTriangle(FName MaskName, const FVector& P, INT& OutTriangle, FVector* OutPoint, INT Exclusions,
		INT Area, INT SameZone, INT ZoneFallback) const;
	INT ProjectToTriangle(const FVector& P, INT Triangle, FVector& Out) const;
	INT FindTriangleWithEdge(INT A, INT B) const;
	// Moves P about 10 units off the mesh outline towards the inside, and up
	// by 10; Vertex is the outline vertex P stands on, or -1.
	void PushOffBorder(FName MaskName, FVector& P, INT Vertex) const;
	// 0 when the segment from A towards B passes through a triangle before B.
	INT SegmentHitsMesh(const FVector& A, const FVector& B) const;
	// 1 when a walker standing at Start may go straight to Target: both lie
	// on the mesh, no floor passes between them and no blocking edge crosses
	// the way. Works on copies; EyePoint zero means 90 above the start.
	INT FindPath(FName MaskName, const FVector& Target, const FVector& Start, FVector EyePoint, INT ClearBorder,
		INT TargetHint, INT StartHint) const;

	// --- Corridor walls and smoothing --------------------------------------------
	// Walls receives the wall records of Corridor; Chain points into it, each
	// wall starting where the one before it ends wherever a run continues.
	void CollectCorridorWalls(const TArray<INT>& Corridor, TArray<INT>& Chain, TArray<FNavCorridorEdge>& Walls) const;
	FLOAT GetBorderWallLength(const TArray<INT>& Chain, const TArray<FNavCorridorEdge>& Walls) const;
	// Where the segments A and B of Points cross, as fractions S along A and
	// T along B; false for parallel segments.
	static UBOOL IntersectEdges2D(const INT A[2], FLOAT& S, const INT B[2], FLOAT& T, const FVector* Points);
	// The point a quarter along S, from the end of S that lies on E.
	static void GetEdgeQuarterPoint(FVector& Out, const FVector E[2], const FVector S[2]);
	// The corridor as the points a walker turns at, pulled tight around the
	// convex border corners; returns the path's length.
	FLOAT SmoothPath(const FVector& Start, const FVector& End, const TArray<INT>& Corridor, TArray<FVector>& Points) const;
	// The corridor followed 2 units off one of its sides, the one with more
	// border; WallFlags marks the points made from border walls.
	FLOAT SmoothPathAlongWall(const FVector& Start, const FVector& End, const TArray<INT>& Corridor, TArray<FVector>& Points,
		TArray<INT>& WallFlags, INT& Side) const;

	// --- Path search -----------------------------------------------------------
	// Fills Corridor with the triangles from Start to Goal (empty when none
	// leads there). Returns how many triangles a name mask had disabled.
	INT FindCoverPath(FName MaskName, INT Start, INT Goal, TArray<INT>& Corridor, INT Mode, INT Alternate,
		const TArray<INT>* List, const FNavSearcher* Searcher);
	INT AStarSearch(FName MaskName, INT Start, INT Goal, TArray<INT>* Corridor, INT Alternate, const FNavSearcher* Searcher);
	FLOAT GetCrossingCost(INT From, INT Into, const FVector& Standing, const FNavSearcher* Searcher, FVector& Crossing) const;
	FLOAT GetCenterDistance(INT A, INT B) const;

	// --- Links, outlines and checks (build and door switches) --------------------
	void OrientTriangles();
	void ComputeCentroids();
	// Rebuilds the neighbour links of Set. 0 when a triangle repeats another's
	// three vertices: the pass then stops where it is, as reported.
	UBOOL LinkTriangles(TArray<FNavTriangle>& Set, INT BuildOutline, INT LinkDisabled, INT ApplyCuts);
	void BuildBorderEdges(const TArray<FNavTriangle>& Set);
	void BuildFlagBoundaryEdges();
	// Returns how many triangles were reported as lines.
	INT ReportDegenerateTriangles() const;
	INT ComputeZones();
	void AllocCoverTable();
	void SetCoverValue(INT Row, INT Column, INT Value);

	// --- The build -----------------------------------------------------------------
	// Derives everything but the authored triangles, vertices, masks and
	// switches. 0 when the mesh cannot be built (the reason is reported).
	UBOOL Build(FNavWorld& Level);
	// The owner's static mesh takes the triangles' bounds and their corners
	// as its collision vertices, in the owner's frame.
	void BuildOwnerCollision();
	// Removes from the owner's drawn lines every pair that is an outline edge.
	void DropOwnerOutlineLines();
	// Where vertex Index lies in the owner's static mesh, the frame the level
	// designer edits; its level position when the owner has no such vertex.
	FVector OwnerLocalVertex(INT Index) const;
	INT BuildDoorLinks(FNavWorld& Level, INT Quiet);
	void ComputeAreas(FNavWorld& Level);
	// Rewrites Edges: one {vertex, vertex, flags} record per outline edge,
	// saying what the level holds beside it.
	void ClassifyBorderEdges(FNavWorld& Level);
	void BuildCoverInfos(FNavWorld& Level);
	// Applies one switch; Quiet leaves actors that are not doors where they stand.
	void ApplyDoorSwitch(FNavDoorSwitch& Switch, INT Quiet, FNavWorld& Level);
	void BuildDoorSwitchEdges(FNavWorld& Level);
	void BuildAltState(FNavWorld& Level);

	// Byte size of one triangle-pair table for Count triangles: 2 bits per ordered pair.
	static INT TableBytesFor(INT Count);

	// Triangle-pair tables index their pairs with 16-bit rows and columns, and
	// the owner's collision keeps 16-bit vertex indices.
	enum { MAX_TRIANGLES = 65535, MAX_VERTICES = 65535 };

	// The level the zone-filtered queries ask; set by the build and by the
	// owner when the level is loaded. Never stored.
	FNavWorld* World = nullptr;

	// --- Stored fields ---------------------------------------------------------
	AActor* Owner = nullptr;
	INT TableSize = 0;
	INT Version = 0;
	INT bNeedsRebuild = 0;
	BYTE* LegacyNavTable = nullptr;
	BYTE* CoverTable = nullptr;
	TArray<BYTE*> NavTables;
	TArray<FVector> Vertices;
	TArray<FVector> VertexCopy;
	TArray<FNavTriangle> Triangles;
	TArray<FNavTriangle> AltTriangles;
	TArray<_WORD> ExtraIndices;
	TArray<_WORD> TriangleIndices;
	TArray<_WORD> TriangleIndexCopy;
	TArray<INT> BorderEdges;
	TArray<INT> BorderEdgesCopy;
	TArray<INT> Edges;
	TArray<INT> SavedEdges;
	TArray<INT> AltEdges;
	TArray<INT> FlagBoundaryEdges;
	TArray<INT> BlockingEdges;
	TArray<FNavMaskEntry> MaskEntries;
	INT Reserved[3] = {0, 0, 0};
	TArray<FNavArea> Areas;
	TArray<FNavDoorLink> DoorLinks;
	INT bHasNavTables = 0;
	TArray<INT> LinkCuts;

	// --- Search state, only while a search runs ----------------------------------
	TArray<INT> TriangleCostClass;
	TArray<INT> ThreatTriangles; // mode 1's list, kept until the next search

private:
	void Report(const FString& Message) const;
	void FreeTables();
	void EmptyAll();
	UBOOL RayDrop(const TArray<FNavTriangle>& Set, INT Triangle, const FVector& P, FLOAT& Drop) const;
	void PrepareCostClasses(FName MaskName, INT Start, INT Goal, INT Mode, const TArray<INT>* List);
	INT ApplyActorMask(FName MaskName, TArray<FNavTriangle>& Set, TArray<INT>& Masked);
	void FreeSearchScratch();

	// The path search's per-triangle records and open list, kept from one
	// search to the next so that a search allocates nothing; never stored.
	FNavSearchScratch* SearchScratch = nullptr;
	void EdgeStep(INT Triangle, const FVector& P, FVector* Out) const;
};
