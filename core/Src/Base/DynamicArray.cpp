// Growth, shrink and reallocation of the untyped arrays. Block sizes are
// computed as count times element size in 64-bit arithmetic.
#include "core/Base/DynamicArray.h"
#include "core/Base/Malloc.h"
#include "core/Base/OutputDevice.h"

// Going through DWORD first widens each factor without sign extension, and the product of two
// 32-bit values fits in 64 bits.
static SIZE_T BlockBytes(INT Count, INT ElementSize)
{
	return static_cast<SIZE_T>(static_cast<QWORD>(static_cast<DWORD>(Count)) * static_cast<QWORD>(static_cast<DWORD>(ElementSize)));
}

FArray::FArray(INT InNum, INT ElementSize, const TCHAR* Tag)
	: ArrayNum(InNum), ArrayMax(InNum)
{
	Realloc(ElementSize, Tag);
}

FArray::~FArray()
{
	if (Data)
		GMalloc->Free(Data);
	Data = nullptr;
	ArrayNum = ArrayMax = 0;
}

INT FArray::GrownMax(INT NewNum)
{
	// Adds three eighths plus two, so repeated single adds seldom reallocate: 1 gives 3, and 100
	// gives 100 + 37 + 2 = 139.
	const SQWORD Grown = static_cast<SQWORD>(NewNum) + (3 * static_cast<SQWORD>(NewNum)) / 8 + 2;
	return Grown > MAXINT ? static_cast<INT>(MAXINT) : static_cast<INT>(Grown);
}

void FArray::CheckGrowth(INT Num, INT Count)
{
	if (Count < 0 || static_cast<SQWORD>(Num) + Count > MAXINT)
		appErrorf(TEXT("Array count overflow: %i + %i"), Num, Count);
}

void FArray::Realloc(INT ElementSize, const TCHAR* Tag)
{
	Data = GMalloc->Realloc(Data, BlockBytes(ArrayMax, ElementSize), Tag);
	// A zero-byte request leaves no block to use, so Data becomes null whatever the allocator
	// returned.
	if (!ArrayMax)
		Data = nullptr;
}

void FArray::Reserve(INT ElementSize, INT Count, const TCHAR* Tag)
{
	// Only ever grows, to exactly Count with no slack; ArrayNum is untouched.
	if (Count <= ArrayMax)
		return;
	ArrayMax = Count;
	Realloc(ElementSize, Tag);
}

INT FArray::Add(INT Count, INT ElementSize, const TCHAR* Tag)
{
	// Must run before ArrayNum changes, since the signed addition below could overflow.
	CheckGrowth(ArrayNum, Count);
	const INT Index = ArrayNum;
	ArrayNum += Count;
	if (ArrayNum > ArrayMax)
	{
		ArrayMax = GrownMax(ArrayNum);
		Realloc(ElementSize, Tag);
	}
	return Index;
}

// ElementSize comes before Count here, the reverse of Add. Both are INT, so swapped arguments
// compile without a warning.
INT FArray::AddZeroed(INT ElementSize, INT Count, const TCHAR* Tag)
{
	const INT Index = Add(Count, ElementSize, Tag);
	if (Count)
		std::memset(static_cast<BYTE*>(Data) + BlockBytes(Index, ElementSize), 0, BlockBytes(Count, ElementSize));
	return Index;
}

void FArray::Insert(INT Index, INT Count, INT ElementSize, const TCHAR* Tag)
{
	const INT OldNum = ArrayNum;
	Add(Count, ElementSize, Tag);
	if (Count && Index < OldNum)
	{
		// Read Data only after Add, which may have moved the block.
		BYTE* Base = static_cast<BYTE*>(Data);
		// The ranges can overlap, hence memmove. The gap keeps its old bytes until the caller or
		// InsertZeroed fills it.
		std::memmove(Base + BlockBytes(Index + Count, ElementSize), Base + BlockBytes(Index, ElementSize), BlockBytes(OldNum - Index, ElementSize));
	}
}

void FArray::InsertZeroed(INT Index, INT Count, INT ElementSize, const TCHAR* Tag)
{
	Insert(Index, Count, ElementSize, Tag);
	if (Count)
		std::memset(static_cast<BYTE*>(Data) + BlockBytes(Index, ElementSize), 0, BlockBytes(Count, ElementSize));
}

void FArray::Remove(INT Index, INT Count, INT ElementSize, const TCHAR* Tag)
{
	if (Count <= 0)
		return;
	BYTE* Base = static_cast<BYTE*>(Data);
	const INT After = ArrayNum - Index - Count;
	if (After > 0)
		std::memmove(Base + BlockBytes(Index, ElementSize), Base + BlockBytes(Index + Count, ElementSize), BlockBytes(After, ElementSize));
	ArrayNum -= Count;

	const SQWORD Slack = static_cast<SQWORD>(ArrayMax) - ArrayNum;
	// Capacity is given back when under two thirds is used or the slack reaches 16384 bytes, and
	// then only if the slack exceeds 64 elements or nothing is left. With 300 allocated, 199 used
	// shrinks (597 < 600, slack 101); with 90 allocated, 30 used does not, as its slack is only
	// 60.
	const UBOOL MostlyEmpty = 3 * static_cast<SQWORD>(ArrayNum) < 2 * static_cast<SQWORD>(ArrayMax)
		|| Slack * ElementSize >= 16384;
	const UBOOL WorthIt = Slack > 64 || ArrayNum == 0;
	if (MostlyEmpty && WorthIt)
	{
		ArrayMax = ArrayNum;
		Realloc(ElementSize, Tag);
	}
}

void FArray::Empty(INT ElementSize, INT Slack, const TCHAR* Tag)
{
	ArrayNum = 0;
	// A positive Slack becomes the new capacity, so a refill of that size needs no reallocation;
	// zero or less frees the block.
	ArrayMax = Slack > 0 ? Slack : 0;
	Realloc(ElementSize, Tag);
}

void FArray::Shrink(INT ElementSize, const TCHAR* Tag)
{
	if (ArrayMax != ArrayNum)
	{
		ArrayMax = ArrayNum;
		Realloc(ElementSize, Tag);
	}
}

// Exchanges blocks without touching elements. The element size is not stored, so both arrays must
// hold the same type.
void FArray::SwapWith(FArray& Other)
{
	std::swap(Data, Other.Data);
	std::swap(ArrayNum, Other.ArrayNum);
	std::swap(ArrayMax, Other.ArrayMax);
}

// --- FSArray -----------------------------------------------------------------------

FSArray::~FSArray()
{
	if (Data)
		GMalloc->Free(Data);
	Data = nullptr;
	ArrayNum = 0;
}

// There is no separate capacity here: the block is sized to ArrayNum, so every Add and Remove goes
// through the allocator.
void FSArray::Realloc(INT ElementSize)
{
	Data = GMalloc->Realloc(Data, BlockBytes(ArrayNum, ElementSize), TEXT("FSArray"));
	if (!ArrayNum)
		Data = nullptr;
}

INT FSArray::Add(INT Count, INT ElementSize)
{
	if (Count < 0 || static_cast<SQWORD>(ArrayNum) + Count > MAXINT)
		appErrorf(TEXT("Array count overflow: %i + %i"), ArrayNum, Count);
	const INT Index = ArrayNum;
	ArrayNum += Count;
	Realloc(ElementSize);
	return Index;
}

void FSArray::Remove(INT Index, INT Count, INT ElementSize)
{
	if (Count > 0)
	{
		BYTE* Base = static_cast<BYTE*>(Data);
		const INT After = ArrayNum - Index - Count;
		if (After > 0)
			std::memmove(Base + BlockBytes(Index, ElementSize), Base + BlockBytes(Index + Count, ElementSize), BlockBytes(After, ElementSize));
		ArrayNum -= Count;
	}
	Realloc(ElementSize);
}
