// Changes to the file system: attributes, deletion, folders, moves, copies, the
// current folder, and processes the file manager waits for.
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Layer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace plat
{
	bool FsSetReadOnly(const char16_t* Path, bool ReadOnly)
	{
		const std::string P = ResolvePath(Path);
		struct stat St;
		// A link is never followed: the file it names is not the caller's to change.
		if (P.empty() || lstat(P.c_str(), &St) != 0 || S_ISLNK(St.st_mode)) return false;
		mode_t Mode = St.st_mode & 07777;
		Mode = ReadOnly ? (Mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (Mode | S_IWUSR);
		// Without following a link at the name, should one be put there since the lstat.
		return fchmodat(AT_FDCWD, P.c_str(), Mode, AT_SYMLINK_NOFOLLOW) == 0;
	}

	bool FsSetOwnerOnly(const char16_t* Path)
	{
		const std::string P = ResolvePath(Path);
		struct stat St;
		if (P.empty() || lstat(P.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return false;
		const mode_t Mode = St.st_mode & static_cast<mode_t>(S_IRUSR | S_IWUSR);
		return fchmodat(AT_FDCWD, P.c_str(), Mode, AT_SYMLINK_NOFOLLOW) == 0;
	}

	bool FsDeleteFile(const char16_t* Path)
	{
		const std::string P = ResolvePath(Path);
		struct stat St;
		if (P.empty() || lstat(P.c_str(), &St) != 0 || S_ISDIR(St.st_mode)) return false;
		return unlink(P.c_str()) == 0;
	}

	bool FsIsDirectoryWritable(const char16_t* Path)
	{
		const std::string P = ResolvePath(Path);
		return !P.empty() && access(P.c_str(), W_OK | X_OK) == 0 && FsDirectoryExists(Path);
	}

	bool FsMakeDirectory(const char16_t* Path)
	{
		const std::string P = ResolvePath(Path);
		if (P.empty()) return false;
		// 0755 under the user's umask: the user's own permissions, nothing granted to everyone.
		if (mkdir(P.c_str(), 0755) == 0) return true;
		struct stat St;
		return errno == EEXIST && stat(P.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
	}

	bool FsRemoveDirectory(const char16_t* Path)
	{
		const std::string P = ResolvePath(Path);
		return !P.empty() && rmdir(P.c_str()) == 0;
	}

	// Empties the folder open as Fd; every entry is judged by lstat, so links are unlinked, never entered.
	static bool EmptyFolderAt(int Fd)
	{
		DIR* D = fdopendir(Fd);
		if (!D) { close(Fd); return false; }
		bool Ok = true;
		std::vector<std::string> Names;
		while (dirent* E = readdir(D))
			if (std::strcmp(E->d_name, ".") && std::strcmp(E->d_name, ".."))
				Names.push_back(E->d_name);
		for (const std::string& Name : Names)
		{
			struct stat St;
			if (fstatat(dirfd(D), Name.c_str(), &St, AT_SYMLINK_NOFOLLOW) != 0) { Ok = false; continue; }
			if (S_ISDIR(St.st_mode))
			{
				const int Sub = openat(dirfd(D), Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
				if (Sub < 0 || !EmptyFolderAt(Sub)) { Ok = false; continue; }
				if (unlinkat(dirfd(D), Name.c_str(), AT_REMOVEDIR) != 0) Ok = false;
			}
			else if (unlinkat(dirfd(D), Name.c_str(), 0) != 0)
				Ok = false;
		}
		closedir(D);
		return Ok;
	}

	bool FsDeleteTree(const char16_t* Path)
	{
		const std::string P = ResolvePath(Path);
		struct stat St;
		if (P.empty() || lstat(P.c_str(), &St) != 0) return false;
		if (!S_ISDIR(St.st_mode)) return unlink(P.c_str()) == 0;
		const int Fd = open(P.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
		if (Fd < 0) return false;
		const bool Emptied = EmptyFolderAt(Fd);
		return rmdir(P.c_str()) == 0 && Emptied;
	}

	static std::string FolderOf(const std::string& P)
	{
		const size_t Cut = P.rfind('/');
		if (Cut == std::string::npos) return ".";
		return Cut == 0 ? "/" : P.substr(0, Cut);
	}

	// Puts a finished temporary file at Dest: atomically replacing it, or failing when it exists.
	static bool PlaceFile(const std::string& Temp, const std::string& Dest, bool Replace)
	{
		if (Replace)
			return rename(Temp.c_str(), Dest.c_str()) == 0;
		if (link(Temp.c_str(), Dest.c_str()) == 0)
		{
			unlink(Temp.c_str());
			return true;
		}
		if (errno == EEXIST) return false;
		// File systems without hard links: the check and the rename are two steps there.
		struct stat St;
		if (lstat(Dest.c_str(), &St) == 0) return false;
		return rename(Temp.c_str(), Dest.c_str()) == 0;
	}

	static bool CopyToTemp(const std::string& Src, const std::string& Dest, std::string& Temp)
	{
		const int In = open(Src.c_str(), O_RDONLY | O_CLOEXEC);
		if (In < 0) return false;
		struct stat St;
		if (fstat(In, &St) != 0 || S_ISDIR(St.st_mode)) { close(In); return false; }
		std::string Pattern = FolderOf(Dest) + "/.ghcopyXXXXXX";
		std::vector<char> Name(Pattern.begin(), Pattern.end());
		Name.push_back(0);
		const int Out = mkstemp(Name.data());
		if (Out < 0) { close(In); return false; }
		Temp = Name.data();
		bool Ok = true;
		char Buffer[65536];
		for (;;)
		{
			const ssize_t N = read(In, Buffer, sizeof(Buffer));
			if (N < 0) { if (errno == EINTR) continue; Ok = false; break; }
			if (N == 0) break;
			ssize_t Done = 0;
			while (Done < N)
			{
				const ssize_t W = write(Out, Buffer + Done, static_cast<size_t>(N - Done));
				if (W < 0) { if (errno == EINTR) continue; Ok = false; break; }
				Done += W;
			}
			if (!Ok) break;
		}
		if (fchmod(Out, St.st_mode & 07777) != 0) Ok = false;
		if (close(Out) != 0) Ok = false;
		close(In);
		if (!Ok) { unlink(Temp.c_str()); Temp.clear(); }
		return Ok;
	}

	bool FsCopy(const char16_t* Src, const char16_t* Dest, bool Replace)
	{
		const std::string S = ResolvePath(Src), D = ResolvePath(Dest);
		if (S.empty() || D.empty()) return false;
		struct stat St;
		if (!Replace && lstat(D.c_str(), &St) == 0) return false;
		std::string Temp;
		if (!CopyToTemp(S, D, Temp)) return false;
		if (!PlaceFile(Temp, D, Replace)) { unlink(Temp.c_str()); return false; }
		return true;
	}

	bool FsMove(const char16_t* Src, const char16_t* Dest, bool Replace)
	{
		const std::string S = ResolvePath(Src), D = ResolvePath(Dest);
		struct stat St;
		if (S.empty() || D.empty() || lstat(S.c_str(), &St) != 0) return false;
		if (S == D) return true;
		if (Replace)
		{
			if (rename(S.c_str(), D.c_str()) == 0) return true;
		}
		else
		{
			if (lstat(D.c_str(), &St) == 0) return false;
			if (link(S.c_str(), D.c_str()) == 0) { unlink(S.c_str()); return true; }
			if (errno == EEXIST) return false;
			if (errno != EXDEV && rename(S.c_str(), D.c_str()) == 0) return true;
		}
		if (errno != EXDEV) return false;
		// Another file system: copy beside Dest, put it in place, then drop the source.
		std::string Temp;
		if (!CopyToTemp(S, D, Temp)) return false;
		if (!PlaceFile(Temp, D, Replace)) { unlink(Temp.c_str()); return false; }
		unlink(S.c_str());
		return true;
	}

	bool FsSetCurrentDirectory(const char16_t* Path)
	{
		const std::string P = ResolvePath(Path);
		return !P.empty() && chdir(P.c_str()) == 0;
	}

	Text FsGetCurrentDirectory()
	{
		char Buffer[4096];
		if (!getcwd(Buffer, sizeof(Buffer))) return Text();
		return FromUtf8(Buffer);
	}

	std::vector<std::string> SplitCommandLine(const char16_t* CommandLine)
	{
		std::vector<std::string> Args;
		if (!CommandLine) return Args;
		Text Arg;
		bool InArg = false, Quoted = false;
		for (const char16_t* P = CommandLine;; ++P)
		{
			if (*P == 0 || (!Quoted && (*P == ' ' || *P == '\t')))
			{
				if (InArg) Args.push_back(ToUtf8(Arg.c_str()));
				Arg.clear();
				InArg = false;
				if (*P == 0) break;
				continue;
			}
			InArg = true;
			if (*P == '\\')
			{
				size_t Slashes = 0;
				while (P[Slashes] == '\\') ++Slashes;
				if (P[Slashes] == '"')
				{
					Arg.append(Slashes / 2, u'\\');
					if (Slashes % 2) Arg += u'"';
					else Quoted = !Quoted;
					P += Slashes;
				}
				else
				{
					Arg.append(Slashes, u'\\');
					P += Slashes - 1;
				}
				continue;
			}
			if (*P == '"') { Quoted = !Quoted; continue; }
			Arg += *P;
		}
		return Args;
	}

	int FsRunAndWait(const char16_t* CommandLine)
	{
		const std::vector<std::string> Args = SplitCommandLine(CommandLine);
		if (Args.empty()) return -1;
		std::vector<char*> Argv;
		for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
		Argv.push_back(nullptr);
		pid_t Pid = 0;
		if (posix_spawnp(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0) return -1;
		int Status = 0;
		while (waitpid(Pid, &Status, 0) < 0)
			if (errno != EINTR) return -1;
		if (WIFEXITED(Status)) return WEXITSTATUS(Status);
		if (WIFSIGNALED(Status)) return 128 + WTERMSIG(Status);
		return -1;
	}
}
