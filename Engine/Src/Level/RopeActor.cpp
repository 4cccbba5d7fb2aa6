#include "engine/Level/RopeActor.h"

#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AERopeActor)

namespace
{
	const UBOOL GAERopeActorInstalled = appInstallStaticClassAccessor(TEXT("AERopeActor"), &AERopeActor::StaticClass);
}

UBOOL AERopeActor::SetRopePoints(const FVector* WorldPoints, INT Count)
{
	if (!WorldPoints || NumSegments < 1 || NumSegments > MAX_ROPE_SEGMENTS || Count != NumSegments + 1) return 0;
	Points.Empty(Count);
	for (INT i = 0; i < Count; ++i) Points.AddItem(WorldToLocal(WorldPoints[i]));
	return 1;
}

UBOOL AERopeActor::GetWorldRopePoint(INT Index, FVector& Out) const
{
	if (Index < 0 || Index >= Points.Num()) return 0;
	Out = LocalToWorld(Points(Index));
	return 1;
}
