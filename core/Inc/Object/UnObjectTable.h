// The object system's tables a user may read (every object's slot, the root
// set, the loaded-object list) and the object iterators. Its internals (hash,
// free slots, registration queue, load depth, services) are private to the core.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Base/DynamicArray.h"

extern TArray<UObject*> GObjectTable;
// Counts the objects that ever left GObjectTable (starting at 1): what was
// resolved from an object's handle holds while this count stays.
extern DWORD GObjectTableRemovals;
extern TArray<UObject*> GRootSet;
extern UBOOL GObjectSystemReady;
extern UPackage* GTransientPackage;

extern UBOOL GNoGC;
extern TArray<UObject*> GLoadedObjects;

// Work texts of name resolution hold this many characters (with the zero).
enum { NAME_RESOLVE_SIZE = 1024 };

// A format text of the Core package's "Errors" section ("Abstract", "NotWithin" ...).
const TCHAR* appCoreErrorText(const TCHAR* Key);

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
