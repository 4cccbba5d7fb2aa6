// The frame that every bytecode handler receives: which structure's code runs,
// on which object, where the next byte is and where the locals live. It is
// also the output device of script errors, which never stop the program.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/NativeRegistry.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class UObject;
class UStruct;
class UProperty;
class FName;
struct FResolvedOperand;

static_assert(std::endian::native == std::endian::little, "bytecode operands are read in host order");

// Variable registers: where the value that the last variable expression
// reached lives. Valid only between the step that sets them and the handler
// that stepped it.
extern UProperty* GProperty;
extern BYTE* GPropAddr;
extern UObject* GPropObject;
// Bit 0x1: a dynamic array's length is the target of the assignment in progress.
extern DWORD GRuntimeUCFlags;
enum { RUNTIMEUC_DynArrayLength = 0x1 };


// The value owning memory (a string, or a property's value such as a dynamic
// array) that the last handler wrote into its result: a statement's scratch
// frees it after the statement. Property none means an FString.
extern void* GScriptOwnedResult;
extern UProperty* GScriptOwnedProperty;
// Set when the noted value is one element of the property's fixed array
// rather than its whole value.
extern UBOOL GScriptOwnedElement;
class FString;
template <typename T> inline void appNoteScriptResult(void* Result)
{
	if constexpr (std::is_same_v<T, FString>)
	{
		GScriptOwnedResult = Result;
		GScriptOwnedProperty = nullptr;
		GScriptOwnedElement = 0;
	}
}
// Notes a property's value written into Result when the value owns memory.
void appNoteScriptPropertyResult(void* Result, UProperty* Property);
// Notes one element of a fixed array property written into Result when it
// owns memory.
void appNoteScriptElementResult(void* Result, UProperty* Property);
// Frees what the statement left in Scratch (when it was noted there) and
// clears the scratch for the next statement.
void appReleaseOwnedScratchResult(BYTE* Scratch);

// What a step left in a scratch that owns memory, taken from the note so that
// the scratch can be freed with the operand's own property after later steps.
struct FScriptOwnedValue
{
	UBOOL Owned = 0;
	// None for an FString.
	UProperty* Property = nullptr;
	// One element of Property rather than all of its elements.
	UBOOL Element = 0;
	// Whether the value is a string (an FString or a string property's value).
	UBOOL IsString() const;
	// The bytes the value takes.
	INT Size() const;
};
// The note for Scratch, cleared once taken.
FScriptOwnedValue appTakeScriptResult(void* Scratch);
void appFreeScriptValue(const FScriptOwnedValue& Value, void* Scratch);

// The scratch that handlers are writing into: bytecode comes from package
// files and may name a value wider than the scratch, so a handler that copies
// a property's value checks it against the scratch first. Each owner of a
// scratch makes it current for its own steps with a scope.
struct FScriptScratch
{
	BYTE* Data = nullptr;
	INT Size = 0;
};
extern FScriptScratch GScriptScratch;
class FScriptScratchScope
{
public:
	FScriptScratchScope(void* Data, INT Size) : Saved(GScriptScratch)
	{
		GScriptScratch.Data = static_cast<BYTE*>(Data);
		GScriptScratch.Size = Size;
	}
	~FScriptScratchScope() { GScriptScratch = Saved; }
	FScriptScratchScope(const FScriptScratchScope&) = delete;
	FScriptScratchScope& operator=(const FScriptScratchScope&) = delete;

private:
	FScriptScratch Saved;
};
struct FScriptFrame;
// Whether Size bytes may be written at Result: always when Result lies outside
// the current scratch, inside it only when they fit. A value that does not fit
// is refused: the frame halts with a script error.
UBOOL appScriptResultRefused(FScriptFrame& Stack, INT Size, INT Room);
inline UBOOL appScriptResultFits(FScriptFrame& Stack, const void* Result, INT Size)
{
	const std::uintptr_t At = reinterpret_cast<std::uintptr_t>(Result);
	const std::uintptr_t Start = reinterpret_cast<std::uintptr_t>(GScriptScratch.Data);
	if (!At || !Start || At < Start || At >= Start + static_cast<std::uintptr_t>(GScriptScratch.Size)) return 1;
	const INT Room = GScriptScratch.Size - static_cast<INT>(At - Start);
	if (Size >= 0 && Size <= Room) return 1;
	return appScriptResultRefused(Stack, Size, Room);
}
// Size, or less when Result lies inside the current scratch: the bytes of Size
// that may be cleared there.
INT appScriptResultRoom(const void* Result, INT Size);

// Receives script messages when set (a debugger, a test); otherwise the
// frame formats them and drops them.
extern FOutputDevice* GScriptMessageSink;

// Nesting of script bodies on this thread; bodies beyond the limit do not run.
extern INT GScriptCallDepth;
enum { SCRIPT_MAX_CALL_DEPTH = 250 };

// Statement scratch sizes: a function body's and state code's.
enum
{
	SCRIPT_BODY_SCRATCH = 1024,
	SCRIPT_STATE_SCRATCH = 32,
	// Cleared at the start of every scratch: enough for the widest built-in
	// value record (a vector, a rotator or a string record).
	SCRIPT_SCRATCH_CLEAR = 32,
	// A dynamic array that script grows (a write past the end, a length
	// assignment, an insert) never holds more elements than this.
	SCRIPT_MAX_DYNAMIC_ARRAY = 65536,
	// Out parameters bound to variables in one call.
	SCRIPT_MAX_OUT_PARMS = 32,
	// Tokens stepped inside one another on one frame.
	SCRIPT_MAX_NESTING = 512,
	// State changes within one tick of state code, and statements per tick.
	SCRIPT_MAX_STATE_CHANGES = 4,
	SCRIPT_STATE_STATEMENT_BUDGET = 1000000,
};

// Clears a statement's scratch for the next statement, which writes its value
// over an empty one. A scratch that holds no owning value has only its first
// SCRIPT_SCRATCH_CLEAR bytes in use: the widest built-in value record.
inline void appReleaseScratchResult(BYTE* Scratch)
{
	if (GScriptOwnedResult == Scratch && Scratch)
	{
		appReleaseOwnedScratchResult(Scratch);
		return;
	}
	GScriptOwnedResult = nullptr;
	GScriptOwnedProperty = nullptr;
	std::memset(Scratch, 0, SCRIPT_SCRATCH_CLEAR);
}

// State flags: the state entered by the name "Auto".
enum { SCRIPT_STATE_Auto = 0x00000002 };
// The fixed probe names: bit n of a probe mask stands for name 300 + n.
enum { SCRIPT_FIRST_PROBE = 300, SCRIPT_LAST_PROBE = 363 };

struct FScriptFrame : public FOutputDevice
{
	UStruct* Node;
	UObject* Object;
	BYTE* Code;
	BYTE* Locals;
	// The bounds of Node's script: every jump and operand read is checked
	// against them, since bytecode comes from package files.
	BYTE* CodeStart;
	BYTE* CodeEnd;
	// Set when a fault ended this frame's code; Code then sits at CodeEnd.
	UBOOL Halted;
	// Node's resolved operands, a slot per byte of the code, when the frame
	// runs Node's own script (none over other bytes).
	FResolvedOperand* Resolved;

	// A frame over the given script bytes (Node's script, or test bytecode).
	FScriptFrame(UStruct* InNode, UObject* InObject, BYTE* Script, INT ScriptSize, INT CodeOffset, BYTE* InLocals);
	// A frame over Node's own script.
	FScriptFrame(UStruct* InNode, UObject* InObject, INT CodeOffset, BYTE* InLocals);
	// A frame at the start of Node's own script (ScriptSize bytes at Script)
	// with its resolved operands, as the other constructors find them.
	FScriptFrame(UStruct* InNode, UObject* InObject, BYTE* Script, INT ScriptSize, BYTE* InLocals, FResolvedOperand* InResolved)
		: Node(InNode), Object(InObject), Code(Script), Locals(InLocals), CodeStart(Script), CodeEnd(Script + ScriptSize), Halted(0), Resolved(InResolved)
	{
	}

	// Tokens being stepped inside one another on this frame: bytecode whose
	// operand jumps back would otherwise nest without end.
	INT Nesting = 0;

	// One token: read the byte and run its handler on Context.
	void Step(UObject* Context, void* Result)
	{
		if (Code < CodeEnd && Nesting < SCRIPT_MAX_NESTING)
		{
			const BYTE Token = *Code++;
			++Nesting;
			GNativeFunctions[Token](Context, *this, Result);
			--Nesting;
		}
		else
			StepRefused();
	}
	// A handler whose token the caller has read already, nested as Step nests.
	void StepHandler(FNativeHandler Handler, UObject* Context, void* Result)
	{
		if (Nesting < SCRIPT_MAX_NESTING)
		{
			++Nesting;
			Handler(Context, *this, Result);
			--Nesting;
		}
		else
			StepRefused();
	}

	// Operand readers: unaligned little-endian; a read past the end of the
	// script halts the frame and yields zero.
	BYTE ReadByte()
	{
		if (Code < CodeEnd) return *Code++;
		RanOffEnd();
		return 0;
	}
	_WORD ReadWord() { return ReadRaw<_WORD>(); }
	INT ReadInt() { return ReadRaw<INT>(); }
	FLOAT ReadFloat() { return ReadRaw<FLOAT>(); }
	// A name index outside the name table is reported and read as None.
	FName ReadName();
	UObject* ReadObject();
	// Skips a text of 8-bit (16-bit) characters up to its zero; the characters
	// go to Out (may be none) up to OutCount - 1 of them. Returns the length.
	INT ReadText8(TCHAR* Out, INT OutCount);
	INT ReadText16(TCHAR* Out, INT OutCount);

	// Past the end-of-parameters token, then past an optional debug marker.
	void FinishParms()
	{
		if (CodeEnd - Code >= 2 && Code[0] == END_PARMS_TOKEN && Code[1] != DEBUG_MARKER_TOKEN)
			++Code;
		else
			FinishParmsChecked();
	}

	// Jumps: the offset counts from the start of the script and must lie
	// inside it; a bad offset halts the frame.
	void JumpTo(INT Offset);
	// Moves Code forward by Count bytes (a skip); past the end halts.
	void Skip(INT Count);

	// Ends the running code after a fault: nothing further of it runs.
	void Halt()
	{
		Code = CodeEnd;
		Halted = 1;
	}
	// State code's stop: Code becomes none.
	void Stop()
	{
		Code = CodeEnd = nullptr;
		Halted = 1;
	}

	// Script messages go to the sink or nowhere.
	void Serialize(const TCHAR* Text, EName Event) override;

	// The end-of-parameters and debug-marker tokens, for the inline ending,
	// and the two tokens that stand for an omitted optional operand.
	enum : BYTE { NOTHING_TOKEN = 0x0B, END_PARMS_TOKEN = 0x16, DEBUG_MARKER_TOKEN = 0x42 };

private:
	void FinishParmsChecked();

	template <typename T> T ReadRaw()
	{
		T Value{};
		if (CodeEnd - Code >= static_cast<std::ptrdiff_t>(sizeof(T)))
		{
			std::memcpy(&Value, Code, sizeof(T));
			Code += sizeof(T);
		}
		else
			RanOffEnd();
		return Value;
	}
	void RanOffEnd();
	// A step past the end of the code or nested too deep halts the frame.
	void StepRefused();
};

// Operands of a known type. Bytecode comes from package files, so an operand
// may be of another type than its reader takes, and the machine writes an
// operand's full width. The operand is therefore stepped into a scratch wide
// enough for every built-in value record (wider property values are refused
// by the scratch check), and only a value of the reader's width is taken: a
// value that left bytes beyond it, or left memory it owns, or (for a string)
// is no string, is a script error that halts the frame, frees the value and
// leaves the reader zero.
void appScriptOperandRefused(FScriptFrame& Stack, INT Size);
// Most 4-byte operands are a constant of that width or a local or member
// variable of that width whose value is plain bytes: those are taken straight
// into Value, setting the variable registers as their tokens do. Any other
// form is left unread (false) for the checked step.
UBOOL appStepPlainWordOperand(FScriptFrame& Stack, UObject* Context, void* Value);
// Marks the native of a one-byte token as one whose result is always exactly
// 4 plain bytes (an int, a float, a bool), so that its value is taken without
// a scratch; a handler registered over it later at that index is not marked.
// No handler marks nothing.
BYTE appMarkPlainWordNative(INT Index, FNativeHandler Handler);
// The same for a conversion of the cast token.
BYTE appMarkPlainWordCast(INT Code, FNativeHandler Handler);
// Whether any of bytes [From, To) is set, a word at a time.
inline UBOOL appScriptAnyByteSet(const BYTE* Bytes, INT From, INT To)
{
	QWORD Any = 0;
	INT i = From;
	for (; i < To && (i & 7); ++i) Any |= Bytes[i];
	for (; i + 8 <= To; i += 8)
	{
		QWORD Word;
		std::memcpy(&Word, Bytes + i, 8);
		Any |= Word;
	}
	for (; i < To; ++i) Any |= Bytes[i];
	return Any != 0;
}
// Whether the variable that the last step reached (if any) is Size bytes
// wide; else a script error halts the frame.
UBOOL appScriptReferenceFits(FScriptFrame& Stack, INT Size);
// Whether Object is one the machine may use as an object: one in the object
// table or a class's defaults. Any value of an object's width passes the
// width check (a vector whose last float is zero fills a pointer), so an
// object operand is looked up before anything reads through it; a miss is
// a script error that halts the frame.
UBOOL appScriptObjectOperandLive(FScriptFrame& Stack, const void* Object);
template <typename T> void appStepCheckedOperand(FScriptFrame& Stack, UObject* Context, T& Value)
{
	constexpr bool IsString = std::is_same_v<T, FString>;
	static_assert(IsString || std::is_trivially_copyable_v<T>, "operands are taken as their bytes");
	constexpr INT Room = sizeof(T) > SCRIPT_SCRATCH_CLEAR ? static_cast<INT>(sizeof(T)) : INT(SCRIPT_SCRATCH_CLEAR);
	alignas(16) BYTE Buffer[Room];
	std::memset(Buffer, 0, sizeof(Buffer));
	// An omitted optional operand (the end of the parameters, or nothing in
	// its place) writes nothing: the reader's default stays. Every other
	// operand is written over zero bytes, never over the default, which a
	// value that owns memory would take for an old value of its own to free.
	const UBOOL Omitted = Stack.Code < Stack.CodeEnd && (*Stack.Code == FScriptFrame::END_PARMS_TOKEN || *Stack.Code == FScriptFrame::NOTHING_TOKEN);
	GScriptOwnedResult = nullptr;
	{
		FScriptScratchScope Scope(Buffer, Room);
		Stack.Step(Context, Buffer);
	}
	FScriptOwnedValue Owned;
	if (GScriptOwnedResult == Buffer) Owned = appTakeScriptResult(Buffer);
	// Bytes the operand left beyond what the reader takes (all of them for a
	// string that the step did not note as one).
	constexpr INT Taken = IsString ? 0 : static_cast<INT>(sizeof(T));
	const UBOOL Spill = appScriptAnyByteSet(Buffer, Taken, Room);
	UBOOL Fits;
	if constexpr (IsString)
	{
		Fits = Owned.Owned ? Owned.IsString() : !Spill;
		if (Fits && Owned.Owned) Value = static_cast<T&&>(*reinterpret_cast<T*>(Buffer));
	}
	else
	{
		Fits = !Owned.Owned && !Spill;
		if constexpr (std::is_pointer_v<T>)
		{
			// Every pointer the machine steps is an object.
			T Taken = nullptr;
			std::memcpy(&Taken, Buffer, sizeof(T));
			if (Fits && !Omitted && Taken && !appScriptObjectOperandLive(Stack, Taken))
			{
				Value = nullptr;
				return;
			}
		}
		if (Fits && !Omitted) std::memcpy(&Value, Buffer, sizeof(T));
	}
	if (Owned.Owned) appFreeScriptValue(Owned, Buffer);
	if (!Fits)
	{
		Value = T{};
		appScriptOperandRefused(Stack, static_cast<INT>(sizeof(T)));
	}
}
// A 4-byte operand: one of the plain forms, else the checked step.
void appStepWordOperand(FScriptFrame& Stack, UObject* Context, void* Value);
template <typename T> void appStepOperand(FScriptFrame& Stack, UObject* Context, T& Value)
{
	if constexpr (sizeof(T) == 4 && !std::is_same_v<T, FString>)
	{
		static_assert(std::is_trivially_copyable_v<T>, "operands are taken as their bytes");
		appStepWordOperand(Stack, Context, &Value);
	}
	else
		appStepCheckedOperand(Stack, Context, Value);
}
// An argument of a script function's parameter, stepped into a scratch of at
// least the parameter's width and moved to Dest (zeroed bytes of the callee's
// block) only when it is a value of the parameter's width, and for a kind that
// owns memory of the parameter's own kind: a wider value would spill into the
// parameters that follow, and a value of another kind would be freed as the
// parameter's. Anything else is a script error that halts the frame, frees the
// value and leaves Dest zero.
UBOOL appStepArgument(FScriptFrame& Stack, UProperty* Parm, BYTE* Dest);
// The value of an assignment to a variable of one element no wider than the
// built-in value records, checked as an argument is: constants write their
// full width whatever the variable, so a vector assigned to an int would land
// on the members after it. The old value is freed once the new one is taken.
UBOOL appStepAssignedValue(FScriptFrame& Stack, UProperty* Target, BYTE* Addr);
// Whether a variable of property Variable may be bound to an out parameter
// Parm: as wide, and of the parameter's own kind when that owns memory.
UBOOL appScriptVariableOfKind(const UProperty* Variable, const UProperty* Parm);
// A parameter taken by reference: the variable itself when the operand
// reached one of the parameter's width, else Copy (holding the value).
void* appStepWordReference(FScriptFrame& Stack, void* Copy);
template <typename T> T& appStepReference(FScriptFrame& Stack, T& Copy)
{
	if constexpr (sizeof(T) == 4) return *static_cast<T*>(appStepWordReference(Stack, &Copy));
	GPropAddr = nullptr;
	GProperty = nullptr;
	appStepOperand(Stack, Stack.Object, Copy);
	if (!GPropAddr || Stack.Halted || !appScriptReferenceFits(Stack, static_cast<INT>(sizeof(T)))) return Copy;
	return *reinterpret_cast<T*>(GPropAddr);
}

// Steps statements until the return token, then the return expression into
// Result, then an optional debug marker: the body of a script function. A
// body nested deeper than SCRIPT_MAX_CALL_DEPTH is not run and ResultSize
// bytes of Result are cleared; a body whose code faults ends at the fault.
void appRunScriptStatements(UObject* Self, FScriptFrame& Stack, void* Result, INT ResultSize);
// The same without the clearing: false when the body did not run or faulted,
// and the caller is to clear the result (whose width it may not know yet).
UBOOL appRunScriptBodyStatements(FScriptFrame& Stack, void* Result);

// Steps one statement of state code with the state scratch as result.
void appStepStateStatement(UObject* Self, FScriptFrame& Stack);

class UFunction;
class UState;

// Calls (what the object's virtual entry points run; call the virtuals so
// that classes can take them over). A call whose parameters follow in the caller's bytecode:
void appInvokeScriptFunction(UObject* Self, FScriptFrame& Stack, void* Result, UFunction* Function);
// A call from native code with a parameter block laid out like the function's
// parameters; nothing runs while scripting is off, for a disabled probe, on an
// object pending deletion or for a function reached by native index.
void appCallScriptEvent(UObject* Self, UFunction* Function, void* Parms);
// Finds the event by name (current state first) and sends it; 0 when nothing was found.
UBOOL appSendScriptEvent(UObject* Self, FName EventName, void* Parms = nullptr);
// The function for a name: the current state's, then the class's (class only when Global).
UFunction* appFindScriptFunction(UObject* Self, FName Name, UBOOL Global);
// The body of every script function (bound as its NativeFunc).
void appRunScriptBody(UObject* Self, FScriptFrame& Stack, void* Result);

// States. 0: no state (not found, or None), 1: entered, 2: an end- or
// begin-state event switched state again.
INT appGotoState(UObject* Self, FName StateName, UBOOL ForceEvents = 0);
// 1 when the label was found and state code now continues there.
UBOOL appGotoLabel(UObject* Self, FName Label, UBOOL KeepCode = 0, UBOOL FollowOverrides = 0);
// The state of that name as the object's class resolves it, or none.
UState* appFindState(UObject* Self, FName StateName);
// 1 outside the probe names, without a state frame, or when the probe is enabled.
UBOOL appIsProbing(UObject* Self, FName ProbeName);
FName appGetStateName(UObject* Self);
// One tick of the object's state code: the latent action is polled with the
// tick's time, then statements run until the code stops, waits, changes state
// too often or uses up its statement budget.
void appRunStateCode(UObject* Self, FLOAT DeltaSeconds);
