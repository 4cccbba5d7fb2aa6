/*
 * Reads list items as typed fields. The narrower number readers go through Number, where a lenient
 * reader turns an absent field into a successful 0; Text and Data do the same with their empty
 * values.
 */
#include "LobbyFields.h"

#include "ServiceBody.h"

#include <cstring>

void FLobbyBlock::Assign(const clDataBin& Block)
{
	Length = Block.GetSize();
	Bytes.assign(static_cast<size_t>(Length) + 1, 0);
	if (Length)
		std::memcpy(Bytes.data(), Block.data(), Length);
}

bool FLobbyFields::Number(uint32_t Index, int32_t& Out) const
{
	// A null list counts as missing too, so a lenient reader without a list succeeds with 0.
	if (Missing(Index))
	{
		Out = 0;
		return true;
	}
	return List && List->GetInt(Out, Base + Index);
}

bool FLobbyFields::Unsigned(uint32_t Index, uint32_t& Out) const
{
	int32_t Value = 0;
	if (!Number(Index, Value))
		return false;
	Out = static_cast<uint32_t>(Value);
	return true;
}

bool FLobbyFields::Short(uint32_t Index, int16_t& Out) const
{
	int32_t Value = 0;
	if (!Number(Index, Value))
		return false;
	// Keeps the low 16 bits without a range check: 65535 reads as -1.
	Out = static_cast<int16_t>(static_cast<uint16_t>(Value));
	return true;
}

bool FLobbyFields::Short(uint32_t Index, uint16_t& Out) const
{
	int32_t Value = 0;
	if (!Number(Index, Value))
		return false;
	Out = static_cast<uint16_t>(Value);
	return true;
}

bool FLobbyFields::Byte(uint32_t Index, uint8_t& Out) const
{
	int32_t Value = 0;
	if (!Number(Index, Value))
		return false;
	Out = static_cast<uint8_t>(Value);
	return true;
}

bool FLobbyFields::Text(uint32_t Index, char* Out, uint32_t Size) const
{
	if (Missing(Index))
	{
		Out[0] = 0;
		return true;
	}
	return List && KVReadTextBounded(*List, Base + Index, Out, Size);
}

bool FLobbyFields::Data(uint32_t Index, FLobbyBlock& Out) const
{
	if (Missing(Index))
	{
		Out.Bytes.assign(1, 0);
		Out.Length = 0;
		return true;
	}
	const clDataBin* Block = nullptr;
	if (!List || !List->GetBinaryPtr(Block, Base + Index))
		return false;
	Out.Assign(*Block);
	return true;
}

// Gives null for an absent item even when the reader is lenient; a FLobbyFields built on that null
// answers IsValid with false.
const clDataList* FLobbyFields::SubList(uint32_t Index) const
{
	const clDataList* Out = nullptr;
	return List && List->GetList(Out, Base + Index) ? Out : nullptr;
}
