// An NPC's order: what to do (wait, patrol, animate, move, shoot ...), where
// and with what, and how urgently. Goals are linked into their controller's
// goal list; the level's goal registry owns them until then.
#pragma once

#include "core/Base/Strings.h"
#include "core/Math/Vector.h"
#include "core/Object/UnObject.h"

class AActor;
class FGoalRegistry;

enum EGoalType : BYTE
{
	GOAL_None = 0,
	GOAL_Wait = 1,
	GOAL_Patrol = 2,
	GOAL_Follow = 3,
	GOAL_Anim = 4,
	GOAL_MoveTo = 5,
	GOAL_Shoot = 6,
	GOAL_MoveAndShoot = 7,
	GOAL_ThrowGrenade = 8,
	GOAL_UseMachinery = 9,
	GOAL_PlaceWallMine = 10,
};

enum EMoveMode : BYTE
{
	MOVE_NotSpecified = 0,
	MOVE_StandWalk = 1,
	MOVE_StandJog = 7,
	MOVE_CrouchWalk = 9,
	MOVE_CrouchJog = 10,
};

// Bits of UEGoal::GoalFlags the list and the controller read; the lower
// sixteen (but 0x4000) are the creating script's options.
enum EGoalFlags : DWORD
{
	GF_FromGenericNative = 0x4000,
	GF_Started = 0x10000,
	GF_Resume = 0x20000,
	GF_Done = 0x40000,
};

class UEGoal : public UObject
{
	DECLARE_CLASS(UEGoal, UObject, 0, Tessera)

public:
	BYTE GoalType = GOAL_None;
	UEGoal* NextGoal = nullptr;
	FName GoalName;
	INT GoalParam = 0;
	BYTE Priority = 0;
	FVector GoalLocation{0.f, 0.f, 0.f};
	FVector FocusLocation{0.f, 0.f, 0.f};
	FVector AuxLocation{0.f, 0.f, 0.f};
	FVector StartLocation{0.f, 0.f, 0.f};
	FVector ResumeLocation{0.f, 0.f, 0.f};
	AActor* Target = nullptr;
	AActor* TargetB = nullptr;
	FName Tag;
	INT IntParam1 = 0, IntParam2 = 0, IntParam3 = 0, IntParam4 = 0, IntParam5 = 0;
	FName Anim;
	FName AnimB;
	FLOAT FloatParam1 = 0.f;
	FLOAT GoalTime = 0.f;
	FLOAT GoalDuration = 0.f;
	FLOAT FloatParam2 = 0.f, FloatParam3 = 0.f, FloatParam4 = 0.f;
	INT PatrolPath = 0;
	INT PatrolPoint = -1;
	INT IntParam6 = 0;
	INT IntParam7 = 0;
	DWORD GoalFlags = 0;
	INT GoalSerial = 0;
	FName OwnerName;
	BYTE MoveFlag = MOVE_NotSpecified;
	BYTE WaitFlag = MOVE_NotSpecified;

	// "GOAL_Wait - <name>".
	FString GetShortDescription() const;
	// The short description and the targets, tag, animations and move modes,
	// each after " - ", ending with the separator.
	FString GetDescription() const;

	UBOOL HasFlag(DWORD Bit) const { return (GoalFlags & Bit) != 0; }
	void SetFlag(DWORD Bit, UBOOL On) { GoalFlags = On ? (GoalFlags | Bit) : (GoalFlags & ~Bit); }
};

// The name a goal type or move mode prints; "[Unknown]" for a value without one.
const TCHAR* appGoalTypeName(INT Type);
const TCHAR* appMoveModeName(INT Mode);

// A new goal in Outer, registered with the level's registry and numbered by it.
UEGoal* appNewGoal(UObject* Outer, FGoalRegistry& Registry);
