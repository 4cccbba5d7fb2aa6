// The file-system interface of the engine: file readers and writers as
// archives, sizes, copy, move, delete, folders, wildcard listings, time stamps
// and the folder of saved games with its sub-folders. Paths are relative to the
// default directory (the program's folder) unless absolute; "\" and "/" both
// separate. FFileManagerGeneric builds what it can from the other operations;
// FFileManagerNull is the do-nothing manager.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Archive.h"
#include "core/Base/Strings.h"

class FOutputDevice;

// Flags of CreateFileReader.
enum EFileRead : DWORD
{
	FILEREAD_None = 0x00,
};

// Flags of CreateFileWriter; any other bit has no effect.
enum EFileWrite : DWORD
{
	FILEWRITE_None              = 0x00,
	FILEWRITE_NoReplaceExisting = 0x02, // fail when the file exists
	FILEWRITE_EvenIfReadOnly    = 0x04, // clear a read-only attribute first
	FILEWRITE_Append            = 0x10, // open or create, then move to the end
	FILEWRITE_AllowRead         = 0x20, // others may read while it is open
	// User data: written into a new file beside the target, which takes the
	// target's place only when Close succeeds (data and folder on the disk).
	// A writer in error, or one that fails to close, leaves the old file as it was.
	FILEWRITE_Atomic            = 0x100,
};

// Result codes of Copy.
enum ECopyResult : DWORD
{
	COPY_OK   = 0x00,
	COPY_Fail = 0x01,
};

// Told how far a copy has come, from 0.0 to 1.0.
class FCopyProgress
{
public:
	virtual ~FCopyProgress() {}
	virtual void Poll(FLOAT Fraction) = 0;
};

class FFileManager
{
public:
	virtual ~FFileManager() {}
	virtual void Init(UBOOL Startup) { (void)Startup; }
	virtual void Exit() {}
	// A reader archive (IsLoading, IsPersistent), or null when the file cannot be opened.
	virtual FArchive* CreateFileReader(const TCHAR* Filename, DWORD ReadFlags = 0, FOutputDevice* Error = GNull) = 0;
	// A writer archive (IsSaving, IsPersistent), or null when the file cannot be created.
	virtual FArchive* CreateFileWriter(const TCHAR* Filename, DWORD WriteFlags = 0, FOutputDevice* Error = GNull) = 0;
	// Size in bytes; -1 when the file cannot be opened.
	virtual INT FileSize(const TCHAR* Filename)
	{
		FArchive* Ar = CreateFileReader(Filename, 0, GNull);
		if (!Ar)
			return INDEX_NONE;
		const INT Size = Ar->TotalSize();
		delete Ar;
		return Size;
	}
	virtual UBOOL Delete(const TCHAR* Filename, UBOOL RequireExists = 0, UBOOL EvenReadOnly = 0) { (void)Filename; (void)RequireExists; (void)EvenReadOnly; return 0; }
	virtual DWORD Copy(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0, UBOOL Attributes = 0, FCopyProgress* Progress = nullptr)
	{ (void)Dest; (void)Src; (void)Replace; (void)EvenIfReadOnly; (void)Attributes; (void)Progress; return COPY_Fail; }
	virtual UBOOL Move(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0, UBOOL Attributes = 0)
	{ (void)Dest; (void)Src; (void)Replace; (void)EvenIfReadOnly; (void)Attributes; return 0; }
	// Last-write time as a 64-bit file time; 0 when the file cannot be opened.
	virtual SQWORD GetTimestamp(const TCHAR* Filename) { (void)Filename; return 0; }
	virtual INT ReservedPathQuery(const TCHAR* Filename) { (void)Filename; return 0; }
	// Index of the newest file (write or access time); -1 when none could be opened.
	virtual INT GetNewestFile(const TArray<FString>& Files, UBOOL UseWriteTime) { (void)Files; (void)UseWriteTime; return INDEX_NONE; }
	virtual UBOOL MakeDirectory(const TCHAR* Path, UBOOL Tree = 0) { (void)Path; (void)Tree; return 0; }
	virtual UBOOL DeleteDirectory(const TCHAR* Path, UBOOL RequireExists = 0, UBOOL Tree = 0) { (void)Path; (void)RequireExists; (void)Tree; return 0; }
	// Names (without path) matching Wildcard, in a stable sorted order.
	virtual TArray<FString> FindFiles(const TCHAR* Wildcard, UBOOL Files, UBOOL Directories) { (void)Wildcard; (void)Files; (void)Directories; return TArray<FString>(); }
	virtual UBOOL SetDefaultDirectory(const TCHAR* Path) { (void)Path; return 0; }
	virtual FString GetDefaultDirectory() { return FString(); }
	virtual UBOOL ExecuteProcess(const TCHAR* CommandLine) { (void)CommandLine; return 0; }
	virtual UBOOL IsReadOnly(const TCHAR* Filename) { (void)Filename; return 0; }
	virtual FString GetPlatformPath(const TCHAR* Path, UBOOL FlagA = 0, UBOOL FlagB = 0) { (void)FlagA; (void)FlagB; return FString(Path); }
	virtual UBOOL FileExists(const TCHAR* Path, UBOOL* IsDirectory = nullptr)
	{
		if (IsDirectory) *IsDirectory = 0;
		return FileSize(Path) != INDEX_NONE;
	}
	virtual UBOOL ReservedCheck(INT A, INT B) { (void)A; (void)B; return 0; }
	virtual UBOOL ReservedFileQuery(const TCHAR* Path, INT& Out, INT Extra) { (void)Path; (void)Out; (void)Extra; return 0; }
	virtual UBOOL GetSaveSubdirectory(const TCHAR* Name, FString& Out) { (void)Name; (void)Out; return 0; }
	virtual UBOOL ListSaveSubdirectories(TArray<FString>& Out) { (void)Out; return 0; }
	virtual UBOOL ReservedSaveList(TArray<FString>& Out) { (void)Out; return 0; }
	virtual UBOOL MakeSaveSubdirectory(const TCHAR* Name, FString& Out) { (void)Name; (void)Out; return 0; }
	virtual UBOOL DeleteSaveSubdirectory(const TCHAR* Name) { (void)Name; return 0; }
	// Out = the free bytes of the save folder's disk; true when they are at least Bytes.
	virtual UBOOL HasFreeSpace(QWORD Bytes, QWORD& Out) { (void)Bytes; (void)Out; return 0; }
	virtual UBOOL Reserved1(INT A, INT B) { (void)A; (void)B; return 0; }
	virtual UBOOL Reserved2(INT A, INT B) { (void)A; (void)B; return 0; }
	virtual UBOOL Reserved3(INT A, INT B) { (void)A; (void)B; return 0; }
	virtual UBOOL Reserved4(INT A, INT B) { (void)A; (void)B; return 0; }
	virtual UBOOL EnsureDirectory(const TCHAR* Path) { (void)Path; return 0; }
	// Out = the files that can be opened, newest last-write time first.
	virtual UBOOL SortFilesByTime(const TArray<FString>& Files, TArray<FString>& Out) { (void)Files; (void)Out; return 0; }
	virtual UBOOL GetFileDateParts(const TCHAR* Filename, FString& Year, FString& Month, FString& Day, FString& Hour, FString& Minute)
	{ (void)Filename; (void)Year; (void)Month; (void)Day; (void)Hour; (void)Minute; return 0; }
	virtual void GrantEveryoneAccess(const TCHAR* Path) { (void)Path; }
};

// The operations that can be built from the others: chunked copy, move as copy
// and delete, folder trees.
class FFileManagerGeneric : public FFileManager
{
public:
	enum { COPY_CHUNK = 4096 };
	DWORD Copy(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0, UBOOL Attributes = 0, FCopyProgress* Progress = nullptr) override;
	UBOOL Move(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0, UBOOL Attributes = 0) override;
	UBOOL MakeDirectory(const TCHAR* Path, UBOOL Tree = 0) override;
	UBOOL DeleteDirectory(const TCHAR* Path, UBOOL RequireExists = 0, UBOOL Tree = 0) override;

	// The chunked copy through a reader and a writer, with progress.
	DWORD CopyChunked(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace, UBOOL EvenIfReadOnly, FCopyProgress* Progress);
};

// Gives no reader or writer, size -1, false for every test and operation and
// empty listings: the static default that appExit never frees.
class FFileManagerNull : public FFileManager
{
public:
	FArchive* CreateFileReader(const TCHAR*, DWORD = 0, FOutputDevice* = GNull) override { return nullptr; }
	FArchive* CreateFileWriter(const TCHAR*, DWORD = 0, FOutputDevice* = GNull) override { return nullptr; }
	INT FileSize(const TCHAR*) override { return INDEX_NONE; }
	UBOOL FileExists(const TCHAR*, UBOOL* IsDirectory = nullptr) override { if (IsDirectory) *IsDirectory = 0; return 0; }
};
FFileManager* appNullFileManager();
