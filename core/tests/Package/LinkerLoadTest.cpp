// The package reader over packages built in memory: construction and the
// export hash, finding and creating exports once, import resolution against
// native objects, the wrong-tag error, and cut or flipped files failing cleanly.
#include "core/Core.h"
#include "core/Object/UnObjectTable.h"
#include "core/Base/CompactIndex.h"
#include "core/Package/UnLinker.h"
#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using coretest::Narrow;

namespace
{
// Writes a name as its position in a given list, which is how the built package refers to its own
// name table. The list must therefore have the same order as the table that Build writes.
class FTableWriter : public FMemoryWriter
{
public:
	FTableWriter(TArray<BYTE>& Bytes, std::vector<FName>& InNames) : FMemoryWriter(Bytes, 1), Names(InNames) { ArIsSaving = 1; }
	FArchive& SerializeName(FName& N) override
	{
		INT I = 0;
		while (I < static_cast<INT>(Names.size()) && Names[I] != N) ++I;
		return appSerializeCompactIndex(*this, I);
	}
	// This is a reference and not a copy, so the list must outlive the writer.
	std::vector<FName>& Names;
};

class LinkerLoadTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		coretest::StartObjectSystem();
		static INT Counter = 0;
		TCHAR Name[64];
		appSnprintf(Name, 64, TEXT("LinkTestPkg%i"), Counter++);
		Package = UObject::CreatePackage(nullptr, Name);
	}
	void TearDown() override
	{
		// Closes the readers still open for this package while the bytes they read are still held
		// by Keep, which is destroyed after TearDown.
		appResetPackageLoaders(Package);
		// Objects created outside a load bracket are not for a later bracket to finish.
		GLoadedObjects.Empty();
	}

	// Core package and class Package as imports; Count exports of class Package.
	TArray<BYTE> Build(INT Count, DWORD Tag = PACKAGE_FILE_TAG)
	{
		// Five fixed names come first, so Thing0 gets index 5 and Thing3 gets index 8. The export
		// loop relies on this offset, so adding a fixed name means changing it there as well.
		std::vector<FName> Names = {FName(TEXT("Core")), FName(TEXT("Package")), FName(TEXT("Class")), FName(TEXT("Object")), FName(NAME_None)};
		for (INT i = 0; i < Count; ++i)
		{
			TCHAR N[32];
			appSnprintf(N, 32, TEXT("Thing%i"), i);
			Names.push_back(FName(N));
		}
		TArray<BYTE> Bytes;
		FTableWriter W(Bytes, Names);
		FPackageSummary S;
		S.Tag = Tag;
		S.FileVersion = FPackageSummary::MakeFileVersion(100, PACKAGE_LICENSEE_VERSION);
		S.Generations.AddItem(FGenerationEntry(Count, static_cast<INT>(Names.size())));
		S.NameCount = static_cast<INT>(Names.size());
		S.ImportCount = 2;
		S.ExportCount = Count;
		// This first write reserves room for the summary while the table offsets are still
		// unknown. The summary is written again over it at the end, so it must take the same
		// number of bytes both times.
		W << S;
		S.NameOffset = W.Tell();
		for (FName N : Names)
		{
			const FString Text(*N);
			// The length leaves out the terminator, but the loop writes it: "Core" gives the byte
			// 4 and then five bytes. A name must stay within 255 characters to fit the length
			// byte.
			BYTE Len = static_cast<BYTE>(Text.Len());
			W << Len;
			for (INT i = 0; i <= Text.Len(); ++i) { BYTE C = static_cast<BYTE>((*Text)[i]); W << C; }
			DWORD Flags = PACKAGE_CONTEXT_FLAGS;
			W << Flags;
		}
		S.ImportOffset = W.Tell();
		FImportEntry Core;
		Core.ClassPackage = FName(TEXT("Core"));
		Core.ClassName = FName(TEXT("Package"));
		Core.ObjectName = FName(TEXT("Core"));
		FImportEntry Obj;
		Obj.ClassPackage = FName(TEXT("Core"));
		Obj.ClassName = FName(TEXT("Class"));
		// Negative indices name imports, with -1 for the first and -2 for the second. This places
		// the class Package inside the import Core.
		Obj.PackageIndex = -1;
		Obj.ObjectName = FName(TEXT("Package"));
		W << Core << Obj;
		S.ExportOffset = W.Tell();
		for (INT i = 0; i < Count; ++i)
		{
			FExportEntry E;
			// Index -2 is the second import, the class Package, so each export is itself a package
			// object.
			E.ClassIndex = -2;
			E.ObjectName = Names[5 + i];
			E.ObjectFlags = static_cast<DWORD>(OF_Public) | static_cast<DWORD>(PACKAGE_CONTEXT_FLAGS);
			W << E;
		}
		// All offsets are known by now, so going back to the start fills them into the space
		// reserved earlier.
		W.Seek(0);
		W << S;
		return Bytes;
	}
	ULinkerLoad* Open(const TArray<BYTE>& Bytes)
	{
		// Tests pass the temporary result of Build, which is gone after the call, so the bytes are
		// copied. The copy sits on the heap and keeps its address when Keep grows.
		FBufferArchive* Copy = new FBufferArchive;
		Copy->Buffer = Bytes;
		// The reader reads through its own loader archive, over the same bytes.
		FMemoryReader* Reader = new FMemoryReader(Copy->Buffer, 1);
		Keep.push_back(std::unique_ptr<FBufferArchive>(Copy));
		Reader->ArIsLoading = 1;
		return new ULinkerLoad(Package, TEXT("LinkTest.u"), 0, Reader);
	}
	UPackage* Package = nullptr;
	std::vector<std::unique_ptr<FBufferArchive>> Keep;
};
}

TEST_F(LinkerLoadTest, FindsCreatesAndReusesExportsWithImportsResolvedToNativeClasses)
{
	ULinkerLoad* L = Open(Build(40));
	ASSERT_TRUE(L->IsReady()) << Narrow(*L->LastErrorKey);
	EXPECT_EQ(L->ExportMap.Num(), 40);
	EXPECT_EQ(GPackageLinkers.FindItemIndex(L) != INDEX_NONE, true);
	// Every export is found through the hash (and the scan), and none else.
	for (INT i = 0; i < 40; ++i)
	{
		TCHAR N[32];
		appSnprintf(N, 32, TEXT("Thing%i"), i);
		// The arguments are the class name, the class's package and the object name. The result is
		// the export's table position, counted from 0.
		EXPECT_EQ(L->FindExport(FName(TEXT("Package")), FName(TEXT("Core")), FName(N)), i);
	}
	EXPECT_EQ(L->FindExport(FName(TEXT("Package")), FName(TEXT("Core")), FName(TEXT("Nothing"))), INDEX_NONE);
	// Nothing has been created yet, so opening the reader alone has bound the second import to the
	// native class.
	EXPECT_EQ(L->ImportMap(1).XObject, UPackage::StaticClass());
	UObject* A = L->CreateExportObject(3);
	ASSERT_NE(A, nullptr);
	EXPECT_EQ(A->GetOuter(), Package);
	EXPECT_EQ(Narrow(A->GetName()), "Thing3");
	EXPECT_EQ(L->CreateExportObject(3), A);
	// Positive indices count exports from 1, so index 4 is export 3. It must give the object
	// already made and not another one.
	EXPECT_EQ(L->ObjectFromIndex(4), A);
	EXPECT_TRUE(L->ExistsByName(UPackage::StaticClass(), FName(TEXT("Thing7"))));
	EXPECT_EQ(L->ExportMap(7).Object, nullptr) << "existence creates nothing";
	// With 40 exports and 2 imports, 99 and -99 lie outside both tables and must give null.
	EXPECT_EQ(L->ObjectFromIndex(99), nullptr);
	EXPECT_EQ(L->ObjectFromIndex(-99), nullptr);
	// A second reader for the same package is refused.
	ULinkerLoad* Second = Open(Build(1));
	// L is still open on this package, so the second reader stays unready and records a key.
	EXPECT_FALSE(Second->IsReady());
	EXPECT_EQ(Narrow(*Second->LastErrorKey), "LinkerExists");
	// A reader that never read its tables has no hash to look in.
	EXPECT_EQ(Second->FindExport(FName(TEXT("Package")), FName(TEXT("Core")), FName(TEXT("Thing0"))), INDEX_NONE);
	EXPECT_FALSE(Second->ExistsByName(UPackage::StaticClass(), FName(TEXT("Thing0"))));
	delete Second;
	delete L;
	EXPECT_EQ(GPackageLinkers.FindItemIndex(L), INDEX_NONE);
}

TEST_F(LinkerLoadTest, TheExportHashHoldsEveryExportOnceWithABucketForEachOfALargeTable)
{
	// The counts lie around 256 and well above it. For 257 exports the smallest fitting power of
	// two is 512, and for 1500 it is 2048.
	for (INT Count : { 1, 255, 256, 257, 1500 })
	{
		SCOPED_TRACE(Count);
		ULinkerLoad* L = Open(Build(Count));
		ASSERT_TRUE(L->IsReady()) << Narrow(*L->LastErrorKey);
		const INT Buckets = L->ExportHash.Num();
		EXPECT_GE(Buckets, Count);
		EXPECT_GE(Buckets, static_cast<INT>(ULinkerLoad::EXPORT_HASH_MIN_BUCKETS));
		// A power of two has a single bit set, so 512 & 511 is 0, while 500 & 499 is not.
		EXPECT_EQ(Buckets & (Buckets - 1), 0) << "a power of two";
		std::vector<INT> Seen(static_cast<size_t>(Count), 0);
		INT Longest = 0;
		for (INT b = 0; b < Buckets; ++b)
		{
			INT Length = 0;
			// The bound on Length ends the walk if a chain loops back on itself. The repeated
			// entries then show up as counts above 1 in Seen.
			for (INT j = L->ExportHash(b); j != INDEX_NONE && Length <= Count; j = L->ExportMap(j).HashNext, ++Length)
			{
				ASSERT_TRUE(L->ExportMap.IsValidIndex(j));
				++Seen[static_cast<size_t>(j)];
			}
			if (Length > Longest) Longest = Length;
		}
		for (INT i = 0; i < Count; ++i) EXPECT_EQ(Seen[static_cast<size_t>(i)], 1) << "export " << i;
		// Names in a row spread over the buckets: no chain holds a large share.
		EXPECT_LE(Longest, 8);
		// The next round opens a reader on the same package, which would be refused while this one
		// exists.
		delete L;
		appResetPackageLoaders(Package);
		GLoadedObjects.Empty();
	}
}

TEST_F(LinkerLoadTest, WrongTagAndDamagedFilesFailWithoutReadingOutside)
{
	// Only the tag differs from a good file, so the recorded key must come from the tag check.
	ULinkerLoad* Bad = Open(Build(2, 0x12345678));
	EXPECT_FALSE(Bad->IsReady());
	EXPECT_EQ(Narrow(*Bad->LastErrorKey), "BinaryFormat");
	EXPECT_EQ(GPackageLinkers.FindItemIndex(Bad), INDEX_NONE);
	delete Bad;

	const TArray<BYTE> Good = Build(3);
	// Export entries are the last thing Build writes, so a shorter file always lacks part of what
	// the summary promises. Lengths 0, 3, 6 and so on must all be refused.
	for (INT Cut = 0; Cut < Good.Num(); Cut += 3)
	{
		TArray<BYTE> Part;
		for (INT i = 0; i < Cut; ++i) Part.AddItem(Good(i));
		ULinkerLoad* L = Open(Part);
		EXPECT_FALSE(L->IsReady()) << Cut;
		delete L;
	}
	for (INT At = 0; At < Good.Num(); ++At)
	{
		TArray<BYTE> Flipped = Good;
		Flipped(At) = static_cast<BYTE>(~Flipped(At));
		ULinkerLoad* L = Open(Flipped);
		// Some flipped bytes still leave a readable file, so neither outcome is asserted. The
		// point is that opening, creating and deleting all come back.
		if (L->IsReady()) L->CreateAllExports();
		delete L;
	}
}

TEST_F(LinkerLoadTest, ExportsOfAClassThatCannotBeMadeThereFailWithTheirKey)
{
	UClass* Class = UPackage::StaticClass();
	// The flags and the within class belong to the native class shared by the whole process, so
	// they are saved here and put back right after the one call under test.
	const DWORD SavedFlags = Class->ClassFlags;
	UClass* SavedWithin = Class->WithinClass;
	struct FCase { const char* Key; DWORD AddFlags; UClass* Within; } Cases[] = {
		{"CreateAbstract", CLASS_Abstract, nullptr},
		{"CreateNotWithin", 0, UClass::StaticClass()},
	};
	for (const FCase& C : Cases)
	{
		// The reader is opened while the class is still unchanged, so the failure comes from
		// creating the export and not from opening the file.
		ULinkerLoad* L = Open(Build(2));
		ASSERT_TRUE(L->IsReady()) << Narrow(*L->LastErrorKey);
		Class->ClassFlags = SavedFlags | C.AddFlags;
		Class->WithinClass = C.Within ? C.Within : SavedWithin;
		UObject* Made = L->CreateExportObject(0);
		Class->ClassFlags = SavedFlags;
		Class->WithinClass = SavedWithin;
		EXPECT_EQ(Made, nullptr) << C.Key;
		EXPECT_EQ(Narrow(*L->LastErrorKey), C.Key);
		// The other export is still made once the class allows it.
		EXPECT_NE(L->CreateExportObject(1), nullptr) << C.Key;
		// Closes the reader opened in this round, otherwise the next Open on the package would be
		// refused.
		appResetPackageLoaders(Package);
	}
}

TEST_F(LinkerLoadTest, AnExportWhoseNameIsTakenReusesItsObjectOrFailsForAnotherClass)
{
	// Names match whatever their case: "thing1" is the export Thing1's object.
	UPackage* Same = UObject::CreatePackage(Package, TEXT("thing1"));
	UObject* Other = UObject::ConstructObject(UTextBuffer::StaticClass(), Package, FName(TEXT("Thing2")));
	ASSERT_NE(Same, nullptr);
	ASSERT_NE(Other, nullptr);
	ULinkerLoad* L = Open(Build(4));
	ASSERT_TRUE(L->IsReady()) << Narrow(*L->LastErrorKey);
	// The three rows are a name held by an object of the same class, a name held by another
	// class's object, and a free name.
	struct FCase { INT Export; UObject* Expected; const char* Key; } Cases[] = {
		{1, Same, ""},
		{2, nullptr, "FailedCreate"},
		{3, nullptr, ""},
	};
	for (const FCase& C : Cases)
	{
		// Without this reset the "FailedCreate" from Thing2 would still be there when Thing3 is
		// checked for an empty key.
		L->LastErrorKey = TEXT("");
		UObject* Made = L->CreateExportObject(C.Export);
		if (C.Expected)
			EXPECT_EQ(Made, C.Expected) << C.Export;
		else if (*C.Key)
			EXPECT_EQ(Made, nullptr) << C.Export;
		else
		{
			ASSERT_NE(Made, nullptr) << C.Export;
			EXPECT_EQ(Made->GetOuter(), Package);
			EXPECT_NE(Made, Same);
		}
		EXPECT_EQ(Narrow(*L->LastErrorKey), C.Key) << C.Export;
	}
	EXPECT_EQ(UObject::FindObject(UTextBuffer::StaticClass(), Package, TEXT("Thing2")), Other) << "the other class's object stays";
	delete L;
}
