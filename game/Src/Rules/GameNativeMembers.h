// The reflected members of the game's native classes: what script class
// defaults fill, what maps store and what survives the class's constructor
// (only reflected members keep their default values in a new object).
#pragma once

#include "core/Object/UnNativeRegistration.h"

enum EGameMemberKind
{
	GMK_Byte,
	GMK_Int,
	GMK_Float,
	GMK_Name,
	GMK_Str,
	GMK_Object,
	GMK_Vector,
	GMK_Rotator,
	GMK_Struct,
};

struct FGameMember
{
	const TCHAR* Name;
	INT Offset;
	EGameMemberKind Kind;
	INT Count = 1;
	UClass* ObjectClass = nullptr;
	UStruct* Struct = nullptr;
};

// Registers Members (in declaration order) on Owner, a class or a structure.
void appRegisterGameMembers(UObject* Owner, const FGameMember* Members, INT Num);
// A structure of the game's own records inside Outer, made once.
UStruct* appMakeGameStruct(UObject* Outer, const TCHAR* Name, const FGameMember* Members, INT Num, INT Size);

template <class T> constexpr INT appGameMemberCount(const T& Array) { return static_cast<INT>(sizeof(Array) / sizeof(Array[0])); }

// Offsets are taken on the class default object, where every member is in place.
#define GAME_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
