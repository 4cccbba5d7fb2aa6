// Script functions and constants of the reflected type tree.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/Strings.h"
#include "core/Object/NativeRegistry.h"

enum EFunctionFlags : DWORD
{
	// A function that does not run again while it runs on the same object.
	FUNC_Singular = 0x00000020,
	FUNC_Native = 0x00000400,
};


// A function: its parameter block layout, native binding and bytecode.
class UFunction : public UStruct
{
	DECLARE_BASE_CLASS(UFunction, UStruct, 0, Core)
	DECLARE_WITHIN(UState)

	DWORD FunctionFlags = 0;
	_WORD NativeIndex = 0;
	BYTE OperatorPrecedence = 0;
	BYTE ParmCount = 0;
	_WORD ParmsSize = 0;
	_WORD ReturnValueOffset = 0xFFFF;
	// What the function runs: the bound native, or the script-body runner.
	FNativeHandler NativeFunc = nullptr;

	explicit UFunction(EInternal X);
	~UFunction() override;

	void Serialize(FArchive& Ar) override;
	void Bind() override;
	// ParmCount, ParmsSize and ReturnValueOffset (0xFFFF: none) from the
	// leading run of parameter properties, once they are laid out.
	void CountParms();
	// A parameter list never shares a word between bools.
	UBOOL PacksBools() override { return 0; }
	UStruct* GetParentStruct() const override { return nullptr; }
	UFunction* GetSuperFunction() const { return static_cast<UFunction*>(SuperField); }
};

// A named constant: its value as text.
class UConst : public UField
{
	DECLARE_BASE_CLASS(UConst, UField, 0, Core)
	DECLARE_WITHIN(UStruct)

	FString Value;

	explicit UConst(EInternal X) : UField(X) {}
	~UConst() override;
	void Serialize(FArchive& Ar) override;
};

// The symbol look-up used by binding ("autoclass..." gives a UClass*,
// "int...exec..." an FNativeHandler*); the native symbol tables install it.
extern void* (*GFindNativeSymbol)(const TCHAR* Symbol);
// The script-body runner every non-native function binds to; set by the interpreter.
extern FNativeHandler GRunScriptBody;

// Object references inside in-memory bytecode are 32-bit handles into this
// table, so that every code offset stays as counted in files. Handle 0 is none.
// Making the first handle installs the table as GScriptObjectFromHandle.
DWORD appObjectToScriptHandle(UObject* Object);
UObject* appScriptHandleToObject(DWORD Handle);
// Turns the 4-byte object operand of in-memory bytecode into the object; the
// handle table installs itself here. Without one every operand is none.
extern UObject* (*GScriptObjectFromHandle)(DWORD Handle);
