// Path look-up without regard to letter case, wildcard listings and file queries.
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Layer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plat
{
	static char16_t FoldChar(char16_t C)
	{
		if (C >= 'a' && C <= 'z') return static_cast<char16_t>(C - 32);
		// Latin-1 small letters (not the division sign, not y-diaeresis).
		if (C >= 224 && C <= 254 && C != 247) return static_cast<char16_t>(C - 32);
		return C;
	}

	int CompareNoCase(const char16_t* A, const char16_t* B)
	{
		for (;; ++A, ++B)
		{
			const char16_t X = FoldChar(*A), Y = FoldChar(*B);
			if (X != Y) return X < Y ? -1 : 1;
			if (!X) return 0;
		}
	}

	static bool MatchFrom(const char16_t* P, const char16_t* N)
	{
		// Iterative match with one backtrack point per star: linear in practice, never exponential.
		const char16_t* StarP = nullptr;
		const char16_t* StarN = nullptr;
		while (*N)
		{
			if (*P == '*') { StarP = ++P; StarN = N; continue; }
			if (*P && (*P == '?' || FoldChar(*P) == FoldChar(*N))) { ++P; ++N; continue; }
			if (!StarP) return false;
			P = StarP;
			N = ++StarN;
		}
		while (*P == '*') ++P;
		return *P == 0;
	}

	bool WildcardMatch(const char16_t* Pattern, const char16_t* Name)
	{
		if (!Pattern || !Name) return false;
		// Windows treats "*.*" as every name, with or without a dot.
		if (CompareNoCase(Pattern, u"*.*") == 0) return true;
		return MatchFrom(Pattern, Name);
	}

	static bool Exists(const std::string& P)
	{
		struct stat St;
		return lstat(P.c_str(), &St) == 0;
	}

	// The entry of Folder whose name equals Want apart from letter case; empty when none.
	static std::string FindNoCase(const std::string& Folder, const std::string& Want)
	{
		DIR* D = opendir(Folder.empty() ? "." : Folder.c_str());
		if (!D) return std::string();
		const Text WantW = FromUtf8(Want.c_str());
		std::string Best;
		while (dirent* E = readdir(D))
		{
			// Letters and their folded forms take the same bytes in UTF-8, so
			// only names of Want's length are read as text: a folder of
			// thousands of entries is passed over at a compare each.
			if (std::strlen(E->d_name) != Want.size()) continue;
			const std::string Name = E->d_name;
			if (Name == "." || Name == "..") continue;
			if (CompareNoCase(FromUtf8(Name.c_str()).c_str(), WantW.c_str()) == 0 && (Best.empty() || Name < Best))
				Best = Name;
		}
		closedir(D);
		return Best;
	}

	std::string ResolvePath(const char16_t* Path)
	{
		const std::string P = HostPath(Path ? Path : u"");
		if (P.empty()) return P;
		std::string Out = P[0] == '/' ? "/" : "";
		bool Missing = false;
		size_t Pos = 0;
		while (Pos < P.size())
		{
			size_t End = P.find('/', Pos);
			if (End == std::string::npos) End = P.size();
			std::string Part = P.substr(Pos, End - Pos);
			Pos = End + 1;
			if (Part.empty()) continue;
			const std::string Parent = Out;
			const std::string Prefix = Out.empty() ? std::string() : (Out.back() == '/' ? Out : Out + "/");
			if (!Missing && Part != "." && Part != ".." && !Exists(Prefix + Part))
			{
				const std::string Found = FindNoCase(Parent, Part);
				if (!Found.empty()) Part = Found;
				else Missing = true;
			}
			Out = Prefix + Part;
		}
		if (P.back() == '/' && !Out.empty() && Out.back() != '/') Out += '/';
		return Out;
	}

	static int64_t ToFileTime(const struct timespec& T)
	{
		// Seconds between 1601-01-01 and 1970-01-01.
		const int64_t Epoch = 11644473600LL;
		return (static_cast<int64_t>(T.tv_sec) + Epoch) * 10000000LL + T.tv_nsec / 100;
	}

	bool FsFileExists(const char16_t* Path)
	{
		const std::string P = ResolvePath(Path);
		struct stat St;
		return !P.empty() && stat(P.c_str(), &St) == 0 && S_ISREG(St.st_mode);
	}

	bool FsDirectoryExists(const char16_t* Path)
	{
		const std::string P = ResolvePath(Path);
		struct stat St;
		return !P.empty() && stat(P.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
	}

	FsInfo FsStat(const char16_t* Path)
	{
		FsInfo Info;
		const std::string P = ResolvePath(Path);
		struct stat St;
		if (P.empty() || lstat(P.c_str(), &St) != 0) return Info;
		Info.IsSymlink = S_ISLNK(St.st_mode);
		if (Info.IsSymlink && stat(P.c_str(), &St) != 0)
		{
			// A dangling link exists as a name only.
			Info.Exists = true;
			return Info;
		}
		Info.Exists = true;
		Info.IsDirectory = S_ISDIR(St.st_mode);
		Info.IsReadOnly = (St.st_mode & S_IWUSR) == 0;
		Info.Size = static_cast<int64_t>(St.st_size);
		Info.WriteTime = ToFileTime(St.st_mtim);
		Info.AccessTime = ToFileTime(St.st_atim);
		return Info;
	}

	bool FsFileTimeToLocal(int64_t FileTime, FsLocalTime& Out)
	{
		if (FileTime < 0) return false;
		const time_t Secs = static_cast<time_t>(FileTime / 10000000LL - 11644473600LL);
		struct tm Tm;
		if (!localtime_r(&Secs, &Tm)) return false;
		Out = { Tm.tm_year + 1900, Tm.tm_mon + 1, Tm.tm_mday, Tm.tm_hour, Tm.tm_min, Tm.tm_sec };
		return true;
	}

	bool FsFreeSpace(const char16_t* Path, uint64_t& Bytes)
	{
		struct statvfs S;
		const std::string P = ResolvePath(Path);
		if (statvfs(P.empty() ? "." : P.c_str(), &S) != 0) return false;
		Bytes = static_cast<uint64_t>(S.f_bavail) * static_cast<uint64_t>(S.f_frsize);
		return true;
	}

	bool FsList(const char16_t* Wildcard, bool Files, bool Directories, std::vector<Text>& Out)
	{
		Out.clear();
		if (!Wildcard) return false;
		const Text W = Wildcard;
		const size_t Cut = W.find_last_of(u"\\/");
		const Text FolderPart = Cut == Text::npos ? Text() : W.substr(0, Cut + 1);
		const Text Pattern = Cut == Text::npos ? W : W.substr(Cut + 1);
		std::string Folder = FolderPart.empty() ? std::string(".") : ResolvePath(FolderPart.c_str());
		DIR* D = opendir(Folder.c_str());
		if (!D) return false;
		if (Folder.back() != '/') Folder += '/';
		while (dirent* E = readdir(D))
		{
			const std::string Name = E->d_name;
			if (Name == "." || Name == "..") continue;
			const Text WideName = FromUtf8(Name.c_str());
			if (!WildcardMatch(Pattern.c_str(), WideName.c_str())) continue;
			struct stat St;
			if (lstat((Folder + Name).c_str(), &St) != 0) continue;
			const bool IsDir = S_ISDIR(St.st_mode);
			if ((IsDir && Directories) || (!IsDir && Files))
				Out.push_back(WideName);
		}
		closedir(D);
		std::sort(Out.begin(), Out.end(), [](const Text& A, const Text& B)
		{
			const int C = CompareNoCase(A.c_str(), B.c_str());
			return C != 0 ? C < 0 : A < B;
		});
		return true;
	}
}
