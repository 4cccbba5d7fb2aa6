// The frame's resolved operand slots: the property a variable token's handle
// stood for when it was first read (only plain one-element words are kept),
// at the token's offset, trusted again only while the operand's bytes, the
// handle resolver and every object that could be named are unchanged.
#pragma once

#include "core/Script/ScriptFrame.h"
#include "core/Object/UnClass.h"
#include "Object/ScriptHandleTable.h"

// The property kept for the handle at At + 1 of the token at At, or none when
// the slot is empty or no longer holds.
inline UProperty* appResolvedOperand(const FScriptFrame& Stack, const BYTE* At, DWORD Handle)
{
	if (!Stack.Resolved) return nullptr;
	const FResolvedOperand& Slot = Stack.Resolved[At - Stack.CodeStart];
	if (Slot.Handle != Handle || Slot.Removals != GObjectTableRemovals || GScriptObjectFromHandle != &appScriptHandleToObject)
		return nullptr;
	return Slot.Property;
}

// Keeps the property the handle at At + 1 was found to stand for; only
// answers of the object table's own resolver are kept.
inline void appKeepResolvedOperand(FScriptFrame& Stack, const BYTE* At, DWORD Handle, UProperty* Property)
{
	if (Stack.Resolved && GScriptObjectFromHandle == &appScriptHandleToObject)
		Stack.Resolved[At - Stack.CodeStart] = FResolvedOperand{Property, Handle, GObjectTableRemovals};
}
