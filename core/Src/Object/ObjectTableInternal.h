// The object system's internals, shared by the core's own object and package
// code: the name hash, the free-slot stack, the registration queue, the load
// bracket counters and the services the package readers fill in.
#pragma once

#include "core/Object/UnObjectTable.h"
#include "core/Object/UnClass.h"

// The object hash starts with this many buckets and doubles whenever it holds
// more than two objects per bucket.
enum { OBJECT_HASH_BUCKETS = 4096 };

// GObjectHash has GObjectHashMask + 1 buckets (a power of two).
extern INT GObjectHashMask;

// The bucket of GObjectHash that holds objects of that name.
inline INT GetObjectHashBucket(FName Name) { return Name.GetIndex() & GObjectHashMask; }

// Receives objects that are about to change (the editor's transaction buffer);
// no part of this program installs one.
class FChangeRecorder
{
public:
	virtual ~FChangeRecorder() {}
	virtual void NoteObject(UObject* Object) = 0;
};

// Free slots of GObjectTable, used as a stack: the last freed slot is reused first.
extern TArray<INT> GObjectFreeSlots;

// Objects by name, newest first within a bucket (so among objects of one name
// the most recently hashed is found first).
extern UObject** GObjectHash;
// Empties the hash (the bucket count stays).
void appClearObjectHash();
// Buckets for Count more objects at once, as many as hashing them one by one
// would grow to.
void appReserveObjectHash(INT Count);

// FindObject's search once the name is resolved: the newest object of that name
// under InOuter (any outer for ANY_PACKAGE) that is of ObjectClass.
UObject* appFindHashedObject(UClass* ObjectClass, UObject* InOuter, FName ObjectName, UBOOL ExactClass);
// FindObject for a name already in the name table, without the round trip
// through its text where the text has nothing to resolve.
UObject* appFindObjectByName(UClass* ObjectClass, UObject* InOuter, FName ObjectName, UBOOL ExactClass = 0);
// ConstructObject (no template, not instanced) for a caller that has just
// found no object of that name under InOuter: the name is not looked up again.
UObject* appConstructNewObject(UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags, FOutputDevice* Error);

// Many new objects of one class in one outer (a package's run of exports of
// a class): what AllocateObject checks and works out for each object is done
// once for the run. Prepare answers whether the run's road may be taken;
// Holds whether it still may, for the next object (nothing it was prepared
// from has changed); Make then makes one object as appConstructNewObject
// would, or answers none to send it the ordinary way.
struct FObjectRun
{
	UClass* Class = nullptr;
	UObject* Outer = nullptr;
	UClass* Within = nullptr;
	const BYTE* Defaults = nullptr;
	INT Size = 0;
	INT DefaultsSize = 0;
	DWORD ClassFlags = 0;
	DWORD Layouts = 0;
	DWORD Removals = 0;
	// Whether the run's objects are structures or classes (for their loader).
	UBOOL MakesStructs = 0;
	UBOOL MakesClasses = 0;
	// The memory of the object made last: blocks of one size mostly follow
	// one another by one stride, by which the next objects' lines are
	// fetched before they are written (and their writes read back).
	mutable PTRINT LastMemory = 0;
	// Once the run's first object was made by the plain constructors of its
	// class's chain and they left the copied defaults as they were, the
	// virtual table they wrote: the next objects take it without the call.
	mutable const void* KeptVirtualTable = nullptr;

	UBOOL Prepare(UClass* InClass, UObject* InOuter);
	[[gnu::always_inline]] UBOOL Holds(UClass* InClass, UObject* InOuter) const
	{
		return InClass == Class && InOuter == Outer && Layouts == GPropertyLayouts && Removals == GObjectTableRemovals
			&& ClassFlags == InClass->ClassFlags && Within == InClass->WithinClass && Size == InClass->PropertiesSize
			&& Defaults == InClass->Defaults.GetData() && DefaultsSize == InClass->Defaults.Num();
	}
	UObject* Make(FName Name, DWORD Flags) const;
	// The header of a new object, as every road that makes one writes it.
	static void WriteHeader(UObject* Object, UClass* InClass, UObject* InOuter, FName InName, DWORD InFlags);
};

// Native objects constructed but not yet entered, newest first.
extern UObject* GPendingRegistrants;
extern TArray<UObject*> GRegistrantQueue;
extern INT GRegistrationDepth;

extern FChangeRecorder* GChangeRecorder;

extern UBOOL GExitPurge;

extern INT GLoadDepth;

extern INT GResolvedImportCount;

// What the object system asks of the package readers and of the metadata lists.
// Their owners fill these in when they start; an empty entry means there is
// nothing of that kind (no object has a reader yet), so the step does nothing.
struct FObjectSystemServices
{
	// The object's reader reads its data (OF_NeedLoad).
	void (*PreloadObject)(UObject* Object);
	// The reader forgets the object of one of its exports.
	void (*ClearExportObject)(ULinker* Linker, INT ExportIndex);
	// Every reader forgets the non-native objects its imports resolved to.
	void (*ForgetResolvedImports)();
	void (*ResetLoaders)(UObject* Package, UBOOL DynamicOnly, UBOOL LoadDeferred);
	// Empties the list of live readers and the metadata lists at exit.
	void (*ExitLoaders)();
	// Hands every live reader to a reference walk: readers live until their
	// package is reset, whatever refers to them.
	void (*SerializeLoaders)(FArchive& Ar);
	void (*ExitMetadata)();
};
extern FObjectSystemServices GObjectSystemServices;
