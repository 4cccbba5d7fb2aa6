// AERopeActor: a rope placed or spawned in the level. It keeps the rope's
// points in its own frame, as the rope's drawing reads them; the pawns that
// use a rope hand it the points in the world each frame.
#pragma once

#include "engine/Level/Actor.h"

class AERopeActor : public AActor
{
	DECLARE_CLASS(AERopeActor, AActor, 0, Engine)

public:
	// The longest rope a pawn may hand over: its points are stored with the map.
	enum { MAX_ROPE_SEGMENTS = 64 };

	FLOAT Radius = 0.f;
	FLOAT TextureScaleU = 0.f;
	FLOAT TextureLengthV = 0.f;
	INT NumSegments = 4;

	// Stores the world points in the actor's frame. False, with nothing changed, unless
	// Count is the rope's point count (NumSegments + 1, NumSegments within 1..MAX_ROPE_SEGMENTS).
	UBOOL SetRopePoints(const FVector* WorldPoints, INT Count);
	// The points in the actor's frame; empty until the first points are handed over.
	const TArray<FVector>& GetRopePoints() const { return Points; }
	// Point Index in the world; false (Out untouched) for an index the rope does not hold.
	UBOOL GetWorldRopePoint(INT Index, FVector& Out) const;

private:
	TArray<FVector> Points;
};
