// Goals: their names in debug texts, and their making and registration.
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalRegistry.h"

#include "core/Base/Strings.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnClass.h"

// Turns a goal's type, move mode and fields into debug text, and creates goals that a registry
// holds from the start. The short description is built from the type name and goal name, and the
// full one puts it first and adds the targets, animations and modes. A new goal is registered,
// then given its serial, and is not yet linked into a list.
IMPLEMENT_CLASS(UEGoal)

const TCHAR* appGoalTypeName(INT Type)
{
	// The index is the type's number, so the order matters: 2 gives GOAL_Patrol, while -1 and 11
	// give [Unknown].
	static const TCHAR* const Names[] = {TEXT("GOAL_None"), TEXT("GOAL_Wait"), TEXT("GOAL_Patrol"), TEXT("GOAL_Follow"),
		TEXT("GOAL_Anim"), TEXT("GOAL_MoveTo"), TEXT("GOAL_Shoot"), TEXT("GOAL_MoveAndShoot"), TEXT("GOAL_ThrowGrenade"),
		TEXT("GOAL_UseMachinery"), TEXT("GOAL_PlaceWallMine")};
	return Type >= 0 && Type < static_cast<INT>(ARRAY_COUNT(Names)) ? Names[Type] : TEXT("[Unknown]");
}

const TCHAR* appMoveModeName(INT Mode)
{
	switch (Mode)
	{
	case MOVE_NotSpecified: return TEXT("MOVE_NotSpecified");
	case MOVE_StandWalk: return TEXT("MOVE_StandWalk");
	case MOVE_StandJog: return TEXT("MOVE_StandJog");
	case MOVE_CrouchWalk: return TEXT("MOVE_CrouchWalk");
	case MOVE_CrouchJog: return TEXT("MOVE_CrouchJog");
	default: return TEXT("[Unknown]");
	}
}

FString UEGoal::GetShortDescription() const
{
	return FString::Printf(TEXT("%s - %s"), appGoalTypeName(GoalType), *GoalName);
}

FString UEGoal::GetDescription() const
{
	auto NameOf = [](const UObject* O) { return O ? FString(*O->GetFName()) : FString(TEXT("None")); };
	return FString::Printf(TEXT("%s - Target : %s - TargetB : %s - Tag : %s - Anim : %s - AnimB : %s - MoveFlag : %s - WaitFlag : %s - "),
		*GetShortDescription(), *NameOf(reinterpret_cast<const UObject*>(Target)), *NameOf(reinterpret_cast<const UObject*>(TargetB)),
		*Tag, *Anim, *AnimB, appMoveModeName(MoveFlag), appMoveModeName(WaitFlag));
}

UEGoal* appNewGoal(UObject* Outer, FGoalRegistry& Registry)
{
	UEGoal* Goal = static_cast<UEGoal*>(UObject::ConstructObject(UEGoal::StaticClass(), Outer));
	// A failed construction returns before the registry is touched, so no empty entry or used
	// serial is left.
	if (!Goal) return nullptr;
	Registry.Register(Goal);
	Goal->GoalSerial = Registry.NextSerial();
	return Goal;
}
