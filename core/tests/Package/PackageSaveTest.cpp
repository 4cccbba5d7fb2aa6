// The package writer over real objects: a round trip through files with
// values of several property kinds, structures, arrays, names and references
// into another package; ordering by use, progress values, the summary, and
// failed saves (write errors, a failed close, a failed rename, private
// imports) that leave the target as it was.
#include "core/Core.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/MemoryArchives.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManagerLinux.h"
#include "core/Object/UnNativeRegistration.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"
#include "Package/PackageFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

using coretest::Narrow;
using coretest::Wide;

namespace
{
// A writer over a disk that fails after a number of bytes, or at the close:
// the real writer sees the failure, as it would see the disk's.
class FFailingWriter : public FArchive
{
public:
	FFailingWriter(FArchive* InInner, INT InFailAt, UBOOL InFailClose) : Inner(InInner), FailAt(InFailAt), FailClose(InFailClose) { ArIsSaving = 1; }
	~FFailingWriter() override { delete Inner; }
	void Serialize(void* V, INT Length) override
	{
		if (FailAt >= 0 && Written + Length > FailAt) { ArIsError = 1; Inner->SetError(); return; }
		Written += Length;
		Inner->Serialize(V, Length);
	}
	INT Tell() override { return Inner->Tell(); }
	void Seek(INT Pos) override { Inner->Seek(Pos); }
	UBOOL Close() override
	{
		if (FailClose || ArIsError) Inner->SetError();
		const UBOOL Ok = Inner->Close();
		return Ok && !FailClose && !ArIsError;
	}
	FArchive* Inner;
	INT FailAt;
	UBOOL FailClose;
	INT Written = 0;
};
class FFailingFiles : public FFileManagerWindows
{
public:
	FArchive* CreateFileWriter(const TCHAR* Filename, DWORD Flags, FOutputDevice* Error) override
	{
		FArchive* Inner = FFileManagerWindows::CreateFileWriter(Filename, Flags, Error);
		return Inner ? new FFailingWriter(Inner, FailAt, FailClose) : nullptr;
	}
	INT FailAt = -1;
	UBOOL FailClose = 0;
};

std::vector<FLOAT> GSeenProgress;
void RecordProgress(FLOAT Fraction, void*) { GSeenProgress.push_back(Fraction); }

class PackageSaveTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		coretest::StartObjectSystem();
		UPkgTestThing::StaticClass();
		SavedFiles = GFileManager;
		GFileManager = &Files;
		static INT Counter = 0;
		TCHAR Name[64];
		appSnprintf(Name, 64, TEXT("PkgSaveA%i"), Counter);
		PkgA = UObject::CreatePackage(nullptr, Name);
		appSnprintf(Name, 64, TEXT("PkgSaveB%i"), Counter++);
		PkgB = UObject::CreatePackage(nullptr, Name);
	}
	void TearDown() override
	{
		appResetPackageLoaders(PkgA);
		appResetPackageLoaders(PkgB);
		GLoadedObjects.Empty();
		GFileManager = SavedFiles;
	}
	FString Path(const char* Leaf) { return FString(Wide(Dir / Leaf).c_str()); }
	// Temporary files of saves left in the test folder.
	INT Temporaries() const
	{
		INT Count = 0;
		for (const auto& Entry : std::filesystem::directory_iterator(Dir.Path))
			if (Entry.path().extension() == ".tmp" && !std::filesystem::is_symlink(Entry.path())) ++Count;
		return Count;
	}
	ULinkerLoad* Open(UObject* Package, const FString& File)
	{
		ULinkerLoad* L = new ULinkerLoad(Package, *File, 0);
		EXPECT_TRUE(L->IsReady()) << Narrow(*L->LastErrorKey);
		return L;
	}
	FFailingFiles Files;
	FFileManager* SavedFiles = nullptr;
	coretest::TempDir Dir;
	UPackage* PkgA = nullptr;
	UPackage* PkgB = nullptr;
};
}

TEST_F(PackageSaveTest, RoundTripOfValuesStructuresArraysNamesAndReferencesAcrossPackages)
{
	UPkgTestThing* Far = coretest::MakeThing(PkgB, TEXT("FarThing"));
	Far->Count = 77;
	const FString FileB = Path("B.u"), FileA = Path("A.u");
	ASSERT_TRUE(appSavePackage(PkgB, nullptr, OF_Standalone, *FileB));

	UPkgTestThing* One = coretest::MakeThing(PkgA, TEXT("ThingOne"));
	UPkgTestThing* Two = coretest::MakeThing(PkgA, TEXT("ThingTwo"));
	One->Count = -123456;
	One->Trio[0] = 1; One->Trio[2] = 0x7FFFFFFF;
	One->Scale = 2.5f;
	One->Mode = 200;
	One->Bits = 1;
	One->Tag = FName(TEXT("SavedTagName"));
	One->Title = TEXT("A title with spaces");
	One->Ref = Two;
	One->Far = Far;
	One->Where.X = 42;
	One->Where.Label = TEXT("Label in a struct");
	for (INT i = 0; i < 300; ++i) One->Numbers.AddItem(i * 3 - 7);
	Two->Ref = One;
	Two->Tag = FName(TEXT("OtherTagName"));
	ASSERT_TRUE(appSavePackage(PkgA, nullptr, OF_Standalone, *FileA));
	EXPECT_EQ(Temporaries(), 0);
	EXPECT_TRUE(PkgA->PackageFlags & 0x1);

	// The saved objects go; the files bring them back.
	delete One;
	delete Two;
	delete Far;
	ASSERT_EQ(UObject::FindObject(UPkgTestThing::StaticClass(), PkgA, TEXT("ThingOne")), nullptr);
	ULinkerLoad* LB = Open(PkgB, FileB);
	ULinkerLoad* LA = Open(PkgA, FileA);
	UObject::BeginLoad();
	LA->CreateAllExports();
	UObject::EndLoad();
	auto* L1 = static_cast<UPkgTestThing*>(UObject::FindObject(UPkgTestThing::StaticClass(), PkgA, TEXT("ThingOne")));
	auto* L2 = static_cast<UPkgTestThing*>(UObject::FindObject(UPkgTestThing::StaticClass(), PkgA, TEXT("ThingTwo")));
	auto* LF = static_cast<UPkgTestThing*>(UObject::FindObject(UPkgTestThing::StaticClass(), PkgB, TEXT("FarThing")));
	ASSERT_NE(L1, nullptr);
	ASSERT_NE(L2, nullptr);
	ASSERT_NE(LF, nullptr);
	EXPECT_EQ(L1->Count, -123456);
	EXPECT_EQ(L1->Trio[0], 1);
	EXPECT_EQ(L1->Trio[1], 0);
	EXPECT_EQ(L1->Trio[2], 0x7FFFFFFF);
	EXPECT_EQ(L1->Scale, 2.5f);
	EXPECT_EQ(L1->Mode, 200);
	EXPECT_EQ(L1->Bits & 1u, 1u);
	EXPECT_EQ(Narrow(*L1->Tag), "SavedTagName");
	EXPECT_EQ(Narrow(*L1->Title), "A title with spaces");
	EXPECT_EQ(L1->Ref, L2);
	EXPECT_EQ(L2->Ref, L1);
	EXPECT_EQ(Narrow(*L2->Tag), "OtherTagName");
	EXPECT_EQ(L1->Far, LF);
	EXPECT_EQ(LF->Count, 77);
	EXPECT_EQ(L1->Where.X, 42);
	EXPECT_EQ(Narrow(*L1->Where.Label), "Label in a struct");
	ASSERT_EQ(L1->Numbers.Num(), 300);
	for (INT i = 0; i < 300; ++i) ASSERT_EQ(L1->Numbers(i), i * 3 - 7) << i;
	EXPECT_EQ(LA->PreloadOverruns, 0);
	// The object of the other package is an import (a negative reference) with its outer.
	INT FarImport = INDEX_NONE;
	for (INT i = 0; i < LA->ImportMap.Num(); ++i)
		if (LA->ImportMap(i).ObjectName == FName(TEXT("FarThing"))) FarImport = i;
	ASSERT_NE(FarImport, INDEX_NONE);
	const INT Outer = LA->ImportMap(FarImport).PackageIndex;
	ASSERT_LT(Outer, 0);
	EXPECT_EQ(LA->ImportMap(-Outer - 1).ObjectName, PkgB->GetFName());
	delete LA;
	delete LB;
}

TEST_F(PackageSaveTest, SummaryOrderingByUseAndProgress)
{
	UPkgTestThing* Shared = coretest::MakeThing(PkgB, TEXT("SharedFar"));
	UPkgTestThing* Lone = coretest::MakeThing(PkgB, TEXT("LoneFar"));
	std::vector<UPkgTestThing*> Things;
	for (INT i = 0; i < 4; ++i)
	{
		TCHAR N[32];
		appSnprintf(N, 32, TEXT("Orderly%i"), i);
		Things.push_back(coretest::MakeThing(PkgA, N));
	}
	for (INT i = 0; i < 3; ++i) { Things[i]->Tag = FName(TEXT("UsedThrice")); Things[i]->Far = Shared; }
	Things[3]->Tag = FName(TEXT("UsedOnce"));
	Things[3]->Far = Lone;
	// A transient private object is neither exported nor imported; its reference is written as none.
	UPkgTestThing* Scratch = coretest::MakeThing(PkgA, TEXT("Scratch"), OF_Transient);
	Things[3]->Ref = Scratch;

	GSeenProgress.clear();
	const FString File = Path("Order.u");
	ASSERT_TRUE(appSavePackage(PkgA, nullptr, OF_Standalone, *File, nullptr, &RecordProgress));
	const std::vector<FLOAT> Expected = {0.1f, 0.2f, 0.25f, 0.3f, 0.4f, 0.45f, 0.55f, 0.6f, 0.65f};
	EXPECT_EQ(GSeenProgress, Expected);

	ULinkerLoad* L = Open(PkgA, File);
	const FPackageSummary& S = L->Summary;
	EXPECT_EQ(S.GetLicenseeVersion(), PACKAGE_LICENSEE_VERSION);
	EXPECT_EQ(S.ExtraVersions, 0u);
	EXPECT_TRUE(S.PackageFlags & 0x1);
	EXPECT_EQ(S.ExportCount, 4);
	ASSERT_EQ(S.Generations.Num(), 1);
	EXPECT_EQ(S.Generations(0).ExportCount, S.ExportCount);
	EXPECT_EQ(S.Generations(0).NameCount, S.NameCount);
	// The name table follows the summary directly; the tables come after the data.
	EXPECT_GT(S.NameOffset, 44);
	EXPECT_GT(S.ImportOffset, S.NameOffset);
	EXPECT_GT(S.ExportOffset, S.ImportOffset);
	auto NameAt = [&](const TCHAR* Text) { return L->NameMap.FindItemIndex(FName(Text)); };
	ASSERT_NE(NameAt(TEXT("UsedThrice")), INDEX_NONE);
	ASSERT_NE(NameAt(TEXT("UsedOnce")), INDEX_NONE);
	EXPECT_LT(NameAt(TEXT("UsedThrice")), NameAt(TEXT("UsedOnce")));
	INT SharedAt = INDEX_NONE, LoneAt = INDEX_NONE;
	for (INT i = 0; i < L->ImportMap.Num(); ++i)
	{
		if (L->ImportMap(i).ObjectName == FName(TEXT("SharedFar"))) SharedAt = i;
		if (L->ImportMap(i).ObjectName == FName(TEXT("LoneFar"))) LoneAt = i;
	}
	ASSERT_NE(SharedAt, INDEX_NONE);
	ASSERT_NE(LoneAt, INDEX_NONE);
	EXPECT_LT(SharedAt, LoneAt);
	for (INT i = 0; i < L->ExportMap.Num(); ++i) EXPECT_NE(L->ExportMap(i).ObjectName, FName(TEXT("Scratch")));
	for (INT i = 0; i < L->ImportMap.Num(); ++i) EXPECT_NE(L->ImportMap(i).ObjectName, FName(TEXT("Scratch")));
	delete L;

	// Nothing to save: no exports, no imports, a full summary.
	UPackage* Empty = UObject::CreatePackage(nullptr, TEXT("PkgSaveEmpty"));
	const FString EmptyFile = Path("Empty.u");
	ASSERT_TRUE(appSavePackage(Empty, nullptr, 0, *EmptyFile));
	ULinkerLoad* E = Open(Empty, EmptyFile);
	EXPECT_EQ(E->Summary.ExportCount, 0);
	EXPECT_EQ(E->Summary.ImportCount, 0);
	EXPECT_EQ(E->Summary.Generations.Num(), 1);
	delete E;
	appResetPackageLoaders(Empty);
}

TEST_F(PackageSaveTest, FailedSavesLeaveTheTargetAsItWas)
{
	UPkgTestThing* One = coretest::MakeThing(PkgA, TEXT("Keeper"));
	One->Title = TEXT("Something to write");
	const std::string Target = Dir / "Target.u";
	const FString File = Path("Target.u");
	// Measure a good save first.
	ASSERT_TRUE(appSavePackage(PkgA, nullptr, OF_Standalone, *File));
	const INT Size = static_cast<INT>(std::filesystem::file_size(Target));
	ASSERT_GT(Size, 60);

	struct FCase { INT FailAt; UBOOL FailClose; };
	std::vector<FCase> Cases = {{0, 0}, {10, 0}, {Size / 2, 0}, {Size - 1, 0}, {-1, 1}};
	for (const FCase& C : Cases)
	{
		coretest::WriteFile(Target, "old contents");
		Files.FailAt = C.FailAt;
		Files.FailClose = C.FailClose;
		EXPECT_FALSE(appSavePackage(PkgA, nullptr, OF_Standalone, *File)) << C.FailAt;
		Files.FailAt = -1;
		Files.FailClose = 0;
		EXPECT_EQ(coretest::ReadFile(Target), "old contents") << C.FailAt;
		EXPECT_EQ(Temporaries(), 0) << C.FailAt;
	}

	// A read-only target is still replaced.
	coretest::WriteFile(Target, "old contents");
	chmod(Target.c_str(), 0444);
	EXPECT_TRUE(appSavePackage(PkgA, nullptr, OF_Standalone, *File));
	EXPECT_EQ(static_cast<INT>(coretest::ReadFile(Target).size()), Size);

	// A target that is a folder is refused before anything is written.
	const std::string Folder = Dir / "Folder.u";
	std::filesystem::create_directory(Folder);
	EXPECT_FALSE(appSavePackage(PkgA, nullptr, OF_Standalone, *Path("Folder.u")));
	EXPECT_TRUE(std::filesystem::is_directory(Folder));
	EXPECT_EQ(Temporaries(), 0);

	// A folder that does not exist cannot be opened.
	EXPECT_FALSE(appSavePackage(PkgA, nullptr, OF_Standalone, *Path("NoSuchFolder/X.u")));

	// A private object of another package cannot be referred to.
	UPkgTestThing* Private = coretest::MakeThing(PkgB, TEXT("PrivateFar"), OF_Standalone);
	One->Far = Private;
	coretest::WriteFile(Target, "old contents");
	chmod(Target.c_str(), 0644);
	EXPECT_FALSE(appSavePackage(PkgA, nullptr, OF_Standalone, *File));
	EXPECT_EQ(coretest::ReadFile(Target), "old contents");
	EXPECT_EQ(Temporaries(), 0);
}

TEST_F(PackageSaveTest, SavesNeverWriteThroughAPlantedLink)
{
	UPkgTestThing* One = coretest::MakeThing(PkgA, TEXT("Keeper"));
	One->Title = TEXT("Saved through the atomic writer");
	const std::string Target = Dir / "Planted.u";
	const std::string Victim = Dir / "Victim.txt";
	coretest::WriteFile(Victim, "not to be touched");
	coretest::WriteFile(Target, "old contents");
	// Links under the names a temporary file could take: none of them is followed.
	std::filesystem::create_symlink(Victim, Target + ".tmp");
	ASSERT_TRUE(appSavePackage(PkgA, nullptr, OF_Standalone, *Path("Planted.u")));
	EXPECT_EQ(coretest::ReadFile(Victim), "not to be touched");
	EXPECT_NE(coretest::ReadFile(Target), "old contents");
	EXPECT_TRUE(std::filesystem::is_symlink(Target + ".tmp"));
	std::filesystem::remove(Target + ".tmp");
	EXPECT_EQ(Temporaries(), 0);
}

// Exports read in file order take their bytes from the bytes read ahead with
// the ones before, others read their own: either way each export gets its
// own values and no more, and its references (of one, two or three bytes,
// to exports made already or not yet, and to another package's object) the
// objects they name.
TEST_F(PackageSaveTest, ExportsReadInOrderOrOutOfItGetTheirOwnValuesAndReferences)
{
	UPkgTestThing* Far = coretest::MakeThing(PkgB, TEXT("OrderFar"));
	const FString FileB = Path("OrderB.u");
	ASSERT_TRUE(appSavePackage(PkgB, nullptr, OF_Standalone, *FileB));
	enum EOrder { InFileOrder, LastFirst, OneBeforeTheOthersAreMade };
	struct FCase { const char* What; INT Count; EOrder Order; };
	const FCase Cases[] = {
		{"a few in file order", 40, InFileOrder},
		{"hundreds in file order", 700, InFileOrder},
		{"hundreds, the last first", 700, LastFirst},
		{"hundreds, one before the others are made", 700, OneBeforeTheOthersAreMade},
		{"thousands in file order", 9000, InFileOrder},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		const FString PackageName = FString::Printf(TEXT("PkgOrder%i_%i"), Case.Count, static_cast<INT>(Case.Order));
		UPackage* Pkg = UObject::CreatePackage(nullptr, *PackageName);
		// Each thing names the one 37 places on (before or after it in the file).
		auto RefOf = [&](INT i) { return (i * 37 + 11) % Case.Count; };
		std::vector<UPkgTestThing*> Made;
		for (INT i = 0; i < Case.Count; ++i)
			Made.push_back(coretest::MakeThing(Pkg, *FString::Printf(TEXT("OrderThing%i"), i)));
		for (INT i = 0; i < Case.Count; ++i)
		{
			Made[i]->Count = i * 3 + 1;
			Made[i]->Title = FString::Printf(TEXT("Title %i"), i);
			Made[i]->Tag = FName(*FString::Printf(TEXT("OrderTag%i"), i));
			Made[i]->Bits = i & 1;
			Made[i]->Ref = Made[RefOf(i)];
			if (i % 5 == 0) Made[i]->Far = Far;
		}
		const FString File = Path("Order.u");
		ASSERT_TRUE(appSavePackage(Pkg, nullptr, OF_Standalone, *File));
		for (UPkgTestThing* T : Made) delete T;

		ULinkerLoad* LB = Open(PkgB, FileB);
		ULinkerLoad* L = Open(Pkg, File);
		ASSERT_EQ(L->ExportMap.Num(), Case.Count);
		UObject::BeginLoad();
		if (Case.Order == OneBeforeTheOthersAreMade)
		{
			auto* Early = static_cast<UPkgTestThing*>(L->CreateExportObject(5));
			ASSERT_NE(Early, nullptr);
			L->Preload(Early);
			const INT Number = appAtoi(Early->GetName() + 10);
			ASSERT_NE(Early->Ref, nullptr);
			EXPECT_EQ(Narrow(Early->Ref->GetName()), Narrow(*FString::Printf(TEXT("OrderThing%i"), RefOf(Number))));
		}
		L->CreateAllExports();
		if (Case.Order == LastFirst)
			for (INT i = Case.Count; i-- > 0;) L->Preload(L->ExportMap(i).Object);
		UObject::EndLoad();
		EXPECT_EQ(L->PreloadOverruns, 0);
		for (INT i = 0; i < Case.Count; ++i)
		{
			auto* T = static_cast<UPkgTestThing*>(UObject::FindObject(UPkgTestThing::StaticClass(), Pkg, *FString::Printf(TEXT("OrderThing%i"), i)));
			ASSERT_NE(T, nullptr) << i;
			ASSERT_EQ(T->Count, i * 3 + 1) << i;
			ASSERT_EQ(Narrow(*T->Title), Narrow(*FString::Printf(TEXT("Title %i"), i))) << i;
			ASSERT_EQ(T->Tag, FName(*FString::Printf(TEXT("OrderTag%i"), i))) << i;
			ASSERT_EQ(T->Bits & 1u, static_cast<DWORD>(i & 1)) << i;
			ASSERT_EQ(T->Ref, UObject::FindObject(UPkgTestThing::StaticClass(), Pkg, *FString::Printf(TEXT("OrderThing%i"), RefOf(i)))) << i;
			ASSERT_EQ(T->Far, i % 5 == 0 ? UObject::FindObject(UPkgTestThing::StaticClass(), PkgB, TEXT("OrderFar")) : nullptr) << i;
		}
		delete L;
		delete LB;
		appResetPackageLoaders(Pkg);
		for (INT i = 0; i < Case.Count; ++i)
			delete UObject::FindObject(UPkgTestThing::StaticClass(), Pkg, *FString::Printf(TEXT("OrderThing%i"), i));
	}
}

// A reference read from a package is kept only when its object is of the
// field's class, whether the object was made before the read or is made by
// it: a thing of the field's class stays, a group of the package reads as
// none. The field's class is narrowed for the load (as a changed script
// would, which lays the class out again).
TEST_F(PackageSaveTest, ReferencesOfAnotherClassThanTheFieldsReadAsNone)
{
	const INT Count = 30;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("PkgFieldClass"));
	UPackage* Group = UObject::CreatePackage(Pkg, TEXT("FieldGroup"));
	std::vector<UPkgTestThing*> Made;
	for (INT i = 0; i < Count; ++i)
		Made.push_back(coretest::MakeThing(Pkg, *FString::Printf(TEXT("FieldThing%i"), i)));
	// Every third names the group, the others the thing after them.
	auto NamesGroup = [](INT i) { return i % 3 == 1; };
	for (INT i = 0; i < Count; ++i)
		Made[i]->Ref = NamesGroup(i) ? static_cast<UObject*>(Group) : Made[(i + 1) % Count];
	const FString File = Path("FieldClass.u");
	ASSERT_TRUE(appSavePackage(Pkg, nullptr, OF_Standalone, *File));
	for (UPkgTestThing* T : Made) delete T;

	UObjectProperty* RefField = nullptr;
	for (UProperty* P = UPkgTestThing::StaticClass()->PropertyLink; P; P = P->NextInLayout)
		if (P->GetFName() == FName(TEXT("Ref"))) RefField = static_cast<UObjectProperty*>(P);
	ASSERT_NE(RefField, nullptr);
	struct FNarrowed
	{
		UObjectProperty* Field;
		explicit FNarrowed(UObjectProperty* F) : Field(F) { Field->ObjectClass = UPkgTestThing::StaticClass(); ++GPropertyLayouts; }
		~FNarrowed() { Field->ObjectClass = UObject::StaticClass(); ++GPropertyLayouts; }
	} Narrowed(RefField);

	for (const UBOOL OneFirst : { 0, 1 })
	{
		SCOPED_TRACE(OneFirst ? "one read before the others are made" : "all made, then read");
		ULinkerLoad* L = Open(Pkg, File);
		ASSERT_TRUE(L->IsReady());
		UObject::BeginLoad();
		if (OneFirst)
			for (INT i = 0; i < L->ExportMap.Num(); ++i)
				if (L->ExportMap(i).ObjectName == FName(TEXT("FieldThing0")))
					L->Preload(L->CreateExportObject(i));
		L->CreateAllExports();
		UObject::EndLoad();
		for (INT i = 0; i < Count; ++i)
		{
			auto* T = static_cast<UPkgTestThing*>(UObject::FindObject(UPkgTestThing::StaticClass(), Pkg, *FString::Printf(TEXT("FieldThing%i"), i)));
			ASSERT_NE(T, nullptr) << i;
			if (NamesGroup(i))
				EXPECT_EQ(T->Ref, nullptr) << i;
			else
				EXPECT_EQ(T->Ref, UObject::FindObject(UPkgTestThing::StaticClass(), Pkg, *FString::Printf(TEXT("FieldThing%i"), (i + 1) % Count))) << i;
		}
		delete L;
		appResetPackageLoaders(Pkg);
		for (INT i = 0; i < Count; ++i)
			delete UObject::FindObject(UPkgTestThing::StaticClass(), Pkg, *FString::Printf(TEXT("FieldThing%i"), i));
	}
}

// An export whose size in the table is a byte short of its stream (its end
// tag lies after it) is refused, though the bytes after it were read ahead
// with it: its reads stop at its end, and the exports around it keep their values.
TEST_F(PackageSaveTest, AnExportReadAheadWithOthersStillEndsAtItsOwnEnd)
{
	const INT Count = 40;
	std::vector<UPkgTestThing*> Made;
	for (INT i = 0; i < Count; ++i)
	{
		Made.push_back(coretest::MakeThing(PkgA, *FString::Printf(TEXT("AheadThing%i"), i)));
		Made[i]->Count = 1000 + i;
	}
	const FString File = Path("Ahead.u");
	ASSERT_TRUE(appSavePackage(PkgA, nullptr, OF_Standalone, *File));
	for (UPkgTestThing* T : Made) delete T;
	INT Size = 0, Offset = 0;
	{
		ULinkerLoad* L = Open(PkgA, File);
		Size = L->ExportMap(Count / 2).SerialSize;
		Offset = L->ExportMap(Count / 2).SerialOffset;
		delete L;
		appResetPackageLoaders(PkgA);
	}
	// The table stores the size and then the offset, as compact indices.
	BYTE Entry[10], Shorter[5];
	const INT SizeBytes = appEncodeCompactIndex(Size, Entry);
	const INT EntryBytes = SizeBytes + appEncodeCompactIndex(Offset, Entry + SizeBytes);
	ASSERT_EQ(appEncodeCompactIndex(Size - 1, Shorter), SizeBytes);
	std::vector<char> Bytes;
	{
		std::ifstream In(std::string(Narrow(*File)), std::ios::binary);
		Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
	}
	const auto At = std::search(Bytes.begin(), Bytes.end(), Entry, Entry + EntryBytes,
		[](char A, BYTE B) { return static_cast<BYTE>(A) == B; });
	ASSERT_NE(At, Bytes.end());
	std::copy(Shorter, Shorter + SizeBytes, At);
	{
		std::ofstream Out(std::string(Narrow(*File)), std::ios::binary | std::ios::trunc);
		Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
	}

	ULinkerLoad* L = Open(PkgA, File);
	ASSERT_EQ(L->ExportMap(Count / 2).SerialSize, Size - 1);
	UObject::BeginLoad();
	L->CreateAllExports();
	UObject::EndLoad();
	EXPECT_GT(L->PreloadOverruns, 0);
	EXPECT_EQ(Narrow(*L->LastErrorKey), "BinaryFormat");
	for (INT i = 0; i < Count; ++i)
	{
		auto* T = static_cast<UPkgTestThing*>(UObject::FindObject(UPkgTestThing::StaticClass(), PkgA, *FString::Printf(TEXT("AheadThing%i"), i)));
		ASSERT_NE(T, nullptr) << i;
		EXPECT_EQ(T->Count, 1000 + i) << i;
	}
	delete L;
}

namespace
{
	// A file in memory that keeps the range of every read made of it.
	struct FReadRange { INT Offset, Length; };
	class FRecordingReader : public FMemoryReader
	{
	public:
		FRecordingReader(const std::vector<BYTE>& InBytes, std::vector<FReadRange>& InReads)
			: FMemoryReader(InBytes.data(), static_cast<INT>(InBytes.size()), 1), Reads(InReads) {}
		void Serialize(void* V, INT Length) override
		{
			if (Length > 0) Reads.push_back(FReadRange{ Tell(), Length });
			FMemoryReader::Serialize(V, Length);
		}
		std::vector<FReadRange>& Reads;
	};
	// The bytes of the ranges that another range of the list covers as well.
	INT BytesReadTwice(std::vector<FReadRange> Reads)
	{
		std::sort(Reads.begin(), Reads.end(), [](const FReadRange& A, const FReadRange& B) { return A.Offset < B.Offset; });
		INT Twice = 0, ReachedEnd = 0;
		for (const FReadRange& R : Reads)
		{
			if (R.Offset < ReachedEnd) Twice += std::min(ReachedEnd, R.Offset + R.Length) - R.Offset;
			ReachedEnd = std::max(ReachedEnd, R.Offset + R.Length);
		}
		return Twice;
	}
}

// A package whose name table spans several of the table reader's chunks:
// the tables are read from the file once, each byte of them once, and the
// exports' reading ahead stops at the last export's end (the tables lie
// after it). Every value still comes back.
TEST_F(PackageSaveTest, ALoadReadsTheTablesOnceAndReadsAheadNoFurtherThanTheExports)
{
	const INT Count = 4000;
	std::vector<UPkgTestThing*> Made;
	for (INT i = 0; i < Count; ++i)
	{
		Made.push_back(coretest::MakeThing(PkgA, *FString::Printf(TEXT("ReadOnceThing%i"), i)));
		Made[i]->Count = 7 * i;
	}
	const FString File = Path("ReadOnce.u");
	ASSERT_TRUE(appSavePackage(PkgA, nullptr, OF_Standalone, *File));
	for (UPkgTestThing* T : Made) delete T;
	std::vector<BYTE> Bytes;
	{
		std::ifstream In(std::string(Narrow(*File)), std::ios::binary);
		Bytes.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
	}

	std::vector<FReadRange> Reads;
	ULinkerLoad* L = new ULinkerLoad(PkgA, *File, 0, new FRecordingReader(Bytes, Reads));
	ASSERT_TRUE(L->IsReady()) << Narrow(*L->LastErrorKey);
	ASSERT_EQ(L->ExportMap.Num(), Count);
	INT NamesEnd = 0, DataEnd = 0;
	for (const FExportEntry& E : L->ExportMap)
	{
		DataEnd = std::max(DataEnd, E.SerialOffset + E.SerialSize);
		NamesEnd = NamesEnd ? std::min(NamesEnd, E.SerialOffset) : E.SerialOffset;
	}
	// The names alone are longer than the chunks the tables are read in.
	ASSERT_GT(NamesEnd - L->Summary.NameOffset, 65536);
	ASSERT_LT(DataEnd, static_cast<INT>(Bytes.size()));
	EXPECT_EQ(BytesReadTwice(Reads), 0);

	Reads.clear();
	UObject::BeginLoad();
	L->CreateAllExports();
	UObject::EndLoad();
	INT Furthest = 0;
	for (const FReadRange& R : Reads) Furthest = std::max(Furthest, R.Offset + R.Length);
	EXPECT_EQ(Furthest, DataEnd);
	EXPECT_EQ(BytesReadTwice(Reads), 0);
	for (INT i = 0; i < Count; ++i)
	{
		auto* T = static_cast<UPkgTestThing*>(UObject::FindObject(UPkgTestThing::StaticClass(), PkgA, *FString::Printf(TEXT("ReadOnceThing%i"), i)));
		ASSERT_NE(T, nullptr) << i;
		EXPECT_EQ(T->Count, 7 * i) << i;
	}
	delete L;
}

namespace
{
	void execNotAPoll(UObject*, FScriptFrame&, void*) {}
	void execStoredPoll(UObject* Self, FScriptFrame&, void*)
	{
		if (FStateFrame* State = Self->GetStateFrame()) State->LatentAction = 0;
	}
	enum { NATIVE_StoredPoll = 4010, NATIVE_NotAPoll = 4011 };
}

// A stored state frame names the native its state code waits on. Only a
// registered latent poll comes back; any other index is refused as damaged
// data (the load says so) and the object waits on nothing.
TEST_F(PackageSaveTest, AStoredLatentActionComesBackOnlyWhenItNamesALatentPoll)
{
	appRegisterLatentPoll(NATIVE_StoredPoll, &execStoredPoll);
	appRegisterNative(NATIVE_NotAPoll, &execNotAPoll);
	const struct
	{
		const char* What;
		INT Stored;
		INT Loaded;
	} Cases[] = {
		{"no wait", 0, 0},
		{"a latent poll", NATIVE_StoredPoll, NATIVE_StoredPoll},
		{"a native that is no poll", NATIVE_NotAPoll, 0},
		{"the spawn native", 278, 0},
		{"past the native table", NATIVE_FUNCTION_COUNT, 0},
		{"negative", -5, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		UPackage* Pkg = UObject::CreatePackage(nullptr, *FString::Printf(TEXT("PkgLatent%i"), static_cast<INT>(&C - Cases)));
		UPkgTestThing* Waiting = coretest::MakeThing(Pkg, TEXT("Waiting"));
		Waiting->Count = 31;
		Waiting->CreateStateFrame();
		Waiting->GetStateFrame()->LatentAction = C.Stored;
		const FString File = Path("Latent.u");
		ASSERT_TRUE(appSavePackage(Pkg, nullptr, OF_Standalone, *File));
		delete Waiting;

		coretest::FCaptureLog Log;
		FOutputDevice* SavedLog = GLog;
		GLog = &Log;
		ULinkerLoad* L = Open(Pkg, File);
		UObject::BeginLoad();
		L->CreateAllExports();
		UObject::EndLoad();
		GLog = SavedLog;
		auto* Loaded = static_cast<UPkgTestThing*>(UObject::FindObject(UPkgTestThing::StaticClass(), Pkg, TEXT("Waiting")));
		ASSERT_NE(Loaded, nullptr);
		ASSERT_NE(Loaded->GetStateFrame(), nullptr);
		EXPECT_EQ(Loaded->GetStateFrame()->LatentAction, C.Loaded);
		const UBOOL Refused = C.Stored != C.Loaded;
		EXPECT_EQ(Narrow(*L->LastErrorKey), Refused ? "BinaryFormat" : "");
		const bool Said = std::any_of(Log.Lines.begin(), Log.Lines.end(),
			[](const std::string& Line) { return Line.find("which is no latent poll: refused") != std::string::npos; });
		EXPECT_EQ(Said, Refused);
		delete L;
		appResetPackageLoaders(Pkg);
		delete Loaded;
	}
}

namespace
{
// Three classes whose objects a load makes in runs: one with the plain
// non-initialising constructor, one whose own counts the objects it is run
// on, and a plain one under it (its parent's constructor still runs). Each
// counts the post-loads its own class's virtual table takes.
class UPkgRunPlain : public UObject
{
	DECLARE_CLASS(UPkgRunPlain, UObject, 0, PkgTest)
	INT Value;
	static INT PostLoads;
	void StaticConstructor() { appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("Value"), CPP_PROPERTY_OFFSET(Value), TEXT(""), 0); }
	void PostLoad() override { Super::PostLoad(); ++PostLoads; }
};
INT UPkgRunPlain::PostLoads = 0;
IMPLEMENT_CLASS(UPkgRunPlain)

class UPkgRunCounted : public UObject
{
	DECLARE_BASE_CLASS(UPkgRunCounted, UObject, 0, PkgTest)
	INT Value;
	static INT Constructed;
	static INT PostLoads;
	explicit UPkgRunCounted(EInternal X) : UObject(X) { ++Constructed; }
	~UPkgRunCounted() override { DestroyOnce(); }
	void StaticConstructor() { appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("Value"), CPP_PROPERTY_OFFSET(Value), TEXT(""), 0); }
	void PostLoad() override { Super::PostLoad(); ++PostLoads; }
};
INT UPkgRunCounted::Constructed = 0;
INT UPkgRunCounted::PostLoads = 0;
IMPLEMENT_CLASS(UPkgRunCounted)

class UPkgRunCountedChild : public UPkgRunCounted
{
	DECLARE_CLASS(UPkgRunCountedChild, UPkgRunCounted, 0, PkgTest)
	static INT PostLoads;
	void PostLoad() override { UObject::PostLoad(); ++PostLoads; }
};
INT UPkgRunCountedChild::PostLoads = 0;
IMPLEMENT_CLASS(UPkgRunCountedChild)
}

// Objects made in runs from their class's defaults take their class's own
// virtual table and their stored values; a class whose chain has a
// constructor of its own has it run on every object, whatever the run.
TEST_F(PackageSaveTest, ObjectsMadeInRunsTakeTheirClassesTableAndEveryOwnConstructorRunsOnEach)
{
	static_assert(appIsPlainlyConstructed<UPkgRunPlain>() && appIsPlainlyConstructed<UPkgTestThing>());
	static_assert(!appIsPlainlyConstructed<UPkgRunCounted>() && !appIsPlainlyConstructed<UPkgRunCountedChild>());
	UClass* const Classes[] = { UPkgRunPlain::StaticClass(), UPkgRunCounted::StaticClass(), UPkgRunCountedChild::StaticClass() };
	enum { RUN = 6 };
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("PkgRuns"));
	std::vector<UObject*> Made;
	// Two runs of each class, the classes in turn.
	for (INT Round = 0; Round < 2; ++Round)
		for (UClass* Class : Classes)
			for (INT i = 0; i < RUN; ++i)
			{
				const INT Number = static_cast<INT>(Made.size());
				UObject* O = UObject::ConstructObject(Class, Pkg, FName(*FString::Printf(TEXT("Run%i"), Number)), OF_Public | OF_Standalone);
				ASSERT_NE(O, nullptr);
				if (Class == Classes[0]) static_cast<UPkgRunPlain*>(O)->Value = 100 + Number;
				else static_cast<UPkgRunCounted*>(O)->Value = 100 + Number;
				Made.push_back(O);
			}
	const FString File = Path("Runs.u");
	ASSERT_TRUE(appSavePackage(Pkg, nullptr, OF_Standalone, *File));
	for (UObject* O : Made) delete O;

	const INT ConstructedBefore = UPkgRunCounted::Constructed;
	UPkgRunPlain::PostLoads = UPkgRunCounted::PostLoads = UPkgRunCountedChild::PostLoads = 0;
	ULinkerLoad* L = Open(Pkg, File);
	ASSERT_EQ(L->ExportMap.Num(), static_cast<INT>(Made.size()));
	UObject::BeginLoad();
	L->CreateAllExports();
	UObject::EndLoad();
	EXPECT_EQ(UPkgRunCounted::Constructed - ConstructedBefore, 2 * 2 * RUN) << "once for each object of both counted classes";
	EXPECT_EQ(UPkgRunPlain::PostLoads, 2 * RUN);
	EXPECT_EQ(UPkgRunCounted::PostLoads, 2 * RUN);
	EXPECT_EQ(UPkgRunCountedChild::PostLoads, 2 * RUN);
	for (INT i = 0; i < static_cast<INT>(Made.size()); ++i)
	{
		UObject* O = UObject::FindObject(UObject::StaticClass(), Pkg, *FString::Printf(TEXT("Run%i"), i));
		ASSERT_NE(O, nullptr) << i;
		UClass* Class = Classes[(i / RUN) % 3];
		EXPECT_EQ(O->GetClass(), Class) << i;
		EXPECT_EQ(Class == Classes[0] ? static_cast<UPkgRunPlain*>(O)->Value : static_cast<UPkgRunCounted*>(O)->Value, 100 + i) << i;
	}
	delete L;
	appResetPackageLoaders(Pkg);
	for (INT i = 0; i < static_cast<INT>(Made.size()); ++i)
		delete UObject::FindObject(UObject::StaticClass(), Pkg, *FString::Printf(TEXT("Run%i"), i));
}
