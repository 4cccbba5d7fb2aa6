/*
 * Widens 8-bit paths byte by byte and resolves them: byte 0xE9 becomes 0x00E9, and a null path
 * becomes an empty one.
 */
#include "SndPaths.h"

#include "platform/win32/Win32FileSystem.h"

std::u16string SND_fn_szWidePathSnd(const char* Path)
{
	std::u16string Out;
	for (const unsigned char* P = reinterpret_cast<const unsigned char*>(Path); P && *P; ++P)
		Out.push_back(static_cast<char16_t>(*P));
	return Out;
}

std::string SND_fn_szHostPathSnd(const char* Path) { return plat::ResolvePath(SND_fn_szWidePathSnd(Path).c_str()); }
