// Stored records of the package file and the checked reading of its tables.
#include "core/Package/PackageFormat.h"

#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CompactIndex.h"
#include "core/System/Folders.h"
#include "core/System/Shell.h"
#include "core/System/PlatformTables.h"
#include "core/Base/Strings.h"

#include <cstring>

// --- Records -----------------------------------------------------------------

FArchive& operator<<(FArchive& Ar, FGenerationEntry& G)
{
	return Ar << G.ExportCount << G.NameCount;
}

FArchive& operator<<(FArchive& Ar, FImportEntry& I)
{
	Ar << I.ClassPackage << I.ClassName;
	Ar << I.PackageIndex;
	Ar << I.ObjectName;
	if (Ar.IsLoading())
	{
		I.XObject = nullptr;
		I.SourceLinker = nullptr;
		I.SourceIndex = INDEX_NONE;
	}
	return Ar;
}

static_assert(sizeof(void*) != 8 || sizeof(FExportEntry) == 40, "an export entry packs its fields without a gap");

FArchive& operator<<(FArchive& Ar, FExportEntry& E)
{
	// A large package has an entry per object: the indices take the decoder
	// that reads a loading archive's window without a call.
	appSerializeCompactIndex(Ar, E.ClassIndex);
	appSerializeCompactIndex(Ar, E.SuperIndex);
	Ar << E.PackageIndex;
	Ar << E.ObjectName;
	Ar << E.ObjectFlags;
	appSerializeCompactIndex(Ar, E.SerialSize);
	if (Ar.IsLoading())
		E.SerialOffset = 0;
	if (E.SerialSize)
		appSerializeCompactIndex(Ar, E.SerialOffset);
	if (Ar.IsLoading())
	{
		E.Object = nullptr;
		E.HashNext = INDEX_NONE;
	}
	return Ar;
}

void FPackageSummary::ApplyVersions(FArchive& Ar) const
{
	Ar.Version = GetFileVersion();
	Ar.LicenseeVersion = GetLicenseeVersion();
	Ar.ExtraVersionA = static_cast<INT>(ExtraVersions & 0xFFFF);
	Ar.ExtraVersionB = static_cast<INT>(ExtraVersions >> 16);
}

// Files older than the generation list name their history by heritage GUIDs
// in a table elsewhere; the package's GUID is the last of them.
static void SerializeHeritage(FArchive& Ar, FPackageSummary& S)
{
	INT HeritageCount = 0, HeritageOffset = 0;
	Ar << HeritageCount << HeritageOffset;
	const INT After = Ar.Tell();
	const INT Size = Ar.TotalSize();
	if (Ar.IsError() || After == INDEX_NONE || Size == INDEX_NONE || HeritageCount < 0 || HeritageCount > PACKAGE_MAX_HERITAGE
		|| HeritageOffset < 0 || HeritageOffset > Size
		|| static_cast<QWORD>(HeritageCount) * 16 > static_cast<QWORD>(Size - HeritageOffset))
	{
		Ar.SetError();
		return;
	}
	if (HeritageCount)
	{
		Ar.Seek(HeritageOffset);
		for (INT i = 0; i < HeritageCount && !Ar.IsError(); ++i)
			Ar << S.Guid;
		Ar.Seek(After);
	}
	S.Generations.Empty(1);
	S.Generations.AddItem(FGenerationEntry(S.ExportCount, S.NameCount));
}

FArchive& operator<<(FArchive& Ar, FPackageSummary& S)
{
	Ar << S.Tag;
	if (Ar.IsLoading() && S.Tag != PACKAGE_FILE_TAG)
		return Ar;
	Ar << S.FileVersion;
	if (S.GetLicenseeVersion() >= PACKAGE_LICENSEE_EXTRA_VERSIONS)
		Ar << S.ExtraVersions;
	else if (Ar.IsLoading())
		S.ExtraVersions = 0;
	Ar << S.PackageFlags;
	Ar << S.NameCount << S.NameOffset;
	Ar << S.ExportCount << S.ExportOffset;
	Ar << S.ImportCount << S.ImportOffset;

	DWORD Marker = PACKAGE_STAMP_MARKER;
	Ar << Marker;
	if (Ar.IsSaving())
		appBuildSaveStamp(S.SaveStamp);
	INT StampLength = S.SaveStamp.Num();
	Ar << AR_INDEX(StampLength);
	if (Ar.IsLoading())
	{
		if (StampLength > PACKAGE_MAX_SAVE_STAMP || !Ar.CheckLoadCount(StampLength, 1))
		{
			Ar.SetError();
			S.SaveStamp.Empty();
			return Ar;
		}
		S.SaveStamp.Empty(StampLength);
		S.SaveStamp.AddZeroed(StampLength);
	}
	Ar.Serialize(S.SaveStamp.GetData(), StampLength);

	if (S.GetFileVersion() >= PACKAGE_VERSION_GENERATIONS)
	{
		Ar << S.Guid;
		INT GenerationCount = S.Generations.Num();
		Ar << GenerationCount;
		if (Ar.IsLoading())
		{
			if (GenerationCount > PACKAGE_MAX_GENERATIONS || !Ar.CheckLoadCount(GenerationCount, 8, sizeof(FGenerationEntry)))
			{
				Ar.SetError();
				S.Generations.Empty();
				return Ar;
			}
			S.Generations.Empty(GenerationCount);
			S.Generations.Add(GenerationCount);
		}
		for (INT i = 0; i < GenerationCount && !Ar.IsError(); ++i)
			Ar << S.Generations[i];
	}
	else if (Ar.IsLoading())
	{
		SerializeHeritage(Ar, S);
	}
	else if (Ar.IsSaving())
	{
		// The heritage form is read only; writing it would make a file that
		// no reader of this program lays out the same way.
		Ar.SetError();
	}
	return Ar;
}

// --- Save stamp ----------------------------------------------------------------

static void AppendStampText(FString& Text, const TCHAR* Part, UBOOL AlnumOnly)
{
	for (; Part && *Part; ++Part)
		if (!AlnumOnly || appIsAlnum(*Part))
			Text += *Part;
}

void appBuildSaveStamp(const TCHAR* User, const TCHAR* Computer, const TCHAR* Folder, const TCHAR* Time, TArray<BYTE>& Out)
{
	FString Text;
	AppendStampText(Text, User, 1);
	Text += TEXT(' ');
	AppendStampText(Text, Computer, 1);
	Text += TEXT(' ');
	AppendStampText(Text, Folder, 0);
	Text += TEXT(' ');
	AppendStampText(Text, Time, 0);

	const INT Count = Text.Len() + 1;
	Out.Empty(Count);
	Out.Add(Count);
	for (INT i = 0; i < Count; ++i)
	{
		const TCHAR C = i < Text.Len() ? Text[i] : 0;
		const BYTE Narrow = C < 256 ? static_cast<BYTE>(C) : 127;
		Out[i] = static_cast<BYTE>(~Narrow);
	}
}

namespace
{
	struct FFixedSaveStamp
	{
		UBOOL Set = 0;
		FString User, Computer, Folder, Time;
	};
	FFixedSaveStamp& FixedSaveStamp()
	{
		static FFixedSaveStamp Stamp;
		return Stamp;
	}
}

void appSetFixedSaveStamp(const TCHAR* User, const TCHAR* Computer, const TCHAR* Folder, const TCHAR* Time)
{
	FFixedSaveStamp& S = FixedSaveStamp();
	S.Set = User && Computer && Folder && Time;
	S.User = S.Set ? User : TEXT("");
	S.Computer = S.Set ? Computer : TEXT("");
	S.Folder = S.Set ? Folder : TEXT("");
	S.Time = S.Set ? Time : TEXT("");
}

void appBuildSaveStamp(TArray<BYTE>& Out)
{
	const FFixedSaveStamp& S = FixedSaveStamp();
	if (S.Set)
		appBuildSaveStamp(*S.User, *S.Computer, *S.Folder, *S.Time, Out);
	else
		appBuildSaveStamp(appUserName(), appComputerName(), appBaseDir(), appTimestamp(), Out);
}

FString appDecodeSaveStamp(const TArray<BYTE>& Stamp)
{
	FString Text;
	for (INT i = 0; i < Stamp.Num(); ++i)
	{
		const BYTE C = static_cast<BYTE>(~Stamp[i]);
		if (!C)
			break;
		Text += static_cast<TCHAR>(C);
	}
	return Text;
}

// --- Checks --------------------------------------------------------------------

static UBOOL TableFits(const TCHAR* What, INT Count, INT Offset, INT MinEntryBytes, INT FileSize, FString& Error)
{
	if (Count < 0 || Count > PACKAGE_MAX_TABLE_ENTRIES)
	{
		Error = FString::Printf(TEXT("%s table count %i is out of range"), What, Count);
		return 0;
	}
	if (Count == 0)
		return 1;
	if (Offset < 0 || Offset > FileSize
		|| static_cast<QWORD>(Count) * static_cast<QWORD>(MinEntryBytes) > static_cast<QWORD>(FileSize - Offset))
	{
		Error = FString::Printf(TEXT("%s table of %i entries at offset %i does not fit into the file of %i bytes"), What, Count, Offset, FileSize);
		return 0;
	}
	return 1;
}

UBOOL appCheckPackageSummary(const FPackageSummary& Summary, INT FileSize, FString& Error)
{
	if (Summary.Tag != PACKAGE_FILE_TAG)
	{
		Error = FString::Printf(TEXT("Tag %08X is not a package file's"), Summary.Tag);
		return 0;
	}
	if (FileSize < 0)
	{
		Error = TEXT("The file's size is unknown");
		return 0;
	}
	const INT NameBytes = Summary.GetLicenseeVersion() >= PACKAGE_LICENSEE_NAME_LENGTH ? PACKAGE_MIN_NAME_BYTES : PACKAGE_MIN_OLD_NAME_BYTES;
	if (!TableFits(TEXT("Name"), Summary.NameCount, Summary.NameOffset, NameBytes, FileSize, Error)
		|| !TableFits(TEXT("Import"), Summary.ImportCount, Summary.ImportOffset, PACKAGE_MIN_IMPORT_BYTES, FileSize, Error)
		|| !TableFits(TEXT("Export"), Summary.ExportCount, Summary.ExportOffset, PACKAGE_MIN_EXPORT_BYTES, FileSize, Error))
		return 0;
	for (INT i = 0; i < Summary.Generations.Num(); ++i)
	{
		const FGenerationEntry& G = Summary.Generations[i];
		if (G.ExportCount < 0 || G.NameCount < 0)
		{
			Error = FString::Printf(TEXT("Generation %i has negative counts (%i exports, %i names)"), i, G.ExportCount, G.NameCount);
			return 0;
		}
	}
	return 1;
}

// A reference is 0 (none), i > 0 (export i-1) or i < 0 (import -i-1).
static UBOOL RefInTables(INT Ref, INT ImportCount, INT ExportCount)
{
	// -ImportCount..ExportCount in one unsigned compare: with counts of 0 to
	// MAXINT the sum on the right fits 32 bits, and a reference below
	// -ImportCount wraps far above it.
	return static_cast<DWORD>(Ref) + static_cast<DWORD>(ImportCount) <= static_cast<DWORD>(ImportCount) + static_cast<DWORD>(ExportCount);
}

// Walks outer chains through an array of outer references and fails on a
// loop. Each entry is walked at most once past its first visit: once a chain
// reached its end, every entry on it is known to end.
template <typename OuterOf>
static INT FindOuterLoop(INT Count, OuterOf Outer)
{
	TArray<BYTE> Ends;
	Ends.AddZeroed(Count);
	for (INT Start = 0; Start < Count; ++Start)
	{
		// Most entries have an outer that ends the chain at once.
		if (Outer(Start) == INDEX_NONE)
		{
			Ends[Start] = 1;
			continue;
		}
		INT Steps = 0;
		for (INT i = Start; i != INDEX_NONE && !Ends[i]; i = Outer(i))
			if (++Steps > Count)
				return Start;
		for (INT i = Start; i != INDEX_NONE && !Ends[i]; i = Outer(i))
			Ends[i] = 1;
	}
	return INDEX_NONE;
}

UBOOL appCheckPackageTables(INT FileSize, const TArray<FImportEntry>& ImportMap, const TArray<FExportEntry>& ExportMap, FString& Error)
{
	const INT ImportCount = ImportMap.Num();
	const INT ExportCount = ExportMap.Num();
	for (INT i = 0; i < ImportCount; ++i)
	{
		const INT Outer = ImportMap[i].PackageIndex;
		if (Outer > 0 || !RefInTables(Outer, ImportCount, ExportCount))
		{
			Error = FString::Printf(TEXT("Import %i has the outer %i, which is not an import"), i, Outer);
			return 0;
		}
	}
	const INT ImportLoop = FindOuterLoop(ImportCount, [&](INT i) { const INT P = ImportMap[i].PackageIndex; return P < 0 ? -P - 1 : INDEX_NONE; });
	if (ImportLoop != INDEX_NONE)
	{
		Error = FString::Printf(TEXT("The outers of import %i form a loop"), ImportLoop);
		return 0;
	}
	UBOOL ExportOuters = 0;
	for (INT i = 0; i < ExportCount; ++i)
	{
		const FExportEntry& E = ExportMap[i];
		ExportOuters |= E.PackageIndex > 0;
		if (!RefInTables(E.ClassIndex, ImportCount, ExportCount) || !RefInTables(E.SuperIndex, ImportCount, ExportCount)
			|| !RefInTables(E.PackageIndex, ImportCount, ExportCount))
		{
			Error = FString::Printf(TEXT("Export %i refers outside the tables (class %i, super %i, outer %i)"), i, E.ClassIndex, E.SuperIndex, E.PackageIndex);
			return 0;
		}
		// With FileSize not negative, a negative size or offset compares above it unsigned.
		if (FileSize < 0 || static_cast<DWORD>(E.SerialOffset) > static_cast<DWORD>(FileSize) || static_cast<DWORD>(E.SerialSize) > static_cast<DWORD>(FileSize - E.SerialOffset))
		{
			Error = FString::Printf(TEXT("Export %i's data of %i bytes at offset %i lies outside the file of %i bytes"), i, E.SerialSize, E.SerialOffset, FileSize);
			return 0;
		}
	}
	// Only outers through exports can loop here: an import outer ends the
	// chain, and without an export outer there is no chain to walk.
	const INT ExportLoop = ExportOuters ? FindOuterLoop(ExportCount, [&](INT i) { const INT P = ExportMap[i].PackageIndex; return P > 0 ? P - 1 : INDEX_NONE; }) : INDEX_NONE;
	if (ExportLoop != INDEX_NONE)
	{
		Error = FString::Printf(TEXT("The outers of export %i form a loop"), ExportLoop);
		return 0;
	}
	return 1;
}

// --- Table reading ---------------------------------------------------------------

namespace
{
	// Reads the file's archive in chunks held in memory (shown as the read
	// window) and reads names as checked references into the name table read
	// so far.
	class FPackageTableArchive final : public FArchive
	{
	public:
		enum { CHUNK_BYTES = 64 * 1024 };

		FPackageTableArchive(FArchive& InInner, const TArray<FName>& InNameMap) : Inner(InInner), NameMap(InNameMap)
		{
			ArIsLoading = 1;
			ArIsPersistent = 1;
		}
		// The file is left where the tables' reads ended.
		~FPackageTableArchive() override { Release(); }
		void Serialize(void* V, INT Length) override
		{
			if (IsError() || Inner.IsError())
			{
				SetError();
				if (V && Length > 0) memset(V, 0, static_cast<size_t>(Length));
				return;
			}
			if (Length > 0 && Length <= CHUNK_BYTES && Refill(Length))
			{
				memcpy(V, ArWindow, static_cast<size_t>(Length));
				ArWindow += Length;
				return;
			}
			if (IsError())
			{
				memset(V, 0, static_cast<size_t>(Length));
				return;
			}
			Release();
			Inner.Serialize(V, Length);
			if (Inner.IsError()) SetError();
		}
		FArchive& SerializeName(FName& Name) override
		{
			INT Index = 0;
			appSerializeCompactIndex(*this, Index);
			if (Index < 0 || Index >= NameMap.Num())
			{
				SetError();
				Name = FName(NAME_None);
				HadBadName = 1;
				BadName = Index;
			}
			else
				Name = NameMap[Index];
			return *this;
		}
		FArchive& SerializeObject(UObject*& Object) override
		{
			// The tables store references as plain numbers, never through here.
			Object = nullptr;
			SetError();
			return *this;
		}
		INT Tell() override { return ArWindow ? ChunkStart + static_cast<INT>(ArWindow - Chunk.GetData()) : Inner.Tell(); }
		INT TotalSize() override { return Inner.TotalSize(); }
		void Seek(INT InPos) override
		{
			// A table that starts inside the chunk read already (the imports
			// and exports mostly lie together) is read from it.
			if (ArWindow && !IsError() && InPos >= ChunkStart && InPos - ChunkStart <= Chunk.Num())
			{
				ArWindow = Chunk.GetData() + (InPos - ChunkStart);
				return;
			}
			ClearWindow();
			Inner.Seek(InPos);
			if (Inner.IsError()) SetError();
		}

		// True when the window holds the next Length bytes, reading the next
		// chunk when the window ends before them and the file holds them.
		UBOOL Shows(INT Length)
		{
			if (IsError()) return 0;
			if (ArWindowEnd - ArWindow >= Length) return 1;
			return !Inner.IsError() && Length <= CHUNK_BYTES && Refill(Length);
		}

		UBOOL HadBadName = 0;
		INT BadName = 0;

	private:
		// Makes the window hold at least Length bytes from the position on,
		// reading the next chunk (never past the end of the file); false when
		// the file does not hold them.
		UBOOL Refill(INT Length)
		{
			if (ArWindowEnd - ArWindow >= Length) return 1;
			const INT Pos = Tell();
			const INT Size = Inner.TotalSize();
			if (Pos < 0 || Size < 0 || Size - Pos < Length) return 0;
			const INT Count = Size - Pos < CHUNK_BYTES ? Size - Pos : CHUNK_BYTES;
			// The bytes of the window not read yet move to the chunk's start
			// and only those after them come from the file: each byte of the
			// tables is read from the file once. The chunk's memory is kept
			// from one read to the next.
			const INT Kept = ArWindow ? static_cast<INT>(ArWindowEnd - ArWindow) : 0;
			const INT KeptAt = ArWindow ? static_cast<INT>(ArWindow - Chunk.GetData()) : 0;
			ClearWindow();
			// Moved before the chunk changes size: a smaller one keeps only its first bytes.
			if (Kept > 0) memmove(Chunk.GetData(), Chunk.GetData() + KeptAt, static_cast<size_t>(Kept));
			if (Chunk.Num() < Count) Chunk.Add(Count - Chunk.Num());
			else if (Chunk.Num() > Count) Chunk.Remove(Count, Chunk.Num() - Count);
			Inner.Seek(Pos + Kept);
			Inner.Serialize(Chunk.GetData() + Kept, Count - Kept);
			if (Inner.IsError())
			{
				SetError();
				return 0;
			}
			ChunkStart = Pos;
			ArWindow = Chunk.GetData();
			ArWindowEnd = ArWindow + Count;
			return 1;
		}
		// Puts the file at the position and drops the window.
		void Release()
		{
			if (!ArWindow) return;
			const INT Pos = Tell();
			ClearWindow();
			Inner.Seek(Pos);
		}

		FArchive& Inner;
		const TArray<FName>& NameMap;
		TArray<BYTE> Chunk;
		INT ChunkStart = 0;
	};
}

// The tables' entries of the common shape are decoded straight from the read
// window, each after one check that the window holds it; anything else (an
// entry across the end of a chunk or of the file, an index outside the name
// table) is left unread for the archive's checked reads.
namespace
{
	DWORD LittleDword(const BYTE* P)
	{
		return static_cast<DWORD>(P[0]) | (static_cast<DWORD>(P[1]) << 8) | (static_cast<DWORD>(P[2]) << 16) | (static_cast<DWORD>(P[3]) << 24);
	}

	// The most bytes a name entry of the length-byte form takes: the length
	// byte, 255 characters and their zero, the flags.
	enum { NAME_MOST_BYTES = 1 + 255 + 1 + 4 };

	// A name entry of the length-byte form, as operator<<(FNameEntry) reads
	// it, when the window holds its most bytes: the text up to its first
	// zero, cut to what fits, and None for a name without a bit of the
	// context.
	// The same from bytes at At that hold the entry's most bytes; At moves past it.
	FORCEINLINE void DecodeName(const BYTE*& At, DWORD ContextFlags, ANSICHAR (&Out)[NAME_SIZE])
	{
		const INT Stored = At[0];
		const BYTE* Text = At + 1;
		const DWORD Flags = LittleDword(Text + Stored + 1);
		// The whole array is copied (the window holds it) and ended where the
		// stored bytes end or what fits does: the first zero up to there ends
		// the text, found by the look-up's one pass over it.
		std::memcpy(Out, Text, NAME_SIZE);
		Out[(Flags & ContextFlags) ? (Stored + 1 < NAME_SIZE - 1 ? Stored + 1 : NAME_SIZE - 1) : 0] = 0;
		At += 1 + Stored + 1 + 4;
	}

	UBOOL ReadNameFromWindow(FPackageTableArchive& Tables, DWORD ContextFlags, ANSICHAR (&Out)[NAME_SIZE])
	{
		if (!Tables.Shows(NAME_MOST_BYTES)) return 0;
		DecodeName(Tables.ArWindow, ContextFlags, Out);
		return 1;
	}

	// The most bytes an export entry takes: five compact indices and two words.
	enum { EXPORT_MOST_BYTES = 5 * 5 + 2 * 4 };

	// An export entry as operator<<(FExportEntry) reads it, from bytes at At
	// that hold its most bytes, when its name is in the table; At moves past
	// it only then.
	// One compact index from bytes at P that hold its most bytes; P moves
	// past it. Most are of one byte (a class, no super, a small size), and
	// the names, sizes and offsets of a large table mostly of two or three.
	FORCEINLINE void TakeIndex(const BYTE*& P, INT& Value)
	{
		if (!(P[0] & 0xC0))
			Value = *P++;
		else if (const INT Short = appDecodeShortCompactIndex(P, 5, Value))
			P += Short;
		else
			P += appDecodeCompactIndex(P, 5, Value);
	}

	FORCEINLINE UBOOL DecodeExport(const BYTE*& At, const TArray<FName>& NameMap, FExportEntry& E)
	{
		const BYTE* P = At;
		TakeIndex(P, E.ClassIndex);
		TakeIndex(P, E.SuperIndex);
		E.PackageIndex = static_cast<INT>(LittleDword(P));
		P += 4;
		INT Name = 0;
		TakeIndex(P, Name);
		if (Name < 0 || Name >= NameMap.Num()) return 0;
		E.ObjectName = NameMap.GetData()[Name];
		E.ObjectFlags = LittleDword(P);
		P += 4;
		TakeIndex(P, E.SerialSize);
		E.SerialOffset = 0;
		if (E.SerialSize) TakeIndex(P, E.SerialOffset);
		E.Object = nullptr;
		E.HashNext = INDEX_NONE;
		At = P;
		return 1;
	}

	// Decodes from the window the exports from First on that it holds at
	// their most bytes, all of them with one look at the window, up to the
	// first whose name is not in the table; gives how many it read.
	INT ReadExportsFromWindow(FPackageTableArchive& Tables, const TArray<FName>& NameMap, FExportEntry* First, INT Count)
	{
		if (!Tables.Shows(EXPORT_MOST_BYTES)) return 0;
		const INT Fit = static_cast<INT>((Tables.ArWindowEnd - Tables.ArWindow) / EXPORT_MOST_BYTES);
		const INT Most = Count < Fit ? Count : Fit;
		const BYTE* P = Tables.ArWindow;
		INT Read = 0;
		while (Read < Most && DecodeExport(P, NameMap, First[Read])) ++Read;
		Tables.ArWindow = P;
		return Read;
	}
}

UBOOL appReadPackageTables(FArchive& Ar, const FPackageSummary& Summary, DWORD ContextFlags,
	TArray<FName>& NameMap, TArray<FImportEntry>& ImportMap, TArray<FExportEntry>& ExportMap, FString& Error)
{
	NameMap.Empty();
	ImportMap.Empty();
	ExportMap.Empty();
	const INT FileSize = Ar.TotalSize();
	if (!appCheckPackageSummary(Summary, FileSize, Error))
		return 0;

	FPackageTableArchive Tables(Ar, NameMap);
	Summary.ApplyVersions(Tables);
	Summary.ApplyVersions(Ar);

	const auto Fail = [&](const FString& Detail)
	{
		Error = Detail;
		NameMap.Empty();
		ImportMap.Empty();
		ExportMap.Empty();
		return 0;
	};

	Tables.Seek(Summary.NameOffset);
	NameMap.Empty(Summary.NameCount);
	NameMap.Add(Summary.NameCount);
	FName::ReserveNames(Summary.NameCount);
	// The names are looked up a block at a time, so that the look-ups of a
	// block fetch the name table's memory ahead; names not for this program's
	// role read as None.
	enum { NAME_BLOCK = 64 };
	ANSICHAR Texts[NAME_BLOCK][NAME_SIZE];
	const UBOOL LengthBytes = Tables.LicenseeVer() >= NAME_LENGTH_BYTE_LICENSEE;
	for (INT Base = 0; Base < Summary.NameCount; Base += NAME_BLOCK)
	{
		const INT Count = Summary.NameCount - Base < NAME_BLOCK ? Summary.NameCount - Base : NAME_BLOCK;
		INT Read = 0;
		// A block the window holds at its names' most bytes is read with one
		// look at the window (which moves on to hold it when the file does).
		if (LengthBytes && Tables.Shows(Count * NAME_MOST_BYTES))
			for (; Read < Count; ++Read) DecodeName(Tables.ArWindow, ContextFlags, Texts[Read]);
		for (; Read < Count; ++Read)
		{
			if (LengthBytes && ReadNameFromWindow(Tables, ContextFlags, Texts[Read])) continue;
			FNameEntry Entry{};
			Tables << Entry;
			if (Tables.IsError()) break;
			if (!(Entry.Flags & ContextFlags)) Entry.Name[0] = 0;
			// The text is terminated inside the array: the whole array is copied
			// (no length to find), what follows the zero never read.
			std::memcpy(Texts[Read], Entry.Name, NAME_SIZE);
		}
		FName::LookupMany(Texts, Read, &NameMap[Base]);
		if (Read < Count)
			return Fail(FString::Printf(TEXT("Name %i of %i at offset %i runs past the end of the file"), Base + Read, Summary.NameCount, Summary.NameOffset));
	}

	Tables.Seek(Summary.ImportOffset);
	ImportMap.Empty(Summary.ImportCount);
	ImportMap.Add(Summary.ImportCount);
	for (INT i = 0; i < Summary.ImportCount; ++i)
	{
		Tables << ImportMap[i];
		if (Tables.IsError())
			return Fail(Tables.HadBadName ? FString::Printf(TEXT("Import %i names entry %i of a name table of %i"), i, Tables.BadName, NameMap.Num())
			                           : FString::Printf(TEXT("Import %i runs past the end of the file"), i));
	}

	Tables.Seek(Summary.ExportOffset);
	ExportMap.Empty(Summary.ExportCount);
	ExportMap.Add(Summary.ExportCount);
	for (INT i = 0; i < Summary.ExportCount; ++i)
	{
		i += ReadExportsFromWindow(Tables, NameMap, &ExportMap[i], Summary.ExportCount - i);
		if (i == Summary.ExportCount) break;
		Tables << ExportMap[i];
		if (Tables.IsError())
			return Fail(Tables.HadBadName ? FString::Printf(TEXT("Export %i names entry %i of a name table of %i"), i, Tables.BadName, NameMap.Num())
			                           : FString::Printf(TEXT("Export %i runs past the end of the file"), i));
	}

	FString Detail;
	if (!appCheckPackageTables(FileSize, ImportMap, ExportMap, Detail))
		return Fail(Detail);
	return 1;
}
