// The options file's text from outside: every read stays inside the text, and
// a key written into it reads back as written.
#include "SndOptionsText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const std::string Text(reinterpret_cast<const char*>(Data), Size);
	std::vector<std::string> Lines = SndSplitOptionLines(Text);
	std::string Value;
	SndFindOptionValue(Lines, "Options", "SUPERVISOR_ON_OFF", Value);
	SndFindOptionValue(Lines, "Sound Manager Options", "NB_AUDIBLE_VOICES", Value);
	SndSetOptionLine(Lines, "Renderer DS3D Options", "DS3D_CACHE_SIZE", "4096");
	std::string Joined;
	for (const std::string& L : Lines)
		Joined += L + "\r\n";
	if (!SndFindOptionValue(SndSplitOptionLines(Joined), "Renderer DS3D Options", "DS3D_CACHE_SIZE", Value) || Value != "4096")
		std::abort();
	return 0;
}
