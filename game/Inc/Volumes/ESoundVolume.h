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

	UBOOL BuildsVolumeData() const { return (SoundFlags & SVF_BuildVolumeData) != 0; }
	FLOAT Fraction(FLOAT Percent) const { return Percent * 0.01f; }
	// The angle reduced below 90 degrees by whole multiples of 90, in radians.
	FLOAT AngleRadians() const;
};
