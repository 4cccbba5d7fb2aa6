// The growable arrays of the engine: FArray (untyped block, element size passed
// to every operation), its typed form TArray, and the exactly-sized FSArray.
//
// Elements move as raw bytes (memmove) when the block grows, shrinks or opens
// a gap, so every element type must be trivially relocatable: an object must
// stay valid when its bytes are copied to another address and the original is
// forgotten. Engine types (FString, TArray, pointers, math structures) are;
// standard-library containers and strings (which may point into themselves)
// are NOT and must never be put into a TArray.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"

#include <bit>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// --- Untyped array -------------------------------------------------------------

class FArray
{
public:
	FArray() = default;
	// ArrayNum = ArrayMax = InNum, block allocated, contents uninitialised.
	FArray(INT InNum, INT ElementSize, const TCHAR* Tag = TEXT("FArray"));
	~FArray();
	FArray(const FArray&) = delete;
	FArray& operator=(const FArray&) = delete;

	void* GetData() { return Data; }
	const void* GetData() const { return Data; }
	INT Num() const { return ArrayNum; }
	INT Max() const { return ArrayMax; }
	UBOOL IsValidIndex(INT i) const { return i >= 0 && i < ArrayNum; }

	// Appends Count uninitialised elements; returns the index of the first.
	INT Add(INT Count, INT ElementSize, const TCHAR* Tag = TEXT("FArray"));
	// As Add, with the new elements' bytes zeroed (note the argument order).
	INT AddZeroed(INT ElementSize, INT Count = 1, const TCHAR* Tag = TEXT("FArray"));
	// Opens a gap of Count uninitialised elements at Index (Index == Num appends).
	void Insert(INT Index, INT Count, INT ElementSize, const TCHAR* Tag = TEXT("FArray"));
	void InsertZeroed(INT Index, INT Count, INT ElementSize, const TCHAR* Tag = TEXT("FArray"));
	// Closes the gap and applies the shrink rule; Count 0 does nothing at all.
	void Remove(INT Index, INT Count, INT ElementSize, const TCHAR* Tag = TEXT("FArray"));
	// Count 0, capacity exactly Slack (0 frees the block).
	void Empty(INT ElementSize, INT Slack = 0, const TCHAR* Tag = TEXT("FArray"));
	// Capacity down to exactly Num.
	void Shrink(INT ElementSize, const TCHAR* Tag = TEXT("FArray"));
	// Capacity for at least Count elements (a known number about to be
	// added), contents kept; never shrinks.
	void Reserve(INT ElementSize, INT Count, const TCHAR* Tag = TEXT("FArray"));
	// Resizes the block to ArrayMax elements.
	void Realloc(INT ElementSize, const TCHAR* Tag = TEXT("FArray"));
	// Exchanges the contents of two arrays of the same element type.
	void SwapWith(FArray& Other);

	// The growth rule on a new count: NewNum + 3 * NewNum / 8 + 2 (saturating).
	static INT GrownMax(INT NewNum);

protected:
	// Appending Count elements to Num must stay within a 32-bit count.
	static void CheckGrowth(INT Num, INT Count);

	void* Data = nullptr;
	INT ArrayNum = 0;
	INT ArrayMax = 0;

	friend class FArrayTestAccess;
};

// --- Allocation tags by element type ---------------------------------------------

class FName;
struct FVector;
class FNameEntry;
class AABTObject;
struct AnalogTrack;

template <typename T> struct TArrayTag { static constexpr const TCHAR* Get() { return TEXT("FArray"); } };
#define GH_ARRAY_TAG(Type, Text) \
	template <> struct TArrayTag<Type> { static constexpr const TCHAR* Get() { return TEXT(Text); } }
GH_ARRAY_TAG(BYTE, "FArray::BYTE");
GH_ARRAY_TAG(ANSICHAR, "FArray::ANSICHAR");
GH_ARRAY_TAG(_WORD, "FArray::_WORD");
GH_ARRAY_TAG(TCHAR, "FArray::_WORD");
GH_ARRAY_TAG(INT, "FArray::INT");
GH_ARRAY_TAG(DWORD, "FArray::DWORD");
GH_ARRAY_TAG(QWORD, "FArray::QWORD");
GH_ARRAY_TAG(SQWORD, "FArray::QWORD");
GH_ARRAY_TAG(FName, "FArray::FName");
GH_ARRAY_TAG(FVector, "FArray::FVector");
GH_ARRAY_TAG(UObject*, "FArray::UObject*");
GH_ARRAY_TAG(FNameEntry*, "FArray::FNameEntry*");
GH_ARRAY_TAG(AABTObject*, "FArray::AABTObject*");
GH_ARRAY_TAG(AnalogTrack, "FArray::AnalogTrack");

// Element types whose stored form is their bytes (little-endian) move through
// an archive as one block; others serialise element by element with their
// own operator<<. Math types may specialise this to true.
template <typename T> struct TArrayBulkSerialize
{
	static constexpr bool Value = std::is_arithmetic_v<T> || std::is_same_v<T, TCHAR>;
};

// --- Typed array ------------------------------------------------------------------

template <typename T>
class TArray : public FArray
{
	static constexpr bool Trivial = std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>;

public:
	typedef T ElementType;
	static const TCHAR* Tag() { return TArrayTag<T>::Get(); }

	TArray() = default;
	// ArrayNum = ArrayMax = InNum; trivial elements are uninitialised, others default-constructed.
	explicit TArray(INT InNum) : FArray(InNum, sizeof(T), Tag()) { ConstructRange(0, InNum); }
	TArray(const TArray& Other) : FArray(Other.ArrayNum, sizeof(T), Tag()) { CopyConstructRange(0, Other.GetData(), Other.ArrayNum); }
	TArray(TArray&& Other) noexcept { SwapWith(Other); }
	~TArray() { DestructRange(0, ArrayNum); ArrayNum = 0; }

	TArray& operator=(const TArray& Other)
	{
		if (this != &Other)
		{
			DestructRange(0, ArrayNum);
			ArrayNum = 0;
			ArrayMax = Other.ArrayNum;
			Realloc(sizeof(T), Tag());
			for (INT i = 0; i < Other.ArrayNum; ++i)
				AddItem(Other.GetData()[i]);
		}
		return *this;
	}
	TArray& operator=(TArray&& Other) noexcept
	{
		if (this != &Other)
		{
			Empty();
			SwapWith(Other);
		}
		return *this;
	}

	T* GetData() { return static_cast<T*>(Data); }
	const T* GetData() const { return static_cast<const T*>(Data); }
	T& operator()(INT i) { return GetData()[i]; }
	const T& operator()(INT i) const { return GetData()[i]; }
	T& operator[](INT i) { return GetData()[i]; }
	const T& operator[](INT i) const { return GetData()[i]; }
	UBOOL IndexInRange(INT i) const { return i >= 0 && i < ArrayNum; }
	T& Last(INT Offset = 0) { return GetData()[ArrayNum - Offset - 1]; }
	const T& Last(INT Offset = 0) const { return GetData()[ArrayNum - Offset - 1]; }
	T& FromEnd(INT Offset = 0) { return Last(Offset); }
	const T& FromEnd(INT Offset = 0) const { return Last(Offset); }

	T* begin() { return GetData(); }
	T* end() { return GetData() + ArrayNum; }
	const T* begin() const { return GetData(); }
	const T* end() const { return GetData() + ArrayNum; }

	// Appends Count elements (trivial: uninitialised; others default-constructed).
	INT Add(INT Count = 1)
	{
		const INT Index = FArray::Add(Count, sizeof(T), Tag());
		ConstructRange(Index, Count);
		return Index;
	}
	INT AddZeroed(INT Count = 1) { return FArray::AddZeroed(sizeof(T), Count, Tag()); }
	void Insert(INT Index, INT Count = 1)
	{
		FArray::Insert(Index, Count, sizeof(T), Tag());
		ConstructRange(Index, Count);
	}
	void InsertZeroed(INT Index, INT Count = 1) { FArray::InsertZeroed(Index, Count, sizeof(T), Tag()); }
	INT InsertItem(const T& Item, INT Index)
	{
		if (IsAliased(Item))
		{
			T Copy(Item);
			return InsertItem(Copy, Index);
		}
		FArray::Insert(Index, 1, sizeof(T), Tag());
		new (GetData() + Index) T(Item);
		return Index;
	}
	// Destroys the removed elements in index order, then closes the gap.
	void Remove(INT Index, INT Count = 1)
	{
		DestructRange(Index, Count);
		FArray::Remove(Index, Count, sizeof(T), Tag());
	}
	void Empty(INT Slack = 0)
	{
		DestructRange(0, ArrayNum);
		ArrayNum = 0;
		FArray::Empty(sizeof(T), Slack, Tag());
	}
	void Reserve(INT Count) { FArray::Reserve(sizeof(T), Count, Tag()); }
	// Destroys every element but keeps the capacity.
	void Reset()
	{
		DestructRange(0, ArrayNum);
		ArrayNum = 0;
	}
	void Shrink() { FArray::Shrink(sizeof(T), Tag()); }

	INT AddItem(const T& Item)
	{
		// With room to spare nothing moves, so the item cannot be lost even
		// when it lives in this array.
		if (ArrayNum < ArrayMax)
		{
			const INT Index = ArrayNum++;
			new (GetData() + Index) T(Item);
			return Index;
		}
		return AddItemGrowing(Item);
	}
	// AddItem's road when the block must grow (apart, so that the common
	// road above stays small enough to inline).
	[[gnu::noinline]] INT AddItemGrowing(const T& Item)
	{
		if (IsAliased(Item))
		{
			T Copy(Item);
			return AddItemGrowing(Copy);
		}
		const INT Index = FArray::Add(1, sizeof(T), Tag());
		new (GetData() + Index) T(Item);
		return Index;
	}
	INT AddUniqueItem(const T& Item)
	{
		for (INT i = 0; i < ArrayNum; ++i)
			if (GetData()[i] == Item)
				return i;
		return AddItem(Item);
	}
	// Removes every element equal to Item, keeping the order of the rest.
	INT RemoveItem(const T& Item)
	{
		if (IsAliased(Item))
		{
			T Copy(Item);
			return RemoveItem(Copy);
		}
		const INT OldNum = ArrayNum;
		for (INT i = 0; i < ArrayNum; )
		{
			if (GetData()[i] == Item)
				Remove(i, 1);
			else
				++i;
		}
		return OldNum - ArrayNum;
	}
	T Pop()
	{
		T Result(GetData()[ArrayNum - 1]);
		Remove(ArrayNum - 1, 1);
		return Result;
	}
	UBOOL FindItem(const T& Item, INT& Index) const
	{
		for (Index = 0; Index < ArrayNum; ++Index)
			if (GetData()[Index] == Item)
				return 1;
		Index = INDEX_NONE;
		return 0;
	}
	INT FindItemIndex(const T& Item) const
	{
		INT Index;
		FindItem(Item, Index);
		return Index;
	}
	UBOOL ContainsItem(const T& Item) const { return FindItemIndex(Item) != INDEX_NONE; }

	// Both stored forms: the count as a compact index, then either the whole
	// block (plain types) or each element in order (self-serialising types).
	friend FArchive& operator<<(FArchive& Ar, TArray& A)
	{
		A.SerializeArray(Ar);
		return Ar;
	}

	// Reports the bytes in use and allocated to a memory-counting archive.
	void CountBytes(FArchive& Ar) const
	{
		Ar.CountBytes(static_cast<SIZE_T>(ArrayNum) * sizeof(T), static_cast<SIZE_T>(ArrayMax) * sizeof(T));
	}

	void SerializeArray(FArchive& Ar)
	{
		CountBytes(Ar);
		if constexpr (TArrayBulkSerialize<T>::Value && (sizeof(T) == 1 || std::endian::native == std::endian::little))
		{
			if (Ar.IsLoading())
			{
				INT NewNum = 0;
				Ar << AR_INDEX(NewNum);
				if (!Ar.CheckLoadCount(NewNum, sizeof(T)))
				{
					Empty();
					return;
				}
				DestructRange(0, ArrayNum);
				ArrayNum = NewNum;
				ArrayMax = NewNum;
				FArray::Realloc(sizeof(T), Tag());
				Ar.SerializeLarge(Data, static_cast<QWORD>(NewNum) * sizeof(T));
			}
			else
			{
				INT Count = ArrayNum;
				Ar << AR_INDEX(Count);
				Ar.SerializeLarge(Data, static_cast<QWORD>(ArrayNum) * sizeof(T));
			}
		}
		else
		{
			if (Ar.IsLoading())
			{
				INT NewNum = 0;
				Ar << AR_INDEX(NewNum);
				if (!Ar.CheckLoadCount(NewNum, 1, sizeof(T)))
				{
					Empty();
					return;
				}
				Empty(NewNum);
				for (INT i = 0; i < NewNum; ++i)
					new (GetData() + FArray::Add(1, sizeof(T), Tag())) T();
				for (INT i = 0; i < ArrayNum && !Ar.IsError(); ++i)
					Ar << GetData()[i];
			}
			else
			{
				INT Count = ArrayNum;
				Ar << AR_INDEX(Count);
				for (INT i = 0; i < ArrayNum; ++i)
					Ar << GetData()[i];
			}
		}
	}

private:
	UBOOL IsAliased(const T& Item) const
	{
		const T* P = &Item;
		return ArrayNum > 0 && P >= GetData() && P < GetData() + ArrayMax;
	}
	void ConstructRange(INT Index, INT Count)
	{
		if constexpr (!std::is_trivially_default_constructible_v<T>)
			for (INT i = 0; i < Count; ++i)
				new (GetData() + Index + i) T;
		else
			(void)Index, (void)Count;
	}
	void CopyConstructRange(INT Index, const T* Src, INT Count)
	{
		if constexpr (Trivial)
		{
			if (Count)
				std::memcpy(static_cast<void*>(GetData() + Index), Src, static_cast<SIZE_T>(Count) * sizeof(T));
		}
		else
		{
			for (INT i = 0; i < Count; ++i)
				new (GetData() + Index + i) T(Src[i]);
		}
	}
	void DestructRange(INT Index, INT Count)
	{
		if constexpr (!std::is_trivially_destructible_v<T>)
			for (INT i = 0; i < Count; ++i)
				GetData()[Index + i].~T();
		else
			(void)Index, (void)Count;
	}
};

// --- Exactly sized array ----------------------------------------------------------

// Data and count only; the block always holds exactly ArrayNum elements.
class FSArray
{
public:
	FSArray() = default;
	~FSArray();
	FSArray(const FSArray&) = delete;
	FSArray& operator=(const FSArray&) = delete;

	void* GetData() { return Data; }
	const void* GetData() const { return Data; }
	INT Num() const { return ArrayNum; }

	// Grows by Count (block exactly sized); returns the old count.
	INT Add(INT Count, INT ElementSize);
	void Remove(INT Index, INT Count, INT ElementSize);
	void Realloc(INT ElementSize);

protected:
	void* Data = nullptr;
	INT ArrayNum = 0;
};
