#include "online/clFifo.h"

#include <cstring>

bool clFifo::Write(const void* Data, int32_t Length)
{
	if (Length < 0 || (!Data && Length) || Count > Maximum || Length > Maximum - Count)
		return false;
	const uint8_t* Bytes = static_cast<const uint8_t*>(Data);
	uint32_t Remaining = static_cast<uint32_t>(Length);
	while (Remaining > 0)
	{
		if (empty() || back()->WriteOffset == clMemoryElement::BlockSize)
			push_back(new clMemoryElement());
		clMemoryElement* Block = back();
		const uint32_t Room = clMemoryElement::BlockSize - Block->WriteOffset;
		const uint32_t Take = Remaining < Room ? Remaining : Room;
		std::memcpy(Block->Data + Block->WriteOffset, Bytes, Take);
		Block->WriteOffset += Take;
		Bytes += Take;
		Remaining -= Take;
	}
	Count += Length;
	return true;
}

bool clFifo::Read(int32_t Length, void* Out)
{
	if (Length < 0 || Count < Length)
		return false;
	uint8_t* Bytes = static_cast<uint8_t*>(Out);
	uint32_t Remaining = static_cast<uint32_t>(Length);
	while (Remaining > 0 && !empty())
	{
		clMemoryElement* Block = front();
		const uint32_t Available = Block->WriteOffset - Block->ReadOffset;
		const uint32_t Take = Remaining < Available ? Remaining : Available;
		if (Bytes)
		{
			std::memcpy(Bytes, Block->Data + Block->ReadOffset, Take);
			Bytes += Take;
		}
		Block->ReadOffset += Take;
		Remaining -= Take;
		if (Block->ReadOffset == Block->WriteOffset)
			PopFront();
	}
	Count -= Length;
	return true;
}

bool clFifo::Peek(int32_t Length, void* Out) const
{
	if (Length < 0)
		return false;
	uint8_t* Bytes = static_cast<uint8_t*>(Out);
	uint32_t Remaining = static_cast<uint32_t>(Length);
	for (const clMemoryElement* Block : *this)
	{
		if (Remaining == 0)
			break;
		const uint32_t Available = Block->WriteOffset - Block->ReadOffset;
		const uint32_t Take = Remaining < Available ? Remaining : Available;
		std::memcpy(Bytes, Block->Data + Block->ReadOffset, Take);
		Bytes += Take;
		Remaining -= Take;
	}
	return Remaining == 0;
}

void clFifo::Clear()
{
	clPointerList<clMemoryElement>::Clear();
	Count = 0;
}
