// The zone's sound volume.
#include "engine/Level/ZoneInfo.h"

#include "engine/Audio/ActorSound.h"
#include "engine/Level/LevelInfo.h"

// A fade start later than the level's clock (a clock that began again) holds
// the volume at the fade's start instead of raising it past the line's level;
// only a positive fade time fades.
FLOAT AZoneInfo::GetZoneVolume() const
{
	const FLOAT Volume = appAudioVolumeLineValue(SoundVolumeLine);
	if (!(FadeTime > 0.f) || !LevelInfo) return Volume;
	const FLOAT Elapsed = LevelInfo->LevelTime - VolumeFadeStart;
	if (!(Elapsed < FadeTime)) return Volume;
	return Elapsed > 0.f ? Volume * (Elapsed / FadeTime) : 0.f;
}
