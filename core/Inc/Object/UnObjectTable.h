// The global tables of the object system (every object's slot, the name hash,
// the root set, pending registrations, load brackets) and the object iterators.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Base/DynamicArray.h"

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

extern TArray<UObject*> GObjectTable;
// Free slots of GObjectTable, used as a stack: the last freed slot is reused first.
extern TArray<INT> GObjectFreeSlots;
// Objects by name, newest first within a bucket (so among objects of one name
// the most recently hashed is found first).
extern UObject** GObjectHash;
// Empties the hash (the bucket count stays).
void appClearObjectHash();
extern TArray<UObject*> GRootSet;
// Native objects constructed but not yet entered, newest first.
extern UObject* GPendingRegistrants;
extern TArray<UObject*> GRegistrantQueue;
extern INT GRegistrationDepth;
extern UBOOL GObjectSystemReady;
extern UPackage* GTransientPackage;
extern FChangeRecorder* GChangeRecorder;

extern UBOOL GNoGC;
extern UBOOL GExitPurge;
extern INT GLoadDepth;
extern TArray<UObject*> GLoadedObjects;
extern INT GResolvedImportCount;

// Work texts of name resolution hold this many characters (with the zero).
enum { NAME_RESOLVE_SIZE = 1024 };

// A format text of the Core package's "Errors" section ("Abstract", "NotWithin" ...).
const TCHAR* appCoreErrorText(const TCHAR* Key);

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
	void (*ExitMetadata)();
};
extern FObjectSystemServices GObjectSystemServices;

// Walks GObjectTable upward, stopping on each object of the class (or derived).
class FObjectIterator
{
public:
	explicit FObjectIterator(UClass* InClass = nullptr);
	void operator++();
	explicit operator bool() const;
	UObject* operator*() const { return GObjectTable(Position); }
	UObject* operator->() const { return GObjectTable(Position); }
	INT GetPosition() const { return Position; }

protected:
	UClass* Class;
	INT Position;
};

template <class T> class TObjectIterator : public FObjectIterator
{
public:
	TObjectIterator() : FObjectIterator(T::StaticClass()) {}
	T* operator*() const { return static_cast<T*>(GObjectTable(Position)); }
	T* operator->() const { return static_cast<T*>(GObjectTable(Position)); }
};
