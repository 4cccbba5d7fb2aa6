// TMap and TMultiMap: key/value pairs kept in insertion order in a TArray, plus
// a power-of-two table of chain heads that finds them. String keys hash and
// compare without case; a lookup returns the most recently added of equal keys.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Hashes.h"
#include "core/Base/Malloc.h"
#include "core/Base/Strings.h"

#include <new>
#include <utility>

// --- Key hashing ----------------------------------------------------------------------
// Integers hash as themselves, strings with appHashStringNoCase, pointers and
// 64-bit values fold their high half into the 32-bit hash. Other key types
// provide their own GetTypeHash overload (FName: its index, in Names.h).

inline DWORD GetTypeHash(BYTE V) { return V; }
inline DWORD GetTypeHash(SBYTE V) { return static_cast<DWORD>(static_cast<INT>(V)); }
inline DWORD GetTypeHash(_WORD V) { return V; }
inline DWORD GetTypeHash(SWORD V) { return static_cast<DWORD>(static_cast<INT>(V)); }
inline DWORD GetTypeHash(TCHAR V) { return V; }
inline DWORD GetTypeHash(INT V) { return static_cast<DWORD>(V); }
inline DWORD GetTypeHash(DWORD V) { return V; }
inline DWORD GetTypeHash(QWORD V) { return static_cast<DWORD>(V) ^ static_cast<DWORD>(V >> 32); }
inline DWORD GetTypeHash(SQWORD V) { return GetTypeHash(static_cast<QWORD>(V)); }
inline DWORD GetTypeHash(const FString& S) { return appHashStringNoCase(*S); }
template <typename T> inline DWORD GetTypeHash(T* P)
{
	const QWORD Address = static_cast<QWORD>(reinterpret_cast<PTRINT>(P));
	return static_cast<DWORD>(Address) ^ static_cast<DWORD>(Address >> 32);
}

// --- The map ------------------------------------------------------------------------------

template <typename K, typename V>
class TMapBase
{
public:
	struct TPair
	{
		INT NextInBucket;
		K Key;
		V Value;

		TPair(const K& InKey, const V& InValue) : NextInBucket(INDEX_NONE), Key(InKey), Value(InValue) {}
	};

	enum { INITIAL_BUCKETS = 8 };

	TMapBase() : Buckets(nullptr), BucketCount(INITIAL_BUCKETS) { Rehash(); }
	TMapBase(const TMapBase& Other) : Pairs(Other.Pairs), Buckets(nullptr), BucketCount(Other.BucketCount) { Rehash(); }
	TMapBase(TMapBase&& Other) noexcept : Pairs(std::move(Other.Pairs)), Buckets(Other.Buckets), BucketCount(Other.BucketCount)
	{
		Other.Buckets = nullptr;
		Other.BucketCount = INITIAL_BUCKETS;
		Other.Rehash();
	}
	~TMapBase()
	{
		if (Buckets) appFree(Buckets);
		Buckets = nullptr;
		BucketCount = 0;
	}

	TMapBase& operator=(const TMapBase& Other)
	{
		if (this != &Other)
		{
			Pairs = Other.Pairs;
			BucketCount = Other.BucketCount;
			Rehash();
		}
		return *this;
	}
	TMapBase& operator=(TMapBase&& Other) noexcept
	{
		if (this != &Other)
		{
			Pairs = std::move(Other.Pairs);
			std::swap(Buckets, Other.Buckets);
			std::swap(BucketCount, Other.BucketCount);
			Other.Empty();
		}
		return *this;
	}

	// Appends a new pair even when the key is present.
	V& Add(const K& Key, const V& Value)
	{
		// A key or value of one of our own pairs would move when the pairs grow.
		if (IsOwnPairMember(&Key) || IsOwnPairMember(&Value))
		{
			const K KeyCopy(Key);
			const V ValueCopy(Value);
			return Add(KeyCopy, ValueCopy);
		}
		const INT Index = Pairs.FArray::Add(1, sizeof(TPair), Pairs.Tag());
		TPair& Pair = *new (Pairs.GetData() + Index) TPair(Key, Value);
		const INT Bucket = static_cast<INT>(GetTypeHash(Pair.Key) & static_cast<DWORD>(BucketCount - 1));
		Pair.NextInBucket = Buckets[Bucket];
		Buckets[Bucket] = Index;
		if (2 * BucketCount + 8 < Pairs.Num())
		{
			BucketCount *= 2;
			Rehash();
		}
		return Pairs[Index].Value;
	}

	V* Find(const K& Key)
	{
		const INT Index = FindPairIndex(Key);
		return Index != INDEX_NONE ? &Pairs[Index].Value : nullptr;
	}
	const V* Find(const K& Key) const { return const_cast<TMapBase*>(this)->Find(Key); }
	// The value, or a default-constructed one.
	V FindValue(const K& Key) const
	{
		const V* Found = Find(Key);
		return Found ? *Found : V();
	}
	// The pair index of the most recently added equal key, or INDEX_NONE.
	INT FindPairIndex(const K& Key) const
	{
		for (INT i = Buckets[GetTypeHash(Key) & static_cast<DWORD>(BucketCount - 1)]; i != INDEX_NONE; i = Pairs[i].NextInBucket)
			if (Pairs[i].Key == Key)
				return i;
		return INDEX_NONE;
	}

	// Removes every pair with an equal key; returns how many went.
	INT Remove(const K& Key)
	{
		INT Removed = 0;
		for (INT i = Pairs.Num() - 1; i >= 0; --i)
			if (Pairs[i].Key == Key)
			{
				Pairs.Remove(i);
				++Removed;
			}
		if (Removed)
		{
			Rehash();
			ShrinkBuckets();
		}
		return Removed;
	}

	void Empty()
	{
		Pairs.Empty();
		BucketCount = INITIAL_BUCKETS;
		Rehash();
	}

	// Rebuilds the chains from the pairs: each chain lists its pairs from the
	// highest index to the lowest.
	void Rehash()
	{
		INT* NewBuckets = static_cast<INT*>(appMalloc(sizeof(INT) * static_cast<SIZE_T>(BucketCount), TEXT("HashMapHash")));
		for (INT b = 0; b < BucketCount; ++b) NewBuckets[b] = INDEX_NONE;
		for (INT i = 0; i < Pairs.Num(); ++i)
		{
			const INT Bucket = static_cast<INT>(GetTypeHash(Pairs[i].Key) & static_cast<DWORD>(BucketCount - 1));
			Pairs[i].NextInBucket = NewBuckets[Bucket];
			NewBuckets[Bucket] = i;
		}
		if (Buckets) appFree(Buckets);
		Buckets = NewBuckets;
	}

	// Halves the bucket count while it is far larger than the pairs need.
	void ShrinkBuckets()
	{
		if (!Buckets) return;
		while (BucketCount > INITIAL_BUCKETS && 2 * Pairs.Num() + 8 < BucketCount)
			BucketCount /= 2;
		Rehash();
	}

	INT Num() const { return Pairs.Num(); }
	TPair& PairAt(INT i) { return Pairs[i]; }
	const TPair& PairAt(INT i) const { return Pairs[i]; }

	// Pairs in insertion order.
	TPair* begin() { return Pairs.begin(); }
	TPair* end() { return Pairs.end(); }
	const TPair* begin() const { return Pairs.begin(); }
	const TPair* end() const { return Pairs.end(); }

	// The chains, for diagnostics and tests.
	INT GetBucketCount() const { return BucketCount; }
	INT GetBucketHead(INT Bucket) const { return Buckets[Bucket]; }

	class TIterator
	{
	public:
		explicit TIterator(TMapBase& InMap) : Map(InMap), Index(0) {}
		TIterator& operator++() { ++Index; return *this; }
		explicit operator bool() const { return Index < Map.Num(); }
		K& Key() const { return Map.Pairs[Index].Key; }
		V& Value() const { return Map.Pairs[Index].Value; }
	private:
		TMapBase& Map;
		INT Index;
	};
	class TConstIterator
	{
	public:
		explicit TConstIterator(const TMapBase& InMap) : Map(InMap), Index(0) {}
		TConstIterator& operator++() { ++Index; return *this; }
		explicit operator bool() const { return Index < Map.Num(); }
		const K& Key() const { return Map.Pairs[Index].Key; }
		const V& Value() const { return Map.Pairs[Index].Value; }
	private:
		const TMapBase& Map;
		INT Index;
	};

protected:
	bool IsOwnPairMember(const void* P) const
	{
		const BYTE* Begin = reinterpret_cast<const BYTE*>(Pairs.GetData());
		const BYTE* Byte = static_cast<const BYTE*>(P);
		return Begin && Byte >= Begin && Byte < Begin + static_cast<SIZE_T>(Pairs.Max()) * sizeof(TPair);
	}

	TArray<TPair> Pairs;
	INT* Buckets;
	INT BucketCount;
};

// One value per key: Set replaces the value of a present key.
template <typename K, typename V>
class TMap : public TMapBase<K, V>
{
	typedef TMapBase<K, V> Super;
public:
	// Replaces the value of the key as first stored (its letter case kept), else adds.
	V& Set(const K& Key, const V& Value)
	{
		if (V* Found = Super::Find(Key))
		{
			*Found = Value;
			return *Found;
		}
		return Super::Add(Key, Value);
	}
};

// Repeated keys allowed: Add keeps them all, iteration yields each occurrence.
template <typename K, typename V>
class TMultiMap : public TMapBase<K, V>
{
	typedef TMapBase<K, V> Super;
public:
	V& Set(const K& Key, const V& Value)
	{
		if (V* Found = Super::Find(Key))
		{
			*Found = Value;
			return *Found;
		}
		return Super::Add(Key, Value);
	}
	// Every value of the key, in insertion order.
	void MultiFind(const K& Key, TArray<V>& Values) const
	{
		for (const typename Super::TPair& Pair : *this)
			if (Pair.Key == Key)
				Values.AddItem(Pair.Value);
	}
};
