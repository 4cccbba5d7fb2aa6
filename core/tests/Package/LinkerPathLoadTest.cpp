// Loading single objects and classes by path from saved package files: found
// through the search paths or named by their file, missing objects and class
// mismatches reported by key, the object-text hook, a second load reusing the
// reader, and forgiving imports.
#include "core/Core.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/Base/MemoryArchives.h"
#include "core/Package/PackageVersionChecksum.h"
#include "core/System/FileManagerLinux.h"
#include "core/Object/UnNativeRegistration.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"
#include "Package/PackageFixture.h"
#include "Object/PropertyInternal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using coretest::Narrow;
using coretest::Wide;

// A thing that reads the object it refers to while it is read itself, as a
// level reads its model.
class UPkgPreloadingThing : public UPkgTestThing
{
	DECLARE_CLASS(UPkgPreloadingThing, UPkgTestThing, 0, PkgTest)
	void StaticConstructor() {}
	// The base call must come first because it reads Ref. The preload then reads the other object
	// while this one's own read is still under way; saving or a null Ref skips it.
	void Serialize(FArchive& Ar) override
	{
		UPkgTestThing::Serialize(Ar);
		if (Ar.IsLoading() && Ref) Ar.Preload(Ref);
	}
};
IMPLEMENT_CLASS(UPkgPreloadingThing)

namespace
{
class LinkerPathLoadTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		coretest::StartObjectSystem();
		UPkgTestThing::StaticClass();
		SavedFiles = GFileManager;
		SavedArchive = GArchiveFileManager;
		// Both file manager globals are changed for the test and restored in TearDown, so loading
		// goes through the fixture's own manager and folder.
		GArchiveFileManager = nullptr;
		Files.Init(1);
		Files.SetDefaultDirectory(Wide(Dir.Path + "/").c_str());
		GFileManager = &Files;
		SavedSys = GSys;
		// A fresh system object replaces the global one, so its search paths can be emptied and
		// refilled without touching the real one. TearDown deletes it.
		GSys = static_cast<USystem*>(UObject::ConstructObject(USystem::StaticClass(), GTransientPackage));
		ASSERT_NE(GSys, nullptr);
		GSys->Paths.Empty();
		// The star stands for the package name, so LPathPkg0 is looked for as Sub/LPathPkg0.pkg.
		// Files placed elsewhere need an explicit name or another pattern.
		GSys->Paths.AddItem(FString(Wide(Dir / "Sub/*.pkg").c_str()));
		std::filesystem::create_directories(Dir / "Sub");
		static INT Counter = 0;
		TCHAR Name[64];
		// The counter moves on only in the second call below, so the two names of a test share a
		// number, such as LPathPkg0 and LPathOther0.
		appSnprintf(Name, 64, TEXT("LPathPkg%i"), Counter);
		PkgName = Name;
		appSnprintf(Name, 64, TEXT("LPathOther%i"), Counter++);
		OtherName = Name;
	}
	void TearDown() override
	{
		// Null is passed because a test may have opened readers for more than one package. They
		// are closed first, while the file manager they were opened with is still installed.
		appResetPackageLoaders(nullptr);
		GLoadedObjects.Empty();
		delete GSys;
		GSys = SavedSys;
		GFileManager = SavedFiles;
		GArchiveFileManager = SavedArchive;
	}
	UPkgTestThing* Make(UObject* Outer, const TCHAR* Name, INT Count)
	{
		UPkgTestThing* T = coretest::MakeThing(Outer, Name);
		T->Count = Count;
		return T;
	}
	// Saves the package PkgName (Alpha, Beta referring to Alpha) into Sub/<PkgName>.pkg, then drops its objects.
	std::string SaveSample()
	{
		UPackage* Pkg = UObject::CreatePackage(nullptr, *PkgName);
		UPkgTestThing* Alpha = Make(Pkg, TEXT("Alpha"), 5);
		Alpha->Title = TEXT("first");
		UPkgTestThing* Beta = Make(Pkg, TEXT("Beta"), -9);
		Beta->Ref = Alpha;
		const std::string File = Dir / ("Sub/" + Narrow(*PkgName) + ".pkg");
		EXPECT_TRUE(appSavePackage(Pkg, nullptr, OF_Standalone, Wide(File).c_str()));
		// With the objects gone from memory, a later load has to read them from the file instead
		// of finding them. The package object itself stays.
		delete Alpha;
		delete Beta;
		return File;
	}
	// Gives a dotted path such as "LPathPkg0.Beta". The result is a temporary, so *Path(...) is
	// good for the call it is passed to but must not be stored.
	FString Path(const FString& Leaf) const { return PkgName + TEXT(".") + Leaf; }
	// Saves Other (holding Far, count 31) into Sub/<OtherName>.pkg and the sample
	// package with Beta (count 3) referring to Far into Sub/<PkgName>.pkg, so the
	// sample imports Other; Beta is dropped again, Far stays.
	bool SaveImportingPair(UPackage*& Other, UPackage*& Pkg, UPkgTestThing*& Far, std::string& OtherFile, std::string& File)
	{
		// Other is saved before the sample. Far lives in a package of its own, so the sample's
		// file records it as an import instead of holding its data.
		Other = UObject::CreatePackage(nullptr, *OtherName);
		Far = Make(Other, TEXT("Far"), 31);
		OtherFile = Dir / ("Sub/" + Narrow(*OtherName) + ".pkg");
		if (!appSavePackage(Other, nullptr, OF_Standalone, Wide(OtherFile).c_str())) return false;
		Pkg = UObject::CreatePackage(nullptr, *PkgName);
		UPkgTestThing* Beta = Make(Pkg, TEXT("Beta"), 3);
		Beta->Ref = Far;
		File = Dir / ("Sub/" + Narrow(*PkgName) + ".pkg");
		const bool Saved = appSavePackage(Pkg, nullptr, OF_Standalone, Wide(File).c_str());
		// Far is left alive for the caller. A test that wants it read from Other's file has to
		// delete it first.
		delete Beta;
		return Saved;
	}

	coretest::TempDir Dir;
	FFileManagerWindows Files;
	FFileManager* SavedFiles = nullptr;
	FFileManagerArchive* SavedArchive = nullptr;
	USystem* SavedSys = nullptr;
	FString PkgName, OtherName;
};
}

TEST_F(LinkerPathLoadTest, LoadsByPathThroughSearchPathsOrFileName)
{
	const std::string File = SaveSample();
	// Without a file name the package is found through the search pattern.
	UObject* Beta = appLoadObjectByPath(UPkgTestThing::StaticClass(), nullptr, *Path(TEXT("Beta")), nullptr, 0);
	ASSERT_NE(Beta, nullptr);
	auto* B = static_cast<UPkgTestThing*>(Beta);
	EXPECT_EQ(B->Count, -9);
	// Asking for Beta alone must also bring in Alpha with its data, because Beta's reference is
	// resolved as part of the load.
	ASSERT_NE(B->Ref, nullptr);
	EXPECT_EQ(Narrow(B->Ref->GetName()), "Alpha");
	EXPECT_EQ(static_cast<UPkgTestThing*>(B->Ref)->Count, 5);
	EXPECT_EQ(Narrow(*static_cast<UPkgTestThing*>(B->Ref)->Title), "first");
	EXPECT_EQ(Narrow(B->GetOuter()->GetName()), Narrow(*PkgName));
	// The load finished: the object's bytes were read.
	EXPECT_FALSE(B->GetFlags() & OF_NeedLoad);

	// A second load of the same package reuses its reader and opens no file.
	ULinkerLoad* First = appLoadPackageFile(B->GetOuter(), nullptr, 0);
	ASSERT_NE(First, nullptr);
	const INT Readers = GPackageLinkers.Num();
	// With the file gone, opening it again would fail, so the calls below can succeed only through
	// the reader that is already open.
	std::filesystem::remove(File);
	EXPECT_EQ(appLoadPackageFile(B->GetOuter(), nullptr, 0), First);
	EXPECT_EQ(appLoadPackageContents(B->GetOuter(), nullptr, 0), B->GetOuter());
	EXPECT_EQ(GPackageLinkers.Num(), Readers);
	// Beta is still in memory, so the same object comes back and no second copy is made.
	EXPECT_EQ(appLoadObjectByPath(UPkgTestThing::StaticClass(), nullptr, *Path(TEXT("Beta")), nullptr, 0), Beta);
}

TEST_F(LinkerPathLoadTest, LoadsByDirectFileNameAndThroughTheObjectTextHook)
{
	const std::string File = SaveSample();
	const std::string Moved = Dir / "Elsewhere.bin";
	std::filesystem::rename(File, Moved);
	// Not on any search path: only the file name finds it.
	UObject* Alpha = appLoadObjectByPath(UPkgTestThing::StaticClass(), nullptr, *Path(TEXT("Alpha")), Wide(Moved).c_str(), 0);
	ASSERT_NE(Alpha, nullptr);
	EXPECT_EQ(static_cast<UPkgTestThing*>(Alpha)->Count, 5);
	// Closing the reader and deleting Alpha makes the hook below do a real load instead of
	// returning the object from before.
	appResetPackageLoaders(nullptr);
	delete Alpha;

	// The hook takes an object path but no file name, so the file must be back where the search
	// pattern finds it.
	std::filesystem::rename(Moved, File);
	ASSERT_NE(GImportLoadObject, nullptr);
	UObject* ViaHook = GImportLoadObject(UPkgTestThing::StaticClass(), *Path(TEXT("Alpha")), 2);
	ASSERT_NE(ViaHook, nullptr);
	EXPECT_EQ(static_cast<UPkgTestThing*>(ViaHook)->Count, 5);
}

TEST_F(LinkerPathLoadTest, MissingObjectsGiveNoneWithTheirKey)
{
	SaveSample();
	const FString NoPackage = OtherName + TEXT(".Alpha");
	// The cases are a missing object in a package that exists, a package that was never saved, and
	// an empty name. All three must end in the same key.
	const FString Cases[] = {Path(TEXT("Gamma")), NoPackage, FString(TEXT(""))};
	for (const FString& Name : Cases)
	{
		// The marker text replaces the message of the previous case, so an old "ObjectNotFound"
		// can't make the next check pass.
		appRecordErrorf(TEXT("cleared"));
		EXPECT_EQ(appLoadObjectByPath(UPkgTestThing::StaticClass(), nullptr, *Name, nullptr, 0), nullptr) << Narrow(*Name);
		EXPECT_NE(Narrow(appGetLastRecordedError()).find("ObjectNotFound"), std::string::npos) << Narrow(appGetLastRecordedError());
	}
	// An object that exists, asked for under a class it is not of.
	appRecordErrorf(TEXT("cleared"));
	EXPECT_EQ(appLoadObjectByPath(UPackage::StaticClass(), nullptr, *Path(TEXT("Alpha")), nullptr, 0), nullptr);
	EXPECT_NE(Narrow(appGetLastRecordedError()).find("ObjectNotFound"), std::string::npos);
	// Asked for with the quiet flag, nothing is reported.
	appRecordErrorf(TEXT("cleared"));
	EXPECT_EQ(appLoadObjectByPath(UPkgTestThing::StaticClass(), nullptr, *Path(TEXT("Gamma")), nullptr, 0x2000), nullptr);
	// The marker is still in place, which shows that the failed load recorded nothing at all.
	EXPECT_EQ(Narrow(appGetLastRecordedError()), "cleared");
}

TEST_F(LinkerPathLoadTest, LoadClassChecksTheBase)
{
	// The base may be an ancestor or the class itself; both calls give the same class.
	EXPECT_EQ(appLoadClass(UObject::StaticClass(), nullptr, TEXT("PkgTest.PkgTestThing"), nullptr, 0), UPkgTestThing::StaticClass());
	EXPECT_EQ(appLoadClass(UPkgTestThing::StaticClass(), nullptr, TEXT("PkgTest.PkgTestThing"), nullptr, 0), UPkgTestThing::StaticClass());
	struct FCase { UClass* Base; const TCHAR* Name; const char* Key; };
	// Core.Package exists but is not a test thing, and a null base is refused even for a class
	// that exists. A missing class gives a different key, because the lookup fails before the base
	// matters.
	const FCase Cases[] = {
		{UPkgTestThing::StaticClass(), TEXT("Core.Package"), "LoadClassMismatch"},
		{nullptr, TEXT("PkgTest.PkgTestThing"), "LoadClassMismatch"},
		{UObject::StaticClass(), TEXT("PkgTest.NoSuchClass"), "ObjectNotFound"},
	};
	for (const FCase& C : Cases)
	{
		appRecordErrorf(TEXT("cleared"));
		EXPECT_EQ(appLoadClass(C.Base, nullptr, C.Name, nullptr, 0), nullptr) << Narrow(C.Name);
		EXPECT_NE(Narrow(appGetLastRecordedError()).find(C.Key), std::string::npos) << Narrow(appGetLastRecordedError());
	}
}

TEST_F(LinkerPathLoadTest, ForgivingImportsLeaveAPrivateImportAsNone)
{
	// Package Other holds Far; the sample's Beta refers to it. Then Far becomes private in Other's file.
	UPackage* Other = nullptr;
	UPackage* Pkg = nullptr;
	UPkgTestThing* Far = nullptr;
	std::string OtherFile, File;
	ASSERT_TRUE(SaveImportingPair(Other, Pkg, Far, OtherFile, File));
	// The flag goes after the sample was saved, so the sample's file still imports Far. Saving
	// Other again makes Far private in the file it is imported from.
	Far->ClearFlags(OF_Public);
	ASSERT_TRUE(appSavePackage(Other, nullptr, OF_Standalone, Wide(OtherFile).c_str()));
	// Were Far still in memory, the import might be met by that object and not by the private
	// entry in the file.
	delete Far;
	appResetPackageLoaders(nullptr);

	struct FCase { DWORD Flags; bool Broken; bool Reported; };
	// The forgiving load marks the package and stays silent; the plain load reports and leaves no
	// mark. Pkg is the same object in both rounds, so the second load must also clear the mark
	// left by the first.
	const FCase Cases[] = {{LOAD_Forgiving, true, false}, {0, false, true}};
	for (const FCase& C : Cases)
	{
		appRecordErrorf(TEXT("cleared"));
		UObject* Loaded = appLoadObjectByPath(UPkgTestThing::StaticClass(), nullptr, *Path(TEXT("Beta")), nullptr, C.Flags);
		ASSERT_NE(Loaded, nullptr) << C.Flags;
		auto* B = static_cast<UPkgTestThing*>(Loaded);
		EXPECT_EQ(B->Count, 3);
		EXPECT_EQ(B->Ref, nullptr);
		EXPECT_EQ((Pkg->PackageFlags & PACKAGE_FLAG_BROKEN_LINKS) != 0, C.Broken) << C.Flags;
		EXPECT_EQ(Narrow(appGetLastRecordedError()).find("FailedImportPrivate") != std::string::npos, C.Reported)
			<< Narrow(appGetLastRecordedError());
		// The reader, Beta and a Far that may have been loaded are all dropped, so the next round
		// resolves the import from the start.
		appResetPackageLoaders(nullptr);
		delete B;
		if (UObject* Stray = UObject::FindObject(UPkgTestThing::StaticClass(), Other, TEXT("Far"))) delete Stray;
	}
	// A full verification clears the mark before it resolves again.
	ULinkerLoad* L = appLoadPackageFile(Pkg, nullptr, LOAD_Forgiving | LOAD_NoVerify);
	ASSERT_NE(L, nullptr);
	// The mark is set by hand, so the check below tests that verification clears it, whatever the
	// load before did.
	Pkg->PackageFlags |= PACKAGE_FLAG_BROKEN_LINKS;
	// Zero drops both the forgiving and the no-verify flag, so the imports are now resolved
	// strictly.
	L->LoadFlags = 0;
	L->VerifyAllImports();
	EXPECT_FALSE(Pkg->PackageFlags & PACKAGE_FLAG_BROKEN_LINKS);
}

TEST_F(LinkerPathLoadTest, VersionChecksumCoversThePackageAndTheFilesOfItsImports)
{
	// Other holds Far; the sample package's Beta refers to it, so Other is imported.
	UPackage* Other = nullptr;
	UPackage* Pkg = nullptr;
	UPkgTestThing* Far = nullptr;
	std::string OtherFile, File;
	ASSERT_TRUE(SaveImportingPair(Other, Pkg, Far, OtherFile, File));
	// Only the files are to count from here on, so Far and the open readers are dropped.
	delete Far;
	appResetPackageLoaders(nullptr);

	// A package that imports nothing from files: its own file name and version only.
	const INT Version = appGetPackageVersion() & 0xFFFF;
	// The expected input is the file name followed directly by the low 16 bits of the version in
	// decimal. A name ending in ".pkg" with version 100 would end in ".pkg100".
	const std::string Lone = OtherFile + std::to_string(Version);
	EXPECT_EQ(appPackageVersionChecksum(Wide(OtherFile).c_str()), appCrc32Reflected(Lone.data(), static_cast<INT>(Lone.size())));

	const DWORD WithOther = appPackageVersionChecksum(Wide(File).c_str());
	// Zero is the answer for a package that can't be found, so a real checksum here must differ
	// from it.
	EXPECT_NE(WithOther, 0u);
	EXPECT_EQ(appPackageVersionChecksum(Wide(File).c_str()), WithOther) << "the same files give the same number";

	// The same importing file, but the imported package now lies elsewhere.
	appResetPackageLoaders(nullptr);
	std::filesystem::create_directories(Dir / "Moved");
	// The importing file keeps its name and its bytes. If the number changes, it can only be
	// through the imported package's new location.
	std::filesystem::rename(OtherFile, Dir / ("Moved/" + Narrow(*OtherName) + ".pkg"));
	// Without this second pattern the moved package would not be found at all, and the test would
	// measure a missing import instead of a moved one.
	GSys->Paths.AddItem(FString(Wide(Dir / "Moved/*.pkg").c_str()));
	EXPECT_NE(appPackageVersionChecksum(Wide(File).c_str()), WithOther);

	appResetPackageLoaders(nullptr);
	EXPECT_EQ(appPackageVersionChecksum(Wide(Dir / "Sub/NoSuchPackage.pkg").c_str()), 0u);
}

namespace
{
// Reads one 32-bit value where it was attached, when asked to.
class FIntLazyLoader : public FLazyLoader
{
public:
	// Goes to the remembered position, reads, and then returns to where the archive was, so a load
	// does not disturb a read in progress. SavedAr must be set, so this works only while attached.
	void Load() override
	{
		++Loads;
		const INT Back = SavedAr->Tell();
		SavedAr->Seek(SavedPos);
		*SavedAr << Value;
		SavedAr->Seek(Back);
	}
	INT Value = 0;
	// Counts the calls of Load, which tells a detach that loads from one that does not.
	INT Loads = 0;
};
}

TEST_F(LinkerPathLoadTest, LazyLoadersReadLaterFromWhereTheyWereAttached)
{
	const std::string File = SaveSample();
	UPackage* Pkg = UObject::CreatePackage(nullptr, *PkgName);
	ULinkerLoad* L = appLoadPackageFile(Pkg, Wide(File).c_str(), 0);
	ASSERT_NE(L, nullptr);
	// The package flags sit at offset 12 of the file (after the tag and both version words).
	FIntLazyLoader Now, Later, Never;
	L->Seek(12);
	// Attaching records the archive and its current position but reads nothing. Two loaders may
	// wait at the same offset, as Now and Later do.
	L->AttachLazyLoader(&Now);
	L->AttachLazyLoader(&Later);
	L->Seek(0);
	// Attached after the seek to 0, so its remembered position must differ from that of the other
	// two.
	L->AttachLazyLoader(&Never);
	EXPECT_EQ(Now.SavedAr, static_cast<FArchive*>(L));
	EXPECT_EQ(Now.SavedPos, 12);
	EXPECT_EQ(Never.SavedPos, 0);
	ASSERT_EQ(L->DeferredLoaders.Num(), 3);
	// Detaching a single loader clears its archive and takes it off the waiting list without
	// reading its value; its load count stays 0 below.
	L->DetachLazyLoader(&Never);
	EXPECT_EQ(Never.SavedAr, nullptr);
	EXPECT_EQ(L->DeferredLoaders.Num(), 2);
	// With 1 as the argument the waiting loaders read their values before they are let go. Never
	// has already been detached and is not touched.
	L->DetachLazyLoaders(1);
	EXPECT_EQ(Now.Loads, 1);
	EXPECT_EQ(static_cast<DWORD>(Now.Value), L->Summary.PackageFlags);
	EXPECT_EQ(static_cast<DWORD>(Later.Value), L->Summary.PackageFlags);
	// Value starts at 0, so flags of 0 would let the comparisons above pass without a read.
	EXPECT_NE(L->Summary.PackageFlags, 0u);
	EXPECT_EQ(Never.Loads, 0);
	EXPECT_EQ(Now.SavedAr, nullptr);
	EXPECT_EQ(L->DeferredLoaders.Num(), 0);
	// The reader was at 0 before the loads, and each Load put the position back.
	EXPECT_EQ(L->Tell(), 0);

	// A reader that goes away detaches what waits without loading it.
	L->AttachLazyLoader(&Never);
	// This destroys the reader, so L must not be used afterwards. The loaders live on the test's
	// stack and can still be checked.
	appResetPackageLoaders(Pkg);
	EXPECT_EQ(Never.Loads, 0);
	EXPECT_EQ(Never.SavedAr, nullptr);
}

namespace
{
// Collects the objects and names a reference walk is handed.
class FReferenceCollector : public FArchive
{
public:
	// Null references are skipped and repeated ones are kept, so the list answers whether an
	// object was seen but is no count of distinct objects.
	FArchive& SerializeObject(UObject*& Object) override
	{
		if (Object) Objects.AddItem(Object);
		return *this;
	}
	FArchive& SerializeName(FName& Name) override
	{
		Names.AddItem(Name);
		return *this;
	}
	UBOOL HasObject(const UObject* Object) const
	{
		for (INT i = 0; i < Objects.Num(); ++i)
			if (Objects(i) == Object) return 1;
		return 0;
	}
	// Compares without regard to case, since appStricmp gives 0 for texts that differ only in
	// case.
	UBOOL HasName(const TCHAR* Text) const
	{
		for (INT i = 0; i < Names.Num(); ++i)
			if (!appStricmp(*Names(i), Text)) return 1;
		return 0;
	}
	TArray<UObject*> Objects;
	TArray<FName> Names;
};
}

TEST_F(LinkerPathLoadTest, ReadersAndWritersAreTransientCoreObjects)
{
	// Each row gives a class, its expected name without the prefix letter, and its direct
	// superclass, so the chain from ULinkerLoad through ULinker to UObject is checked link by
	// link.
	struct Row { UClass* Class; const char* Name; UClass* Super; };
	const Row Rows[] = {
		{ULinker::StaticClass(), "Linker", UObject::StaticClass()},
		{ULinkerLoad::StaticClass(), "LinkerLoad", ULinker::StaticClass()},
		{ULinkerSave::StaticClass(), "LinkerSave", ULinker::StaticClass()},
	};
	for (const Row& R : Rows)
	{
		SCOPED_TRACE(R.Name);
		EXPECT_EQ(Narrow(R.Class->GetName()), R.Name);
		EXPECT_EQ(Narrow(R.Class->GetOuter()->GetName()), "Core");
		EXPECT_EQ(R.Class->GetSuperClass(), R.Super);
		EXPECT_TRUE(R.Class->ClassFlags & CLASS_Transient);
		EXPECT_EQ(Narrow(*R.Class->ConfigName), "System");
	}

	UPackage *Other = nullptr, *Pkg = nullptr;
	UPkgTestThing* Far = nullptr;
	std::string OtherFile, File;
	ASSERT_TRUE(SaveImportingPair(Other, Pkg, Far, OtherFile, File));
	ULinkerLoad* L = appLoadPackageFile(Pkg, nullptr, 0);
	ASSERT_NE(L, nullptr);
	EXPECT_EQ(L->GetClass(), ULinkerLoad::StaticClass());
	// The reader lives in the transient package and not inside the package it reads, and it can be
	// found there by name.
	EXPECT_EQ(L->GetOuter(), GTransientPackage);
	EXPECT_TRUE(L->GetFlags() & OF_Transient);
	EXPECT_EQ(UObject::FindObject(ULinkerLoad::StaticClass(), GTransientPackage, L->GetName()), L);
}

TEST_F(LinkerPathLoadTest, ReaderReferencesKeepItsPackageThroughGarbageCollection)
{
	UPackage *Other = nullptr, *Pkg = nullptr;
	UPkgTestThing* Far = nullptr;
	std::string OtherFile, File;
	ASSERT_TRUE(SaveImportingPair(Other, Pkg, Far, OtherFile, File));
	ULinkerLoad* L = appLoadPackageFile(Pkg, nullptr, 0);
	ASSERT_NE(L, nullptr);
	// Resolving the imports opened the reader of the imported package.
	ULinkerLoad* OtherReader = appLoadPackageFile(Other, nullptr, LOAD_NoOpenFiles);
	// LOAD_NoOpenFiles allows no new file to be opened, so a reader returned here must already
	// exist.
	ASSERT_NE(OtherReader, nullptr);

	FReferenceCollector Walk;
	// Serializing the reader into the collector lists what it refers to, which is how a reference
	// walk such as garbage collection sees it.
	L->Serialize(Walk);
	EXPECT_TRUE(Walk.HasObject(Pkg));
	EXPECT_TRUE(Walk.HasObject(OtherReader));
	EXPECT_TRUE(Walk.HasName(TEXT("Beta")));
	EXPECT_TRUE(Walk.HasName(TEXT("PkgTestThing")));

	FArchiveCountMem Count;
	L->Serialize(Count);
	// A lower bound only: the two tables alone need this many bytes, and the reader may count more
	// on top.
	EXPECT_GE(Count.GetNum(), static_cast<SIZE_T>(L->ImportMap.Num()) * sizeof(FImportEntry)
		+ static_cast<SIZE_T>(L->ExportMap.Num()) * sizeof(FExportEntry));

	// Nothing refers to the readers or the package: the readers stay listed,
	// and so their packages stay alive (the reader's root never dangles).
	const FString PkgPath = Pkg->GetName();
	// The fixture's system object is not referenced by anything either.
	GSys->AddToRootSet();
	// The test adds only GSys to the root set, since losing it would leave TearDown deleting an
	// object that is already gone.
	UObject::CollectGarbage(OF_Native);
	GSys->RemoveFromRootSet();
	// Checked with an assert because the lines below read through L, which would be invalid if the
	// collection had destroyed it.
	ASSERT_TRUE(GPackageLinkers.ContainsItem(L));
	// The name was copied before the collection, so the lookup doesn't read through Pkg; the
	// pointer is merely compared.
	EXPECT_EQ(UObject::FindObject(UPackage::StaticClass(), nullptr, *PkgPath), Pkg);
	EXPECT_EQ(L->LinkerRoot, Pkg);
	// The reader still serves its objects after the collection.
	UObject* Beta = appLoadObjectByPath(UPkgTestThing::StaticClass(), nullptr, *Path(TEXT("Beta")), nullptr, 0);
	ASSERT_NE(Beta, nullptr);
	EXPECT_EQ(static_cast<UPkgTestThing*>(Beta)->Count, 3);
}

namespace
{
	// Copies the first Keep bytes of one file into another, replacing what was there. A Keep
	// beyond the end gives a full copy, and 0 gives an empty file.
	void WritePrefix(const std::string& From, const std::string& To, size_t Keep)
	{
		std::ifstream In(From, std::ios::binary);
		std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
		// The stream is a temporary that closes at the end of this statement, so the whole prefix
		// is on disk when the function returns.
		std::ofstream(To, std::ios::binary | std::ios::trunc) << Bytes.substr(0, Keep < Bytes.size() ? Keep : Bytes.size());
	}
}

TEST_F(LinkerPathLoadTest, AFileCutShortIsRefusedByNameAndNeverEndsTheProgram)
{
	const std::string Good = SaveSample();
	const auto Size = static_cast<size_t>(std::filesystem::file_size(Good));
	// The cut copy has its own name, so the good file stays whole as the source for each round,
	// and the error can be checked for "Cut.pkg".
	const std::string Cut = Dir / "Sub/Cut.pkg";
	// Nothing, inside the summary, inside the tables, short of the last byte.
	const size_t Keeps[] = {0, 40, Size / 2, Size - 1};
	// Turns a fatal error into an exception for as long as it lives, so a load that would end the
	// program shows up as a failed check with its text.
	coretest::FScopedUnwindingError Error;
	for (size_t Keep : Keeps)
	{
		WritePrefix(Good, Cut, Keep);
		appRecordErrorf(TEXT("cleared"));
		ULinkerLoad* L = nullptr;
		EXPECT_NO_THROW(L = appLoadPackageFile(nullptr, Wide(Cut).c_str(), 0)) << Keep << ": " << Error.Text;
		EXPECT_EQ(L, nullptr) << Keep;
		EXPECT_NE(Narrow(appGetLastRecordedError()).find("Cut.pkg"), std::string::npos) << Keep << ": " << Narrow(appGetLastRecordedError());
		// Closes whatever the failed load may have left open, since the next round writes to the
		// same path.
		appResetPackageLoaders(nullptr);
	}
}

TEST_F(LinkerPathLoadTest, ADamagedPackageWhoseClassesAreImportedEndsTheProgramNamingItsFile)
{
	// The sample's Beta refers to a class of Other, whose file is then damaged or missing.
	UPackage* Other = UObject::CreatePackage(nullptr, *OtherName);
	// A class object made here and never saved: Other's file is written only by the loop below, so
	// it never really holds Klass.
	UClass* Klass = static_cast<UClass*>(UObject::ConstructObject(UClass::StaticClass(), Other, FName(TEXT("Klass")), OF_Public | OF_Standalone));
	ASSERT_NE(Klass, nullptr);
	UPackage* Pkg = UObject::CreatePackage(nullptr, *PkgName);
	UPkgTestThing* Beta = Make(Pkg, TEXT("Beta"), 3);
	Beta->Ref = Klass;
	const std::string File = Dir / ("Sub/" + Narrow(*PkgName) + ".pkg");
	ASSERT_TRUE(appSavePackage(Pkg, nullptr, OF_Standalone, Wide(File).c_str()));
	delete Beta;
	// With Klass gone from memory, resolving Beta's import has to turn to Other's file.
	delete Klass;
	const std::string OtherFile = Dir / ("Sub/" + Narrow(*OtherName) + ".pkg");

	struct FCase { const char* What; int Keep; bool Ends; };
	// Keep is the number of bytes left, and -1 means no file at all. A missing file lets the load
	// go on, while a file that exists but can't be read ends it.
	const FCase Cases[] = {{"missing", -1, false}, {"empty", 0, true}, {"cut inside its summary", 40, true}};
	coretest::FScopedUnwindingError Error;
	for (const FCase& C : Cases)
	{
		std::filesystem::remove(OtherFile);
		// The bytes come from the sample's own file. That is enough, since 0 or 40 bytes stop the
		// reader before the content could matter.
		if (C.Keep >= 0) WritePrefix(File, OtherFile, static_cast<size_t>(C.Keep));
		Error.Text.clear();
		bool Ended = false;
		try { appLoadPackageContents(nullptr, Wide(File).c_str(), 0); }
		catch (const FCriticalErrorUnwind&)
		{
			Ended = true;
			// The unwinding left the load's bracket open.
			GLoadedObjects.Empty();
			// The exception skipped the EndLoad that belongs to the interrupted load. The list of
			// loaded objects is emptied first, so closing the bracket here doesn't try to finish
			// half-read objects.
			UObject::EndLoad();
		}
		EXPECT_EQ(Ended, C.Ends) << C.What << ": " << Error.Text;
		if (C.Ends) EXPECT_NE(Error.Text.find(Narrow(*OtherName) + ".pkg"), std::string::npos) << C.What << ": " << Error.Text;
		appResetPackageLoaders(nullptr);
		GLoadedObjects.Empty();
		// The missing-file case still creates Beta. It has to go, or the next round would find it
		// in memory instead of loading it.
		if (UObject* Stray = UObject::FindObject(UPkgTestThing::StaticClass(), Pkg, TEXT("Beta"))) delete Stray;
	}
}

TEST_F(LinkerPathLoadTest, AnExportReadShortIsReportedAloneNotTheOneWhoseReadingBroughtItIn)
{
	UPackage* Pkg = UObject::CreatePackage(nullptr, *PkgName);
	// Near is a plain thing and Reader preloads it, so loading Reader reads Near in the middle of
	// Reader's own data.
	UPkgTestThing* Near = Make(Pkg, TEXT("Near"), 4);
	auto* Reader = static_cast<UPkgPreloadingThing*>(UObject::ConstructObject(UPkgPreloadingThing::StaticClass(), Pkg, FName(TEXT("Reader")), OF_Public | OF_Standalone));
	Reader->Ref = Near;
	const std::string File = Dir / ("Sub/" + Narrow(*PkgName) + ".pkg");
	ASSERT_TRUE(appSavePackage(Pkg, nullptr, OF_Standalone, Wide(File).c_str()));
	INT Size = 0, Offset = 0;
	{
		// Opened just to learn where Near's data lies and how long it is; no object is needed for
		// that, so verification is switched off.
		ULinkerLoad* L = appLoadPackageFile(Pkg, Wide(File).c_str(), LOAD_NoVerify);
		ASSERT_NE(L, nullptr);
		const INT i = L->FindExport(FName(TEXT("PkgTestThing")), FName(TEXT("PkgTest")), FName(TEXT("Near")));
		ASSERT_NE(i, INDEX_NONE);
		Size = L->ExportMap(i).SerialSize;
		Offset = L->ExportMap(i).SerialOffset;
	}
	// The reader is closed before the file is rewritten, and the objects are deleted so that the
	// later load must use the changed bytes.
	appResetPackageLoaders(nullptr);
	delete Reader;
	delete Near;
	// Near's entry in the export table claims one byte less than its data.
	BYTE Entry[10], Shorter[5];
	// Encodes the size and then the offset, the order they are searched for in the file. The pair
	// is far less likely than the size alone to match unrelated bytes.
	const INT SizeBytes = appEncodeCompactIndex(Size, Entry);
	const INT EntryBytes = SizeBytes + appEncodeCompactIndex(Offset, Entry + SizeBytes);
	// The smaller size must encode to the same number of bytes. Otherwise the replacement would
	// shift the rest of the file, and the offsets stored in it would be wrong.
	ASSERT_EQ(appEncodeCompactIndex(Size - 1, Shorter), SizeBytes);
	std::ifstream In(File, std::ios::binary);
	std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
	In.close();
	const std::string Wanted(reinterpret_cast<const char*>(Entry), static_cast<size_t>(EntryBytes));
	const size_t At = Bytes.rfind(Wanted);
	ASSERT_NE(At, std::string::npos);
	// Just the size is overwritten. The offset stays, so Near's data is still found but its entry
	// ends one byte too early.
	Bytes.replace(At, static_cast<size_t>(SizeBytes), reinterpret_cast<const char*>(Shorter), static_cast<size_t>(SizeBytes));
	std::ofstream(File, std::ios::binary | std::ios::trunc) << Bytes;

	coretest::FCaptureLog Log;
	FOutputDevice* SavedLog = GLog;
	// The log is captured for the load alone and put back before the next assert, because a failed
	// assert leaves the test and Log is a local object.
	GLog = &Log;
	UObject* Loaded = appLoadObjectByPath(UPkgPreloadingThing::StaticClass(), nullptr, *Path(TEXT("Reader")), nullptr, 0);
	GLog = SavedLog;
	// A short read is reported but is not fatal: Reader still loads and is returned.
	ASSERT_NE(Loaded, nullptr);
	INT NearReports = 0, ReaderReports = 0;
	for (const std::string& Line : Log.Lines)
	{
		// Each comparison adds 0 or 1, so a line counts once however often it names the object.
		NearReports += Line.find(".Near ") != std::string::npos || Line.find(".Near (") != std::string::npos;
		ReaderReports += Line.find(".Reader") != std::string::npos;
	}
	EXPECT_EQ(NearReports, 1) << ::testing::PrintToString(Log.Lines);
	// Near's read happens inside Reader's, so the size check must use the entry of the object
	// being read. Blaming the outer read would name Reader here.
	EXPECT_EQ(ReaderReports, 0);
	appResetPackageLoaders(nullptr);
	GLoadedObjects.Empty();
	for (const TCHAR* Name : {TEXT("Reader"), TEXT("Near")})
		if (UObject* Stray = UObject::FindObject(UObject::StaticClass(), Pkg, Name)) delete Stray;
}
