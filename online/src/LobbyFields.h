// Reading the fields of lobby bodies: every text against its limit (a longer
// one makes the field unreadable), numbers of the widths the bodies use, and
// data blocks copied one byte longer so that they end in 0.
#pragma once

#include "online/ExtAlloc.h"
#include "online/clDataList.h"

#include <cstdint>

// A copied data block as the slots receive it.
struct FLobbyBlock
{
	ExtAlloc::vector<uint8_t> Bytes;
	uint32_t Length = 0;

	void Assign(const clDataBin& Block);
	// The copy (an empty block is one byte holding 0).
	const uint8_t* Copy() const { return Bytes.empty() ? nullptr : Bytes.data(); }
	// No data at all for an empty block.
	const uint8_t* CopyOrNone() const { return Length ? Bytes.data() : nullptr; }
};

// The fields of a list from a first index on. A missing field reads as its
// empty value when the reader is lenient (a failure reply carries its
// fields only as far as the server sends them); a field of the wrong kind
// or over its limit never reads.
class FLobbyFields
{
public:
	FLobbyFields(const clDataList* InList, uint32_t InBase = 0, bool InLenient = false)
		: List(InList), Base(InBase), Lenient(InLenient)
	{
	}

	bool IsValid() const { return List != nullptr; }
	bool Has(uint32_t Index) const { return List && List->GetItem(Base + Index) != nullptr; }
	bool Number(uint32_t Index, int32_t& Out) const;
	bool Unsigned(uint32_t Index, uint32_t& Out) const;
	bool Short(uint32_t Index, int16_t& Out) const;
	bool Short(uint32_t Index, uint16_t& Out) const;
	bool Byte(uint32_t Index, uint8_t& Out) const;
	// At most Size - 1 characters.
	bool Text(uint32_t Index, char* Out, uint32_t Size) const;
	template <uint32_t N>
	bool Text(uint32_t Index, char (&Out)[N]) const { return Text(Index, Out, N); }
	bool Data(uint32_t Index, FLobbyBlock& Out) const;
	const clDataList* SubList(uint32_t Index) const;

private:
	bool Missing(uint32_t Index) const { return Lenient && !Has(Index); }

	const clDataList* List;
	uint32_t Base;
	bool Lenient;
};
