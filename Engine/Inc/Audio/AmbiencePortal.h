// A portal between two ambience zones, where the surround rig crossfades one
// zone's ambience into the other's. Doors own theirs above the audio, so the
// door side installs the reader here; the audio's splitters hold one too.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"

class AActor;

// One side of a portal: the zones it opens onto and how the rig fades there.
struct FAmbiencePortalSide
{
	// Zone information actors.
	TArray<AActor*> Zones;
	FLOAT FadeDistance = 0.f;
	FLOAT FadeInTime = 0.f;
	FLOAT FadeOutTime = 0.f;
	INT FadeInCurve = 0;
	INT FadeOutCurve = 0;
	FLOAT VolumeOffsets[2] = {0.f, 0.f};
};

enum EAmbiencePortalAxis : BYTE
{
	APA_X = 0,
	APA_Y = 1,
	APA_Vertical = 2,
};

struct FAmbiencePortal
{
	FAmbiencePortalSide Sides[2];
	FLOAT OpennessFactor = 0.f;
	BYTE Axis = APA_X;
	UBOOL bBlend = 0;
	BYTE MusicLinked = 0;
};

// What the rig reads of a door marked for ambience: its portal, the point it
// is measured from and how open it is.
struct FAmbienceDoor
{
	const FAmbiencePortal* Portal = nullptr;
	FVector Point{0.f, 0.f, 0.f};
	FLOAT Openness = 0.f;
};

// Answers the door's view in Door; false for an actor that is no ambience door.
typedef UBOOL (*FAmbienceDoorReader)(AActor* Actor, FAmbienceDoor& Door);

// The one reader, kept here so that the seam costs the engine no code of its own.
inline FAmbienceDoorReader& appAmbienceDoorReaderSlot()
{
	static FAmbienceDoorReader Reader = nullptr;
	return Reader;
}

// A second install replaces the first; answers the reader it replaced.
inline FAmbienceDoorReader appInstallAmbienceDoorReader(FAmbienceDoorReader Reader)
{
	const FAmbienceDoorReader Previous = appAmbienceDoorReaderSlot();
	appAmbienceDoorReaderSlot() = Reader;
	return Previous;
}

// False for none, for an actor that is no ambience door, and while nothing installed a reader.
inline UBOOL appAmbienceDoor(AActor* Actor, FAmbienceDoor& Door)
{
	Door = FAmbienceDoor();
	return Actor && appAmbienceDoorReaderSlot() && appAmbienceDoorReaderSlot()(Actor, Door);
}
