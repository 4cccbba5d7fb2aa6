// Array forms of the world's stored records: a compact count, then the
// records. A load checks the count against the bytes left (each record takes
// at least MinStoredBytes) before it allocates anything.
#pragma once

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/DynamicArray.h"
#include "core/Math/MathSerialization.h"

template <class T, class F>
void SerializeRecordArray(FArchive& Ar, TArray<T>& Array, SIZE_T MinStoredBytes, F SerializeOne)
{
	Ar.CountBytes(static_cast<SIZE_T>(Array.Num()) * sizeof(T), static_cast<SIZE_T>(Array.Max()) * sizeof(T));
	if (Ar.IsLoading())
	{
		INT Count = 0;
		Ar << AR_INDEX(Count);
		Array.Empty();
		if (!Ar.CheckLoadCount(Count, MinStoredBytes, sizeof(T))) return;
		Array.Empty(Count);
		Array.Add(Count);
		for (INT i = 0; i < Count; ++i) Array(i) = T();
		for (INT i = 0; i < Count && !Ar.IsError(); ++i) SerializeOne(Ar, Array(i));
		if (Ar.IsError()) Array.Empty();
	}
	else
	{
		INT Count = Array.Num();
		Ar << AR_INDEX(Count);
		for (INT i = 0; i < Array.Num(); ++i) SerializeOne(Ar, Array(i));
	}
}

// Vectors travel as 12 bytes each.
inline void SerializeVectorArray(FArchive& Ar, TArray<FVector>& Array)
{
	SerializeRecordArray(Ar, Array, 12, [](FArchive& A, FVector& V) { A << V; });
}
