// A portal between two ambience zones, where the surround rig crossfades one
// zone's ambience into the other's. Doors own theirs above the audio, so the
// door side installs the reader here; the audio's splitters hold one too.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"
#include "core/Object/NativeMembers.h"

#include "engine/Level/Actor.h"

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

// Registers a portal kept at PortalOffset in Class's objects as the members
// maps set: the front side's and the back side's fades and zones, then the whole portal's.
inline void appRegisterAmbiencePortalMembers(UClass* Class, INT PortalOffset)
{
	static const FAmbiencePortal Shape;
	const auto At = [PortalOffset](const void* Member)
	{ return PortalOffset + static_cast<INT>(static_cast<const BYTE*>(Member) - reinterpret_cast<const BYTE*>(&Shape)); };
	const FAmbiencePortalSide& F = Shape.Sides[0];
	const FAmbiencePortalSide& B = Shape.Sides[1];
	const FNativeMember Members[] = {
		{TEXT("FrontAmbienceZones"), At(&F.Zones), NMK_ObjectArray, 1, AActor::StaticClass()},
		{TEXT("FrontFadeDistance"), At(&F.FadeDistance), NMK_Float},
		{TEXT("FrontFadeInTime"), At(&F.FadeInTime), NMK_Float},
		{TEXT("FrontFadeOutTime"), At(&F.FadeOutTime), NMK_Float},
		{TEXT("FrontFadeInCurve"), At(&F.FadeInCurve), NMK_Int},
		{TEXT("FrontFadeOutCurve"), At(&F.FadeOutCurve), NMK_Int},
		{TEXT("FrontVolumeOffsets"), At(&F.VolumeOffsets), NMK_Float, 2},
		{TEXT("BackAmbienceZones"), At(&B.Zones), NMK_ObjectArray, 1, AActor::StaticClass()},
		{TEXT("BackFadeDistance"), At(&B.FadeDistance), NMK_Float},
		{TEXT("BackFadeInTime"), At(&B.FadeInTime), NMK_Float},
		{TEXT("BackFadeOutTime"), At(&B.FadeOutTime), NMK_Float},
		{TEXT("BackFadeInCurve"), At(&B.FadeInCurve), NMK_Int},
		{TEXT("BackFadeOutCurve"), At(&B.FadeOutCurve), NMK_Int},
		{TEXT("BackVolumeOffsets"), At(&B.VolumeOffsets), NMK_Float, 2},
		{TEXT("AmbienceOpenness"), At(&Shape.OpennessFactor), NMK_Float},
		{TEXT("AmbienceAxis"), At(&Shape.Axis), NMK_Byte},
		{TEXT("bAmbienceBlend"), At(&Shape.bBlend), NMK_Int},
		{TEXT("AmbienceMusicLinked"), At(&Shape.MusicLinked), NMK_Byte},
	};
	appRegisterNativeMembers(Class, Members, appNativeMemberCount(Members));
}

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
