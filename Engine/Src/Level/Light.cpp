// The light actor's zone rules for the scene's lighting of actors, and its
// reach worked out again in the editor.
#include "engine/Level/Light.h"
#include "engine/Level/ZoneInfo.h"
#include "core/Base/CoreGlobals.h"

void ALight::OnPropertiesChanged()
{
	if (GIsEditor && LightKind > 1)
	{
		EffectiveRadius = GetEffectiveRadius();
		ActorFlags2 &= ~AF2_LightRadiusStale;
	}
	AActor::OnPropertiesChanged();
}

UBOOL ALight::ExcludesZone(const AActor* ZoneActor, AActor* const* PersonalLights, INT Count) const
{
	const AZoneInfo* Zone = Cast<AZoneInfo>(const_cast<AActor*>(ZoneActor));
	if (!Zone || !Zone->ExcludedLights.ContainsItem(const_cast<ALight*>(this))) return 0;
	// An actor's own lights reach it wherever it stands.
	for (INT i = 0; PersonalLights && i < Count; ++i)
		if (PersonalLights[i] == this) return 0;
	return 1;
}
