/*
 * Reports facts about the machine, the user and the running program, and turns paths into absolute
 * ones. System calls fill local buffers, and the results are converted to UTF-16 before those
 * buffers go away. A name or folder that cannot be found comes back as empty text, which callers
 * must check for.
 */
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace plat
{
	Text ComputerName()
	{
		char Buffer[HOST_NAME_MAX + 1] = {};
		// The last byte is held back and stays zero, so a cut name is still terminated.
		if (gethostname(Buffer, sizeof(Buffer) - 1) != 0) return Text();
		return FromUtf8(Buffer);
	}

	Text UserName()
	{
		passwd Entry;
		passwd* Result = nullptr;
		char Buffer[4096];
		// pw_name points into Buffer, so it has to be converted before returning.
		if (getpwuid_r(getuid(), &Entry, Buffer, sizeof(Buffer), &Result) == 0 && Result && Result->pw_name)
			return FromUtf8(Result->pw_name);
		const char* Env = getenv("USER");
		return FromUtf8(Env ? Env : "");
	}

	Text ExecutablePath()
	{
		char Buffer[PATH_MAX + 1];
		const ssize_t Len = readlink("/proc/self/exe", Buffer, PATH_MAX);
		if (Len <= 0) return Text();
		Buffer[Len] = 0;
		return FromUtf8(Buffer);
	}

	Text SystemErrorText(int Code)
	{
		char Buffer[1024];
		Buffer[0] = 0;
		// The GNU form may return a static text instead of filling the buffer.
		const char* Msg = strerror_r(Code, Buffer, sizeof(Buffer));
		return FromUtf8(Msg ? Msg : Buffer);
	}

	// errno is overwritten by later failing calls, so read this right after the failure.
	int LastError() { return errno; }

	static Text EnvFolder(const char* Var, const char* HomeSuffix)
	{
		// A variable that is set but empty counts as unset. With HOME=/home/x and no
		// XDG_DATA_HOME, the first folder below becomes /home/x/.local/share.
		const char* Value = getenv(Var);
		if (Value && *Value) return FromUtf8(Value);
		const char* Home = getenv("HOME");
		if (!Home || !*Home) return Text();
		return FromUtf8((std::string(Home) + HomeSuffix).c_str());
	}

	Text GetShellFolder(ShellFolder Folder)
	{
		switch (Folder)
		{
		case ShellFolder::CommonAppData: return EnvFolder("XDG_DATA_HOME", "/.local/share");
		case ShellFolder::LocalAppData: return EnvFolder("XDG_STATE_HOME", "/.local/state");
		case ShellFolder::Documents: return EnvFolder("XDG_DOCUMENTS_DIR", "/Documents");
		}
		return Text();
	}

}

namespace plat
{
	long long FileAgeSeconds(const char16_t* Path)
	{
		struct stat St;
		if (stat(ResolvePath(Path).c_str(), &St) != 0) return -1;
		const long long Age = static_cast<long long>(time(nullptr)) - static_cast<long long>(St.st_mtime);
		// A file time in the future counts as age 0, which keeps negative results for files that
		// cannot be read.
		return Age < 0 ? 0 : Age;
	}

	// Works on the text alone: the path need not exist and symbolic links are not followed. From
	// /srv, "a\..\b\" becomes "/srv/b/".
	Text AbsolutePath(const char16_t* Path)
	{
		std::string P = HostPath(Path);
		if (P.empty() || P[0] != '/')
		{
			char Cwd[4096];
			if (getcwd(Cwd, sizeof(Cwd))) P = std::string(Cwd) + "/" + P;
		}
		std::vector<std::string> Parts;
		size_t Pos = 0;
		while (Pos <= P.size())
		{
			size_t End = P.find('/', Pos);
			if (End == std::string::npos) End = P.size();
			const std::string Part = P.substr(Pos, End - Pos);
			Pos = End + 1;
			if (Part.empty() || Part == ".") continue;
			// At the root there is nothing to drop, so extra ".." parts are ignored.
			if (Part == "..") { if (!Parts.empty()) Parts.pop_back(); continue; }
			Parts.push_back(Part);
		}
		std::string Out = "/";
		for (size_t I = 0; I < Parts.size(); ++I)
		{
			if (I) Out += '/';
			Out += Parts[I];
		}
		if (!Parts.empty() && P.back() == '/') Out += '/';
		return FromUtf8(Out.c_str());
	}
}
