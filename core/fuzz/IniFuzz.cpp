// Fuzz entry over the ini parser: each input is an ini file's bytes (8-bit,
// as the file reader widens them). Whatever parses must write back as a text
// that parses to the same sections and lines, or a flush would change the
// user's settings.
#include "core/System/ConfigCache.h"
#include "core/Base/Strings.h"
#include "core/Base/CharFunctions.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size > (1u << 16)) return 0;
	FString Text;
	TArray<TCHAR>& Chars = Text.GetCharArray();
	Chars.Add(static_cast<INT>(Size) + 1);
	for (size_t i = 0; i < Size; ++i) Chars(static_cast<INT>(i)) = static_cast<TCHAR>(Data[i]);
	Chars(static_cast<INT>(Size)) = 0;

	FConfigFile First;
	First.ParseText(*Text);
	const FString Written = First.BuildText();
	FConfigFile Second;
	Second.ParseText(*Written);
	if (appStrcmp(*Second.BuildText(), *Written) != 0) std::abort();
	return 0;
}
