/*
 * Formats printf-style text into a caller's TCHAR buffer from an array of typed arguments.
 * appFormatArgs walks the format once, gathers flags, width and precision into an FSpec and passes
 * integers, floats and text to their helpers. Output goes through one FSink, which drops what does
 * not fit and remembers that it did. Each argument carries its kind, so a mismatched conversion
 * yields a converted or default value instead of misread memory.
 */
#include "core/Base/Format.h"
#include "core/Base/CharFunctions.h"

#include <cstdio>
#include <cstring>

namespace
{
	struct FSink
	{
		TCHAR* Dest;
		INT Count;
		INT Pos = 0;
		UBOOL Cut = 0;
		void Put(TCHAR C)
		{
			// The last slot is kept for the terminator: a Count of 8 stores 7 characters, and the
			// eighth sets Cut.
			if (Pos < Count - 1) Dest[Pos++] = C;
			else Cut = 1;
		}
		void PutAscii(const char* S, INT Len)
		{
			for (INT i = 0; i < Len; ++i) Put(static_cast<BYTE>(S[i]));
		}
	};

	struct FSpec
	{
		UBOOL Left = 0, Plus = 0, Space = 0, Alt = 0, Zero = 0;
		INT Width = 0;
		// -1 means no precision was given, which differs from an explicit 0: "%.0d" prints nothing
		// for the value 0.
		INT Precision = -1;
		UBOOL Narrow = 0; // "h" before s or c: 8-bit text
	};

	void Pad(FSink& Out, INT Count, TCHAR C)
	{
		for (INT i = 0; i < Count; ++i) Out.Put(C);
	}

	SQWORD AsSigned(const FFormatArg& A)
	{
		switch (A.Kind)
		{
		case FFormatArg::KIND_Int: return A.I;
		case FFormatArg::KIND_UInt: return static_cast<SQWORD>(A.U);
		// Casting a NaN or an out-of-range double to an integer is undefined, so those become 0.
		// NaN fails the comparison with itself.
		case FFormatArg::KIND_Double: return static_cast<SQWORD>(A.D == A.D && A.D < 9.2e18 && A.D > -9.2e18 ? A.D : 0);
		case FFormatArg::KIND_Pointer: return static_cast<SQWORD>(reinterpret_cast<PTRINT>(A.P));
		default: return 0;
		}
	}

	DOUBLE AsDouble(const FFormatArg& A)
	{
		switch (A.Kind)
		{
		case FFormatArg::KIND_Int: return static_cast<DOUBLE>(A.I);
		case FFormatArg::KIND_UInt: return static_cast<DOUBLE>(A.U);
		case FFormatArg::KIND_Double: return A.D;
		default: return 0.0;
		}
	}

	// Integers are formatted by hand so that width, precision and the flags
	// behave the same for every width of argument.
	void FormatInteger(FSink& Out, const FSpec& S, QWORD Magnitude, UBOOL Negative, INT Base, UBOOL Upper)
	{
		// Digits are stored lowest first and written out backwards. The longest case, a 64-bit
		// value in octal, needs 22.
		char Digits[72];
		INT N = 0;
		const char* Set = Upper ? "0123456789ABCDEF" : "0123456789abcdef";
		if (Magnitude == 0 && S.Precision != 0) Digits[N++] = '0';
		while (Magnitude) { Digits[N++] = Set[Magnitude % Base]; Magnitude /= Base; }
		// For 42 with "%8.5d", N is 2, PrecisionZeros 3, Body 5 and Fill 3, giving three spaces
		// and then 00042.
		const INT PrecisionZeros = S.Precision > N ? S.Precision - N : 0;
		char Prefix[3] = {};
		INT PrefixLen = 0;
		if (Negative) Prefix[PrefixLen++] = '-';
		else if (S.Plus) Prefix[PrefixLen++] = '+';
		else if (S.Space) Prefix[PrefixLen++] = ' ';
		if (S.Alt && Base == 16 && N && !(N == 1 && Digits[0] == '0')) { Prefix[PrefixLen++] = '0'; Prefix[PrefixLen++] = Upper ? 'X' : 'x'; }
		// Octal gets a leading 0 only if none is there already: 8 prints as 010, while 0 stays a
		// single 0.
		if (S.Alt && Base == 8 && PrecisionZeros == 0 && !(N && Digits[N - 1] == '0')) Prefix[PrefixLen++] = '0';
		const INT Body = PrefixLen + PrecisionZeros + N;
		const INT Fill = S.Width > Body ? S.Width - Body : 0;
		// An explicit precision or left alignment cancels the zero flag, as in C.
		const UBOOL ZeroFill = S.Zero && !S.Left && S.Precision < 0;
		if (!S.Left && !ZeroFill) Pad(Out, Fill, ' ');
		Out.PutAscii(Prefix, PrefixLen);
		if (ZeroFill) Pad(Out, Fill, '0');
		Pad(Out, PrecisionZeros, '0');
		while (N) Out.Put(static_cast<BYTE>(Digits[--N]));
		if (S.Left) Pad(Out, Fill, ' ');
	}

	void FormatFloat(FSink& Out, const FSpec& S, DOUBLE Value, char Conv)
	{
		char CFmt[32];
		INT P = 0;
		CFmt[P++] = '%';
		if (S.Left) CFmt[P++] = '-';
		if (S.Plus) CFmt[P++] = '+';
		if (S.Space) CFmt[P++] = ' ';
		if (S.Alt) CFmt[P++] = '#';
		if (S.Zero) CFmt[P++] = '0';
		// Width and precision are passed as arguments so that the clamped values below apply, not
		// those in the caller's format.
		CFmt[P++] = '*';
		CFmt[P++] = '.';
		CFmt[P++] = '*';
		CFmt[P++] = Conv;
		CFmt[P] = 0;
		char Buffer[512];
		// With these caps the longest fixed output is about 303 characters (sign, 201 digits,
		// point, 100 decimals), which fits Buffer.
		const INT Width = S.Width > 256 ? 256 : S.Width;
		const INT Precision = S.Precision < 0 ? 6 : (S.Precision > 100 ? 100 : S.Precision);
		// Values beyond the buffer print in exponent form rather than being cut.
		const char UseConv = (Conv == 'f' || Conv == 'F') && (Value > 1e200 || Value < -1e200) ? 'e' : Conv;
		// Overwrites the conversion letter stored above; P already points at the terminator behind
		// it.
		CFmt[P - 1] = UseConv;
		const int Len = std::snprintf(Buffer, sizeof(Buffer), CFmt, Width, Precision, Value);
		// snprintf returns the length it wanted, which may exceed what it stored.
		if (Len > 0) Out.PutAscii(Buffer, Len < static_cast<int>(sizeof(Buffer)) ? Len : static_cast<int>(sizeof(Buffer)) - 1);
	}

	void FormatText(FSink& Out, const FSpec& S, const FFormatArg& A)
	{
		static const TCHAR NullText[] = { '(', 'n', 'u', 'l', 'l', ')', 0 };
		const TCHAR* W = nullptr;
		const ANSICHAR* N = nullptr;
		// An argument that is not text prints as (null) instead of being followed as a pointer.
		if (A.Kind == FFormatArg::KIND_WideText) W = A.W ? A.W : NullText;
		else if (A.Kind == FFormatArg::KIND_AnsiText) { N = A.A; if (!N) W = NullText; }
		else W = NullText;
		INT Len = 0;
		const INT Max = S.Precision >= 0 ? S.Precision : MAXINT;
		// The length test comes before the read, so text cut by a precision needs no terminator.
		if (W) while (Len < Max && W[Len]) ++Len;
		else while (Len < Max && N[Len]) ++Len;
		const INT Fill = S.Width > Len ? S.Width - Len : 0;
		if (!S.Left) Pad(Out, Fill, ' ');
		// Each 8-bit character widens to one TCHAR, through BYTE to avoid sign extension; UTF-8
		// sequences are not decoded.
		for (INT i = 0; i < Len; ++i) Out.Put(W ? W[i] : static_cast<TCHAR>(static_cast<BYTE>(N[i])));
		if (S.Left) Pad(Out, Fill, ' ');
	}
}

INT appFormatArgs(TCHAR* Dest, INT DestCount, const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs)
{
	if (!Dest || DestCount <= 0) return -1;
	FSink Out{ Dest, DestCount };
	INT ArgIndex = 0;
	// Once the arguments run out, a default-constructed one is returned and Args is not read past
	// its end.
	auto NextArg = [&]() -> FFormatArg { return ArgIndex < NumArgs ? Args[ArgIndex++] : FFormatArg(); };

	for (const TCHAR* F = Fmt ? Fmt : TEXT(""); *F; ++F)
	{
		if (*F != '%') { Out.Put(*F); continue; }
		const TCHAR* Start = F;
		++F;
		if (*F == '%') { Out.Put('%'); continue; }
		FSpec S;
		for (;; ++F)
		{
			if (*F == '-') S.Left = 1;
			else if (*F == '+') S.Plus = 1;
			else if (*F == ' ') S.Space = 1;
			else if (*F == '#') S.Alt = 1;
			else if (*F == '0') S.Zero = 1;
			else break;
		}
		// A negative width from an argument means left alignment. INT32_MIN has no positive
		// counterpart, so it becomes 0. Written digits stop accumulating once the width reaches
		// 100000, which keeps the multiplication from overflowing.
		if (*F == '*') { S.Width = static_cast<INT>(AsSigned(NextArg())); if (S.Width < 0) { S.Left = 1; S.Width = S.Width == INT32_MIN ? 0 : -S.Width; } ++F; }
		else while (appIsDigit(*F)) { if (S.Width < 100000) S.Width = S.Width * 10 + (*F - '0'); ++F; }
		if (*F == '.')
		{
			++F;
			S.Precision = 0;
			if (*F == '*') { S.Precision = static_cast<INT>(AsSigned(NextArg())); if (S.Precision < 0) S.Precision = -1; ++F; }
			else while (appIsDigit(*F)) { if (S.Precision < 100000) S.Precision = S.Precision * 10 + (*F - '0'); ++F; }
		}
		INT LengthBits = 32;
		for (;;)
		{
			if (*F == 'h') { S.Narrow = 1; LengthBits = LengthBits == 16 ? 8 : 16; ++F; }
			else if (*F == 'l') { LengthBits = 64; ++F; }
			else if (*F == 'L' || *F == 'z' || *F == 'j' || *F == 't' || *F == 'q') { LengthBits = 64; ++F; }
			else if (*F == 'I' && F[1] == '6' && F[2] == '4') { LengthBits = 64; F += 3; }
			else if (*F == 'I' && F[1] == '3' && F[2] == '2') { LengthBits = 32; F += 3; }
			else break;
		}
		const TCHAR Conv = *F;
		switch (Conv)
		{
		case 'd': case 'i':
		{
			const FFormatArg A = NextArg();
			SQWORD V = AsSigned(A);
			// An unsigned 4294967295 under "%d" is reinterpreted as 32 bits and prints -1.
			if (A.Kind == FFormatArg::KIND_UInt && LengthBits < 64) V = static_cast<INT>(static_cast<DWORD>(V));
			if (LengthBits == 16 && !S.Narrow) V = static_cast<SWORD>(V);
			const UBOOL Neg = V < 0;
			// Negating in unsigned arithmetic also works for the lowest 64-bit value, whose
			// magnitude no SQWORD can hold.
			const QWORD Mag = Neg ? 0ull - static_cast<QWORD>(V) : static_cast<QWORD>(V);
			FormatInteger(Out, S, Mag, Neg, 10, 0);
			break;
		}
		case 'u': case 'x': case 'X': case 'o':
		{
			QWORD V = static_cast<QWORD>(AsSigned(NextArg()));
			// Drops the sign extension of a negative argument: -1 under "%x" gives ffffffff, and
			// under "%llx" sixteen f digits.
			if (LengthBits < 64) V &= 0xffffffffull;
			FormatInteger(Out, S, V, 0, Conv == 'u' ? 10 : (Conv == 'o' ? 8 : 16), Conv == 'X');
			break;
		}
		case 'p':
		{
			FSpec P = S;
			P.Alt = 0;
			// Pointers print as 16 upper-case digits without a prefix, so 0x1234 becomes
			// 0000000000001234.
			if (P.Precision < 0) P.Precision = 16;
			FormatInteger(Out, P, static_cast<QWORD>(AsSigned(NextArg())), 0, 16, 1);
			break;
		}
		case 'c':
		{
			const TCHAR C = static_cast<TCHAR>(AsSigned(NextArg()));
			const INT Fill = S.Width > 1 ? S.Width - 1 : 0;
			if (!S.Left) Pad(Out, Fill, ' ');
			Out.Put(S.Narrow ? static_cast<TCHAR>(C & 0xff) : C);
			if (S.Left) Pad(Out, Fill, ' ');
			break;
		}
		case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
			FormatFloat(Out, S, AsDouble(NextArg()), static_cast<char>(Conv));
			break;
		case 's': case 'S':
			FormatText(Out, S, NextArg());
			break;
		default:
			// An unknown conversion is copied as it stands.
			for (const TCHAR* C = Start; C <= F && *C; ++C) Out.Put(*C);
			// When the format ends inside a specification, as in "50%", F is on the terminator.
			// Stepping back lets the loop's increment land there again instead of passing it.
			if (!*F) --F;
			break;
		}
		if (!*F) break;
	}
	Out.Dest[Out.Pos] = 0;
	// Cut text is still terminated in Dest; only the -1 tells the caller.
	return Out.Cut ? -1 : Out.Pos;
}

const TCHAR* appFormatScratchArgs(const TCHAR* Fmt, const FFormatArg* Args, INT NumArgs)
{
	// The result lasts until the next call on the same thread, and text beyond 4095 characters is
	// cut without notice.
	thread_local TCHAR Scratch[4096];
	appFormatArgs(Scratch, ARRAY_COUNT(Scratch), Fmt, Args, NumArgs);
	return Scratch;
}
