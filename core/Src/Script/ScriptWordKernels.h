// The arithmetic of a native as a plain function of its operands' bytes, for
// natives whose operands and result are all 4 plain bytes: the pre-decoded
// statements call it with operands they read themselves instead of stepping
// the native's handler through the frame. A kernel stands for the handler
// that registered it, and only while the native table still holds that
// handler at its index.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/SafeArith.h"
#include "core/System/PlatformTables.h"
#include "core/Object/NativeRegistry.h"

#include <bit>
#include <cmath>
#include <type_traits>

enum EWordKernelShape : BYTE
{
	WORD_KERNEL_None,
	// Operands by value.
	WORD_KERNEL_Unary,
	WORD_KERNEL_Binary,
	// The first operand by reference (a variable): A op= B, ++A.
	WORD_KERNEL_Assign,
	WORD_KERNEL_IncDec,
};

// The operations that decoded statements compute in place rather than
// through the kernel, or fuse: a kernel that carries an int one computes
// exactly appIntWordOp of it (a binary native: A op B; an assignment: A = A op
// B; an increment or decrement: A = A op 1), since its native is written with
// it.
enum EWordOp : BYTE
{
	WORD_OP_None,
	WORD_OP_IntAdd,
	WORD_OP_IntSubtract,
	WORD_OP_IntMultiply,
	// The comparisons, 1 or 0.
	WORD_OP_IntLess,
	WORD_OP_IntGreater,
	WORD_OP_IntLessEqual,
	WORD_OP_IntGreaterEqual,
	WORD_OP_IntEqual,
	WORD_OP_IntNotEqual,
	// The float natives that an int remainder is written with (int % int
	// goes through floats: FloatToInt(IntToFloat(A) % IntToFloat(B))), which
	// decoded statements take as one operation on the ints (see
	// appScriptIntRemainder). Their kernels compute exactly the functions
	// below.
	WORD_OP_IntToFloat,
	WORD_OP_FloatToInt,
	WORD_OP_FloatRemainder,
};

constexpr bool appIsIntWordOp(BYTE Op) { return Op >= WORD_OP_IntAdd && Op <= WORD_OP_IntNotEqual; }

// Wrapping, as every script int operation is.
template <BYTE Op> inline INT appIntWordOp(INT A, INT B)
{
	if constexpr (Op == WORD_OP_IntAdd) return appWrapAdd(A, B);
	else if constexpr (Op == WORD_OP_IntSubtract) return appWrapSub(A, B);
	else if constexpr (Op == WORD_OP_IntMultiply) return appWrapMul(A, B);
	else if constexpr (Op == WORD_OP_IntLess) return A < B;
	else if constexpr (Op == WORD_OP_IntGreater) return A > B;
	else if constexpr (Op == WORD_OP_IntLessEqual) return A <= B;
	else if constexpr (Op == WORD_OP_IntGreaterEqual) return A >= B;
	else if constexpr (Op == WORD_OP_IntEqual) return A == B;
	else
	{
		static_assert(Op == WORD_OP_IntNotEqual, "an int word operation");
		return A != B;
	}
}

inline FLOAT appScriptIntToFloat(INT A) { return static_cast<FLOAT>(A); }
inline INT appScriptFloatToInt(FLOAT A) { return appTruncToInt(A); }

// The float remainder, bit for bit fmod's (the sign of a zero included),
// except by zero, which gives 0 where fmod gives NaN. Quotients below 2^24
// skip fmod's long division: the truncated quotient q of two floats is then
// exact in doubles and so is A - q * B, which lies in (-|B|, |B|) on A's
// side and needs no more than a float's bits; anything else (an infinite B
// makes the product NaN) falls back to fmod.
inline FLOAT appScriptFloatRemainder(FLOAT A, FLOAT B)
{
	if (B == 0.f) return 0.f;
	const DOUBLE DA = A, DB = B;
	const DOUBLE Quotient = DA / DB;
	if (Quotient > -16777216.0 && Quotient < 16777216.0)
	{
		// The quotient's sign is lost on a zero; a zero remainder takes A's sign below.
		const DOUBLE Rest = DA - static_cast<DOUBLE>(static_cast<INT>(Quotient)) * DB;
		const DOUBLE Limit = std::fabs(DB);
		if (Rest == 0.0) return std::copysign(0.f, A);
		if (DA > 0.0 ? Rest > 0.0 && Rest < Limit : Rest < 0.0 && Rest > -Limit) return static_cast<FLOAT>(Rest);
	}
	return static_cast<FLOAT>(appFmod(A, B));
}

// appScriptFloatToInt(appScriptFloatRemainder(appScriptIntToFloat(A),
// appScriptIntToFloat(B))) without the floats: an int's float is a whole
// number of at most 2^31 in size, the remainder of two whole numbers is the
// C remainder of the integers (truncated quotient, the dividend's sign; a
// zero's sign is lost in the int), smaller than the divisor and so already
// an int when truncated. By zero it is 0, as the float remainder is.
// The whole number an int's float is: the int itself up to 2^24 in size,
// without the round trip through a float (which waits on two conversions).
inline SQWORD appScriptIntFloatWhole(INT A)
{
	if (static_cast<DWORD>(A) + (DWORD(1) << 24) <= (DWORD(2) << 24)) return A;
	return static_cast<SQWORD>(appScriptIntToFloat(A));
}

inline INT appScriptIntRemainder(INT A, INT B)
{
	const SQWORD FA = appScriptIntFloatWhole(A);
	const SQWORD FB = appScriptIntFloatWhole(B);
	if (FB == 0) return 0;
	// Both sizes are at most 2^31, so their remainder is taken in 32 bits (a
	// 64-bit division costs several times a 32-bit one), the sign after.
	const DWORD SizeA = static_cast<DWORD>(FA < 0 ? -FA : FA);
	const DWORD SizeB = static_cast<DWORD>(FB < 0 ? -FB : FB);
	const INT Rest = static_cast<INT>(SizeA % SizeB);
	return FA < 0 ? -Rest : Rest;
}

// appScriptIntRemainder by a divisor known ahead (a constant): the divisor's
// size and a multiplier and shift whose product with a dividend's size
// gives their quotient exactly (any size of at most 2^31 by any of at most
// 2^31), which a division costs many times.
struct FScriptRemainderDivisor
{
	DWORD Size = 0;
	QWORD Multiplier = 0;
	BYTE Shift = 0;
};

inline FScriptRemainderDivisor appScriptRemainderDivisor(INT B)
{
	FScriptRemainderDivisor D;
	const SQWORD FB = appScriptIntFloatWhole(B);
	D.Size = static_cast<DWORD>(FB < 0 ? -FB : FB);
	if (!D.Size) return D;
	// Bits the size takes, rounded up: the multiplier, 2^(32 + Bits) over the
	// size rounded up, has at most 33 bits, and its product with a size of
	// at most 2^31 stays inside 64.
	INT Bits = 0;
	while ((QWORD(1) << Bits) < D.Size) ++Bits;
	D.Shift = static_cast<BYTE>(32 + Bits);
	D.Multiplier = (QWORD(1) << D.Shift) / D.Size + 1;
	return D;
}

inline INT appScriptIntRemainder(INT A, const FScriptRemainderDivisor& D)
{
	if (!D.Size) return 0;
	const SQWORD FA = appScriptIntFloatWhole(A);
	const DWORD SizeA = static_cast<DWORD>(FA < 0 ? -FA : FA);
	const DWORD Quotient = static_cast<DWORD>((static_cast<QWORD>(SizeA) * D.Multiplier) >> D.Shift);
	const INT Rest = static_cast<INT>(SizeA - Quotient * D.Size);
	return FA < 0 ? -Rest : Rest;
}

struct FWordKernel
{
	FNativeHandler Owner = nullptr;
	BYTE Shape = WORD_KERNEL_None;
	DWORD (*Unary)(DWORD A) = nullptr;
	DWORD (*Binary)(DWORD A, DWORD B) = nullptr;
	DWORD (*Assign)(void* A, DWORD B) = nullptr;
	DWORD (*IncDec)(void* A) = nullptr;
	// The operation it computes, when it is one of EWordOp.
	BYTE Op = WORD_OP_None;
};

// The kernel of a one-byte native token, or of a conversion code; none when
// nothing registered one or the table's handler is no longer its owner.
const FWordKernel* appNativeWordKernel(INT Token);
const FWordKernel* appCastWordKernel(INT Code);
BYTE appMarkNativeWordKernel(INT Token, const FWordKernel& Kernel);
BYTE appMarkCastWordKernel(INT Code, const FWordKernel& Kernel);

template <class T> inline constexpr bool GIsScriptWordValue = sizeof(T) == 4 && std::is_trivially_copyable_v<T> && !std::is_pointer_v<T>;

template <class TA, class TR, class Op> DWORD appUnaryWordKernel(DWORD A)
{
	const TR R = Op{}(std::bit_cast<TA>(A));
	return std::bit_cast<DWORD>(R);
}
template <class TA, class TB, class TR, class Op> DWORD appBinaryWordKernel(DWORD A, DWORD B)
{
	const TR R = Op{}(std::bit_cast<TA>(A), std::bit_cast<TB>(B));
	return std::bit_cast<DWORD>(R);
}
// The operation writes its result through the pointer as the native writes
// its Result; a result it leaves unwritten reads as zero, as the scratch does.
template <class TA, class TB, class Op> DWORD appAssignWordKernel(void* A, DWORD B)
{
	DWORD R = 0;
	Op{}(*static_cast<TA*>(A), std::bit_cast<TB>(B), &R);
	return R;
}
template <class TA, class Op> DWORD appIncDecWordKernel(void* A)
{
	DWORD R = 0;
	Op{}(*static_cast<TA*>(A), &R);
	return R;
}

template <class... T> inline constexpr bool GAreScriptWordValues = (GIsScriptWordValue<T> && ...);

// An operation tag holds only for natives of its operand and result types
// (a unary native's second operand type is its first).
template <class TA, class TB, class TR> constexpr BYTE appWordOpTag(BYTE WordOp)
{
	using std::is_same_v;
	const bool Fits = appIsIntWordOp(WordOp)	 ? is_same_v<TA, INT> && is_same_v<TB, INT> && is_same_v<TR, INT>
		: WordOp == WORD_OP_IntToFloat ? is_same_v<TA, INT> && is_same_v<TR, FLOAT>
		: WordOp == WORD_OP_FloatToInt ? is_same_v<TA, FLOAT> && is_same_v<TR, INT>
									   : WordOp == WORD_OP_FloatRemainder && is_same_v<TA, FLOAT> && is_same_v<TB, FLOAT> && is_same_v<TR, FLOAT>;
	return Fits ? WordOp : static_cast<BYTE>(WORD_OP_None);
}

// The kernel of a native of those operand and result types, or none when any
// of them is no 4-byte value.
template <class TA, class TR, class Op> FWordKernel appMakeUnaryKernel(FNativeHandler Owner, BYTE WordOp = WORD_OP_None)
{
	if constexpr (GAreScriptWordValues<TA, TR>)
		return FWordKernel{Owner, WORD_KERNEL_Unary, &appUnaryWordKernel<TA, TR, Op>, nullptr, nullptr, nullptr, appWordOpTag<TA, TA, TR>(WordOp)};
	else return FWordKernel{};
}
// WordOp: the EWordOp the native is written with, on its operands' types only.
template <class TA, class TB, class TR, class Op> FWordKernel appMakeBinaryKernel(FNativeHandler Owner, BYTE WordOp = WORD_OP_None)
{
	if constexpr (GAreScriptWordValues<TA, TB, TR>)
		return FWordKernel{Owner, WORD_KERNEL_Binary, nullptr, &appBinaryWordKernel<TA, TB, TR, Op>, nullptr, nullptr, appWordOpTag<TA, TB, TR>(WordOp)};
	else return FWordKernel{};
}
template <class TA, class TB, class Op> FWordKernel appMakeAssignKernel(FNativeHandler Owner, BYTE WordOp = WORD_OP_None)
{
	if constexpr (GAreScriptWordValues<TA, TB>)
		return FWordKernel{Owner, WORD_KERNEL_Assign, nullptr, nullptr, &appAssignWordKernel<TA, TB, Op>, nullptr, appWordOpTag<TA, TB, TA>(WordOp)};
	else return FWordKernel{};
}
template <class TA, class Op> FWordKernel appMakeIncDecKernel(FNativeHandler Owner, BYTE WordOp = WORD_OP_None)
{
	if constexpr (GAreScriptWordValues<TA>)
		return FWordKernel{Owner, WORD_KERNEL_IncDec, nullptr, nullptr, nullptr, &appIncDecWordKernel<TA, Op>, appWordOpTag<TA, INT, TA>(WordOp)};
	else return FWordKernel{};
}
