// What the scene shows of a controlled pawn beyond its mesh: its controller
// queues small view-facing markers (the arc of an aimed throw) into the
// frame's context while the pawn is drawn, and the scene draws them after.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Matrix.h"
#include "core/Math/Vector.h"

struct FDynamicActor;
class FLevelSceneNode;
class FRenderInterface;
class UObject;

// One marker, in view space.
struct FPawnMarker
{
	UObject* Material = nullptr;
	FVector Point;
	FLOAT Size = 0.f;
	FLOAT U0 = 0.f, V0 = 0.f, U1 = 0.f, V1 = 0.f;
};

// What a pawn's controller is handed while its pawn is drawn.
struct FPawnExtrasContext
{
	// World to view.
	FMatrix WorldToView;
	TArray<FPawnMarker> Markers;
};

// The view modes in which no controller is asked.
inline constexpr INT PawnExtrasSkippedModeA = 7;
inline constexpr INT PawnExtrasSkippedModeB = 8;

// Asks the controller of the record's pawn for its extras, once per frame (the colour
// pass, not a hit test), and draws the markers it queued; the number drawn.
INT appRenderPawnExtras(FDynamicActor& Record, FLevelSceneNode* Node, FRenderInterface* RI, UBOOL HitTesting);
// The markers as textured quads of their material, their corners Size from the centre.
void appDrawPawnMarkers(const TArray<FPawnMarker>& Markers, FLevelSceneNode* Node, FRenderInterface* RI);
