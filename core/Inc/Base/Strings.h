// FString, the owned 16-bit string (a TArray of characters that counts its
// terminating zero; the empty string holds nothing), the per-thread ring of
// temporary text buffers and the conversions between 16-bit and 8-bit
// (Latin-1) text.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Format.h"

class FString : protected TArray<TCHAR>
{
public:
	FString() = default;
	FString(const FString& Other) = default;
	FString(FString&& Other) noexcept = default;
	FString(const TCHAR* In);
	// At most Count characters of In; the copy stops early at a zero in In
	// while the count stays Count + 1 (0 when Count is 0).
	FString(INT Count, const TCHAR* In);
	// Latin-1 text, each byte widened to one character.
	explicit FString(const ANSICHAR* In);
	~FString() = default;

	FString& operator=(const TCHAR* Other);
	FString& operator=(const FString& Other);
	FString& operator=(FString&& Other) noexcept;

	// The text; never null (the empty string gives empty text).
	const TCHAR* operator*() const { return ArrayNum ? GetData() : TEXT(""); }
	TCHAR& operator[](INT i) { return GetData()[i]; }
	const TCHAR& operator[](INT i) const { return GetData()[i]; }

	INT Len() const { return ArrayNum ? ArrayNum - 1 : 0; }
	UBOOL IsEmpty() const { return Len() == 0; }
	TArray<TCHAR>& GetCharArray() { return *this; }
	const TArray<TCHAR>& GetCharArray() const { return *this; }
	void Empty() { TArray<TCHAR>::Empty(); }
	void Shrink() { TArray<TCHAR>::Shrink(); }

	FString& operator+=(const TCHAR* Str);
	FString& operator+=(const FString& Str) { return *this += *Str; }
	FString& operator+=(TCHAR Ch);
	FString operator+(const TCHAR* Str) const { return FString(*this) += Str; }
	FString operator+(const FString& Str) const { return FString(*this) += *Str; }
	friend FString operator+(const TCHAR* A, const FString& B) { return FString(A) += B; }
	// Path join: a backslash goes between the parts unless this string is
	// empty or already ends with one.
	FString& operator*=(const TCHAR* Str);
	FString& operator*=(const FString& Str) { return *this *= *Str; }
	FString operator*(const TCHAR* Str) const { return FString(*this) *= Str; }
	FString operator*(const FString& Str) const { return FString(*this) *= *Str; }

	// Equality is case-insensitive.
	bool operator==(const TCHAR* Other) const;
	bool operator==(const FString& Other) const { return *this == *Other; }
	bool operator!=(const TCHAR* Other) const { return !(*this == Other); }
	bool operator!=(const FString& Other) const { return !(*this == *Other); }
	friend bool operator==(const TCHAR* A, const FString& B) { return B == A; }
	friend bool operator!=(const TCHAR* A, const FString& B) { return !(B == A); }
	// Case-insensitive order, for sorting.
	bool operator<(const FString& Other) const;

	// Case-sensitive search; -1 when not found.
	INT InStr(const TCHAR* SubStr, UBOOL FromRight = 0) const;
	INT InStr(const FString& SubStr, UBOOL FromRight = 0) const { return InStr(*SubStr, FromRight); }
	FString Left(INT Count) const;
	FString LeftChop(INT Count) const;
	FString Right(INT Count) const;
	FString Mid(INT Start, INT Count = MAXINT) const;
	// Splits at the first (or last) occurrence of InS; false and the outputs
	// untouched when there is none. Either output may be null.
	UBOOL SplitAt(const FString& InS, FString* LeftS, FString* RightS, UBOOL FromRight = 0) const;
	UBOOL Split(const FString& InS, FString* LeftS, FString* RightS, UBOOL FromRight = 0) const { return SplitAt(InS, LeftS, RightS, FromRight); }
	// Every occurrence of From (case-sensitive, left to right, not overlapping) becomes To.
	FString Replace(const TCHAR* From, const TCHAR* To) const;
	// a-z and 224-253 moved to upper case (and back for ToLower).
	FString ToUpper() const;
	FString ToLower() const;
	FString PadLeft(INT Width) const;
	FString PadRight(INT Width) const;
	// Splits at Delimiter into Out (cleared first); returns Out's count. The
	// text resumes one character after the start of each delimiter, and a
	// delimiter at the start of the remaining text ends the splitting.
	INT SplitIntoArray(const TCHAR* Delimiter, TArray<FString>& Out) const;

	static FString FromChar(TCHAR Ch);
	static FString Chr(TCHAR Ch) { return FromChar(Ch); }
	// Formats into at most 4095 characters.
	template <typename... T>
	static FString Printf(const TCHAR* Fmt, const T&... Args)
	{
		GH_FORMAT_ARGS(Args);
		return PrintfArgs(Fmt, FormatList_, FormatCount_);
	}
	static FString PrintfArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs);

	// Stored form: compact signed count (zero included; negative when any
	// character is above 255, then 2 bytes per character, else 1), then the
	// characters. Loading checks the count against the archive, repairs a
	// missing terminator, and leaves the string empty on a bad count.
	friend FArchive& operator<<(FArchive& Ar, FString& S);
	friend INT appReadStoredAnsiString(FString& S, const BYTE* Data, SQWORD Size);

};

FArchive& operator<<(FArchive& Ar, FString& S);
// The stored form's common case read straight from the Size bytes at Data: a
// count of 8-bit characters that those bytes hold, read as operator<< reads
// it. Returns the bytes taken, or 0, with S untouched, for any other form.
INT appReadStoredAnsiString(FString& S, const BYTE* Data, SQWORD Size);

// --- Temporary text ----------------------------------------------------------------

enum { TEXT_RING_COUNT = 256, TEXT_RING_CHARS = 1024 };

// A buffer of TEXT_RING_CHARS characters from the calling thread's ring of
// TEXT_RING_COUNT, first character zeroed; valid for the next 255 requests of
// that thread.
TCHAR* appTextRingBuffer();

// --- Conversions -------------------------------------------------------------------

// 8-bit copy in a ring buffer (characters from 256 up become 127), cut at
// 1023 characters; null gives null.
ANSICHAR* appToAnsi(const TCHAR* Str);
// Wide copy in a ring buffer, each byte widened (0..255), cut at 1023; null gives null.
TCHAR* appFromAnsi(const ANSICHAR* Str);
// Into the caller's buffer of DestCount characters (terminator included),
// cut to fit and always terminated; a null source gives null.
TCHAR* appFromAnsiInto(TCHAR* Dest, INT DestCount, const ANSICHAR* Str);
ANSICHAR* appToAnsiInto(ANSICHAR* Dest, INT DestCount, const TCHAR* Str);
// Copies Count characters keeping only the low byte of each (no 127 mapping);
// a null source gives an empty buffer.
ANSICHAR* appToAnsiBuffer(ANSICHAR* Dest, const TCHAR* Str, INT Count);
// Length + 1, or 1 for null: the count for appToAnsiBuffer.
INT appAnsiBufferLength(const TCHAR* Str);
// Widens Length + 1 characters into Dest of DestCount (cut to fit); null gives an empty buffer.
TCHAR* appFromAnsiBuffer(TCHAR* Dest, INT DestCount, const ANSICHAR* Str);
// 2 x length + 2 bytes, or 2 for null.
INT appWideBufferBytes(const ANSICHAR* Str);
inline const TCHAR* appIdentityText(const TCHAR* Str) { return Str; }
inline const ANSICHAR* appIdentityText(const ANSICHAR* Str) { return Str; }
// True when every character is below 256.
UBOOL appIsPureAnsi(const TCHAR* Str);

// The local offset from UTC in whole hours: "+2.0", "0.0", "-5.0".
FString appTimeZoneString();
