// The sight questions every actor answers for the NPCs' perception: whether a
// viewer sees it, and, as a viewer, whether a point lies in its view and in its
// line of sight.
#include "engine/Level/Actor.h"

#include "engine/Level/Level.h"

namespace
{
	// Sight traces see through what the player can see through.
	constexpr DWORD SightTraceFlags = 0x80100;
}

INT AActor::IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight)
{
	(void)Sample;
	if (!Viewer || !Viewer->CanSeePoint(Location)) return 1;
	if (bCheckLight && Level && Level->GetLightingAtPoint(Location, this, this) == 0.f) return 1;
	return Viewer->HasLineOfSight(Location, this) ? 0 : 1;
}

INT AActor::HasLineOfSight(const FVector& Point, AActor* Target)
{
	if (!Level) return 0;
	FCheckResult Hit;
	if (Level->SingleLineCheck(Hit, this, Point, Location, SightTraceFlags)) return 1;
	return Hit.Actor && Hit.Actor == Target ? 1 : 0;
}
