// The table behind the object handles of in-memory bytecode, open to the
// interpreter so that an operand is resolved without a call per variable.
#pragma once

#include "core/Object/UnFunction.h"
#include "core/Object/UnObjectTable.h"

struct FScriptHandleEntry
{
	UObject* Object;
	// The object's slot in the object table when the handle was given.
	INT Index;
};

// Entry 0 is no object; GScriptHandleCount entries in all (0 before the
// first handle is given).
extern const FScriptHandleEntry* GScriptHandleEntries;
extern DWORD GScriptHandleCount;

// appScriptHandleToObject itself: an object that left the object table no
// longer answers to its handle.
inline UObject* appResolveScriptHandle(DWORD Handle)
{
	if (Handle == 0 || Handle >= GScriptHandleCount) return nullptr;
	const FScriptHandleEntry& Entry = GScriptHandleEntries[Handle];
	if (Entry.Index >= 0 && (Entry.Index >= GObjectTable.Num() || GObjectTable(Entry.Index) != Entry.Object)) return nullptr;
	return Entry.Object;
}

// What the bytecode's handle stands for through the installed resolver, as
// FScriptFrame::ReadObject finds it.
inline UObject* appScriptOperandObject(DWORD Handle)
{
	if (GScriptObjectFromHandle == &appScriptHandleToObject) return appResolveScriptHandle(Handle);
	return Handle && GScriptObjectFromHandle ? GScriptObjectFromHandle(Handle) : nullptr;
}
