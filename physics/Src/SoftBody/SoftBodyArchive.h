// How the soft bodies read their stored arrays: a count read from the file
// is checked against the bytes left before anything is made of it.
#pragma once

#include "core/Base/CompactIndex.h"
#include "core/Base/DynamicArray.h"

namespace softbody
{
	// The array as a count and its elements, each through Element; at least
	// StoredBytes per element must remain. A short or refused read leaves it empty.
	template <class T, class F> void SerializeCounted(FArchive& Ar, TArray<T>& A, SIZE_T StoredBytes, F&& Element)
	{
		INT Count = A.Num();
		Ar << AR_INDEX(Count);
		if (Ar.IsLoading())
		{
			A.Empty();
			if (!Ar.CheckLoadCount(Count, StoredBytes, sizeof(T))) return;
			A.AddZeroed(Count);
		}
		for (INT i = 0; i < A.Num() && !Ar.IsError(); ++i) Element(A(i));
		if (Ar.IsLoading() && Ar.IsError()) A.Empty();
	}

	inline UBOOL InRange(INT Index, INT Count) { return Index >= 0 && Index < Count; }
}
