// Sound volumes played as volumetric sounds: the description the sound
// engine's propagation module builds an area sound from, made once per level
// from the volume's brush and properties.
#pragma once

#include "sound/SndPropagationVolumetric.h"

#include "core/Math/Vector.h"

#include <vector>

class AESoundVolume;
struct SNDZone;

struct FVolumetricSoundDescription
{
	// Its arrays point into Points and Sounds below.
	SNDVolumetricCreation Creation{};
	std::vector<float> Points;
	std::vector<uint32_t> Sounds;
	// Copies the sound engine's threads read instead of the actor (metres, radians).
	float Centre[3] = {};
	float Rotation = 0.f;
	SNDZone* Zone = nullptr;
};

// More corners than this make no footprint a level designer means.
constexpr INT MAX_VOLUMETRIC_CYLINDER_POINTS = 256;

// The description of a volumetric volume; none without a brush.
FVolumetricSoundDescription* appBuildVolumetricDescription(AESoundVolume* Volume);
// The mean of the brush's vertices in world space, cached in the volume.
FVector appVolumeCentre(AESoundVolume* Volume);
// The brush's Z extent (local), cached in the volume.
FLOAT appVolumeHeight(AESoundVolume* Volume);
