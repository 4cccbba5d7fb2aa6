// FCollisionHash: the spatial index of a level's dynamic colliding actors. The
// world is cut into cells of 256 units, each actor is linked into every cell
// its collision box touches, and cells map onto 16384 buckets through three
// random permutation tables; every query also asks the level's static-actor
// tree, so one call covers both kinds of actor.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"
#include "core/Math/Rotator.h"
#include "core/Math/Box.h"

class AActor;
class UPrimitive;
class FActorTree;
class FChunkStack;
struct FCheckResult;

// A {next, actor} record of the box-overlap query.
struct FActorLink
{
	FActorLink* Next;
	AActor* Actor;
};

struct FCollisionLink
{
	AActor* Actor;
	FCollisionLink* Next;
	INT CellKey;
};

// What the hash reads and writes of actors. The level installs the actor
// family's own; tests hand in plain records.
class FCollisionActorAccess
{
public:
	virtual ~FCollisionActorAccess() = default;
	// Not pending delete or being destroyed, and (outside the editor) neither
	// static nor kept in the static-actor tree.
	virtual UBOOL CanBeHashed(AActor* Actor) = 0;
	virtual UBOOL IsPendingDelete(AActor* Actor) = 0;
	virtual DWORD& Stamp(AActor* Actor) = 0;
	// Copies the placement the links were made for.
	virtual void NoteHashed(AActor* Actor) = 0;
	virtual UPrimitive* GetPrimitive(AActor* Actor, UBOOL bSimple) = 0;
	// The primitive a check of Source with TraceFlags meets on Actor (none: not
	// tested); OutThroughAIChannel is set when only the AI channel granted it.
	virtual UPrimitive* GetCollisionPrimitiveFor(AActor* Actor, AActor* Source, DWORD TraceFlags, INT& OutThroughAIChannel) = 0;
	// The collision static mesh, and (for simple collision) the engine's default primitive; none when absent.
	virtual UPrimitive* GetCollisionStaticMesh(AActor* Actor) = 0;
	virtual UPrimitive* GetSimpleCollisionPrimitive(AActor* Actor) = 0;
	virtual FVector GetLocation(AActor* Actor) = 0;
	virtual FRotator GetRotation(AActor* Actor) = 0;
	virtual void SetPlacement(AActor* Actor, const FVector& Location, const FRotator& Rotation) = 0;
	virtual FVector GetCylinderExtent(AActor* Actor) = 0;
	virtual UBOOL IsAIPawn(AActor* Actor) = 0;
	virtual UBOOL IsPawn(AActor* Actor) = 0;
	virtual UBOOL IsVolume(AActor* Actor) = 0;
	// Has a static mesh and moves as an encroacher.
	virtual UBOOL IsStaticMeshEncroacher(AActor* Actor) = 0;
	virtual void MarkTraceMetAIChannel(AActor* Actor) = 0;
};

// The box an actor collides within: its primitive's, merged with those of its
// collision static mesh and of the simple collision primitive it uses.
FBox appCollisionActorBox(FCollisionActorAccess* Access, AActor* Actor);

// The access the level uses for its own actors.
FCollisionActorAccess* appLevelActorAccess();

// Stamp of the current hash query; an actor is tested once per query.
extern DWORD CollisionQueryStamp;

class FCollisionHashBase
{
public:
	virtual ~FCollisionHashBase() = default;
	virtual void Tick() = 0;
	virtual void AddActor(AActor* Actor) = 0;
	virtual void RemoveActor(AActor* Actor) = 0;
	virtual FCheckResult* ActorLineCheck(FChunkStack& Mem, FVector End, FVector Start, FVector Extent, DWORD TraceFlags, AActor* SourceActor, bool bSingleResult) = 0;
	virtual FCheckResult* ActorPointCheck(FChunkStack& Mem, FVector Location, FVector Extent, DWORD TraceFlags, AActor* SourceActor) = 0;
	virtual FActorLink* ActorOverlapCheck(FChunkStack& Mem, const FVector& Center, const FVector& Extent) = 0;
	virtual FCheckResult* ActorRadiusCheck(FChunkStack& Mem, FVector Location, FLOAT Radius, INT Ignored) = 0;
	virtual FCheckResult* ActorEncroachmentCheck(FChunkStack& Mem, AActor* Actor, FVector Location, FRotator Rotation, DWORD ExtraNodeFlags) = 0;
	virtual void VerifyActor(AActor* Actor) = 0;
};

class FCollisionHash : public FCollisionHashBase
{
public:
	enum { CELL_SIZE = 256, GRID_SHIFT = 262144, GRID_MAX = 16383, NUM_BUCKETS = 16384, LINK_BLOCK = 1024 };

	FActorTree* StaticActorTree = nullptr;
	FCollisionLink* Buckets[NUM_BUCKETS];
	FCollisionLink* FreeLinks = nullptr;
	TArray<FCollisionLink*> LinkBlocks;

	explicit FCollisionHash(FCollisionActorAccess* InAccess);
	~FCollisionHash() override;
	FCollisionHash(const FCollisionHash&) = delete;
	FCollisionHash& operator=(const FCollisionHash&) = delete;

	// Allocates and constructs a hash.
	static FCollisionHash* Create(FCollisionActorAccess* Access);

	void Tick() override {}
	void AddActor(AActor* Actor) override;
	void RemoveActor(AActor* Actor) override;
	FCheckResult* ActorLineCheck(FChunkStack& Mem, FVector End, FVector Start, FVector Extent, DWORD TraceFlags, AActor* SourceActor, bool bSingleResult) override;
	FCheckResult* ActorPointCheck(FChunkStack& Mem, FVector Location, FVector Extent, DWORD TraceFlags, AActor* SourceActor) override;
	FActorLink* ActorOverlapCheck(FChunkStack& Mem, const FVector& Center, const FVector& Extent) override;
	FCheckResult* ActorRadiusCheck(FChunkStack& Mem, FVector Location, FLOAT Radius, INT Ignored) override;
	FCheckResult* ActorEncroachmentCheck(FChunkStack& Mem, AActor* Actor, FVector Location, FRotator Rotation, DWORD ExtraNodeFlags) override;
	void VerifyActor(AActor* Actor) override { (void)Actor; }

	// Cell index of a coordinate on one axis (rounded, clamped to the grid).
	static INT CellIndex(FLOAT Coordinate);
	// Key of a cell, in wrapping 32-bit arithmetic.
	static INT CellKey(INT X, INT Y, INT Z);
	static INT BucketOf(INT X, INT Y, INT Z);
	// The box an actor is linked under.
	FBox HashBox(AActor* Actor);
	// Links currently held by the hash (for tests of removal).
	INT CountLinks(AActor* Actor) const;

	static _WORD CellPermX[NUM_BUCKETS];
	static _WORD CellPermY[NUM_BUCKETS];
	static _WORD CellPermZ[NUM_BUCKETS];
	static UBOOL PermutationsBuilt;

private:
	FCollisionLink* TakeLink();
	static void BuildPermutations();
	// Calls Visit for every new candidate of the cell; false once Visit asked to stop.
	template <class F> bool VisitCell(INT X, INT Y, INT Z, F&& Visit);
	// Visits every hashed actor of the cells the box covers once; false when Visit stopped the walk.
	template <class F> bool VisitBox(const FBox& Box, F&& Visit);
	// The same, then the static-actor tree's actors in the box, unless Visit stopped the walk.
	template <class F> void VisitBoxAndStaticTree(const FBox& Box, F&& Visit);
	FCollisionActorAccess* Access;
};
