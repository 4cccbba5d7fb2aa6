/*
 * Puts the engine's file handles on top of POSIX descriptors, with SND_C_INVALID_FILE standing for
 * a failed open. Engine paths are converted to host or wide form before they reach the system.
 * Whoever opens a handle has to close it.
 */
#include "sound/SndFile.h"

#include "SndPaths.h"
#include "platform/win32/Win32FileSystem.h"
#include "sound/SndCore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
int Fd(SndFileHandle File) { return static_cast<int>(File); }

} // namespace

SndFileHandle SND_fn_hOpenFileReadSnd(const char* Path)
{
	if (!Path)
		return SND_C_INVALID_FILE;
	const int F = ::open(SND_fn_szHostPathSnd(Path).c_str(), O_RDONLY | O_CLOEXEC);
	if (F < 0)
		return SND_C_INVALID_FILE;
	// open() with O_RDONLY also succeeds on a directory, so the descriptor is examined and
	// directories are turned away.
	struct stat St;
	if (::fstat(F, &St) != 0 || S_ISDIR(St.st_mode))
	{
		::close(F);
		return SND_C_INVALID_FILE;
	}
	return F;
}

SndFileHandle SND_fn_hOpenFileWriteSnd(const char* Path)
{
	if (!Path)
		return SND_C_INVALID_FILE;
	// An existing file is emptied at once, before anything is written.
	const int F = ::open(SND_fn_szHostPathSnd(Path).c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	return F < 0 ? SND_C_INVALID_FILE : F;
}

uint32_t SND_fn_ulReadFileSnd(SndFileHandle File, uint32_t Count, void* Buffer)
{
	if (File == SND_C_INVALID_FILE || (!Buffer && Count))
		return 0;
	const ssize_t N = ::read(Fd(File), Buffer, Count);
	// A failed read gives 0, just as the end of the file does, and one read may bring less than
	// asked. Callers therefore compare the result with Count.
	return N < 0 ? 0 : static_cast<uint32_t>(N);
}

uint32_t SND_fn_ulWriteFileSnd(SndFileHandle File, uint32_t Count, const void* Buffer)
{
	if (File == SND_C_INVALID_FILE || (!Buffer && Count))
		return 0;
	const ssize_t N = ::write(Fd(File), Buffer, Count);
	return N < 0 ? 0 : static_cast<uint32_t>(N);
}

uint32_t SND_fn_ulSeekFileSnd(SndFileHandle File, int32_t Distance, int32_t Origin)
{
	int Whence = SEEK_SET;
	switch (Origin)
	{
	case 0:
		break;
	case 1:
		Whence = SEEK_CUR;
		break;
	case 2:
		Whence = SEEK_END;
		break;
	// An unknown origin is reported, but the seek still goes ahead from the start of the file.
	default:
		SND_fn_vDisplayError(SND_ERR_READ_FILE, "Bad _eOrigin parameter for SND_fn_lSeekFileSnd.");
		break;
	}
	if (File == SND_C_INVALID_FILE)
		return 0xFFFFFFFFu;
	const off_t At = ::lseek(Fd(File), Distance, Whence);
	// The result is the new position from the start of the file, or all bits set on failure.
	return At < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(At);
}

void SND_fn_vCloseFileSnd(SndFileHandle File)
{
	if (File != SND_C_INVALID_FILE)
		::close(Fd(File));
}

uint32_t SND_fn_ulGetFileSize(SndFileHandle File)
{
	struct stat St;
	if (File == SND_C_INVALID_FILE || ::fstat(Fd(File), &St) != 0)
		return 0;
	return static_cast<uint32_t>(St.st_size);
}

bool SND_fn_bDeleteFile(const char* Path) { return Path && plat::FsDeleteFile(SND_fn_szWidePathSnd(Path).c_str()); }

bool SND_fn_bTestFileExistSnd(const char* Path)
{
	if (!Path || !*Path)
		return false;
	const std::u16string Wide = SND_fn_szWidePathSnd(Path);
	if (Wide.find_first_of(u"*?") == std::u16string::npos)
		return plat::FsStat(Wide.c_str()).Exists;
	// A name with * or ? exists when at least one entry matches the pattern.
	std::vector<std::u16string> Found;
	return plat::FsList(Wide.c_str(), true, true, Found) && !Found.empty();
}

char SND_fn_cGetDirectorySeparator() { return '\\'; }
