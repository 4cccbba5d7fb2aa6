// Fuzz entry over the reader of another instance's hand-over: the first byte
// says whether the sender closed the packet, the rest are the bytes it sent.
// A packet that is taken is whole, within the limit, and hands over a
// non-empty text without a zero character.
#include "platform/win32/Win32Layer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size == 0) return 0;
	const bool Whole = (Data[0] & 1) != 0;
	const char* Bytes = reinterpret_cast<const char*>(Data + 1);
	const size_t Count = Size - 1;
	plat::Text Out;
	if (!plat::InstanceChannel::ReadPacket(Bytes, Count, Whole, Out)) return 0;
	if (!Whole || Count == 0 || Count > static_cast<size_t>(plat::InstanceChannel::MaxBytes)) std::abort();
	// UTF-8 never decodes to more characters than it has bytes.
	if (Out.empty() || Out.size() > Count) std::abort();
	for (char16_t C : Out)
		if (C == 0) std::abort();
	return 0;
}
