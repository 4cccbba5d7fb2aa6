// Pre-decoded statements: a function body's statements whose every token is
// one of the plain forms (4-byte locals and members, constants, natives with
// a word kernel, conversions, assignments, jumps, calls of script functions
// with such arguments) are decoded once into a tree that runs without reading
// the bytes again. The stored bytecode stays as it is: a decoded statement is
// kept at the offset of its first byte, next to the resolved operands, and
// leaves the frame's code at the offset where the bytecode's own statement
// ends, so jumps, labels and debugging go on seeing bytecode offsets.
//
// A decoded statement holds while its bytes, the handlers of its tokens, the
// handle resolver, the properties its handles named and the sizes it was
// decoded against are unchanged. These are checked again whenever code that
// was not decoded may have run since the last check (GScriptTrust moved on):
// every entry into a body from outside and every statement stepped through
// the bytecode handlers moves it on.
#pragma once

#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "core/Object/UnClass.h"

struct FScriptStatement;

// Moves on whenever code other than decoded statements may have run.
extern QWORD GScriptTrust;

struct FScriptStream
{
	// Slots per code offset of the script (as many as its resolved operands).
	INT Count = 0;
	FScriptStatement** At = nullptr;
	// The decoded statements' memory, kept until the structure goes.
	void* Chunks = nullptr;
	BYTE* Free = nullptr;
	SIZE_T Left = 0;
};

struct FScriptStatement
{
	// Runs the statement (a body statement: Result unused; a return: its value
	// goes to Result) and leaves the frame's code after it.
	// Gives the statement to run next when it is linked and holds.
	FScriptStatement* (*Run)(const FScriptStatement& S, FScriptFrame& Stack, void* Result) = nullptr;
	// The trust under which it was last found to hold.
	QWORD Trust = 0;
	// The end of the furthest member variable it reads (0: none), checked
	// against the frame's object on every run, and the member whose class is
	// the deepest of those that declare them: the object's class must reach
	// it. The class last found to reach it, while no object has left the
	// object table since (FitRemovals), is not walked again.
	INT InstanceEnd = 0;
	const UProperty* Member = nullptr;
	const UClass* FitClass = nullptr;
	DWORD FitRemovals = 0;
	// The body statements that follow it (at NextAt) and that a jump reaches
	// (at TakenAt, -1 for none), linked once they ran after it.
	INT NextAt = -1;
	INT TakenAt = -1;
	FScriptStatement* Next = nullptr;
	FScriptStatement* Taken = nullptr;
};

// The stream of a frame over its structure's own script with a local block;
// none otherwise (then nothing is decoded).
FScriptStream* appMakeScriptStream(FScriptFrame& Stack);
inline FScriptStream* appScriptStreamOf(FScriptFrame& Stack)
{
	if (Stack.Resolved && Stack.Locals)
		if (void* Stream = (reinterpret_cast<FResolvedOperandTable*>(Stack.Resolved) - 1)->Stream) return static_cast<FScriptStream*>(Stream);
	return appMakeScriptStream(Stack);
}

// The decoded statement at the frame's code (a body statement, or a return
// when the code is at its return token), checked or decoded anew; none when
// the statement has no decoded form.
FScriptStatement* appCheckScriptStatement(FScriptStream& Stream, FScriptFrame& Stack, INT Offset);

// The member variables a statement reads are members of the frame's object
// and lie inside it.
UBOOL appScriptStatementFitsObject(const FScriptFrame& Stack, FScriptStatement& S);

// The decoded statement at the frame's code, checked; none when there is none.
inline FScriptStatement* appDecodedStatementAt(FScriptStream& Stream, FScriptFrame& Stack)
{
	const INT Offset = static_cast<INT>(Stack.Code - Stack.CodeStart);
	FScriptStatement* S = Stream.At[Offset];
	if (!S || S->Trust != GScriptTrust)
	{
		S = appCheckScriptStatement(Stream, Stack, Offset);
		if (!S) return nullptr;
	}
	if (S->InstanceEnd && !appScriptStatementFitsObject(Stack, *S)) return nullptr;
	return S;
}

// Runs the decoded return at the frame's code; false (nothing run) when there is none.
inline UBOOL appRunDecodedReturn(FScriptStream& Stream, FScriptFrame& Stack, void* Result)
{
	FScriptStatement* S = appDecodedStatementAt(Stream, Stack);
	if (!S) return 0;
	S->Run(*S, Stack, Result);
	return 1;
}

// Runs the decoded body statement at the frame's code and those linked after
// it for as long as they hold, with the body's scratch; false (nothing run)
// when there is none.
inline UBOOL appRunDecodedStatements(FScriptStream& Stream, FScriptFrame& Stack, BYTE* Scratch)
{
	FScriptStatement* S = appDecodedStatementAt(Stream, Stack);
	if (!S) return 0;
	// What the release of each statement's scratch leaves.
	GScriptOwnedResult = nullptr;
	GScriptOwnedProperty = nullptr;
	for (;;)
	{
		FScriptStatement* Next = S->Run(*S, Stack, Scratch);
		if (!Next)
		{
			// The statement that runs next is linked once it is found to hold.
			if (Stack.Code >= Stack.CodeEnd || *Stack.Code == EX_Return) return 1;
			const INT Offset = static_cast<INT>(Stack.Code - Stack.CodeStart);
			Next = appDecodedStatementAt(Stream, Stack);
			if (!Next) return 1;
			if (S->NextAt == Offset) S->Next = Next;
			else if (S->TakenAt == Offset) S->Taken = Next;
		}
		S = Next;
	}
}

// appRunTrustedBodyStatements for every body but one that is only a decoded
// return which holds.
UBOOL appRunTrustedBodyOutOfLine(FScriptFrame& Stack, void* Result);

// A body run from a decoded call: appRunScriptBodyStatements without moving
// the trust on, since only decoded statements ran since the last check.
inline UBOOL appRunTrustedBodyStatements(FScriptFrame& Stack, void* Result)
{
	// A body that is only its return expression (a getter, "return A + B"),
	// decoded and holding, runs in the caller's call: it wants no statement
	// scratch, no stream to be made, no member check.
	if (GScriptCallDepth < SCRIPT_MAX_CALL_DEPTH && Stack.Code < Stack.CodeEnd && *Stack.Code == EX_Return && Stack.Resolved && Stack.Locals)
		if (void* Stream = (reinterpret_cast<FResolvedOperandTable*>(Stack.Resolved) - 1)->Stream)
			if (FScriptStatement* S = static_cast<FScriptStream*>(Stream)->At[Stack.Code - Stack.CodeStart]; S && S->Trust == GScriptTrust && !S->InstanceEnd)
			{
				++GScriptCallDepth;
				GScriptOwnedResult = nullptr;
				S->Run(*S, Stack, Result);
				if (Stack.Code < Stack.CodeEnd && *Stack.Code == EX_DebugMarker)
				{
					++Stack.Code;
					execDebugMarker(Stack.Object, Stack, nullptr);
				}
				--GScriptCallDepth;
				return !Stack.Halted;
			}
	return appRunTrustedBodyOutOfLine(Stack, Result);
}

// Takes the value a step left in Scratch (Room bytes) for a home of property
// Kind, as an argument or an assigned value is taken; anything else is freed,
// the scratch zeroed and the frame halted.
UBOOL appTakeValueOfKind(FScriptFrame& Stack, UProperty* Kind, BYTE* Scratch, INT Room);

class UFunction;
// A decoded call on its way through the object's InvokeScriptFunction (which
// classes may take over): the call of Function at ArgsAt in Frame's code
// takes its arguments from the decoded statement Call instead of stepping
// them. Cleared by whoever takes it, and after the call.
struct FScriptPendingCall
{
	const void* Call;
	FScriptFrame* Frame;
	UFunction* Function;
	const BYTE* ArgsAt;
};
extern FScriptPendingCall* GScriptPendingCall;
// The pending call of a script function F: its arguments written into the
// callee's block from the decoded statement, the frame moved past the call's
// parameters, and the body run as a stepped call runs it.
void appInvokeDecodedCall(UObject* Self, FScriptFrame& Stack, void* Result, UFunction* F, const FScriptPendingCall& Pending);

// Whether the statement at Offset of Node's script ran from its decoded form
// when it last ran (for tests and tools).
UBOOL appScriptStatementDecoded(UStruct* Node, INT Offset);
// Whether it is one of the word steps, which run an int statement over locals
// and constants with its arithmetic in place (for tests and tools).
UBOOL appScriptStatementIsWordStep(UStruct* Node, INT Offset);
