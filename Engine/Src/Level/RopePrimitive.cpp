/*
 * Keeps a rope's points in its actor's space and turns them into a textured tube. SetPoints
 * converts the points, renews the bounds and rebuilds the mesh, and Render builds it only if it is
 * still empty. NumPoints counts segments, so a filled rope holds NumPoints + 1 points; SetPoints
 * and BuildMesh do nothing when that does not hold. Only the count and the points are written to
 * an archive, as the mesh follows from them.
 */
#include "engine/Level/RopePrimitive.h"

#include "core/Base/CompactIndex.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Math/Matrix.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/RopeActor.h"
#include "engine/Scene/DynamicActor.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(UERope)

namespace
{
	const UBOOL GUERopeInstalled = appInstallStaticClassAccessor(TEXT("UERope"), &UERope::StaticClass);

	// Sixty degrees in radians, the turn between neighbouring vertices of a ring.
	constexpr FLOAT SixthTurn = 1.04719755f;

	FVector Unit(const FVector& V) { return V.SafeNormal(); }
}

// Out-of-range counts are clamped, so -3 gives no segments and a single point. The mesh is emptied
// because BuildMesh makes indices only when there are none, and old ones would fit the old count.
void UERope::InitSegments(INT Segments)
{
	NumPoints = std::clamp<INT>(Segments, 0, MAX_SEGMENTS);
	Points.Empty(NumPoints + 1);
	Points.AddZeroed(NumPoints + 1);
	Vertices.Vertices.Empty();
	Indices.Indices.Empty();
	UpdateBounds();
}

void UERope::Destroy()
{
	Points.Empty();
	Vertices.Vertices.Empty();
	Indices.Indices.Empty();
	Super::Destroy();
}

void UERope::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	Ar << NumPoints;
	if (Ar.IsLoading())
	{
		// A count the tube's 16-bit indices cannot reach, or more points than the bytes hold, is refused.
		if (NumPoints < 0 || NumPoints > MAX_SEGMENTS || !Ar.CheckLoadCount(NumPoints + 1, 12))
		{
			if (GLog) GLog->Logf(TEXT("The rope %s stores %d segments: it is left without points"), GetName(), NumPoints);
			Ar.SetError();
			// The count goes back to zero with the points, so BuildMesh turns the rope away.
			NumPoints = 0;
			Points.Empty();
			return;
		}
		Points.Empty(NumPoints + 1);
		Points.AddZeroed(NumPoints + 1);
	}
	for (INT i = 0; i < Points.Num() && !Ar.IsError(); ++i) Ar << Points(i).X << Points(i).Y << Points(i).Z;
	if (Ar.IsLoading())
	{
		// An error part-way drops the points already read as well.
		if (Ar.IsError()) NumPoints = 0, Points.Empty();
		Vertices.Vertices.Empty();
		Indices.Indices.Empty();
		UpdateBounds();
	}
	else if (!Ar.IsSaving())
	{
		// An archive that neither loads nor saves is given the memory held by the mesh.
		Vertices.Vertices.CountBytes(Ar);
		Indices.Indices.CountBytes(Ar);
	}
}

// The box is in world space with an owner and in the rope's own space without one.
FBox UERope::GetCollisionBoundingBox(const AActor* Owner) const
{
	return Owner ? BoundingBox.TransformBy(Owner->GetLocalToWorldCoords().ToMatrix()) : BoundingBox;
}

void UERope::UpdateBounds()
{
	if (Points.Num() == 0)
	{
		BoundingBox = FBox();
		BoundingSphere = FSphere();
		return;
	}
	BoundingBox = FBox(Points(0), Points(0));
	for (INT i = 1; i < Points.Num(); ++i) BoundingBox += Points(i);
	// The radius is the box's half diagonal: half sizes of 3, 4 and 0 give 5.
	BoundingSphere = FSphere(BoundingBox.GetCenter(), BoundingBox.GetExtent().Size());
}

// WorldPoints must hold NumPoints + 1 entries, as its length cannot be checked here. The points
// are fixed to the actor's present position, so moving the actor afterwards carries the rope
// along.
void UERope::SetPoints(AERopeActor* Actor, const FVector* WorldPoints)
{
	if (!Actor || !WorldPoints || Points.Num() != NumPoints + 1) return;
	for (INT i = 0; i < Points.Num(); ++i) Points(i) = Actor->WorldToLocal(WorldPoints[i]);
	UpdateBounds();
	Actor->ResetRenderData();
	BuildMesh(Actor);
}

// The mesh stays and can still be drawn, but it cannot be rebuilt until InitSegments or a load
// supplies points again.
void UERope::FreePoints()
{
	Points.Empty();
}

void UERope::BuildMesh(const AERopeActor* Actor)
{
	const INT N = NumPoints;
	if (!Actor || N < 1 || Points.Num() != N + 1) return;
	// The indices depend on the segment count alone, so moving the points leaves them and their
	// revision as they are.
	if (Indices.Indices.Num() == 0)
	{
		for (INT s = 0; s < N; ++s)
			for (INT d = 0; d < SIDES; ++d)
			{
				const INT E = RING_VERTICES * s + d;
				// Two triangles join a side of ring s to ring s + 1. E + 1 needs no wrap at the
				// last side because a ring ends with a seam vertex.
				for (INT I : {E, E + 1, E + RING_VERTICES, E + RING_VERTICES, E + 1, E + RING_VERTICES + 1})
					Indices.Indices.AddItem(static_cast<_WORD>(I));
			}
		++Indices.Revision;
	}
	TArray<FSoftBodyVertex>& Out = Vertices.Vertices;
	if (Out.Num() != (N + 1) * RING_VERTICES)
	{
		Out.Empty((N + 1) * RING_VERTICES);
		Out.AddZeroed((N + 1) * RING_VERTICES);
	}
	FLOAT Length = 0.f;
	for (INT i = 0; i <= N; ++i)
	{
		const FVector& P = Points(i);
		FVector X;
		if (i == 0) X = Unit(Points(1) - P);
		else if (i == N) X = Unit(P - Points(i - 1));
		else
		{
			// An inner ring faces halfway between its two segments, which keeps bends smooth.
			// Where the rope folds straight back the two directions cancel, and the incoming one
			// is used instead.
			const FVector M = Unit((Unit(P - Points(i - 1)) + Unit(Points(i + 1) - P)) * 0.5f);
			X = M.SizeSquared() > 0.01f ? M : Unit(P - Points(i - 1));
		}
		if (i > 0) Length += (P - Points(i - 1)).Size();
		// Along a nearly vertical rope the upward axis would give a cross product close to zero,
		// so the x axis takes its place.
		const FVector Up = std::fabs(X.Z) < 0.99f ? FVector(0.f, 0.f, 1.f) : FVector(1.f, 0.f, 0.f);
		const FVector Y = Unit(Up ^ X);
		FVector Z = Unit(X ^ Y);
		// The texture follows the length along the rope: 250 units with a TextureLengthV of 100
		// give 2.5.
		const FLOAT V = i == 0 ? 0.f : Length / Actor->TextureLengthV;
		for (INT k = 0; k < SIDES; ++k)
		{
			Out(RING_VERTICES * i + k) = appSoftBodyVertex(P + Z * Actor->Radius, Z, k * 0.1666667f * Actor->TextureScaleU, V);
			Z = Z.RotateAroundAxis(SixthTurn, X);
		}
		// The seam repeats the first vertex's place with the full u. Without it the last side's
		// texture would run backwards to 0.
		FSoftBodyVertex Seam = Out(RING_VERTICES * i);
		Seam.U = appPackSoftBodyCoord(Actor->TextureScaleU);
		Out(RING_VERTICES * i + SIDES) = Seam;
	}
	++Vertices.Revision;
}

void UERope::Render(AERopeActor* Actor, FRenderInterface* RI, INT ViewMode, UBOOL bHitTesting, const FPrimitiveLightInfo* Lights)
{
	if (!Actor || !RI || bHitTesting) return;
	if (Vertices.Vertices.Num() == 0 || Indices.Indices.Num() == 0) BuildMesh(Actor);
	appDrawSoftBodyMesh(RI, ViewMode, Actor->GetLocalToWorldCoords().ToMatrix(), Vertices, Indices, Actor->ActorMaterial, Actor, 0, 0, Lights);
}

void UERope::RenderForActor(FDynamicActor& Record, const FActorDrawArgs& Args)
{
	AERopeActor* Actor = Cast<AERopeActor>(Record.Actor);
	// A record whose actor holds another rope, or none, is not drawn by this one.
	if (!Actor || Actor->Rope != this) return;
	FPrimitiveLightInfo Lights;
	appSelfDrawnMeshLights(Record, Args, Lights);
	Render(Actor, Args.RI, appSceneViewMode(Args.Node), Args.HitTesting, &Lights);
}
