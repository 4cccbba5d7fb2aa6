/*
 * Moves texts, 32-bit numbers and wiped bytes between message bodies and plain buffers. The
 * readers report a missing or mistyped item by returning false and leave the output untouched
 * then, so callers must check the result before using it.
 */
#include "ServiceBody.h"

#include "online/clDataList.h"

#include <algorithm>
#include <cstring>

bool KVReadTextCut(const clDataList& List, uint32_t Index, char* Out, uint32_t Size)
{
	clDataStr* Text = nullptr;
	if (!Out || Size == 0 || !List.GetStringItem(Text, Index))
		return false;
	// One byte is kept for the terminator: a size of 8 takes 7 characters.
	const size_t Length = std::min<size_t>(Text->size(), Size - 1);
	std::memcpy(Out, Text->data(), Length);
	Out[Length] = 0;
	return true;
}

bool KVReadTextBounded(const clDataList& List, uint32_t Index, char* Out, uint32_t Size)
{
	clDataStr* Text = nullptr;
	// With a size of 8, a text of 7 fits and one of 8 is refused.
	if (!Out || Size == 0 || !List.GetStringItem(Text, Index) || Text->size() >= Size)
		return false;
	std::memcpy(Out, Text->data(), Text->size());
	Out[Text->size()] = 0;
	return true;
}

bool KVReadLE32(const clDataList& List, uint32_t Index, uint32_t& Out)
{
	uint8_t Bytes[4];
	if (!List.GetBinary(Bytes, 4, Index))
		return false;
	// The bytes 78 56 34 12 give 0x12345678, whatever the machine's byte order.
	Out = static_cast<uint32_t>(Bytes[0]) | (static_cast<uint32_t>(Bytes[1]) << 8) |
	      (static_cast<uint32_t>(Bytes[2]) << 16) | (static_cast<uint32_t>(Bytes[3]) << 24);
	return true;
}

void KVAddLE32(clDataList& List, uint32_t Value)
{
	const uint8_t Bytes[4] = {static_cast<uint8_t>(Value), static_cast<uint8_t>(Value >> 8),
	                          static_cast<uint8_t>(Value >> 16), static_cast<uint8_t>(Value >> 24)};
	List.AddBinary(Bytes, 4);
}

void KVWipeBytes(void* Data, size_t Size)
{
	// Writes through a volatile pointer count as observable, so they stay even if the memory is
	// freed next.
	volatile uint8_t* Bytes = static_cast<uint8_t*>(Data);
	for (size_t I = 0; I < Size; ++I)
		Bytes[I] = 0;
}

void KVWipeBody(clDataList& List)
{
	// Items keep their place and size; kinds other than text, block and list are not changed.
	for (clData* Item : List)
	{
		if (!Item)
			continue;
		switch (Item->GetKind())
		{
		case KVDATA_STR:
		{
			auto* Text = static_cast<clDataStr*>(Item);
			KVWipeBytes(Text->data(), Text->size());
			break;
		}
		case KVDATA_BIN:
		{
			auto* Block = static_cast<clDataBin*>(Item);
			KVWipeBytes(Block->data(), Block->size());
			break;
		}
		case KVDATA_LIST:
			KVWipeBody(*static_cast<clDataList*>(Item));
			break;
		default:
			break;
		}
	}
}

void KVCopyTextCut(char* Out, uint32_t Size, const char* Text)
{
	if (!Out || Size == 0)
		return;
	const char* From = Text ? Text : "";
	const size_t Length = strnlen(From, Size - 1);
	std::memcpy(Out, From, Length);
	Out[Length] = 0;
}
