// Fuzz entry for the partner's voice datagrams. The input is records of
// [length u16][bytes]; each is read as a voice frame and, when whole, handed
// to one sender's ordering, which is drained after every record. What
// leaves the ordering must run in sequence without a gap.
#include "platform/dplay/VoiceFrame.h"
#include "platform/dplay/VoiceJitterBuffer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace plat::voice;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	JitterBuffer Order(7, 3);
	bool Played = false;
	uint32_t Expected = 0;
	static Frame In;
	static Frame Out;
	for (size_t At = 0; At + 2 <= size;)
	{
		uint16_t Length = 0;
		std::memcpy(&Length, data + At, 2);
		At += 2;
		const size_t Take = Length < size - At ? Length : size - At;
		if (ReadFrame(data + At, Take, In) == FrameError::None)
		{
			if (In.Length > MaxPayload) __builtin_trap();
			Order.Push(In);
		}
		At += Take;
		bool Lost = false;
		while (Order.Pop(Out, Lost))
		{
			if (Played && Out.Sequence != Expected) __builtin_trap();
			if (Order.Waiting() > JitterBuffer::Capacity) __builtin_trap();
			Played = true;
			Expected = Out.Sequence + 1;
		}
	}
	return 0;
}
