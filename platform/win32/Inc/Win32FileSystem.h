// The Win32 file system as the game expects it, over POSIX: either separator,
// every path component looked up without regard to letter case, listings with
// case-insensitive wildcards in a stable sorted order, file times, free space,
// atomic moves and copies, tree deletion that never follows symbolic links,
// and overlapped reads served by a small worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat
{
	typedef std::u16string Text;

	// --- Paths ------------------------------------------------------------
	// The host path of Path with every existing component matched case-insensitively
	// (an exact match wins; of several case-only variants the first in byte order).
	// Components that do not exist keep the case they are given.
	std::string ResolvePath(const char16_t* Path);
	// Case-insensitive wildcard match ("*" any run, "?" one character); Windows' "*.*" is "*".
	bool WildcardMatch(const char16_t* Pattern, const char16_t* Name);
	// Case-insensitive comparison of two names (ASCII and Latin-1 letters fold).
	int CompareNoCase(const char16_t* A, const char16_t* B);

	// --- Queries ------------------------------------------------------------
	struct FsInfo
	{
		bool Exists = false;
		bool IsDirectory = false;
		bool IsReadOnly = false; // no write permission for the owner
		bool IsSymlink = false;
		int64_t Size = 0;
		// 100-nanosecond ticks since 1601-01-01 UTC, the Win32 file time.
		int64_t WriteTime = 0;
		int64_t AccessTime = 0;
	};
	FsInfo FsStat(const char16_t* Path);
	// A regular file or a folder at Path (a symbolic link counts as what it points to).
	bool FsFileExists(const char16_t* Path);
	bool FsDirectoryExists(const char16_t* Path);
	// A folder this user may create files in.
	bool FsIsDirectoryWritable(const char16_t* Path);
	// Converts a file time to local calendar parts; false when it cannot.
	struct FsLocalTime { int Year, Month, Day, Hour, Minute, Second; };
	bool FsFileTimeToLocal(int64_t FileTime, FsLocalTime& Out);
	// The bytes the disk holding Path offers to this user.
	bool FsFreeSpace(const char16_t* Path, uint64_t& Bytes);
	// Names in the folder part of Wildcard that match its last component, sorted
	// case-insensitively (ties in byte order); "." and ".." are left out. A symbolic
	// link counts as a file, never as a folder.
	bool FsList(const char16_t* Wildcard, bool Files, bool Directories, std::vector<Text>& Out);

	// --- Changes ------------------------------------------------------------
	// Changes the owner's write bit of the file or folder at Path; a symbolic link
	// there is refused, never followed.
	bool FsSetReadOnly(const char16_t* Path, bool ReadOnly);
	// Takes every permission of the group and others from a regular file (never through a link).
	bool FsSetOwnerOnly(const char16_t* Path);
	bool FsDeleteFile(const char16_t* Path);
	// Creates one folder with the user's own permissions; true when it exists afterwards.
	bool FsMakeDirectory(const char16_t* Path);
	bool FsRemoveDirectory(const char16_t* Path);
	// Removes Path and everything below it; symbolic links are removed, never followed.
	bool FsDeleteTree(const char16_t* Path);
	// One atomic rename; with Replace an existing Dest is replaced in the same step,
	// without it an existing Dest makes the move fail. Across file systems the data is
	// copied beside Dest first and renamed onto it, so Dest is never lost.
	bool FsMove(const char16_t* Src, const char16_t* Dest, bool Replace);
	// Copies into a temporary file beside Dest and renames it into place: a failed
	// copy leaves neither a partial Dest nor a changed one.
	bool FsCopy(const char16_t* Src, const char16_t* Dest, bool Replace);
	bool FsSetCurrentDirectory(const char16_t* Path);
	Text FsGetCurrentDirectory();
	// Runs a command line (Windows quoting rules, no shell) and waits for it to end.
	// The exit code, or -1 when it could not be started.
	int FsRunAndWait(const char16_t* CommandLine);
	// Splits a Windows command line into its arguments.
	std::vector<std::string> SplitCommandLine(const char16_t* CommandLine);

	// --- Open files ---------------------------------------------------------
	struct FsFile;
	enum FsOpenFlags
	{
		FS_Read = 1,
		FS_Write = 2,
		FS_Create = 4,    // create when missing
		FS_Truncate = 8,  // empty an existing file
		FS_NoReplace = 16, // fail when the file exists
		FS_Append = 32,   // start at the end
		FS_NoFollow = 64, // fail when the last component is a symbolic link
	};
	FsFile* FsOpen(const char16_t* Path, int Flags);
	// Bytes transferred, -1 on failure (a short count means end of file for reads).
	int64_t FsRead(FsFile* F, void* Data, size_t Bytes);
	int64_t FsReadAt(FsFile* F, void* Data, size_t Bytes, uint64_t Offset);
	int64_t FsWrite(FsFile* F, const void* Data, size_t Bytes);
	bool FsSeek(FsFile* F, int64_t Pos);
	int64_t FsTell(FsFile* F);
	int64_t FsSize(FsFile* F);
	bool FsTruncate(FsFile* F, int64_t Size);
	bool FsClose(FsFile* F);
	// Waits until the file's data and size are on the disk.
	bool FsSync(FsFile* F);
	// Gives the open file the permission bits of the regular file at Replaced, with
	// the owner's write bit, for a new file about to take its place. A link or
	// nothing at Replaced leaves the file's own bits. The bits are set on the open
	// file, so nothing changes through a name.
	bool FsKeepPermissions(FsFile* F, const char16_t* Replaced);
	// Waits until the folder holding Path has its entries (a rename into it) on the disk.
	bool FsSyncFolderOf(const char16_t* Path);

	// --- Overlapped reads -----------------------------------------------------
	// A file whose reads run on a worker thread; each request completes on its own
	// and is polled by its owner.
	struct FsAsyncFile;
	struct FsAsyncRequest;
	FsAsyncFile* FsOpenAsync(const char16_t* Path);
	// Starts a read of Bytes at the 64-bit Offset into Buffer.
	FsAsyncRequest* FsReadAsync(FsAsyncFile* F, void* Buffer, uint64_t Offset, size_t Bytes);
	bool FsRequestDone(const FsAsyncRequest* R);
	// Bytes read once done (-1 for a failed or cancelled read).
	int64_t FsRequestResult(const FsAsyncRequest* R);
	// Cancels every request not yet started and waits for the one in flight.
	void FsCancelAll(FsAsyncFile* F);
	// Frees a request; one still queued is cancelled, one in flight is waited for.
	void FsFreeRequest(FsAsyncRequest* R);
	// Cancels what is pending, stops the worker and closes the file. Requests not yet
	// freed stay valid (done) until FsFreeRequest.
	void FsCloseAsync(FsAsyncFile* F);
}
