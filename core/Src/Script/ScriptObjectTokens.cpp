// The tokens that make objects and test their classes: new, the cast of a
// class to a subclass and the cast of an object to a subclass.
#include "core/Script/ScriptTokens.h"
#include "core/Script/ScriptFrame.h"
#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/Strings.h"
#include "core/Base/Names.h"

namespace
{
	// The flags that script may give a new object; the rest belong to the
	// object system's own bookkeeping.
	constexpr DWORD SCRIPT_NEW_ALLOWED_FLAGS = 0x00784085;

	UClass* ReadClassOperand(FScriptFrame& Stack)
	{
		UObject* Object = Stack.ReadObject();
		return Object ? Cast<UClass>(Object) : nullptr;
	}
}

void execNew(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// A class default object is not in the object table and cannot own objects.
	UObject* Outer = Self && Self->GetIndex() != INDEX_NONE ? Self : nullptr;
	appStepOperand(Stack, Stack.Object, Outer);
	FString Name;
	appStepOperand(Stack, Stack.Object, Name);
	INT Flags = 0;
	appStepOperand(Stack, Stack.Object, Flags);
	UObject* ClassObject = nullptr;
	appStepOperand(Stack, Stack.Object, ClassObject);
	if (Result) *static_cast<UObject**>(Result) = nullptr;
	if (Stack.Halted) return;

	const DWORD Requested = static_cast<DWORD>(Flags);
	if (Requested & ~SCRIPT_NEW_ALLOWED_FLAGS)
		Stack.Logf(TEXT("new: Flags %08X not allowed"), Requested & ~SCRIPT_NEW_ALLOWED_FLAGS);
	if (!Outer) Outer = GTransientPackage;
	UClass* Class = ClassObject ? Cast<UClass>(ClassObject) : nullptr;
	const FName ObjectName = Name.Len() ? FName(*Name, NameAdd) : FName(NAME_None);
	// The object system reports a missing or unusable class through the frame.
	UObject* Object = UObject::ConstructObject(Class, Outer, ObjectName, Requested & SCRIPT_NEW_ALLOWED_FLAGS, nullptr, &Stack);
	if (Result) *static_cast<UObject**>(Result) = Object;
}
IMPLEMENT_NATIVE_FUNCTION(execNew, EX_New)

void execMetaCast(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	UClass* Target = ReadClassOperand(Stack);
	UObject* Operand = nullptr;
	appStepOperand(Stack, Stack.Object, Operand);
	UClass* Class = Operand ? Cast<UClass>(Operand) : nullptr;
	UObject* Value = Class && Target && Class->IsChildOf(Target) ? Class : nullptr;
	if (Result) *static_cast<UObject**>(Result) = Value;
}
IMPLEMENT_NATIVE_FUNCTION(execMetaCast, EX_MetaCast)

void execDynamicCast(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	UObject* TargetObject = Stack.ReadObject();
	UClass* Target = TargetObject ? Cast<UClass>(TargetObject) : nullptr;
	UObject* Operand = nullptr;
	appStepOperand(Stack, Stack.Object, Operand);
	// No target class leaves the object as it is.
	UObject* Value = Operand && (!Target || Operand->IsA(Target)) ? Operand : nullptr;
	if (Result) *static_cast<UObject**>(Result) = Value;
}
IMPLEMENT_NATIVE_FUNCTION(execDynamicCast, EX_DynamicCast)
