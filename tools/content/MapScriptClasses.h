// The game's script classes as the first map's actors need them: the class
// by name from the game's script package (built here when the map is made
// on its own), and a script member of a placed actor set by name.
#pragma once

#include "core/Base/Strings.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"

#include <cstring>

// The class Name of the game's script package; null with Error when it is missing.
UClass* appMapGameScriptClass(const TCHAR* Name, FString& Error);

// Sets Object's member Name to Value when the member is there and fits.
template <class T> void appSetMapMember(UObject* Object, const TCHAR* Name, const T& Value)
{
	UProperty* P = Object->GetClass()->FindProperty(Name);
	if (P && P->Offset >= 0 && P->Offset + static_cast<INT>(sizeof(T)) <= Object->GetClass()->GetInstanceSize())
		std::memcpy(reinterpret_cast<BYTE*>(Object) + P->Offset, &Value, sizeof(T));
}
