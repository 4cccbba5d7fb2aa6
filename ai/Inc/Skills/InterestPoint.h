// An object of the level an NPC may glance at while it idles or walks its
// route: one entry of its list, with the distance and angle it had when the
// candidates were last weighed.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;

enum EInterestPointFlags : DWORD
{
	IPF_Enabled = 0x1,
	IPF_Candidate = 0x2,
};

// Bits of AEAIController::InterestFlags.
enum EInterestFlags : DWORD
{
	INF_Looking = 0x1,
	INF_Refresh = 0x2,
	INF_HasCandidate = 0x4,
};

// Bits of AEAIController::LookFlags.
enum ELookFlags : DWORD
{
	LKF_RaiseWeapon = 0x1,
	LKF_InterestCollected = 0x2,
};

// Bits of AEAIController::TwistEnabled.
enum ETwistEnabled : DWORD
{
	TWE_Allowed = 0x1,
	TWE_RightSide = 0x2,
};

// The actor flag (second flag word) that marks an object worth an NPC's glance.
constexpr DWORD AF2_NpcAttention = 0x00000008;

struct FInterestPoint
{
	AActor* Object = nullptr;
	DWORD Flags = 0;
	FLOAT Distance = 0.f;
	FLOAT Score = 0.f;
};

// When an object of interest may be glanced at again; the level's AI manager keeps them,
// so one NPC's glance holds the object for every NPC.
struct FInterestCooldown
{
	const AActor* Object = nullptr;
	FLOAT Until = 0.f;
};
