#include "online/CKVXor.h"

#include <cstring>

namespace
{
void XorStep(uint8_t* Buffer, uint32_t Length)
{
	for (uint32_t I = 0; I < Length; ++I)
		Buffer[I] ^= static_cast<uint8_t>(I - CKVXor::XorOffset);
}

// Row-major cell index of each of the first Length cells of the diagonal walk.
bool DiagonalWalk(uint32_t Side, uint32_t Length, uint32_t* Cells)
{
	uint32_t Row = 0, Column = 0;
	for (uint32_t I = 0; I < Length; ++I)
	{
		Cells[I] = Row * Side + Column;
		if (Column + 1 == Side)
		{
			Column = Row + 1;
			Row = Side - 1;
		}
		else if (Row == 0)
		{
			Row = Column + 1;
			Column = 0;
		}
		else
		{
			--Row;
			++Column;
		}
	}
	return true;
}

// Rank of each walk position among the occupied cells read row by row.
void RowOrderRanks(uint32_t Side, uint32_t Length, const uint32_t* Cells, uint32_t* Ranks, uint8_t* Occupied)
{
	const size_t CellCount = static_cast<size_t>(Side) * Side;
	std::memset(Occupied, 0, CellCount);
	for (uint32_t I = 0; I < Length; ++I)
		Occupied[Cells[I]] = 1;
	// Prefix count turns a cell index into its row-order rank.
	uint32_t* Prefix = reinterpret_cast<uint32_t*>(Ranks + Length);
	uint32_t Count = 0;
	for (size_t Cell = 0; Cell < CellCount; ++Cell)
	{
		Prefix[Cell] = Count;
		Count += Occupied[Cell];
	}
	for (uint32_t I = 0; I < Length; ++I)
		Ranks[I] = Prefix[Cells[I]];
}

// Computes, for each byte index i of the input, the output index it lands on.
uint32_t* BuildPermutation(uint32_t Length)
{
	const uint32_t Side = CKVXor::GridSide(Length);
	const size_t CellCount = static_cast<size_t>(Side) * Side;
	// Cells, ranks, prefix counts, occupancy: one block for the call.
	const size_t Words = static_cast<size_t>(Length) * 2 + CellCount;
	uint8_t* Block = static_cast<uint8_t*>(ExtAlloc_Malloc(Words * sizeof(uint32_t) + CellCount));
	if (!Block)
		return nullptr;
	uint32_t* Cells = reinterpret_cast<uint32_t*>(Block);
	uint32_t* Ranks = Cells + Length;
	uint8_t* Occupied = Block + Words * sizeof(uint32_t);
	DiagonalWalk(Side, Length, Cells);
	RowOrderRanks(Side, Length, Cells, Ranks, Occupied);
	std::memmove(Cells, Ranks, Length * sizeof(uint32_t));
	return Cells;
}
} // namespace

uint32_t CKVXor::GridSide(uint32_t Length)
{
	uint32_t Side = 0;
	while (static_cast<uint64_t>(Side) * Side < Length)
		++Side;
	return Side;
}

bool CKVXor::Encode(uint8_t* Buffer, uint32_t Length) const
{
	if (Length == 0)
		return true;
	if (!Buffer)
		return false;
	uint32_t* Rank = BuildPermutation(Length);
	uint8_t* Copy = static_cast<uint8_t*>(ExtAlloc_Malloc(Length));
	if (!Rank || !Copy)
	{
		ExtAlloc_Free(Rank);
		ExtAlloc_Free(Copy);
		return false;
	}
	XorStep(Buffer, Length);
	std::memcpy(Copy, Buffer, Length);
	for (uint32_t I = 0; I < Length; ++I)
		Buffer[Rank[I]] = Copy[I];
	ExtAlloc_Free(Copy);
	ExtAlloc_Free(Rank);
	return true;
}

bool CKVXor::Decode(uint8_t* Buffer, uint32_t Length) const
{
	if (Length == 0)
		return true;
	if (!Buffer)
		return false;
	uint32_t* Rank = BuildPermutation(Length);
	uint8_t* Copy = static_cast<uint8_t*>(ExtAlloc_Malloc(Length));
	if (!Rank || !Copy)
	{
		ExtAlloc_Free(Rank);
		ExtAlloc_Free(Copy);
		return false;
	}
	std::memcpy(Copy, Buffer, Length);
	for (uint32_t I = 0; I < Length; ++I)
		Buffer[I] = Copy[Rank[I]];
	XorStep(Buffer, Length);
	ExtAlloc_Free(Copy);
	ExtAlloc_Free(Rank);
	return true;
}
