/*
 * Converts between UTF-16 and UTF-8 and builds paths and command lines on top of that. Both
 * directions stop at the first zero, turn null into empty text, and replace malformed input with
 * U+FFFD instead of failing.
 */
#include "platform/win32/Win32Layer.h"

namespace plat
{
	std::string ToUtf8(const char16_t* S)
	{
		std::string Out;
		if (!S) return Out;
		for (; *S; ++S)
		{
			uint32_t C = *S;
			// Reading S[1] stays inside the string: at the last character it is the terminator,
			// which is no low half.
			if (C >= 0xD800 && C <= 0xDBFF && S[1] >= 0xDC00 && S[1] <= 0xDFFF)
			{
				// D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
				C = 0x10000 + ((C - 0xD800) << 10) + (S[1] - 0xDC00);
				++S;
			}
			else if (C >= 0xD800 && C <= 0xDFFF)
				C = 0xFFFD;
			if (C < 0x80) Out += static_cast<char>(C);
			else if (C < 0x800) { Out += static_cast<char>(0xC0 | (C >> 6)); Out += static_cast<char>(0x80 | (C & 63)); }
			else if (C < 0x10000) { Out += static_cast<char>(0xE0 | (C >> 12)); Out += static_cast<char>(0x80 | ((C >> 6) & 63)); Out += static_cast<char>(0x80 | (C & 63)); }
			else { Out += static_cast<char>(0xF0 | (C >> 18)); Out += static_cast<char>(0x80 | ((C >> 12) & 63)); Out += static_cast<char>(0x80 | ((C >> 6) & 63)); Out += static_cast<char>(0x80 | (C & 63)); }
		}
		return Out;
	}

	std::string HostPath(const char16_t* Path)
	{
		std::string P = ToUtf8(Path);
		// Bytes of multi-byte characters are all 0x80 or above, so replacing after the conversion
		// cannot damage one.
		for (char& C : P)
			if (C == '\\') C = '/';
		return P;
	}

	Text CommandLineFromArgs(int Argc, const char* const* Argv)
	{
		Text CmdLine;
		for (int i = 0; i < Argc; ++i)
		{
			if (i) CmdLine += u" ";
			const Text Arg = FromUtf8(Argv[i]);
			// Only a space or tab brings quotes: the arguments a and "b c" become a "b c".
			const bool Quote = Arg.find(u' ') != Text::npos || Arg.find(u'\t') != Text::npos;
			if (Quote) CmdLine += u"\"";
			CmdLine += Arg;
			if (Quote) CmdLine += u"\"";
		}
		return CmdLine;
	}

	Text FromUtf8(const char* S)
	{
		Text Out;
		if (!S) return Out;
		const unsigned char* P = reinterpret_cast<const unsigned char*>(S);
		while (*P)
		{
			uint32_t C = *P;
			int More = 0;
			if (C < 0x80) More = 0;
			else if ((C & 0xE0) == 0xC0) { C &= 0x1F; More = 1; }
			else if ((C & 0xF0) == 0xE0) { C &= 0x0F; More = 2; }
			else if ((C & 0xF8) == 0xF0) { C &= 0x07; More = 3; }
			else { Out += u'\uFFFD'; ++P; continue; }
			++P;
			bool Bad = false;
			for (int i = 0; i < More; ++i)
			{
				// The terminator fails this test too, so a cut-off sequence never reads past the
				// end. The offending byte is not consumed: E2 41 gives U+FFFD and then A.
				if ((*P & 0xC0) != 0x80) { Bad = true; break; }
				C = (C << 6) | (*P & 63);
				++P;
			}
			// A character written longer than it needs (a zero as C0 80, say) or a
			// lone surrogate half is no UTF-8: it would slip past checks of the text.
			static const uint32_t Least[] = { 0, 0x80, 0x800, 0x10000 };
			if (Bad || C > 0x10FFFF || C < Least[More] || (C >= 0xD800 && C <= 0xDFFF)) { Out += u'\uFFFD'; continue; }
			if (C >= 0x10000)
			{
				// The reverse of the pairing in ToUtf8: 0x1F600 leaves 0xF600, which splits into
				// D83D and DE00.
				C -= 0x10000;
				Out += static_cast<char16_t>(0xD800 + (C >> 10));
				Out += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
			}
			else
				Out += static_cast<char16_t>(C);
		}
		return Out;
	}
}
