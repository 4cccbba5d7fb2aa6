// Console commands run as script functions: the first word names the
// function, the rest of the command gives its parameters in their text forms.
#include "core/Package/UnExporter.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Script/ScriptFrame.h"
#include "core/System/Localization.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/Parse.h"

#include <cstring>

namespace
{
// The longest command word that can name a function.
constexpr INT MaxCommandWord = 100;

// A zeroed parameter block: inline when small, else of its own.
struct FParmBlock
{
	alignas(16) BYTE Inline[256];
	BYTE* Data;
	explicit FParmBlock(INT Size)
	{
		Size = (Size + 15) & ~15;
		Data = Size <= static_cast<INT>(sizeof(Inline)) ? Inline
			: static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(Size), TEXT("ExecParms")));
		if (Size > 0) std::memset(Data, 0, static_cast<SIZE_T>(Size));
	}
	~FParmBlock()
	{
		if (Data != Inline) appFree(Data);
	}
	FParmBlock(const FParmBlock&) = delete;
	FParmBlock& operator=(const FParmBlock&) = delete;
};

// The next parameter of a function's parameter list (the return value is
// none), or none at the end of the list.
UProperty* NextParm(UField*& Field, UBOOL AllowReturn)
{
	for (; Field; Field = Field->Next)
	{
		UProperty* P = Cast<UProperty>(Field);
		if (!P || !(P->PropFlags & CPF_Parm)) break;
		if (AllowReturn || !(P->PropFlags & CPF_ReturnParm))
		{
			Field = Field->Next;
			return P;
		}
	}
	Field = nullptr;
	return nullptr;
}

// Where one blank-separated argument ends: blanks inside quotes or
// parentheses belong to it. Each value import then sees only its own
// argument, so that a kind that reads to the end of its text (a float reads
// up to a comma or parenthesis) cannot swallow the parameters after it.
const TCHAR* ArgumentEnd(const TCHAR* P)
{
	INT Depth = 0;
	TCHAR Quote = 0;
	for (; *P; ++P)
	{
		const TCHAR C = *P;
		if (Quote)
		{
			if (C == '\\' && Quote == '"' && P[1]) ++P;
			else if (C == Quote) Quote = 0;
		}
		else if (C == '"' || C == '\'') Quote = C;
		else if (C == '(') ++Depth;
		else if (C == ')') { if (Depth > 0) --Depth; }
		else if (Depth == 0 && (C == ' ' || C == '\t' || C == '\r' || C == '\n')) break;
	}
	return P;
}

// Reads one parameter's value from Cursor into Value; false when there is no
// text for it or its import fails. A string takes the whole rest of the command.
UBOOL ImportParm(UProperty* Parm, const TCHAR*& Cursor, BYTE* Value)
{
	appParseNext(&Cursor);
	if (!*Cursor) return 0;
	if (Parm->IsA(UStrProperty::StaticClass()))
	{
		if (!Parm->ImportText(Cursor, Value, PPF_Localized)) return 0;
		Cursor += appStrlen(Cursor);
		return 1;
	}
	const TCHAR* End = ArgumentEnd(Cursor);
	const FString Argument(static_cast<INT>(End - Cursor), Cursor);
	const TCHAR* Start = *Argument;
	const TCHAR* After = Parm->ImportText(Start, Value, PPF_Localized);
	// An import that takes nothing of a non-empty argument did not read it.
	if (!After || After == Start) return 0;
	Cursor += After - Start;
	return 1;
}
}

UBOOL appExecAsScriptFunction(UObject* Object, const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor)
{
	if (!GIsScriptable || !Object || !Cmd) return 0;

	// The command word; a longer word than a function name can have names none.
	TCHAR Word[MaxCommandWord + 2];
	const TCHAR* Cursor = Cmd;
	if (!appParseToken(&Cursor, Word, ARRAY_COUNT(Word), 1)) return 0;
	if (appStrlen(Word) > MaxCommandWord) return 0;
	const FName Name(Word, NameFindOnly);
	if (Name == FName(NAME_None)) return 0;

	// Through the object's entry points, so that a class can take them over.
	UFunction* Function = Object->FindFunction(Name, 0);
	if (!Function || !(Function->FunctionFlags & FUNC_ConsoleExec)) return 0;

	const INT BlockSize = Function->ParmsSize;
	FParmBlock Block(BlockSize);

	// Every parameter must lie inside the block, since functions come from package files.
	UBOOL Fits = 1;
	UField* Field = Function->Children;
	while (UProperty* P = NextParm(Field, 1))
		if (static_cast<INT>(P->Offset) + P->GetSize() > BlockSize) Fits = 0;
	if (!Fits)
	{
		Ar.Logf(NAME_Warning, TEXT("Function %s has parameters outside its parameter block"), Function->GetName());
		return 1;
	}

	UBOOL Call = 1;
	UBOOL First = 1;
	Field = Function->Children;
	while (UProperty* Parm = NextParm(Field, 0))
	{
		BYTE* Value = Block.Data + Parm->Offset;
		if (First && Executor)
		{
			UObjectProperty* ObjParm = Cast<UObjectProperty>(Parm);
			if (ObjParm && (!ObjParm->ObjectClass || Executor->IsA(ObjParm->ObjectClass)))
			{
				std::memcpy(Value, &Executor, sizeof(Executor));
				First = 0;
				continue;
			}
		}
		First = 0;
		if (ImportParm(Parm, Cursor, Value)) continue;
		if (!(Parm->PropFlags & CPF_OptionalParm))
		{
			Ar.Logf(LocalizeError(TEXT("BadProperty")), *Name, Parm->GetName());
			Call = 0;
		}
		break;
	}

	if (Call) Object->CallScriptEvent(Function, Block.Data);

	Field = Function->Children;
	while (UProperty* P = NextParm(Field, 1)) P->FreeValue(Block.Data + P->Offset);
	return 1;
}

UBOOL UObject::ExecAsScriptFunction(const TCHAR* Cmd, FOutputDevice& Ar, UObject* Executor)
{
	return appExecAsScriptFunction(this, Cmd, Ar, Executor);
}
