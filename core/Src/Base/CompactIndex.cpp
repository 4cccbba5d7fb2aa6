// Compact index coding. The magnitude is handled as an unsigned 32-bit value,
// so INT_MIN (magnitude 2^31) round-trips and no shift reaches 32 bits.
#include "core/Base/CompactIndex.h"
#include "core/Base/Archive.h"

INT appEncodeCompactIndex(INT Value, BYTE Out[5])
{
	const DWORD M = Value < 0 ? 0u - static_cast<DWORD>(Value) : static_cast<DWORD>(Value);
	INT N = 0;
	Out[N++] = static_cast<BYTE>((Value < 0 ? 0x80 : 0) | (M >= 0x40 ? 0x40 : 0) | (M & 0x3F));
	if (M >= 0x40)
	{
		Out[N++] = static_cast<BYTE>((M >= 0x2000 ? 0x80 : 0) | ((M >> 6) & 0x7F));
		if (M >= 0x2000)
		{
			Out[N++] = static_cast<BYTE>((M >= 0x100000 ? 0x80 : 0) | ((M >> 13) & 0x7F));
			if (M >= 0x100000)
			{
				Out[N++] = static_cast<BYTE>((M >= 0x8000000 ? 0x80 : 0) | ((M >> 20) & 0x7F));
				if (M >= 0x8000000)
					Out[N++] = static_cast<BYTE>(M >> 27);
			}
		}
	}
	return N;
}

// Builds the value from the bytes read (B[0] first); Count is 1..5.
static INT CompactFromBytes(const BYTE* B, INT Count)
{
	DWORD M = 0;
	if (Count == 5)
		M = B[4];
	for (INT i = (Count == 5 ? 3 : Count - 1); i >= 1; --i)
		M = (M << 7) | (B[i] & 0x7Fu);
	M = (M << 6) | (B[0] & 0x3Fu);
	// A fifth byte above 0x1F would leave bits beyond 32; they are dropped as
	// the shifts above already did, which keeps the result defined.
	return static_cast<INT>((B[0] & 0x80) ? 0u - M : M);
}

FArchive& appSerializeCompactIndexGeneral(FArchive& Ar, INT& Value)
{
	if (!Ar.IsLoading() && !Ar.IsSaving())
	{
		Ar << Value;
		return Ar;
	}
	if (Ar.IsSaving())
	{
		BYTE B[5];
		const INT N = appEncodeCompactIndex(Value, B);
		Ar.Serialize(B, N);
		return Ar;
	}
	if (Ar.ArWindow != Ar.ArWindowEnd && !Ar.ArIsError)
	{
		// Whole inside the window: decoded in place.
		const INT Used = appDecodeCompactIndex(Ar.ArWindow, static_cast<INT>(Ar.ArWindowEnd - Ar.ArWindow), Value);
		if (Used)
		{
			Ar.ArWindow += Used;
			return Ar;
		}
	}
	BYTE B[5] = { 0, 0, 0, 0, 0 };
	INT Count = 1;
	Ar.Serialize(&B[0], 1);
	if (B[0] & 0x40)
	{
		for (;;)
		{
			Ar.Serialize(&B[Count], 1);
			++Count;
			if (Count == 5 || !(B[Count - 1] & 0x80))
				break;
		}
	}
	Value = Ar.IsError() ? 0 : CompactFromBytes(B, Count);
	return Ar;
}

FArchive& operator<<(FArchive& Ar, FCompactIndex& I)
{
	return appSerializeCompactIndex(Ar, I.Value);
}
