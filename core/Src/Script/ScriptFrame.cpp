// The script frame: operand reading, parameter endings, bounded jumps and the
// body loop of script functions.
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "core/Base/Names.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "Object/ScriptHandleTable.h"
#include "core/Base/Strings.h"

UProperty* GProperty = nullptr;
BYTE* GPropAddr = nullptr;
UObject* GPropObject = nullptr;
DWORD GRuntimeUCFlags = 0;
FOutputDevice* GScriptMessageSink = nullptr;
INT GScriptCallDepth = 0;
void* GScriptOwnedResult = nullptr;
UProperty* GScriptOwnedProperty = nullptr;

void appNoteScriptPropertyResult(void* Result, UProperty* Property)
{
	if (Property && (Property->PropFlags & CPF_NeedCtorLink))
	{
		GScriptOwnedResult = Result;
		GScriptOwnedProperty = Property;
	}
}

FScriptScratch GScriptScratch;

UBOOL FScriptOwnedValue::IsString() const
{
	return Owned && (!Property || Cast<UStrProperty>(Property));
}

FScriptOwnedValue appTakeScriptResult(void* Scratch)
{
	FScriptOwnedValue Value;
	if (Scratch && GScriptOwnedResult == Scratch)
	{
		Value.Owned = 1;
		Value.Property = GScriptOwnedProperty;
	}
	if (GScriptOwnedResult == Scratch)
	{
		GScriptOwnedResult = nullptr;
		GScriptOwnedProperty = nullptr;
	}
	return Value;
}

void appFreeScriptValue(const FScriptOwnedValue& Value, void* Scratch)
{
	if (!Value.Owned || !Scratch) return;
	if (Value.Property)
		Value.Property->FreeValue(Scratch);
	else
		static_cast<FString*>(Scratch)->~FString();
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
	if (Left.Property)
	{
		const INT Size = Left.Property->GetSize();
		if (Size > Clear && Size <= SCRIPT_BODY_SCRATCH) Clear = Size;
	}
	appFreeScriptValue(Left, Scratch);
	GScriptOwnedResult = nullptr;
	GScriptOwnedProperty = nullptr;
	// The next statement's value is written over an empty one.
	std::memset(Scratch, 0, static_cast<SIZE_T>(Clear));
}

FScriptFrame::FScriptFrame(UStruct* InNode, UObject* InObject, BYTE* Script, INT ScriptSize, INT CodeOffset, BYTE* InLocals)
	: Node(InNode), Object(InObject), Code(nullptr), Locals(InLocals), CodeStart(Script), CodeEnd(nullptr), Halted(0)
{
	if (!Script || ScriptSize < 0) ScriptSize = 0;
	CodeEnd = Script + ScriptSize;
	if (CodeOffset < 0 || CodeOffset > ScriptSize) CodeOffset = ScriptSize;
	Code = Script + CodeOffset;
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
	static_assert(INT(END_PARMS_TOKEN) == INT(EX_EndFunctionParms) && INT(DEBUG_MARKER_TOKEN) == INT(EX_DebugMarker), "the inline ending's tokens");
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

UBOOL appRunScriptBodyStatements(FScriptFrame& Stack, void* Result)
{
	if (GScriptCallDepth >= SCRIPT_MAX_CALL_DEPTH)
	{
		Stack.Logf(NAME_Critical, TEXT("Infinite script recursion (%i calls) detected"), GScriptCallDepth);
		return 0;
	}
	++GScriptCallDepth;
	// Only the first bytes of the scratch are ever cleared: a statement's value
	// is written over an empty record, and values that own memory clear their
	// own width when released.
	alignas(16) BYTE Buffer[SCRIPT_BODY_SCRATCH];
	std::memset(Buffer, 0, SCRIPT_SCRATCH_CLEAR);
	GScriptOwnedResult = nullptr;
	{
		// The return value goes to the caller's block, under the caller's scratch.
		FScriptScratchScope Scope(Buffer, SCRIPT_BODY_SCRATCH);
		while (Stack.Code < Stack.CodeEnd && *Stack.Code != EX_Return)
		{
			Stack.Step(Stack.Object, Buffer);
			appReleaseScratchResult(Buffer);
		}
	}
	if (Stack.Code < Stack.CodeEnd)
	{
		++Stack.Code;
		Stack.Step(Stack.Object, Result);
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
