// A member that an object's script-side class declares, found by name: its
// slot in the object when the class has a property of that name and kind that
// fits inside the object, else none (the class may not declare it yet).
#pragma once

#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"

template <class T> T* appScriptMemberSlot(UObject* Object, const TCHAR* Name, UClass* Kind)
{
	if (!Object) return nullptr;
	UProperty* P = Object->GetClass()->FindProperty(Name);
	if (!P || !P->IsA(Kind) || P->Offset + static_cast<INT>(sizeof(T)) > Object->GetClass()->GetInstanceSize()) return nullptr;
	return reinterpret_cast<T*>(reinterpret_cast<BYTE*>(Object) + P->Offset);
}
