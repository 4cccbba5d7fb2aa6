// AESoundVolume: a level volume carrying sound-propagation settings. It does
// nothing itself; the audio subsystem finds it by class when it builds a map's
// volume data and reads these fields.
#pragma once

#include "engine/Level/Brush.h"

enum ESoundVolumeFlags : DWORD
{
	// The audio subsystem builds volume data only for volumes with this bit.
	SVF_BuildVolumeData = 0x2,
};

// Bits of the volume's change word.
enum ESoundVolumeChanges : DWORD
{
	// The repeating-sound triple changed and goes to the sound engine at the next frame.
	SVC_RepeatChanged = 0x1,
};

enum ESoundVolumeShape : BYTE
{
	SVS_Box = 0,
	SVS_Cylinder = 1,
};

// What the audio subsystem built of a volume for the sound engine; its own type.
struct FVolumetricSoundDescription;

class AESoundVolume : public APhysicsVolume
{
	DECLARE_CLASS(AESoundVolume, APhysicsVolume, 0, Tessera)
	void StaticConstructor();

	TArray<INT> SoundListA;
	TArray<INT> SoundListB;
	// Objects whose flag words the audio subsystem copies.
	TArray<UObject*> SoundObjects;
	DWORD SoundFlags = 0;
	BYTE SoundByte = 0;
	// Percentages, read as value x 0.01.
	FLOAT PercentA = 0.f;
	FLOAT PercentB = 0.f;
	// Degrees, below 90 once reduced by whole quarter turns, read in radians.
	FLOAT AngleDegrees = 0.f;
	FLOAT PercentC = 0.f;
	FLOAT PercentD = 0.f;
	UObject* SoundObject = nullptr;
	INT PassedOn[3] = {};
	// Where the audio subsystem attaches what it built from the volume.
	UObject* BuiltData = nullptr;

	// The volumetric sound: emitters round the footprint (ring) and spawned
	// inside it (scatter). Distances in engine units; a cylinder reads only
	// the first of each box triple's place, from its own radius member.
	BYTE AttenuationShape = SVS_Box;
	FLOAT CylinderPointCount = 0.f;
	FLOAT CylinderRadius = 0.f;
	FLOAT RingOuterBox[3] = {};
	FLOAT RingOuterRadius = 0.f;
	FLOAT RingOutVolume = 0.f;
	INT RingOutFade = 0;
	FLOAT RingInnerBox[3] = {};
	FLOAT RingInnerRadius = 0.f;
	INT RingPlay[2] = {};
	FLOAT RingDistance = 0.f;
	TArray<UObject*> RingSounds;
	FLOAT ScatterOuterBox[3] = {};
	FLOAT ScatterOuterRadius = 0.f;
	FLOAT ScatterInnerBox[3] = {};
	FLOAT ScatterInnerRadius = 0.f;
	FLOAT ScatterMinDistance = 0.f;
	FLOAT ScatterMaxDistance = 0.f;
	UObject* ScatterSound = nullptr;
	// The repeating sound: how many live at once, spawns a second, smoothing.
	INT RepeatSound = 0;
	FLOAT RepeatPeriod = 0.f;
	FLOAT RepeatSmoothing = 0.f;
	BYTE bPropagatedSound = 0;
	DWORD ChangeFlags = 0;
	// The engine zones in which a listener hears the volume.
	TArray<UObject*> SoundZones;

	// Kept by the audio subsystem, never stored.
	FVolumetricSoundDescription* VolumetricDescription = nullptr;
	intptr_t VolumetricObject = -1;
	FVector CachedCentre = FVector(0.f, 0.f, 0.f);
	FLOAT CachedHeight = 0.f;
	FLOAT StoredRotation = 0.f;
	// The repeating sound while a fight mutes it.
	INT SavedRepeatSound = 0;

	UBOOL BuildsVolumeData() const { return (SoundFlags & SVF_BuildVolumeData) != 0; }
	FLOAT Fraction(FLOAT Percent) const { return Percent * 0.01f; }
	UBOOL IsVolumetric() const { return BuildsVolumeData(); }
	// The angle reduced below 90 degrees by whole multiples of 90, in radians.
	FLOAT AngleRadians() const;
	// Stores the angle reduced below 90 degrees and answers it in radians.
	FLOAT ReduceAngle();
};
