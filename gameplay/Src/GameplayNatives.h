// What the gameplay library's script natives share: the object a native runs
// on. A call on an object of another class changes nothing (its parameters
// have been read, so the calling code stays in step).
#pragma once

#include "core/Object/NativeRegistry.h"
#include "core/Object/UnClass.h"
#include "core/Script/CoreNatives.h"

template <class T> T* GameplayNativeSelf(UObject* Self, FScriptFrame& Stack)
{
	if (Self && Self->IsA(T::StaticClass())) return static_cast<T*>(Self);
	Stack.Logf(NAME_ScriptWarning, TEXT("A gameplay native was called on an object of another class"));
	return nullptr;
}

struct FMissionGoal;
// A mission goal's ten values in the order the goal natives take them.
FMissionGoal appReadMissionGoalParms(FScriptFrame& Stack);
