// States of scripted objects: the state switch with its end- and begin-state
// events, labels of state code, probes, the state natives and the runner of
// state code with its latent actions.
#include "core/Script/ScriptTokens.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptEvents.h"
#include "core/Object/UnFunction.h"
#include "core/Object/NativeRegistry.h"
#include "core/Base/Names.h"

namespace
{
	// Probe names occupy one contiguous run of name indices, so the range test alone decides
	// membership, both ends included.
	UBOOL IsProbeName(FName Name)
	{
		return Name.GetIndex() >= SCRIPT_FIRST_PROBE && Name.GetIndex() <= SCRIPT_LAST_PROBE;
	}
	// The name must already have passed IsProbeName, or be one of the fixed probe names, since the
	// shift is its distance from the first probe. The first probe gives 1, the third gives 1 << 2
	// = 4.
	QWORD ProbeBit(FName Name)
	{
		return static_cast<QWORD>(1) << (Name.GetIndex() - SCRIPT_FIRST_PROBE);
	}

	// The state frame's current state name: None in no state.
	FName CurrentStateName(UObject* Self)
	{
		FStateFrame* State = Self->GetStateFrame();
		// With no state active, StateNode is the class itself, which appGotoState stores there, so
		// a match with the class means None.
		if (!State || !State->StateNode || State->StateNode == reinterpret_cast<UState*>(Self->GetClass())) return FName(NAME_None);
		return State->StateNode->GetFName();
	}

	UState* FindAutoState(UClass* Class)
	{
		// Subclasses are searched before their parents, so the most derived auto state wins.
		// Classes are states too in this hierarchy, hence the extra cast that excludes them.
		for (UClass* C = Class; C; C = C->GetSuperClass())
			for (UField* F = C->Children; F && F->GetOuter() == C; F = F->Next)
				if (UState* S = Cast<UState>(F))
					if (!Cast<UClass>(F) && (S->StateFlags & SCRIPT_STATE_Auto)) return S;
		return nullptr;
	}

	// The byte offset of state code in its structure's script, or -1.
	INT CodeOffsetOf(FStateFrame* State)
	{
		if (!State->Code || !State->Node) return -1;
		BYTE* Start = State->Node->Script.Num() ? &State->Node->Script(0) : nullptr;
		// Code may point outside the script, as it does at the runner's mark while a statement
		// executes, so the range is tested before the subtraction.
		if (!Start || State->Code < Start || State->Code >= Start + State->Node->Script.Num()) return -1;
		return static_cast<INT>(State->Code - Start);
	}
}

UState* appFindState(UObject* Self, FName StateName)
{
	if (!Self || StateName == FName(NAME_None)) return nullptr;
	for (UClass* C = Self->GetClass(); C; C = C->GetSuperClass())
		if (UField* F = C->FindHashedField(StateName))
			if (UState* S = Cast<UState>(F))
				if (!Cast<UFunction>(F) && !Cast<UClass>(F)) return S;
	return nullptr;
}

UBOOL appIsProbing(UObject* Self, FName ProbeName)
{
	// Names that are not probes, and objects without a state frame, have nothing to mask and count
	// as probing.
	if (!IsProbeName(ProbeName) || !Self || !Self->GetStateFrame()) return 1;
	return (Self->GetStateFrame()->ProbeMask & ProbeBit(ProbeName)) != 0;
}

FName appGetStateName(UObject* Self)
{
	FStateFrame* State = Self ? Self->GetStateFrame() : nullptr;
	if (!State || !State->StateNode) return FName(NAME_None);
	// Unlike CurrentStateName, this yields the class's own name while no state is active.
	return State->StateNode->GetFName();
}

// Returns 1 when the named state was entered, 2 when an event it raised switched state itself, and
// 0 when the state was not found or the object ended in no state. Force raises EndState and
// BeginState even when the state stays the same.
INT appGotoState(UObject* Self, FName S, UBOOL Force)
{
	FStateFrame* State = Self ? Self->GetStateFrame() : nullptr;
	if (!State) return 0;
	const FName C = CurrentStateName(Self);
	UClass* Class = Self->GetClass();
	UState* Target = nullptr;
	if (S == FName(NAME_Auto))
	{
		Target = FindAutoState(Class);
		if (Target) S = Target->GetFName();
	}
	else
		Target = appFindState(Self, S);
	// A state the class does not have changes nothing, the latent action included.
	if (!Target && S != FName(NAME_None) && S != FName(NAME_Auto)) return 0;
	if (!Target) S = FName(NAME_None);
	State->LatentAction = 0;

	if (C != FName(NAME_None) && (S != C || Force) && (State->ProbeMask & ProbeBit(FName(NAME_EndState)))
		&& !(Self->GetFlags() & OF_InEndState))
	{
		// The flag is cleared first so that, after the event, it can only have been set by a
		// nested switch. OF_InEndState keeps such a switch from raising EndState again.
		Self->ClearFlags(OF_StateChanged);
		Self->SetFlags(OF_InEndState);
		eventEndState(Self);
		Self->ClearFlags(OF_InEndState);
		// The nested switch has already set node, code and probes; going on would overwrite them
		// with the older request.
		if (Self->GetFlags() & OF_StateChanged) return 2;
	}

	UState* Node = Target ? Target : static_cast<UState*>(Class);
	State->Node = Node;
	State->StateNode = Node;
	State->Code = nullptr;
	// Probes of the class and the state are joined, then cut by the state's IgnoreMask: 0110 |
	// 1000 = 1110, and 1110 & 1011 = 1010. Earlier Enable and Disable changes are lost here.
	State->ProbeMask = (Class->ProbeMask | Node->ProbeMask) & Node->IgnoreMask;
	if (S == FName(NAME_None)) return 0;

	if ((S != C || Force) && appIsProbing(Self, FName(NAME_BeginState)))
	{
		Self->ClearFlags(OF_StateChanged);
		eventBeginState(Self);
		if (Self->GetFlags() & OF_StateChanged) return 2;
	}
	// Tells an outer appGotoState, waiting on its own event, that the state has changed.
	Self->SetFlags(OF_StateChanged);
	return 1;
}

UBOOL appGotoLabel(UObject* Self, FName Label, UBOOL KeepCode, UBOOL FollowOverrides)
{
	FStateFrame* State = Self ? Self->GetStateFrame() : nullptr;
	if (!State) return 0;
	if (Label != FName(NAME_None))
	{
		// A chain of super states that loops back on itself must still end.
		INT Guard = 0;
		for (UState* S = State->StateNode; S && Guard < 256; ++Guard)
		{
			const INT Size = S->Script.Num();
			// An offset of 0xFFFF marks a state without labels. With Size 40 and a table at 24,
			// entries at 24 and 32 are read, and the loop ends at 40 because 48 exceeds the size.
			if (S->LabelTableOffset != 0xFFFF && S->LabelTableOffset < Size)
			{
				// Entries of name (4 bytes) and offset (4 bytes), ended by None;
				// the table must lie inside the script and its offsets too.
				for (INT At = S->LabelTableOffset; At + 8 <= Size; At += 8)
				{
					INT NameIndex, Offset;
					// Copied bytewise because script data need not be aligned for an INT.
					std::memcpy(&NameIndex, &S->Script(At), 4);
					std::memcpy(&Offset, &S->Script(At + 4), 4);
					if (NameIndex == NAME_None) break;
					if (NameIndex == Label.GetIndex())
					{
						// A bad offset abandons this table only; the search still moves on to the
						// super state.
						if (Offset < 0 || Offset >= Size) break;
						State->LatentAction = 0;
						State->Node = S;
						State->Code = &S->Script(0) + Offset;
						return 1;
					}
				}
			}
			UState* Next = S->SuperField ? Cast<UState>(S->SuperField) : nullptr;
			// Continues with the object's most derived state of the super's name. The name
			// comparison matters when a state extends one of its own name, as the lookup would
			// then lead back to S.
			if (FollowOverrides && Next && Next->GetFName() != S->GetFName())
				if (UState* Override = appFindState(Self, Next->GetFName())) Next = Override;
			S = Next;
		}
	}
	// A failed jump stops the state code unless the caller asked to keep it.
	if (!KeepCode)
	{
		State->LatentAction = 0;
		State->Code = nullptr;
	}
	return 0;
}

void execGotoLabel(UObject* Self, FScriptFrame& Stack, void*)
{
	FName Label(NAME_None);
	appStepOperand(Stack, Stack.Object, Label);
	if (!(Self ? Self->GotoLabel(Label, 0, 0) : appGotoLabel(Self, Label, 0, 0))) Stack.Logf(TEXT("GotoLabel (%s): Label not found"), *Label);
}
IMPLEMENT_NATIVE_FUNCTION(execGotoLabel, EX_GotoLabel)

void execGotoState(UObject* Self, FScriptFrame& Stack, void*)
{
	const FName C = Self && Self->GetStateFrame() ? CurrentStateName(Self) : FName(NAME_None);
	// Starting from the current state means an operand that leaves S untouched becomes a plain
	// label jump.
	FName S = C;
	FName L(NAME_None);
	appStepOperand(Stack, Stack.Object, S);
	appStepOperand(Stack, Stack.Object, L);
	Stack.FinishParms();
	if (Stack.Halted || !Self) return;
	// Auto requested from inside a state does not switch; only the label jump below happens.
	if (S != C && !(S == FName(NAME_Auto) && C != FName(NAME_None)))
	{
		const INT R = Self->GotoState(S, 0);
		// An event chose another state, so the label meant for the first one must not be applied.
		if (R == 2) return;
		if (R == 0)
		{
			if (S != FName(NAME_None) && S != FName(NAME_Auto))
				Stack.Logf(TEXT("GotoState (%s %s): State not found"), *S, *L);
			return;
		}
	}
	// A missing Begin is normal and goes unreported, but the jump still clears the state code.
	const FName Target = L == FName(NAME_None) ? FName(NAME_Begin) : L;
	if (!Self->GotoLabel(Target, 0, 0) && L != FName(NAME_None))
		Stack.Logf(TEXT("GotoState (%s %s): Label not found"), *S, *L);
}
IMPLEMENT_NATIVE_FUNCTION(execGotoState, 113)

void execEnable(UObject* Self, FScriptFrame& Stack, void*)
{
	FName Name(NAME_None);
	appStepOperand(Stack, Stack.Object, Name);
	FStateFrame* State = Self ? Self->GetStateFrame() : nullptr;
	if (IsProbeName(Name) && State && State->StateNode)
	{
		UState* Node = State->StateNode;
		// Only a probe that the class or state declares, and the state does not ignore, can be
		// turned back on.
		State->ProbeMask |= (Self->GetClass()->ProbeMask | Node->ProbeMask) & ProbeBit(Name) & Node->IgnoreMask;
	}
	else
		Stack.Logf(TEXT("Enable: '%s' is not a probe function"), *Name);
	Stack.FinishParms();
}
IMPLEMENT_NATIVE_FUNCTION(execEnable, 117)

void execDisable(UObject* Self, FScriptFrame& Stack, void*)
{
	FName Name(NAME_None);
	appStepOperand(Stack, Stack.Object, Name);
	Stack.FinishParms();
	FStateFrame* State = Self ? Self->GetStateFrame() : nullptr;
	if (IsProbeName(Name) && State)
		State->ProbeMask &= ~ProbeBit(Name);
	else
		Stack.Logf(TEXT("Enable: '%s' is not a probe function"), *Name);
}
IMPLEMENT_NATIVE_FUNCTION(execDisable, 118)

void execIsInState(UObject* Self, FScriptFrame& Stack, void* Result)
{
	FName Name(NAME_None);
	appStepOperand(Stack, Stack.Object, Name);
	Stack.FinishParms();
	INT Found = 0;
	FStateFrame* State = Self ? Self->GetStateFrame() : nullptr;
	if (State)
	{
		INT Guard = 0;
		// Super states count as well, so a state extending the named one also answers true. The
		// guard ends a looping chain.
		for (UField* S = State->StateNode; S && !Found && Guard < 1024; S = S->SuperField, ++Guard)
			Found = S->GetFName() == Name;
	}
	if (Result) *static_cast<INT*>(Result) = Found;
}
IMPLEMENT_NATIVE_FUNCTION(execIsInState, 281)

void execGetStateName(UObject* Self, FScriptFrame& Stack, void* Result)
{
	Stack.FinishParms();
	if (Result) *static_cast<FName*>(Result) = appGetStateName(Self);
}
IMPLEMENT_NATIVE_FUNCTION(execGetStateName, 284)

void appRunStateCode(UObject* Self, FLOAT DeltaSeconds)
{
	FStateFrame* State = Self ? Self->GetStateFrame() : nullptr;
	if (!State || !State->Code || Self->IsPendingDelete()) return;
	if (State->LatentAction)
	{
		const INT Latent = State->LatentAction;
		if (appIsLatentPoll(Latent))
		{
			// Polls run in a frame of their own and receive the elapsed time through the result
			// pointer. Code stays put until LatentAction is cleared.
			FScriptFrame Poll(State->Node, Self, CodeOffsetOf(State) < 0 ? 0 : CodeOffsetOf(State), nullptr);
			GNativeFunctions[Latent](Self, Poll, &DeltaSeconds);
		}
		else
			State->LatentAction = 0;
	}
	INT Changes = 0;
	INT Statements = 0;
	while (State->Code && !State->LatentAction && !Self->IsPendingDelete())
	{
		const INT Offset = CodeOffsetOf(State);
		if (Offset < 0)
		{
			State->Code = nullptr;
			break;
		}
		// The count starts afresh on each call, so long state code is fine if it pauses in latent
		// actions.
		if (++Statements > SCRIPT_STATE_STATEMENT_BUDGET)
		{
			// A loop that never waits would hold the whole game in this tick.
			FScriptFrame Report(State->Node, Self, Offset, nullptr);
			Report.Logf(NAME_Critical, TEXT("Runaway loop detected (over %i statements)"),
				static_cast<INT>(SCRIPT_STATE_STATEMENT_BUDGET));
			State->Code = nullptr;
			break;
		}
		UState* Before = State->StateNode;
		FScriptFrame Stack(State->Node, Self, Offset, nullptr);
		// While the statement runs, Code holds a mark: a label jump, a state
		// switch or a stop replaces it, and only otherwise does the
		// statement's own position carry on.
		static BYTE RunningMark;
		State->Code = &RunningMark;
		appStepStateStatement(Self, Stack);
		// The position is stored even when the statement began a latent action, so a later call
		// resumes after it.
		if (State->Code == &RunningMark)
			State->Code = Stack.Halted || !Stack.Code ? nullptr : Stack.Code;
		// Code is kept on this exit, so states that keep switching to each other continue on the
		// next call.
		if (State->StateNode != Before && ++Changes > SCRIPT_MAX_STATE_CHANGES) break;
	}
}

INT UObject::GotoState(FName StateName, UBOOL ForceEvents)
{
	return appGotoState(this, StateName, ForceEvents);
}
UBOOL UObject::GotoLabel(FName Label, UBOOL KeepCode, UBOOL FollowOverrides)
{
	return appGotoLabel(this, Label, KeepCode, FollowOverrides);
}
