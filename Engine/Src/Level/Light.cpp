// The light actor's zone rules for the scene's lighting of actors.
#include "engine/Level/Light.h"
#include "engine/Level/ZoneInfo.h"

UBOOL ALight::ExcludesZone(const AActor* ZoneActor, AActor* const* PersonalLights, INT Count) const
{
	const AZoneInfo* Zone = Cast<AZoneInfo>(const_cast<AActor*>(ZoneActor));
	if (!Zone || !Zone->ExcludedLights.ContainsItem(const_cast<ALight*>(this))) return 0;
	// An actor's own lights reach it wherever it stands.
	for (INT i = 0; PersonalLights && i < Count; ++i)
		if (PersonalLights[i] == this) return 0;
	return 1;
}
