/*
 * Projects a material onto the static meshes and world surfaces inside a projection volume. Attach
 * refreshes the matrices, fills one shared RenderInfo, and only then hands the projection to the
 * actors that Receives accepts and, through AttachSurfaces, to the nodes of the level's model.
 * RenderInfo is kept between calls, so a repeated Attach updates it in place.
 */
#include "engine/Render/CastingProjector.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/World/Model.h"
#include "engine/Session/UnEngine.h"

#include "core/Math/GlobalMath.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"

#include <limits>

IMPLEMENT_CLASS(ACastingProjector)

namespace
{
	// The least share of a surface's normal against the projection's way that counts as facing it.
	const FLOAT SURFACE_FACING = 0.05f;
	const UBOOL GCastingProjectorInstalled = appInstallStaticClassAccessor(TEXT("ACastingProjector"), &ACastingProjector::StaticClass);
}

DWORD ACastingProjector::GetRenderFlags() const
{
	DWORD Flags = 0;
	if (FieldOfView != 0) Flags |= PRF_Perspective;
	if (ProjectFlagsA & 0x40) Flags |= PRF_ProjectFlagA;
	if ((ProjectFlagsB & 0x1) && SecondTexture) Flags |= PRF_SecondTexture;
	if (ProjectFlagsC & 0x1) Flags |= PRF_ProjectFlagC;
	return Flags;
}

UBOOL ACastingProjector::Receives(AActor* Other)
{
	if (!Other || Other == this || !Other->StaticMesh || Other->IsPendingDestroy() || Other->HasFlag3(AF3_Hidden)) return 0;
	if (Other->IsA(AProjector::StaticClass())) return 0;
	// The mesh bounds go to world space before the test. Boxes are compared, not the volume's
	// exact shape, so an actor just outside its sides can still pass.
	const FBox Bounds = Other->StaticMesh->GetRenderBoundingBox(Other).TransformBy(Other->GetLocalToWorldMatrix());
	return Bounds.Intersect(FrustumBox);
}

void ACastingProjector::CalcMatrix()
{
	AProjector::CalcMatrix();
	if (TraceDistance <= 0) return;
	const FCoords Axes = GMath.IdentityCoords / Rotation;
	const FVector Zero(0.f, 0.f, 0.f);
	// An axis of length 1 / TraceDistance turns the distance from Location into a fraction: 512
	// units at a TraceDistance of 1024 give 0.5. The return above also keeps zero from becoming
	// the divisor.
	AuxMatrix = FCoords(Location, Axes.XAxis / static_cast<FLOAT>(TraceDistance), Zero, Zero).ToMatrix();
	if (RenderInfo) RenderInfo->AuxMatrix = AuxMatrix;
}

void ACastingProjector::Attach()
{
	// Nothing to size the volume by, nothing to throw.
	if (!ProjectedMaterial) return;
	CalcMatrix();
	if (!FrustumBox.IsValid) return;
	if (!RenderInfo)
	{
		RenderInfo = static_cast<UProjectorRenderInfo*>(UObject::ConstructObject(UProjectorRenderInfo::StaticClass(), GTransientPackage));
		RenderInfo->AddReference();
	}
	RenderInfo->Material = ProjectedMaterial;
	RenderInfo->Matrix = ProjectionMatrix;
	RenderInfo->Flags = GetRenderFlags();
	RenderInfo->SecondTexture = SecondTexture;
	RenderInfo->BlendMode = BlendMode;
	RenderInfo->FrameBlendMode = FrameBlendMode;
	RenderInfo->SecondMatrix = SecondMatrix;
	RenderInfo->AuxMatrix = AuxMatrix;
	RenderInfo->StartTime = appFrameSeconds();
	// An attached projection lasts until it is detached or abandoned with a life.
	RenderInfo->ExpireTime = std::numeric_limits<DOUBLE>::max();
	AttachLocation = Location;
	// Without a level RenderInfo is still filled, but nothing is attached.
	if (!Level) return;
	for (AActor* Other : Level->Actors)
		if (Receives(Other)) AttachActor(Other);
	AttachSurfaces();
}

void ACastingProjector::AttachSurfaces()
{
	UModel* Model = Level ? Level->Model : nullptr;
	if (!Model || !RenderInfo) return;
	const DOUBLE Now = appFrameSeconds();
	// Removes this projector's earlier projection, so that attaching again does not double it, and
	// those whose info is gone or no longer shown. Other kinds of projection fail the cast and
	// stay.
	Model->DetachProjections([&](const FNodeProjection& Held) {
		const FProjectorNodeProjection* Thrown = dynamic_cast<const FProjectorNodeProjection*>(&Held);
		return Thrown && (Thrown->GetInfo() == RenderInfo || !Thrown->GetInfo() || !Thrown->GetInfo()->IsShownAt(Now));
	});
	// A node facing the projection head-on has a normal whose dot product with Way is -1. The test
	// below needs less than -0.05, so values of -0.03 or 0 are skipped.
	const FVector Way = (GMath.IdentityCoords / Rotation).XAxis;
	FProjectorNodeProjection* Projection = new FProjectorNodeProjection(RenderInfo);
	// Held while the nodes are tried, so that the first node the volume misses does not delete it.
	Projection->AddReference();
	for (INT i = 0; i < Model->Nodes.Num(); ++i)
	{
		const FBspNode& Node = Model->Nodes(i);
		// Vertex and point indices are checked against their arrays before the node is used, and
		// fewer than three vertices make no surface.
		if (Node.VertexCount < 3 || Node.FirstVertex < 0 || Node.FirstVertex + Node.VertexCount > Model->Vertices.Num()) continue;
		UBOOL Whole = 1;
		for (INT k = 0; k < Node.VertexCount && Whole; ++k)
		{
			const INT Point = Model->Vertices(Node.FirstVertex + k).Point;
			Whole = Point >= 0 && Point < Model->Points.Num();
		}
		if (!Whole) continue;
		// A surface turned away from the projection, or edge-on to it, would only smear the picture.
		if (!((FVector(Node.Plane.X, Node.Plane.Y, Node.Plane.Z) | Way) < -SURFACE_FACING)) continue;
		Model->AttachProjection(i, Projection, FrustumPlanes);
	}
	// Gives up the local hold and leaves the projection to the nodes that took it.
	Projection->RemoveReference();
}
