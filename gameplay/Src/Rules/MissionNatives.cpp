// The script natives of the mission manager that the behaviour patterns call.
#include "gameplay/Rules/EMissionManager.h"

#include "../GameplayNatives.h"
#include "engine/Level/Controller.h"

static void intUEMissionManagerexecAddStat(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Kind is read as a BYTE to match the width of the script's argument; a wider read would run
	// into the object that follows.
	P_GET(BYTE, Kind)
	P_GET(UObject*, Object)
	P_FINISH
	if (UEMissionManager* M = GameplayNativeSelf<UEMissionManager>(Self, Stack)) M->AddStat(Kind, Object);
}
IMPLEMENT_NATIVE_FUNCTION(intUEMissionManagerexecAddStat, 1000)

static void intUEMissionManagerexecApplyLoadoutToWeapons(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// An object that is no AController becomes null in the cast below, and the manager is still
	// called with that null.
	P_GET(UObject*, Controller)
	P_FINISH
	if (UEMissionManager* M = GameplayNativeSelf<UEMissionManager>(Self, Stack)) M->ApplyLoadoutToWeapons(Cast<AController>(Controller));
}
IMPLEMENT_NATIVE_FUNCTION(intUEMissionManagerexecApplyLoadoutToWeapons, 1001)

FMissionGoal appReadMissionGoalParms(FScriptFrame& Stack)
{
	// Fills a goal from ten parameters and leaves P_FINISH to the caller, so a native can read
	// more parameters of its own after these. State is not among them, so the goal keeps the one
	// it was made with.
	FMissionGoal Goal;
	// Each read moves the stream on, so this order is the order of the script's arguments; Text4
	// comes last, apart from the other texts.
	P_GET(FString, Text1)
	P_GET(FString, Text2)
	P_GET(FString, Text3)
	P_GET(FString, Key)
	P_GET(BYTE, Category)
	P_GET(INT, Points)
	P_GET(BYTE, bPrivate)
	P_GET(INT, Value1)
	P_GET(INT, Value2)
	P_GET(FString, Text4)
	Goal.Text1 = Text1;
	Goal.Text2 = Text2;
	Goal.Text3 = Text3;
	Goal.Key = Key;
	Goal.Category = Category;
	Goal.Points = Points;
	Goal.bPrivate = bPrivate;
	Goal.Value1 = Value1;
	Goal.Value2 = Value2;
	Goal.Text4 = Text4;
	return Goal;
}

static void intUEMissionManagerexecAddGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Must run before P_FINISH, since it takes its values from the same stream.
	const FMissionGoal Goal = appReadMissionGoalParms(Stack);
	P_FINISH
	if (UEMissionManager* M = GameplayNativeSelf<UEMissionManager>(Self, Stack)) M->AddGoal(Goal);
}
IMPLEMENT_NATIVE_FUNCTION(intUEMissionManagerexecAddGoal, 1002)

static void intUEMissionManagerexecSetGoalState(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, Key)
	P_GET(BYTE, State)
	P_FINISH
	if (UEMissionManager* M = GameplayNativeSelf<UEMissionManager>(Self, Stack)) M->SetGoalState(Key, State);
}
IMPLEMENT_NATIVE_FUNCTION(intUEMissionManagerexecSetGoalState, 1003)

static void intUEMissionManagerexecReadLoadout(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Only the map name comes from script. The loadout type is whatever the manager holds at the
	// time of the call, so it has to be set beforehand.
	P_GET(FString, MapName)
	P_FINISH
	if (UEMissionManager* M = GameplayNativeSelf<UEMissionManager>(Self, Stack)) M->ReadLoadout(MapName, M->LoadoutType);
}
IMPLEMENT_NATIVE_FUNCTION(intUEMissionManagerexecReadLoadout, 1004)
