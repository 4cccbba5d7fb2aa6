// Package readers and writers: one reader per open package file, creating
// each export's object on demand and reading its bytes at preload; imports
// resolve lazily against the readers of other packages.
#pragma once

#include "core/Base/Archive.h"
#include "core/Package/PackageFormat.h"
#include "core/Base/Strings.h"
#include "core/Object/UnGarbage.h"
#include "core/Object/UnClass.h"

class UClass;

// Data whose reading is put off: it remembers the archive and the position
// of its bytes when it is attached to a package reader and loads from there
// later (or never, when the reader goes away first).
class FLazyLoader
{
public:
	virtual ~FLazyLoader() = default;
	virtual void Load() = 0;
	FArchive* SavedAr = nullptr;
	INT SavedPos = 0;
};

enum ELoadFlags : DWORD
{
	LOAD_None = 0x0,
	LOAD_Verify = 0x10,
	LOAD_AllowMissingNative = 0x20,
	LOAD_NoOpenFiles = 0x40,
	LOAD_NoVerify = 0x80,
	LOAD_Forgiving = 0x1000,
	// A missing object is not recorded as an error (callers that may fail without a message).
	LOAD_QuietMissing = 0x2000,
};

// Readers and writers are objects of the transient package, so the memory
// counters and the reference walks see them like any other object.
#define DECLARE_LINKER_ALLOCATION() \
	static void* operator new(SIZE_T Size) { return appAllocateLinkerMemory(Size); }

// Zeroed memory for a reader or writer (a failed allocation is fatal, as for any object).
void* appAllocateLinkerMemory(SIZE_T Size);

// The state shared by a package's reader and writer.
class ULinker : public UObject
{
	DECLARE_CLASS(ULinker, UObject, CLASS_Transient, Core)
public:
	// Enters the new linker in the transient package under a made-up name, as an object of InClass.
	ULinker(UClass* InClass, UObject* InRoot, const TCHAR* InFilename);

	// The references a reader or writer holds: its root, the names of its tables, the readers its imports use.
	void Serialize(FArchive& Ar) override;

	UObject* LinkerRoot = nullptr;
	FPackageSummary Summary;
	TArray<FName> NameMap;
	TArray<FImportEntry> ImportMap;
	TArray<FExportEntry> ExportMap;
	// 123456 while the linker is being constructed, 1 once it finished.
	INT Success = 123456;
	FString Filename;
	DWORD ContextFlags = 0;
	// The key of the last error this linker reported ("BinaryFormat" ...), for callers and tests.
	FString LastErrorKey;

	// "Class path", for messages.
	FString ImportFullName(INT i) const;
	FString ExportFullName(INT i, const TCHAR* RootReplacement = nullptr) const;

protected:
	void ReportError(const TCHAR* Key, const TCHAR* Detail);
};

class ULinkerLoad : public ULinker, public FArchive
{
	DECLARE_CLASS(ULinkerLoad, ULinker, CLASS_Transient, Core)
	DECLARE_LINKER_ALLOCATION()
public:
	// The export hash's fewest buckets; a larger table has a bucket for
	// each export at least (a power of two), so that chains stay short.
	enum { EXPORT_HASH_MIN_BUCKETS = 256 };

	// Opens Filename through the file manager (or reads from Loader when one
	// is given; the reader owns it) and reads and checks the tables. A failed
	// construction leaves Success not 1; the reader is then not listed.
	ULinkerLoad(UObject* InRoot, const TCHAR* InFilename, DWORD InLoadFlags, FArchive* InLoader = nullptr);
	// Detaches the deferred loaders, the created objects and the other readers' imports, and closes the file.
	void Destroy() override;
	void Serialize(FArchive& Ar) override;

	UBOOL IsReady() const { return Success == 1; }

	UObject* ObjectFromIndex(INT Index);
	UObject* CreateExportObject(INT i);
	UObject* CreateImportObject(INT i);
	void ResolveImport(INT i);
	// -1 when not found; OuterIndex -1 accepts any outer.
	INT FindExport(FName ClassName, FName ClassPackage, FName ObjectName, INT OuterIndex = INDEX_NONE);
	UObject* CreateByName(UClass* Class, FName Name, DWORD LoadFlags, UBOOL Report);
	// Whether CreateByName would find the object, without creating anything.
	UBOOL ExistsByName(UClass* Class, FName Name);
	void VerifyAllImports();
	void CreateAllExports();
	// Forgets the objects of imports that are not native (they resolve again next time).
	void ForgetNonNativeImports();
	void ForgetImportsInto(UObject* Package);

	// Archive part. Final: the reader's own calls of them (a preload per
	// export, each export's class asked for) take no indirect call.
	void Serialize(void* V, INT Length) override final;
	void Preload(UObject* Object) override final;
	FArchive& SerializeObject(UObject*& Object) override final;
	FArchive& SerializeName(FName& Name) override final;
	INT Tell() override final;
	INT TotalSize() override final;
	void Seek(INT InPos) override final;
	// The loader reads later from this reader at the current position.
	void AttachLazyLoader(FLazyLoader* LazyLoader) override;
	void DetachLazyLoader(FLazyLoader* LazyLoader) override;
	// Every attached loader loads first when LoadFirst is set; all are detached.
	void DetachLazyLoaders(UBOOL LoadFirst);

	DWORD LoadFlags = 0;
	TArray<FLazyLoader*> DeferredLoaders;
	UBOOL Verified = 0;
	// The first export of each bucket (INDEX_NONE for none); empty until the
	// tables are read.
	TArray<INT> ExportHash;
	FArchive* Loader = nullptr;
	// Bytes that preloads tried to read past their export's end.
	INT PreloadOverruns = 0;
	// Of the overruns since the current preload began, those of the preloads it started.
	INT NestedPreloadOverruns = 0;

private:
	// A stored name or object index outside its table: the export being
	// preloaded counts as damaged (any other read fails).
	void NoteBadReference();
	INT HashOf(FName ObjectName, FName ClassPackage, FName ClassName) const;
	// The first export of the bucket of the names, or INDEX_NONE.
	INT FirstInBucket(FName ObjectName, FName ClassPackage, FName ClassName) const;
	void ExportClassNames(INT i, FName& ClassName, FName& ClassPackage) const;
	UBOOL SearchSource(INT i);
	// Whether classes of the package that import names are imported.
	UBOOL ImportsClassesOf(INT PackageImport) const;
	// Stops the program when such a package's file (File) is there but refused.
	void RefuseDamagedScriptPackage(const TCHAR* File);
	// Takes the reader out of the lists that name it.
	void Unlist();
	TArray<BYTE> InCreation;
	// End of the export being preloaded (reads stop there), or -1.
	INT PreloadEnd = INDEX_NONE;
	INT FileSize = 0;
	// The bytes of the exports being preloaded, the outermost first, each read
	// in one go. While the one of the current preload is held (HeldBase not
	// -1) and the position is inside it, the read window runs over it and its
	// cursor is the position.
	enum { HELD_BYTES_LIMIT = 64 << 20 };
	TArray<BYTE> HeldBytes;
	INT HeldBase = INDEX_NONE;
	INT HeldStart = 0;
	INT HeldSize = 0;
	// Exports mostly come in file order: the outermost preload of one that
	// starts where the one before ended reads the file ahead with it, and
	// the next ones inside those bytes are read from there. The read-ahead
	// bytes are HeldBytes' first ReadAheadSize, from the file offset
	// ReadAheadStart; preloads of bytes outside them hold theirs after them.
	enum { READ_AHEAD_BYTES = 64 << 10 };
	INT ReadAheadStart = 0;
	INT ReadAheadSize = 0;
	INT LastPreloadEnd = INDEX_NONE;
	// Where the last export's bytes end: the read-ahead stops there, short of
	// the tables a file mostly keeps after them.
	INT ExportDataEnd = 0;
	// Shows the held bytes from the file offset Pos on (inside them) as the window.
	void ShowHeld(INT Pos);
	// Preload of an object that needs loading; Plain when the caller found
	// it to be no structure.
	void PreloadNeeded(UObject* Object, UBOOL Plain = 0);
};

// Every live reader, in creation order.
extern TArray<ULinkerLoad*> GPackageLinkers;

// Fills the object system's loader slots and the object-path hook (once).
void appInitPackageLoaders();

// The reader of a package: an existing one, or a new one over the file; none on failure.
ULinkerLoad* appLoadPackageFile(UObject* InOuter, const TCHAR* Filename, DWORD LoadFlags);
// Loads a whole package and returns its package object (none on failure).
UObject* appLoadPackageContents(UObject* InOuter, const TCHAR* Filename, DWORD LoadFlags, UBOOL EmptyLoadedList = 1);
// The object of Class at the path Name ("Package.Group.Name", or a plain name
// inside InOuter), loading its package (Filename, or found through the search
// paths) when needed; none, with "ObjectNotFound" recorded, when there is no such object.
UObject* appLoadObjectByPath(UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, DWORD LoadFlags);
// A class loaded by path that is BaseClass or derives from it; none (with "LoadClassMismatch") otherwise.
UClass* appLoadClass(UClass* BaseClass, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, DWORD LoadFlags);
// Installs appLoadObjectByPath as the object system's load-by-path entry.
void appInitPackagePathLoading();
// Destroys every reader of Package (all readers when none); the others forget imports into it.
void appResetPackageLoaders(UObject* Package);

// --- Writing ----------------------------------------------------------------------------------

// The writer of one package file: names and object references become the
// file's table indices; every write and the close of the file are checked.
class ULinkerSave : public ULinker, public FArchive, public FImportUsageCounters
{
	DECLARE_CLASS(ULinkerSave, ULinker, CLASS_Transient, Core)
	DECLARE_LINKER_ALLOCATION()
public:
	// Opens Filename for writing; Success is 1 when it opened ("OpenFailed" otherwise).
	ULinkerSave(UObject* InRoot, const TCHAR* InFilename);
	// Drops the file writer (a writer never closed leaves the target as it was).
	void Destroy() override;
	void Serialize(FArchive& Ar) override { ULinker::Serialize(Ar); }

	UBOOL IsReady() const { return Success == 1; }
	// Closes the file; false when any write or the close itself failed.
	UBOOL CloseWriter();

	// Archive part.
	void Serialize(void* V, INT Length) override;
	FArchive& SerializeObject(UObject*& Object) override;
	FArchive& SerializeName(FName& Name) override;
	INT MapName(FName* Name) override;
	INT MapObject(UObject* Object) override;
	INT Tell() override;
	void Seek(INT InPos) override;

	// Use counts while tagging.
	void RaiseObjectUsage(UObject* Object) override;
	void RaiseNameUsage(FName Name) override;

	FArchive* Saver = nullptr;
	// Per slot of the object table: the use count while tagging, then the reference value.
	TArray<INT> ObjectIndices;
	// Per entry of the name table: the use count while tagging, then the index in the file.
	TArray<INT> NameIndices;
};

// Progress of a save, as a fraction between 0 and 1.
typedef void (*FSaveProgressFunc)(FLOAT Fraction, void* Context);

// Writes InOuter (none: objects of any package), or what is reachable from
// Base and the objects carrying TopLevelFlags, into Filename. The file is
// written through the file manager's atomic writer (a new file beside it,
// put in Filename's place once it is on the disk);
// Conform, when given, is a reader of an earlier version whose name and
// export order the new file keeps. True when the file was written and moved
// into place; on failure Filename is left as it was.
UBOOL appSavePackage(UObject* InOuter, UObject* Base, DWORD TopLevelFlags, const TCHAR* Filename,
	ULinkerLoad* Conform = nullptr, FSaveProgressFunc Progress = nullptr, void* ProgressContext = nullptr);
