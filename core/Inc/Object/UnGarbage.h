// The reference walks over object data: the reachability walk of garbage
// collection and the two tag walks that the package saver runs before it
// writes a package.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Base/Archive.h"
#include "core/Base/DynamicArray.h"

// Marks every object and name unreachable when made; each reference it meets
// clears the mark, and objects with OF_TagGarbage are walked in turn.
class FReachabilityWalk : public FArchive
{
public:
	FReachabilityWalk();
	FArchive& SerializeObject(UObject*& Object) override;
	FArchive& SerializeName(FName& Name) override;

private:
	UObject* Current;
	// Objects reached but not yet walked, and whether the walk is running.
	TArray<UObject*> Pending;
	UBOOL Walking = 0;
};

// Tags every object of a package (or of all packages) that the saved objects
// reference, with the load-for flags their not-for flags allow.
class FExportTagWalk : public FArchive
{
public:
	explicit FExportTagWalk(UObject* InPackage);
	FArchive& SerializeObject(UObject*& Object) override;

private:
	UObject* Package;
	TArray<UObject*> Pending;
	UBOOL Walking = 0;
};

// The per-object and per-name usage counters of a package writer.
class FImportUsageCounters
{
public:
	virtual ~FImportUsageCounters() {}
	virtual void RaiseObjectUsage(UObject* Object) = 0;
	virtual void RaiseNameUsage(FName Name) = 0;
};

// Tags the objects outside the saved package that saved objects reference as
// imports, and counts every reference and name for the writer's sort.
class FImportTagWalk : public FArchive
{
public:
	FImportTagWalk(FImportUsageCounters* InWriter, DWORD InContextFlags);
	FArchive& SerializeObject(UObject*& Object) override;
	FArchive& SerializeName(FName& Name) override;

private:
	FImportUsageCounters* Writer;
	DWORD ContextFlags;
};

// Sets each load-for flag of the object unless its not-for flag is set.
void appSetLoadForFlags(UObject* Object);
