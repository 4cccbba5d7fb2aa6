/*
 * Turns the archive's integers and floats into little-endian bytes and back, whatever the host's
 * byte order. The reader keeps its first error, and after it reads give zeros or empty values, so
 * a caller may read several fields and check for failure once.
 */
#include "platform/physicskit/KitStream.h"

#include <cstring>

void KitByteWriter::U32(uint32_t V)
{
	for (int i = 0; i < 4; ++i) Bytes.push_back(uint8_t(V >> (8 * i)));
}

void KitByteWriter::U64(uint64_t V)
{
	for (int i = 0; i < 8; ++i) Bytes.push_back(uint8_t(V >> (8 * i)));
}

void KitByteWriter::F32(float V)
{
	uint32_t Bits;
	std::memcpy(&Bits, &V, 4);
	U32(Bits);
}

void KitByteWriter::String(const std::string& S)
{
	U32(uint32_t(S.size()));
	Raw(S.data(), S.size());
}

void KitByteWriter::Raw(const void* Data, size_t Size)
{
	const uint8_t* P = static_cast<const uint8_t*>(Data);
	Bytes.insert(Bytes.end(), P, P + Size);
}

bool KitByteReader::Take(void* Out, size_t Count)
{
	// Offset stays at or below Size, so this subtraction cannot wrap, while Offset + Count could.
	if (Failed() || Count > Size - Offset)
	{
		if (!Failed()) Fail("the archive ends early");
		std::memset(Out, 0, Count);
		return false;
	}
	std::memcpy(Out, Data + Offset, Count);
	Offset += Count;
	return true;
}

uint8_t KitByteReader::U8()
{
	uint8_t V;
	Take(&V, 1);
	return V;
}

uint32_t KitByteReader::U32()
{
	uint8_t B[4];
	Take(B, 4);
	return uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24;
}

uint64_t KitByteReader::U64()
{
	// The low word needs its own statement, as the operands of | may be evaluated in either order.
	const uint64_t Low = U32();
	return Low | uint64_t(U32()) << 32;
}

float KitByteReader::F32()
{
	const uint32_t Bits = U32();
	float V;
	std::memcpy(&V, &Bits, 4);
	return V;
}

std::string KitByteReader::String(size_t MaxLength)
{
	const uint32_t Length = U32();
	if (Failed()) return {};
	if (Length > MaxLength || Length > Remaining())
	{
		Fail("a name is longer than allowed or than the archive");
		return {};
	}
	std::string S(reinterpret_cast<const char*>(Data + Offset), Length);
	Offset += Length;
	return S;
}

uint32_t KitByteReader::Count(size_t MinElementSize)
{
	const uint32_t N = U32();
	if (Failed()) return 0;
	if (MinElementSize == 0) MinElementSize = 1;
	// Dividing avoids overflow in N * MinElementSize: with 40 bytes left and elements of 12, a
	// count of 3 passes and 4 fails.
	if (N > Remaining() / MinElementSize)
	{
		Fail("a count is larger than the archive can hold");
		return 0;
	}
	return N;
}

void KitByteReader::Fail(const std::string& Why)
{
	if (Error.empty()) Error = Why;
}
