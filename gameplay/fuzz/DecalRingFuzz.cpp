// Fuzz entry of the decal ring: the bytes are a program of pushes onto lists
// with made-up heads, look-ups of made-up handles and walks at made-up times.
// Every record the ring answers must lie wholly inside it, at a record's start.
#include "gameplay/Rules/TesseraLevelDecals.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
	DWORD Word(const uint8_t* Data, size_t Size, size_t& At)
	{
		DWORD V = 0;
		for (int i = 0; i < 4; ++i) V |= static_cast<DWORD>(At < Size ? Data[At++] : 0) << (8 * i);
		return V;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static FDecalRing Ring;
	Ring.Reset();
	DWORD Last = DECAL_None;
	size_t At = 0;
	while (At < Size)
	{
		const uint8_t Op = Data[At++];
		const DWORD Value = Word(Data, Size, At);
		const DOUBLE Now = static_cast<DOUBLE>(Op >> 3);
		switch (Op & 3)
		{
		case 0:
			Last = Ring.Push(Value, static_cast<BYTE>(Op), static_cast<BYTE>(Op % 3), FMatrix(), Now);
			break;
		case 1:
			// Many pushes at once, to wrap the ring and its generations.
			for (DWORD i = 0; i < (Value & 0x3FF); ++i) Last = Ring.Push(Last, 0, 0, FMatrix(), Now);
			break;
		case 2:
		{
			const FDecalRecord* R = Ring.Find(Value);
			if (R && (Value & 0xFFFFu) % FDecalRing::RecordBytes != 0) std::abort();
			// Read the whole record: the sanitizer tells a record outside the ring.
			if (R)
			{
				FDecalRecord Copy;
				std::memcpy(&Copy, R, sizeof(Copy));
				if (Copy.FadeStartTime > Copy.EndTime) std::abort();
			}
			break;
		}
		default:
			if (Ring.CountShowing(Value, Now) > static_cast<INT>(FDecalRing::Bytes / FDecalRing::RecordBytes)) std::abort();
			break;
		}
	}
	return 0;
}
