// The package file's stored records: the summary at offset 0 (with the save
// stamp and the generation history), the import and export table entries,
// and the checked reading of the three tables. Every count, offset, index and
// size taken from a file is checked against the file before it is used.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Hashes.h"
#include "core/Base/Names.h"

class FArchive;
class FString;
class UObject;
class ULinkerLoad;

enum EPackageFormat : DWORD
{
	PACKAGE_FILE_TAG = 0x9E2A83C1,
	PACKAGE_STAMP_MARKER = 0x0FF0ADDE,
	// Object flags that an export entry keeps.
	PACKAGE_EXPORT_FLAGS_MASK = 0x067F00A5,
	// The load-context bits of name and object flags (client, server, editor).
	PACKAGE_CONTEXT_FLAGS = 0x00070000,
	// Package flag set on packages whose imports did not all resolve.
	PACKAGE_FLAG_BROKEN_LINKS = 0x8,
};

// The version thresholds of the stored form.
enum EPackageVersions : INT
{
	// Licensee version from which the summary carries the extra version word.
	PACKAGE_LICENSEE_EXTRA_VERSIONS = 83,
	// Licensee version from which names are a length byte and 8-bit text.
	PACKAGE_LICENSEE_NAME_LENGTH = 85,
	// File version from which the summary holds a GUID and generations
	// instead of the heritage table.
	PACKAGE_VERSION_GENERATIONS = 68,
	// What the writer stamps into new files.
	PACKAGE_LICENSEE_VERSION = 124,
};

// Sane limits of a package read from outside, beyond fitting into the file.
enum EPackageLimits
{
	PACKAGE_MAX_SAVE_STAMP = 65536,
	PACKAGE_MAX_GENERATIONS = 1 << 20,
	PACKAGE_MAX_HERITAGE = 1 << 20,
	PACKAGE_MAX_TABLE_ENTRIES = 1 << 24,
	// Smallest stored sizes of the table entries (every compact index 1 byte).
	PACKAGE_MIN_NAME_BYTES = 6,         // length byte, zero, flags
	PACKAGE_MIN_OLD_NAME_BYTES = 5,     // empty string, flags
	PACKAGE_MIN_IMPORT_BYTES = 7,
	PACKAGE_MIN_EXPORT_BYTES = 12,
};

// The export and name counts of the file as it stood at one save.
struct FGenerationEntry
{
	INT ExportCount = 0;
	INT NameCount = 0;

	FGenerationEntry() = default;
	FGenerationEntry(INT InExportCount, INT InNameCount) : ExportCount(InExportCount), NameCount(InNameCount) {}
	friend FArchive& operator<<(FArchive& Ar, FGenerationEntry& G);
};

// The fixed record at the start of every package file.
struct FPackageSummary
{
	DWORD Tag = 0;
	DWORD FileVersion = 0;      // low half: file version; high half: licensee version
	DWORD ExtraVersions = 0;    // present from licensee version 83 on
	DWORD PackageFlags = 0;
	INT NameCount = 0;
	INT NameOffset = 0;
	INT ExportCount = 0;
	INT ExportOffset = 0;
	INT ImportCount = 0;
	INT ImportOffset = 0;
	// The stored stamp bytes (each character complemented, zero included).
	TArray<BYTE> SaveStamp;
	FGuid Guid;
	TArray<FGenerationEntry> Generations;

	INT GetFileVersion() const { return static_cast<INT>(FileVersion & 0xFFFF); }
	INT GetLicenseeVersion() const { return static_cast<INT>(FileVersion >> 16); }
	static DWORD MakeFileVersion(INT PackageVersion, INT LicenseeVersion)
	{
		return (static_cast<DWORD>(PackageVersion) & 0xFFFF) | ((static_cast<DWORD>(LicenseeVersion) & 0xFFFF) << 16);
	}
	// Gives the archive the file's versions (and the two extra versions).
	void ApplyVersions(FArchive& Ar) const;

	// Saving builds a fresh save stamp from this machine; a file version
	// below 68 cannot be written and sets the archive's error. Loading stops
	// after a wrong tag (the rest stays zero); a stamp, generation list or
	// heritage table that does not fit the file sets the error.
	friend FArchive& operator<<(FArchive& Ar, FPackageSummary& S);
};

// An object of another package that this file refers to.
struct FImportEntry
{
	FName ClassPackage;
	FName ClassName;
	INT PackageIndex = 0;
	FName ObjectName;
	// Filled while loading.
	UObject* XObject = nullptr;
	ULinkerLoad* SourceLinker = nullptr;
	INT SourceIndex = INDEX_NONE;

	friend FArchive& operator<<(FArchive& Ar, FImportEntry& I);
};

// An object stored in this file.
struct FExportEntry
{
	INT ClassIndex = 0;
	INT SuperIndex = 0;
	INT PackageIndex = 0;
	FName ObjectName;
	DWORD ObjectFlags = 0;
	INT SerialSize = 0;
	INT SerialOffset = 0;
	// Filled while loading. The chain index comes before the pointer: with
	// the stored fields it fills the pointer's alignment, so that a package's
	// entry per object takes 40 bytes rather than 48.
	INT HashNext = INDEX_NONE;
	UObject* Object = nullptr;

	// SerialOffset is stored only when SerialSize is not 0.
	friend FArchive& operator<<(FArchive& Ar, FExportEntry& E);
};

// --- Save stamp ---------------------------------------------------------------

// "user computer folder time" with its zero, each character stored as its
// complement (127's for characters of 256 and above). User and computer
// names are reduced to letters and digits.
void appBuildSaveStamp(const TCHAR* User, const TCHAR* Computer, const TCHAR* Folder, const TCHAR* Time, TArray<BYTE>& Out);
// The stamp of this machine now (appUserName, appComputerName, appBaseDir, appTimestamp).
void appBuildSaveStamp(TArray<BYTE>& Out);
// Saves made by a tool whose output must be the same on every machine and run
// stamp these fixed values instead (null texts: back to this machine now).
void appSetFixedSaveStamp(const TCHAR* User, const TCHAR* Computer, const TCHAR* Folder, const TCHAR* Time);
// The stamp's text, for messages (stops at the stored zero).
FString appDecodeSaveStamp(const TArray<BYTE>& Stamp);

// --- Checked reading ----------------------------------------------------------

// Checks a summary read from a file of FileSize bytes: tag, counts and that
// every table fits inside the file. On failure Error holds the detail.
UBOOL appCheckPackageSummary(const FPackageSummary& Summary, INT FileSize, FString& Error);

// Checks the references inside the tables of a file of FileSize bytes: every
// outer, class and super reference names an entry of the tables, import
// outers are imports, no outer chain loops, and every export's data lies
// inside the file.
UBOOL appCheckPackageTables(INT FileSize, const TArray<FImportEntry>& ImportMap, const TArray<FExportEntry>& ExportMap, FString& Error);

// Reads the name, import and export tables of a file whose summary was read
// and passed appCheckPackageSummary, from the archive over the whole file.
// A name whose flags share no bit with ContextFlags reads as None. Names in
// the import and export entries are checked references into the name table.
// The archive's versions are set from the summary. The summary is checked
// first and the tables read pass appCheckPackageTables. On failure the maps
// are emptied and Error holds the detail.
UBOOL appReadPackageTables(FArchive& Ar, const FPackageSummary& Summary, DWORD ContextFlags,
	TArray<FName>& NameMap, TArray<FImportEntry>& ImportMap, TArray<FExportEntry>& ExportMap, FString& Error);
