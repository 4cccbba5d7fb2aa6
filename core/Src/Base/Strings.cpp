// FString operations, its stored form, the per-thread text ring and the
// Latin-1 conversions.
#include "core/Base/Strings.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/Malloc.h"
#include "platform/win32/Win32Layer.h"

#include <bit>
#include <cstdlib>

// --- Construction and assignment -----------------------------------------------------

FString::FString(const TCHAR* In)
{
	const INT L = In ? appStrlen(In) : 0;
	if (L)
	{
		ArrayNum = ArrayMax = L + 1;
		FArray::Realloc(sizeof(TCHAR), Tag());
		std::memcpy(GetData(), In, static_cast<SIZE_T>(L + 1) * sizeof(TCHAR));
	}
}

FString::FString(INT Count, const TCHAR* In)
{
	if (Count > 0)
	{
		CheckGrowth(Count, 1);
		ArrayNum = ArrayMax = Count + 1;
		FArray::Realloc(sizeof(TCHAR), Tag());
		if (In)
			appStrncpy(GetData(), In, Count + 1);
		else
			std::memset(GetData(), 0, static_cast<SIZE_T>(Count + 1) * sizeof(TCHAR));
	}
}

FString::FString(const ANSICHAR* In)
{
	const INT L = In ? appStrlenAnsi(In) : 0;
	if (L)
	{
		ArrayNum = ArrayMax = L + 1;
		FArray::Realloc(sizeof(TCHAR), Tag());
		for (INT i = 0; i <= L; ++i)
			GetData()[i] = static_cast<TCHAR>(static_cast<BYTE>(In[i]));
	}
}

FString& FString::operator=(const TCHAR* Other)
{
	if (ArrayNum && Other >= GetData() && Other < GetData() + ArrayMax)
	{
		// Part of our own text: copy it first.
		if (Other != GetData())
			*this = FString(Other);
		return *this;
	}
	const INT L = Other ? appStrlen(Other) : 0;
	ArrayNum = ArrayMax = L ? L + 1 : 0;
	FArray::Realloc(sizeof(TCHAR), Tag());
	if (L)
		std::memcpy(GetData(), Other, static_cast<SIZE_T>(L + 1) * sizeof(TCHAR));
	return *this;
}

FString& FString::operator=(const FString& Other)
{
	if (this != &Other)
	{
		ArrayNum = ArrayMax = Other.ArrayNum;
		FArray::Realloc(sizeof(TCHAR), Tag());
		if (ArrayNum)
			std::memcpy(GetData(), Other.GetData(), static_cast<SIZE_T>(ArrayNum) * sizeof(TCHAR));
	}
	return *this;
}

FString& FString::operator=(FString&& Other) noexcept
{
	if (this != &Other)
	{
		TArray<TCHAR>::Empty();
		SwapWith(Other);
	}
	return *this;
}

// --- Appending --------------------------------------------------------------------

FString& FString::operator+=(const TCHAR* Str)
{
	if (!Str || !*Str)
		return *this;
	if (ArrayNum && Str >= GetData() && Str < GetData() + ArrayMax)
	{
		const FString Copy(Str);
		return *this += *Copy;
	}
	const INT L = appStrlen(Str);
	if (ArrayNum)
	{
		const INT Index = ArrayNum - 1;
		FArray::Add(L, sizeof(TCHAR), Tag());
		std::memcpy(GetData() + Index, Str, static_cast<SIZE_T>(L + 1) * sizeof(TCHAR));
	}
	else
	{
		FArray::Add(L + 1, sizeof(TCHAR), Tag());
		std::memcpy(GetData(), Str, static_cast<SIZE_T>(L + 1) * sizeof(TCHAR));
	}
	return *this;
}

FString& FString::operator+=(TCHAR Ch)
{
	const TCHAR Text[2] = { Ch, 0 };
	return *this += Text;
}

FString& FString::operator*=(const TCHAR* Str)
{
	// Our own text would move when the separator grows the block: copy it first.
	if (Str && ArrayNum && Str >= GetData() && Str < GetData() + ArrayMax)
	{
		const FString Copy(Str);
		return *this *= *Copy;
	}
	if (Len() >= 1 && GetData()[Len() - 1] != '\\')
		*this += TEXT("\\");
	return *this += Str;
}

// --- Comparison -------------------------------------------------------------------

bool FString::operator==(const TCHAR* Other) const
{
	return appStricmp(**this, Other ? Other : TEXT("")) == 0;
}

bool FString::operator<(const FString& Other) const
{
	return appStricmp(**this, *Other) < 0;
}

// --- Searching and slicing ----------------------------------------------------------

INT FString::InStr(const TCHAR* SubStr, UBOOL FromRight) const
{
	if (!SubStr)
		return INDEX_NONE;
	const INT L = Len();
	const INT SL = appStrlen(SubStr);
	const TCHAR* Text = **this;
	if (!FromRight)
	{
		const TCHAR* Found = appStrstr(Text, SubStr);
		return Found ? static_cast<INT>(Found - Text) : INDEX_NONE;
	}
	for (INT i = L - 1; i >= 0; --i)
	{
		if (i + SL <= L && appStrncmp(Text + i, SubStr, SL) == 0)
			return i;
	}
	return INDEX_NONE;
}

FString FString::Left(INT Count) const
{
	if (Count <= 0)
		return FString();
	const INT L = Len();
	return FString(Count < L ? Count : L, **this);
}

FString FString::LeftChop(INT Count) const
{
	const INT L = Len();
	const INT Keep = L - (Count < 0 ? 0 : Count);
	return Left(Keep);
}

FString FString::Right(INT Count) const
{
	const INT L = Len();
	const INT N = Count < 0 ? 0 : (Count > L ? L : Count);
	return FString(**this + L - N);
}

FString FString::Mid(INT Start, INT Count) const
{
	// Start and end compare as unsigned values, so a negative start lies beyond the end.
	const DWORD L = static_cast<DWORD>(Len());
	const DWORD S = static_cast<DWORD>(Start);
	const DWORD E = S + static_cast<DWORD>(Count);
	const DWORD S2 = S < L ? S : L;
	const DWORD E2 = E < S2 ? S2 : (E > L ? L : E);
	return FString(static_cast<INT>(E2 - S2), **this + S2);
}

UBOOL FString::SplitAt(const FString& InS, FString* LeftS, FString* RightS, UBOOL FromRight) const
{
	const INT P = InStr(InS, FromRight);
	if (P < 0)
		return 0;
	const FString L = Left(P);
	const FString R = Mid(P + InS.Len());
	if (LeftS) *LeftS = L;
	if (RightS) *RightS = R;
	return 1;
}

FString FString::Replace(const TCHAR* From, const TCHAR* To) const
{
	if (!From || !*From)
		return *this;
	const INT FromLen = appStrlen(From);
	FString Result;
	const TCHAR* Rest = **this;
	for (;;)
	{
		const TCHAR* Found = appStrstr(Rest, From);
		if (!Found)
			break;
		Result += FString(static_cast<INT>(Found - Rest), Rest);
		Result += To;
		Rest = Found + FromLen;
	}
	Result += Rest;
	return Result;
}

FString FString::ToUpper() const
{
	FString Result(*this);
	for (INT i = 0; i < Result.Len(); ++i)
	{
		TCHAR& C = Result.GetData()[i];
		if ((C >= 'a' && C <= 'z') || (C >= 224 && C <= 253))
			C = static_cast<TCHAR>(C - 32);
	}
	return Result;
}

FString FString::ToLower() const
{
	FString Result(*this);
	for (INT i = 0; i < Result.Len(); ++i)
	{
		TCHAR& C = Result.GetData()[i];
		if ((C >= 'A' && C <= 'Z') || (C >= 192 && C <= 221))
			C = static_cast<TCHAR>(C + 32);
	}
	return Result;
}

FString FString::PadLeft(INT Width) const
{
	const INT Pad = Width - Len();
	if (Pad <= 0)
		return *this;
	FString Result;
	for (INT i = 0; i < Pad; ++i)
		Result += TCHAR(' ');
	return Result += *this;
}

FString FString::PadRight(INT Width) const
{
	const INT Pad = Width - Len();
	FString Result(*this);
	for (INT i = 0; i < Pad; ++i)
		Result += TCHAR(' ');
	return Result;
}

INT FString::SplitIntoArray(const TCHAR* Delimiter, TArray<FString>& Out) const
{
	Out.Reset();
	FString S(*this);
	INT P = S.InStr(Delimiter);
	while (P > 0)
	{
		Out.AddItem(S.Left(P));
		S = S.Mid(P + 1, S.Len());
		P = S.InStr(Delimiter);
	}
	Out.AddItem(S);
	return Out.Num();
}

FString FString::FromChar(TCHAR Ch)
{
	const TCHAR Text[2] = { Ch, 0 };
	return FString(Text);
}

FString FString::PrintfArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs)
{
	TCHAR* Buffer = static_cast<TCHAR*>(std::malloc(4096 * sizeof(TCHAR)));
	if (!Buffer)
		return FString();
	appFormatArgs(Buffer, 4096, Fmt, Args, NumArgs);
	FString Result(Buffer);
	std::free(Buffer);
	return Result;
}

// --- Stored form --------------------------------------------------------------------

namespace
{
	// The top bit of each zero byte of the eight at Bytes, the first lowest;
	// a byte above a zero may show too, never one below the first.
	QWORD ZeroBytes(const BYTE* Bytes)
	{
		QWORD Word;
		std::memcpy(&Word, Bytes, 8);
		if constexpr (std::endian::native == std::endian::big)
			Word = __builtin_bswap64(Word);
		return (Word - 0x0101010101010101ull) & ~Word & 0x8080808080808080ull;
	}

	// Eight 8-bit characters as eight of TCHAR, together.
	void WidenEight(const BYTE* From, TCHAR* To)
	{
		typedef BYTE FEightBytes __attribute__((vector_size(8)));
		typedef _WORD FEightWords __attribute__((vector_size(16)));
		FEightBytes Narrow;
		std::memcpy(&Narrow, From, 8);
		const FEightWords Wide = __builtin_convertvector(Narrow, FEightWords);
		std::memcpy(To, &Wide, 16);
	}
}

INT appReadStoredAnsiString(FString& S, const BYTE* Data, SQWORD Size)
{
	if (!Data || Size < 1)
		return 0;
	INT Count = Data[0];
	INT Used = 1;
	if (Count & 0xC0)
	{
		Used = appDecodeCompactIndex(Data, Size < 5 ? static_cast<INT>(Size) : 5, Count);
		if (!Used)
			return 0;
	}
	// Wide text and counts past the bytes take the checked path.
	if (Count < 0 || Count > Size - Used)
		return 0;
	// The text ends at its first zero, so that length is the one allocation:
	// room for the characters and the terminator, widened in one pass. Texts
	// are mostly short: eight bytes at a time, the last eight overlapping the
	// ones before, without a call.
	const BYTE* const Bytes = Data + Used;
	INT L = Count;
	if (Count >= 8)
	{
		for (INT At = 0;; At += 8)
		{
			if (At + 8 > Count)
				At = Count - 8;
			if (const QWORD Zeros = ZeroBytes(Bytes + At))
			{
				L = At + std::countr_zero(Zeros) / 8;
				break;
			}
			if (At + 8 >= Count)
				break;
		}
	}
	else if (Size - Used >= 8)
	{
		// A short text with eight bytes in the window: the bytes past it masked off.
		const QWORD Zeros = ZeroBytes(Bytes) & ((QWORD(1) << (8 * Count)) - 1);
		if (Zeros)
			L = std::countr_zero(Zeros) / 8;
	}
	else
	{
		L = 0;
		while (L < Count && Bytes[L])
			++L;
	}
	if (L == 0)
	{
		S.Empty();
		return Used + Count;
	}
	if (S.ArrayMax < L + 1)
	{
		S.ArrayMax = L + 1;
		// Most strings read are empty defaults, with no block to keep.
		if (S.Data)
			S.FArray::Realloc(sizeof(TCHAR), FString::Tag());
		else
			S.Data = appMalloc(sizeof(TCHAR) * static_cast<SIZE_T>(L + 1), FString::Tag());
	}
	TCHAR* const Out = S.GetData();
	if (L >= 8)
	{
		for (INT i = 0; i + 8 <= L; i += 8)
			WidenEight(Bytes + i, Out + i);
		WidenEight(Bytes + L - 8, Out + L - 8);
	}
	else
		for (INT i = 0; i < L; ++i)
			Out[i] = static_cast<TCHAR>(Bytes[i]);
	Out[L] = 0;
	S.ArrayNum = L + 1;
	return Used + Count;
}

FArchive& operator<<(FArchive& Ar, FString& S)
{
	Ar.CountBytes(2 * static_cast<SIZE_T>(S.ArrayNum), 2 * static_cast<SIZE_T>(S.ArrayMax));
	if (Ar.IsLoading())
	{
		// Text whose bytes the read window holds whole: the window never
		// passes the archive's end, so the count check below would pass.
		if (Ar.ArWindow && !Ar.IsError())
			if (const INT Used = appReadStoredAnsiString(S, Ar.ArWindow, Ar.ArWindowEnd - Ar.ArWindow))
			{
				Ar.ArWindow += Used;
				return Ar;
			}
		INT Count = 0;
		Ar << AR_INDEX(Count);
		const UBOOL Wide = Count < 0;
		// Magnitude as unsigned: INT_MIN has no positive counterpart.
		const DWORD Mag = Wide ? 0u - static_cast<DWORD>(Count) : static_cast<DWORD>(Count);
		if (Mag > static_cast<DWORD>(MAXINT) || !Ar.CheckLoadCount(static_cast<INT>(Mag), Wide ? 2 : 1, sizeof(TCHAR)))
		{
			Ar.SetError();
			S.Empty();
			return Ar;
		}
		const INT N = static_cast<INT>(Mag);
		S.ArrayNum = S.ArrayMax = N;
		S.FArray::Realloc(sizeof(TCHAR), FString::Tag());
		if (Wide)
			for (INT i = 0; i < N; ++i)
			{
				_WORD W = 0;
				Ar << W;
				S.GetData()[i] = static_cast<TCHAR>(W);
			}
		else if (N > 0)
		{
			// The 8-bit characters are read in one piece into the upper half of
			// the block and widened upwards from the start: character i's two
			// bytes never reach a byte not yet widened.
			BYTE* Bytes = reinterpret_cast<BYTE*>(S.GetData());
			Ar.SerializeFast(Bytes + N, N);
			for (INT i = 0; i < N; ++i)
				S.GetData()[i] = static_cast<TCHAR>(Bytes[N + i]);
		}
		if (Ar.IsError())
		{
			S.Empty();
			return Ar;
		}
		// The text ends at its first zero; one without a terminator gets one,
		// and a lone zero is the empty string.
		INT L = 0;
		while (L < N && S.GetData()[L])
			++L;
		if (L == 0)
		{
			S.Empty();
			return Ar;
		}
		if (L == N)
			S.FArray::Add(1, sizeof(TCHAR), FString::Tag());
		S.GetData()[L] = 0;
		S.ArrayNum = L + 1;
		return Ar;
	}

	INT Count = S.ArrayNum;
	const UBOOL Wide = Count && !appIsPureAnsi(S.GetData());
	if (Wide)
		Count = -Count;
	Ar << AR_INDEX(Count);
	if (Ar.IsSaving())
	{
		for (INT i = 0; i < S.ArrayNum; ++i)
		{
			if (Wide)
			{
				_WORD W = static_cast<_WORD>(S.GetData()[i]);
				Ar << W;
			}
			else
			{
				BYTE B = static_cast<BYTE>(S.GetData()[i]);
				Ar << B;
			}
		}
	}
	return Ar;
}

// --- Text ring ------------------------------------------------------------------------

namespace
{
	// Each thread gets its own ring, allocated on first use and freed when
	// the thread ends, so log lines formatted on several threads never share
	// a buffer.
	struct FTextRing
	{
		TCHAR* Buffers = nullptr;
		DWORD Counter = 0;
		~FTextRing() { std::free(Buffers); Buffers = nullptr; }
	};
	thread_local FTextRing GTextRing;
}

TCHAR* appTextRingBuffer()
{
	FTextRing& Ring = GTextRing;
	if (!Ring.Buffers)
	{
		Ring.Buffers = static_cast<TCHAR*>(std::calloc(static_cast<SIZE_T>(TEXT_RING_COUNT) * TEXT_RING_CHARS, sizeof(TCHAR)));
		if (!Ring.Buffers)
			std::abort();
	}
	TCHAR* Result = Ring.Buffers + static_cast<SIZE_T>(Ring.Counter & (TEXT_RING_COUNT - 1)) * TEXT_RING_CHARS;
	++Ring.Counter;
	Result[0] = 0;
	return Result;
}

// --- Conversions ------------------------------------------------------------------------

static inline ANSICHAR NarrowChar(TCHAR C)
{
	return static_cast<ANSICHAR>(static_cast<BYTE>(C < 256 ? C : 127));
}

ANSICHAR* appToAnsi(const TCHAR* Str)
{
	if (!Str)
		return nullptr;
	return appToAnsiInto(reinterpret_cast<ANSICHAR*>(appTextRingBuffer()), TEXT_RING_CHARS, Str);
}

TCHAR* appFromAnsi(const ANSICHAR* Str)
{
	if (!Str)
		return nullptr;
	return appFromAnsiInto(appTextRingBuffer(), TEXT_RING_CHARS, Str);
}

TCHAR* appFromAnsiInto(TCHAR* Dest, INT DestCount, const ANSICHAR* Str)
{
	if (!Str)
		return nullptr;
	if (!Dest || DestCount <= 0)
		return Dest;
	INT i = 0;
	for (; i < DestCount - 1 && Str[i]; ++i)
		Dest[i] = static_cast<TCHAR>(static_cast<BYTE>(Str[i]));
	Dest[i] = 0;
	return Dest;
}

ANSICHAR* appToAnsiInto(ANSICHAR* Dest, INT DestCount, const TCHAR* Str)
{
	if (!Str)
		return nullptr;
	if (!Dest || DestCount <= 0)
		return Dest;
	INT i = 0;
	for (; i < DestCount - 1 && Str[i]; ++i)
		Dest[i] = NarrowChar(Str[i]);
	Dest[i] = 0;
	return Dest;
}

ANSICHAR* appToAnsiBuffer(ANSICHAR* Dest, const TCHAR* Str, INT Count)
{
	if (!Dest || Count <= 0)
		return Dest;
	if (!Str)
	{
		Dest[0] = 0;
		return Dest;
	}
	for (INT i = 0; i < Count; ++i)
		Dest[i] = static_cast<ANSICHAR>(static_cast<BYTE>(Str[i] & 0xFF));
	return Dest;
}

INT appAnsiBufferLength(const TCHAR* Str)
{
	return Str ? appStrlen(Str) + 1 : 1;
}

TCHAR* appFromAnsiBuffer(TCHAR* Dest, INT DestCount, const ANSICHAR* Str)
{
	if (!Dest || DestCount <= 0)
		return Dest;
	if (!Str)
	{
		Dest[0] = 0;
		return Dest;
	}
	appFromAnsiInto(Dest, DestCount, Str);
	return Dest;
}

INT appWideBufferBytes(const ANSICHAR* Str)
{
	return Str ? 2 * appStrlenAnsi(Str) + 2 : 2;
}

UBOOL appIsPureAnsi(const TCHAR* Str)
{
	for (; Str && *Str; ++Str)
		if (*Str > 255)
			return 0;
	return 1;
}

FString appTimeZoneString()
{
	const long Hours = plat::UtcOffsetSeconds() / 3600;
	const DOUBLE H = static_cast<DOUBLE>(Hours);
	return Hours > 0 ? FString::Printf(TEXT("+%1.1f"), H) : FString::Printf(TEXT("%1.1f"), H);
}
