// Package file records: the summary's fields at their offsets under the
// version rules, the save stamp, name forms, table round trips and files
// that lie about their counts, offsets and references.
#include "core/Package/PackageFormat.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/System/StartUp.h"
#include "core/System/Folders.h"
#include "core/System/Shell.h"
#include "core/Base/Hashes.h"
#include "core/Base/MemoryArchives.h"
#include "core/Base/Names.h"
#include "core/Base/Strings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
	void InitNames()
	{
		appInitCRCTable();
		FName::StaticInit();
	}

	std::string Narrow(const FString& S)
	{
		std::string Out;
		for (INT i = 0; i < S.Len(); ++i) Out += static_cast<char>(S[i] < 128 ? S[i] : '?');
		return Out;
	}

	DWORD ReadDword(const TArray<BYTE>& B, INT At)
	{
		return static_cast<DWORD>(B[At]) | (static_cast<DWORD>(B[At + 1]) << 8) | (static_cast<DWORD>(B[At + 2]) << 16) | (static_cast<DWORD>(B[At + 3]) << 24);
	}

	void PatchDword(TArray<BYTE>& B, INT At, DWORD V)
	{
		for (INT i = 0; i < 4; ++i) B[At + i] = static_cast<BYTE>(V >> (8 * i));
	}

	// Entries as raw stored numbers, so that tests can write any value.
	struct FRawName
	{
		FRawName(const char* InText, DWORD InFlags = PACKAGE_CONTEXT_FLAGS) : Text(InText), Flags(InFlags) {}
		std::string Text;
		DWORD Flags;
		// When given, the entry's stored bytes as they stand (length byte
		// form), in place of the ones Text and Flags make.
		std::vector<BYTE> Stored;
	};
	struct FRawImport { INT ClassPackage, ClassName, PackageIndex, ObjectName; };
	struct FRawExport { INT ClassIndex, SuperIndex, PackageIndex, ObjectName; DWORD Flags; std::vector<BYTE> Data; };

	// Writes a package file the way the saver lays it out: summary, names,
	// export data, imports, exports, then the summary again.
	struct FTestPackage
	{
		INT FileVersion = 100;
		INT LicenseeVersion = PACKAGE_LICENSEE_VERSION;
		std::vector<FRawName> Names;
		std::vector<FRawImport> Imports;
		std::vector<FRawExport> Exports;
		FPackageSummary Summary;

		TArray<BYTE> Build()
		{
			TArray<BYTE> Bytes;
			FMemoryWriter Ar(Bytes, 1);
			Ar.ArIsSaving = 1;
			Ar.LicenseeVersion = LicenseeVersion;
			Summary.Tag = PACKAGE_FILE_TAG;
			Summary.FileVersion = FPackageSummary::MakeFileVersion(FileVersion, LicenseeVersion);
			Summary.Generations.Empty();
			Summary.Generations.AddItem(FGenerationEntry(0, 0));
			Ar << Summary;
			Summary.NameOffset = Ar.Tell();
			Summary.NameCount = static_cast<INT>(Names.size());
			for (const FRawName& N : Names)
			{
				if (!N.Stored.empty())
				{
					Ar.Serialize(const_cast<BYTE*>(N.Stored.data()), static_cast<INT>(N.Stored.size()));
					continue;
				}
				FNameEntry Entry{};
				std::strncpy(Entry.Name, N.Text.c_str(), NAME_SIZE - 1);
				Entry.Flags = N.Flags;
				Ar << Entry;
			}
			std::vector<INT> Offsets;
			for (FRawExport& E : Exports)
			{
				Offsets.push_back(Ar.Tell());
				if (!E.Data.empty()) Ar.Serialize(E.Data.data(), static_cast<INT>(E.Data.size()));
			}
			Summary.ImportOffset = Ar.Tell();
			Summary.ImportCount = static_cast<INT>(Imports.size());
			for (FRawImport I : Imports)
				Ar << AR_INDEX(I.ClassPackage) << AR_INDEX(I.ClassName) << I.PackageIndex << AR_INDEX(I.ObjectName);
			Summary.ExportOffset = Ar.Tell();
			Summary.ExportCount = static_cast<INT>(Exports.size());
			for (size_t i = 0; i < Exports.size(); ++i)
			{
				FRawExport E = Exports[i];
				INT Size = static_cast<INT>(E.Data.size());
				INT Offset = Offsets[i];
				Ar << AR_INDEX(E.ClassIndex) << AR_INDEX(E.SuperIndex) << E.PackageIndex << AR_INDEX(E.ObjectName) << E.Flags << AR_INDEX(Size);
				if (Size) Ar << AR_INDEX(Offset);
			}
			Summary.Generations.Last() = FGenerationEntry(Summary.ExportCount, Summary.NameCount);
			Ar.Seek(0);
			Ar << Summary;
			EXPECT_FALSE(Ar.IsError());
			return Bytes;
		}

		// A small package: a class import chain and two exports, one without data.
		static FTestPackage Sample()
		{
			FTestPackage P;
			P.Names = { { "None" }, { "Core" }, { "Class" }, { "Package" }, { "Engine" }, { "Actor" }, { "MyThing" }, { "Empty" } };
			P.Imports = { { 1, 3, 0, 4 }, { 1, 2, -1, 5 } };
			P.Exports = { { -2, 0, 0, 6, 0x4, { 1, 2, 3, 4, 5 } }, { -2, 0, 1, 7, 0x4, {} } };
			return P;
		}
	};

	struct FReadResult
	{
		UBOOL Ok = 0;
		FPackageSummary Summary;
		TArray<FName> NameMap;
		TArray<FImportEntry> ImportMap;
		TArray<FExportEntry> ExportMap;
		FString Error;
	};

	FReadResult ReadPackage(const TArray<BYTE>& Bytes, DWORD Context = PACKAGE_CONTEXT_FLAGS)
	{
		FReadResult R;
		FMemoryReader Ar(Bytes, 1);
		Ar << R.Summary;
		if (Ar.IsError())
		{
			R.Error = TEXT("summary");
			return R;
		}
		R.Ok = appReadPackageTables(Ar, R.Summary, Context, R.NameMap, R.ImportMap, R.ExportMap, R.Error);
		return R;
	}
}

// --- Summary layout -----------------------------------------------------------------

struct FVersionCase { INT FileVersion; INT Licensee; INT Shift; };

class PackageSummaryLayout : public ::testing::TestWithParam<FVersionCase> {};

TEST_P(PackageSummaryLayout, FieldsSitAtTheirOffsetsAndReadBack)
{
	InitNames();
	const FVersionCase C = GetParam();
	FPackageSummary S;
	S.Tag = PACKAGE_FILE_TAG;
	S.FileVersion = FPackageSummary::MakeFileVersion(C.FileVersion, C.Licensee);
	S.ExtraVersions = 0x00020001;
	S.PackageFlags = 0x11;
	S.NameCount = 3; S.NameOffset = 0x100;
	S.ExportCount = 5; S.ExportOffset = 0x200;
	S.ImportCount = 7; S.ImportOffset = 0x300;
	S.Guid = FGuid(1, 2, 3, 4);
	S.Generations.AddItem(FGenerationEntry(9, 8));
	S.Generations.AddItem(FGenerationEntry(5, 3));

	TArray<BYTE> Bytes;
	FMemoryWriter W(Bytes, 1);
	W.ArIsSaving = 1;
	W << S;
	ASSERT_FALSE(W.IsError());

	const INT Extra = C.Shift;  // 4 when the extra version word is stored
	EXPECT_EQ(ReadDword(Bytes, 0), 0x9E2A83C1u);
	EXPECT_EQ(ReadDword(Bytes, 4), S.FileVersion);
	if (Extra) { EXPECT_EQ(ReadDword(Bytes, 8), 0x00020001u); }
	EXPECT_EQ(ReadDword(Bytes, 8 + Extra), 0x11u);
	EXPECT_EQ(ReadDword(Bytes, 12 + Extra), 3u);
	EXPECT_EQ(ReadDword(Bytes, 16 + Extra), 0x100u);
	EXPECT_EQ(ReadDword(Bytes, 20 + Extra), 5u);
	EXPECT_EQ(ReadDword(Bytes, 24 + Extra), 0x200u);
	EXPECT_EQ(ReadDword(Bytes, 28 + Extra), 7u);
	EXPECT_EQ(ReadDword(Bytes, 32 + Extra), 0x300u);
	EXPECT_EQ(ReadDword(Bytes, 36 + Extra), 0x0FF0ADDEu);

	INT StampLen = 0;
	const INT StampAt = 40 + Extra;
	const INT LenBytes = appDecodeCompactIndex(Bytes.GetData() + StampAt, Bytes.Num() - StampAt, StampLen);
	ASSERT_GT(LenBytes, 0);
	EXPECT_EQ(StampLen, S.SaveStamp.Num());
	const INT Tail = StampAt + LenBytes + StampLen;
	EXPECT_EQ(Bytes[Tail - 1], 0xFF);
	EXPECT_EQ(ReadDword(Bytes, Tail), 1u);
	EXPECT_EQ(ReadDword(Bytes, Tail + 12), 4u);
	EXPECT_EQ(ReadDword(Bytes, Tail + 16), 2u);
	EXPECT_EQ(ReadDword(Bytes, Tail + 20), 9u);
	EXPECT_EQ(ReadDword(Bytes, Tail + 24), 8u);
	EXPECT_EQ(ReadDword(Bytes, Tail + 28), 5u);
	EXPECT_EQ(ReadDword(Bytes, Tail + 32), 3u);
	EXPECT_EQ(Bytes.Num(), Tail + 36);

	FPackageSummary R;
	FMemoryReader Rd(Bytes, 1);
	Rd << R;
	ASSERT_FALSE(Rd.IsError());
	EXPECT_EQ(Rd.Tell(), Bytes.Num());
	EXPECT_EQ(R.FileVersion, S.FileVersion);
	EXPECT_EQ(R.GetFileVersion(), C.FileVersion);
	EXPECT_EQ(R.GetLicenseeVersion(), C.Licensee);
	EXPECT_EQ(R.ExtraVersions, Extra ? 0x00020001u : 0u);
	EXPECT_EQ(R.PackageFlags, 0x11u);
	EXPECT_EQ(R.NameCount, 3); EXPECT_EQ(R.NameOffset, 0x100);
	EXPECT_EQ(R.ExportCount, 5); EXPECT_EQ(R.ExportOffset, 0x200);
	EXPECT_EQ(R.ImportCount, 7); EXPECT_EQ(R.ImportOffset, 0x300);
	EXPECT_EQ(R.Guid, FGuid(1, 2, 3, 4));
	ASSERT_EQ(R.Generations.Num(), 2);
	EXPECT_EQ(R.Generations[1].ExportCount, 5);
	EXPECT_EQ(R.Generations[1].NameCount, 3);
	EXPECT_EQ(R.SaveStamp.Num(), S.SaveStamp.Num());

	FArchive Versions;
	R.ApplyVersions(Versions);
	EXPECT_EQ(Versions.Ver(), C.FileVersion);
	EXPECT_EQ(Versions.LicenseeVer(), C.Licensee);
	EXPECT_EQ(Versions.ExtraVersionA, Extra ? 1 : 0);
	EXPECT_EQ(Versions.ExtraVersionB, Extra ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, PackageSummaryLayout, ::testing::Values(
	FVersionCase{ 100, 124, 4 }, FVersionCase{ 100, 83, 4 }, FVersionCase{ 100, 82, 0 },
	FVersionCase{ 68, 0, 0 }, FVersionCase{ 69, 85, 4 }));

TEST(PackageSummary, BelowVersion68CannotBeWritten)
{
	FPackageSummary S;
	S.Tag = PACKAGE_FILE_TAG;
	S.FileVersion = FPackageSummary::MakeFileVersion(67, 124);
	TArray<BYTE> Bytes;
	FMemoryWriter W(Bytes, 1);
	W.ArIsSaving = 1;
	W << S;
	EXPECT_TRUE(W.IsError());
}

// A version-67 file: the heritage table lies after the name table, and the
// reader continues from the field after HeritageOffset.
TEST(PackageSummary, HeritageGuidsGiveTheLastGuidAndOneGeneration)
{
	InitNames();
	for (const INT Licensee : { 82, 124 })
	{
		TArray<BYTE> Bytes;
		FMemoryWriter W(Bytes, 1);
		W.ArIsSaving = 1;
		DWORD Tag = PACKAGE_FILE_TAG, Version = FPackageSummary::MakeFileVersion(67, Licensee), Extra = 0, Flags = 0, Marker = PACKAGE_STAMP_MARKER;
		INT NameCount = 1, NameOffset = 0, ExportCount = 0, ExportOffset = 0, ImportCount = 0, ImportOffset = 0;
		W << Tag << Version;
		if (Licensee >= 83) W << Extra;
		W << Flags << NameCount << NameOffset << ExportCount << ExportOffset << ImportCount << ImportOffset << Marker;
		BYTE Stamp = 0; // an empty stamp: N = 0
		W << Stamp;
		INT HeritageCount = 3, HeritageOffset = 0;
		const INT HeritageOffsetAt = W.Tell() + 4;
		W << HeritageCount << HeritageOffset;
		const INT SummaryEnd = W.Tell();
		NameOffset = SummaryEnd;
		W.LicenseeVersion = Licensee;
		FNameEntry Entry{};
		std::strcpy(Entry.Name, "OldName");
		Entry.Flags = PACKAGE_CONTEXT_FLAGS;
		W << Entry;
		HeritageOffset = W.Tell();
		for (DWORD g = 1; g <= 3; ++g) { FGuid G(g, g, g, g * 10); W << G; }
		PatchDword(Bytes, HeritageOffsetAt, static_cast<DWORD>(HeritageOffset));
		PatchDword(Bytes, Licensee >= 83 ? 20 : 16, static_cast<DWORD>(NameOffset));

		FMemoryReader R(Bytes, 1);
		FPackageSummary S;
		R << S;
		ASSERT_FALSE(R.IsError()) << Licensee;
		EXPECT_EQ(R.Tell(), SummaryEnd);
		EXPECT_EQ(S.Guid, FGuid(3, 3, 3, 30));
		ASSERT_EQ(S.Generations.Num(), 1);
		EXPECT_EQ(S.Generations[0].ExportCount, 0);
		EXPECT_EQ(S.Generations[0].NameCount, 1);

		FReadResult Tables = ReadPackage(Bytes);
		ASSERT_TRUE(Tables.Ok) << Narrow(Tables.Error);
		ASSERT_EQ(Tables.NameMap.Num(), 1);
		EXPECT_STREQ(Tables.NameMap[0].GetAnsiText(), "OldName");

		// A heritage table that runs past the end of the file.
		PatchDword(Bytes, HeritageOffsetAt - 4, 1000);
		FMemoryReader Bad(Bytes, 1);
		FPackageSummary B;
		Bad << B;
		EXPECT_TRUE(Bad.IsError());
	}
}

// --- Save stamp -----------------------------------------------------------------------

TEST(PackageSaveStamp, CharactersAreStoredAsTheirComplement)
{
	TArray<BYTE> Stamp;
	appBuildSaveStamp(TEXT("ab"), TEXT("PC"), TEXT("C:\\G\\"), TEXT("01/02/03 04:05:06"), Stamp);
	ASSERT_EQ(Stamp.Num(), 30);
	EXPECT_EQ(Stamp.Last(), 0xFF);
	EXPECT_EQ(Stamp[0], static_cast<BYTE>(~'a'));
	EXPECT_EQ(Narrow(appDecodeSaveStamp(Stamp)), "ab PC C:\\G\\ 01/02/03 04:05:06");

	// User and computer keep letters and digits only; a wide character becomes 0x80.
	const TCHAR Folder[] = { 'X', 0x263A, '\\', 0 };
	appBuildSaveStamp(TEXT("a.b-1"), TEXT("P C"), Folder, TEXT("T"), Stamp);
	EXPECT_EQ(Narrow(appDecodeSaveStamp(Stamp)), "ab1 PC X\x7f\\ T");
	EXPECT_EQ(Stamp[8], 0x80);
}

TEST(PackageSaveStamp, SavingStampsThisMachine)
{
	InitNames();
	FPackageSummary S;
	S.Tag = PACKAGE_FILE_TAG;
	S.FileVersion = FPackageSummary::MakeFileVersion(100, 124);
	TArray<BYTE> Bytes;
	FMemoryWriter W(Bytes, 1);
	W.ArIsSaving = 1;
	W << S;
	FString Expected = FString(appUserName()) + TEXT(" ") + appComputerName() + TEXT(" ") + appBaseDir() + TEXT(" ");
	const std::string Text = Narrow(appDecodeSaveStamp(S.SaveStamp));
	EXPECT_EQ(Text.substr(0, Expected.Len()), Narrow(Expected));
	EXPECT_EQ(Text.size(), static_cast<size_t>(Expected.Len()) + 17);  // "MM/DD/YY HH:MM:SS"
	EXPECT_EQ(S.SaveStamp.Num(), static_cast<INT>(Text.size()) + 1);
}

// --- Tables ---------------------------------------------------------------------------

TEST(PackageTables, RoundTripUnderEachNameForm)
{
	InitNames();
	for (const INT Licensee : { 82, 83, 85, 124 })
	{
		FTestPackage P = FTestPackage::Sample();
		P.LicenseeVersion = Licensee;
		const TArray<BYTE> Bytes = P.Build();
		FReadResult R = ReadPackage(Bytes);
		ASSERT_TRUE(R.Ok) << Licensee << ": " << Narrow(R.Error);
		EXPECT_EQ(R.Summary.GetLicenseeVersion(), Licensee);
		ASSERT_EQ(R.NameMap.Num(), 8);
		EXPECT_STREQ(R.NameMap[6].GetAnsiText(), "MyThing");
		ASSERT_EQ(R.ImportMap.Num(), 2);
		EXPECT_EQ(R.ImportMap[1].ClassPackage, FName(TEXT("Core")));
		EXPECT_EQ(R.ImportMap[1].ClassName, FName(NAME_Class));
		EXPECT_EQ(R.ImportMap[1].PackageIndex, -1);
		EXPECT_EQ(R.ImportMap[1].ObjectName, FName(TEXT("Actor")));
		EXPECT_EQ(R.ImportMap[1].SourceIndex, INDEX_NONE);
		ASSERT_EQ(R.ExportMap.Num(), 2);
		EXPECT_EQ(R.ExportMap[0].ClassIndex, -2);
		EXPECT_EQ(R.ExportMap[0].SerialSize, 5);
		EXPECT_EQ(Bytes[R.ExportMap[0].SerialOffset + 4], 5);
		EXPECT_EQ(R.ExportMap[1].PackageIndex, 1);
		EXPECT_EQ(R.ExportMap[1].SerialSize, 0);
		EXPECT_EQ(R.ExportMap[1].SerialOffset, 0);
		EXPECT_EQ(R.ExportMap[1].HashNext, INDEX_NONE);
		ASSERT_EQ(R.Summary.Generations.Num(), 1);
		EXPECT_EQ(R.Summary.Generations[0].ExportCount, 2);
		EXPECT_EQ(R.Summary.Generations[0].NameCount, 8);
	}
}

// The export without data stores no offset: its entry is 11 bytes here
// (4 compact bytes, outer, flags) and the file ends right after it.
TEST(PackageTables, ExportWithoutDataHasNoOffsetField)
{
	InitNames();
	FTestPackage P = FTestPackage::Sample();
	const TArray<BYTE> Bytes = P.Build();
	FReadResult R = ReadPackage(Bytes);
	ASSERT_TRUE(R.Ok);
	// First export: 3 compact bytes (class -2, super 0, name 6), outer, flags, size, offset.
	INT OffsetBytes = 0, Dummy = 0;
	OffsetBytes = appDecodeCompactIndex(Bytes.GetData() + R.Summary.ExportOffset + 3 + 8 + 1, 5, Dummy);
	EXPECT_EQ(Dummy, R.ExportMap[0].SerialOffset);
	EXPECT_EQ(Bytes.Num(), R.Summary.ExportOffset + (3 + 8 + 1 + OffsetBytes) + (3 + 8 + 1));
}

TEST(PackageTables, NamesWithoutAContextBitReadAsNone)
{
	InitNames();
	FTestPackage P = FTestPackage::Sample();
	P.Names[6].Flags = 0x00020000;  // server only
	const TArray<BYTE> Bytes = P.Build();
	FReadResult Client = ReadPackage(Bytes, 0x00010000);
	ASSERT_TRUE(Client.Ok);
	EXPECT_EQ(Client.NameMap[6], FName(NAME_None));
	EXPECT_EQ(Client.ExportMap[0].ObjectName, FName(NAME_None));
	FReadResult Server = ReadPackage(Bytes, 0x00020000);
	ASSERT_TRUE(Server.Ok);
	EXPECT_STREQ(Server.ExportMap[0].ObjectName.GetAnsiText(), "MyThing");
}

TEST(PackageTables, LongNameTablesReadEveryNameInOrder)
{
	// Names of several look-up blocks under each name form, some of them not
	// for this program's role, repeats in other cases; then the same table
	// cut inside a later block fails naming the first name it could not read.
	InitNames();
	for (const INT Licensee : { 84, 124 })
	{
		SCOPED_TRACE(Licensee);
		FTestPackage P;
		P.LicenseeVersion = Licensee;
		std::vector<std::string> Expected;
		for (INT i = 0; i < 200; ++i)
		{
			const std::string Text = (i % 5 == 4 ? "LONGTABLE_" : "LongTable_") + std::to_string(i % 5 == 4 ? i - 1 : i);
			const UBOOL Ours = i % 9 != 0;
			P.Names.push_back(FRawName(Text.c_str(), Ours ? 0x00010000u : 0x00020000u));
			Expected.push_back(Ours ? Text : "None");
		}
		TArray<BYTE> Bytes = P.Build();
		FReadResult R = ReadPackage(Bytes, 0x00010000);
		ASSERT_TRUE(R.Ok) << Narrow(R.Error);
		ASSERT_EQ(R.NameMap.Num(), 200);
		for (INT i = 0; i < 200; ++i)
		{
			ASSERT_EQ(R.NameMap[i], FName(Expected[i].c_str(), NameFindOnly)) << i;
			if (i % 5 == 4 && i % 9 && (i - 1) % 9) { EXPECT_EQ(R.NameMap[i], R.NameMap[i - 1]) << i; }
		}

		INT Cut = R.Summary.NameOffset;
		for (INT i = 0; i < 150; ++i)
		{
			TArray<BYTE> One;
			FMemoryWriter W(One, 1);
			W.ArIsSaving = 1;
			W.LicenseeVersion = Licensee;
			FNameEntry Entry{};
			std::strncpy(Entry.Name, P.Names[i].Text.c_str(), NAME_SIZE - 1);
			Entry.Flags = P.Names[i].Flags;
			W << Entry;
			Cut += One.Num();
		}
		Bytes.Remove(Cut + 3, Bytes.Num() - (Cut + 3));
		FReadResult Short = ReadPackage(Bytes, 0x00010000);
		EXPECT_FALSE(Short.Ok);
		EXPECT_EQ(Narrow(Short.Error).rfind("Name 150 of 200", 0), 0u) << Narrow(Short.Error);
		EXPECT_EQ(Short.NameMap.Num(), 0);
	}
}

TEST(PackageTables, EntriesRoundTripThroughTheirOperators)
{
	InitNames();
	// A writer that stores names by their position in a small table.
	struct FNameWriter : public FMemoryWriter
	{
		FNameWriter(TArray<BYTE>& B, const TArray<FName>& T) : FMemoryWriter(B, 1), Table(T) { ArIsSaving = 1; }
		FArchive& SerializeName(FName& N) override { INT i = Table.FindItemIndex(N); return *this << AR_INDEX(i); }
		const TArray<FName>& Table;
	};
	TArray<FName> Table;
	Table.AddItem(FName(NAME_None));
	Table.AddItem(FName(TEXT("Core")));
	Table.AddItem(FName(TEXT("Class")));
	Table.AddItem(FName(TEXT("Widget")));
	FImportEntry I;
	I.ClassPackage = Table[1]; I.ClassName = Table[2]; I.PackageIndex = -3; I.ObjectName = Table[3];
	FExportEntry E;
	E.ClassIndex = -70000; E.SuperIndex = 65; E.PackageIndex = 12; E.ObjectName = Table[3];
	E.ObjectFlags = 0x04000004; E.SerialSize = 9000; E.SerialOffset = 123456;
	TArray<BYTE> Bytes;
	FNameWriter W(Bytes, Table);
	W << I << E;
	ASSERT_FALSE(W.IsError());

	struct FNameReader : public FMemoryReader
	{
		FNameReader(const TArray<BYTE>& B, const TArray<FName>& T) : FMemoryReader(B, 1), Table(T) {}
		FArchive& SerializeName(FName& N) override { INT i = 0; *this << AR_INDEX(i); N = Table.IndexInRange(i) ? Table[i] : FName(); return *this; }
		const TArray<FName>& Table;
	} Raw(Bytes, Table);
	Raw.ArIsLoading = 1;
	Raw.Seek(0);
	FImportEntry I2;
	FExportEntry E2;
	Raw << I2 << E2;
	ASSERT_FALSE(Raw.IsError());
	EXPECT_EQ(I2.ClassPackage, I.ClassPackage);
	EXPECT_EQ(I2.ClassName, I.ClassName);
	EXPECT_EQ(I2.PackageIndex, -3);
	EXPECT_EQ(I2.ObjectName, I.ObjectName);
	EXPECT_EQ(E2.ClassIndex, -70000);
	EXPECT_EQ(E2.SuperIndex, 65);
	EXPECT_EQ(E2.PackageIndex, 12);
	EXPECT_EQ(E2.ObjectName, I.ObjectName);
	EXPECT_EQ(E2.ObjectFlags, 0x04000004u);
	EXPECT_EQ(E2.SerialSize, 9000);
	EXPECT_EQ(E2.SerialOffset, 123456);
	EXPECT_EQ(Raw.Tell(), Bytes.Num());
	EXPECT_EQ(I2.SourceIndex, INDEX_NONE);
	EXPECT_EQ(E2.Object, nullptr);
}

// --- Hostile files ------------------------------------------------------------------------

struct FHostileCase
{
	const char* What;
	std::function<void(FTestPackage&)> Edit;         // before building
	std::function<void(TArray<BYTE>&, const FPackageSummary&)> Patch;  // after building
};

class PackageHostile : public ::testing::TestWithParam<FHostileCase> {};

// Summary offsets of a licensee-124 file.
enum { AT_NAMECOUNT = 16, AT_NAMEOFFSET = 20, AT_EXPORTCOUNT = 24, AT_EXPORTOFFSET = 28, AT_IMPORTCOUNT = 32, AT_IMPORTOFFSET = 36, AT_STAMPLEN = 44 };

TEST_P(PackageHostile, FailsWithDetailAndEmptyTables)
{
	InitNames();
	const FHostileCase& C = GetParam();
	FTestPackage P = FTestPackage::Sample();
	if (C.Edit) C.Edit(P);
	TArray<BYTE> Bytes = P.Build();
	if (C.Patch) C.Patch(Bytes, P.Summary);
	FReadResult R = ReadPackage(Bytes);
	EXPECT_FALSE(R.Ok) << C.What;
	EXPECT_FALSE(R.Error.IsEmpty()) << C.What;
	EXPECT_EQ(R.NameMap.Num() + R.ImportMap.Num() + R.ExportMap.Num(), 0) << C.What;
}

static void PatchAt(TArray<BYTE>& B, INT At, DWORD V) { PatchDword(B, At, V); }

INSTANTIATE_TEST_SUITE_P(Files, PackageHostile, ::testing::Values(
	FHostileCase{ "wrong tag", nullptr, [](TArray<BYTE>& B, const FPackageSummary&) { B[0] ^= 1; } },
	FHostileCase{ "negative name count", nullptr, [](TArray<BYTE>& B, const FPackageSummary&) { PatchAt(B, AT_NAMECOUNT, 0xFFFFFFFF); } },
	FHostileCase{ "name count beyond the file", nullptr, [](TArray<BYTE>& B, const FPackageSummary&) { PatchAt(B, AT_NAMECOUNT, 100000); } },
	FHostileCase{ "name offset beyond the file", nullptr, [](TArray<BYTE>& B, const FPackageSummary&) { PatchAt(B, AT_NAMEOFFSET, 0x7FFFFFF0); } },
	FHostileCase{ "negative import offset", nullptr, [](TArray<BYTE>& B, const FPackageSummary&) { PatchAt(B, AT_IMPORTOFFSET, 0x80000000); } },
	FHostileCase{ "export count runs past the end", nullptr, [](TArray<BYTE>& B, const FPackageSummary&) { PatchAt(B, AT_EXPORTCOUNT, 3); } },
	FHostileCase{ "huge import count", nullptr, [](TArray<BYTE>& B, const FPackageSummary&) { PatchAt(B, AT_IMPORTCOUNT, 0x7FFFFFFF); } },
	FHostileCase{ "stamp longer than the file", nullptr, [](TArray<BYTE>& B, const FPackageSummary&) { B[AT_STAMPLEN] = 0x7F; B[AT_STAMPLEN + 1] = 0x7F; } },
	FHostileCase{ "generation count beyond the file", nullptr, [](TArray<BYTE>& B, const FPackageSummary& S) {
		INT N = 0; const INT L = appDecodeCompactIndex(B.GetData() + AT_STAMPLEN, 5, N);
		(void)S; PatchAt(B, AT_STAMPLEN + L + N + 16, 0x10000000); } },
	FHostileCase{ "negative generation counts", nullptr, [](TArray<BYTE>& B, const FPackageSummary&) {
		INT N = 0; const INT L = appDecodeCompactIndex(B.GetData() + AT_STAMPLEN, 5, N);
		PatchAt(B, AT_STAMPLEN + L + N + 20, 0xFFFFFFFF); } },
	FHostileCase{ "import name outside the name table", [](FTestPackage& P) { P.Imports[0].ObjectName = 8; }, nullptr },
	FHostileCase{ "negative import name", [](FTestPackage& P) { P.Imports[0].ClassName = -1; }, nullptr },
	FHostileCase{ "export name outside the name table", [](FTestPackage& P) { P.Exports[1].ObjectName = 4000; }, nullptr },
	FHostileCase{ "import outer is an export", [](FTestPackage& P) { P.Imports[1].PackageIndex = 1; }, nullptr },
	FHostileCase{ "import outer beyond the imports", [](FTestPackage& P) { P.Imports[1].PackageIndex = -3; }, nullptr },
	FHostileCase{ "import outers loop", [](FTestPackage& P) { P.Imports[0].PackageIndex = -2; }, nullptr },
	FHostileCase{ "import is its own outer", [](FTestPackage& P) { P.Imports[0].PackageIndex = -1; }, nullptr },
	FHostileCase{ "export class beyond the imports", [](FTestPackage& P) { P.Exports[0].ClassIndex = -3; }, nullptr },
	FHostileCase{ "export super beyond the exports", [](FTestPackage& P) { P.Exports[0].SuperIndex = 3; }, nullptr },
	FHostileCase{ "export outers loop", [](FTestPackage& P) { P.Exports[0].PackageIndex = 2; }, nullptr },
	FHostileCase{ "export is its own outer", [](FTestPackage& P) { P.Exports[1].PackageIndex = 2; }, nullptr },
	FHostileCase{ "export data beyond the file", nullptr, [](TArray<BYTE>& B, const FPackageSummary& S) {
		// The first export's offset (a two-byte compact index) moves far beyond the end.
		ASSERT_EQ(B[S.ExportOffset + 11], 5);
		ASSERT_EQ(B[S.ExportOffset + 12] & 0x40, 0x40);
		B[S.ExportOffset + 13] = 0x7F; } }
));

// Every prefix of a valid file either reads cleanly or fails; none reads outside.
TEST(PackageHostileFiles, EveryTruncationFailsCleanly)
{
	InitNames();
	FTestPackage P = FTestPackage::Sample();
	const TArray<BYTE> Full = P.Build();
	for (INT Cut = 0; Cut < Full.Num(); ++Cut)
	{
		TArray<BYTE> Part;
		for (INT i = 0; i < Cut; ++i) Part.AddItem(Full[i]);
		FReadResult R = ReadPackage(Part);
		EXPECT_FALSE(R.Ok) << "cut at " << Cut;
	}
	EXPECT_TRUE(ReadPackage(Full).Ok);
}

// Flipping each byte in turn never crashes or reads outside the file, and
// whatever reads back passes the reference checks.
TEST(PackageHostileFiles, EveryByteFlipIsSafe)
{
	InitNames();
	FTestPackage P = FTestPackage::Sample();
	const TArray<BYTE> Full = P.Build();
	for (INT At = 0; At < Full.Num(); ++At)
		for (const BYTE Mask : { BYTE(0x80), BYTE(0x41), BYTE(0xFF) })
		{
			TArray<BYTE> Bytes(Full);
			Bytes[At] ^= Mask;
			FReadResult R = ReadPackage(Bytes);
			if (!R.Ok) continue;
			FString Error;
			EXPECT_TRUE(appCheckPackageTables(Bytes.Num(), R.ImportMap, R.ExportMap, Error));
			for (const FExportEntry& E : R.ExportMap)
				EXPECT_LE(static_cast<QWORD>(E.SerialOffset) + E.SerialSize, static_cast<QWORD>(Bytes.Num()));
		}
}

// --- Window decoding against entry-by-entry reading --------------------------------

namespace
{
	// Shows no read window and hands out its bytes a call at a time, so that
	// the records' own operators read every field the checked way; names
	// resolve through the name table read so far.
	class FEntryByEntryReader : public FArchive
	{
	public:
		FEntryByEntryReader(const TArray<BYTE>& InBytes, const TArray<FName>& InNames) : Bytes(InBytes), Names(InNames) { ArIsLoading = ArIsPersistent = 1; }
		void Serialize(void* V, INT Length) override
		{
			for (INT i = 0; i < Length; ++i)
			{
				if (IsError() || Pos >= Bytes.Num())
				{
					SetError();
					static_cast<BYTE*>(V)[i] = 0;
					continue;
				}
				static_cast<BYTE*>(V)[i] = Bytes[Pos++];
			}
		}
		FArchive& SerializeName(FName& Name) override
		{
			INT Index = 0;
			appSerializeCompactIndex(*this, Index);
			Name = FName(NAME_None);
			if (Index < 0 || Index >= Names.Num())
			{
				SetError();
				HadBadName = 1;
				BadName = Index;
			}
			else
				Name = Names[Index];
			return *this;
		}
		INT Tell() override { return Pos; }
		INT TotalSize() override { return Bytes.Num(); }
		void Seek(INT InPos) override { Pos = InPos; }

		const TArray<BYTE>& Bytes;
		const TArray<FName>& Names;
		INT Pos = 0;
		UBOOL HadBadName = 0;
		INT BadName = 0;
	};

	// The tables read one entry at a time, with the reader's verdicts.
	FReadResult ReadEntryByEntry(const TArray<BYTE>& Bytes, const FPackageSummary& Summary, DWORD Context)
	{
		FReadResult R;
		R.Summary = Summary;
		const auto Fail = [&R](const FString& Error)
		{
			R.Error = Error;
			R.NameMap.Empty();
			R.ImportMap.Empty();
			R.ExportMap.Empty();
			return R;
		};
		if (!appCheckPackageSummary(Summary, Bytes.Num(), R.Error)) return R;
		FEntryByEntryReader Ar(Bytes, R.NameMap);
		Summary.ApplyVersions(Ar);
		Ar.Seek(Summary.NameOffset);
		for (INT i = 0; i < Summary.NameCount; ++i)
		{
			FNameEntry Entry;
			Entry.Flags = 0;
			Entry.Name[0] = 0;
			Ar << Entry;
			if (Ar.IsError())
				return Fail(FString::Printf(TEXT("Name %i of %i at offset %i runs past the end of the file"), i, Summary.NameCount, Summary.NameOffset));
			R.NameMap.AddItem((Entry.Flags & Context) ? FName(Entry.Name) : FName(NAME_None));
		}
		// Each entry read by its operator; the first that fails names the error.
		const auto ReadAll = [&](const TCHAR* What, INT Offset, INT Count, auto& Map)
		{
			Ar.Seek(Offset);
			for (INT i = 0; i < Count; ++i)
			{
				Ar << Map(Map.Add());
				if (Ar.IsError())
				{
					Fail(Ar.HadBadName ? FString::Printf(TEXT("%s %i names entry %i of a name table of %i"), What, i, Ar.BadName, R.NameMap.Num())
					                   : FString::Printf(TEXT("%s %i runs past the end of the file"), What, i));
					return false;
				}
			}
			return true;
		};
		if (!ReadAll(TEXT("Import"), Summary.ImportOffset, Summary.ImportCount, R.ImportMap)
			|| !ReadAll(TEXT("Export"), Summary.ExportOffset, Summary.ExportCount, R.ExportMap))
			return R;
		FString Detail;
		if (!appCheckPackageTables(Bytes.Num(), R.ImportMap, R.ExportMap, Detail)) return Fail(Detail);
		R.Ok = 1;
		return R;
	}

	// A package whose tables run over more than one of the reader's chunks:
	// names of every length to 63 in mixed case (some without a context bit),
	// and exports whose indices take one to four bytes.
	FTestPackage LargeSample()
	{
		DWORD Seed = 77;
		auto Next = [&Seed] { Seed = Seed * 1103515245u + 12345u; return Seed >> 16; };
		FTestPackage P;
		P.Names = { { "None" }, { "Core" }, { "Class" }, { "Package" }, { "Engine" }, { "Actor" } };
		for (INT i = 0; i < 2200; ++i)
		{
			std::string Text = "Win" + std::to_string(i);
			const size_t Len = Next() % 64;
			while (Text.size() < Len) Text += static_cast<char>((Next() & 1 ? 'a' : 'A') + Next() % 26);
			P.Names.push_back(FRawName(Text.substr(0, 63).c_str(), Next() % 9 ? static_cast<DWORD>(PACKAGE_CONTEXT_FLAGS) : 0x1u));
		}
		P.Imports = { { 1, 3, 0, 4 }, { 1, 2, -1, 5 } };
		const INT NameCount = static_cast<INT>(P.Names.size());
		for (INT i = 0; i < 1800; ++i)
		{
			FRawExport E{ -2, i > 0 && Next() % 4 == 0 ? static_cast<INT>(1 + Next() % i) : 0,
				i > 0 && Next() % 3 == 0 ? static_cast<INT>(1 + Next() % i) : 0, static_cast<INT>(Next() % NameCount),
				static_cast<DWORD>(Next() * 65537u), {} };
			E.Data.resize(Next() % 4 == 0 ? 0 : Next() % 90);
			for (BYTE& B : E.Data) B = static_cast<BYTE>(Next());
			P.Exports.push_back(E);
		}
		return P;
	}
}

// The tables' entries decoded straight from the read window come out as the
// records' operators read them one field at a time, on an intact file and on
// files cut short, with bytes flipped in the tables (lengths, indices and
// flags made to lie, entries made to cross the ends of chunks) or with an
// export's index at the edge of its table: the same names, imports and
// exports, or the same error.
// Stored texts that are not what their length byte says: a zero inside the
// text ends it, a text without its zero takes the byte that should hold it,
// and a text longer than a name holds is cut (a dot past the cut is no part of
// the name). The window's reader and the entry's operator give the same names,
// and each name's dot flag is its text's.
TEST(PackageTables, StoredNameTextsEndAtTheirFirstZeroAndAreCut)
{
	InitNames();
	const auto Entry = [](INT Len, const std::string& Text, BYTE End, DWORD Flags = PACKAGE_CONTEXT_FLAGS)
	{
		FRawName N("");
		N.Stored.assign(Text.begin(), Text.end());
		N.Stored.insert(N.Stored.begin(), static_cast<BYTE>(Len));
		N.Stored.push_back(End);
		for (INT i = 0; i < 4; ++i) N.Stored.push_back(static_cast<BYTE>(Flags >> (8 * i)));
		return N;
	};
	struct FCase { FRawName Name; std::string Expected; };
	const std::vector<FCase> Cases = {
		{ Entry(7, std::string("Zr\0hi.g", 7), 0), "Zr" },
		{ Entry(7, "ZrThing", '.'), "ZrThing." },
		{ Entry(100, std::string(60, 'a') + "." + std::string(39, 'b'), 0), std::string(60, 'a') + ".bb" },
		{ Entry(100, std::string(63, 'a') + "." + std::string(36, 'c'), 0), std::string(63, 'a') },
		{ Entry(255, std::string(255, 'd'), 0), std::string(63, 'd') },
		{ Entry(0, "", 0), "None" },
		{ Entry(3, "Z.b", 0, 0), "None" },
		{ Entry(3, "Z.q", 0), "Z.q" },
	};
	for (const INT Padding : { 0, 1 })
	{
		// The file ends soon after the name table: first time round the last
		// of these names are too near its end for the window and take the
		// entry's operator; second time round names after them keep them all
		// in the window.
		FTestPackage P = FTestPackage::Sample();
		const INT First = static_cast<INT>(P.Names.size());
		for (const FCase& C : Cases) P.Names.push_back(C.Name);
		if (Padding)
			for (INT i = 0; i < 40; ++i) P.Names.push_back(FRawName(("StoredPad_" + std::to_string(i)).c_str()));
		const TArray<BYTE> Bytes = P.Build();
		const FReadResult Fast = ReadPackage(Bytes);
		ASSERT_TRUE(Fast.Ok) << Narrow(Fast.Error);
		const FReadResult Checked = ReadEntryByEntry(Bytes, Fast.Summary, PACKAGE_CONTEXT_FLAGS);
		ASSERT_TRUE(Checked.Ok) << Narrow(Checked.Error);
		for (size_t c = 0; c < Cases.size(); ++c)
		{
			const FName Name = Fast.NameMap[First + static_cast<INT>(c)];
			SCOPED_TRACE(Cases[c].Expected);
			EXPECT_EQ(std::string(Name.GetAnsiText()), Cases[c].Expected);
			EXPECT_EQ(Name, Checked.NameMap[First + static_cast<INT>(c)]);
			EXPECT_EQ(Name.HasDot(), Cases[c].Expected.find('.') != std::string::npos);
		}
	}
}

TEST(PackageTables, WindowDecodingAgreesWithEntryByEntryReads)
{
	InitNames();
	FTestPackage P = LargeSample();
	const TArray<BYTE> Full = P.Build();
	ASSERT_GT(Full.Num() - P.Summary.NameOffset, 2 * 64 * 1024);
	DWORD Seed = 4242;
	auto Next = [&Seed] { Seed = Seed * 1103515245u + 12345u; return Seed >> 8; };
	const INT TablesStart = P.Summary.NameOffset;
	INT Failed = 0;
	const INT NameCount = static_cast<INT>(P.Names.size());
	const INT ExportCount = static_cast<INT>(P.Exports.size());
	for (INT Round = 0; Round < 200; ++Round)
	{
		// 0 intact, 1 cut, 2 flipped, 3 cut and flipped, 4 an export's index
		// set right at or past the edge of its table.
		const INT Kind = Round == 0 ? 0 : 1 + Round % 4;
		TArray<BYTE> Bytes(Full);
		if (Kind == 4)
		{
			FTestPackage Edited = P;
			FRawExport& E = Edited.Exports[Next() % static_cast<DWORD>(ExportCount - 8)];
			const INT Edges[] = { NameCount, NameCount - 1, -1, MAXINT, -3, -2, ExportCount, ExportCount + 1 };
			const INT Edge = Edges[Next() % 8];
			switch (Next() % 4)
			{
			case 0: E.ObjectName = Edge; break;
			case 1: E.ClassIndex = Edge; break;
			case 2: E.SuperIndex = Edge; break;
			default: E.PackageIndex = Edge; break;
			}
			Bytes = Edited.Build();
		}
		if (Kind == 2 || Kind == 3)
			for (DWORD Flips = 1 + Next() % 4; Flips; --Flips)
				Bytes[TablesStart + static_cast<INT>(Next() % static_cast<DWORD>(Bytes.Num() - TablesStart))] ^= static_cast<BYTE>(1 + Next() % 255);
		if (Kind == 1 || Kind == 3)
		{
			const INT Cut = TablesStart + static_cast<INT>(Next() % static_cast<DWORD>(Bytes.Num() - TablesStart));
			TArray<BYTE> Part;
			Part.Add(Cut);
			std::memcpy(Part.GetData(), Bytes.GetData(), static_cast<size_t>(Cut));
			Bytes = Part;
		}
		const FReadResult Fast = ReadPackage(Bytes);
		const FReadResult Checked = ReadEntryByEntry(Bytes, Fast.Summary, PACKAGE_CONTEXT_FLAGS);
		SCOPED_TRACE(::testing::Message() << "round " << Round << " of kind " << Kind);
		ASSERT_EQ(Fast.Ok, Checked.Ok) << Narrow(Fast.Error) << " / " << Narrow(Checked.Error);
		ASSERT_EQ(Narrow(Fast.Error), Narrow(Checked.Error));
		if (Round == 0) { ASSERT_TRUE(Fast.Ok) << Narrow(Fast.Error); }
		Failed += !Fast.Ok;
		ASSERT_EQ(Fast.NameMap.Num(), Checked.NameMap.Num());
		for (INT i = 0; i < Fast.NameMap.Num(); ++i)
			ASSERT_EQ(Fast.NameMap[i], Checked.NameMap[i]) << "name " << i;
		ASSERT_EQ(Fast.ImportMap.Num(), Checked.ImportMap.Num());
		for (INT i = 0; i < Fast.ImportMap.Num(); ++i)
		{
			const FImportEntry& A = Fast.ImportMap[i];
			const FImportEntry& B = Checked.ImportMap[i];
			ASSERT_TRUE(A.ClassPackage == B.ClassPackage && A.ClassName == B.ClassName && A.PackageIndex == B.PackageIndex && A.ObjectName == B.ObjectName) << "import " << i;
		}
		ASSERT_EQ(Fast.ExportMap.Num(), Checked.ExportMap.Num());
		for (INT i = 0; i < Fast.ExportMap.Num(); ++i)
		{
			const FExportEntry& A = Fast.ExportMap[i];
			const FExportEntry& B = Checked.ExportMap[i];
			ASSERT_TRUE(A.ClassIndex == B.ClassIndex && A.SuperIndex == B.SuperIndex && A.PackageIndex == B.PackageIndex && A.ObjectName == B.ObjectName
				&& A.ObjectFlags == B.ObjectFlags && A.SerialSize == B.SerialSize && A.SerialOffset == B.SerialOffset && !A.Object && A.HashNext == INDEX_NONE) << "export " << i;
		}
	}
	// The damage reaches both verdicts.
	EXPECT_GT(Failed, 20);
	EXPECT_LT(Failed, 200 - 40);
}

// References and data ranges right at the edges of what the tables and the
// file hold, and the extremes of a 32-bit number, are judged one by one.
TEST(PackageTables, ReferenceAndDataChecksHoldAtTheEdges)
{
	InitNames();
	struct FCase { const char* What; INT Class, Super, Outer, Offset, Size, FileSize; UBOOL Ok; };
	// Two imports, two exports; the second export is the one changed.
	const FCase Cases[] = {
		{ "the last import and export", -2, 2, 1, 0, 100, 100, 1 },
		{ "class past the imports", -3, 0, 0, 0, 0, 100, 0 },
		{ "super past the exports", -1, 3, 0, 0, 0, 100, 0 },
		{ "outer past the exports", -1, 0, 3, 0, 0, 100, 0 },
		{ "the lowest reference", -MAXINT - 1, 0, 0, 0, 0, 100, 0 },
		{ "the highest reference", -1, MAXINT, 0, 0, 0, 100, 0 },
		{ "data ending at the end of the file", -1, 0, 0, 60, 40, 100, 1 },
		{ "nothing at the end of the file", -1, 0, 0, 100, 0, 100, 1 },
		{ "data one byte past the end", -1, 0, 0, 60, 41, 100, 0 },
		{ "offset past the end", -1, 0, 0, 101, 0, 100, 0 },
		{ "negative offset", -1, 0, 0, -1, 1, 100, 0 },
		{ "negative size", -1, 0, 0, 0, -1, 100, 0 },
		{ "the highest offset", -1, 0, 0, MAXINT, 0, 100, 0 },
		{ "the highest size", -1, 0, 0, 1, MAXINT, 100, 0 },
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		TArray<FImportEntry> Imports;
		Imports.Add(2);
		Imports[1].PackageIndex = -1;
		TArray<FExportEntry> Exports;
		Exports.Add(2);
		Exports[0].ClassIndex = -2;
		Exports[1].ClassIndex = C.Class;
		Exports[1].SuperIndex = C.Super;
		Exports[1].PackageIndex = C.Outer;
		Exports[1].SerialOffset = C.Offset;
		Exports[1].SerialSize = C.Size;
		FString Error;
		EXPECT_EQ(appCheckPackageTables(C.FileSize, Imports, Exports, Error), C.Ok) << Narrow(Error);
		if (!C.Ok) { EXPECT_NE(Narrow(Error).find("Export 1"), std::string::npos) << Narrow(Error); }
	}
	// Without a known size no data lies inside the file, not even none at 0.
	TArray<FImportEntry> Imports;
	TArray<FExportEntry> Exports;
	Exports.Add(1);
	FString Error;
	EXPECT_FALSE(appCheckPackageTables(-1, Imports, Exports, Error));
}
