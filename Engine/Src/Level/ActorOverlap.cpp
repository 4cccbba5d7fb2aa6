// Whether two actors overlap, as movement, encroachment and the pawn tick ask
// it, and the script native that says whether the actor was drawn lately.
#include "ActorNativeSupport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/Mesh.h"
#include "engine/World/Primitive.h"

#include <cmath>

namespace
{
	// Projectors live with the renderer; the actor family knows them by name.
	UBOOL IsProjector(const AActor* Actor) { return appIsObjectOfClassNamed(const_cast<AActor*>(Actor), TEXT("Projector")); }
	UBOOL HasShapeOfItsOwn(const AActor* Actor) { return Actor->IsVolume() || IsProjector(Actor); }

	// Shape's primitive holds the cylinder of Other (its owner being Shape).
	UBOOL ShapeHolds(AActor* Shape, const AActor* Other)
	{
		UPrimitive* Primitive = Shape->GetPrimitive();
		if (!Primitive) return 0;
		FCheckResult Hit = FreshCheckResult();
		const FVector Extent(Other->CollisionRadius, Other->CollisionRadius, Other->CollisionHeight);
		return Primitive->PointCheck(Hit, Shape, Other->Location, Extent, 0) == 0;
	}
}

UBOOL AActor::IsOverlapping(AActor* Other)
{
	if (!Other) return 0;
	if ((IsBrush() && Other->IsBrush()) || Other == reinterpret_cast<AActor*>(LevelInfo)) return 0;
	if (HasShapeOfItsOwn(this)) return ShapeHolds(this, Other);
	if (HasShapeOfItsOwn(Other)) return ShapeHolds(Other, this);
	// Two cylinders; touching is not overlapping.
	const FVector Apart = Location - Other->Location;
	if (std::fabs(Apart.Z) >= CollisionHeight + Other->CollisionHeight) return 0;
	const FLOAT Radii = CollisionRadius + Other->CollisionRadius;
	return Apart.X * Apart.X + Apart.Y * Apart.Y < Radii * Radii;
}

static void intAActorexecPlayerCanSeeMe(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// Drawn within the last second.
	P_RESULT(INT, Actor && Actor->Level ? Actor->Level->TimeSeconds - Actor->LastRenderTime < 1.0 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecPlayerCanSeeMe, 532)

FNativeSymbol GActorQueryNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AActor, PlayerCanSeeMe)
	{nullptr, nullptr}};
