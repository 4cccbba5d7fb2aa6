// The tokens that reach variables: locals, members, class defaults, native
// parameters, bool bits, array elements, struct members, assignments and the
// dynamic-array operations. Each leaves the variable registers for the handler
// that stepped it.
#include "core/Script/ScriptTokens.h"
#include "core/Script/ScriptFrame.h"
#include "Script/ScriptPropertyKinds.h"
#include "Object/ScriptHandleTable.h"
#include "Script/ScriptResolvedOperands.h"
#include "Script/ScriptVariableOwners.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Base/Names.h"
#include "core/Base/Strings.h"

#include "core/Base/SafeArith.h"

namespace
{
	// A property operand; a handle that is no property halts the frame.
	// Plain is set for the kinds whose values are plain bytes (see
	// FScriptKinds), found once here so that the copy does not ask again.
	inline UProperty* ReadProperty(FScriptFrame& Stack, UBOOL& Plain)
	{
		UObject* Object = appScriptOperandObject(static_cast<DWORD>(Stack.ReadInt()));
		UProperty* P = nullptr;
		Plain = 0;
		if (Object && !Stack.Halted)
		{
			if (FScriptKinds::Get().IsPlainProperty(Object->GetClass()))
			{
				P = static_cast<UProperty*>(Object);
				Plain = 1;
			}
			else
				P = Cast<UProperty>(Object);
		}
		if (!P && !Stack.Halted)
		{
			Stack.Logf(NAME_Critical, TEXT("Bad property operand at offset %i"), static_cast<INT>(Stack.Code - Stack.CodeStart) - 4);
			Stack.Halt();
		}
		return P;
	}
	inline UProperty* ReadProperty(FScriptFrame& Stack)
	{
		UBOOL Plain;
		return ReadProperty(Stack, Plain);
	}

	// The property of a token that reaches the frame's locals: one of the
	// frame's structure's own, else the frame halts.
	inline UProperty* ReadLocal(FScriptFrame& Stack, UBOOL& Plain)
	{
		UProperty* P = ReadProperty(Stack, Plain);
		if (P && !appScriptIsLocalOf(P, Stack.Node))
		{
			appScriptNotALocal(Stack, P);
			return nullptr;
		}
		return P;
	}

	// The property of a token that reaches a block laid out by Class (an
	// object's members or its class defaults): a member of Class's chain, else
	// the frame halts. With no class there is no block and nothing to reach.
	inline UProperty* ReadMember(FScriptFrame& Stack, const UClass* Class, UBOOL& Plain)
	{
		UProperty* P = ReadProperty(Stack, Plain);
		if (P && Class && !appScriptIsMemberOf(P, Class))
		{
			appScriptNotAMember(Stack, P, Class);
			return nullptr;
		}
		return P;
	}

	// Whether a local token (Local) or a member token on Context may reach P.
	inline UBOOL MayReach(const FScriptFrame& Stack, const UProperty* P, UBOOL Local, const UObject* Context)
	{
		return Local ? appScriptIsLocalOf(P, Stack.Node) : Context && appScriptIsMemberOf(P, Context->GetClass());
	}

	// Whether the property's whole value lies inside a block of Size bytes.
	inline UBOOL Fits(UProperty* P, INT Size)
	{
		return static_cast<INT>(P->Offset) + P->GetSize() <= Size;
	}

	// A variable's value into Result: plain values as bytes (a single 4-byte
	// value as one word), every other kind through its property, noted when it
	// owns memory.
	inline void CopyVariable(UProperty* P, UBOOL Plain, INT Size, void* Result, const BYTE* Addr)
	{
		if (Plain)
		{
			if (Size == 4)
			{
				DWORD Word;
				std::memcpy(&Word, Addr, 4);
				std::memcpy(Result, &Word, 4);
			}
			else
				std::memmove(Result, Addr, static_cast<SIZE_T>(Size));
			return;
		}
		P->CopyAllElements(Result, Addr, nullptr);
		appNoteScriptPropertyResult(Result, P);
	}

	// Sets the registers to the variable at Base + offset (Base may be none;
	// the whole value must lie inside BlockSize bytes unless that is negative)
	// and copies it into Result when a value is wanted.
	inline void ReachVariable(FScriptFrame& Stack, UProperty* P, UBOOL Plain, BYTE* Base, INT BlockSize, UObject* Holder, void* Result)
	{
		GProperty = P;
		GPropObject = Holder;
		const INT Size = P->GetSize();
		if (!Base || (BlockSize >= 0 && static_cast<INT>(P->Offset) + Size > BlockSize))
		{
			GPropAddr = nullptr;
			if (Result && appScriptResultFits(Stack, Result, Size)) std::memset(Result, 0, static_cast<SIZE_T>(Size));
			return;
		}
		BYTE* Addr = Base + P->Offset;
		GPropAddr = Addr;
		if (Result && appScriptResultFits(Stack, Result, Size)) CopyVariable(P, Plain, Size, Result, Addr);
	}

	INT InstanceSize(UObject* Self)
	{
		return Self && Self->GetClass() ? Self->GetClass()->PropertiesSize : 0;
	}

	// A stack scratch for small values; larger values get a zeroed block of
	// their own, since a value wider than the scratch would overrun it.
	struct FValueScratch
	{
		alignas(16) BYTE Inline[SCRIPT_BODY_SCRATCH];
		BYTE* Data;
		// The bytes a value may take in it.
		INT Capacity;
		explicit FValueScratch(INT Size)
		{
			if (Size <= SCRIPT_BODY_SCRATCH)
			{
				Data = Inline;
				Capacity = SCRIPT_BODY_SCRATCH;
				std::memset(Inline, 0, static_cast<SIZE_T>(Size > SCRIPT_SCRATCH_CLEAR ? Size : SCRIPT_SCRATCH_CLEAR));
			}
			else
			{
				Data = static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(Size), TEXT("ScriptScratch")));
				Capacity = Size;
				std::memset(Data, 0, static_cast<SIZE_T>(Size));
			}
		}
		~FValueScratch()
		{
			if (Data != Inline) appFree(Data);
		}
		FValueScratch(const FValueScratch&) = delete;
		FValueScratch& operator=(const FValueScratch&) = delete;
	};

	UArrayProperty* AsArray(UProperty* P)
	{
		UArrayProperty* A = P ? Cast<UArrayProperty>(P) : nullptr;
		return A && A->ElementProperty ? A : nullptr;
	}

	// Destroys elements [From, From + Count) from the last one down and closes the gap.
	void RemoveElements(UArrayProperty* A, FArray& Array, INT From, INT Count)
	{
		UProperty* E = A->ElementProperty;
		const INT Size = E->ValueSize * E->ElementCount;
		for (INT i = From + Count - 1; i >= From; --i) E->FreeValue(static_cast<BYTE*>(Array.GetData()) + i * Size);
		Array.Remove(From, Count, Size);
	}

	INT ElementSize(UArrayProperty* A)
	{
		return A->ElementProperty->ValueSize * A->ElementProperty->ElementCount;
	}
}

void execLocalVariable(UObject*, FScriptFrame& Stack, void* Result);
void execInstanceVariable(UObject* Self, FScriptFrame& Stack, void* Result);

namespace
{
	// The natives of one-byte tokens and the conversions whose results are 4
	// plain bytes, by token and by conversion code.
	FNativeHandler GPlainWordNatives[256];
	FNativeHandler GPlainWordCasts[CAST_FUNCTION_COUNT];
}

BYTE appMarkPlainWordNative(INT Index, FNativeHandler Handler)
{
	if (Handler && Index >= EX_FirstNative && Index < 256) GPlainWordNatives[Index] = Handler;
	return 0;
}

BYTE appMarkPlainWordCast(INT Code, FNativeHandler Handler)
{
	if (Handler && Code >= 0 && Code < CAST_FUNCTION_COUNT) GPlainWordCasts[Code] = Handler;
	return 0;
}

namespace
{
	// The property of a variable token's handle at At when it is one of 4
	// plain bytes in one element, else none. What depends on the code alone
	// (the kind, the width) is found once per operand and kept in the frame's
	// resolved slot; StepResolvedVariable trusts it again only while the
	// operand's bytes, the handle resolver and every object it could name are
	// unchanged.
	UProperty* ResolveWordVariable(FScriptFrame& Stack, const BYTE* At, DWORD Handle, UBOOL Local, UObject* Context)
	{
		UObject* Object = appScriptOperandObject(Handle);
		if (!Object || !FScriptKinds::Get().IsPlainProperty(Object->GetClass())) return nullptr;
		UProperty* P = static_cast<UProperty*>(Object);
		if (P->ValueSize != 4 || P->ElementCount != 1) return nullptr;
		// A property its token may not reach is left to the token's handler, which halts.
		if (!MayReach(Stack, P, Local, Context)) return nullptr;
		appKeepResolvedOperand(Stack, At, Handle, P);
		return P;
	}
}

// The handler of the native at At (Token) when its result is always 4 plain
// bytes, the frame moved past its token; none for any other token.
static inline FNativeHandler TakePlainWordNative(FScriptFrame& Stack, BYTE* At, BYTE Token)
{
	const FNativeHandler Handler = GNativeFunctions[Token];
	if (Token < EX_FirstNative || !Handler || Handler != GPlainWordNatives[Token]) return nullptr;
	GScriptOwnedResult = nullptr;
	Stack.Code = At + 1;
	return Handler;
}

// An int or float constant at At (Token, one of the two) into Value.
static inline UBOOL TakeWordConstant(FScriptFrame& Stack, BYTE* At, BYTE Token, void* Value)
{
	if (Stack.CodeEnd - At < 5 || GNativeFunctions[Token] != (Token == EX_IntConst ? &execIntConst : &execFloatConst)) return 0;
	GScriptOwnedResult = nullptr;
	std::memcpy(Value, At + 1, 4);
	Stack.Code = At + 5;
	return 1;
}

// The conversion of the cast token at At when its result is always 4 plain
// bytes, the frame moved past the token and its code; none for any other.
static inline FNativeHandler TakePlainWordCast(FScriptFrame& Stack, BYTE* At)
{
	if (Stack.CodeEnd - At < 2 || GNativeFunctions[EX_PrimitiveCast] != &execPrimitiveCast) return nullptr;
	const FNativeHandler Cast = GCastFunctions[At[1]];
	if (!Cast || Cast != GPlainWordCasts[At[1]]) return nullptr;
	GScriptOwnedResult = nullptr;
	Stack.Code = At + 2;
	return Cast;
}

// A 4-byte variable read straight into Value, leaving the property globals as
// the variable tokens do and the code past the token and its handle.
[[gnu::always_inline]] static inline UBOOL TakeWordVariable(FScriptFrame& Stack, BYTE* At, UProperty* P, BYTE* Base, UBOOL Local, UObject* Context, void* Value)
{
	BYTE* const Addr = Base + P->Offset;
	GScriptOwnedResult = nullptr;
	GProperty = P;
	GPropObject = Local ? nullptr : Context;
	GPropAddr = Addr;
	std::memcpy(Value, Addr, 4);
	Stack.Code = At + 5;
	return 1;
}

[[gnu::noinline]] static UBOOL StepPlainWordForms(FScriptFrame& Stack, UObject* Context, void* Value)
{
	BYTE* const At = Stack.Code;
	if (At >= Stack.CodeEnd) return 0;
	const BYTE Token = *At;
	const FNativeHandler Handler = GNativeFunctions[Token];
	const std::ptrdiff_t Left = Stack.CodeEnd - At;
	if (Token >= EX_FirstNative)
	{
		const FNativeHandler Native = TakePlainWordNative(Stack, At, Token);
		if (!Native) return 0;
		Stack.StepHandler(Native, Context, Value);
		return 1;
	}
	INT Word;
	switch (Token)
	{
	case EX_LocalVariable:
	case EX_InstanceVariable:
	{
		const UBOOL Local = Token == EX_LocalVariable;
		if (Left < 5 || Handler != (Local ? &execLocalVariable : &execInstanceVariable)) return 0;
		DWORD Handle;
		std::memcpy(&Handle, At + 1, 4);
		UProperty* P = ResolveWordVariable(Stack, At, Handle, Local, Context);
		if (!P) return 0;
		BYTE* Base = Local ? Stack.Locals : reinterpret_cast<BYTE*>(Context);
		const INT BlockSize = Local ? (Stack.Node ? Stack.Node->PropertiesSize : -1) : InstanceSize(Context);
		// A variable outside its block reads as zero through the token's own path.
		if (!Base || (BlockSize >= 0 && static_cast<INT>(P->Offset) + 4 > BlockSize)) return 0;
		return TakeWordVariable(Stack, At, P, Base, Local, Context, Value);
	}
	case EX_IntConst:
	case EX_FloatConst:
		return TakeWordConstant(Stack, At, Token, Value);
	case EX_PrimitiveCast:
	{
		const FNativeHandler Cast = TakePlainWordCast(Stack, At);
		if (!Cast) return 0;
		Stack.StepHandler(Cast, Stack.Object, Value);
		return 1;
	}
	case EX_IntZero: if (Handler != &execIntZero) return 0; Word = 0; break;
	case EX_IntOne: if (Handler != &execIntOne) return 0; Word = 1; break;
	case EX_True: if (Handler != &execTrue) return 0; Word = 1; break;
	case EX_False: if (Handler != &execFalse) return 0; Word = 0; break;
	default: return 0;
	}
	GScriptOwnedResult = nullptr;
	std::memcpy(Value, &Word, 4);
	Stack.Code = At + 1;
	return 1;
}

// A local or member variable whose operand is resolved already: its value
// straight into Value, as StepPlainWordForms takes it, with no call. Kept
// free of calls so that the operand readers of the common case save no
// registers; every other form goes to StepPlainWordForms.
static inline UBOOL StepResolvedVariable(FScriptFrame& Stack, UObject* Context, void* Value)
{
	BYTE* const At = Stack.Code;
	if (!Stack.Resolved || Stack.CodeEnd - At < 5) return 0;
	const BYTE Token = *At;
	const UBOOL Local = Token == EX_LocalVariable;
	if (!Local && Token != EX_InstanceVariable) return 0;
	DWORD Handle;
	std::memcpy(&Handle, At + 1, 4);
	UProperty* P = appResolvedOperand(Stack, At, Handle);
	if (!P || GNativeFunctions[Token] != (Local ? &execLocalVariable : &execInstanceVariable)) return 0;
	// A slot is kept for its handle alone, whichever variable token it was
	// resolved for and on whichever object: the owner is compared on each
	// pass, one comparison for a local and for a member of the object's own class.
	if (!MayReach(Stack, P, Local, Context)) return 0;
	BYTE* Base;
	INT BlockSize;
	if (Local)
	{
		// A frame with resolved operands always runs a structure's own code.
		Base = Stack.Locals;
		BlockSize = Stack.Node->PropertiesSize;
	}
	else
	{
		Base = reinterpret_cast<BYTE*>(Context);
		BlockSize = InstanceSize(Context);
	}
	if (!Base || static_cast<INT>(P->Offset) + 4 > BlockSize) return 0;
	return TakeWordVariable(Stack, At, P, Base, Local, Context, Value);
}

static inline UBOOL StepPlainWord(FScriptFrame& Stack, UObject* Context, void* Value)
{
	return StepResolvedVariable(Stack, Context, Value) || StepPlainWordForms(Stack, Context, Value);
}

UBOOL appStepPlainWordOperand(FScriptFrame& Stack, UObject* Context, void* Value)
{
	return StepPlainWord(Stack, Context, Value);
}

// Every form but a resolved variable; a call of its own, so that the reader
// of the common case ends in a jump here and saves no registers.
[[gnu::noinline]] static void StepWordOperandForms(FScriptFrame& Stack, UObject* Context, void* Value)
{
	if (StepPlainWordForms(Stack, Context, Value)) return;
	DWORD Word;
	std::memcpy(&Word, Value, 4);
	appStepCheckedOperand(Stack, Context, Word);
	std::memcpy(Value, &Word, 4);
}

void appStepWordOperand(FScriptFrame& Stack, UObject* Context, void* Value)
{
	if (StepResolvedVariable(Stack, Context, Value)) return;
	// A native or a conversion whose result is 4 plain bytes, and an int or
	// float constant, as StepPlainWordForms takes them; the native is the
	// reader's last call.
	BYTE* const At = Stack.Code;
	if (At < Stack.CodeEnd)
	{
		const BYTE Token = *At;
		if (const FNativeHandler Native = TakePlainWordNative(Stack, At, Token))
		{
			Stack.StepHandler(Native, Context, Value);
			return;
		}
		if ((Token == EX_IntConst || Token == EX_FloatConst) && TakeWordConstant(Stack, At, Token, Value)) return;
		if (Token == EX_PrimitiveCast)
			if (const FNativeHandler Cast = TakePlainWordCast(Stack, At))
			{
				Stack.StepHandler(Cast, Stack.Object, Value);
				return;
			}
	}
	StepWordOperandForms(Stack, Context, Value);
}

void* appStepWordReference(FScriptFrame& Stack, void* Copy)
{
	GPropAddr = nullptr;
	GProperty = nullptr;
	appStepWordOperand(Stack, Stack.Object, Copy);
	if (!GPropAddr || Stack.Halted) return Copy;
	if (GProperty && GProperty->ValueSize != 4 && !appScriptReferenceFits(Stack, 4)) return Copy;
	return GPropAddr;
}


void appScriptNotALocal(FScriptFrame& Stack, const UProperty* P)
{
	Stack.Logf(NAME_Critical, TEXT("Property %s is no local of %s"), P->GetName(), Stack.Node ? Stack.Node->GetName() : TEXT("None"));
	Stack.Halt();
}

void appScriptNotAMember(FScriptFrame& Stack, const UProperty* P, const UClass* Class)
{
	Stack.Logf(NAME_Critical, TEXT("Property %s is no member of %s"), P->GetName(), Class->GetName());
	Stack.Halt();
}

void execLocalVariable(UObject*, FScriptFrame& Stack, void* Result)
{
	UBOOL Plain;
	UProperty* P = ReadLocal(Stack, Plain);
	if (!P) return;
	ReachVariable(Stack, P, Plain, Stack.Locals, Stack.Node ? Stack.Node->PropertiesSize : -1, nullptr, Result);
}
IMPLEMENT_NATIVE_FUNCTION(execLocalVariable, EX_LocalVariable)

void execInstanceVariable(UObject* Self, FScriptFrame& Stack, void* Result)
{
	UBOOL Plain;
	UProperty* P = ReadMember(Stack, Self ? Self->GetClass() : nullptr, Plain);
	if (!P) return;
	ReachVariable(Stack, P, Plain, reinterpret_cast<BYTE*>(Self), InstanceSize(Self), Self, Result);
}
IMPLEMENT_NATIVE_FUNCTION(execInstanceVariable, EX_InstanceVariable)

void execDefaultVariable(UObject* Self, FScriptFrame& Stack, void* Result)
{
	UBOOL Plain;
	UClass* Class = Self ? Self->GetClass() : nullptr;
	UProperty* P = ReadMember(Stack, Class, Plain);
	if (!P) return;
	BYTE* Defaults = Class ? Class->GetDefaults() : nullptr;
	ReachVariable(Stack, P, Plain, Defaults, Defaults ? Class->Defaults.Num() : 0, nullptr, Result);
}
IMPLEMENT_NATIVE_FUNCTION(execDefaultVariable, EX_DefaultVariable)

void execNativeParm(UObject*, FScriptFrame& Stack, void* Result)
{
	UBOOL Plain;
	UProperty* P = ReadLocal(Stack, Plain);
	if (!P || !Result) return;
	ReachVariable(Stack, P, Plain, Stack.Locals, Stack.Node ? Stack.Node->PropertiesSize : -1, nullptr, Result);
}
IMPLEMENT_NATIVE_FUNCTION(execNativeParm, EX_NativeParm)

void execBoolVariable(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The variable token that follows names the bool property; it is read
	// here without consuming it and then stepped for its address.
	UBoolProperty* Bool = nullptr;
	if (Stack.CodeEnd - Stack.Code >= 5)
	{
		DWORD Handle;
		std::memcpy(&Handle, Stack.Code + 1, 4);
		Bool = Cast<UBoolProperty>(GScriptObjectFromHandle ? GScriptObjectFromHandle(Handle) : nullptr);
	}
	GPropAddr = nullptr;
	GProperty = nullptr;
	Stack.Step(Self, nullptr);
	// The word is the bool's only when the token stepped reached that bool:
	// bytes that merely read as its handle (the operand of another token) may
	// lead to any variable, one narrower than the word among them.
	if (!Bool || GProperty != Bool) GPropAddr = nullptr;
	GProperty = Bool;
	GPropObject = Self;
	if (Result)
	{
		DWORD Word = 0;
		if (GPropAddr) std::memcpy(&Word, GPropAddr, 4);
		*static_cast<INT*>(Result) = GPropAddr && (Word & Bool->Mask) ? 1 : 0;
	}
}
IMPLEMENT_NATIVE_FUNCTION(execBoolVariable, EX_BoolVariable)

void execArrayElement(UObject* Self, FScriptFrame& Stack, void* Result)
{
	INT Index = 0;
	appStepOperand(Stack, Stack.Object, Index);
	GProperty = nullptr;
	GPropAddr = nullptr;
	Stack.Step(Self, nullptr);
	GPropObject = Self;
	UProperty* P = GProperty;
	if (!P || !GPropAddr) return;
	const INT Count = P->ElementCount;
	if (Index < 0 || Index >= Count)
	{
		Stack.Logf(TEXT("Accessed array out of bounds (%i/%i)"), Index, Count);
		Index = Index < 0 ? 0 : Count - 1;
	}
	GPropAddr += Index * P->ValueSize;
	if (Result && appScriptResultFits(Stack, Result, P->ValueSize))
	{
		P->CopyElement(Result, GPropAddr, nullptr);
		appNoteScriptElementResult(Result, P);
	}
}
IMPLEMENT_NATIVE_FUNCTION(execArrayElement, EX_ArrayElement)

void execDynArrayElement(UObject* Self, FScriptFrame& Stack, void* Result)
{
	INT Index = 0;
	appStepOperand(Stack, Stack.Object, Index);
	GProperty = nullptr;
	GPropAddr = nullptr;
	Stack.Step(Self, nullptr);
	GPropObject = Self;
	UArrayProperty* A = AsArray(GProperty);
	if (!A || !GPropAddr) return;
	UProperty* E = A->ElementProperty;
	const INT Size = ElementSize(A);
	FArray& Array = *reinterpret_cast<FArray*>(GPropAddr);
	const INT Num = Array.Num();
	if (Index >= Num || Index < 0)
	{
		// A write far beyond the end would grow the array without bound.
		const UBOOL TooFar = Index >= SCRIPT_MAX_DYNAMIC_ARRAY;
		if (Result || Index < 0 || TooFar)
		{
			Stack.Logf(TEXT("Accessed array '%s' out of bounds (%i/%i)"), A->GetName(), Index, Num);
			GPropAddr = nullptr;
			GPropObject = nullptr;
			// The expression's value is still one element.
			GProperty = E;
			if (Result && appScriptResultFits(Stack, Result, Size)) std::memset(Result, 0, static_cast<SIZE_T>(Size));
			return;
		}
		Array.AddZeroed(Size, Index + 1 - Num);
	}
	GPropAddr = static_cast<BYTE*>(Array.GetData()) + Index * Size;
	GProperty = E;
	if (Result && appScriptResultFits(Stack, Result, E->GetSize()))
	{
		E->CopyAllElements(Result, GPropAddr, nullptr);
		appNoteScriptPropertyResult(Result, E);
	}
}
IMPLEMENT_NATIVE_FUNCTION(execDynArrayElement, EX_DynArrayElement)

void execDynArrayLength(UObject* Self, FScriptFrame& Stack, void* Result)
{
	GProperty = nullptr;
	GPropAddr = nullptr;
	Stack.Step(Self, nullptr);
	GPropObject = Self;
	if (!GPropAddr || !AsArray(GProperty))
	{
		GPropAddr = nullptr;
		if (Result) *static_cast<INT*>(Result) = 0;
		return;
	}
	if (Result)
		*static_cast<INT*>(Result) = reinterpret_cast<FArray*>(GPropAddr)->Num();
	else
		GRuntimeUCFlags |= RUNTIMEUC_DynArrayLength;
}
IMPLEMENT_NATIVE_FUNCTION(execDynArrayLength, EX_DynArrayLength)

namespace
{
	// Steps the array variable and then the index and count of an insert or remove.
	UArrayProperty* ReadArrayEdit(UObject* Self, FScriptFrame& Stack, FArray*& Array, INT& Index, INT& Count)
	{
		GProperty = nullptr;
		GPropAddr = nullptr;
		GPropObject = Self;
		Stack.Step(Self, nullptr);
		UArrayProperty* A = AsArray(GProperty);
		Array = A && GPropAddr ? reinterpret_cast<FArray*>(GPropAddr) : nullptr;
		Index = 0;
		Count = 0;
		appStepOperand(Stack, Stack.Object, Index);
		appStepOperand(Stack, Stack.Object, Count);
		return Array ? A : nullptr;
	}
}

void execDynArrayInsert(UObject* Self, FScriptFrame& Stack, void*)
{
	FArray* Array;
	INT Index, Count;
	UArrayProperty* A = ReadArrayEdit(Self, Stack, Array, Index, Count);
	if (!A || Count == 0 || Stack.Halted) return;
	if (Count < 0)
	{
		Stack.Logf(TEXT("Attempt to insert a negative number of elements"));
		return;
	}
	const INT Num = Array->Num();
	if (Index < 0 || Index > Num)
	{
		Stack.Logf(TEXT("Attempt to insert %i elements at %i an %i-element array"), Count, Index, Num);
		Index = Index < 0 ? 0 : Num;
	}
	if (Count > SCRIPT_MAX_DYNAMIC_ARRAY - Num)
	{
		Stack.Logf(TEXT("Attempt to grow array '%s' beyond %i elements"), A->GetName(), static_cast<INT>(SCRIPT_MAX_DYNAMIC_ARRAY));
		return;
	}
	Array->InsertZeroed(Index, Count, ElementSize(A));
}
IMPLEMENT_NATIVE_FUNCTION(execDynArrayInsert, EX_DynArrayInsert)

void execDynArrayRemove(UObject* Self, FScriptFrame& Stack, void*)
{
	FArray* Array;
	INT Index, Count;
	UArrayProperty* A = ReadArrayEdit(Self, Stack, Array, Index, Count);
	if (!A || Count == 0 || Stack.Halted) return;
	if (Count < 0)
	{
		Stack.Logf(TEXT("Attempt to remove a negative number of elements"));
		return;
	}
	const INT Num = Array->Num();
	// Index + Count is compared without forming the sum, which could wrap.
	if (Index < 0 || Index >= Num || Count > Num - Index)
	{
		if (Count == 1)
			Stack.Logf(TEXT("Attempt to remove element %i in an %i-element array"), Index, Num);
		else
			Stack.Logf(TEXT("Attempt to remove elements %i through %i in an %i-element array"), Index,
				appWrapSub(appWrapAdd(Index, Count), 1), Num);
		Index = Index < 0 ? 0 : Index > Num ? Num : Index;
		if (Count > Num - Index) Count = Num - Index;
	}
	if (Count > 0) RemoveElements(A, *Array, Index, Count);
}
IMPLEMENT_NATIVE_FUNCTION(execDynArrayRemove, EX_DynArrayRemove)

void execLet(UObject*, FScriptFrame& Stack, void*)
{
	GPropAddr = nullptr;
	GProperty = nullptr;
	GRuntimeUCFlags &= ~RUNTIMEUC_DynArrayLength;
	// A plain local or member of 4 bytes is reached without its token's
	// handler; its old value is read for nothing.
	DWORD Old;
	const BYTE* At = Stack.Code;
	if (At >= Stack.CodeEnd || (*At != EX_LocalVariable && *At != EX_InstanceVariable) || !StepPlainWord(Stack, Stack.Object, &Old))
		Stack.Step(Stack.Object, nullptr);
	BYTE* Addr = GPropAddr;
	UProperty* Target = GProperty;
	// A target that halted the frame has said all there is to say.
	if (Stack.Halted) return;
	if (!Addr)
	{
		Stack.Logf(NAME_ScriptWarning, TEXT("Attempt to assigned variable through None"));
		GRuntimeUCFlags &= ~RUNTIMEUC_DynArrayLength;
		// The value is evaluated and lost; its scratch is as wide as the target.
		FValueScratch Scratch(Target ? Target->GetSize() : SCRIPT_SCRATCH_CLEAR);
		GScriptOwnedResult = nullptr;
		{
			FScriptScratchScope Scope(Scratch.Data, Scratch.Capacity);
			Stack.Step(Stack.Object, Scratch.Data);
		}
		appFreeScriptValue(appTakeScriptResult(Scratch.Data), Scratch.Data);
		return;
	}
	if (GRuntimeUCFlags & RUNTIMEUC_DynArrayLength)
	{
		GRuntimeUCFlags &= ~RUNTIMEUC_DynArrayLength;
		UArrayProperty* A = AsArray(Target);
		INT NewLength = 0;
		appStepOperand(Stack, Stack.Object, NewLength);
		if (!A) return;
		FArray& Array = *reinterpret_cast<FArray*>(Addr);
		if (NewLength < 0 || NewLength > SCRIPT_MAX_DYNAMIC_ARRAY)
		{
			Stack.Logf(TEXT("Attempt to set the length of array '%s' to %i"), A->GetName(), NewLength);
			return;
		}
		const INT Num = Array.Num();
		if (NewLength > Num)
			Array.AddZeroed(ElementSize(A), NewLength - Num);
		else if (NewLength < Num)
			RemoveElements(A, Array, NewLength, Num - NewLength);
		return;
	}
	if (Target && Target->ElementCount == 1 && Target->GetSize() <= SCRIPT_SCRATCH_CLEAR)
	{
		appStepAssignedValue(Stack, Target, Addr);
		return;
	}
	// The value may take no more than the variable's own bytes.
	FScriptScratchScope Scope(Addr, Target ? Target->GetSize() : 0);
	Stack.Step(Stack.Object, Addr);
}
IMPLEMENT_NATIVE_FUNCTION(execLet, EX_Let)

void execLetBool(UObject*, FScriptFrame& Stack, void*)
{
	GPropAddr = nullptr;
	GProperty = nullptr;
	GPropObject = nullptr;
	Stack.Step(Stack.Object, nullptr);
	BYTE* Addr = GPropAddr;
	UBoolProperty* Bool = GProperty ? Cast<UBoolProperty>(GProperty) : nullptr;
	INT Value = 0;
	appStepOperand(Stack, Stack.Object, Value);
	if (!Addr || !Bool) return;
	DWORD Word;
	std::memcpy(&Word, Addr, 4);
	Word = Value ? (Word | Bool->Mask) : (Word & ~Bool->Mask);
	std::memcpy(Addr, &Word, 4);
}
IMPLEMENT_NATIVE_FUNCTION(execLetBool, EX_LetBool)

namespace
{
	// Whether the variable that a structure expression reached is a structure
	// of Owner's kind (Owner itself or one that extends it).
	UBOOL OwnsMember(UProperty* Variable, UStruct* Owner)
	{
		UStructProperty* SP = Variable ? Cast<UStructProperty>(Variable) : nullptr;
		for (UStruct* S = SP ? SP->Struct : nullptr; S; S = S->SuperField ? Cast<UStruct>(S->SuperField) : nullptr)
			if (S == Owner) return 1;
		return 0;
	}

	// Whether a step's value is a structure of Owner's kind: by the property
	// that noted it when it owns memory, else by the variable it reached.
	UBOOL ValueOfKind(const FScriptOwnedValue& Value, UProperty* Reached, UStruct* Owner)
	{
		return Value.Owned ? Value.Property && OwnsMember(Value.Property, Owner) : OwnsMember(Reached, Owner);
	}
}

void execStructMember(UObject* Self, FScriptFrame& Stack, void* Result)
{
	UProperty* P = ReadProperty(Stack);
	if (!P) return;
	UStruct* Owner = Cast<UStruct>(P->GetOuter());
	if (!Owner || !Fits(P, Owner->PropertiesSize))
	{
		Stack.Logf(NAME_Critical, TEXT("Struct member %s outside its structure"), P->GetName());
		Stack.Halt();
		return;
	}
	FValueScratch Temp(Owner->PropertiesSize);
	GPropAddr = nullptr;
	GProperty = nullptr;
	GScriptOwnedResult = nullptr;
	{
		FScriptScratchScope Scope(Temp.Data, Temp.Capacity);
		Stack.Step(Self, Temp.Data);
	}
	// The operand's value is freed by the property that produced it: a structure
	// that extends the owner holds more than the owner knows of.
	const FScriptOwnedValue Operand = appTakeScriptResult(Temp.Data);
	BYTE* StructAddr = GPropAddr;
	// A value with no home (a constant, a call's value) is read from the
	// scratch: a member that owns memory is read from it only when the value
	// is of the owner's kind, or its bytes are still clear (a context on none).
	const UBOOL Foreign = StructAddr ? !OwnsMember(GProperty, Owner)
		: (P->PropFlags & CPF_NeedCtorLink) && !ValueOfKind(Operand, GProperty, Owner) && appScriptAnyByteSet(Temp.Data, P->Offset, P->Offset + P->GetSize());
	if (Stack.Halted || Foreign)
	{
		// The operand is no structure holding this member: its address plus the
		// member's offset would lie outside the value.
		if (!Stack.Halted) Stack.Logf(NAME_Critical, TEXT("Struct member %s outside its structure"), P->GetName());
		Stack.Halt();
		appFreeScriptValue(Operand, Temp.Data);
		GPropAddr = nullptr;
		GProperty = nullptr;
		if (Result && appScriptResultFits(Stack, Result, P->GetSize())) std::memset(Result, 0, static_cast<SIZE_T>(P->GetSize()));
		return;
	}
	GProperty = P;
	GPropObject = Self;
	GPropAddr = StructAddr ? StructAddr + P->Offset : nullptr;
	if (Result && appScriptResultFits(Stack, Result, P->GetSize()))
	{
		P->CopyAllElements(Result, Temp.Data + P->Offset, nullptr);
		appNoteScriptPropertyResult(Result, P);
	}
	appFreeScriptValue(Operand, Temp.Data);
}
IMPLEMENT_NATIVE_FUNCTION(execStructMember, EX_StructMember)

namespace
{
	UBOOL CompareStructs(UObject* Self, FScriptFrame& Stack)
	{
		UStruct* Struct = Cast<UStruct>(Stack.ReadObject());
		if (!Struct)
		{
			if (!Stack.Halted) Stack.Logf(NAME_Critical, TEXT("Bad structure operand"));
			Stack.Halt();
			return 0;
		}
		FValueScratch A(Struct->PropertiesSize), B(Struct->PropertiesSize);
		FScriptOwnedValue OwnedA, OwnedB;
		UProperty* ReachedA = nullptr;
		UProperty* ReachedB = nullptr;
		GScriptOwnedResult = nullptr;
		{
			FScriptScratchScope Scope(A.Data, A.Capacity);
			GProperty = nullptr;
			Stack.Step(Self, A.Data);
			ReachedA = GProperty;
		}
		OwnedA = appTakeScriptResult(A.Data);
		{
			FScriptScratchScope Scope(B.Data, B.Capacity);
			GProperty = nullptr;
			Stack.Step(Self, B.Data);
			ReachedB = GProperty;
		}
		OwnedB = appTakeScriptResult(B.Data);
		// A structure whose members own memory is compared only between values of
		// its own kind; any other value would be read as strings and arrays.
		UBOOL Equal = 1;
		if (Struct->ConstructorLink && !Stack.Halted && (!ValueOfKind(OwnedA, ReachedA, Struct) || !ValueOfKind(OwnedB, ReachedB, Struct)))
		{
			Stack.Logf(NAME_Critical, TEXT("Structure comparison of %s with a value of another kind"), Struct->GetName());
			Stack.Halt();
		}
		if (Stack.Halted) Equal = 0;
		for (UProperty* P = Struct->PropertyLink; P && Equal; P = P->NextInLayout)
			for (INT i = 0; i < P->ElementCount && Equal; ++i)
			{
				const INT At = P->Offset + i * P->ValueSize;
				Equal = P->ValuesEqual(A.Data + At, B.Data + At);
			}
		appFreeScriptValue(OwnedA, A.Data);
		appFreeScriptValue(OwnedB, B.Data);
		return Equal;
	}
}

void execStructCmpEq(UObject* Self, FScriptFrame& Stack, void* Result)
{
	const UBOOL Equal = CompareStructs(Self, Stack);
	if (Result) *static_cast<INT*>(Result) = Equal ? 1 : 0;
}
IMPLEMENT_NATIVE_FUNCTION(execStructCmpEq, EX_StructCmpEq)

void execStructCmpNe(UObject* Self, FScriptFrame& Stack, void* Result)
{
	const UBOOL Equal = CompareStructs(Self, Stack);
	if (Result) *static_cast<INT*>(Result) = Equal ? 0 : 1;
}
IMPLEMENT_NATIVE_FUNCTION(execStructCmpNe, EX_StructCmpNe)
