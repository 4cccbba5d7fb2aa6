// Byte FIFO in 2048-byte blocks that are freed as soon as they are read.
#pragma once

#include "online/clPointerList.h"

#include <cstdint>

struct clMemoryElement : public virtual ExtAlloc::OverrideAllocOperators
{
	enum : uint32_t { BlockSize = 2048 };
	uint8_t Data[BlockSize];
	uint32_t ReadOffset = 0;
	uint32_t WriteOffset = 0;
};

class clFifo : public clPointerList<clMemoryElement>
{
public:
	// Refused when the bytes would take the count past the maximum.
	bool Write(const void* Data, int32_t Length);
	// Fails when fewer than Length bytes are queued.
	bool Read(int32_t Length, void* Out);
	// Copies up to Length bytes without removing them; true when all were there.
	bool Peek(int32_t Length, void* Out) const;
	void Clear() override;

	int32_t Count = 0;
	int32_t Maximum = 2147483647;
};
