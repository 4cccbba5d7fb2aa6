// The core's script natives on objects, names and classes: comparisons, class
// tests, conversions, the log functions, configuration and the natives that
// find objects, enumeration names, property texts and localised texts by name.
#include "Script/CoreNativeForms.h"
#include "core/Script/ScriptTokens.h"
#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/Names.h"
#include "core/Base/Strings.h"
#include "core/Base/CharFunctions.h"
#include "core/System/Localization.h"
#include "Object/PropertyInternal.h"


namespace
{
	// Object operands are none or objects; a class operand that is no class counts as none.
	UClass* AsClass(UObject* Object) { return Object ? Cast<UClass>(Object) : nullptr; }

	// The property of that name whose object is public, or none.
	UProperty* FindPublicProperty(UObject* Self, const FString& Name)
	{
		if (!Self || !Self->GetClass() || !Name.Len()) return nullptr;
		UProperty* P = Self->GetClass()->FindProperty(*Name);
		return P && (P->GetFlags() & OF_Public) ? P : nullptr;
	}

	// Property texts travel in the localised form.
	constexpr DWORD SCRIPT_PORT_FLAGS = 0x1;
	constexpr DWORD LOAD_NoWarn = 0x2;
	constexpr DWORD LOAD_Quiet = 0x2000;
	constexpr DWORD CPF_ReadOnlyText = 0x2;
}

// Name and object comparisons.
BINARY_NATIVE(execEqualEqual_NameName, 254, FName, INT, A == B)
BINARY_NATIVE(execNotEqual_NameName, 255, FName, INT, A != B)
BINARY_NATIVE(execEqualEqual_ObjectObject, 114, UObject*, INT, A == B)
BINARY_NATIVE(execNotEqual_ObjectObject, 119, UObject*, INT, A != B)

CORE_NATIVE(execIsA)
{
	P_GET(FName, ClassName) P_FINISH
	INT Found = 0;
	for (UClass* C = Self ? Self->GetClass() : nullptr; C && !Found; C = C->GetSuperClass())
		Found = C->GetFName() == ClassName;
	P_RESULT(INT, Found)
}
IMPLEMENT_NATIVE_FUNCTION(execIsA, 303)

CORE_NATIVE(execClassIsChildOf)
{
	UNUSED_SELF P_GET(UObject*, A) P_GET(UObject*, B) P_FINISH
	UClass* Child = AsClass(A);
	UClass* Base = AsClass(B);
	P_RESULT(INT, Child && Base && Child->IsChildOf(Base))
}
IMPLEMENT_NATIVE_FUNCTION(execClassIsChildOf, 258)

// Log writes nothing; its parameters still run for their effects.
CORE_NATIVE(execLog)
{
	UNUSED_SELF P_GET(FString, Text) P_GET_OPT(FName, Tag, FName(TEXT("ScriptLog")))
	// The optional value may be of any type: it runs without a result.
	Stack.Step(Stack.Object, nullptr);
	P_FINISH
	(void)Text;
	(void)Tag;
	(void)Result;
}
IMPLEMENT_NATIVE_FUNCTION(execLog, 231)

CORE_NATIVE(execWarn)
{
	UNUSED_SELF P_GET(FString, Text) P_FINISH
	Stack.Logf(TEXT("%s"), *Text);
	(void)Result;
}
IMPLEMENT_NATIVE_FUNCTION(execWarn, 232)

// Configuration.
CORE_NATIVE(execSaveConfig)
{
	P_FINISH
	(void)Result;
	if (Self) Self->SaveConfig(0x1000, nullptr);
}
IMPLEMENT_NATIVE_FUNCTION(execSaveConfig, 536)

CORE_NATIVE(execStaticSaveConfig)
{
	P_FINISH
	(void)Result;
	UClass* Class = Self ? Self->GetClass() : nullptr;
	if (Class && !(Class->ClassFlags & CLASS_NoDefaults))
		if (UObject* Defaults = Class->GetDefaultObject()) Defaults->SaveConfig(0x1000, nullptr);
}
IMPLEMENT_NATIVE_FUNCTION(execStaticSaveConfig, -1)

CORE_NATIVE(execResetConfig)
{
	P_FINISH
	(void)Result;
	if (Self) UObject::ResetConfig(Self->GetClass(), TEXT(""), 1);
}
IMPLEMENT_NATIVE_FUNCTION(execResetConfig, 543)

// By name.
CORE_NATIVE(execGetEnum)
{
	UNUSED_SELF P_GET(UObject*, E) P_GET(INT, I) P_FINISH
	UEnum* Enum = E ? Cast<UEnum>(E) : nullptr;
	P_RESULT(FName, Enum && I >= 0 && I < Enum->Names.Num() ? Enum->Names(I) : FName(NAME_None))
}
IMPLEMENT_NATIVE_FUNCTION(execGetEnum, -1)

CORE_NATIVE(execFindObject)
{
	UNUSED_SELF P_GET(FString, Path) P_GET(UObject*, ClassObject) P_FINISH
	UClass* Class = AsClass(ClassObject);
	UObject* Found = Path.Len() ? UObject::FindObject(Class, nullptr, *Path) : nullptr;
	P_RESULT(UObject*, Found)
}
IMPLEMENT_NATIVE_FUNCTION(execFindObject, -1)

CORE_NATIVE(execDynamicLoadObject)
{
	UNUSED_SELF P_GET(FString, Path) P_GET(UObject*, ClassObject) P_GET_OPT(INT, bMayFail, 0) P_FINISH
	UClass* Class = AsClass(ClassObject);
	UObject* Loaded = nullptr;
	// The package loader installs the by-path load; until then only objects already present are found.
	if (Path.Len())
	{
		if (GImportLoadObject)
			Loaded = GImportLoadObject(Class, *Path, bMayFail ? (LOAD_NoWarn | LOAD_Quiet) : LOAD_NoWarn);
		else
			Loaded = UObject::FindObject(Class, nullptr, *Path);
	}
	P_RESULT(UObject*, Loaded)
}
IMPLEMENT_NATIVE_FUNCTION(execDynamicLoadObject, -1)

CORE_NATIVE(execGetPropertyText)
{
	P_GET(FString, Name) P_FINISH
	FString Text;
	if (UProperty* P = FindPublicProperty(Self, Name))
	{
		const BYTE* Data = reinterpret_cast<const BYTE*>(Self);
		// Data as its own delta: the text is always written.
		P->ValueToTextIfChanged(0, Text, Data, Data, SCRIPT_PORT_FLAGS);
		// The text a script sees is at most a 1024-character buffer's worth.
		if (Text.Len() > 1023) Text = Text.Left(1023);
	}
	P_RESULT(FString, Text)
}
IMPLEMENT_NATIVE_FUNCTION(execGetPropertyText, -1)

CORE_NATIVE(execSetPropertyText)
{
	P_GET(FString, Name) P_GET(FString, Value) P_FINISH
	(void)Result;
	UProperty* P = FindPublicProperty(Self, Name);
	if (P && !(P->PropFlags & CPF_ReadOnlyText))
		P->ImportText(*Value, reinterpret_cast<BYTE*>(Self) + P->Offset, SCRIPT_PORT_FLAGS);
}
IMPLEMENT_NATIVE_FUNCTION(execSetPropertyText, -1)

CORE_NATIVE(execLocalize)
{
	UNUSED_SELF P_GET(FString, Section) P_GET(FString, Key) P_GET(FString, Package) P_FINISH
	// Not optional: a missing text shows as such; the System folder's file.
	const TCHAR* Text = Localize(*Section, *Key, *Package, nullptr, 0, 0);
	P_RESULT(FString, FString(Text ? Text : TEXT("")))
}
IMPLEMENT_NATIVE_FUNCTION(execLocalize, -1)

// Conversions.

CAST_NATIVE(execObjectToBool, 71, UObject*, INT, A != nullptr)
CAST_NATIVE(execNameToBool, 72, FName, INT, A != FName(NAME_None))
CAST_NATIVE(execObjectToString, 86, UObject*, FString, FString(A ? A->GetName() : TEXT("None")))
CAST_NATIVE(execNameToString, 87, FName, FString, FString(*A))
