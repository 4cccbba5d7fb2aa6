// UERope: the drawn rope of a rope actor. It keeps a polyline of points in
// the actor's frame and draws it as a six-sided tube whose texture runs
// around it and along it. It neither moves nor collides by itself: whoever
// moves the rope hands it new points and the tube is rebuilt.
#pragma once

#include "core/Base/DynamicArray.h"
#include "engine/Render/SoftBodyVertex.h"
#include "engine/World/Primitive.h"

class AERopeActor;
class FRenderInterface;
struct FPrimitiveLightInfo;

class UERope : public UPrimitive
{
	DECLARE_CLASS(UERope, UPrimitive, 0x4084004, Engine)

public:
	enum { SIDES = 6, RING_VERTICES = SIDES + 1 };
	// The most segments whose tube the 16-bit indices still reach.
	enum { MAX_SEGMENTS = 65536 / RING_VERTICES - 1 };

	// NumPoints + 1 points in the actor's frame; NumPoints is the segment count.
	TArray<FVector> Points;
	INT NumPoints = 0;
	FSoftBodyVertexStream Vertices;
	FRawIndexBuffer Indices;

	// A rope of Segments segments (held within 0..MAX_SEGMENTS), its points at the actor's origin.
	void InitSegments(INT Segments);
	void Serialize(FArchive& Ar) override;
	void Destroy() override;

	FBox GetRenderBoundingBox(const AActor* Owner) override { (void)Owner; return BoundingBox; }
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;

	// Takes NumPoints + 1 world points into the actor's frame and rebuilds the tube.
	void SetPoints(AERopeActor* Actor, const FVector* WorldPoints);
	void FreePoints();
	// The tube of the current points with the actor's radius and texture scales.
	void BuildMesh(const AERopeActor* Actor);
	// Draws the tube with the actor's material; nothing without one or in a hit test.
	void Render(AERopeActor* Actor, FRenderInterface* RI, INT ViewMode, UBOOL bHitTesting, const FPrimitiveLightInfo* Lights = nullptr);
	// The scene's draw of the record's rope actor, in the viewing player's render mode.
	void RenderForActor(FDynamicActor& Record, const FActorDrawArgs& Args) override;

private:
	void UpdateBounds();
};
