// Quick recognition of the reflected kinds the interpreter meets on every
// pass: the property kinds whose values are plain bytes, and functions. A
// match of the exact class stands in for the cast's walk up the class chain;
// anything else goes through the cast as before.
#pragma once

#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"

struct FScriptKinds
{
	UClass* Int = UIntProperty::StaticClass();
	UClass* Float = UFloatProperty::StaticClass();
	UClass* Byte = UByteProperty::StaticClass();
	UClass* Name = UNameProperty::StaticClass();
	UClass* Function = UFunction::StaticClass();

	// Ints, floats, bytes and names: copied as bytes, never owning memory.
	UBOOL IsPlainProperty(const UClass* C) const { return C == Int || C == Float || C == Byte || C == Name; }

	static const FScriptKinds& Get()
	{
		static const FScriptKinds Kinds;
		return Kinds;
	}
};

inline UProperty* appScriptAsProperty(UObject* Object)
{
	if (Object && FScriptKinds::Get().IsPlainProperty(Object->GetClass())) return static_cast<UProperty*>(Object);
	return Object ? Cast<UProperty>(Object) : nullptr;
}

inline UFunction* appScriptAsFunction(UObject* Object)
{
	if (Object && Object->GetClass() == FScriptKinds::Get().Function) return static_cast<UFunction*>(Object);
	return Object ? Cast<UFunction>(Object) : nullptr;
}
