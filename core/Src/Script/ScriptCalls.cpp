// Calls of script functions: from bytecode (virtual, final and global calls
// with their parameters in the caller's code) and from native code (events
// with a parameter block), and the body runner every script function binds to.
#include "core/Script/ScriptTokens.h"
#include "core/Script/ScriptFrame.h"
#include "Script/ScriptPropertyKinds.h"
#include "Script/ScriptStream.h"
#include "Script/ScriptSkippedParms.h"
#include "Script/ScriptCallBody.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Names.h"

namespace
{
	struct FOutParm
	{
		UProperty* Property;
		BYTE* Address;
	};

	BYTE GRunScriptBodyBound = (GRunScriptBody = &appRunScriptBody, 0);
}

void appRunScriptBody(UObject* Self, FScriptFrame& Stack, void* Result)
{
	ScriptCallBody::RunBody<&appRunScriptBodyStatements>(Self, Stack, Result, appScriptAsFunction(Stack.Node));
}

FScriptPendingCall* GScriptPendingCall = nullptr;

[[gnu::noinline]] static void InvokeStepped(UObject* Self, FScriptFrame& Stack, void* Result, UFunction* F);

void appInvokeScriptFunction(UObject* Self, FScriptFrame& Stack, void* Result, UFunction* F)
{
	if (FScriptPendingCall* Pending = GScriptPendingCall)
	{
		GScriptPendingCall = nullptr;
		if (Pending->Frame == &Stack && Pending->Function == F && Stack.Code == Pending->ArgsAt)
		{
			appInvokeDecodedCall(Self, Stack, Result, F, *Pending);
			return;
		}
	}
	InvokeStepped(Self, Stack, Result, F);
}

// A call whose parameters are stepped from the caller's code.
static void InvokeStepped(UObject* Self, FScriptFrame& Stack, void* Result, UFunction* F)
{
	if (F->NativeIndex != 0)
	{
		if (F->NativeFunc) F->NativeFunc(Self, Stack, Result);
		else execBadToken(Self, Stack, Result);
		return;
	}
	UBOOL TakenOver = 0;
	if (F->FunctionFlags & FUNC_Native)
	{
		if (!Self || !Self->OfferNativeCall())
		{
			if (F->NativeFunc) F->NativeFunc(Self, Stack, Result);
			else
			{
				Stack.Logf(NAME_Critical, TEXT("Native function %s is not bound"), F->GetName());
				Stack.Halt();
			}
			return;
		}
		TakenOver = 1;
	}

	ScriptCallBody::FLocalBlock Block(F->PropertiesSize);
	FOutParm Outs[SCRIPT_MAX_OUT_PARMS];
	INT OutCount = 0;
	UField* Field = F->Children;
	while (!Stack.Halted && Stack.Code < Stack.CodeEnd && *Stack.Code != EX_EndFunctionParms)
	{
		// The next parameter; the return value is no argument.
		UProperty* Parm = nullptr;
		for (; Field; Field = Field->Next)
		{
			UProperty* P = appScriptAsProperty(Field);
			if (!P || !(P->PropFlags & CPF_Parm)) { Field = nullptr; break; }
			if (!(P->PropFlags & CPF_ReturnParm)) { Parm = P; Field = Field->Next; break; }
		}
		GPropAddr = nullptr;
		GPropObject = nullptr;
		if (!Parm || static_cast<INT>(Parm->Offset) + Parm->GetSize() > F->PropertiesSize)
		{
			// Writing the surplus argument anywhere would overrun the block.
			Stack.Logf(NAME_Critical, TEXT("Too many arguments in a call of %s"), F->GetName());
			const BYTE* Before = Stack.Code;
			Stack.Step(Stack.Object, nullptr);
			if (!Stack.Halted && Stack.Code <= Before)
			{
				// A surplus argument that jumps back would be stepped again and
				// again, each time as one too many: the call can never end.
				Stack.Logf(NAME_Critical, TEXT("The arguments of a call of %s never end"), F->GetName());
				Stack.Halt();
			}
			continue;
		}
		GProperty = nullptr;
		if (!appStepArgument(Stack, Parm, Block.Data + Parm->Offset)) break;
		if ((Parm->PropFlags & CPF_OutParm) && GPropAddr)
		{
			// The value is copied back as the parameter's: into a variable of
			// another width or kind it would overrun it or be freed as another
			// kind, so such a variable only lends its value, as a constant does.
			if (!appScriptVariableOfKind(GProperty, Parm))
			{
				Stack.Logf(NAME_ScriptWarning, TEXT("Out parameter %s of %s given a variable of another type"), Parm->GetName(), F->GetName());
				continue;
			}
			if (OutCount < SCRIPT_MAX_OUT_PARMS)
				Outs[OutCount++] = FOutParm{Parm, GPropAddr};
			else
				Stack.Logf(NAME_Critical, TEXT("More than %i out parameters in a call of %s"),
					static_cast<INT>(SCRIPT_MAX_OUT_PARMS), F->GetName());
		}
	}
	if (!Stack.Halted) Stack.FinishParms();

	if (!TakenOver && !Stack.Halted)
	{
		FScriptFrame NewStack(F, Self, 0, Block.Data);
		appRunScriptBody(Self, NewStack, Result);
	}
	for (INT i = OutCount - 1; i >= 0; --i)
		Outs[i].Property->CopyAllElements(Outs[i].Address, Block.Data + Outs[i].Property->Offset, nullptr);
	for (UProperty* P = F->ConstructorLink; P; P = P->NextToConstruct) P->FreeValue(Block.Data + P->Offset);
}

UFunction* appFindScriptFunction(UObject* Self, FName Name, UBOOL Global)
{
	if (!GIsScriptable || !Self) return nullptr;
	UField* Found = Self->FindObjectField(Name, Global);
	return Found ? Cast<UFunction>(Found) : nullptr;
}

void appCallScriptEvent(UObject* Self, UFunction* F, void* Parms)
{
	if (!GIsScriptable || !Self || !F) return;
	if (ScriptCallBody::ProbeDisabled(Self, F->GetFName())) return;
	if (Self->IsPendingDelete()) return;
	if (F->NativeIndex != 0) return;
	if ((F->FunctionFlags & FUNC_Native) && Self->OfferNativeCall()) return;
	ScriptCallBody::FLocalBlock Block(F->PropertiesSize);
	const INT ParmsSize = F->ParmsSize <= F->PropertiesSize ? F->ParmsSize : F->PropertiesSize;
	if (Parms && ParmsSize > 0) std::memcpy(Block.Data, Parms, static_cast<SIZE_T>(ParmsSize));
	FScriptFrame Stack(F, Self, 0, Block.Data);
	void* Result = F->ReturnValueOffset != 0xFFFF && F->ReturnValueOffset < F->PropertiesSize
		? Block.Data + F->ReturnValueOffset : nullptr;
	if (F->NativeFunc) F->NativeFunc(Self, Stack, Result);
	else appRunScriptBody(Self, Stack, Result);
	if (Parms && ParmsSize > 0) std::memcpy(Parms, Block.Data, static_cast<SIZE_T>(ParmsSize));
	for (UProperty* P = F->ConstructorLink; P; P = P->NextToConstruct)
		if (P->Offset >= ParmsSize) P->FreeValue(Block.Data + P->Offset);
}

UBOOL appSendScriptEvent(UObject* Self, FName EventName, void* Parms)
{
	UFunction* F = Self ? Self->FindFunction(EventName, 0) : nullptr;
	if (!F) return 0;
	Self->CallScriptEvent(F, Parms);
	return 1;
}

// The object's script entry points.
void UObject::InvokeScriptFunction(FScriptFrame& Stack, void* Result, UFunction* Function)
{
	appInvokeScriptFunction(this, Stack, Result, Function);
}
void UObject::CallScriptEvent(UFunction* Function, void* Parms)
{
	appCallScriptEvent(this, Function, Parms);
}
UFunction* UObject::FindFunction(FName Name, UBOOL Global)
{
	return appFindScriptFunction(this, Name, Global);
}

void appSkipScriptParms(FScriptFrame& Stack)
{
	INT Parms = 0;
	while (!Stack.Halted && Stack.Code && Stack.Code < Stack.CodeEnd && *Stack.Code != EX_EndFunctionParms)
	{
		if (++Parms > SCRIPT_MAX_SKIPPED_PARMS)
		{
			Stack.Logf(NAME_Critical, TEXT("Too many parameters at offset %i"), static_cast<INT>(Stack.Code - Stack.CodeStart));
			Stack.Halt();
			return;
		}
		Stack.Step(Stack.Object, nullptr);
	}
	if (!Stack.Halted) Stack.FinishParms();
}

namespace
{
	// A name that this object's class does not know: the call cannot run, but
	// its arguments are consumed so the statement sequence stays in step.
	void SkipUnknownCall(FScriptFrame& Stack, void* Result, FName Name)
	{
		Stack.Logf(TEXT("Unknown function %s"), *Name);
		appSkipScriptParms(Stack);
		// The result's width is unknown; the widest built-in value is cleared.
		if (Result) std::memset(Result, 0, static_cast<SIZE_T>(appScriptResultRoom(Result, SCRIPT_SCRATCH_CLEAR)));
	}

	void CallByName(UObject* Self, FScriptFrame& Stack, void* Result, UBOOL Global)
	{
		const FName Name = Stack.ReadName();
		if (Stack.Halted) return;
		UFunction* F = Self ? Self->FindFunction(Name, Global) : nullptr;
		if (F)
			Self->InvokeScriptFunction(Stack, Result, F);
		else
			SkipUnknownCall(Stack, Result, Name);
	}
}

void execVirtualFunction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	CallByName(Self, Stack, Result, 0);
}
IMPLEMENT_NATIVE_FUNCTION(execVirtualFunction, EX_VirtualFunction)

void execGlobalFunction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	CallByName(Self, Stack, Result, 1);
}
IMPLEMENT_NATIVE_FUNCTION(execGlobalFunction, EX_GlobalFunction)

void execFinalFunction(UObject* Self, FScriptFrame& Stack, void* Result)
{
	UObject* Object = Stack.ReadObject();
	if (Stack.Halted) return;
	UFunction* F = appScriptAsFunction(Object);
	if (F && Self)
		Self->InvokeScriptFunction(Stack, Result, F);
	else if (F)
		appInvokeScriptFunction(Self, Stack, Result, F);
	else
		SkipUnknownCall(Stack, Result, FName(NAME_None));
}
IMPLEMENT_NATIVE_FUNCTION(execFinalFunction, EX_FinalFunction)
