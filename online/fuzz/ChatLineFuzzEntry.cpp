// The chat line reader on lines of any shape, and the builder on what it read:
// no read past the line, and no built line carries a break before its end.
#include "online/clChatLine.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	clChatLine Line;
	if (!clChatLine_Parse(reinterpret_cast<const char*>(Data), Size, Line))
		return 0;
	const char* Params[KVCHAT_MAX_PARAMS];
	for (uint32_t I = 0; I < Line.Count; ++I)
		Params[I] = Line.Params[I].c_str();
	ExtAlloc::string Built;
	if (clChatLine_Build(Line.Command.c_str(), Params, Line.Count, Built))
	{
		if (Built.size() < 2 || Built.size() > KVCHAT_MAX_LINE + 2)
			std::abort();
		for (size_t I = 0; I + 2 < Built.size(); ++I)
			if (Built[I] == '\r' || Built[I] == '\n' || Built[I] == 0)
				std::abort();
	}
	return 0;
}
