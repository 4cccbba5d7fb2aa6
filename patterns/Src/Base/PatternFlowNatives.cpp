// The pattern's script natives for its own flow, its behaviour queue and the
// goals it gives: reached by index only, each reading its parameters in order.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPawn.h"

namespace
{
	// Finds the pattern for the natives below, null when the object is of another class. Several
	// of them call it before reading operands, because an omitted operand takes its default from
	// the pattern.
	AEPattern* PatternSelf(UObject* Self, FScriptFrame& Stack)
	{
		return Cast<AEPattern>(Self ? Self : Stack.Object);
	}

	// The character tests of the condition natives; bSingle adds the tests only the one-character form knows.
	UBOOL CharacterTestHolds(const AEPattern* Pattern, INT Index, INT Test, UBOOL bSingle)
	{
		// Answers one numbered test about one character. The numbers come from the script, so a
		// case cannot be renumbered. Test 0 is the only one that holds for a character without a
		// pawn.
		AController* C = Pattern->GetCharacter(Index);
		APawn* P = C ? C->Pawn : nullptr;
		// Nobody there counts as dead.
		if (!P) return Test == 0;
		// Stays null for a player and for an NPC without an AEPattern, and then tests 4, 5 and 8
		// answer no.
		AEPattern* Theirs = nullptr;
		if (AEAIController* Npc = Cast<AEAIController>(C)) Theirs = dynamic_cast<AEPattern*>(Npc->Pattern);
		const AEPawn* Body = Cast<AEPawn>(P);
		switch (Test)
		{
		case 0: return P->Health <= 0;
		case 1: return P->Health > 0;
		// Unconsciousness can show in the pawn's state, the controller's state or the flag word,
		// and any of them is enough. The one-character form also counts a living pawn that is
		// being carried.
		case 2:
			return P->IsInState(FName(TEXT("s_Unconscious"))) || C->IsInState(FName(TEXT("s_Unconscious"))) || (Body && (Body->PawnFlagsA & 0x4))
				|| (bSingle && P->IsInState(FName(TEXT("s_Carried"))) && P->Health > 0);
		case 3: return P->IsInState(FName(TEXT("s_Grabbed")));
		case 4: return Theirs && (Theirs->PatternFlags & PTF_Combat);
		case 5: return Theirs && (Theirs->PatternFlags & PTF_TimedBehaviour);
		case 8: return Theirs && Theirs->IsAlerted();
		// Tests 9 and 10 answer no in the form for several characters.
		case 9: return bSingle && !P->Velocity.IsZero();
		case 10: return bSingle && P->IsInState(FName(TEXT("s_Default")));
		// Numbers without a case, such as 6 and 7, do not hold, so a script asking for them goes
		// on without a jump.
		default: return 0;
		}
	}
}

// --- Flow ----------------------------------------------------------------------------------

static void intAEPatternexecRunStateCode(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->RunStateCodeNow();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecRunStateCode, 1416)

static void intAEPatternexecSetRunFlags(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bA)
	P_GET(UBOOL, bB)
	P_FINISH
	AEPattern* P = PatternSelf(Self, Stack);
	if (!P) return;
	// Each operand writes its own bit both ways, so a call sets the pair and does not merely add
	// to it. Operands (1, 0) turn PLT_IgnoreStimuli on and PLT_Hidden off, whatever they were
	// before.
	P->LatentFlags = bA ? (P->LatentFlags | PLT_IgnoreStimuli) : (P->LatentFlags & ~PLT_IgnoreStimuli);
	P->LatentFlags = bB ? (P->LatentFlags | PLT_Hidden) : (P->LatentFlags & ~PLT_Hidden);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecSetRunFlags, 1427)

static void intAEPatternexecSetInt(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// The operand is bound to the script's own variable rather than copied, so the assignment
	// below changes the script's value.
	P_GET_REF(INT, Variable)
	P_GET(INT, Value)
	P_FINISH
	Variable = Value;
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecSetInt, 1428)

static void intAEPatternexecGotoLabelIfEqual(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The label is read from the script's code whether or not the numbers match; only the jump
	// depends on the comparison.
	P_GET(INT, A)
	P_GET(INT, B)
	P_GET(FName, Label)
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack); P && A == B) P->JumpToLabel(Label, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecGotoLabelIfEqual, 1429)

static void intAEPatternexecGotoLabelNow(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Label)
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->JumpToLabel(Label, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecGotoLabelNow, 1430)

static void intAEPatternexecGotoLabelOrDefer(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Label)
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->GotoLabelOrDefer(Label);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecGotoLabelOrDefer, 1431)

static void intAEPatternexecGotoStateLabel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, State)
	P_GET(FName, Label)
	P_GET(UBOOL, bDefer)
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->GotoStateAndLabel(State, Label, bDefer);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecGotoStateLabel, 1432)

static void intAEPatternexecGotoDefaultStateLabel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Label)
	P_FINISH
	AEPattern* P = PatternSelf(Self, Stack);
	if (!P) return;
	// The state changes and BranchState is set before the jump, so the pattern is already in its
	// default state when JumpToLabel looks for the label.
	P->GotoState(P->DefaultStateName, 0);
	P->BranchState = P->DefaultStateName;
	P->JumpToLabel(Label, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecGotoDefaultStateLabel, 1434)

static void intAEPatternexecRandomBranch(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The operands alternate, a label and then its threshold, five times over, which is why one
	// loop reads both.
	FName Labels[5];
	FLOAT Odds[5] = {};
	for (INT i = 0; i < 5; ++i)
	{
		appStepOperand(Stack, Stack.Object, Labels[i]);
		appStepOperand(Stack, Stack.Object, Odds[i]);
	}
	P_FINISH
	AEPattern* P = PatternSelf(Self, Stack);
	if (!P) return;
	// One draw against every threshold: the probabilities are cumulative, not shares.
	const FLOAT R = appSRandFloat();
	// The first threshold above the draw wins. With thresholds 0.3, 0.7 and 1 a draw of 0.5 fails
	// the first and takes the second label, so the shares are 30, 40 and 30 percent. A draw above
	// every threshold jumps nowhere, and the script goes on.
	for (INT i = 0; i < 5; ++i)
	{
		// Zero marks an unused place. Without this test a draw of exactly 0 would pass the last
		// place's comparison and jump to an unused label.
		if (Odds[i] == 0.f) continue;
		// The last place also accepts a draw equal to its threshold, so a threshold of 1 there
		// catches the top of the range.
		if (i < 4 ? R < Odds[i] : R <= Odds[i])
		{
			P->JumpToLabel(Labels[i], 0, 1);
			return;
		}
	}
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecRandomBranch, 1435)

static void intAEPatternexecEndBehaviourStep(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->EndBehaviourStep();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecEndBehaviourStep, 1448)

static void intAEPatternexecIfCharacter(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Index)
	P_GET(FName, Label)
	P_GET(BYTE, Test)
	P_FINISH
	AEPattern* P = PatternSelf(Self, Stack);
	// The one-character form, so the tests that need bSingle can hold here.
	if (P && Test <= 10 && CharacterTestHolds(P, Index, Test, 1)) P->JumpToLabel(Label, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIfCharacter, 2235)

static void intAEPatternexecIfCharacters(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	BYTE Kinds[4] = {};
	INT Indices[4] = {};
	BYTE Tests[4] = {};
	INT Values[4] = {};
	// The operands are grouped by field: four kinds, then four indices, four tests and four
	// values. Condition k is made of element k of each array.
	for (BYTE& K : Kinds) appStepOperand(Stack, Stack.Object, K);
	for (INT& I : Indices) appStepOperand(Stack, Stack.Object, I);
	for (BYTE& T : Tests) appStepOperand(Stack, Stack.Object, T);
	for (INT& V : Values) appStepOperand(Stack, Stack.Object, V);
	P_GET(FName, Label)
	P_FINISH
	AEPattern* P = PatternSelf(Self, Stack);
	// With all four kinds zero there is no condition to satisfy. The loop below would find nothing
	// to refuse and would jump, so this case leaves first.
	if (!P || (!Kinds[0] && !Kinds[1] && !Kinds[2] && !Kinds[3])) return;
	// The conditions are joined by "and": the first that fails ends the call without a jump. Kind
	// 1 asks a test of a character and kind 2 compares two numbers. Kinds 1, 2, 0, 0 with tests 1
	// and 5 and a second value of 5 jump when the first character is alive.
	for (INT k = 0; k < 4; ++k)
	{
		if (Kinds[k] == 1 && Tests[k] <= 8 && !CharacterTestHolds(P, Indices[k], Tests[k], 0)) return;
		if (Kinds[k] == 2 && Tests[k] != Values[k]) return;
	}
	P->JumpToLabel(Label, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIfCharacters, 2239)

static void intAEPatternexecIgnoredNative(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// The native does nothing, yet its operand must still be consumed, or the script would go on
	// in the middle of it.
	P_GET(INT, Unused)
	P_FINISH
	(void)Unused;
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIgnoredNative, 2258)
static void intAEPatternexecIgnoredNativeB(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The shared body reads the operand for this number too, so nothing may be read here
	// beforehand.
	intAEPatternexecIgnoredNative(Self, Stack, Result);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIgnoredNativeB, 2328)

static void intAEPatternexecIntOp(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// Op 0 sets the variable, 1 adds and any other value subtracts. Adding 1 to 2147483647 gives
	// -2147483648.
	P_GET_REF(INT, Variable)
	P_GET(INT, Value)
	P_GET(BYTE, Op)
	P_FINISH
	// A script's counter may run past the ends of an int: it wraps rather than overflows.
	Variable = Op == 0 ? Value : Op == 1 ? appWrapAdd(Variable, Value) : appWrapSub(Variable, Value);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIntOp, 2270)

static void intAEPatternexecIfInt(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, A)
	P_GET(BYTE, Op)
	P_GET(INT, B)
	P_GET(FName, Label)
	P_FINISH
	AEPattern* P = PatternSelf(Self, Stack);
	if (!P) return;
	// Op runs through equal, not equal, greater, greater or equal, and less for 0 to 4; 5 and
	// everything above it mean less or equal. With A = 3 and B = 3, ops 0, 3 and 5 jump.
	const UBOOL bHolds = Op == 0 ? A == B : Op == 1 ? A != B : Op == 2 ? A > B : Op == 3 ? A >= B : Op == 4 ? A < B : A <= B;
	if (bHolds) P->JumpToLabel(Label, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIfInt, 2271)

static void intAEPatternexecIfAlarmLevel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The comparison is for equality, not for "at least": an alarm at level 2 does not satisfy a
	// test for level 1.
	P_GET(INT, Level)
	P_GET(FName, Label)
	P_FINISH
	AEPattern* P = PatternSelf(Self, Stack);
	// A pattern outside a level has no alarm to compare with.
	if (P && P->LevelInfo && P->LevelInfo->AlarmLevel == Level) P->JumpToLabel(Label, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIfAlarmLevel, 2330)

static void intAEPatternexecSetLevelFlag(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bOn)
	P_FINISH
	AEPattern* P = PatternSelf(Self, Stack);
	if (!P || !P->LevelInfo) return;
	// The stored bit reads inverted: a level starts with the switch on.
	if (bOn) P->LevelInfo->PatternLevelFlags &= ~DWORD(LPF_SwitchOff);
	else P->LevelInfo->PatternLevelFlags |= LPF_SwitchOff;
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecSetLevelFlag, 2329)

// --- The behaviour queue ------------------------------------------------------------------

static void intAEPatternexecClearEventQueue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	// The storage stays for the requests that come next.
	if (AEPattern* P = PatternSelf(Self, Stack)) P->EventQueue.Reset();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecClearEventQueue, 2246)

static void intAEPatternexecQueueBehaviour(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The pattern is found before the operands are read, because an omitted Event falls back on
	// the event of the behaviour now running. Without a pattern the fallback is an empty event,
	// the operands are still consumed and the result is 0.
	AEPattern* P = PatternSelf(Self, Stack);
	P_GET(FName, State)
	P_GET_OPT(FName, Label, NAME_None)
	P_GET_OPT(FAIEvent, Event, P ? P->CurrentBehaviour.Event : FAIEvent())
	P_GET_OPT(INT, Parameter, -1)
	P_GET_OPT(UBOOL, bAfterCurrent, 0)
	P_FINISH
	P_RESULT(INT, P ? P->QueueBehaviour(State, Label, Event, Parameter, bAfterCurrent) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecQueueBehaviour, 2247)

static void intAEPatternexecNextBehaviour(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bKeepCurrent)
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->NextBehaviour(bKeepCurrent);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecNextBehaviour, 2249)

static void intAEPatternexecGetFrontSerial(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET_REF(INT, Serial)
	P_FINISH
	const AEPattern* P = PatternSelf(Self, Stack);
	// The script's variable is written in either case, so it does not keep an old serial when
	// there is no pattern; it gets -1 instead.
	Serial = P ? P->GetFrontSerial() : -1;
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecGetFrontSerial, 2254)

static void intAEPatternexecPushEventFront(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// As in the queueing native above, the pattern comes first because the default event is read
	// from it.
	AEPattern* P = PatternSelf(Self, Stack);
	P_GET(FName, State)
	P_GET_OPT(FName, Label, NAME_None)
	P_GET_OPT(FAIEvent, Event, P ? P->CurrentBehaviour.Event : FAIEvent())
	P_GET_OPT(INT, Parameter, -1)
	P_FINISH
	if (P) P->PushEventFront(State, Label, Event, Parameter);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecPushEventFront, 2256)

static void intAEPatternexecPopEventFront(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->PopEventFront();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecPopEventFront, 2257)

static void intAEPatternexecCopyEventsFromPawn(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Pawn)
	P_GET(UBOOL, bAsCurrent)
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->CopyEventsFromPawn(Cast<APawn>(Pawn), bAsCurrent);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecCopyEventsFromPawn, 2273)

static void intAEPatternexecStopAndClearQueue(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AEPattern* P = PatternSelf(Self, Stack);
	if (!P) return;
	// The queue is emptied before the stop, so whatever StopBehavior sets off finds no old request
	// waiting.
	P->EventQueue.Reset();
	P->StopBehavior();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecStopAndClearQueue, 2259)

static void intAEPatternexecReplaceQueuedEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The event is bound by reference but handed on as a fresh copy, which keeps the script's own
	// record apart from what the queue does with it.
	P_GET(INT, Serial)
	P_GET_REF(FAIEvent, Event)
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->ReplaceQueuedEvent(Serial, FAIEvent(Event));
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecReplaceQueuedEvent, 2250)

static void intAEPatternexecLinkPartners(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// PartnerIndex is -1 when the script leaves it out, a value that cannot be mistaken for a
	// slot.
	P_GET(UBOOL, bLink)
	P_GET(INT, Index)
	P_GET_OPT(INT, PartnerIndex, -1)
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->LinkPartners(bLink, Index, PartnerIndex);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecLinkPartners, 2336)

static void intAEPatternexecMarkSubjectHandled(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET_REF(FAIEvent, Event)
	P_GET(UBOOL, bResetPriority)
	P_FINISH
	AEPattern* P = PatternSelf(Self, Stack);
	if (!P) return;
	// The script's record is a copy of a request's event; whether its subject waits in the
	// level's priority list is the request's to say: the running one's, else a queued one's.
	DWORD Flags = 0;
	// A null subject matches nothing, so two events without a subject are not taken for the same
	// one. The running behaviour is asked before the queue, and its flags win when both hold the
	// subject.
	if (Event.Subject && P->CurrentBehaviour.Event.Subject == Event.Subject) Flags = P->CurrentBehaviour.PriorityFlags;
	else
		for (const FPatternBehaviour& Q : P->EventQueue)
			if (Event.Subject && Q.Event.Subject == Event.Subject)
			{
				// The first match in queue order decides; later requests about the same subject
				// are not looked at.
				Flags = Q.PriorityFlags;
				break;
			}
	// Also called when no request matched; Flags is then 0.
	P->MarkSubjectHandled(Event.Subject, Flags, bResetPriority);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecMarkSubjectHandled, 3469)

static void intAEPatternexecIsSameEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	P_GET_REF(FAIEvent, A)
	P_GET_REF(FAIEvent, B)
	P_FINISH
	P_RESULT(UBOOL, AEPattern::IsSameEvent(A, B))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIsSameEvent, 3470)

// --- Goals ---------------------------------------------------------------------------------

static void intAEPatternexecWaitForGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Every operand has a default, so a bare call waits on slot 1 with type 0 and no label, ID or
	// object.
	P_GET_OPT(BYTE, Type, 0)
	P_GET_OPT(INT, Index, 1)
	P_GET_OPT(FName, Label, NAME_None)
	P_GET_OPT(FName, ID, NAME_None)
	P_GET_OPT(UBOOL, bArm, 0)
	P_GET_OPT(UObject*, Object, nullptr)
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->BeginGoalWait(Type, Index, Label, ID, bArm, Object);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecWaitForGoal, 1410)

static void intAEPatternexecWaitForGoalPoll(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	if (AEPattern* P = PatternSelf(Self, Stack)) P->PollGoalWait();
}
// This number is the latent action's, not a function the script calls: the poll runs while the
// state waits under it.
IMPLEMENT_LATENT_POLL(intAEPatternexecWaitForGoalPoll, 1414)

static void intAEPatternexecClearCharacterGoals(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Keep and ByPriority arrive as integers, and any value but zero counts as yes. Left out, they
	// stand for keep and not by priority.
	P_GET(INT, Index)
	P_GET_OPT(FName, ID, NAME_None)
	P_GET_OPT(INT, Keep, 1)
	P_GET_OPT(INT, ByPriority, 0)
	// 10^10 as the script's 32-bit int keeps it: no goal's priority reaches it.
	P_GET_OPT(INT, Limit, 1410065408)
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->ClearCharacterGoals(Index, Keep != 0, ID, ByPriority != 0, Limit);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecClearCharacterGoals, 1426)

static void intAEPatternexecAddMoveToGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The goal natives share one order: read every operand, make the goal, fill it in, and hand it
	// to the controller last. An early return before P_FINISH would leave the script's code half
	// read.
	AEPattern* P = PatternSelf(Self, Stack);
	P_GET(FName, ID)
	P_GET(BYTE, Priority)
	P_GET(FVector, Where)
	P_GET_OPT(BYTE, Move, MOVE_NotSpecified)
	P_GET_OPT(FVector, Focus, FVector(0.f, 0.f, 0.f))
	UBOOL Flags[4] = {};
	for (UBOOL& F : Flags) appStepOperand(Stack, Stack.Object, F);
	P_GET_OPT(FName, Anim, NAME_None)
	P_GET_OPT(FLOAT, Setting1, 0.f)
	P_GET_OPT(FName, AnimB, NAME_None)
	P_GET_OPT(UBOOL, bFlag40, 0)
	P_GET_OPT(FName, Tag, NAME_None)
	P_GET_OPT(UBOOL, bFlag100, 0)
	P_GET_OPT(UBOOL, bFlag200, 1)
	P_FINISH
	UEGoal* Goal = P ? P->MakeOwnerGoal(GOAL_MoveTo, ID, Priority) : nullptr;
	// Null when there is no pattern or when MakeOwnerGoal gives no goal; nothing is added then.
	if (!Goal) return;
	Goal->GoalLocation = Where;
	// An alerted pattern hurries its crouched walks.
	Goal->MoveFlag = Move == MOVE_CrouchWalk && P->IsAlerted() ? BYTE(MOVE_CrouchJog) : Move;
	Goal->FocusLocation = Focus;
	// The four flags keep the order of their operands, so the first drives 0x4 and the fourth
	// 0x20.
	const DWORD Bits[4] = {0x4, 0x8, 0x10, 0x20};
	for (INT i = 0; i < 4; ++i) Goal->SetFlag(Bits[i], Flags[i]);
	Goal->Anim = Anim;
	Goal->FloatParam1 = Setting1;
	Goal->AnimB = AnimB;
	Goal->SetFlag(0x40, bFlag40);
	Goal->Tag = Tag;
	Goal->SetFlag(0x100, bFlag100);
	// Unlike the other optional flags of this goal, this one is on when the script leaves it out.
	Goal->SetFlag(0x200, bFlag200);
	// The goal is added only when all its fields are set, so the controller does not receive a
	// half-filled one.
	P->Controller->AddGoal(Goal, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecAddMoveToGoal, 1442)

static void intAEPatternexecIsOwnerIdle(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const AEPattern* P = PatternSelf(Self, Stack);
	const UEGoalList* List = P && P->Controller ? P->Controller->GoalList : nullptr;
	// A single goal still counts as idle; a second one behind the head makes the answer 0. A
	// pattern without a controller or a goal list also answers 1.
	P_RESULT(INT, List && List->Head && List->Head->NextGoal ? 0 : 1)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIsOwnerIdle, 2268)

static void intAEPatternexecIsOwnerGoalUrgent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const AEPattern* P = PatternSelf(Self, Stack);
	const UEGoalList* List = P && P->Controller ? P->Controller->GoalList : nullptr;
	const UEGoal* Head = List ? List->Head : nullptr;
	// Only the head goal is looked at, and both ends of the range count: priorities 1 and 9 give
	// 1, while 0 and 10 give 0.
	P_RESULT(INT, Head && Head->Priority >= 1 && Head->Priority <= 9 ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIsOwnerGoalUrgent, 3466)

static void intAEPatternexecAddUseMachineryGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AEPattern* P = PatternSelf(Self, Stack);
	P_GET(FName, ID)
	P_GET(BYTE, Priority)
	P_GET(AActor*, Target)
	P_FINISH
	UEGoal* Goal = P ? P->MakeOwnerGoal(GOAL_UseMachinery, ID, Priority) : nullptr;
	if (!Goal) return;
	// The target is passed on as it came, null included.
	Goal->Target = Target;
	P->Controller->AddGoal(Goal, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecAddUseMachineryGoal, 1447)

// --- Alert -----------------------------------------------------------------------------------

static void intAEPatternexecRaiseAlertLevel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->RaiseAlertLevel();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecRaiseAlertLevel, 2180)

static void intAEPatternexecReplayPawnTriggers(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->ReplayPawnTriggers();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecReplayPawnTriggers, 2241)

static void intAEPatternexecIsAlerted(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const AEPattern* P = PatternSelf(Self, Stack);
	// A missing pattern answers 0, the same as one that is not alerted.
	P_RESULT(INT, P && P->IsAlerted() ? 1 : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIsAlerted, 3054)

static void intAEPatternexecOnAlertRaised(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->OnAlertRaised(0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecOnAlertRaised, 3471)

static void intAEPatternexecAddWaitGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Most operands here are optional, and a missing one is replaced by the default in its own
	// line, so the order of the lines is also the order in which a script may leave arguments out.
	AEPattern* P = PatternSelf(Self, Stack);
	P_GET(FName, ID)
	P_GET(BYTE, Priority)
	P_GET_OPT(BYTE, Move, MOVE_NotSpecified)
	P_GET_OPT(FVector, Focus, FVector(0.f, 0.f, 0.f))
	P_GET_OPT(FLOAT, Setting1, 0.f)
	P_GET_OPT(FName, Anim, NAME_None)
	P_GET_OPT(AActor*, Target, nullptr)
	P_GET_OPT(FLOAT, Setting2, 0.f)
	P_GET_OPT(UBOOL, bFlag8, 0)
	P_GET_OPT(FName, Tag, NAME_None)
	P_GET_OPT(UBOOL, bFlag80, 0)
	P_GET_OPT(FLOAT, Setting6, -1.f)
	P_FINISH
	UEGoal* Goal = P ? P->MakeOwnerGoal(GOAL_Wait, ID, Priority) : nullptr;
	if (!Goal) return;
	// One byte is both the move and the wait posture.
	Goal->MoveFlag = Move;
	Goal->WaitFlag = Move;
	Goal->FocusLocation = Focus;
	Goal->FloatParam1 = Setting1;
	Goal->Anim = Anim;
	Goal->Target = Target;
	// The second setting becomes the goal's time; the first went to FloatParam1 above.
	Goal->GoalTime = Setting2;
	Goal->SetFlag(0x8, bFlag8);
	Goal->Tag = Tag;
	Goal->SetFlag(0x80, bFlag80);
	// Its default is -1 where the other float settings default to 0, so a script that passes 0 is
	// told apart from one that passes nothing.
	Goal->FloatParam4 = Setting6;
	P->Controller->AddGoal(Goal, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecAddWaitGoal, 1443)

static void intAEPatternexecAddShootGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AEPattern* P = PatternSelf(Self, Stack);
	P_GET(FName, ID)
	P_GET(BYTE, Priority)
	P_GET_OPT(AActor*, Target, nullptr)
	P_GET_OPT(BYTE, Move, MOVE_NotSpecified)
	P_GET_OPT(UBOOL, bFlag1, 0)
	P_GET_OPT(FName, Anim, NAME_None)
	P_GET_OPT(FLOAT, Setting1, 0.f)
	P_GET_OPT(FVector, Focus, FVector(0.f, 0.f, 0.f))
	P_GET_OPT(UBOOL, bFlag4, 0)
	P_GET_OPT(UBOOL, bFlag20, 0)
	P_GET_OPT(INT, Setting7, 0)
	P_GET_OPT(UBOOL, bFlag100, 0)
	P_FINISH
	UEGoal* Goal = P ? P->MakeOwnerGoal(GOAL_Shoot, ID, Priority) : nullptr;
	// As with the other goals, this test stands after P_FINISH, so the operands are consumed even
	// when no goal could be made.
	if (!Goal) return;
	Goal->Target = Target;
	// One byte is both the move and the wait posture.
	Goal->MoveFlag = Move;
	Goal->WaitFlag = Move;
	Goal->SetFlag(0x1, bFlag1);
	Goal->Anim = Anim;
	Goal->FloatParam1 = Setting1;
	Goal->FocusLocation = Focus;
	Goal->SetFlag(0x4, bFlag4);
	Goal->SetFlag(0x20, bFlag20);
	// This goal's integer setting is carried in the PatrolPath field, so a change to that field's
	// use touches shooting goals as well.
	Goal->PatrolPath = Setting7;
	Goal->SetFlag(0x100, bFlag100);
	P->Controller->AddGoal(Goal, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecAddShootGoal, 2223)

static void intAEPatternexecAddThrowGrenadeGoal(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AEPattern* P = PatternSelf(Self, Stack);
	P_GET(FName, ID)
	P_GET(BYTE, Priority)
	P_GET_OPT(FString, Tag, FString())
	P_GET_OPT(FName, Anim, NAME_None)
	P_GET_OPT(FVector, Focus, FVector(0.f, 0.f, 0.f))
	P_GET_OPT(FLOAT, Setting1, 1.f)
	P_GET_OPT(FLOAT, Setting2, 2.f)
	P_GET_OPT(UBOOL, bFlag4, 1)
	P_GET_OPT(UBOOL, bFlag8, 1)
	P_GET_OPT(UBOOL, bFlag10, 0)
	P_GET_OPT(AActor*, Target, nullptr)
	P_FINISH
	UEGoal* Goal = P ? P->MakeOwnerGoal(GOAL_ThrowGrenade, ID, Priority) : nullptr;
	if (!Goal) return;
	// The script names the tag as text; an empty text is no tag.
	Goal->Tag = Tag.Len() ? FName(*Tag) : FName(NAME_None);
	Goal->Anim = Anim;
	Goal->FocusLocation = Focus;
	// Left out, the two settings are 1 and 2 here rather than the zero used by the wait goal.
	Goal->FloatParam1 = Setting1;
	Goal->GoalTime = Setting2;
	// The first two flags are on by default and the third is off, so a script has to pass 0
	// explicitly to clear them.
	Goal->SetFlag(0x4, bFlag4);
	Goal->SetFlag(0x8, bFlag8);
	Goal->SetFlag(0x10, bFlag10);
	Goal->Target = Target;
	P->Controller->AddGoal(Goal, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecAddThrowGrenadeGoal, 1445)

// --- Reactions -------------------------------------------------------------------------------

static void intAEPatternexecReactToEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The event is bound to the script's own record and not copied, so ReactToEvent is given that
	// very variable.
	P_GET_REF(FAIEvent, Event)
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->ReactToEvent(Event);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecReactToEvent, 1485)

static void intAEPatternexecIsReactionEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// Read by value, so the test works on a local copy. It needs no pattern, because the answer
	// depends on the event alone.
	P_GET(FAIEvent, Event)
	P_FINISH
	P_RESULT(UBOOL, AEPattern::IsReactionEvent(Event))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecIsReactionEvent, 2179)

static void intAEPatternexecContinueBehavior(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The default event here is the pattern's CurrentEvent, not the running behaviour's event that
	// the queue natives fall back on. The pattern therefore has to be found before the operands
	// are read.
	AEPattern* P = PatternSelf(Self, Stack);
	P_GET(FName, State)
	P_GET(FName, Label)
	P_GET_OPT(FAIEvent, Event, P ? P->CurrentEvent : FAIEvent())
	P_GET_OPT(INT, Priority, -1)
	P_FINISH
	if (P) P->ContinueBehaviour(State, Label, Event, Priority);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecContinueBehavior, 2248)

// --- Starting and restarting ---------------------------------------------------------------

static void intAEPatternexecWakeGroupPatterns(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->WakeGroupPatterns();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecWakeGroupPatterns, 1441)

static void intAEPatternexecStartReactions(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->StartReactions();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecStartReactions, 2225)

static void intAEPatternexecRestartBehavior(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->RestartAtBegin();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecRestartBehavior, 2240)

static void intAEPatternexecStartBehavior(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// All three operands are required: unlike the queue natives, this one has no running event to
	// fall back on, and the script must supply the event itself.
	P_GET(FName, State)
	P_GET(FName, Label)
	P_GET(FAIEvent, Event)
	P_FINISH
	if (AEPattern* P = PatternSelf(Self, Stack)) P->StartBehavior(State, Label, Event);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecStartBehavior, 2263)
