/*
 * Serves files packed into one archive and passes requests it cannot match to a real file manager.
 * Init opens the archive through that manager and loads the directory found near its end; until
 * then lookups find nothing. A match produces an entry reader that sees one slice of the archive.
 * Entry readers take turns on a single shared reader: Positioned records whose place it stands at,
 * and LiveReaders keeps Init from replacing it while readers exist.
 */
#include "core/System/FileManagerArchive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/OutputDevice.h"

#include <cstring>

FFileManagerArchive* GArchiveFileManager = nullptr;

// Reads one entry of the archive through the archive's shared reader, which it
// re-seeks whenever another entry reader used it last. Reads never leave the entry.
class FArchiveEntryReader : public FArchive
{
public:
	// The owner is borrowed and must outlive this reader, whose destructor still writes to it.
	FArchiveEntryReader(FFileManagerArchive* InOwner, INT InOffset, INT InSize)
		: Owner(InOwner), Offset(InOffset), Size(InSize)
	{
		ArIsLoading = ArIsPersistent = 1;
		++Owner->LiveReaders;
	}
	~FArchiveEntryReader() override
	{
		// Without this, a later reader allocated at the same address would pass for the positioned
		// one and skip its seek.
		if (Owner->Positioned == this) Owner->Positioned = nullptr;
		--Owner->LiveReaders;
	}

	void Serialize(void* V, INT Length) override
	{
		if (IsError()) return;
		// Pos stays between 0 and Size, so the subtraction cannot overflow, whereas Pos + Length
		// could.
		if (Length < 0 || (!V && Length) || Length > Size - Pos || !Owner->Shared)
		{
			SetError();
			return;
		}
		// Successive reads by the same reader need no seek, because the shared reader already
		// stands just after the previous bytes.
		if (Owner->Positioned != this)
		{
			Owner->Positioned = this;
			Owner->Shared->Seek(Offset + Pos);
		}
		Owner->Shared->Serialize(V, Length);
		if (Owner->Shared->IsError())
		{
			SetError();
			// The shared reader must not stay in error for the other entries.
			Owner->Shared->ArIsError = 0;
			// After a failed read the shared position is unknown, so the next read must seek
			// again.
			Owner->Positioned = nullptr;
			return;
		}
		Pos += Length;
	}

	void Seek(INT InPos) override
	{
		if (InPos < 0 || InPos > Size)
		{
			SetError();
			return;
		}
		Pos = InPos;
		// When another reader holds the shared position, it is left alone and the move waits for
		// the next Serialize.
		if (Owner->Positioned == this && Owner->Shared) Owner->Shared->Seek(Offset + Pos);
	}

	INT Tell() override { return Pos; }
	INT TotalSize() override { return Size; }

private:
	FFileManagerArchive* Owner;
	INT Offset;
	INT Size;
	INT Pos = 0;
};

FFileManagerArchive::FFileManagerArchive(FFileManager* InReal, const TCHAR* InArchiveName, DWORD InTag)
	: Real(InReal), ArchiveName(InArchiveName), Tag(InTag)
{
}

// Real is not deleted: it is borrowed, while Shared is owned here.
FFileManagerArchive::~FFileManagerArchive()
{
	delete Shared;
}

void FFileManagerArchive::Init(UBOOL Startup)
{
	Real->Init(Startup);
	Directory.Empty();
	// Reading the directory moves the shared reader, so entry readers that are still open must
	// seek before their next read.
	Positioned = nullptr;
	// Open entry readers depend on Shared; while any exist it is kept, and the directory is read
	// again through it.
	if (Shared && LiveReaders == 0)
	{
		delete Shared;
		Shared = nullptr;
	}
	if (!Shared) Shared = Real->CreateFileReader(*ArchiveName, 0, GNull);
	if (!Shared)
	{
		GLog->Logf(TEXT("Archive %s not found: no files are served from it"), *ArchiveName);
		return;
	}
	FString Problem;
	if (!ReadDirectory(Problem))
	{
		Directory.Empty();
		GLog->Logf(TEXT("Archive %s is damaged (%s): no files are served from it"), *ArchiveName, *Problem);
	}
}

// Works backwards from the end: the trailer holds the tag in word 0 and the directory offset in
// word 1. A failure can leave some entries already added, which Init then empties.
UBOOL FFileManagerArchive::ReadDirectory(FString& Problem)
{
	FArchive& Ar = *Shared;
	const INT Total = Ar.TotalSize();
	if (Total < TRAILER_BYTES) { Problem = TEXT("shorter than its trailer"); return 0; }
	Ar.Seek(Total - TRAILER_BYTES);
	for (DWORD& Word : Trailer) Ar << Word;
	if (Ar.IsError()) { Problem = TEXT("trailer unreadable"); return 0; }
	if (Trailer[0] != Tag) { Problem = FString::Printf(TEXT("tag %08X"), Trailer[0]); return 0; }
	// An offset above the signed 32-bit range turns negative here and is refused by the next
	// check.
	const INT DirOffset = static_cast<INT>(Trailer[1]);
	if (DirOffset < 0 || DirOffset > Total - TRAILER_BYTES) { Problem = TEXT("directory offset outside the file"); return 0; }
	Ar.Seek(DirOffset);
	Ar.SetStopper(Total - TRAILER_BYTES);
	INT Count = 0;
	Ar << AR_INDEX(Count);
	// Each entry takes at least a one-byte name count and three 32-bit words.
	const INT DirBytes = Total - TRAILER_BYTES - Ar.Tell();
	// With 130 directory bytes at most 10 entries can fit, so a damaged count is refused before
	// the loop starts.
	if (Ar.IsError() || Count < 0 || Count > DirBytes / 13) { Problem = TEXT("bad entry count"); return 0; }
	for (INT i = 0; i < Count; ++i)
	{
		FEntry Entry;
		Ar << Entry.Filename << Entry.Offset << Entry.Size << Entry.Reserved;
		if (Ar.IsError() || Ar.Tell() > Total - TRAILER_BYTES) { Problem = FString::Printf(TEXT("entry %i unreadable"), i); return 0; }
		// The data of an entry lies before the directory.
		if (Entry.Offset < 0 || Entry.Size < 0 || Entry.Offset > DirOffset || Entry.Size > DirOffset - Entry.Offset)
		{
			Problem = FString::Printf(TEXT("entry %i outside the data"), i);
			return 0;
		}
		Directory.AddItem(Entry);
	}
	return 1;
}

// Lookups fall through to Real from here on. Shared stays open, so existing entry readers keep
// working.
void FFileManagerArchive::Exit()
{
	Directory.Empty();
}

// Archive names are relative to the root while callers' paths are relative to System: ..\Maps\a
// becomes Maps\a, and a bare name is placed under System.
FString FFileManagerArchive::NormalisePath(const TCHAR* Path)
{
	if (Path[0] == '.' && Path[1] == '.' && (Path[2] == '\\' || Path[2] == '/'))
		return FString(Path + 3);
	return FString(TEXT("System")) * Path;
}

namespace
{
	// Makes comparison ignore case, Latin-1 letters included (233 becomes 201), and treats both
	// slashes as equal.
	TCHAR FoldName(TCHAR C)
	{
		if ((C >= 'a' && C <= 'z') || (C >= 224 && C <= 253)) return static_cast<TCHAR>(C - 32);
		return C == '\\' ? TCHAR('/') : C;
	}
}

// Only the star is special. For *.u against a.u.u, the first .u matches too early; the search
// returns to the star, lets it take one more character, and finally matches the last .u.
UBOOL FFileManagerArchive::MatchName(const TCHAR* Pattern, const TCHAR* Name)
{
	// One backtrack point per star keeps hostile patterns linear.
	const TCHAR* StarP = nullptr;
	const TCHAR* StarN = nullptr;
	while (*Name)
	{
		if (*Pattern == '*') { StarP = ++Pattern; StarN = Name; continue; }
		if (*Pattern && FoldName(*Pattern) == FoldName(*Name)) { ++Pattern; ++Name; continue; }
		if (!StarP) return 0;
		Pattern = StarP;
		Name = ++StarN;
	}
	while (*Pattern == '*') ++Pattern;
	return *Pattern == 0;
}

// The first match in directory order wins. The pointer refers into Directory, so it holds only
// until Init or Exit empties that list.
const FFileManagerArchive::FEntry* FFileManagerArchive::FindEntry(const TCHAR* Path) const
{
	if (!Path || !*Path || !Directory.Num()) return nullptr;
	const FString Normal = NormalisePath(Path);
	for (const FEntry& E : Directory)
		if (MatchName(*Normal, *E.Filename))
			return &E;
	return nullptr;
}

// An archive entry hides a real file of the same name. ReadFlags and Error matter only to the real
// manager.
FArchive* FFileManagerArchive::CreateFileReader(const TCHAR* Filename, DWORD ReadFlags, FOutputDevice* Error)
{
	if (const FEntry* E = FindEntry(Filename))
		return new FArchiveEntryReader(this, E->Offset, E->Size);
	return Real->CreateFileReader(Filename, ReadFlags, Error);
}

INT FFileManagerArchive::FileSize(const TCHAR* Filename)
{
	if (const FEntry* E = FindEntry(Filename)) return E->Size;
	return Real->FileSize(Filename);
}
