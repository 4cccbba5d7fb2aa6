#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"

#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace plat
{
	Text InstanceFolder()
	{
		if (const char* Runtime = std::getenv("XDG_RUNTIME_DIR"); Runtime && *Runtime && FsDirectoryExists(FromUtf8(Runtime).c_str()))
			return FromUtf8(Runtime);
		return GetShellFolder(ShellFolder::LocalAppData);
	}

	bool AcquireSingleInstanceLock(const char16_t* Name)
	{
		if (!Name || !*Name) return false;
		static std::mutex Lock;
		static std::map<std::u16string, int> Held;
		std::lock_guard<std::mutex> Guard(Lock);
		if (Held.count(Name)) return true;
		const Text Folder = InstanceFolder();
		if (Folder.empty()) return false;
		const std::string Path = HostPath((Folder + u"/" + Name + u".lock").c_str());
		// Kept open for the life of the process: the system drops the lock when it ends, however it ends.
		// A link planted at the name would have the lock file made wherever it points.
		const int Fd = open(Path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
		if (Fd < 0) return false;
		if (flock(Fd, LOCK_EX | LOCK_NB) != 0)
		{
			close(Fd);
			return false;
		}
		Held[Name] = Fd;
		return true;
	}
}
