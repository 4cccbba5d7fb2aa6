// Fuzz entry: a downloaded service configuration text goes through the
// parser, the lookups and the canonical writer, whose output must parse back
// to the same text.
#include "online/clConfigFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	clConfigFile Config;
	Config.LoadFromBytes(reinterpret_cast<const char*>(Data), Size);
	char Address[KVCONFIG_ADDRESS_SIZE];
	Config.GetString("Servers", "RouterIP0", "", Address, sizeof(Address));
	Config.GetInt("Servers", "RouterPort0", 0);
	const ExtAlloc::string Text = Config.ToText();
	clConfigFile Again;
	Again.LoadFromBytes(Text.data(), Text.size());
	if (Again.ToText() != Text)
		std::abort();
	return 0;
}
