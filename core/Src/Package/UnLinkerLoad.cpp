// The package reader: tables read and checked once, exports created on
// demand, their bytes read at preload within the export's own range.
#include "core/Package/UnLinker.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CompactIndex.h"
#include "core/Object/CoreClasses.h"
#include "core/Package/PackageFiles.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/FileManager.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"
#include "Object/ObjectTableInternal.h"

#include <cstring>

TArray<ULinkerLoad*> GPackageLinkers;

// --- ULinker ------------------------------------------------------------------------------

IMPLEMENT_CLASS(ULinker)
IMPLEMENT_CLASS(ULinkerLoad)
IMPLEMENT_CLASS(ULinkerSave)

void* appAllocateLinkerMemory(SIZE_T Size)
{
	void* Memory = appMalloc(Size, TEXT("Linker"));
	if (!Memory) appErrorf(TEXT("Out of memory creating a package linker"));
	std::memset(Memory, 0, Size);
	return Memory;
}

ULinker::ULinker(UClass* InClass, UObject* InRoot, const TCHAR* InFilename)
	: UObject(InClass, GTransientPackage, FName(NAME_None), 0), LinkerRoot(InRoot),
	  Filename(InFilename ? InFilename : TEXT(""))
{
	if (GIsEditor) ContextFlags |= OF_LoadForEdit;
	if (GIsClient) ContextFlags |= OF_LoadForClient;
	// This program always runs its own server side as well.
	ContextFlags |= OF_LoadForServer;
}

void ULinker::ReportError(const TCHAR* Key, const TCHAR* Detail)
{
	LastErrorKey = Key;
	const TCHAR* Text = appCoreErrorText(Key);
	if (!Detail) Detail = TEXT("");
	// The warning device of a game shows nothing: the log is where a refused
	// package is told, and the recorded error names the file for whoever
	// reports the failed load.
	if (GLog) GLog->Logf(NAME_Warning, TEXT("%s: %s (%s)"), Text, Detail, *Filename);
	if (GWarn && GWarn != GLog) GWarn->Logf(NAME_Warning, TEXT("%s: %s (%s)"), Text, Detail, *Filename);
	if (appStrcmp(*Filename, Detail) == 0) appRecordErrorf(TEXT("%s: %s"), Text, Detail);
	else appRecordErrorf(TEXT("%s: %s (%s)"), Text, Detail, *Filename);
}

void ULinker::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	ImportMap.CountBytes(Ar);
	ExportMap.CountBytes(Ar);
	Ar << NameMap << LinkerRoot;
	for (INT i = 0; i < ExportMap.Num(); ++i) Ar << ExportMap(i).ObjectName;
	for (INT i = 0; i < ImportMap.Num(); ++i)
	{
		FImportEntry& I = ImportMap(i);
		UObject* Source = I.SourceLinker;
		Ar << Source;
		// A reference walk that drops the reader (it never does today) is followed.
		if (!Source) I.SourceLinker = nullptr;
		Ar << I.ClassPackage << I.ClassName;
	}
}

FString ULinker::ImportFullName(INT i) const
{
	if (!ImportMap.IsValidIndex(i)) return FString(TEXT("None"));
	FString Path;
	// Outer chains were checked to end and to stay inside the table.
	for (INT j = i, Guard = 0; j >= 0 && Guard <= ImportMap.Num(); ++Guard)
	{
		const FImportEntry& E = ImportMap(j);
		Path = Path.Len() ? FString(*E.ObjectName) + TEXT(".") + Path : FString(*E.ObjectName);
		j = E.PackageIndex < 0 ? -E.PackageIndex - 1 : INDEX_NONE;
	}
	return FString(*ImportMap(i).ClassName) + TEXT(" ") + Path;
}

FString ULinker::ExportFullName(INT i, const TCHAR* RootReplacement) const
{
	if (!ExportMap.IsValidIndex(i)) return FString(TEXT("None"));
	FString Path;
	for (INT j = i, Guard = 0; j >= 0 && Guard <= ExportMap.Num(); ++Guard)
	{
		const FExportEntry& E = ExportMap(j);
		Path = Path.Len() ? FString(*E.ObjectName) + TEXT(".") + Path : FString(*E.ObjectName);
		j = E.PackageIndex > 0 ? E.PackageIndex - 1 : INDEX_NONE;
	}
	const TCHAR* Root = RootReplacement ? RootReplacement : (LinkerRoot ? LinkerRoot->GetPath() : TEXT("None"));
	FName ClassName(NAME_Class);
	const INT C = ExportMap(i).ClassIndex;
	if (C < 0 && ImportMap.IsValidIndex(-C - 1)) ClassName = ImportMap(-C - 1).ObjectName;
	else if (C > 0 && ExportMap.IsValidIndex(C - 1)) ClassName = ExportMap(C - 1).ObjectName;
	return FString(*ClassName) + TEXT(" ") + Root + TEXT(".") + Path;
}

// --- Services -------------------------------------------------------------------------------

namespace
{
	// Preloads nest through super fields, classes and references; a damaged package
	// can chain them without end, so the nesting is bounded.
	INT GPreloadDepth = 0;
	// The live loader the object names, or none. The object's pointer is only
	// compared, never followed: it may name a loader gone. Objects preloaded
	// one after another mostly share a loader, so the list's entry that
	// answered last is asked first, instead of a walk of every open package's.
	ULinkerLoad* LoaderOf(UObject* Object)
	{
		ULinker* L = Object ? Object->GetLinker() : nullptr;
		if (!L) return nullptr;
		static INT LastAnswered = 0;
		if (LastAnswered < GPackageLinkers.Num() && GPackageLinkers(LastAnswered) == L)
			return GPackageLinkers(LastAnswered);
		for (INT i = 0; i < GPackageLinkers.Num(); ++i)
			if (GPackageLinkers(i) == L)
			{
				LastAnswered = i;
				return GPackageLinkers(i);
			}
		return nullptr;
	}
	// Whether the object is a structure, whose parent structure is loaded
	// first. Most preloads are of objects of one class that is none, so the
	// last such class is remembered while no object has left the table (it
	// is then still that class).
	UStruct* AsStruct(UObject* Object)
	{
		static const UClass* PlainClass = nullptr;
		static DWORD PlainRemovals = 0;
		const UClass* Class = Object->GetClass();
		if (Class == PlainClass && PlainRemovals == GObjectTableRemovals)
			return nullptr;
		UStruct* Struct = Cast<UStruct>(Object);
		if (!Struct)
		{
			PlainClass = Class;
			PlainRemovals = GObjectTableRemovals;
		}
		return Struct;
	}
	void PreloadService(UObject* Object)
	{
		if (ULinkerLoad* L = LoaderOf(Object)) L->Preload(Object);
	}
	void ClearExportService(ULinker* Linker, INT ExportIndex)
	{
		if (Linker && Linker->ExportMap.IsValidIndex(ExportIndex)) Linker->ExportMap(ExportIndex).Object = nullptr;
	}
	void ForgetService()
	{
		for (INT i = 0; i < GPackageLinkers.Num(); ++i) GPackageLinkers(i)->ForgetNonNativeImports();
	}
	void ResetService(UObject* Package, UBOOL, UBOOL) { appResetPackageLoaders(Package); }
	void ExitService() { appResetPackageLoaders(nullptr); }
	void SerializeLoadersService(FArchive& Ar)
	{
		for (INT i = 0; i < GPackageLinkers.Num(); ++i)
		{
			UObject* Linker = GPackageLinkers(i);
			Ar << Linker;
		}
	}
}

void appInitPackageLoaders()
{
	GObjectSystemServices.PreloadObject = &PreloadService;
	GObjectSystemServices.ClearExportObject = &ClearExportService;
	GObjectSystemServices.ForgetResolvedImports = &ForgetService;
	GObjectSystemServices.ResetLoaders = &ResetService;
	GObjectSystemServices.ExitLoaders = &ExitService;
	GObjectSystemServices.SerializeLoaders = &SerializeLoadersService;
	appInitPackagePathLoading();
}

void appResetPackageLoaders(UObject* Package)
{
	for (INT i = GPackageLinkers.Num() - 1; i >= 0; --i)
	{
		if (i >= GPackageLinkers.Num()) continue;
		ULinkerLoad* L = GPackageLinkers(i);
		if (!Package || L->LinkerRoot == Package) delete L;
		else L->ForgetImportsInto(Package);
	}
}

// appLoadPackageFile, which also gives the file it found and refused (empty
// when it refused none), so that its caller need not look for it again.
static ULinkerLoad* OpenPackageFile(UObject* InOuter, const TCHAR* Filename, DWORD LoadFlags, TCHAR (&RefusedFile)[1024]);

// --- ULinkerLoad: construction ---------------------------------------------------------------

ULinkerLoad::ULinkerLoad(UObject* InRoot, const TCHAR* InFilename, DWORD InLoadFlags, FArchive* InLoader)
	: ULinker(ULinkerLoad::StaticClass(), InRoot, InFilename), LoadFlags(InLoadFlags), Loader(InLoader)
{
	appInitPackageLoaders();
	ArIsLoading = 1;
	ArIsPersistent = 1;
	ArForEdit = GIsEditor;
	ArForClient = 1;
	ArForServer = 1;

	// A file cut short is a damaged package like any other, refused with its
	// name: reads past its end go to the log, never to the critical device.
	if (!Loader && GFileManager) Loader = GFileManager->CreateFileReader(*Filename, 0, GLog);
	if (!Loader)
	{
		ReportError(TEXT("OpenFailed"), *Filename);
		return;
	}
	for (INT i = 0; i < GPackageLinkers.Num(); ++i)
		if (GPackageLinkers(i)->LinkerRoot == LinkerRoot)
		{
			ReportError(TEXT("LinkerExists"), LinkerRoot ? LinkerRoot->GetName() : TEXT("None"));
			return;
		}
	FileSize = Loader->TotalSize();
	*Loader << Summary;
	Summary.ApplyVersions(*this);
	Summary.ApplyVersions(*Loader);
	if (Summary.Tag != PACKAGE_FILE_TAG)
	{
		ReportError(TEXT("BinaryFormat"), *Filename);
		return;
	}
	FString Detail;
	// The table reader checks the summary and, once read, the tables' references.
	if (Loader->IsError() || !appReadPackageTables(*Loader, Summary, ContextFlags, NameMap, ImportMap, ExportMap, Detail))
	{
		// A file that breaks the format's limits is refused as a whole.
		ReportError(TEXT("BinaryFormat"), Detail.Len() ? *Detail : *Filename);
		return;
	}
	// The table is complete and stays as it is while this reader lives.
	ArNames = NameMap.GetData();
	ArNameCount = NameMap.Num();
	// Readers made one after another take stamps in turn, 0 left out.
	static DWORD LastNamesStamp = 0;
	ArNamesStamp = ++LastNamesStamp ? LastNamesStamp : ++LastNamesStamp;
	// So does the export table, whose objects SerializeObject takes as made.
	if (ExportMap.Num())
	{
		ArObjects = reinterpret_cast<const BYTE*>(&ExportMap(0).Object);
		ArObjectCount = ExportMap.Num();
		ArObjectStride = static_cast<INT>(sizeof(FExportEntry));
	}
	if (UPackage* Package = Cast<UPackage>(LinkerRoot)) Package->PackageFlags = Summary.PackageFlags;
	InCreation.AddZeroed(ExportMap.Num());
	INT Buckets = EXPORT_HASH_MIN_BUCKETS;
	while (Buckets < ExportMap.Num() && Buckets < (1 << 24)) Buckets *= 2;
	ExportHash.Add(Buckets);
	for (INT b = 0; b < Buckets; ++b) ExportHash(b) = INDEX_NONE;
	// Exports of one class mostly follow one another: the class's names are
	// found again only where the class changes.
	FName ClassName, ClassPackage;
	for (INT i = 0; i < ExportMap.Num(); ++i)
	{
		if (i == 0 || ExportMap(i).ClassIndex != ExportMap(i - 1).ClassIndex)
			ExportClassNames(i, ClassName, ClassPackage);
		const INT Bucket = HashOf(ExportMap(i).ObjectName, ClassPackage, ClassName);
		ExportMap(i).HashNext = ExportHash(Bucket);
		ExportHash(Bucket) = i;
		// The tables were checked to keep every export's bytes inside the file.
		const INT DataEnd = ExportMap(i).SerialOffset + ExportMap(i).SerialSize;
		if (DataEnd > ExportDataEnd) ExportDataEnd = DataEnd;
	}
	GPackageLinkers.AddItem(this);
	if (!(LoadFlags & LOAD_NoVerify))
	{
		try
		{
			VerifyAllImports();
		}
		catch (...)
		{
			// A critical error unwinds through the making: nothing may go on naming
			// a reader that never came to be.
			Unlist();
			delete Loader;
			Loader = nullptr;
			throw;
		}
	}
	Success = 1;
}

void ULinkerLoad::Serialize(FArchive& Ar)
{
	ULinker::Serialize(Ar);
	DeferredLoaders.CountBytes(Ar);
	ExportHash.CountBytes(Ar);
}

void ULinkerLoad::Destroy()
{
	// Loaders still waiting would read from a closed file.
	DetachLazyLoaders(0);
	for (INT i = 0; i < ExportMap.Num(); ++i)
		if (UObject* Object = ExportMap(i).Object)
		{
			ExportMap(i).Object = nullptr;
			if (Object->GetLinker() == this) Object->ForgetLinker();
		}
	Unlist();
	delete Loader;
	Loader = nullptr;
	ULinker::Destroy();
}

void ULinkerLoad::Unlist()
{
	GPackageLinkers.RemoveItem(this);
	// Readers of other packages must not keep pointing at this one.
	for (INT i = 0; i < GPackageLinkers.Num(); ++i)
		for (INT j = 0; j < GPackageLinkers(i)->ImportMap.Num(); ++j)
		{
			FImportEntry& I = GPackageLinkers(i)->ImportMap(j);
			if (I.SourceLinker == this) { I.SourceLinker = nullptr; I.SourceIndex = INDEX_NONE; I.XObject = nullptr; }
		}
}

INT ULinkerLoad::HashOf(FName ObjectName, FName ClassPackage, FName ClassName) const
{
	// Mixed, so that the names of one package (mostly indices in a row) fill
	// a large table evenly; the bucket count is a power of two.
	const DWORD Key = static_cast<DWORD>(ObjectName.GetIndex()) + 31u * static_cast<DWORD>(ClassPackage.GetIndex()) + 7u * static_cast<DWORD>(ClassName.GetIndex());
	DWORD Mixed = Key * 0x9E3779B1u;
	Mixed ^= Mixed >> 15;
	return static_cast<INT>(Mixed & static_cast<DWORD>(ExportHash.Num() - 1));
}

INT ULinkerLoad::FirstInBucket(FName ObjectName, FName ClassPackage, FName ClassName) const
{
	return ExportHash.Num() ? ExportHash(HashOf(ObjectName, ClassPackage, ClassName)) : INDEX_NONE;
}

void ULinkerLoad::ExportClassNames(INT i, FName& ClassName, FName& ClassPackage) const
{
	ClassName = FName(NAME_Class);
	ClassPackage = FName(NAME_Core);
	const INT C = ExportMap(i).ClassIndex;
	if (C < 0 && ImportMap.IsValidIndex(-C - 1))
	{
		const FImportEntry& I = ImportMap(-C - 1);
		ClassName = I.ObjectName;
		ClassPackage = ImportMap.IsValidIndex(-I.PackageIndex - 1) ? ImportMap(-I.PackageIndex - 1).ObjectName : FName(NAME_None);
	}
	else if (C > 0 && ExportMap.IsValidIndex(C - 1))
	{
		ClassName = ExportMap(C - 1).ObjectName;
		ClassPackage = LinkerRoot ? LinkerRoot->GetFName() : FName(NAME_None);
	}
}

// --- Finding and creating -----------------------------------------------------------------

INT ULinkerLoad::FindExport(FName ClassName, FName ClassPackage, FName ObjectName, INT OuterIndex)
{
	for (INT Pass = 0; Pass < 2; ++Pass)
	{
		for (INT j = FirstInBucket(ObjectName, ClassPackage, ClassName), Guard = 0; j != INDEX_NONE && Guard <= ExportMap.Num(); j = ExportMap(j).HashNext, ++Guard)
		{
			const FExportEntry& E = ExportMap(j);
			FName EClass, EPackage;
			ExportClassNames(j, EClass, EPackage);
			if (E.ObjectName == ObjectName && (OuterIndex == INDEX_NONE || E.PackageIndex == OuterIndex)
				&& EClass == ClassName && EPackage == ClassPackage)
				return j;
		}
		// A subclass instance matches its base class's name.
		for (INT j = 0; j < ExportMap.Num(); ++j)
		{
			const FExportEntry& E = ExportMap(j);
			if (E.ObjectName != ObjectName || (OuterIndex != INDEX_NONE && E.PackageIndex != OuterIndex)) continue;
			UClass* Class = Cast<UClass>(ObjectFromIndex(E.ClassIndex));
			for (UClass* C = Class; C; C = C->GetSuperClass())
				if (C->GetFName() == ClassName) return j;
		}
		if (appStricmp(*ClassName, TEXT("Mesh")) != 0) break;
		ClassName = FName(TEXT("LodMesh"));
	}
	return INDEX_NONE;
}

UBOOL ULinkerLoad::ExistsByName(UClass* Class, FName Name)
{
	if (!Class || !Class->GetOuter()) return 0;
	return FindExport(Class->GetFName(), Class->GetOuter()->GetFName(), Name) != INDEX_NONE;
}

UObject* ULinkerLoad::CreateByName(UClass* Class, FName Name, DWORD InLoadFlags, UBOOL Report)
{
	// Existence is its own query (ExistsByName), never a sentinel pointer.
	if (InLoadFlags & LOAD_Verify) return nullptr;
	const INT i = Class && Class->GetOuter() ? FindExport(Class->GetFName(), Class->GetOuter()->GetFName(), Name) : INDEX_NONE;
	if (i != INDEX_NONE) return CreateExportObject(i);
	if (Report) ReportError(TEXT("FailedCreate"), *Name);
	return nullptr;
}

UObject* ULinkerLoad::ObjectFromIndex(INT Index)
{
	if (Index > 0) return ExportMap.IsValidIndex(Index - 1) ? CreateExportObject(Index - 1) : nullptr;
	if (Index < 0) return ImportMap.IsValidIndex(-Index - 1) ? CreateImportObject(-Index - 1) : nullptr;
	return nullptr;
}

// The run of exports being made (one class in one outer), for every loader.
static FObjectRun GExportRun;

UObject* ULinkerLoad::CreateExportObject(INT i)
{
	if (!ExportMap.IsValidIndex(i)) return nullptr;
	FExportEntry& E = ExportMap(i);
	if (E.Object || !(E.ObjectFlags & ContextFlags)) return E.Object;
	// Most calls find the object made already (every reference read asks):
	// the making is apart, so that they pay for none of its registers.
	// The entry and its index are handed over as arguments, which stay in
	// registers across the calls below, where captures would be read again.
	return [this](const INT i, FExportEntry& E) __attribute__((noinline)) -> UObject*
	{
		if (InCreation(i))
		{
			// A class, super or outer reference back to the export being created.
			ReportError(TEXT("FailedCreate"), *ExportFullName(i));
			return nullptr;
		}
		InCreation(i) = 1;
		// The core classes never move once made: found once, together.
		static const struct { UClass* Class; UClass* Object; UClass* Struct; } Core{ UClass::StaticClass(), UObject::StaticClass(), UStruct::StaticClass() };
		UClass* const ClassClass = Core.Class;
		UClass* const ObjectClass = Core.Object;
		UClass* const StructClass = Core.Struct;
		// Nearly every export's class is an import resolved long before, an
		// object of the class of classes itself: both are taken without a call.
		UObject* ClassObject = nullptr;
		const INT ClassImport = E.ClassIndex < 0 ? -(E.ClassIndex + 1) : INDEX_NONE;
		if (E.ClassIndex < 0 && ImportMap.IsValidIndex(ClassImport) && ImportMap(ClassImport).XObject)
			ClassObject = ImportMap(ClassImport).XObject;
		else
			ClassObject = ObjectFromIndex(E.ClassIndex);
		UClass* Class = !ClassObject ? ClassClass
			: ClassObject->GetClass() == ClassClass ? static_cast<UClass*>(ClassObject) : Cast<UClass>(ClassObject);
		UObject* Result = nullptr;
		// The names differ in case at most where they match: the text is compared
		// only then.
		const FName ClassFName = Class ? Class->GetFName() : FName(NAME_None);
		if (Class && (ClassFName != NAME_Camera || appStrcmp(Class->GetName(), TEXT("Camera")) != 0)
			&& (ClassFName != NAME_PlayerInput || appStrcmp(Class->GetName(), TEXT("PlayerInput")) != 0))
		{
			Preload(Class);
			UObject* Outer = E.PackageIndex ? ObjectFromIndex(E.PackageIndex) : LinkerRoot;
			if (E.Object)
				Result = E.Object;
			else if (Outer)
			{
				// Re-creating an object of another class in place (a class object
				// replaced by a plain one) would leave references of the old type.
				UObject* Existing = appFindObjectByName(ObjectClass, Outer, E.ObjectName);
				if (Existing && Existing->GetClass() != Class)
				{
					ReportError(TEXT("FailedCreate"), *ExportFullName(i));
					InCreation(i) = 0;
					return nullptr;
				}
				// Exports come in runs of one class in one outer: what making one
				// checks and works out is done once for the run.
				const UBOOL InRun = !Existing && (GExportRun.Holds(Class, Outer) || GExportRun.Prepare(Class, Outer));
				// A file from outside may name a class that cannot be made there: the
				// load fails with its error instead of stopping the program.
				if (!InRun && ((Class->ClassFlags & CLASS_Abstract) || (Class->WithinClass && !Outer->IsA(Class->WithinClass))))
				{
					ReportError((Class->ClassFlags & CLASS_Abstract) ? TEXT("CreateAbstract") : TEXT("CreateNotWithin"), *ExportFullName(i));
					InCreation(i) = 0;
					return nullptr;
				}
				const DWORD Flags = (E.ObjectFlags & PACKAGE_EXPORT_FLAGS_MASK) | OF_NeedLoad | OF_NeedPostLoad;
				// Read before the making, whose constructor may begin another run.
				const UBOOL RunStructs = GExportRun.MakesStructs, RunClasses = GExportRun.MakesClasses;
				Result = InRun ? GExportRun.Make(E.ObjectName, Flags) : nullptr;
				const UBOOL MadeInRun = Result != nullptr;
				if (!Result)
					Result = Existing ? UObject::ConstructObject(Class, Outer, E.ObjectName, Flags, nullptr, GError)
						: appConstructNewObject(Class, Outer, E.ObjectName, Flags, GError);
				if (Result)
				{
					E.Object = Result;
					Result->SetLinker(this, i);
					E.Object = Result;
					GLoadedObjects.AddItem(Result);
					if (E.SuperIndex && (MadeInRun ? RunStructs : Result->IsA(StructClass)))
					{
						UStruct* Struct = static_cast<UStruct*>(Result);
						UStruct* Super = Cast<UStruct>(ObjectFromIndex(E.SuperIndex));
						if (Super && UField::SuperChainReaches(Super, Struct))
						{
							GLog->Logf(NAME_Warning, TEXT("%s would be its own super: refused"), *ExportFullName(i));
							Super = nullptr;
						}
						Struct->SuperField = Super;
					}
					if (MadeInRun ? RunClasses : Result->IsA(ClassClass)) static_cast<UClass*>(Result)->Bind();
				}
			}
		}
		InCreation(i) = 0;
		return Result;
	}(i, E);
}

UObject* ULinkerLoad::CreateImportObject(INT i)
{
	if (!ImportMap.IsValidIndex(i)) return nullptr;
	FImportEntry& I = ImportMap(i);
	if (I.XObject) return I.XObject;
	if (!I.SourceLinker)
	{
		UObject::BeginLoad();
		ResolveImport(i);
		UObject::EndLoad();
	}
	if (I.SourceLinker && I.SourceIndex != INDEX_NONE)
	{
		I.XObject = I.SourceLinker->CreateExportObject(I.SourceIndex);
		++GResolvedImportCount;
	}
	return I.XObject;
}

UBOOL ULinkerLoad::SearchSource(INT i)
{
	FImportEntry& I = ImportMap(i);
	ULinkerLoad* S = I.SourceLinker;
	const FImportEntry* OuterImport = I.PackageIndex < 0 ? &ImportMap(-I.PackageIndex - 1) : nullptr;
	for (INT j = S->FirstInBucket(I.ObjectName, I.ClassPackage, I.ClassName), Guard = 0;
		j != INDEX_NONE && Guard <= S->ExportMap.Num(); j = S->ExportMap(j).HashNext, ++Guard)
	{
		const FExportEntry& E = S->ExportMap(j);
		FName EClass, EPackage;
		S->ExportClassNames(j, EClass, EPackage);
		if (E.ObjectName != I.ObjectName || EClass != I.ClassName || EPackage != I.ClassPackage) continue;
		if (OuterImport && OuterImport->SourceLinker)
		{
			if (OuterImport->SourceIndex == INDEX_NONE ? E.PackageIndex != 0
				: (E.PackageIndex != OuterImport->SourceIndex + 1 && E.PackageIndex != 0))
				continue;
		}
		if (!(E.ObjectFlags & OF_Public))
		{
			UPackage* Package = Cast<UPackage>(LinkerRoot);
			if (LoadFlags & LOAD_Forgiving) { if (Package) Package->PackageFlags |= PACKAGE_FLAG_BROKEN_LINKS; }
			else ReportError(TEXT("FailedImportPrivate"), *ImportFullName(i));
			// A private object is not for other packages: the import stays unresolved.
			return 1;
		}
		I.SourceIndex = j;
		return 1;
	}
	return 0;
}

void ULinkerLoad::ResolveImport(INT i)
{
	if (!ImportMap.IsValidIndex(i)) return;
	FImportEntry& I = ImportMap(i);
	if ((I.SourceLinker && I.SourceIndex != INDEX_NONE) || I.ClassPackage == FName(NAME_None)
		|| I.ClassName == FName(NAME_None) || I.ObjectName == FName(NAME_None))
		return;
	// A package import found to have no file is not looked for again for
	// each import inside it: each look lists the search paths' folders.
	if (I.PackageIndex == 0 && I.XObject && !I.SourceLinker)
		return;
	UObject* ImportPackage = nullptr;
	if (I.PackageIndex == 0)
	{
		UPackage* Package = UObject::CreatePackage(nullptr, *I.ObjectName);
		if (!(LoadFlags & LOAD_NoOpenFiles) && Package && Package != LinkerRoot)
		{
			// The file refused is named by the look-up that found it: the
			// search paths' folders are listed once.
			TCHAR Refused[1024];
			I.SourceLinker = OpenPackageFile(Package, nullptr, LOAD_AllowMissingNative | (LoadFlags & LOAD_NoOpenFiles), Refused);
			if (!I.SourceLinker && Refused[0] && ImportsClassesOf(i)) RefuseDamagedScriptPackage(Refused);
		}
		// A package import is satisfied by the package object itself, whether or
		// not its file was found; the file's reader serves the objects inside it.
		I.XObject = Package;
		if (!I.SourceLinker) return;
	}
	else
	{
		const INT OuterIndex = -I.PackageIndex - 1;
		ResolveImport(OuterIndex);
		I.SourceLinker = ImportMap(OuterIndex).SourceLinker;
		INT Top = i;
		for (INT Guard = 0; ImportMap(Top).PackageIndex < 0 && Guard <= ImportMap.Num(); ++Guard) Top = -ImportMap(Top).PackageIndex - 1;
		ImportPackage = UObject::CreatePackage(nullptr, *ImportMap(Top).ObjectName);
	}
	UBOOL Handled = 0;
	if (I.SourceLinker && I.SourceLinker != this)
	{
		Handled = SearchSource(i);
		if (I.SourceIndex == INDEX_NONE && appStricmp(*I.ClassName, TEXT("Mesh")) == 0)
		{
			const FName Saved = I.ClassName;
			I.ClassName = FName(TEXT("LodMesh"));
			Handled = SearchSource(i);
			if (I.SourceIndex == INDEX_NONE) I.ClassName = Saved;
		}
	}
	UBOOL Tolerated = 0;
	if (I.SourceIndex == INDEX_NONE && ImportPackage && !Handled)
	{
		UObject* ClassPackage = UObject::FindObject(UPackage::StaticClass(), nullptr, *I.ClassPackage);
		UClass* Class = ClassPackage ? static_cast<UClass*>(UObject::FindObject(UClass::StaticClass(), ClassPackage, *I.ClassName)) : nullptr;
		UObject* Found = Class ? UObject::FindObject(Class, ImportPackage, *I.ObjectName) : nullptr;
		const DWORD NativeFlags = OF_Public | OF_Native | OF_Transient;
		if (Found && (Found->GetFlags() & NativeFlags) == NativeFlags)
		{
			I.XObject = Found;
			++GResolvedImportCount;
		}
		else if (Class)
			Tolerated = 1;
	}
	if (I.SourceIndex == INDEX_NONE && !I.XObject && !Tolerated && !Handled)
	{
		UPackage* Package = Cast<UPackage>(LinkerRoot);
		if (LoadFlags & LOAD_Forgiving) { if (Package) Package->PackageFlags |= PACKAGE_FLAG_BROKEN_LINKS; }
		else ReportError(TEXT("FailedImport"), *ImportFullName(i));
	}
}

UBOOL ULinkerLoad::ImportsClassesOf(INT PackageImport) const
{
	for (INT j = 0; j < ImportMap.Num(); ++j)
		if (ImportMap(j).PackageIndex == -PackageImport - 1 && ImportMap(j).ClassName == NAME_Class) return 1;
	return 0;
}

void ULinkerLoad::RefuseDamagedScriptPackage(const TCHAR* File)
{
	// A package whose file is missing leaves its imports to the native
	// objects of its name. One whose file is there but cannot be read would
	// leave every object made of its classes without them, and a game in play
	// without its rules: the program stops, naming the file.
	appErrorf(TEXT("The script package %s cannot be read: %s"), File, appGetLastRecordedError());
}

void ULinkerLoad::VerifyAllImports()
{
	if (Verified) return;
	if (UPackage* Package = Cast<UPackage>(LinkerRoot)) Package->PackageFlags &= ~PACKAGE_FLAG_BROKEN_LINKS;
	for (INT i = 0; i < ImportMap.Num(); ++i) ResolveImport(i);
	Verified = 1;
}

void ULinkerLoad::CreateAllExports()
{
	// The object tables take every export without growing on the way (each
	// growth of a large table copies it into fresh memory).
	const SQWORD Objects = static_cast<SQWORD>(GObjectTable.Num()) + ExportMap.Num();
	const SQWORD Loaded = static_cast<SQWORD>(GLoadedObjects.Num()) + ExportMap.Num();
	if (Objects <= MAXINT) GObjectTable.Reserve(static_cast<INT>(Objects));
	if (Loaded <= MAXINT) GLoadedObjects.Reserve(static_cast<INT>(Loaded));
	// The object hash too: each doubling on the way walks every object again.
	appReserveObjectHash(ExportMap.Num());
	// Each plain export is read right after it is made, while its memory is
	// still in the cache: the load's end would come back to it long after,
	// every object of a large package gone from the cache by then. Only
	// inside a load's bracket (whose end post-loads them all, as before) and
	// outside any preload (one under way holds its own bytes); structures
	// are read at the end, once the whole table is made, as their chains
	// may name exports made later.
	const UBOOL ReadAsMade = GLoadDepth > 0 && GPreloadDepth == 0;
	for (INT i = 0; i < ExportMap.Num(); ++i)
	{
		UObject* Made = CreateExportObject(i);
		if (ReadAsMade && Made && (Made->GetFlags() & OF_NeedLoad) && Made->GetLinker() == this && !AsStruct(Made))
			PreloadNeeded(Made, 1);
	}
}

void ULinkerLoad::ForgetNonNativeImports()
{
	for (INT i = 0; i < ImportMap.Num(); ++i)
		if (ImportMap(i).XObject && !(ImportMap(i).XObject->GetFlags() & OF_Native)) ImportMap(i).XObject = nullptr;
}

void ULinkerLoad::ForgetImportsInto(UObject* Package)
{
	for (INT i = 0; i < ImportMap.Num(); ++i)
	{
		FImportEntry& I = ImportMap(i);
		if (I.XObject && (I.XObject == Package || I.XObject->IsIn(Package))) I.XObject = nullptr;
		if (I.SourceLinker && I.SourceLinker->LinkerRoot == Package) { I.SourceLinker = nullptr; I.SourceIndex = INDEX_NONE; }
	}
}

// --- Archive part ------------------------------------------------------------------------

void ULinkerLoad::ShowHeld(INT Pos)
{
	const BYTE* Start = HeldBytes.GetData() + HeldBase;
	ArWindow = Start + (Pos - HeldStart);
	ArWindowEnd = Start + HeldSize;
}

void ULinkerLoad::Serialize(void* V, INT Length)
{
	if (Length <= 0) return;
	if (HeldBase != INDEX_NONE && ArWindow)
	{
		// Inside the held export, whose end is the preload's end.
		if (ArIsError || ArWindowEnd - ArWindow < Length)
		{
			std::memset(V, 0, static_cast<size_t>(Length));
			++PreloadOverruns;
			return;
		}
		std::memcpy(V, ArWindow, static_cast<size_t>(Length));
		ArWindow += Length;
		return;
	}
	const INT Pos = Loader ? Loader->Tell() : INDEX_NONE;
	if (!Loader || ArIsError || (PreloadEnd != INDEX_NONE && (Pos < 0 || static_cast<SQWORD>(Pos) + Length > PreloadEnd)))
	{
		// Reading past the export's end would take another object's bytes.
		std::memset(V, 0, static_cast<size_t>(Length));
		if (PreloadEnd != INDEX_NONE) ++PreloadOverruns;
		return;
	}
	Loader->Serialize(V, Length);
	if (Loader->IsError()) std::memset(V, 0, static_cast<size_t>(Length));
}

INT ULinkerLoad::Tell()
{
	if (HeldBase != INDEX_NONE && ArWindow) return HeldStart + static_cast<INT>(ArWindow - (HeldBytes.GetData() + HeldBase));
	return Loader ? Loader->Tell() : INDEX_NONE;
}
INT ULinkerLoad::TotalSize() { return PreloadEnd != INDEX_NONE ? PreloadEnd : (Loader ? Loader->TotalSize() : INDEX_NONE); }
void ULinkerLoad::Seek(INT InPos)
{
	if (!Loader || InPos < 0 || InPos > Loader->TotalSize()) return;
	if (HeldBase != INDEX_NONE)
	{
		if (InPos >= HeldStart && InPos <= HeldStart + HeldSize)
		{
			ShowHeld(InPos);
			return;
		}
		// Outside the held bytes the file serves the reads again.
		ClearWindow();
	}
	Loader->Seek(InPos);
}

void ULinkerLoad::AttachLazyLoader(FLazyLoader* LazyLoader)
{
	if (!LazyLoader) return;
	DeferredLoaders.AddItem(LazyLoader);
	LazyLoader->SavedAr = this;
	LazyLoader->SavedPos = Tell();
}

void ULinkerLoad::DetachLazyLoader(FLazyLoader* LazyLoader)
{
	if (!LazyLoader) return;
	DeferredLoaders.RemoveItem(LazyLoader);
	LazyLoader->SavedAr = nullptr;
	LazyLoader->SavedPos = 0;
}

void ULinkerLoad::DetachLazyLoaders(UBOOL LoadFirst)
{
	// A load may attach or detach others: work on a copy of the list.
	TArray<FLazyLoader*> Pending = DeferredLoaders;
	DeferredLoaders.Empty();
	for (INT i = 0; i < Pending.Num(); ++i)
	{
		FLazyLoader* L = Pending(i);
		if (LoadFirst && L->SavedAr == this) L->Load();
		L->SavedAr = nullptr;
		L->SavedPos = 0;
	}
}

FArchive& ULinkerLoad::SerializeName(FName& Name)
{
	INT Index = 0;
	appSerializeCompactIndex(*this, Index);
	if (NameMap.IsValidIndex(Index))
		Name = NameMap(Index);
	else
	{
		// A name outside the table is damage, not "None": the export is refused.
		Name = FName(NAME_None);
		NoteBadReference();
	}
	return *this;
}

FArchive& ULinkerLoad::SerializeObject(UObject*& Object)
{
	INT Index = 0;
	// Longer forms than one byte (most references of a large package)
	// straight from the window as well.
	const BYTE* const W = ArWindow;
	const INT Avail = static_cast<INT>(ArWindowEnd - W);
	INT Used = 0;
	if (!ArIsError)
	{
		// Up to three bytes (2^20), else the general form of a positive one.
		Used = appDecodeShortCompactIndex(W, Avail, Index);
		if (!Used && Avail >= 2 && (W[0] & 0xC0) == 0x40)
			Used = appDecodeCompactIndex(W, Avail < 5 ? Avail : 5, Index);
	}
	if (Used)
		ArWindow = W + Used;
	else
		appSerializeCompactIndex(*this, Index);
	// Most references name an object made or found already: nothing to
	// create or load.
	UObject* const Known = Index > 0 ? (Index <= ExportMap.Num() ? ExportMap(Index - 1).Object : nullptr)
		: Index < 0 && Index >= -ImportMap.Num() ? ImportMap(-Index - 1).XObject : nullptr;
	if (Known)
	{
		Object = Known;
		return *this;
	}
	const UBOOL InTables = Index == 0 || (Index > 0 ? ExportMap.IsValidIndex(Index - 1) : ImportMap.IsValidIndex(-Index - 1));
	if (!InTables)
	{
		// A reference outside both tables is damage, not a null reference.
		Object = nullptr;
		NoteBadReference();
		return *this;
	}
	Object = ObjectFromIndex(Index);
	return *this;
}

void ULinkerLoad::NoteBadReference()
{
	if (PreloadEnd != INDEX_NONE) ++PreloadOverruns;
	else SetError();
}


void ULinkerLoad::Preload(UObject* Object)
{
	if (!Object) return;
	if (GPreloadDepth >= 128)
	{
		ReportError(TEXT("BinaryFormat"), Object->GetName());
		return;
	}
	// Every export's creation and read asks for its class: mostly an object
	// read long ago (or never from a file), with nothing to do here, which
	// is why the reading is a call of its own.
	if (!(Object->GetFlags() & OF_NeedLoad)) return;
	PreloadNeeded(Object);
}

[[gnu::noinline]] void ULinkerLoad::PreloadNeeded(UObject* Object, UBOOL Plain)
{
	struct FDepth { FDepth() { ++GPreloadDepth; } ~FDepth() { --GPreloadDepth; } } Depth;
	ULinker* L = Object->GetLinker();
	if (L != this)
	{
		if (ULinkerLoad* Other = LoaderOf(Object)) Other->Preload(Object);
		return;
	}
	const INT i = Object->GetLinkerIndex();
	if (!(Object->GetFlags() & OF_NeedLoad) || !ExportMap.IsValidIndex(i)) return;
	if (UStruct* Struct = Plain ? nullptr : AsStruct(Object))
		if (Struct->SuperField) Preload(Struct->SuperField);
	const FExportEntry& E = ExportMap(i);
	const INT Saved = Loader->Tell();
	const INT SavedEnd = PreloadEnd;
	const INT OverrunsBefore = PreloadOverruns;
	const INT NestedBefore = NestedPreloadOverruns;
	NestedPreloadOverruns = 0;
	// The preload this one interrupts keeps its held bytes; they are found
	// again by offset, as the array may move.
	const INT OuterHeldBase = HeldBase;
	const INT OuterHeldStart = HeldStart;
	const INT OuterHeldSize = HeldSize;
	const INT OuterCursor = HeldBase != INDEX_NONE && ArWindow ? static_cast<INT>(ArWindow - HeldBytes.GetData()) : INDEX_NONE;
	// Each export is read and judged on its own: an error of the one before
	// (or of the one this one interrupts) must not turn its reads into zeros.
	const UBOOL ErrorBefore = ArIsError;
	const UBOOL LoaderErrorBefore = Loader->ArIsError;
	ArIsError = 0;
	Loader->ArIsError = 0;
	PreloadEnd = E.SerialOffset + E.SerialSize;
	HeldBase = INDEX_NONE;
	ClearWindow();
	// Only the outermost preload of all may replace the read-ahead bytes:
	// no other holds a view of them then.
	const UBOOL Outermost = GPreloadDepth == 1;
	if (Outermost && HeldBytes.Num() != ReadAheadSize)
		ReadAheadSize = 0;
	UBOOL InReadAhead = E.SerialSize > 0 && ReadAheadSize > 0 && E.SerialOffset >= ReadAheadStart
		&& E.SerialSize <= ReadAheadStart + ReadAheadSize - E.SerialOffset;
	if (!InReadAhead && Outermost && E.SerialSize > 0 && E.SerialOffset == LastPreloadEnd)
	{
		// The next exports' bytes with this one's, as far as the exports go.
		const INT Left = ExportDataEnd - E.SerialOffset;
		const INT Want = E.SerialSize > READ_AHEAD_BYTES ? E.SerialSize : READ_AHEAD_BYTES;
		const INT Ahead = Left < Want ? Left : Want;
		ReadAheadSize = 0;
		HeldBytes.Reset();
		if (Ahead >= E.SerialSize && Ahead <= HELD_BYTES_LIMIT)
		{
			HeldBytes.Add(Ahead);
			Loader->Seek(E.SerialOffset);
			Loader->Serialize(HeldBytes.GetData(), Ahead);
			if (Loader->IsError())
			{
				Loader->ArIsError = 0;
				HeldBytes.Reset();
			}
			else
			{
				ReadAheadStart = E.SerialOffset;
				ReadAheadSize = Ahead;
				InReadAhead = 1;
			}
		}
	}
	if (Outermost)
		LastPreloadEnd = PreloadEnd;
	const INT Base = HeldBytes.Num();
	if (InReadAhead)
	{
		HeldBase = E.SerialOffset - ReadAheadStart;
		HeldStart = E.SerialOffset;
		HeldSize = E.SerialSize;
		ShowHeld(E.SerialOffset);
	}
	else
	{
		// The export's bytes in one read; a read that fails leaves the file to
		// serve them piece by piece, as it would without holding them.
		Loader->Seek(E.SerialOffset);
		if (E.SerialSize > 0 && E.SerialSize <= HELD_BYTES_LIMIT - Base)
		{
			HeldBytes.Add(E.SerialSize);
			Loader->Serialize(HeldBytes.GetData() + Base, E.SerialSize);
			if (Loader->IsError())
			{
				Loader->ArIsError = 0;
				Loader->Seek(E.SerialOffset);
				HeldBytes.Remove(Base, HeldBytes.Num() - Base);
			}
			else
			{
				HeldBase = Base;
				HeldStart = E.SerialOffset;
				HeldSize = E.SerialSize;
				ShowHeld(E.SerialOffset);
			}
		}
		if (HeldBase == INDEX_NONE) Loader->Precache(E.SerialSize);
	}
	Object->ClearFlags(OF_NeedLoad);
	Object->SetFlags(OF_BeingPreloaded);
	Object->Serialize(*this);
	Object->ClearFlags(OF_BeingPreloaded);
	// An export that another one's reading brought in answers for its own bytes.
	const INT Overruns = PreloadOverruns - OverrunsBefore;
	if (Overruns != NestedPreloadOverruns || ArIsError || Loader->ArIsError)
		ReportError(TEXT("BinaryFormat"), *ExportFullName(i));
	NestedPreloadOverruns = NestedBefore + Overruns;
	ArIsError = ErrorBefore;
	Loader->ArIsError = LoaderErrorBefore;
	// What this preload held after the bytes it found there goes.
	if (Base == 0) HeldBytes.Reset();
	else if (HeldBytes.Num() > Base) HeldBytes.Remove(Base, HeldBytes.Num() - Base);
	HeldBase = OuterHeldBase;
	HeldStart = OuterHeldStart;
	HeldSize = OuterHeldSize;
	ClearWindow();
	// The file goes back where the interrupted read stood, whatever this one read.
	PreloadEnd = SavedEnd;
	if (Loader->Tell() != Saved)
		Loader->Seek(Saved);
	if (OuterCursor != INDEX_NONE)
	{
		ArWindow = HeldBytes.GetData() + OuterCursor;
		ArWindowEnd = HeldBytes.GetData() + OuterHeldBase + OuterHeldSize;
	}
}

// --- Entry points -----------------------------------------------------------------------------

static ULinkerLoad* OpenPackageFile(UObject* InOuter, const TCHAR* Filename, DWORD LoadFlags, TCHAR (&RefusedFile)[1024])
{
	RefusedFile[0] = 0;
	if (InOuter)
		for (INT i = 0; i < GPackageLinkers.Num(); ++i)
			if (GPackageLinkers(i)->LinkerRoot == InOuter) return GPackageLinkers(i);
	if (LoadFlags & LOAD_NoOpenFiles) return nullptr;
	TCHAR Found[1024];
	UObject* Package = InOuter;
	if (Filename && Filename[0])
	{
		// A file the program names by its own path is taken as it is; plain
		// names go through the search paths.
		const UBOOL Direct = (appStrchr(Filename, '/') || appStrchr(Filename, '\\')) && appStrlen(Filename) < 1024
			&& GFileManager && GFileManager->FileSize(Filename) >= 0;
		if (Direct)
			appStrncpy(Found, Filename, 1024);
		else if (!appFindPackageFile(Filename, nullptr, Found, 1024))
		{
			appRecordErrorf(appCoreErrorText(TEXT("FileNotFound")), Filename);
			return nullptr;
		}
		const TCHAR* Base = Filename;
		for (const TCHAR* C = Filename; *C; ++C)
			if (*C == '\\' || *C == '/' || *C == ':') Base = C + 1;
		TCHAR Name[256];
		INT n = 0;
		for (; Base[n] && Base[n] != '.' && n < 255; ++n) Name[n] = Base[n];
		Name[n] = 0;
		UPackage* FilePackage = n ? UObject::CreatePackage(nullptr, Name) : nullptr;
		if (!InOuter)
		{
			if (!FilePackage)
			{
				appRecordErrorf(appCoreErrorText(TEXT("FilenameToPackage")), Filename);
				return nullptr;
			}
			Package = FilePackage;
			for (INT i = 0; i < GPackageLinkers.Num(); ++i)
				if (GPackageLinkers(i)->LinkerRoot == Package) return GPackageLinkers(i);
		}
		else if (FilePackage != InOuter)
			appResetPackageLoaders(InOuter);
	}
	else if (InOuter)
	{
		if (!appFindPackageFile(InOuter->GetName(), nullptr, Found, 1024))
		{
			if (!(LoadFlags & LOAD_AllowMissingNative))
				appRecordErrorf(appCoreErrorText(TEXT("PackageNotFound")), InOuter->GetName());
			return nullptr;
		}
	}
	else
	{
		appRecordErrorf(appCoreErrorText(TEXT("PackageResolveFailed")));
		return nullptr;
	}
	ULinkerLoad* Linker = new ULinkerLoad(Package, Found, LoadFlags);
	if (!Linker->IsReady())
	{
		GPackageLinkers.RemoveItem(Linker);
		delete Linker;
		appStrncpy(RefusedFile, Found, 1024);
		return nullptr;
	}
	return Linker;
}

ULinkerLoad* appLoadPackageFile(UObject* InOuter, const TCHAR* Filename, DWORD LoadFlags)
{
	TCHAR Refused[1024];
	return OpenPackageFile(InOuter, Filename, LoadFlags, Refused);
}

UObject* appLoadPackageContents(UObject* InOuter, const TCHAR* Filename, DWORD LoadFlags, UBOOL EmptyLoadedList)
{
	if (EmptyLoadedList) GLoadedObjects.Empty();
	UObject::BeginLoad();
	ULinkerLoad* Linker = appLoadPackageFile(InOuter, Filename, LoadFlags);
	if (Linker && !(LoadFlags & LOAD_Verify)) Linker->CreateAllExports();
	UObject* Result = Linker ? Linker->LinkerRoot : nullptr;
	UObject::EndLoad();
	return Result;
}
