// The package writer: tags what to save, orders names and objects by use
// (or by an earlier version of the package), writes the file under a
// temporary name and renames it onto the target in one step.
#include "core/Package/UnLinker.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/ChunkStack.h"
#include "core/Base/CompactIndex.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/FileManager.h"
#include "core/System/Localization.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"

#include <algorithm>
#include <vector>

// --- ULinkerSave ------------------------------------------------------------------------------

ULinkerSave::ULinkerSave(UObject* InRoot, const TCHAR* InFilename)
	: ULinker(ULinkerSave::StaticClass(), InRoot, InFilename)
{
	// The last line of the constructor sets Success, so a failed open returns without it, and
	// appSavePackage asks IsReady before it uses the linker.
	ArIsSaving = 1;
	ArIsPersistent = 1;
	ArForEdit = GIsEditor;
	ArForClient = 1;
	ArForServer = 1;
	// A write that fails says why (a full disk, a folder that refuses) in the log.
	Saver = GFileManager ? GFileManager->CreateFileWriter(*Filename, FILEWRITE_Atomic | FILEWRITE_EvenIfReadOnly, GLog) : nullptr;
	if (!Saver)
	{
		ReportError(TEXT("OpenFailed"), *Filename);
		return;
	}
	Summary.Tag = PACKAGE_FILE_TAG;
	Summary.FileVersion = FPackageSummary::MakeFileVersion(appGetPackageVersion(), PACKAGE_LICENSEE_VERSION);
	Summary.ExtraVersions = 0;
	if (UPackage* Package = Cast<UPackage>(LinkerRoot)) Summary.PackageFlags = Package->PackageFlags;
	Summary.ApplyVersions(*this);
	Summary.ApplyVersions(*Saver);
	// Both tables serve twice: they first count uses, indexed by object or name index, and
	// appSavePackage later overwrites the counts with the references and positions that go into
	// the file.
	ObjectIndices.AddZeroed(GObjectTable.Num());
	NameIndices.AddZeroed(FName::GetMaxNames());
	Success = 1;
}

void ULinkerSave::Destroy()
{
	delete Saver;
	Saver = nullptr;
	ULinker::Destroy();
}

UBOOL ULinkerSave::CloseWriter()
{
	if (!Saver) return 0;
	// A save gone wrong is given up: the writer then keeps the old file.
	if (ArIsError) Saver->SetError();
	// The error state is read after Close, because closing can itself fail, and before the delete
	// that ends the writer. A second call finds no Saver and returns 0.
	const UBOOL Closed = Saver->Close();
	const UBOOL Good = Closed && !Saver->IsError() && !ArIsError;
	delete Saver;
	Saver = nullptr;
	if (!Good) ArIsError = 1;
	return Good;
}

// An error sticks: once ArIsError is set, later writes are dropped. Writing without a Saver, as
// after CloseWriter, counts as an error, while an empty write does not.
void ULinkerSave::Serialize(void* V, INT Length)
{
	if (Length <= 0 || ArIsError) return;
	if (!Saver) { ArIsError = 1; return; }
	Saver->Serialize(V, Length);
	if (Saver->IsError()) ArIsError = 1;
}

// Gives the name's position in NameMap once the names are written; before that the slot holds its
// use count. Null is looked up as NAME_None, and an index outside the table gives 0.
INT ULinkerSave::MapName(FName* Name)
{
	const INT i = Name ? Name->GetIndex() : NAME_None;
	return NameIndices.IsValidIndex(i) ? NameIndices(i) : 0;
}

// The meaning of the result depends on the phase: a use count while the tables are sorted, then
// the signed reference once appSavePackage has numbered exports and imports. Null and objects
// outside the table give 0.
INT ULinkerSave::MapObject(UObject* Object)
{
	const INT i = Object ? Object->GetIndex() : INDEX_NONE;
	return ObjectIndices.IsValidIndex(i) ? ObjectIndices(i) : 0;
}

FArchive& ULinkerSave::SerializeName(FName& Name)
{
	INT Index = MapName(&Name);
	return appSerializeCompactIndex(*this, Index);
}

FArchive& ULinkerSave::SerializeObject(UObject*& Object)
{
	INT Index = MapObject(Object);
	return appSerializeCompactIndex(*this, Index);
}

INT ULinkerSave::Tell() { return Saver ? Saver->Tell() : INDEX_NONE; }

void ULinkerSave::Seek(INT InPos)
{
	if (!Saver) return;
	Saver->Seek(InPos);
	if (Saver->IsError()) ArIsError = 1;
}

// Counts one more use. With 100 slots and an object at index 104, the table grows by 104 + 1 - 100
// = 5 zeroed slots, so that 104 becomes the last index. Null gives INDEX_NONE, which is not
// counted.
void ULinkerSave::RaiseObjectUsage(UObject* Object)
{
	const INT i = Object ? Object->GetIndex() : INDEX_NONE;
	// Objects made after the writer get a slot of their own.
	if (i >= ObjectIndices.Num() && i < GObjectTable.Num()) ObjectIndices.AddZeroed(i + 1 - ObjectIndices.Num());
	if (ObjectIndices.IsValidIndex(i)) ++ObjectIndices(i);
}

void ULinkerSave::RaiseNameUsage(FName Name)
{
	const INT i = Name.GetIndex();
	if (i >= NameIndices.Num() && i < FName::GetMaxNames()) NameIndices.AddZeroed(i + 1 - NameIndices.Num());
	if (NameIndices.IsValidIndex(i)) ++NameIndices(i);
}

// --- Saving -----------------------------------------------------------------------------------

namespace
{
	enum : DWORD
	{
		SAVE_CLEAR_FLAGS = OF_TagImport | OF_TagExport | OF_LoadContextFlags,
		SAVE_NAME_FLAGS = OF_TagExport | OF_LoadContextFlags,
		PACKAGE_FLAG_SAVED = 0x1,
	};

	// Finds the objects that refer to one object, for the message of a private import.
	class FReferenceFinder : public FArchive
	{
	public:
		// Posing as a saving archive makes Serialize hand over an object's references;
		// SerializeObject only compares them and leaves the pointers as they are.
		explicit FReferenceFinder(UObject* InTarget) : Target(InTarget) { ArIsSaving = 1; ArIsPersistent = 1; }
		FArchive& SerializeObject(UObject*& Object) override
		{
			if (Object == Target) Found = 1;
			return *this;
		}
		UObject* Target;
		UBOOL Found = 0;
	};

	void NoteProgress(FSaveProgressFunc Progress, void* Context, FLOAT Fraction)
	{
		if (Progress) Progress(Fraction, Context);
	}

	void Status(INT Step, const TCHAR* Key, const TCHAR* Filename)
	{
		if (GWarn) GWarn->StatusUpdatef(Step, 100, TEXT("%s %s"), LocalizeProgress(Key), Filename);
	}

	void TagName(FName Name)
	{
		if (FNameEntry* Entry = FName::EntryOf(Name.GetIndex())) Entry->Flags |= SAVE_NAME_FLAGS;
	}

	FString FullNameOf(UObject* Object)
	{
		TCHAR Path[1024];
		Object->GetPath(nullptr, Path, ARRAY_COUNT(Path));
		return FString(Object->GetClass() ? Object->GetClass()->GetName() : TEXT("None")) + TEXT(" ") + Path;
	}

	// What the save needs of a conform reader, taken before the readers are reset.
	struct FConformCopy
	{
		UBOOL Valid = 0;
		FGuid Guid;
		TArray<FGenerationEntry> Generations;
		TArray<FName> Names;
		TArray<FString> ExportFullNames;
	};

	// Sorts Items[Start..] by descending use count; ties keep their order.
	template <class T, class F> void SortByUse(TArray<T>& Items, INT Start, F UseOf)
	{
		// With Start 2 and use counts 1, 0, 3, 5, 3 the result is 1, 0, 5, 3, 3: the first two
		// items keep their places whatever their counts.
		if (Start >= Items.Num()) return;
		std::vector<T> Tail;
		for (INT i = Start; i < Items.Num(); ++i) Tail.push_back(Items(i));
		std::stable_sort(Tail.begin(), Tail.end(), [&](const T& A, const T& B) { return UseOf(A) > UseOf(B); });
		for (INT i = Start; i < Items.Num(); ++i) Items(i) = Tail[static_cast<size_t>(i - Start)];
	}
}

// Works in phases that build on each other: pending objects are read in, old tags are cleared,
// exports and then imports are tagged, and the tables get their final order. Only then can object
// data be written, since it holds references as numbers. The import and export tables follow the
// data, and the summary at the start is written twice, the second time with the offsets and counts
// found on the way. Returns 1 only when the writer closed without an error.
UBOOL appSavePackage(UObject* InOuter, UObject* Base, DWORD TopLevelFlags, const TCHAR* Filename,
	ULinkerLoad* Conform, FSaveProgressFunc Progress, void* ProgressContext)
{
	if (!Filename || !Filename[0] || !GFileManager) return 0;
	UPackage* OuterPackage = Cast<UPackage>(InOuter);
	// Set before the linker is made, because its constructor copies PackageFlags into the summary.
	if (OuterPackage) OuterPackage->PackageFlags |= PACKAGE_FLAG_SAVED;
	Status(0, TEXT("Saving"), Filename);

	// The conform reader may be among the readers reset below: keep what the save needs of it.
	FConformCopy Conformed;
	if (Conform)
	{
		Conformed.Valid = 1;
		Conformed.Guid = Conform->Summary.Guid;
		Conformed.Generations = Conform->Summary.Generations;
		Conformed.Names = Conform->NameMap;
		TCHAR RootPath[1024];
		const TCHAR* Root = InOuter ? InOuter->GetPath(nullptr, RootPath, ARRAY_COUNT(RootPath)) : nullptr;
		for (INT i = 0; i < Conform->ExportMap.Num(); ++i) Conformed.ExportFullNames.AddItem(Conform->ExportFullName(i, Root));
	}

	// Objects not yet read from the package's current file would be saved empty.
	for (INT i = 0; i < GPackageLinkers.Num(); ++i)
	{
		ULinkerLoad* L = GPackageLinkers(i);
		if (InOuter && L->LinkerRoot != InOuter) continue;
		for (INT j = 0; j < L->ExportMap.Num(); ++j)
			if (UObject* Object = L->ExportMap(j).Object)
				if (Object->GetFlags() & OF_NeedLoad) L->Preload(Object);
	}
	// Comes after the preloading, which needs the readers. From here on only Conformed is used,
	// not Conform.
	UObject::ResetLoaders(InOuter, 0, 1);

	// Tags left by an earlier save would pull objects and names into this file that do not belong
	// to it.
	for (INT i = 0; i < GObjectTable.Num(); ++i)
		if (UObject* Object = GObjectTable(i)) Object->ClearFlags(SAVE_CLEAR_FLAGS);
	for (INT i = 0; i < FName::GetMaxNames(); ++i)
		if (FNameEntry* Entry = FName::EntryOf(i)) Entry->Flags &= ~SAVE_CLEAR_FLAGS;

	// Exports: what Base reaches inside InOuter, and the objects with the top-level flags.
	Status(10, TEXT("Saving"), Filename);
	NoteProgress(Progress, ProgressContext, 0.1f);
	// The walk leaves its result as OF_TagExport on the objects; the later phases find the exports
	// by scanning GObjectTable for that flag.
	FExportTagWalk ExportWalk(InOuter);
	if (Base) ExportWalk << Base;
	Status(20, TEXT("Saving"), Filename);
	NoteProgress(Progress, ProgressContext, 0.2f);
	// Without top-level flags only what Base reaches is exported. With a null InOuter, an object
	// anywhere that has one of the flags qualifies.
	if (TopLevelFlags)
		for (INT i = 0; i < GObjectTable.Num(); ++i)
		{
			UObject* Object = GObjectTable(i);
			if (Object && (Object->GetFlags() & TopLevelFlags) && (!InOuter || Object->IsIn(InOuter))) ExportWalk << Object;
		}

	Status(30, TEXT("Saving"), Filename);
	NoteProgress(Progress, ProgressContext, 0.25f);
	// The writer puts the file in place only when all of it is on the disk.
	ULinkerSave* Linker = new ULinkerSave(InOuter, Filename);
	if (!Linker->IsReady())
	{
		delete Linker;
		return 0;
	}
	// A private import is noted here and the work goes on, so that others get reported too; the
	// flag becomes an archive error just before closing.
	UBOOL Failed = 0;

	// Imports: everything the exports refer to outside them, with use counts.
	for (INT i = 0; i < GObjectTable.Num(); ++i)
	{
		UObject* Object = GObjectTable(i);
		if (!Object || !(Object->GetFlags() & OF_TagExport)) continue;
		FImportTagWalk ImportWalk(Linker, Object->GetFlags() & OF_LoadContextFlags);
		Object->Serialize(ImportWalk);
		UObject* ClassObject = Object->GetClass();
		ImportWalk << ClassObject;
	}
	Status(40, TEXT("Saving"), Filename);
	NoteProgress(Progress, ProgressContext, 0.3f);

	for (INT i = 0; i < GObjectTable.Num(); ++i)
	{
		UObject* Object = GObjectTable(i);
		if (!Object || !(Object->GetFlags() & (OF_TagImport | OF_TagExport))) continue;
		TagName(Object->GetFName());
		if (Object->GetOuter()) TagName(Object->GetOuter()->GetFName());
		if (!(Object->GetFlags() & OF_TagImport)) continue;
		// An import entry also stores the names of its class and of the class's outer, so those
		// must be in the name table too.
		if (UClass* Class = Object->GetClass())
		{
			TagName(Class->GetFName());
			if (Class->GetOuter()) TagName(Class->GetOuter()->GetFName());
		}
		if (!(Object->GetFlags() & OF_Public))
		{
			// Another package cannot refer to a private object: the file would not load.
			const FString Full = FullNameOf(Object);
			if (GWarn) GWarn->Logf(NAME_Warning, TEXT("Referencers of %s:"), *Full);
			for (INT j = 0; j < GObjectTable.Num(); ++j)
			{
				UObject* Other = GObjectTable(j);
				if (!Other || Other == Object) continue;
				FReferenceFinder Finder(Object);
				Other->Serialize(Finder);
				if (Finder.Found && GWarn) GWarn->Logf(NAME_Warning, TEXT("   %s"), *FullNameOf(Other));
			}
			Linker->LastErrorKey = TEXT("FailedSavePrivate");
			if (GWarn) GWarn->Logf(NAME_Warning, TEXT("%s: %s (%s)"), appCoreErrorText(TEXT("FailedSavePrivate")), *Full, Filename);
			appRecordErrorf(TEXT("%s: %s %s"), appCoreErrorText(TEXT("FailedSavePrivate")), Filename, *Full);
			Failed = 1;
		}
	}

	// Generations.
	if (Conformed.Valid)
	{
		Linker->Summary.Guid = Conformed.Guid;
		Linker->Summary.Generations = Conformed.Generations;
	}
	// A zero entry stands in for this save's counts, which are not known yet. It has to be added
	// now, so that the provisional summary already reserves room for it; the real counts replace
	// it before the summary is rewritten.
	Linker->Summary.Generations.AddItem(FGenerationEntry(0, 0));

	// Provisional summary.
	*Linker << Linker->Summary;
	Linker->Summary.NameOffset = Linker->Tell();

	// Names by use, behind those of the conform reader.
	for (INT i = 0; i < FName::GetMaxNames(); ++i)
		if (FNameEntry* Entry = FName::EntryOf(i))
			if (Entry->Flags & OF_TagExport) Linker->NameMap.AddItem(FName(static_cast<EName>(i)));
	Status(50, TEXT("Saving"), Filename);
	NoteProgress(Progress, ProgressContext, 0.4f);
	INT ConformNames = 0;
	if (Conformed.Valid)
	{
		ConformNames = Conformed.Names.Num();
		// Each conform name must land at its old index. For X, Y, Z and conform names Z, Q: Z is
		// found at 2 and swapped to the front, giving Z, Y, X; Q is not found, so Y moves to the
		// end and Q takes its slot, giving Z, Q, X, Y. The search starts at i because earlier
		// slots are settled.
		for (INT i = 0; i < ConformNames; ++i)
		{
			const FName Wanted = Conformed.Names(i);
			INT At = INDEX_NONE;
			if (Wanted != FName(NAME_None))
				for (INT j = i; j < Linker->NameMap.Num(); ++j)
					if (Linker->NameMap(j) == Wanted) { At = j; break; }
			if (At != INDEX_NONE)
				std::swap(Linker->NameMap(i), Linker->NameMap(At));
			else if (i < Linker->NameMap.Num())
			{
				const FName Moved = Linker->NameMap(i);
				Linker->NameMap.AddItem(Moved);
				Linker->NameMap(i) = Wanted;
			}
			else
				Linker->NameMap.AddItem(Wanted);
		}
	}
	{
		// NameIndices still holds use counts here. Often used names get low positions, which a
		// compact index stores in fewer bytes. Conform names are left out of the sort to keep
		// their indices.
		const TArray<INT>& Uses = Linker->NameIndices;
		SortByUse(Linker->NameMap, ConformNames, [&](const FName& N) { return Uses.IsValidIndex(N.GetIndex()) ? Uses(N.GetIndex()) : 0; });
	}
	Linker->Summary.NameCount = Linker->NameMap.Num();
	for (INT i = 0; i < Linker->NameMap.Num(); ++i)
	{
		const INT Index = Linker->NameMap(i).GetIndex();
		FNameEntry* Entry = FName::EntryOf(Index);
		if (!Entry) { Failed = 1; break; }
		*Linker << *Entry;
		// Replaces the use count by the name's position in the file. Object data written later
		// relies on this, as MapName reads it.
		if (Linker->NameIndices.IsValidIndex(Index)) Linker->NameIndices(Index) = i;
	}
	Status(60, TEXT("Saving"), Filename);
	NoteProgress(Progress, ProgressContext, 0.45f);

	// Imports by use.
	for (INT i = 0; i < GObjectTable.Num(); ++i)
	{
		UObject* Object = GObjectTable(i);
		if (!Object || !(Object->GetFlags() & OF_TagImport)) continue;
		FImportEntry I;
		UClass* Class = Object->GetClass();
		I.ClassPackage = Class && Class->GetOuter() ? Class->GetOuter()->GetFName() : FName(NAME_None);
		I.ClassName = Class ? Class->GetFName() : FName(NAME_None);
		I.ObjectName = Object->GetFName();
		I.XObject = Object;
		Linker->ImportMap.AddItem(I);
	}
	{
		// MapObject still returns use counts at this point, so both object sorts must run before
		// the reference values are set.
		ULinkerSave* L = Linker;
		SortByUse(Linker->ImportMap, 0, [L](const FImportEntry& I) { return L->MapObject(I.XObject); });
	}
	Linker->Summary.ImportCount = Linker->ImportMap.Num();

	// Exports, in the conform reader's order first, then by use.
	TArray<FExportEntry> NewExports;
	for (INT i = 0; i < GObjectTable.Num(); ++i)
	{
		UObject* Object = GObjectTable(i);
		if (!Object || !(Object->GetFlags() & OF_TagExport)) continue;
		FExportEntry E;
		E.ObjectName = Object->GetFName();
		E.ObjectFlags = Object->GetFlags() & PACKAGE_EXPORT_FLAGS_MASK;
		E.Object = Object;
		NewExports.AddItem(E);
	}
	INT ConformExports = 0;
	if (Conformed.Valid)
	{
		TArray<UBOOL> Placed;
		Placed.AddZeroed(NewExports.Num());
		ConformExports = Conformed.ExportFullNames.Num();
		// Each earlier export keeps its index. If the conform reader had A, B, C and B is gone,
		// the map becomes A, an empty entry, C, and a new export follows at index 3. Placed stops
		// one object from being matched twice.
		for (INT i = 0; i < ConformExports; ++i)
		{
			INT Match = INDEX_NONE;
			for (INT j = 0; j < NewExports.Num() && Match == INDEX_NONE; ++j)
				if (!Placed(j) && FullNameOf(NewExports(j).Object) == Conformed.ExportFullNames(i)) Match = j;
			if (Match != INDEX_NONE)
			{
				Placed(Match) = 1;
				Linker->ExportMap.AddItem(NewExports(Match));
			}
			else
				Linker->ExportMap.AddItem(FExportEntry());
		}
		for (INT j = 0; j < NewExports.Num(); ++j)
			if (!Placed(j)) Linker->ExportMap.AddItem(NewExports(j));
	}
	else
		Linker->ExportMap = NewExports;
	{
		ULinkerSave* L = Linker;
		SortByUse(Linker->ExportMap, ConformExports, [L](const FExportEntry& E) { return L->MapObject(E.Object); });
	}
	Linker->Summary.ExportCount = Linker->ExportMap.Num();

	// Reference values: export i is i+1, import i is -(i+1), anything else 0.
	for (INT i = 0; i < Linker->ObjectIndices.Num(); ++i) Linker->ObjectIndices(i) = 0;
	// The counts had to be wiped first: a leftover count of 5 would read as a reference to the
	// export at index 4.
	for (INT i = 0; i < Linker->ExportMap.Num(); ++i)
		if (UObject* Object = Linker->ExportMap(i).Object)
			if (Linker->ObjectIndices.IsValidIndex(Object->GetIndex())) Linker->ObjectIndices(Object->GetIndex()) = i + 1;
	for (INT i = 0; i < Linker->ImportMap.Num(); ++i)
		if (UObject* Object = Linker->ImportMap(i).XObject)
			if (Linker->ObjectIndices.IsValidIndex(Object->GetIndex())) Linker->ObjectIndices(Object->GetIndex()) = -(i + 1);

	// Export data.
	for (INT i = 0; i < Linker->ExportMap.Num() && !Linker->IsError(); ++i)
	{
		FExportEntry& E = Linker->ExportMap(i);
		UObject* Object = E.Object;
		if (!Object) continue;
		// A class is marked by class index 0 instead of a reference to its own class.
		E.ClassIndex = Cast<UClass>(Object) ? 0 : Linker->MapObject(Object->GetClass());
		if (UStruct* Struct = Cast<UStruct>(Object))
			if (Struct->SuperField) E.SuperIndex = Linker->MapObject(Struct->SuperField);
		// An object directly inside InOuter gets no reference to it, so PackageIndex keeps its
		// default.
		if (Object->GetOuter() != InOuter) E.PackageIndex = Linker->MapObject(Object->GetOuter());
		E.SerialOffset = Linker->Tell();
		Object->Serialize(*Linker);
		E.SerialSize = Linker->Tell() - E.SerialOffset;
	}

	Status(70, TEXT("Saving"), Filename);
	Linker->Summary.ImportOffset = Linker->Tell();
	for (INT i = 0; i < Linker->ImportMap.Num(); ++i)
	{
		FImportEntry& I = Linker->ImportMap(i);
		// The outer is looked up only here, because MapObject still returned use counts when the
		// entries were made.
		if (I.XObject && I.XObject->GetOuter()) I.PackageIndex = Linker->MapObject(I.XObject->GetOuter());
		*Linker << I;
	}
	Status(80, TEXT("Saving"), Filename);
	NoteProgress(Progress, ProgressContext, 0.55f);
	// Export entries carry SerialOffset and SerialSize, so the table can only be written after the
	// data it describes.
	Linker->Summary.ExportOffset = Linker->Tell();
	for (INT i = 0; i < Linker->ExportMap.Num(); ++i) *Linker << Linker->ExportMap(i);

	Status(90, TEXT("Closing"), Filename);
	NoteProgress(Progress, ProgressContext, 0.6f);
	Linker->Summary.Generations.Last() = FGenerationEntry(Linker->Summary.ExportCount, Linker->Summary.NameCount);
	Linker->Seek(0);
	*Linker << Linker->Summary;
	// The final summary must fill exactly the room of the provisional one.
	if (Linker->Tell() != Linker->Summary.NameOffset) Linker->ArIsError = 1;
	NoteProgress(Progress, ProgressContext, 0.65f);

	// The target keeps its earlier contents unless the whole file was written.
	if (Failed) Linker->ArIsError = 1;
	const UBOOL Written = Linker->CloseWriter();
	delete Linker;
	if (!Written || Failed)
	{
		// A private import has already been reported, so it does not get the general message as
		// well.
		if (!Written && !Failed)
		{
			if (GWarn) GWarn->Logf(NAME_Warning, TEXT("%s: %s"), appCoreErrorText(TEXT("SaveWarning")), Filename);
			appRecordErrorf(TEXT("%s: %s"), appCoreErrorText(TEXT("SaveWarning")), Filename);
		}
		return 0;
	}
	return 1;
}
