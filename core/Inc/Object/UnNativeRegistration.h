// Native registration glue: the C++ offset of a member for a property, and
// the registration of native properties on a class or structure.
//
// Classes register through each class's lazy StaticClass accessor (two steps:
// RegisterNativeClass, then InitNativeClass). Nothing depends on static
// initialisers in a static library: a module's start-up calls the accessors
// of its classes explicitly, so the linker can never drop a registration.
#pragma once

#include "core/Object/UnPropertyKinds.h"
#include "core/Base/OutputDevice.h"

// The byte offset of a member of a live object (works for classes that are not
// standard-layout, where offsetof is not defined): Object->*Member minus Object.
template <class TOwner, class TMember>
inline INT appMemberOffset(const TOwner* Object, TMember TOwner::*Member)
{
	return static_cast<INT>(reinterpret_cast<const BYTE*>(&(Object->*Member)) - reinterpret_cast<const BYTE*>(Object));
}
// Inside a StaticConstructor, where this is the class default object.
#define CPP_PROPERTY_OFFSET(Member) \
	static_cast<INT>(reinterpret_cast<const BYTE*>(&this->Member) - reinterpret_cast<const BYTE*>(this))

// Constructs a property of kind TProperty named Name inside Owner (a structure,
// or an array property taking its element) and gives it its registration values.
template <class TProperty>
TProperty* appRegisterNativeProperty(UObject* Owner, const TCHAR* Name, INT Offset, const TCHAR* Category,
	DWORD Flags, const TCHAR* SubCategory = nullptr)
{
	TProperty* P = static_cast<TProperty*>(UObject::ConstructObject(TProperty::StaticClass(), Owner, FName(Name), OF_Public));
	if (!P) appErrorf(TEXT("Could not register native property %s"), Name);
	P->InitNative(Offset, Category, Flags, SubCategory);
	return P;
}

// The structures of the core's math types (Vector, Rotator, Color), made once
// in the package "Core" and kept for the program's life. Every native class
// that reflects such a member names the same structure, so stored values of
// one kind read back into any other.
UStruct* appNativeStruct(EName Name);

// A structure member of a native class or structure.
UStructProperty* appRegisterStructProperty(UObject* Owner, const TCHAR* Name, INT Offset, UStruct* Struct,
	const TCHAR* Category, DWORD Flags);
