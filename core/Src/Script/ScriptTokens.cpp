// The built-in bytecode tokens that need no reflection: constants, jumps,
// switches, assertions, contexts, casts, debug markers and the extended-native
// forms, each entered in the native table at the index of its token.
#include "core/Script/ScriptTokens.h"
#include "core/Script/ScriptFrame.h"
#include "core/Base/Names.h"
#include "core/Base/Strings.h"
#include "core/Base/CharFunctions.h"
#include "core/Object/UnClass.h"

#include <new>

// Handlers for the built-in bytecode tokens, each run with the frame's code just past its own
// token. A handler reads its operands from the frame in stored order, steps nested expressions
// through the frame, and leaves its value in Result, which may be null for those that produce one.
// Reads go ahead even without a Result, because the code has to end up behind the operands. A
// failure halts the frame, so handlers look at Halted before they jump, log again or use what they
// read.
void execBadToken(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// Running on would take the operands of the unknown token for tokens.
	const INT Token = Stack.Code > Stack.CodeStart ? Stack.Code[-1] : 0;
	// The token is already consumed, so it is the byte just before the code; with the code still
	// at its start there is none and 0 is logged.
	Stack.Logf(NAME_Critical, TEXT("Unknown code token %02X"), Token);
	Stack.Halt();
}

void execNothing(UObject*, FScriptFrame&, void*) {}
IMPLEMENT_NATIVE_FUNCTION(execNothing, EX_Nothing)

void execEndFunctionParms(UObject*, FScriptFrame& Stack, void*)
{
	// An omitted optional parameter: leave the default and the token in place.
	GPropObject = nullptr;
	// Stepping back over the token makes the next omitted parameter meet it again: with two left
	// out, both steps land here. This handler never moves past it, so whoever steps the parameters
	// has to.
	--Stack.Code;
}
IMPLEMENT_NATIVE_FUNCTION(execEndFunctionParms, EX_EndFunctionParms)

void execDebugMarker(UObject*, FScriptFrame& Stack, void*)
{
	// The version comes first because it decides how many operands follow.
	const INT Version = Stack.ReadInt();
	if (Version != SCRIPT_DEBUG_MARKER_VERSION)
	{
		// Its length is unknown, so nothing after it can be read safely.
		if (!Stack.Halted) Stack.Logf(NAME_Critical, TEXT("Unknown debug marker version %i"), Version);
		Stack.Halt();
		return;
	}
	// Two numbers and a text, read only to bring the code to the next token.
	Stack.ReadInt();
	Stack.ReadInt();
	Stack.ReadText8(nullptr, 0);
}
IMPLEMENT_NATIVE_FUNCTION(execDebugMarker, EX_DebugMarker)

void execJump(UObject*, FScriptFrame& Stack, void*)
{
	// The target counts from the start of the code, not from this token. After a failed read it
	// means nothing, hence the check for a halt.
	const INT Offset = Stack.ReadWord();
	if (!Stack.Halted) Stack.JumpTo(Offset);
}
IMPLEMENT_NATIVE_FUNCTION(execJump, EX_Jump)

void execJumpIfNot(UObject*, FScriptFrame& Stack, void*)
{
	// The target is stored ahead of the condition, so it has to be read first. A nonzero condition
	// leaves the code right behind the expression, where the statement for "true" begins.
	const INT Offset = Stack.ReadWord();
	INT Value = 0;
	appStepOperand(Stack, Stack.Object, Value);
	if (!Value && !Stack.Halted) Stack.JumpTo(Offset);
}
IMPLEMENT_NATIVE_FUNCTION(execJumpIfNot, EX_JumpIfNot)

void execStop(UObject*, FScriptFrame& Stack, void*)
{
	Stack.Stop();
}
IMPLEMENT_NATIVE_FUNCTION(execStop, EX_Stop)

void execAssert(UObject*, FScriptFrame& Stack, void*)
{
	const INT Line = Stack.ReadWord();
	INT Value = 0;
	appStepOperand(Stack, Stack.Object, Value);
	// A failed assertion is logged and the script goes on. The halt check keeps a condition that
	// could not be evaluated from being reported as false.
	if (!Value && !Stack.Halted) Stack.Logf(NAME_Critical, TEXT("Assertion failed, line %i"), Line);
}
IMPLEMENT_NATIVE_FUNCTION(execAssert, EX_Assert)

void execCase(UObject*, FScriptFrame& Stack, void*)
{
	// Reached only when a label is run as a statement, since execSwitch reads the label tokens it
	// tests itself. The default label has no expression behind its word, so there is nothing more
	// to step.
	const INT Next = Stack.ReadWord();
	if (Next != SCRIPT_DEFAULT_CASE)
	{
		alignas(16) BYTE Scratch[SCRIPT_BODY_SCRATCH];
		std::memset(Scratch, 0, SCRIPT_SCRATCH_CLEAR);
		// Cleared so that the release below cannot act on an owned value left by an earlier
		// expression.
		GScriptOwnedResult = nullptr;
		{
			FScriptScratchScope Scope(Scratch, SCRIPT_BODY_SCRATCH);
			Stack.Step(Stack.Object, Scratch);
		}
		// A label that execution falls into is evaluated for nothing.
		appReleaseScratchResult(Scratch);
	}
}
IMPLEMENT_NATIVE_FUNCTION(execCase, EX_Case)

void execSwitch(UObject*, FScriptFrame& Stack, void*)
{
	// The number of bytes to compare, or 0 for strings.
	const INT Size = Stack.ReadByte();
	alignas(16) BYTE Value[SCRIPT_BODY_SCRATCH];
	alignas(16) BYTE Candidate[SCRIPT_BODY_SCRATCH];
	std::memset(Value, 0, SCRIPT_SCRATCH_CLEAR);
	std::memset(Candidate, 0, SCRIPT_SCRATCH_CLEAR);
	GScriptOwnedResult = nullptr;
	{
		FScriptScratchScope Scope(Value, SCRIPT_BODY_SCRATCH);
		Stack.Step(Stack.Object, Value);
	}
	// Ownership of the switched value is taken before any label is stepped, because the labels
	// report their own results through the same global.
	const FScriptOwnedValue Switched = appTakeScriptResult(Value);
	// A size of zero compares strings: a value of another kind would be read as one.
	if (Size == 0 && !Stack.Halted && !Switched.IsString())
	{
		Stack.Logf(NAME_Critical, TEXT("String switch on a value that is no string"));
		Stack.Halt();
	}
	// Follows the chain of labels. Say the label at 20 names 50 as the next: on a match the code
	// stays behind the label's expression, at the case body; otherwise it jumps to 50 and tests
	// the label there.
	while (!Stack.Halted)
	{
		const INT LabelOffset = static_cast<INT>(Stack.Code - Stack.CodeStart);
		if (Stack.ReadByte() != EX_Case)
		{
			if (!Stack.Halted) Stack.Logf(NAME_Critical, TEXT("Switch without case label at %i"), LabelOffset);
			Stack.Halt();
			break;
		}
		const INT Next = Stack.ReadWord();
		// The default label matches without a comparison, and the code already stands at its body.
		if (Stack.Halted || Next == SCRIPT_DEFAULT_CASE) break;
		{
			FScriptScratchScope Scope(Candidate, SCRIPT_BODY_SCRATCH);
			Stack.Step(Stack.Object, Candidate);
		}
		const FScriptOwnedValue Label = appTakeScriptResult(Candidate);
		if (Size == 0 && !Stack.Halted && !Label.IsString())
		{
			Stack.Logf(NAME_Critical, TEXT("String case label that is no string at %i"), LabelOffset);
			Stack.Halt();
		}
		// Strings compare without regard to case, so "Red" matches "RED"; other values compare
		// byte by byte. The halt test comes first, so the casts to FString are reached only when
		// both values were found to be strings.
		const UBOOL Equal = !Stack.Halted && (Size > 0
			? std::memcmp(Value, Candidate, static_cast<SIZE_T>(Size)) == 0
			: appStricmp(**reinterpret_cast<FString*>(Value), **reinterpret_cast<FString*>(Candidate)) == 0);
		// Freed before the loop is left or continued, then zeroed so that the next label starts
		// from an empty scratch.
		appFreeScriptValue(Label, Candidate);
		std::memset(Candidate, 0, SCRIPT_SCRATCH_CLEAR);
		if (Equal || Stack.Halted) break;
		// A chain that went backwards could cycle for ever.
		if (Next <= LabelOffset)
		{
			// A label that names itself counts as going back too. With strictly rising offsets the
			// loop must end.
			Stack.Logf(NAME_Critical, TEXT("Case chain goes back from %i to %i"), LabelOffset, Next);
			Stack.Halt();
			break;
		}
		Stack.JumpTo(Next);
	}
	// Every way out of the loop ends here, so the switched value is freed once, whether a label
	// matched or the frame halted.
	appFreeScriptValue(Switched, Value);
}
IMPLEMENT_NATIVE_FUNCTION(execSwitch, EX_Switch)

void execEatString(UObject* Self, FScriptFrame& Stack, void*)
{
	// The expression is run for its effects; the string it gives is freed when this local goes out
	// of scope.
	FString Discard;
	appStepOperand(Stack, Self, Discard);
}
IMPLEMENT_NATIVE_FUNCTION(execEatString, EX_EatString)

void execSelf(UObject* Self, FScriptFrame&, void* Result)
{
	// Self is the object the token is run on, which inside a context is the context's object and
	// not the frame's.
	if (Result) *static_cast<UObject**>(Result) = Self;
}
IMPLEMENT_NATIVE_FUNCTION(execSelf, EX_Self)

namespace
{
	// The member of a context that found no object is skipped; the value reads as zero.
	void SkipContextMember(FScriptFrame& Stack, void* Result, const TCHAR* Message)
	{
		if (!Stack.Halted) Stack.Logf(Message);
		// Layout after the object expression: a word with the member's length in code, a byte with
		// its value's size, then the member. With 5 and 4, five bytes of code are skipped and four
		// bytes of Result zeroed.
		const INT SkipCount = Stack.ReadWord();
		const INT Size = Stack.ReadByte();
		Stack.Skip(SkipCount);
		// Cleared so that an outer expression does not take the property address of an earlier
		// step for this member's.
		GPropAddr = nullptr;
		GPropObject = nullptr;
		GProperty = nullptr;
		if (Result && appScriptResultFits(Stack, Result, Size)) std::memset(Result, 0, static_cast<SIZE_T>(Size));
	}
}

void execContext(UObject* Self, FScriptFrame& Stack, void* Result)
{
	UObject* Context = nullptr;
	appStepOperand(Stack, Self, Context);
	if (Context)
	{
		// The skip count and value size matter only when the object is missing; here they are read
		// to reach the member.
		Stack.ReadWord();
		Stack.ReadByte();
		// Only the object changes: the member still runs in the same frame, so its operands come
		// from the caller's code.
		Stack.Step(Context, Result);
	}
	else
		SkipContextMember(Stack, Result, TEXT("Accessed None"));
}
IMPLEMENT_NATIVE_FUNCTION(execContext, EX_Context)

void execClassContext(UObject*, FScriptFrame& Stack, void* Result)
{
	UObject* ClassObject = nullptr;
	appStepOperand(Stack, Stack.Object, ClassObject);
	// No object, an object that is not a class, and a class without defaults all end in the skip
	// below.
	UClass* Class = ClassObject ? Cast<UClass>(ClassObject) : nullptr;
	// Without a defaults block the member would run on no object at all.
	UObject* Defaults = Class && !(Class->ClassFlags & CLASS_NoDefaults) ? Class->GetDefaultObject() : nullptr;
	if (Defaults)
	{
		Stack.ReadWord();
		Stack.ReadByte();
		Stack.Step(Defaults, Result);
	}
	else
		SkipContextMember(Stack, Result, TEXT("Accessed null class context"));
}
IMPLEMENT_NATIVE_FUNCTION(execClassContext, EX_ClassContext)

void execIntConst(UObject*, FScriptFrame& Stack, void* Result)
{
	const INT Value = Stack.ReadInt();
	if (Result) *static_cast<INT*>(Result) = Value;
}
IMPLEMENT_NATIVE_FUNCTION(execIntConst, EX_IntConst)

void execFloatConst(UObject*, FScriptFrame& Stack, void* Result)
{
	const FLOAT Value = Stack.ReadFloat();
	if (Result) *static_cast<FLOAT*>(Result) = Value;
}
IMPLEMENT_NATIVE_FUNCTION(execFloatConst, EX_FloatConst)

namespace
{
	// Reads a zero-ended text of CharSize-byte characters into a string.
	void ReadStringConst(FScriptFrame& Stack, void* Result, INT CharSize)
	{
		FString Text;
		TCHAR Chunk[128];
		INT Used = 0;
		for (;;)
		{
			// Asks for a whole character: a single byte left over in a two-byte text is an overrun
			// as well.
			if (Stack.CodeEnd - Stack.Code < CharSize)
			{
				Stack.Step(nullptr, nullptr); // reports the overrun and halts
				break;
			}
			_WORD Ch = *Stack.Code;
			// Copied bytewise because a character in the code may lie at an odd address.
			if (CharSize == 2) std::memcpy(&Ch, Stack.Code, 2);
			Stack.Code += CharSize;
			if (!Ch) break;
			Chunk[Used++] = static_cast<TCHAR>(Ch);
			// The last slot is kept for the terminator, so 127 characters go over at a time; a
			// text of 200 is added as 127 and then 73.
			if (Used == ARRAY_COUNT(Chunk) - 1)
			{
				Chunk[Used] = 0;
				Text += Chunk;
				Used = 0;
			}
		}
		Chunk[Used] = 0;
		Text += Chunk;
		if (Result)
		{
			*static_cast<FString*>(Result) = static_cast<FString&&>(Text);
			// Marks Result as holding a string, so that whoever takes the value knows its kind and
			// can free it.
			appNoteScriptResult<FString>(Result);
		}
	}
}

void execStringConst(UObject*, FScriptFrame& Stack, void* Result)
{
	ReadStringConst(Stack, Result, 1);
}
IMPLEMENT_NATIVE_FUNCTION(execStringConst, EX_StringConst)

void execUnicodeStringConst(UObject*, FScriptFrame& Stack, void* Result)
{
	ReadStringConst(Stack, Result, 2);
}
IMPLEMENT_NATIVE_FUNCTION(execUnicodeStringConst, EX_UnicodeStringConst)

void execObjectConst(UObject*, FScriptFrame& Stack, void* Result)
{
	UObject* Value = Stack.ReadObject();
	if (Result) *static_cast<UObject**>(Result) = Value;
}
IMPLEMENT_NATIVE_FUNCTION(execObjectConst, EX_ObjectConst)

void execNameConst(UObject*, FScriptFrame& Stack, void* Result)
{
	const FName Value = Stack.ReadName();
	if (Result) *static_cast<FName*>(Result) = Value;
}
IMPLEMENT_NATIVE_FUNCTION(execNameConst, EX_NameConst)

void execRotationConst(UObject*, FScriptFrame& Stack, void* Result)
{
	INT Value[3];
	for (INT& Component : Value) Component = Stack.ReadInt();
	if (Result) std::memcpy(Result, Value, sizeof(Value));
}
IMPLEMENT_NATIVE_FUNCTION(execRotationConst, EX_RotationConst)

void execVectorConst(UObject*, FScriptFrame& Stack, void* Result)
{
	FLOAT Value[3];
	for (FLOAT& Component : Value) Component = Stack.ReadFloat();
	if (Result) std::memcpy(Result, Value, sizeof(Value));
}
IMPLEMENT_NATIVE_FUNCTION(execVectorConst, EX_VectorConst)

void execByteConst(UObject*, FScriptFrame& Stack, void* Result)
{
	const BYTE Value = Stack.ReadByte();
	// Writes a single byte and leaves the rest of Result alone, unlike execIntConstByte, which
	// widens its byte to a full INT.
	if (Result) *static_cast<BYTE*>(Result) = Value;
}
IMPLEMENT_NATIVE_FUNCTION(execByteConst, EX_ByteConst)

void execIntConstByte(UObject*, FScriptFrame& Stack, void* Result)
{
	const INT Value = Stack.ReadByte();
	if (Result) *static_cast<INT*>(Result) = Value;
}
IMPLEMENT_NATIVE_FUNCTION(execIntConstByte, EX_IntConstByte)

#define GH_INT_CONSTANT_TOKEN(Name, Value) \
	void Name(UObject*, FScriptFrame&, void* Result) \
	{ \
		if (Result) *static_cast<INT*>(Result) = Value; \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, EX_##Name##_Token)

enum
{
	// Aliases that let the macro build the token's name from the handler's name.
	EX_execIntZero_Token = EX_IntZero,
	EX_execIntOne_Token = EX_IntOne,
	EX_execTrue_Token = EX_True,
	EX_execFalse_Token = EX_False,
};
// The booleans fill a whole INT, which is what execJumpIfNot and execAssert read as their
// condition.
GH_INT_CONSTANT_TOKEN(execIntZero, 0)
GH_INT_CONSTANT_TOKEN(execIntOne, 1)
GH_INT_CONSTANT_TOKEN(execTrue, 1)
GH_INT_CONSTANT_TOKEN(execFalse, 0)

void execNoObject(UObject*, FScriptFrame&, void* Result)
{
	if (Result) *static_cast<UObject**>(Result) = nullptr;
}
IMPLEMENT_NATIVE_FUNCTION(execNoObject, EX_NoObject)

void execPrimitiveCast(UObject*, FScriptFrame& Stack, void* Result)
{
	// The byte picks the conversion, which then runs with the code just behind it.
	const BYTE Code = Stack.ReadByte();
	if (!Stack.Halted) GCastFunctions[Code](Stack.Object, Stack, Result);
}
IMPLEMENT_NATIVE_FUNCTION(execPrimitiveCast, EX_PrimitiveCast)

// The iterator natives run the loop themselves; the token only announces them.
void execIterator(UObject*, FScriptFrame&, void*) {}
IMPLEMENT_NATIVE_FUNCTION(execIterator, EX_Iterator)

namespace
{
	// The token gives the group and the next byte the place in it: group 2 with byte 5 calls
	// native 2 * 256 + 5 = 517. Sixteen groups reach up to 4095.
	template <INT Group> void execHighNative(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		const INT Low = Stack.ReadByte();
		if (!Stack.Halted) GNativeFunctions[Group * 256 + Low](Self, Stack, Result);
	}

	template <INT... Groups> struct FHighNativeRegistrar
	{
		static BYTE Register()
		{
			(appRegisterNative(EX_ExtendedNative + Groups, &execHighNative<Groups>), ...);
			// The value serves only to initialise the static below, which makes the registration
			// run during static initialisation.
			return 0;
		}
	};
	BYTE GHighNativesRegistered =
		FHighNativeRegistrar<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15>::Register();
}

void execHighNative0(UObject* Self, FScriptFrame& Stack, void* Result)
{
	execHighNative<0>(Self, Stack, Result);
}
// The other groups by name, for binding by name.
#define DEFINE_HIGH_NATIVE(N) \
	void execHighNative##N(UObject* Self, FScriptFrame& Stack, void* Result) { execHighNative<N>(Self, Stack, Result); }
DEFINE_HIGH_NATIVE(1) DEFINE_HIGH_NATIVE(2) DEFINE_HIGH_NATIVE(3) DEFINE_HIGH_NATIVE(4) DEFINE_HIGH_NATIVE(5)
DEFINE_HIGH_NATIVE(6) DEFINE_HIGH_NATIVE(7) DEFINE_HIGH_NATIVE(8) DEFINE_HIGH_NATIVE(9) DEFINE_HIGH_NATIVE(10)
DEFINE_HIGH_NATIVE(11) DEFINE_HIGH_NATIVE(12) DEFINE_HIGH_NATIVE(13) DEFINE_HIGH_NATIVE(14) DEFINE_HIGH_NATIVE(15)
#undef DEFINE_HIGH_NATIVE
