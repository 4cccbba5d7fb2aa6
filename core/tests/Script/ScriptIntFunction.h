// A script function whose properties are all ints, laid out and bound as
// loaded functions are, for the script tests, benchmarks and fuzz targets.
#pragma once

#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Object/UnNativeRegistration.h"

#include <initializer_list>
#include <vector>

struct FScriptIntProperty
{
	const TCHAR* Name;
	DWORD Flags;
};

// The function Name in Outer with int properties of these names and flags, in
// declaration order (parameters first), kept in the root set.
inline UFunction* appMakeIntScriptFunction(UObject* Outer, const TCHAR* Name, std::initializer_list<FScriptIntProperty> Properties)
{
	UFunction* F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), Outer, FName(Name)));
	const std::vector<FScriptIntProperty> Order(Properties);
	// Each registration goes to the front of the chain.
	for (auto It = Order.rbegin(); It != Order.rend(); ++It) appRegisterNativeProperty<UIntProperty>(F, It->Name, 0, TEXT(""), It->Flags);
	FArchive Ar;
	F->LayoutProperties(Ar, 1);
	F->CountParms();
	F->Bind();
	F->AddToRootSet();
	return F;
}
