// AERopeActor: a rope placed or spawned in the level. Its rope primitive
// keeps the rope's points in the actor's own frame and draws them as a tube;
// the pawns that use a rope hand it the points in the world each frame.
#pragma once

#include "engine/Level/Actor.h"

class UERope;

// The system's class flags of the rope actor, less the core's no-defaults bit
// that shares their value: a placed rope's properties are stored with the map.
enum : DWORD { ROPE_ActorClassFlags = 0x4084004u & ~static_cast<DWORD>(CLASS_NoDefaults) };

class AERopeActor : public AActor
{
	DECLARE_CLASS(AERopeActor, AActor, ROPE_ActorClassFlags, Engine)

public:
	// The longest rope a pawn may hand over: its points are stored with the map.
	enum { MAX_ROPE_SEGMENTS = 64 };

	UERope* Rope = nullptr;
	FLOAT Radius = 0.f;
	FLOAT TextureScaleU = 0.f;
	FLOAT TextureLengthV = 0.f;
	INT NumSegments = 4;

	void StaticConstructor();
	// A spawned rope builds its primitive at once.
	void BeginPlayHook() override;
	UPrimitive* GetPrimitive(UBOOL bSimpleCollision = 0) override;

	// Hands the world points to the rope, building it on first use. False,
	// with nothing changed, unless Count is the rope's point count
	// (NumSegments + 1, NumSegments within 1..MAX_ROPE_SEGMENTS, the same
	// count the rope was built with).
	UBOOL SetRopePoints(const FVector* WorldPoints, INT Count);
	// The points in the actor's frame; empty until the first points are handed over.
	const TArray<FVector>& GetRopePoints() const;
	// Point Index in the world; false (Out untouched) for an index the rope does not hold.
	UBOOL GetWorldRopePoint(INT Index, FVector& Out) const;
	// True when every pair of neighbouring points lies closer than 2 on each axis.
	UBOOL IsRopeCollapsed() const;

private:
	// The rope's primitive of NumSegments segments, made once.
	UERope* BuildRope();
};
