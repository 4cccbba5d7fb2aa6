// What the actor family's script natives share: the object a native runs on,
// the tables through which each file's natives are also found by name, and
// the reading of out parameters that receive actors.
#pragma once

#include "core/Script/CoreNatives.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnClass.h"

// The actor a native runs on; a call on another object changes nothing
// (its parameters have been read, so the calling code stays in step).
template <class T> T* NativeSelf(UObject* Self, FScriptFrame& Stack)
{
	if (Self && Self->IsA(T::StaticClass())) return static_cast<T*>(Self);
	Stack.Logf(NAME_ScriptWarning, TEXT("An actor native was called on an object of the wrong class"));
	return nullptr;
}

// Puts the object's running state code into the latent action Action (0: none,
// the code goes on); an object with no state code changes nothing.
inline void appSetLatentAction(UObject* Object, INT Action)
{
	if (FStateFrame* State = Object ? Object->GetStateFrame() : nullptr) State->LatentAction = Action;
}

// An entry of a table of natives found by name ("int" + class + "exec" + name).
#define ACTOR_NATIVE_SYMBOL(Class, Name) {TEXT("int") TEXT(#Class) TEXT("exec") TEXT(#Name), &int##Class##exec##Name},

// Each file's table, ended by a null entry; the family's lookups search them.
extern FNativeSymbol GActorPlacementNativeSymbols[];
extern FNativeSymbol GActorLatentNativeSymbols[];
extern FNativeSymbol GActorSpawnNativeSymbols[];
extern FNativeSymbol GActorIteratorNativeSymbols[];
extern FNativeSymbol GActorTraceNativeSymbols[];
extern FNativeSymbol GActorQueryNativeSymbols[];
extern FNativeSymbol GActorAnimNativeSymbols[];
extern FNativeSymbol GActorBoneNativeSymbols[];
extern FNativeSymbol GActorUtilityNativeSymbols[];
extern FNativeSymbol GActorSoundNativeSymbols[];
extern FNativeSymbol GActorForwardNativeSymbols[];
extern FNativeSymbol GZoneInfoNativeSymbols[];
extern FNativeSymbol GVolumeNativeSymbols[];
extern FNativeSymbol GControllerNativeSymbols[];
extern FNativeSymbol GControllerMoveNativeSymbols[];
extern FNativeSymbol GControllerRouteNativeSymbols[];
extern FNativeSymbol GControllerSightNativeSymbols[];
extern FNativeSymbol GAIZoneNativeSymbols[];
extern FNativeSymbol GAIVolumeNativeSymbols[];
extern FNativeSymbol GHUDNativeSymbols[];

// An out parameter of object type: the variable the operand reached, when it
// is one pointer wide, else none (the value then goes nowhere). OutClass is
// the class the variable holds (none when the operand did not say), so that
// nothing of another class is ever stored into it.
UObject** appStepObjectOutParm(FScriptFrame& Stack, UObject*& Local, UClass*& OutClass);
