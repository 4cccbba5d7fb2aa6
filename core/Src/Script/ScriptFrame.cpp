// The script frame: operand reading, parameter endings, bounded jumps and the
// body loop of script functions.
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "Script/ScriptStream.h"
#include "core/Base/Names.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "Object/ScriptHandleTable.h"
#include "core/Base/Strings.h"
#include "core/Object/UnObjectTable.h"

#include <unordered_set>

UProperty* GProperty = nullptr;
BYTE* GPropAddr = nullptr;
UObject* GPropObject = nullptr;
DWORD GRuntimeUCFlags = 0;
FOutputDevice* GScriptMessageSink = nullptr;
INT GScriptCallDepth = 0;
void* GScriptOwnedResult = nullptr;
UProperty* GScriptOwnedProperty = nullptr;
UBOOL GScriptOwnedElement = 0;

void appNoteScriptPropertyResult(void* Result, UProperty* Property)
{
	if (Property && (Property->PropFlags & CPF_NeedCtorLink))
	{
		GScriptOwnedResult = Result;
		GScriptOwnedProperty = Property;
		GScriptOwnedElement = 0;
	}
}

void appNoteScriptElementResult(void* Result, UProperty* Property)
{
	if (Property && (Property->PropFlags & CPF_NeedCtorLink))
	{
		GScriptOwnedResult = Result;
		GScriptOwnedProperty = Property;
		GScriptOwnedElement = 1;
	}
}

FScriptScratch GScriptScratch;

UBOOL FScriptOwnedValue::IsString() const
{
	return Owned && (!Property || Cast<UStrProperty>(Property));
}

INT FScriptOwnedValue::Size() const
{
	if (!Owned) return 0;
	if (!Property) return static_cast<INT>(sizeof(FString));
	return Element ? static_cast<INT>(Property->ValueSize) : Property->GetSize();
}

FScriptOwnedValue appTakeScriptResult(void* Scratch)
{
	FScriptOwnedValue Value;
	if (Scratch && GScriptOwnedResult == Scratch)
	{
		Value.Owned = 1;
		Value.Property = GScriptOwnedProperty;
		Value.Element = GScriptOwnedProperty && GScriptOwnedElement && GScriptOwnedProperty->ElementCount > 1;
	}
	if (GScriptOwnedResult == Scratch)
	{
		GScriptOwnedResult = nullptr;
		GScriptOwnedProperty = nullptr;
		GScriptOwnedElement = 0;
	}
	return Value;
}

void appFreeScriptValue(const FScriptOwnedValue& Value, void* Scratch)
{
	if (!Value.Owned || !Scratch) return;
	if (!Value.Property)
		static_cast<FString*>(Scratch)->~FString();
	else if (!Value.Element)
		Value.Property->FreeValue(Scratch);
	else
	{
		// A property frees all of its elements: the one element is freed as
		// the first of an otherwise empty array, since the bytes after it in
		// the scratch belong to nothing.
		const INT Whole = Value.Property->GetSize();
		alignas(16) BYTE Inline[SCRIPT_BODY_SCRATCH];
		BYTE* Array = Whole <= SCRIPT_BODY_SCRATCH ? Inline : static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(Whole), TEXT("ScriptElement")));
		std::memset(Array, 0, static_cast<SIZE_T>(Whole));
		std::memcpy(Array, Scratch, Value.Property->ValueSize);
		Value.Property->FreeValue(Array);
		if (Array != Inline) appFree(Array);
	}
}

namespace
{
	// Whether values of the two properties are of one kind, element for
	// element: so that one may be freed and copied as the other.
	UBOOL SameValueKind(const UProperty* A, const UProperty* B)
	{
		if (A == B) return 1;
		if (!A || !B || A->GetClass() != B->GetClass() || A->ValueSize != B->ValueSize) return 0;
		UProperty* MA = const_cast<UProperty*>(A);
		UProperty* MB = const_cast<UProperty*>(B);
		if (UStructProperty* SA = Cast<UStructProperty>(MA)) return SA->Struct == static_cast<UStructProperty*>(MB)->Struct;
		if (UArrayProperty* AA = Cast<UArrayProperty>(MA)) return SameValueKind(AA->ElementProperty, static_cast<UArrayProperty*>(MB)->ElementProperty);
		if (UFixedArrayProperty* FA = Cast<UFixedArrayProperty>(MA))
		{
			UFixedArrayProperty* FB = static_cast<UFixedArrayProperty*>(MB);
			return FA->Count == FB->Count && SameValueKind(FA->ElementProperty, FB->ElementProperty);
		}
		return 1;
	}

	UBOOL OwnsMemory(const UProperty* P) { return (P->PropFlags & CPF_NeedCtorLink) != 0; }
}

UBOOL appScriptVariableOfKind(const UProperty* Variable, const UProperty* Parm)
{
	if (!Variable || !Parm) return 0;
	if (!OwnsMemory(Parm)) return Variable->ValueSize == Parm->ValueSize && !OwnsMemory(Variable);
	return SameValueKind(Variable, Parm);
}

namespace
{
	// Steps a value for a home of property Kind into Scratch (Room zeroed
	// bytes, at least the home's width) and takes it when it is a value of the
	// home's width, and for a kind that owns memory of the home's own kind.
	// Anything else is freed, the scratch zeroed and the frame halted.
	UBOOL StepValueOfKind(FScriptFrame& Stack, UProperty* Kind, BYTE* Scratch, INT Room)
	{
		GScriptOwnedResult = nullptr;
		{
			FScriptScratchScope Scope(Scratch, Room);
			Stack.Step(Stack.Object, Scratch);
		}
		return appTakeValueOfKind(Stack, Kind, Scratch, Room);
	}
}

UBOOL appTakeValueOfKind(FScriptFrame& Stack, UProperty* Kind, BYTE* Scratch, INT Room)
{
	const INT Size = Kind->GetSize();
	const FScriptOwnedValue Owned = appTakeScriptResult(Scratch);
	UBOOL Fits = !appScriptAnyByteSet(Scratch, Size, Room);
	if (!OwnsMemory(Kind))
		Fits = Fits && !Owned.Owned;
	else if (Owned.Owned)
		Fits = Fits && (Cast<UStrProperty>(Kind) ? Owned.IsString() : Owned.Property && SameValueKind(Owned.Property, Kind));
	else
	{
		// Nothing that owns memory was written: only an empty value is one of this kind.
		for (INT i = 0; i < Size && Fits; ++i) Fits = !Scratch[i];
	}
	if (Fits) return 1;
	appFreeScriptValue(Owned, Scratch);
	std::memset(Scratch, 0, static_cast<SIZE_T>(Room));
	if (!Stack.Halted) Stack.Logf(NAME_Critical, TEXT("A value of another type for %s"), Kind->GetName());
	Stack.Halt();
	return 0;
}

UBOOL appStepArgument(FScriptFrame& Stack, UProperty* Parm, BYTE* Dest)
{
	const INT Size = Parm->GetSize();
	if (Size == 4 && !OwnsMemory(Parm) && appStepPlainWordOperand(Stack, Stack.Object, Dest)) return 1;
	// A parameter wider than every built-in value record takes its value in
	// place: constants are never wider than those records, and every other
	// writer checks its width against the scratch.
	if (Size > SCRIPT_SCRATCH_CLEAR) return StepValueOfKind(Stack, Parm, Dest, Size);
	alignas(16) BYTE Scratch[SCRIPT_SCRATCH_CLEAR];
	std::memset(Scratch, 0, sizeof(Scratch));
	if (!StepValueOfKind(Stack, Parm, Scratch, SCRIPT_SCRATCH_CLEAR)) return 0;
	// The value's memory now belongs to the callee's block.
	std::memcpy(Dest, Scratch, static_cast<SIZE_T>(Size));
	return 1;
}

UBOOL appStepAssignedValue(FScriptFrame& Stack, UProperty* Target, BYTE* Addr)
{
	const INT Size = Target->GetSize();
	if (Size == 4 && !OwnsMemory(Target) && appStepPlainWordOperand(Stack, Stack.Object, Addr)) return 1;
	alignas(16) BYTE Scratch[SCRIPT_SCRATCH_CLEAR];
	std::memset(Scratch, 0, sizeof(Scratch));
	if (!StepValueOfKind(Stack, Target, Scratch, SCRIPT_SCRATCH_CLEAR)) return 0;
	// The value may have been computed from the old one, which goes only now.
	if (OwnsMemory(Target)) Target->FreeValue(Addr);
	std::memcpy(Addr, Scratch, static_cast<SIZE_T>(Size));
	return 1;
}

UBOOL appScriptResultRefused(FScriptFrame& Stack, INT Size, INT Room)
{
	if (!Stack.Halted) Stack.Logf(NAME_Critical, TEXT("A value of %i bytes does not fit its scratch of %i bytes"), Size, Room);
	Stack.Halt();
	return 0;
}

void appScriptOperandRefused(FScriptFrame& Stack, INT Size)
{
	if (!Stack.Halted) Stack.Logf(NAME_Critical, TEXT("An operand of another type where %i bytes were expected"), Size);
	Stack.Halt();
}

namespace
{
	// The objects of the object table and the classes' defaults, as last
	// gathered. A removal forgets them all, since a new object may be made
	// where a gone one was; a pointer not among them gathers them all again
	// (it may be an object made since, or defaults that moved), so one pass
	// finds every object made since, where a search a pointer would pay a pass
	// for each.
	struct FLiveObjects
	{
		std::unordered_set<const void*> Found;
		DWORD Removals = 0;
	};

	void GatherLiveObjects(FLiveObjects& Live)
	{
		Live.Found.clear();
		Live.Removals = GObjectTableRemovals;
		const INT Count = GObjectTable.Num();
		Live.Found.reserve(static_cast<size_t>(Count) + static_cast<size_t>(Count) / 4);
		for (INT i = 0; i < Count; ++i)
			if (UObject* Each = GObjectTable(i))
			{
				Live.Found.insert(Each);
				if (UClass* Class = Cast<UClass>(Each))
					if (const void* Defaults = Class->GetDefaultObject()) Live.Found.insert(Defaults);
			}
	}

	UBOOL IsLiveObject(const void* Object)
	{
		static FLiveObjects Live;
		if (Live.Removals == GObjectTableRemovals && Live.Found.count(Object)) return 1;
		GatherLiveObjects(Live);
		return Live.Found.count(Object) != 0;
	}
}

UBOOL appScriptObjectOperandLive(FScriptFrame& Stack, const void* Object)
{
	if (IsLiveObject(Object)) return 1;
	if (!Stack.Halted) Stack.Logf(NAME_Critical, TEXT("An operand that is no object where an object was expected"));
	Stack.Halt();
	return 0;
}

UBOOL appScriptReferenceFits(FScriptFrame& Stack, INT Size)
{
	// Every variable of the machine names its property; the value's own width
	// was checked when it was stepped.
	if (!GPropAddr || !GProperty || static_cast<INT>(GProperty->ValueSize) == Size) return 1;
	if (!Stack.Halted) Stack.Logf(NAME_Critical, TEXT("A variable of %i bytes where one of %i bytes was expected"), static_cast<INT>(GProperty->ValueSize), Size);
	Stack.Halt();
	return 0;
}

INT appScriptResultRoom(const void* Result, INT Size)
{
	const BYTE* At = static_cast<const BYTE*>(Result);
	const BYTE* Start = GScriptScratch.Data;
	if (!At || !Start || At < Start || At >= Start + GScriptScratch.Size) return Size;
	const INT Room = GScriptScratch.Size - static_cast<INT>(At - Start);
	return Size < Room ? Size : Room;
}

void appReleaseOwnedScratchResult(BYTE* Scratch)
{
	INT Clear = SCRIPT_SCRATCH_CLEAR;
	const FScriptOwnedValue Left = appTakeScriptResult(Scratch);
	const INT Size = Left.Size();
	if (Size > Clear && Size <= SCRIPT_BODY_SCRATCH) Clear = Size;
	appFreeScriptValue(Left, Scratch);
	GScriptOwnedResult = nullptr;
	GScriptOwnedProperty = nullptr;
	// The next statement's value is written over an empty one.
	std::memset(Scratch, 0, static_cast<SIZE_T>(Clear));
}

FScriptFrame::FScriptFrame(UStruct* InNode, UObject* InObject, BYTE* Script, INT ScriptSize, INT CodeOffset, BYTE* InLocals)
	: Node(InNode), Object(InObject), Code(nullptr), Locals(InLocals), CodeStart(Script), CodeEnd(nullptr), Halted(0), Resolved(nullptr)
{
	if (!Script || ScriptSize < 0) ScriptSize = 0;
	CodeEnd = Script + ScriptSize;
	if (CodeOffset < 0 || CodeOffset > ScriptSize) CodeOffset = ScriptSize;
	Code = Script + CodeOffset;
	if (InNode && ScriptSize > 0 && Script == InNode->Script.GetData() && ScriptSize <= InNode->Script.Num())
		Resolved = InNode->ResolvedOperandsFor(ScriptSize);
}

FScriptFrame::FScriptFrame(UStruct* InNode, UObject* InObject, INT CodeOffset, BYTE* InLocals)
	: FScriptFrame(InNode, InObject,
		  InNode && InNode->Script.Num() ? static_cast<BYTE*>(InNode->Script.GetData()) : nullptr,
		  InNode ? InNode->Script.Num() : 0, CodeOffset, InLocals)
{
}

void FScriptFrame::Serialize(const TCHAR* Text, EName Event)
{
	if (GScriptMessageSink) GScriptMessageSink->Serialize(Text, Event);
}

void FScriptFrame::RanOffEnd()
{
	// One report per frame: after a halt every further read lands here silently.
	if (!Halted) Logf(NAME_Critical, TEXT("Bytecode overrun at offset %i"), static_cast<INT>(Code - CodeStart));
	Halt();
}

void FScriptFrame::StepRefused()
{
	if (Code < CodeEnd)
	{
		if (!Halted) Logf(NAME_Critical, TEXT("Expressions nested deeper than %i"), static_cast<INT>(SCRIPT_MAX_NESTING));
		Halt();
	}
	else
		RanOffEnd();
}

FName FScriptFrame::ReadName()
{
	const INT Index = ReadInt();
	if (Index < 0 || Index >= GNames.Num() || !GNames(Index))
	{
		Logf(NAME_Critical, TEXT("Bad name index %i in bytecode"), Index);
		return FName(NAME_None);
	}
	return FName(static_cast<EName>(Index));
}

UObject* FScriptFrame::ReadObject()
{
	return appScriptOperandObject(static_cast<DWORD>(ReadInt()));
}

INT FScriptFrame::ReadText8(TCHAR* Out, INT OutCount)
{
	INT Length = 0;
	for (;;)
	{
		if (Code >= CodeEnd)
		{
			RanOffEnd();
			break;
		}
		const BYTE Ch = *Code++;
		if (!Ch) break;
		if (Out && Length < OutCount - 1) Out[Length] = static_cast<TCHAR>(Ch);
		++Length;
	}
	if (Out && OutCount > 0) Out[Length < OutCount - 1 ? Length : OutCount - 1] = 0;
	return Length;
}

INT FScriptFrame::ReadText16(TCHAR* Out, INT OutCount)
{
	INT Length = 0;
	for (;;)
	{
		if (CodeEnd - Code < 2)
		{
			RanOffEnd();
			break;
		}
		_WORD Ch;
		std::memcpy(&Ch, Code, 2);
		Code += 2;
		if (!Ch) break;
		if (Out && Length < OutCount - 1) Out[Length] = static_cast<TCHAR>(Ch);
		++Length;
	}
	if (Out && OutCount > 0) Out[Length < OutCount - 1 ? Length : OutCount - 1] = 0;
	return Length;
}

void FScriptFrame::FinishParmsChecked()
{
	static_assert(INT(END_PARMS_TOKEN) == INT(EX_EndFunctionParms) && INT(DEBUG_MARKER_TOKEN) == INT(EX_DebugMarker) && INT(NOTHING_TOKEN) == INT(EX_Nothing),
		"the inline ending's tokens");
	if (Code >= CodeEnd)
	{
		RanOffEnd();
		return;
	}
	// A missing end means the call holds more arguments than the native reads:
	// running on would take the surplus for tokens.
	if (*Code != EX_EndFunctionParms)
	{
		Logf(NAME_Critical, TEXT("Too many parameters at offset %i"), static_cast<INT>(Code - CodeStart));
		Halt();
		return;
	}
	++Code;
	if (Code < CodeEnd && *Code == EX_DebugMarker)
	{
		++Code;
		execDebugMarker(Object, *this, nullptr);
	}
}

void FScriptFrame::JumpTo(INT Offset)
{
	if (Offset < 0 || Offset >= CodeEnd - CodeStart)
	{
		if (!Halted) Logf(NAME_Critical, TEXT("Jump to %i outside the script (%i bytes)"), Offset, static_cast<INT>(CodeEnd - CodeStart));
		Halt();
		return;
	}
	Code = CodeStart + Offset;
}

void FScriptFrame::Skip(INT Count)
{
	if (Count < 0 || Count > CodeEnd - Code)
	{
		if (!Halted) Logf(NAME_Critical, TEXT("Skip of %i bytes leaves the script"), Count);
		Halt();
		return;
	}
	Code += Count;
}

namespace
{
	// The statements of a body up to its return token, each into the body's
	// own scratch; kept out of line so that a body without statements never
	// sets up the scratch.
	[[gnu::noinline]] void RunStatementsToReturn(FScriptFrame& Stack, FScriptStream* Stream)
	{
		// Only the first bytes of the scratch are ever cleared: a statement's
		// value is written over an empty record, and values that own memory
		// clear their own width when released.
		alignas(16) BYTE Buffer[SCRIPT_BODY_SCRATCH];
		std::memset(Buffer, 0, SCRIPT_SCRATCH_CLEAR);
		// The return value goes to the caller's block, under the caller's scratch.
		FScriptScratchScope Scope(Buffer, SCRIPT_BODY_SCRATCH);
		while (Stack.Code < Stack.CodeEnd && *Stack.Code != EX_Return)
		{
			// A decoded statement writes nothing into the scratch, which stays empty.
			if (Stream && appRunDecodedStatements(*Stream, Stack, Buffer)) continue;
			Stack.Step(Stack.Object, Buffer);
			appReleaseScratchResult(Buffer);
			// The handlers may have changed anything a decoded statement relies on.
			++GScriptTrust;
		}
	}
}

UBOOL appRunScriptBodyStatements(FScriptFrame& Stack, void* Result)
{
	// Whatever ran before this body may have changed what decoded statements rely on.
	++GScriptTrust;
	return appRunTrustedBodyStatements(Stack, Result);
}

UBOOL appRunTrustedBodyOutOfLine(FScriptFrame& Stack, void* Result)
{
	if (GScriptCallDepth >= SCRIPT_MAX_CALL_DEPTH)
	{
		Stack.Logf(NAME_Critical, TEXT("Infinite script recursion (%i calls) detected"), GScriptCallDepth);
		return 0;
	}
	++GScriptCallDepth;
	// A body that is only its return expression (a getter, "return A + B")
	// wants no statement scratch at all.
	GScriptOwnedResult = nullptr;
	FScriptStream* Stream = appScriptStreamOf(Stack);
	if (Stack.Code >= Stack.CodeEnd || *Stack.Code != EX_Return) RunStatementsToReturn(Stack, Stream);
	if (Stack.Code < Stack.CodeEnd)
	{
		if (!Stream || !appRunDecodedReturn(*Stream, Stack, Result))
		{
			++Stack.Code;
			Stack.Step(Stack.Object, Result);
			++GScriptTrust;
		}
		if (Stack.Code < Stack.CodeEnd && *Stack.Code == EX_DebugMarker)
		{
			++Stack.Code;
			execDebugMarker(Stack.Object, Stack, nullptr);
		}
	}
	else if (!Stack.Halted)
	{
		// A body without its return token: the same fault as any overrun.
		Stack.Step(Stack.Object, nullptr);
	}
	--GScriptCallDepth;
	return !Stack.Halted;
}

void appRunScriptStatements(UObject* Self, FScriptFrame& Stack, void* Result, INT ResultSize)
{
	(void)Self;
	if (appRunScriptBodyStatements(Stack, Result)) return;
	// A body that did not run, or faulted, leaves nothing sensible in Result.
	ResultSize = appScriptResultRoom(Result, ResultSize);
	if (Result && ResultSize > 0) std::memset(Result, 0, static_cast<SIZE_T>(ResultSize));
}

void appStepStateStatement(UObject* Self, FScriptFrame& Stack)
{
	// As wide as a body's scratch: a statement may be a call whose return
	// value is wider than the state scratch.
	alignas(16) BYTE Buffer[SCRIPT_BODY_SCRATCH];
	std::memset(Buffer, 0, SCRIPT_SCRATCH_CLEAR);
	GScriptOwnedResult = nullptr;
	{
		FScriptScratchScope Scope(Buffer, SCRIPT_BODY_SCRATCH);
		Stack.Step(Self, Buffer);
	}
	appReleaseScratchResult(Buffer);
}
