#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace plat
{
	struct FileHandle { int Fd; };

	FileHandle* OpenFile(const char16_t* Path, int Mode)
	{
		int Flags = O_CLOEXEC;
		if (Mode & OPEN_Write)
		{
			Flags |= (Mode & OPEN_Read) ? O_RDWR : O_WRONLY;
			Flags |= O_CREAT;
			if (Mode & OPEN_Exclusive) Flags |= O_EXCL;
			if (Mode & OPEN_Append) Flags |= O_APPEND;
			else if (!(Mode & OPEN_Read)) Flags |= O_TRUNC;
		}
		else
			Flags |= O_RDONLY;
		const int Fd = open(ResolvePath(Path).c_str(), Flags, 0644);
		if (Fd < 0) return nullptr;
		struct stat St;
		if (fstat(Fd, &St) != 0 || S_ISDIR(St.st_mode)) { close(Fd); return nullptr; }
		return new FileHandle{ Fd };
	}

	long long ReadFile(FileHandle* F, void* Data, size_t Bytes)
	{
		size_t Done = 0;
		while (Done < Bytes)
		{
			const ssize_t N = read(F->Fd, static_cast<char*>(Data) + Done, Bytes - Done);
			if (N < 0) { if (errno == EINTR) continue; return -1; }
			if (N == 0) break;
			Done += static_cast<size_t>(N);
		}
		return static_cast<long long>(Done);
	}

	long long WriteFile(FileHandle* F, const void* Data, size_t Bytes)
	{
		size_t Done = 0;
		while (Done < Bytes)
		{
			const ssize_t N = write(F->Fd, static_cast<const char*>(Data) + Done, Bytes - Done);
			if (N < 0) { if (errno == EINTR) continue; return -1; }
			Done += static_cast<size_t>(N);
		}
		return static_cast<long long>(Done);
	}

	// Writes go straight to the kernel (no user-space buffer), so a flush has nothing left to push.
	bool FlushFile(FileHandle* F) { return F != nullptr; }

	long long FileSize(FileHandle* F)
	{
		struct stat St;
		return fstat(F->Fd, &St) == 0 ? static_cast<long long>(St.st_size) : -1;
	}

	bool SeekFile(FileHandle* F, long long Offset) { return lseek(F->Fd, Offset, SEEK_SET) == Offset; }

	bool CloseFile(FileHandle* F)
	{
		if (!F) return false;
		const bool Ok = close(F->Fd) == 0;
		delete F;
		return Ok;
	}

	bool IsDirectoryWritable(const char16_t* Path)
	{
		return access(ResolvePath(Path).c_str(), W_OK | X_OK) == 0 && DirectoryExists(Path);
	}
}
