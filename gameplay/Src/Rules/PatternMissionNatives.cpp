// What a scene tells the players of its mission: goals and their states,
// notes, the count-down and messages for the in-game menus. Each goes only from a scene whose first character is a player.
#include "gameplay/Rules/PatternMission.h"

#include "../GameplayNatives.h"
#include "core/System/Localization.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Rules/LevelMapLink.h"
#include "gameplay/Rules/EMissionManager.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "patterns/Base/EPattern.h"

namespace
{
	// These numbers go out as the first argument of ForwardToInteraction. The second argument
	// carries a number and the third a text, which is null for the timer and the plain player
	// message.
	enum EInteractionCode : INT
	{
		IC_MissionTimer = 9,
		IC_PlayerMessage = 10,
		IC_LocalizedText = 21,
		IC_MessageText = 23,
	};

	// Gives null both for a missing pattern and for a scene whose character is no
	// AEPlayerController, and the callers take null as nothing to do.
	AEPlayerController* ScenePlayer(const AEPattern* P)
	{
		return P ? Cast<AEPlayerController>(P->PlayerCharacter) : nullptr;
	}
	// Goals and notes go through this and not through ForEveryPlayer, so even on a co-op level
	// they reach only the manager of the scene's own player.
	UEMissionManager* SceneMissionManager(const AEPattern* P)
	{
		AEPlayerController* Player = ScenePlayer(P);
		return Player ? appMissionManagerOf(Player) : nullptr;
	}

	// On a co-op level every player of the level hears it, elsewhere the scene's own player.
	template <class F> void ForEveryPlayer(AEPattern* P, F Visit)
	{
		// ScenePlayer also checks P for null, so P may be read freely after this return. A scene
		// without a player of its own reaches nobody, even on a co-op level.
		AEPlayerController* Own = ScenePlayer(P);
		if (!Own) return;
		if (!P->LevelInfo || !P->LevelInfo->IsCoopMap())
		{
			Visit(Own);
			return;
		}
		// The chain links controllers of other kinds too, so the cast picks out the players.
		for (AController* C = P->LevelInfo->FirstController; C; C = C->NextController)
			if (AEPlayerController* Player = Cast<AEPlayerController>(C)) Visit(Player);
	}
}

void appPatternStartMissionTimer(AEPattern* P, FLOAT Seconds)
{
	ForEveryPlayer(P, [Seconds](AEPlayerController* Player) {
		// The time is stored before the interaction hears of the start, so it can already be read
		// then. A player without a manager is still told.
		if (UEMissionManager* M = appMissionManagerOf(Player)) M->MissionTimer = Seconds;
		Player->ForwardToInteraction(IC_MissionTimer, 1, nullptr);
	});
}

void appPatternStopMissionTimer(AEPattern* P)
{
	ForEveryPlayer(P, [](AEPlayerController* Player) {
		if (UEMissionManager* M = appMissionManagerOf(Player)) M->MissionTimer = 0.f;
		Player->ForwardToInteraction(IC_MissionTimer, 0, nullptr);
	});
}

void appPatternSendPlayerMessage(AEPattern* P, INT Value)
{
	ForEveryPlayer(P, [Value](AEPlayerController* Player) { Player->ForwardToInteraction(IC_PlayerMessage, Value, nullptr); });
}

// With bToInteraction the text goes straight to the interaction; without it the text is also kept
// as the manager's pattern message. bAllPlayers counts only on a co-op level and only without
// bToInteraction: with three players there and both flags 0, just the scene's own player gets the
// message.
void appPatternShowLocalizedMessage(AEPattern* P, const FString& Package, const FString& Section, const FString& Key, UBOOL bToInteraction,
	UBOOL bAllPlayers)
{
	AEPlayerController* Own = ScenePlayer(P);
	if (!Own) return;
	// The text is looked up once, so all players visited get the same string.
	const FString Text = Localize(*Section, *Key, *Package, nullptr, 0, 1);
	auto AsMessage = [&Text](AEPlayerController* Player) {
		if (UEMissionManager* M = appMissionManagerOf(Player)) M->SetPatternMessage(Text);
		Player->ForwardToInteraction(IC_MessageText, 0, *Text);
	};
	if (!P->LevelInfo || !P->LevelInfo->IsCoopMap())
	{
		if (bToInteraction)
			Own->ForwardToInteraction(IC_LocalizedText, 0, *Text);
		else
			AsMessage(Own);
		return;
	}
	if (bToInteraction)
	{
		UBOOL bAnyGui = 0;
		// This pass has to end before the next one sends, because the number sent depends on all
		// players: if only the last of three has a GUI, all three still get 1.
		ForEveryPlayer(P, [&bAnyGui](AEPlayerController* Player) { bAnyGui = bAnyGui || Player->HasInteractionGUI(); });
		ForEveryPlayer(P, [&](AEPlayerController* Player) { Player->ForwardToInteraction(IC_LocalizedText, bAnyGui ? 1 : 0, *Text); });
		return;
	}
	ForEveryPlayer(P, [&](AEPlayerController* Player) {
		if (bAllPlayers || Player == Own) AsMessage(Player);
	});
}

static void intAEPatternexecSetMissionGoalState(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Parameters come off the script's stream in the order the call wrote them, so the order of
	// these lines is part of the native's signature. A state left out counts as 1.
	P_GET(FString, GoalID)
	P_GET_OPT(BYTE, State, 1)
	P_FINISH
	if (UEMissionManager* M = SceneMissionManager(GameplayNativeSelf<AEPattern>(Self, Stack))) M->SetGoalState(GoalID, State);
}
// The number is the native index by which script code calls the function, so it has to agree with
// the script's declaration.
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecSetMissionGoalState, 2222)

static void intAEPatternexecStartMissionTimer(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, Seconds)
	P_FINISH
	appPatternStartMissionTimer(GameplayNativeSelf<AEPattern>(Self, Stack), Seconds);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecStartMissionTimer, 2272)

static void intAEPatternexecStopMissionTimer(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	appPatternStopMissionTimer(GameplayNativeSelf<AEPattern>(Self, Stack));
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecStopMissionTimer, 2275)

static void intAEPatternexecSendPlayerMessage(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Value)
	P_FINISH
	appPatternSendPlayerMessage(GameplayNativeSelf<AEPattern>(Self, Stack), Value);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecSendPlayerMessage, 2320)

static void intAEPatternexecAddNote(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, Key)
	P_GET(FString, Section)
	P_GET(FString, File)
	P_FINISH
	if (UEMissionManager* M = SceneMissionManager(GameplayNativeSelf<AEPattern>(Self, Stack))) M->AddNote(*File, *Section, *Key);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecAddNote, 2331)

void appPatternUpdateLevelMap(AEPattern* P, const FString& Group, UBOOL bShow, INT Select, const FString& Entry)
{
	ATesseraLevelInfo* Info = P ? Cast<ATesseraLevelInfo>(P->LevelInfo) : nullptr;
	AActor* Map = Info ? Info->MapSystem : nullptr;
	const FLevelMapLink* Link = appLevelMapLinkSlot();
	if (!Map || !Link) return;
	if (Group.Len())
	{
		// Group and Entry are handled apart, and either may be empty. A Select of -1 leaves the
		// selection alone; any other value selects even when bShow is 0, so hiding a group with
		// Select 2 still selects item 2.
		Link->SetGroupShown(Map, Group, bShow);
		if (Select != -1) Link->SelectGroupItem(Map, Group, Select);
	}
	if (Entry.Len()) Link->EnableEntry(Map, Entry, 1);
}

static void intAEPatternexecUpdateLevelMap(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The last number has no effect, but it must be read so that P_FINISH finds the end of the
	// parameters.
	P_GET(FString, Group)
	P_GET_OPT(UBOOL, bShow, 0)
	P_GET_OPT(INT, Select, -1)
	P_GET(FString, Entry)
	P_GET_OPT(INT, Unused, 0)
	P_FINISH
	(void)Unused;
	appPatternUpdateLevelMap(GameplayNativeSelf<AEPattern>(Self, Stack), Group, bShow, Select, Entry);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecUpdateLevelMap, 2341)

static void intAEPatternexecAddMissionGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// This takes the goal's parameters from the stack, so it has to come before P_FINISH.
	const FMissionGoal Goal = appReadMissionGoalParms(Stack);
	P_FINISH
	if (UEMissionManager* M = SceneMissionManager(GameplayNativeSelf<AEPattern>(Self, Stack))) M->AddGoal(Goal);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecAddMissionGoal, 3333)

static void intAEPatternexecShowLocalizedMessage(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// A call with just the three strings goes to the interaction as IC_LocalizedText, since
	// bToInteraction is 1 when left out.
	P_GET(FString, Package)
	P_GET(FString, Section)
	P_GET(FString, Key)
	P_GET_OPT(UBOOL, bToInteraction, 1)
	P_GET_OPT(UBOOL, bAllPlayers, 0)
	P_FINISH
	appPatternShowLocalizedMessage(GameplayNativeSelf<AEPattern>(Self, Stack), Package, Section, Key, bToInteraction, bAllPlayers);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecShowLocalizedMessage, 3472)
