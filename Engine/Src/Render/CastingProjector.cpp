#include "engine/Render/CastingProjector.h"
#include "engine/Render/ProjectorRenderInfo.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Session/UnEngine.h"

#include "core/Math/GlobalMath.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"

#include <limits>

IMPLEMENT_CLASS(ACastingProjector)

namespace
{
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
	const FBox Bounds = Other->StaticMesh->GetRenderBoundingBox(Other).TransformBy(Other->GetLocalToWorldMatrix());
	return Bounds.Intersect(FrustumBox);
}

void ACastingProjector::CalcMatrix()
{
	AProjector::CalcMatrix();
	if (TraceDistance <= 0) return;
	const FCoords Axes = GMath.IdentityCoords / Rotation;
	const FVector Zero(0.f, 0.f, 0.f);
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
	if (!Level) return;
	for (AActor* Other : Level->Actors)
		if (Receives(Other)) AttachActor(Other);
}
