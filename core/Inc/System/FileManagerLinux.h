// The real file manager over the platform's file system. It keeps the name
// FFileManagerWindows that the rest of the system knows it by. Every path
// component is looked up without regard to letter case and listings come back
// sorted, as the game's data expects of its original platform.
#pragma once

#include "core/System/FileManager.h"

class FFileManagerWindows : public FFileManagerGeneric
{
public:
	enum { READ_BUFFER = 1024, WRITE_BUFFER = 4096, MAX_SAVE_NAME = 128, MAX_PATH_CHARS = 260 };
	// A reader's refills end at a READ_CHUNK boundary of the file; a precache
	// hint reads up to PRECACHE_LIMIT bytes at once.
	enum { READ_CHUNK = 32768, PRECACHE_LIMIT = 262144 };

	FArchive* CreateFileReader(const TCHAR* Filename, DWORD ReadFlags = 0, FOutputDevice* Error = GNull) override;
	FArchive* CreateFileWriter(const TCHAR* Filename, DWORD WriteFlags = 0, FOutputDevice* Error = GNull) override;
	INT FileSize(const TCHAR* Filename) override;
	UBOOL Delete(const TCHAR* Filename, UBOOL RequireExists = 0, UBOOL EvenReadOnly = 0) override;
	DWORD Copy(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0, UBOOL Attributes = 0, FCopyProgress* Progress = nullptr) override;
	// One atomic rename: a failed move leaves the destination as it was.
	UBOOL Move(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace = 1, UBOOL EvenIfReadOnly = 0, UBOOL Attributes = 0) override;
	SQWORD GetTimestamp(const TCHAR* Filename) override;
	INT GetNewestFile(const TArray<FString>& Files, UBOOL UseWriteTime) override;
	UBOOL MakeDirectory(const TCHAR* Path, UBOOL Tree = 0) override;
	// The tree form removes symbolic links without following them.
	UBOOL DeleteDirectory(const TCHAR* Path, UBOOL RequireExists = 0, UBOOL Tree = 0) override;
	TArray<FString> FindFiles(const TCHAR* Wildcard, UBOOL Files, UBOOL Directories) override;
	UBOOL SetDefaultDirectory(const TCHAR* Path) override;
	FString GetDefaultDirectory() override;
	// Runs the command line and waits until it has ended.
	UBOOL ExecuteProcess(const TCHAR* CommandLine) override;
	UBOOL IsReadOnly(const TCHAR* Filename) override;
	UBOOL FileExists(const TCHAR* Path, UBOOL* IsDirectory = nullptr) override;
	UBOOL ReservedCheck(INT, INT) override { return 1; }
	UBOOL ReservedFileQuery(const TCHAR* Path, INT& Out, INT Extra) override;
	// Save sub-folder names are one plain name: no separator, no "." or "..", not empty.
	UBOOL GetSaveSubdirectory(const TCHAR* Name, FString& Out) override;
	UBOOL ListSaveSubdirectories(TArray<FString>& Out) override;
	UBOOL ReservedSaveList(TArray<FString>& Out) override { return ListSaveSubdirectories(Out); }
	UBOOL MakeSaveSubdirectory(const TCHAR* Name, FString& Out) override;
	UBOOL DeleteSaveSubdirectory(const TCHAR* Name) override;
	UBOOL HasFreeSpace(QWORD Bytes, QWORD& Out) override;
	UBOOL EnsureDirectory(const TCHAR* Path) override;
	UBOOL SortFilesByTime(const TArray<FString>& Files, TArray<FString>& Out) override;
	UBOOL GetFileDateParts(const TCHAR* Filename, FString& Year, FString& Month, FString& Day, FString& Hour, FString& Minute) override;
	// Files keep the user's own permissions: nothing is opened to everyone.
	void GrantEveryoneAccess(const TCHAR* Path) override { (void)Path; }

	// The save folder "..\Save\", created with its parents when missing.
	UBOOL GetSaveDirectory(FString& Path);
	static UBOOL IsPlainName(const TCHAR* Name);
};
