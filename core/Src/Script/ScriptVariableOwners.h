// Which block a variable token's property may be reached in. Bytecode comes
// from package files, so a token's handle may name any property at all; its
// offset is only meaningful inside the block its owner lays out. A member is
// read from an object whose class (or one of its parents) declares it, a local
// from the frame of the structure that declares it: a function's local read as
// a member of an object would reach the object's header (its class, flags and
// name) by its small offset, and a member read as a local would reach past the
// parameters into whatever the offset names.
#pragma once

#include "core/Script/ScriptFrame.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"

// Whether P is a parameter or local of Node (a state's or a class's own code
// has none, but the check is the same).
inline UBOOL appScriptIsLocalOf(const UProperty* P, const UStruct* Node)
{
	return Node && P->GetOuter() == Node;
}

// The class that declares P as a member; none when P belongs to a function, a
// state or a structure.
inline UClass* appScriptMemberClass(const UProperty* P)
{
	UObject* Outer = P->GetOuter();
	return Outer ? Cast<UClass>(Outer) : nullptr;
}

// Whether P is a member of Class or one of its parents. A class that declares
// P sits in the chain only when it is a class, so no cast is needed.
inline UBOOL appScriptIsMemberOf(const UProperty* P, const UClass* Class)
{
	const UObject* Owner = P->GetOuter();
	for (const UClass* C = Class; C; C = C->GetSuperClass())
		if (C == Owner) return 1;
	return 0;
}

// The refusals of a property that its token may not reach: a script error
// that halts the frame, as every other malformed operand does.
void appScriptNotALocal(FScriptFrame& Stack, const UProperty* P);
void appScriptNotAMember(FScriptFrame& Stack, const UProperty* P, const UClass* Class);
