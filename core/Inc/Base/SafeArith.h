// Two's-complement arithmetic the game's data relies on, written without
// undefined behaviour: wrapping add/sub/mul, shifts modulo 32, division that
// cannot trap, and float-to-int conversions that saturate.
#pragma once

#include "core/Base/CoreTypes.h"
#include <cmath>

inline INT appWrapAdd(INT A, INT B) { return static_cast<INT>(static_cast<DWORD>(A) + static_cast<DWORD>(B)); }
inline INT appWrapSub(INT A, INT B) { return static_cast<INT>(static_cast<DWORD>(A) - static_cast<DWORD>(B)); }
inline INT appWrapMul(INT A, INT B) { return static_cast<INT>(static_cast<DWORD>(A) * static_cast<DWORD>(B)); }
inline INT appWrapNeg(INT A) { return static_cast<INT>(0u - static_cast<DWORD>(A)); }

// Shift counts are taken modulo 32, as the processor does.
inline INT appShl(INT A, INT B) { return static_cast<INT>(static_cast<DWORD>(A) << (B & 31)); }
inline INT appShr(INT A, INT B) { return A >> (B & 31); }
inline DWORD appShrU(DWORD A, INT B) { return A >> (B & 31); }

// Division and remainder: zero divisors give 0, INT_MIN / -1 wraps to INT_MIN.
inline INT appSafeDiv(INT A, INT B)
{
	if (B == 0) return 0;
	if (B == -1) return appWrapNeg(A);
	return A / B;
}
inline INT appSafeMod(INT A, INT B)
{
	if (B == 0 || B == -1) return 0;
	return A % B;
}

// Truncation toward zero that saturates out-of-range values and maps NaN to 0.
inline INT appTruncToInt(DOUBLE F)
{
	if (!(F == F)) return 0;
	if (F >= 2147483647.0) return 0x7fffffff;
	if (F <= -2147483648.0) return static_cast<INT>(0x80000000u);
	return static_cast<INT>(F);
}
inline SQWORD appTruncToInt64(DOUBLE F)
{
	if (!(F == F)) return 0;
	if (F >= 9223372036854775807.0) return INT64_MAX;
	if (F <= -9223372036854775808.0) return INT64_MIN;
	return static_cast<SQWORD>(F);
}
inline DWORD appTruncToDword(DOUBLE F)
{
	if (!(F == F) || F <= 0.0) return 0;
	if (F >= 4294967295.0) return 0xffffffffu;
	return static_cast<DWORD>(F);
}
inline BYTE appTruncToByte(DOUBLE F) { return static_cast<BYTE>(appTruncToInt(F)); }
// Round half to even, then saturate.
inline INT appRoundToInt(DOUBLE F)
{
	if (!(F == F)) return 0;
	return appTruncToInt(std::nearbyint(F));
}
