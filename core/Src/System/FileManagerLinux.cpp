#include "core/System/FileManagerLinux.h"
#include "core/Base/CharFunctions.h"
#include "core/System/Shell.h"
#include "core/System/Localization.h"
#include "core/Base/OutputDevice.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32ProcessInfo.h"

#include <algorithm>
#include <random>
#include <cstring>
#include <vector>

namespace
{
	// A file read through a buffer that outlives seeks: a seek to bytes the
	// buffer holds costs no system call. A refill holds the bytes up to the next
	// READ_CHUNK boundary of the file; a precache hint reads the whole range it
	// names (up to PRECACHE_LIMIT) in one go; a request of READ_BUFFER bytes or
	// more that the buffer cannot serve goes straight into the caller's memory.
	// Reads name their offset, so the system's file pointer is never moved.
	class FLinuxFileReader : public FArchive
	{
	public:
		FLinuxFileReader(plat::FsFile* InFile, FOutputDevice* InError, INT InSize)
			: File(InFile), Error(InError ? InError : GNull), Size(InSize)
		{
			ArIsLoading = ArIsPersistent = 1;
		}
		~FLinuxFileReader() override
		{
			if (File) Close();
			delete[] Buffer;
		}

		void Precache(INT Bytes) override
		{
			if (!File || Pos < 0 || Pos >= Size) return;
			const INT Wanted = Bytes < Size - Pos ? Bytes : Size - Pos;
			if (Wanted <= Held()) return;
			Fill(Wanted);
		}

		void Serialize(void* V, INT Length) override
		{
			if (Length < 0 || (!V && Length))
			{
				SetError();
				return;
			}
			BYTE* Out = static_cast<BYTE*>(V);
			while (Length > 0 && !IsError())
			{
				INT Copy = Held();
				if (Copy > Length) Copy = Length;
				if (Copy <= 0)
				{
					if (Pos >= Size || !File)
					{
						SetError();
						Error->Logf(TEXT("ReadFile beyond EOF %i+%i/%i"), Pos, Length, Size);
						return;
					}
					if (Length >= FFileManagerWindows::READ_BUFFER)
					{
						// Straight into the caller's memory; the buffer keeps what it holds.
						const int64_t Got = plat::FsReadAt(File, Out, static_cast<size_t>(Length), static_cast<uint64_t>(Pos));
						const INT Count = Got > 0 ? static_cast<INT>(Got) : 0;
						Pos += Count;
						if (Count != Length)
						{
							SetError();
							Error->Logf(TEXT("ReadFile failed: Count=%i Length=%i Error=%s"), Count, Length, appGetSystemErrorMessage());
						}
						return;
					}
					Fill(0);
					continue;
				}
				std::memcpy(Out, Buffer + (Pos - BufferBase), static_cast<size_t>(Copy));
				Pos += Copy;
				Out += Copy;
				Length -= Copy;
			}
		}

		void Seek(INT InPos) override
		{
			// Any position at or after the start is one the file can stand at; the
			// bytes are only fetched when read.
			if (InPos < 0)
			{
				SetError();
				Error->Logf(TEXT("SetFilePointer Failed %i/%i: %i %s"), InPos, Size, Pos, appGetSystemErrorMessage());
				return;
			}
			Pos = InPos;
		}

		INT Tell() override { return Pos; }
		INT TotalSize() override { return Size; }

		UBOOL Close() override
		{
			if (File) plat::FsClose(File);
			File = nullptr;
			BufferCount = 0;
			return !IsError();
		}

	private:
		// The bytes from the position on that the buffer holds.
		INT Held() const
		{
			return Pos >= BufferBase && Pos < BufferBase + BufferCount ? BufferBase + BufferCount - Pos : 0;
		}

		// Refills the buffer from the position: at least up to the next chunk
		// boundary, or Wanted bytes when more (within the limit), never past the end.
		void Fill(INT Wanted)
		{
			const INT ToBoundary = FFileManagerWindows::READ_CHUNK - (Pos & (FFileManagerWindows::READ_CHUNK - 1));
			INT Count = Wanted > ToBoundary ? Wanted : ToBoundary;
			if (Count > FFileManagerWindows::PRECACHE_LIMIT) Count = FFileManagerWindows::PRECACHE_LIMIT;
			if (Count > Size - Pos) Count = Size - Pos;
			if (Count < 0) Count = 0;
			if (Count > Capacity)
			{
				delete[] Buffer;
				Buffer = new BYTE[static_cast<size_t>(Count)];
				Capacity = Count;
			}
			BufferBase = Pos;
			const int64_t Got = Count ? plat::FsReadAt(File, Buffer, static_cast<size_t>(Count), static_cast<uint64_t>(Pos)) : 0;
			BufferCount = Got > 0 ? static_cast<INT>(Got) : 0;
			if (Got != Count)
			{
				SetError();
				Error->Logf(TEXT("ReadFile failed: Count=%i BufferCount=%i Error=%s"), BufferCount, Count, appGetSystemErrorMessage());
			}
		}

		plat::FsFile* File;
		FOutputDevice* Error;
		INT Size;
		INT Pos = 0;
		INT BufferBase = 0;
		INT BufferCount = 0;
		INT Capacity = 0;
		BYTE* Buffer = nullptr;
	};

	// A file written through a 4096-byte buffer.
	class FLinuxFileWriter : public FArchive
	{
	public:
		FLinuxFileWriter(plat::FsFile* InFile, FOutputDevice* InError, INT InPos, const FString& InName)
			: File(InFile), Error(InError ? InError : GNull), Pos(InPos), Name(InName)
		{
			ArIsSaving = ArIsPersistent = 1;
		}
		// A writer of a temporary file that replaces Target on a successful close.
		FLinuxFileWriter(plat::FsFile* InFile, FOutputDevice* InError, const FString& InTemp, const FString& InTarget)
			: File(InFile), Error(InError ? InError : GNull), Pos(0), Name(InTarget), Temp(InTemp), Target(InTarget)
		{
			ArIsSaving = ArIsPersistent = 1;
		}
		~FLinuxFileWriter() override
		{
			if (!File) return;
			// An atomic write never closed was given up: the old file stays.
			if (Target.Len()) SetError();
			Close();
		}

		void Serialize(void* V, INT Length) override
		{
			if (Length < 0 || (!V && Length) || !File)
			{
				SetError();
				return;
			}
			const BYTE* In = static_cast<const BYTE*>(V);
			Pos += Length;
			while (Length > 0)
			{
				INT Copy = FFileManagerWindows::WRITE_BUFFER - BufferCount;
				if (Copy > Length) Copy = Length;
				std::memcpy(Buffer + BufferCount, In, static_cast<size_t>(Copy));
				BufferCount += Copy;
				In += Copy;
				Length -= Copy;
				if (BufferCount == FFileManagerWindows::WRITE_BUFFER) Flush();
			}
		}

		void Flush() override
		{
			if (BufferCount && File && plat::FsWrite(File, Buffer, static_cast<size_t>(BufferCount)) != BufferCount)
				Fail(TEXT("WriteFailed"));
			BufferCount = 0;
		}

		void Seek(INT InPos) override
		{
			Flush();
			if (!plat::FsSeek(File, InPos))
				Fail(TEXT("SeekFailed"));
			else
				Pos = InPos;
		}

		void Truncate(INT InPos) override
		{
			Flush();
			if (!plat::FsTruncate(File, InPos)) SetError();
			plat::FsSeek(File, 0);
			Pos = 0;
		}

		INT Tell() override { return Pos; }
		INT TotalSize() override
		{
			Flush();
			const int64_t S = plat::FsSize(File);
			return S < 0 ? INDEX_NONE : S > MAXINT ? MAXINT : static_cast<INT>(S);
		}

		UBOOL Close() override
		{
			if (!File) return !IsError();
			Flush();
			// The new data must be on the disk before it takes the old file's place.
			if (Target.Len() && !IsError() && !plat::FsSync(File)) Fail(TEXT("WriteFailed"));
			if (!plat::FsClose(File) && !IsError()) Fail(TEXT("WriteFailed"));
			File = nullptr;
			if (Target.Len())
			{
				if (!IsError() && !plat::FsMove(*Temp, *Target, true)) Fail(TEXT("WriteFailed"));
				if (IsError())
					plat::FsDeleteFile(*Temp);
				else if (!plat::FsSyncFolderOf(*Target))
					SetError(); // in place, but not yet known to survive a power loss
			}
			return !IsError();
		}

	private:
		// The first failure is told with the file and the system's reason (a
		// full disk, a folder that refuses): what follows it only repeats it.
		void Fail(const TCHAR* Key)
		{
			const UBOOL First = !IsError();
			SetError();
			if (First)
				Error->Logf(TEXT("%s %s: %s"), Localize(TEXT("Errors"), Key, TEXT("Core")), *Name, appGetSystemErrorMessage());
		}

		plat::FsFile* File;
		FOutputDevice* Error;
		INT Pos;
		FString Name;
		// Set for an atomic writer: the temporary file and the file it replaces.
		FString Temp;
		FString Target;
		INT BufferCount = 0;
		BYTE Buffer[FFileManagerWindows::WRITE_BUFFER];
	};

	// A new file beside Filename under a name no other writer uses, created
	// exclusively and never through a symbolic link, so that a link planted under
	// a guessed name cannot redirect the write.
	plat::FsFile* CreateTemporaryBeside(const TCHAR* Filename, FString& Temp, INT& Why)
	{
		static std::mt19937 Names{std::random_device{}()};
		const DWORD Process = static_cast<DWORD>(plat::CurrentProcessId());
		for (INT Attempt = 0; Attempt < 64; ++Attempt)
		{
			const DWORD Salt = static_cast<DWORD>(Names());
			Temp = FString::Printf(TEXT("%s.%08X%08X.tmp"), Filename, Process, Salt);
			if (plat::FsFile* File = plat::FsOpen(*Temp, plat::FS_Write | plat::FS_NoReplace | plat::FS_NoFollow)) return File;
			Why = plat::LastError();
			if (!plat::FsStat(*Temp).Exists) return nullptr; // not a clash: the folder refuses
		}
		return nullptr;
	}


	// The process id in a temporary's name "<name>.<8 hex pid><8 hex salt>.tmp",
	// or -1 when the name is not one of an atomic writer.
	long WriterOfTemporary(const FString& Name)
	{
		const INT Digits = 16, Suffix = 4; // ".tmp"
		const INT Len = Name.Len();
		if (Len < Digits + Suffix + 2 || appStricmp(*Name + Len - Suffix, TEXT(".tmp")) || Name[Len - Suffix - Digits - 1] != '.') return -1;
		long Pid = 0;
		for (INT i = 0; i < Digits; ++i)
		{
			const TCHAR C = Name[Len - Suffix - Digits + i];
			const INT Value = C >= '0' && C <= '9' ? C - '0' : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
			if (Value < 0) return -1;
			if (i < 8) Pid = Pid * 16 + Value;
		}
		return Pid;
	}

	// Removes the temporaries that atomic writes of processes no longer running
	// left beside Filename's folder's files when they were cut short. A running
	// process's temporaries, this one's among them, are its own and stay.
	void RemoveStaleTemporariesBeside(const TCHAR* Filename)
	{
		const FString Path(Filename);
		INT Cut = -1;
		for (INT i = 0; i < Path.Len(); ++i)
			if (appIsPathSeparator(Path[i])) Cut = i;
		const FString Folder = Cut >= 0 ? Path.Left(Cut + 1) : FString();
		std::vector<plat::Text> Names;
		if (!plat::FsList(*(Folder + TEXT("*.tmp")), true, false, Names)) return;
		for (const plat::Text& N : Names)
		{
			const long Pid = WriterOfTemporary(FString(N.c_str()));
			if (Pid > 0 && !plat::ProcessIsRunning(Pid)) plat::FsDeleteFile(*(Folder + FString(N.c_str())));
		}
	}

	FString SaveFolder() { return FString(TEXT("..\\Save\\")); }
}

FArchive* FFileManagerWindows::CreateFileReader(const TCHAR* Filename, DWORD ReadFlags, FOutputDevice* Error)
{
	(void)ReadFlags;
	if (!Filename || !*Filename) return nullptr;
	plat::FsFile* File = plat::FsOpen(Filename, plat::FS_Read);
	if (!File) return nullptr;
	const int64_t Size = plat::FsSize(File);
	// The archive interface counts in 32 bits: larger files are not readable through it.
	if (Size < 0 || Size > MAXINT)
	{
		plat::FsClose(File);
		return nullptr;
	}
	return new FLinuxFileReader(File, Error, static_cast<INT>(Size));
}

FArchive* FFileManagerWindows::CreateFileWriter(const TCHAR* Filename, DWORD WriteFlags, FOutputDevice* Error)
{
	if (!Filename || !*Filename) return nullptr;
	if ((WriteFlags & FILEWRITE_Atomic) && !(WriteFlags & (FILEWRITE_Append | FILEWRITE_NoReplaceExisting)))
	{
		// The old file is only ever replaced whole, so nothing of it is changed here.
		const plat::FsInfo Existing = plat::FsStat(Filename);
		if (Existing.IsDirectory || (Existing.IsReadOnly && !(WriteFlags & FILEWRITE_EvenIfReadOnly))) return nullptr;
		RemoveStaleTemporariesBeside(Filename);
		FString Temp;
		INT Why = 0;
		plat::FsFile* File = CreateTemporaryBeside(Filename, Temp, Why);
		if (!File)
		{
			if (Error) Error->Logf(TEXT("The file %s cannot be written: %s"), Filename, appGetSystemErrorMessage(Why));
			return nullptr;
		}
		// The replacement keeps the user's file's permissions; they are set on the
		// open temporary, so a link at either name never has its target's mode changed.
		if (!plat::FsKeepPermissions(File, Filename))
		{
			plat::FsClose(File);
			plat::FsDeleteFile(*Temp);
			return nullptr;
		}
		return new FLinuxFileWriter(File, Error, Temp, FString(Filename));
	}
	if (WriteFlags & FILEWRITE_EvenIfReadOnly)
		plat::FsSetReadOnly(Filename, false);
	else if (plat::FsStat(Filename).IsReadOnly)
		return nullptr;
	// A link at the name is never written through: it may have been planted to aim the write elsewhere.
	int Flags = plat::FS_Write | plat::FS_NoFollow;
	if (WriteFlags & FILEWRITE_Append) Flags |= plat::FS_Create | plat::FS_Append;
	else if (WriteFlags & FILEWRITE_NoReplaceExisting) Flags |= plat::FS_NoReplace;
	else Flags |= plat::FS_Create | plat::FS_Truncate;
	plat::FsFile* File = plat::FsOpen(Filename, Flags);
	if (!File)
	{
		if (Error) Error->Logf(TEXT("The file %s cannot be written: %s"), Filename, appGetSystemErrorMessage());
		return nullptr;
	}
	GrantEveryoneAccess(Filename);
	const int64_t End = plat::FsTell(File);
	return new FLinuxFileWriter(File, Error, End < 0 ? 0 : End > MAXINT ? MAXINT : static_cast<INT>(End), FString(Filename));
}

INT FFileManagerWindows::FileSize(const TCHAR* Filename)
{
	if (!Filename || !*Filename) return INDEX_NONE;
	const plat::FsInfo Info = plat::FsStat(Filename);
	if (!Info.Exists || Info.IsDirectory) return INDEX_NONE;
	return Info.Size > MAXINT ? MAXINT : static_cast<INT>(Info.Size);
}

UBOOL FFileManagerWindows::Delete(const TCHAR* Filename, UBOOL RequireExists, UBOOL EvenReadOnly)
{
	if (!Filename || !*Filename) return 0;
	const plat::FsInfo Info = plat::FsStat(Filename);
	if (!Info.Exists) return !RequireExists;
	if (Info.IsDirectory && !Info.IsSymlink) return 0;
	// A read-only file stays unless the caller asks for it, as the original platform
	// refuses. Removing a name needs no change of the file's mode here, and none is
	// made: at a link, that change would reach the file the link names.
	if (!EvenReadOnly && Info.IsReadOnly && !Info.IsSymlink) return 0;
	return plat::FsDeleteFile(Filename);
}

DWORD FFileManagerWindows::Copy(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace, UBOOL EvenIfReadOnly, UBOOL Attributes, FCopyProgress* Progress)
{
	if (!Dest || !Src || !*Dest || !*Src) return COPY_Fail;
	// A file copied onto itself (perhaps named in another letter case) would be
	// truncated by its own writer: refuse it and leave the file alone.
	if (plat::ResolvePath(Dest) == plat::ResolvePath(Src)) return COPY_Fail;
	if (EvenIfReadOnly) plat::FsSetReadOnly(Dest, false);
	DWORD Result;
	if (Progress)
		Result = CopyChunked(Dest, Src, Replace, EvenIfReadOnly, Progress);
	else if (plat::FsStat(Dest).IsReadOnly)
		Result = COPY_Fail;
	else
		Result = plat::FsCopy(Src, Dest, Replace != 0) ? COPY_OK : COPY_Fail;
	if (Result == COPY_OK && !Attributes) plat::FsSetReadOnly(Dest, false);
	GrantEveryoneAccess(Dest);
	return Result;
}

UBOOL FFileManagerWindows::Move(const TCHAR* Dest, const TCHAR* Src, UBOOL Replace, UBOOL EvenIfReadOnly, UBOOL Attributes)
{
	(void)Attributes;
	if (!Dest || !Src || !*Dest || !*Src) return 0;
	const plat::FsInfo Target = plat::FsStat(Dest);
	if (Target.Exists && Target.IsDirectory) return 0;
	if (Target.IsReadOnly && !EvenIfReadOnly) return 0;
	// The destination is replaced in the same step as the rename: a failure never loses it.
	return plat::FsMove(Src, Dest, Replace != 0);
}

SQWORD FFileManagerWindows::GetTimestamp(const TCHAR* Filename)
{
	const plat::FsInfo Info = plat::FsStat(Filename);
	return Info.Exists ? Info.WriteTime : 0;
}

INT FFileManagerWindows::GetNewestFile(const TArray<FString>& Files, UBOOL UseWriteTime)
{
	INT Best = INDEX_NONE;
	SQWORD BestTime = 0;
	for (INT i = 0; i < Files.Num(); ++i)
	{
		const plat::FsInfo Info = plat::FsStat(*Files(i));
		if (!Info.Exists || Info.IsDirectory) continue;
		const SQWORD Time = UseWriteTime ? Info.WriteTime : Info.AccessTime;
		if (Best == INDEX_NONE || Time > BestTime)
		{
			Best = i;
			BestTime = Time;
		}
	}
	return Best;
}

UBOOL FFileManagerWindows::MakeDirectory(const TCHAR* Path, UBOOL Tree)
{
	if (Tree) return FFileManagerGeneric::MakeDirectory(Path, 1);
	return Path && *Path && plat::FsMakeDirectory(Path);
}

UBOOL FFileManagerWindows::DeleteDirectory(const TCHAR* Path, UBOOL RequireExists, UBOOL Tree)
{
	if (!Path || !*Path) return 0;
	const plat::FsInfo Info = plat::FsStat(Path);
	if (!Info.Exists) return !RequireExists;
	if (!Tree) return plat::FsRemoveDirectory(Path);
	if (!Info.IsDirectory && !Info.IsSymlink) return 0;
	return plat::FsDeleteTree(Path);
}

TArray<FString> FFileManagerWindows::FindFiles(const TCHAR* Wildcard, UBOOL Files, UBOOL Directories)
{
	TArray<FString> Result;
	std::vector<plat::Text> Names;
	if (Wildcard && plat::FsList(Wildcard, Files != 0, Directories != 0, Names))
		for (const plat::Text& N : Names)
			Result.AddItem(FString(N.c_str()));
	return Result;
}

UBOOL FFileManagerWindows::SetDefaultDirectory(const TCHAR* Path)
{
	return Path && *Path && plat::FsSetCurrentDirectory(Path);
}

FString FFileManagerWindows::GetDefaultDirectory()
{
	const plat::Text Dir = plat::FsGetCurrentDirectory();
	return FString(Dir.size() > 1024 ? Dir.substr(0, 1024).c_str() : Dir.c_str());
}

UBOOL FFileManagerWindows::ExecuteProcess(const TCHAR* CommandLine)
{
	return CommandLine && plat::FsRunAndWait(CommandLine) != -1;
}

UBOOL FFileManagerWindows::IsReadOnly(const TCHAR* Filename)
{
	const plat::FsInfo Info = plat::FsStat(Filename);
	return Info.Exists && Info.IsReadOnly;
}

UBOOL FFileManagerWindows::FileExists(const TCHAR* Path, UBOOL* IsDirectory)
{
	if (IsDirectory) *IsDirectory = 0;
	if (!Path || !*Path) return 0;
	const FString Platform = GetPlatformPath(Path);
	if (Platform.Len() && appIsPathSeparator(Platform[Platform.Len() - 1])) return 0;
	const plat::FsInfo Info = plat::FsStat(*Platform);
	if (!Info.Exists) return 0;
	if (IsDirectory) *IsDirectory = Info.IsDirectory;
	return 1;
}

UBOOL FFileManagerWindows::ReservedFileQuery(const TCHAR* Path, INT& Out, INT Extra)
{
	(void)Extra;
	if (!FileExists(Path)) return 0;
	Out = 0;
	return 1;
}

UBOOL FFileManagerWindows::IsPlainName(const TCHAR* Name)
{
	if (!Name || !*Name) return 0;
	const INT Len = appStrlen(Name);
	if (Len > MAX_SAVE_NAME) return 0;
	if (!appStrcmp(Name, TEXT(".")) || !appStrcmp(Name, TEXT(".."))) return 0;
	for (const TCHAR* P = Name; *P; ++P)
		if (appIsPathSeparator(*P) || *P == ':' || *P < 32 || *P == '*' || *P == '?')
			return 0;
	return 1;
}

UBOOL FFileManagerWindows::GetSaveDirectory(FString& Path)
{
	const FString Folder = SaveFolder();
	UBOOL IsDir = 0;
	if (!(FileExists(*Folder.LeftChop(1), &IsDir) && IsDir) && !MakeDirectory(*Folder, 1))
		return 0;
	Path = Folder;
	return 1;
}

UBOOL FFileManagerWindows::GetSaveSubdirectory(const TCHAR* Name, FString& Out)
{
	FString Save;
	if (!IsPlainName(Name) || !GetSaveDirectory(Save)) return 0;
	const FString Sub = Save + Name;
	UBOOL IsDir = 0;
	if (!FileExists(*Sub, &IsDir) || !IsDir) return 0;
	Out = Sub + TEXT("\\");
	return 1;
}

UBOOL FFileManagerWindows::MakeSaveSubdirectory(const TCHAR* Name, FString& Out)
{
	FString Save;
	if (!IsPlainName(Name) || !GetSaveDirectory(Save)) return 0;
	const FString Sub = Save + Name;
	UBOOL IsDir = 0;
	if (FileExists(*Sub, &IsDir))
	{
		if (!IsDir) return 0;
	}
	else if (!MakeDirectory(*Sub, 1))
		return 0;
	Out = Sub + TEXT("\\");
	return 1;
}

UBOOL FFileManagerWindows::DeleteSaveSubdirectory(const TCHAR* Name)
{
	FString Sub;
	if (!GetSaveSubdirectory(Name, Sub)) return 0;
	return DeleteDirectory(*Sub.LeftChop(1), 1, 1);
}

UBOOL FFileManagerWindows::ListSaveSubdirectories(TArray<FString>& Out)
{
	FString Save;
	Out.Empty();
	if (!GetSaveDirectory(Save)) return 0;
	Out = FindFiles(*(Save + TEXT("*.*")), 0, 1);
	return Out.Num() > 0;
}

UBOOL FFileManagerWindows::HasFreeSpace(QWORD Bytes, QWORD& Out)
{
	FString Save;
	if (!GetSaveDirectory(Save)) return 0;
	uint64_t Free = 0;
	if (!plat::FsFreeSpace(*Save, Free)) return 0;
	Out = Free;
	return Out >= Bytes;
}

UBOOL FFileManagerWindows::EnsureDirectory(const TCHAR* Path)
{
	if (!Path || !*Path || appStrlen(Path) > MAX_PATH_CHARS) return 0;
	const plat::FsInfo Info = plat::FsStat(Path);
	if (Info.Exists && Info.IsDirectory) return 1;
	return MakeDirectory(Path, 1);
}

UBOOL FFileManagerWindows::SortFilesByTime(const TArray<FString>& Files, TArray<FString>& Out)
{
	// Full-width list positions: lists of any length sort.
	struct FEntry { SQWORD Time; INT Index; };
	std::vector<FEntry> Entries;
	for (INT i = 0; i < Files.Num(); ++i)
	{
		const plat::FsInfo Info = plat::FsStat(*Files(i));
		if (Info.Exists && !Info.IsDirectory) Entries.push_back({ Info.WriteTime, i });
	}
	std::stable_sort(Entries.begin(), Entries.end(), [](const FEntry& A, const FEntry& B) { return A.Time > B.Time; });
	Out.Empty();
	for (const FEntry& E : Entries) Out.AddItem(Files(E.Index));
	return 1;
}

UBOOL FFileManagerWindows::GetFileDateParts(const TCHAR* Filename, FString& Year, FString& Month, FString& Day, FString& Hour, FString& Minute)
{
	if (!Filename) return 0;
	const FString Name(appStrlen(Filename) > MAX_PATH_CHARS ? MAX_PATH_CHARS : appStrlen(Filename), Filename);
	const plat::FsInfo Info = plat::FsStat(*Name);
	plat::FsLocalTime L{};
	if (!Info.Exists || !plat::FsFileTimeToLocal(Info.WriteTime, L)) return 0;
	// Every part has two digits at least, so dates line up in a column and sort as text.
	Year = FString::Printf(TEXT("%02d"), L.Year);
	Month = FString::Printf(TEXT("%02d"), L.Month);
	Day = FString::Printf(TEXT("%02d"), L.Day);
	Hour = FString::Printf(TEXT("%02d"), L.Hour);
	Minute = FString::Printf(TEXT("%02d"), L.Minute);
	return 1;
}
