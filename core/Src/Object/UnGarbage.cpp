// Garbage collection (root set, reachability walk, purge) and the save walks.
#include "core/Object/UnGarbage.h"
#include "core/Object/UnObjectTable.h"
#include "Object/ObjectTableInternal.h"
#include "core/Object/UnClass.h"
#include "core/Base/Malloc.h"
#include "core/Base/Names.h"

// --- Root set ---------------------------------------------------------------------

void UObject::AddToRootSet() { GRootSet.AddItem(this); }

void UObject::RemoveFromRootSet() { GRootSet.RemoveItem(this); }

void UObject::SerializeRootSet(FArchive& Ar, DWORD KeepFlags, DWORD RequiredFlags, UBOOL KeepClassObjects)
{
	Ar << GRootSet;
	if (GObjectSystemServices.SerializeLoaders) GObjectSystemServices.SerializeLoaders(Ar);
	for (INT i = 0; i < GObjectTable.Num(); ++i)
	{
		UObject* Object = GObjectTable(i);
		if (!Object) continue;
		// Native objects are never purged, so what they refer to (a native
		// class's package among it) must stay whatever the caller keeps.
		const UBOOL Keep = (Object->ObjectFlags & (KeepFlags | OF_Native))
			|| (KeepClassObjects && Object->Class && (Object->Class->ClassFlags & CLASS_IsClassClass));
		if (Keep && (Object->ObjectFlags & RequiredFlags) == RequiredFlags)
			Ar << Object;
	}
}

// --- Reachability walk ------------------------------------------------------------

FReachabilityWalk::FReachabilityWalk() : Current(nullptr)
{
	for (INT i = 0; i < GObjectTable.Num(); ++i)
		if (UObject* Object = GObjectTable(i))
			Object->SetFlags(OF_Unreachable | OF_TagGarbage);
	for (INT i = 0; i < FName::GetMaxNames(); ++i)
		if (FNameEntry* Entry = FName::EntryOf(i))
			Entry->Flags |= OF_Unreachable;
}

FArchive& FReachabilityWalk::SerializeObject(UObject*& Object)
{
	if (!Object) return *this;
	if (Object->GetFlags() & OF_ClearReferences)
	{
		Object = nullptr;
		return *this;
	}
	if (Object->GetFlags() & OF_Unreachable)
	{
		Object->ClearFlags(OF_Unreachable);
		// Walked from a work list, not by recursion: a chain of references as
		// long as the object table would overflow the stack.
		if (Object->GetFlags() & OF_TagGarbage) Pending.AddItem(Object);
		if (!Walking)
		{
			Walking = 1;
			while (Pending.Num())
			{
				Current = Pending.Pop();
				Current->Serialize(*this);
			}
			Current = nullptr;
			Walking = 0;
		}
	}
	return *this;
}

FArchive& FReachabilityWalk::SerializeName(FName& Name)
{
	if (FNameEntry* Entry = FName::EntryOf(Name.GetIndex()))
		Entry->Flags &= ~OF_Unreachable;
	return *this;
}

void UObject::CollectGarbage(DWORD KeepFlags, UBOOL KeepClassObjects)
{
	FReachabilityWalk Walk;
	SerializeRootSet(Walk, KeepFlags, OF_TagGarbage, KeepClassObjects);
	PurgeGarbage();
}

void UObject::PurgeGarbage()
{
	if (GNoGC)
		return;
	for (INT i = 0; i < GObjectTable.Num(); ++i)
	{
		UObject* Object = GObjectTable(i);
		if (Object && (Object->ObjectFlags & OF_Unreachable) && (GExitPurge || !(Object->ObjectFlags & OF_Native)))
			Object->DestroyOnce();
	}
	for (INT i = 0; i < GObjectTable.Num(); ++i)
	{
		UObject* Object = GObjectTable(i);
		if (Object && (Object->ObjectFlags & OF_Unreachable) && !(Object->ObjectFlags & OF_Native))
		{
			Object->~UObject();
			appFree(Object);
		}
	}
	for (INT i = 0; i < FName::GetMaxNames(); ++i)
	{
		FNameEntry* Entry = FName::EntryOf(i);
		if (Entry && (Entry->Flags & OF_Unreachable) && !(Entry->Flags & OF_Native))
			FName::DeleteEntry(i);
	}
}

// --- Save walks --------------------------------------------------------------------

void appSetLoadForFlags(UObject* Object)
{
	if (!(Object->GetFlags() & OF_NotForEdit)) Object->SetFlags(OF_LoadForEdit);
	if (!(Object->GetFlags() & OF_NotForClient)) Object->SetFlags(OF_LoadForClient);
	if (!(Object->GetFlags() & OF_NotForServer)) Object->SetFlags(OF_LoadForServer);
}

FExportTagWalk::FExportTagWalk(UObject* InPackage) : Package(InPackage)
{
	ArIsSaving = 1;
	ArIsPersistent = 1;
}

FArchive& FExportTagWalk::SerializeObject(UObject*& Object)
{
	if (!Object || (Package && !Object->IsIn(Package)) || (Object->GetFlags() & (OF_Transient | OF_TagExport)))
		return *this;
	Object->SetFlags(OF_TagExport);
	appSetLoadForFlags(Object);
	// A work list rather than recursion, as in the reachability walk.
	Pending.AddItem(Object);
	if (Walking) return *this;
	Walking = 1;
	while (Pending.Num())
	{
		UObject* Next = Pending.Pop();
		UObject* ClassObject = Next->GetClass();
		UObject* OuterObject = Next->GetOuter();
		*this << ClassObject << OuterObject;
		Next->Serialize(*this);
	}
	Walking = 0;
	return *this;
}

FImportTagWalk::FImportTagWalk(FImportUsageCounters* InWriter, DWORD InContextFlags)
	: Writer(InWriter), ContextFlags(InContextFlags)
{
	ArIsSaving = 1;
	ArIsPersistent = 1;
}

FArchive& FImportTagWalk::SerializeObject(UObject*& Object)
{
	if (!Object || Object->IsPendingDelete())
		return *this;
	if ((Object->GetFlags() & OF_Transient) && !(Object->GetFlags() & OF_Public))
		return *this;
	if (Writer) Writer->RaiseObjectUsage(Object);
	if (Object->GetFlags() & OF_TagExport)
		return *this;
	Object->SetFlags(OF_TagImport);
	appSetLoadForFlags(Object);
	if (UObject* OuterObject = Object->GetOuter())
		*this << OuterObject;
	return *this;
}

FArchive& FImportTagWalk::SerializeName(FName& Name)
{
	if (FNameEntry* Entry = FName::EntryOf(Name.GetIndex()))
		Entry->Flags |= ContextFlags | OF_TagExport;
	if (Writer) Writer->RaiseNameUsage(Name);
	return *this;
}
