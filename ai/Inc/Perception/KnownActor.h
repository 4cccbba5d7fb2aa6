// One pawn an NPC knows about: where it believes the pawn is, when it last
// sensed it, how aware of it it is and whether it sees it now. The list of
// these records is the memory the NPC's whole behaviour rests on.
#pragma once

#include "core/Math/Vector.h"

class APawn;

// Bits of FKnownActor::KnownFlags.
enum EKnownFlags : DWORD
{
	KF_Visible = 0x1,
	KF_CycleDone = 0x2,         // the visibility test went once over the pawn's sample points
	KF_SeenThisCycle = 0x4,     // that cycle found a visible sample point
	KF_LastKnownInSight = 0x8,  // the last known location lies in the line of sight (combat only)
};

// Awareness codes; each is also the AI event code that reports it. The NPC
// is aware of a pawn above AWARE_Aware.
enum EAwareness : BYTE
{
	AWARE_None = 3,
	AWARE_Low = 72,
	AWARE_Medium = 90,
	AWARE_High = 101,
	AWARE_Aware = 121,
	AWARE_Full = 122,
	AWARE_Close = 123,
};

struct FKnownActor
{
	APawn* Actor = nullptr;
	FVector LastKnownLocation{0.f, 0.f, 0.f};
	FLOAT LastSensedTime = 0.f; // 0: never
	FVector LastMoveDirection{0.f, 0.f, 0.f};
	FVector TrueLocation{0.f, 0.f, 0.f};
	INT SamplePoint = 0;
	INT KnownTriangle = -1;
	BYTE Awareness = 0;
	FLOAT AwarenessTime = 0.f;
	FLOAT KnownTriangleTime = 0.f;
	DWORD KnownFlags = 0;
	// Kept for the behaviour patterns; the controller never reads them.
	INT Reserved[4] = {0, 0, 0, 0};
	FLOAT StimulusTime = 0.f;
	FVector SightPoint{0.f, 0.f, 0.f};

	UBOOL Has(DWORD Bit) const { return (KnownFlags & Bit) != 0; }
	void Set(DWORD Bit, UBOOL On) { KnownFlags = On ? (KnownFlags | Bit) : (KnownFlags & ~Bit); }
};
