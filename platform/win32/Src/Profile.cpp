/*
 * Looks up values in INI-style settings files. Every lookup loads the whole file, decodes it to
 * UTF-16 and scans it line by line until the first matching key, so nothing is cached and changes
 * on disk are seen by the next call. The integer lookup is built on the string lookup.
 */
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace plat
{
	namespace
	{
		// Folds ASCII letters only; other letters must match exactly.
		char16_t Upper(char16_t C) { return (C >= 'a' && C <= 'z') ? static_cast<char16_t>(C - 32) : C; }

		bool SameNoCase(const Text& A, const char16_t* B)
		{
			size_t i = 0;
			for (; i < A.size() && B[i]; ++i)
				if (Upper(A[i]) != Upper(B[i])) return false;
			return i == A.size() && !B[i];
		}

		// A carriage return is dropped only at the end, where splitting a CRLF file at line feeds
		// leaves it.
		Text Trim(const Text& S)
		{
			size_t B = 0, E = S.size();
			while (B < E && (S[B] == ' ' || S[B] == '\t')) ++B;
			while (E > B && (S[E - 1] == ' ' || S[E - 1] == '\t' || S[E - 1] == '\r')) --E;
			return S.substr(B, E - B);
		}

		// Reads a settings file as Latin-1, or as UTF-16 when it starts with a byte-order mark.
		bool LoadText(const char16_t* File, Text& Out)
		{
			FsFile* F = FsOpen(File, FS_Read);
			if (!F) return false;
			std::vector<unsigned char> Bytes;
			const int64_t Size = FsSize(F);
			// An empty file, or one of 64 MiB or more, yields no text but still counts as loaded,
			// so lookups fall back to the default.
			if (Size > 0 && Size < (int64_t(64) << 20))
			{
				Bytes.resize(static_cast<size_t>(Size));
				const int64_t Got = FsRead(F, Bytes.data(), Bytes.size());
				Bytes.resize(Got > 0 ? static_cast<size_t>(Got) : 0);
			}
			FsClose(F);
			// Low byte first: FF FE 41 00 gives 0x41 | (0x00 << 8), the letter A. An odd byte
			// count is read as Latin-1 despite the mark.
			if (Bytes.size() >= 2 && Bytes.size() % 2 == 0 && Bytes[0] == 0xFF && Bytes[1] == 0xFE)
				for (size_t i = 2; i + 1 < Bytes.size(); i += 2) Out += static_cast<char16_t>(Bytes[i] | (Bytes[i + 1] << 8));
			else if (Bytes.size() >= 2 && Bytes.size() % 2 == 0 && Bytes[0] == 0xFE && Bytes[1] == 0xFF)
				for (size_t i = 2; i + 1 < Bytes.size(); i += 2) Out += static_cast<char16_t>((Bytes[i] << 8) | Bytes[i + 1]);
			else
				for (unsigned char B : Bytes) Out += static_cast<char16_t>(B);
			return true;
		}
	}

	Text GetProfileString(const char16_t* Section, const char16_t* Key, const char16_t* Default, const char16_t* File)
	{
		Text Contents;
		const Text Fallback = Default ? Default : u"";
		if (!LoadText(File, Contents)) return Fallback;
		bool InSection = false;
		size_t Pos = 0;
		// The last line sets Pos to one past the size, which ends the loop even without a final
		// line feed.
		while (Pos <= Contents.size())
		{
			size_t End = Contents.find(u'\n', Pos);
			if (End == Text::npos) End = Contents.size();
			const Text Line = Trim(Contents.substr(Pos, End - Pos));
			Pos = End + 1;
			if (Line.empty() || Line[0] == ';') continue;
			if (Line[0] == '[')
			{
				const size_t Close = Line.find(u']');
				// For "[Net]" Close is 4, so three characters from index 1 give "Net". A header
				// without a closing bracket belongs to no section. A section that appears again
				// later is searched too.
				InSection = Close != Text::npos && SameNoCase(Line.substr(1, Close - 1), Section);
				continue;
			}
			if (!InSection) continue;
			// Only the first equals sign splits the line, so a value may contain more of them.
			const size_t Eq = Line.find(u'=');
			if (Eq == Text::npos) continue;
			if (!SameNoCase(Trim(Line.substr(0, Eq)), Key)) continue;
			Text Value = Trim(Line.substr(Eq + 1));
			// One pair of quotes is removed after trimming, which lets a value keep outer blanks.
			if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"') Value = Value.substr(1, Value.size() - 2);
			return Value;
		}
		return Fallback;
	}

	// A missing, empty or non-numeric value gives Default. Text after the digits is ignored, so
	// "12abc" is 12.
	int GetProfileInt(const char16_t* Section, const char16_t* Key, int Default, const char16_t* File)
	{
		const Text Value = GetProfileString(Section, Key, u"", File);
		if (Value.empty()) return Default;
		long long N = 0;
		size_t i = 0;
		bool Neg = false;
		if (i < Value.size() && (Value[i] == '-' || Value[i] == '+')) { Neg = Value[i] == '-'; ++i; }
		if (i >= Value.size() || Value[i] < '0' || Value[i] > '9') return Default;
		// Digits stop being added once N reaches the int limit, so N cannot overflow: 3000000000
		// is read in full and then cut to 2147483647. The lowest result is -2147483647.
		for (; i < Value.size() && Value[i] >= '0' && Value[i] <= '9'; ++i)
			if (N < 0x7fffffffll) N = N * 10 + (Value[i] - '0');
		if (N > 0x7fffffffll) N = 0x7fffffffll;
		return static_cast<int>(Neg ? -N : N);
	}
}
