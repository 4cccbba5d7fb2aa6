// Tables of a native class's reflected members: what script class defaults
// fill, what maps and saves store and what survives the class's constructor
// (only reflected members keep their default values in a new object). Every
// library with native classes registers its members through these.
#pragma once

#include "core/Object/UnNativeRegistration.h"

enum ENativeMemberKind
{
	NMK_Byte,
	NMK_Int,
	NMK_Float,
	NMK_Name,
	NMK_Str,
	NMK_Object,
	NMK_ObjectArray, // a dynamic array of references to ObjectClass
	NMK_NameArray,   // a dynamic array of names
	NMK_Vector,
	NMK_Rotator,
	NMK_Struct,      // a structure member of type Struct
	NMK_StructArray, // a dynamic array of records of type Struct
};

struct FNativeMember
{
	const TCHAR* Name;
	INT Offset;
	ENativeMemberKind Kind;
	INT Count = 1;
	UClass* ObjectClass = nullptr;
	UStruct* Struct = nullptr;
	const TCHAR* Category = TEXT("");
	// Members are edited and stored unless a table says otherwise.
	DWORD Flags = CPF_Edit;
};

// Registers one member on Owner (a class or a structure).
UProperty* appRegisterNativeMember(UObject* Owner, const FNativeMember& Member);
// Registers Members, given in declaration order, on Owner.
void appRegisterNativeMembers(UObject* Owner, const FNativeMember* Members, INT Num);
// A structure of a library's own records inside Outer, made once: every member
// of that kind names the same structure.
UStruct* appMakeNativeMemberStruct(UObject* Outer, const TCHAR* Name, const FNativeMember* Members, INT Num, INT Size);

template <class T> constexpr INT appNativeMemberCount(const T& Array) { return static_cast<INT>(sizeof(Array) / sizeof(Array[0])); }
