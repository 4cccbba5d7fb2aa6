// A file manager in front of the real one that serves files out of one packed
// archive ("dynamic-pc.umd") as if they lay loose in the game's folders: reads
// and sizes come from the archive when it holds the file, everything else goes
// to the real file manager.
#pragma once

#include "core/System/FileManager.h"

class FArchiveEntryReader;

class FFileManagerArchive : public FFileManager
{
public:
	enum { TRAILER_BYTES = 20, DEFAULT_TAG = 0x2EA4F7B7 };

	struct FEntry
	{
		FString Filename;
		INT Offset = 0;
		INT Size = 0;
		INT Reserved = 0;
	};

	FFileManagerArchive(FFileManager* InReal, const TCHAR* InArchiveName, DWORD InTag = DEFAULT_TAG);
	~FFileManagerArchive() override;

	// Opens the archive and reads its directory. A missing or damaged archive is
	// logged and serves no files.
	void Init(UBOOL Startup) override;
	void Exit() override;
	FArchive* CreateFileReader(const TCHAR* Filename, DWORD ReadFlags = 0, FOutputDevice* Error = GNull) override;
	INT FileSize(const TCHAR* Filename) override;

	FArchive* CreateFileWriter(const TCHAR* Filename, DWORD WriteFlags = 0, FOutputDevice* Error = GNull) override { return Real->CreateFileWriter(Filename, WriteFlags, Error); }
	UBOOL Delete(const TCHAR* Filename, UBOOL RequireExists = 0, UBOOL EvenReadOnly = 0) override { return Real->Delete(Filename, RequireExists, EvenReadOnly); }
	DWORD Copy(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0, UBOOL Attributes = 0, FCopyProgress* Progress = nullptr) override { return Real->Copy(Dest, Src, Replace, EvenIfReadOnly, Attributes, Progress); }
	UBOOL Move(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0, UBOOL Attributes = 0) override { return Real->Move(Dest, Src, Replace, EvenIfReadOnly, Attributes); }
	SQWORD GetTimestamp(const TCHAR* Filename) override { return Real->GetTimestamp(Filename); }
	INT ReservedPathQuery(const TCHAR* Filename) override { return Real->ReservedPathQuery(Filename); }
	INT GetNewestFile(const TArray<FString>& Files, UBOOL UseWriteTime) override { return Real->GetNewestFile(Files, UseWriteTime); }
	UBOOL MakeDirectory(const TCHAR* Path, UBOOL Tree = 0) override { return Real->MakeDirectory(Path, Tree); }
	UBOOL DeleteDirectory(const TCHAR* Path, UBOOL RequireExists = 0, UBOOL Tree = 0) override { return Real->DeleteDirectory(Path, RequireExists, Tree); }
	// Listings and existence tests see only loose files.
	TArray<FString> FindFiles(const TCHAR* Wildcard, UBOOL Files, UBOOL Directories) override { return Real->FindFiles(Wildcard, Files, Directories); }
	UBOOL SetDefaultDirectory(const TCHAR* Path) override { return Real->SetDefaultDirectory(Path); }
	FString GetDefaultDirectory() override { return Real->GetDefaultDirectory(); }
	UBOOL FileExists(const TCHAR* Path, UBOOL* IsDirectory = nullptr) override { return Real->FileExists(Path, IsDirectory); }
	UBOOL ReservedCheck(INT A, INT B) override { return Real->ReservedCheck(A, B); }
	UBOOL ReservedFileQuery(const TCHAR* Path, INT& Out, INT Extra) override { return Real->ReservedFileQuery(Path, Out, Extra); }
	UBOOL HasFreeSpace(QWORD Bytes, QWORD& Out) override { return Real->HasFreeSpace(Bytes, Out); }

	// The directory entry serving Path, or null.
	const FEntry* FindEntry(const TCHAR* Path) const;
	// "..\X" becomes "X"; anything else gets "System\" in front.
	static FString NormalisePath(const TCHAR* Path);
	// Path matches Pattern: "*" any run, letters without case, "\" equal to "/".
	static UBOOL MatchName(const TCHAR* Pattern, const TCHAR* Name);
	INT NumEntries() const { return Directory.Num(); }
	const FEntry* EntryAt(INT i) const { return Directory.IsValidIndex(i) ? &Directory(i) : nullptr; }
	FFileManager* GetReal() const { return Real; }

private:
	friend class FArchiveEntryReader;
	UBOOL ReadDirectory(FString& Problem);

	FFileManager* Real;
	FString ArchiveName;
	DWORD Tag;
	DWORD Trailer[5] = {};
	TArray<FEntry> Directory;
	FArchive* Shared = nullptr;
	// The entry reader that positioned the shared reader last.
	FArchiveEntryReader* Positioned = nullptr;
	INT LiveReaders = 0;
};

// The archive file manager that appInit puts in front of GFileManager (null before).
extern FFileManagerArchive* GArchiveFileManager;
