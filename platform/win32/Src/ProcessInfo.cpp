/*
 * Answers questions about processes by id, through signal 0 and the /proc links.
 */
#include "platform/win32/Win32ProcessInfo.h"
#include "platform/win32/Win32Layer.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace plat
{
	long CurrentProcessId()
	{
		return static_cast<long>(::getpid());
	}

	bool ProcessIsRunning(long Pid)
	{
		// kill treats zero and negative ids as process groups. The round trip through pid_t
		// rejects ids that would be cut to another one: with a 32-bit pid_t, 4294967297 would
		// become 1.
		if (Pid <= 0 || Pid != static_cast<long>(static_cast<pid_t>(Pid))) return false;
		if (::kill(static_cast<pid_t>(Pid), 0) == 0) return true;
		// The process exists but we may not signal it.
		return errno == EPERM;
	}

	std::u16string ProcessExecutable(long Pid)
	{
		if (Pid <= 0) return std::u16string();
		const std::string Link = "/proc/" + std::to_string(Pid) + "/exe";
		char Buffer[4096];
		// readlink writes no terminator, so one byte is held back for it.
		const ssize_t Length = ::readlink(Link.c_str(), Buffer, sizeof(Buffer) - 1);
		if (Length <= 0) return std::u16string();
		Buffer[Length] = 0;
		return FromUtf8(Buffer);
	}
}
