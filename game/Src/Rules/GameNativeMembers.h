// The game's member tables are the core's native member tables; the game's
// classes name them with these short names.
#pragma once

#include "core/Object/NativeMembers.h"

using FGameMember = FNativeMember;
using EGameMemberKind = ENativeMemberKind;
constexpr ENativeMemberKind GMK_Byte = NMK_Byte;
constexpr ENativeMemberKind GMK_Int = NMK_Int;
constexpr ENativeMemberKind GMK_Float = NMK_Float;
constexpr ENativeMemberKind GMK_Name = NMK_Name;
constexpr ENativeMemberKind GMK_Str = NMK_Str;
constexpr ENativeMemberKind GMK_Object = NMK_Object;
constexpr ENativeMemberKind GMK_Vector = NMK_Vector;
constexpr ENativeMemberKind GMK_Rotator = NMK_Rotator;
constexpr ENativeMemberKind GMK_Struct = NMK_Struct;

inline void appRegisterGameMembers(UObject* Owner, const FGameMember* Members, INT Num) { appRegisterNativeMembers(Owner, Members, Num); }
inline UStruct* appMakeGameStruct(UObject* Outer, const TCHAR* Name, const FGameMember* Members, INT Num, INT Size)
{
	return appMakeNativeMemberStruct(Outer, Name, Members, Num, Size);
}
template <class T> constexpr INT appGameMemberCount(const T& Array) { return appNativeMemberCount(Array); }

// Offsets are taken on the class default object, where every member is in place.
#define GAME_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)
