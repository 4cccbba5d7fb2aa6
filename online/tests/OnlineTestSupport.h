// The online tests' shared helpers that need no service: hexadecimal text of
// bytes and the bounded wait for a condition that another thread makes true.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace OnlineTest
{
// Lower-case hexadecimal text of bytes, for comparing with published vectors.
inline std::string ToHex(const uint8_t* Bytes, size_t Length)
{
	static const char Hex[] = "0123456789abcdef";
	std::string Out;
	for (size_t I = 0; I < Length; ++I)
	{
		Out += Hex[Bytes[I] >> 4];
		Out += Hex[Bytes[I] & 15];
	}
	return Out;
}

// Polls a condition; the bound (twenty seconds) only ends a broken test, even
// on a loaded machine.
inline bool Eventually(const std::function<bool()>& Condition)
{
	for (int I = 0; I < 20000; ++I)
	{
		if (Condition())
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return false;
}
} // namespace OnlineTest
