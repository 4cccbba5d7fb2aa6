// The arithmetic of a native as a plain function of its operands' bytes, for
// natives whose operands and result are all 4 plain bytes: the pre-decoded
// statements call it with operands they read themselves instead of stepping
// the native's handler through the frame. A kernel stands for the handler
// that registered it, and only while the native table still holds that
// handler at its index.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Object/NativeRegistry.h"

#include <bit>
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

struct FWordKernel
{
	FNativeHandler Owner = nullptr;
	BYTE Shape = WORD_KERNEL_None;
	DWORD (*Unary)(DWORD A) = nullptr;
	DWORD (*Binary)(DWORD A, DWORD B) = nullptr;
	DWORD (*Assign)(void* A, DWORD B) = nullptr;
	DWORD (*IncDec)(void* A) = nullptr;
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

// The kernel of a native of those operand and result types, or none when any
// of them is no 4-byte value.
template <class TA, class TR, class Op> FWordKernel appMakeUnaryKernel(FNativeHandler Owner)
{
	if constexpr (GAreScriptWordValues<TA, TR>) return FWordKernel{Owner, WORD_KERNEL_Unary, &appUnaryWordKernel<TA, TR, Op>};
	else return FWordKernel{};
}
template <class TA, class TB, class TR, class Op> FWordKernel appMakeBinaryKernel(FNativeHandler Owner)
{
	if constexpr (GAreScriptWordValues<TA, TB, TR>) return FWordKernel{Owner, WORD_KERNEL_Binary, nullptr, &appBinaryWordKernel<TA, TB, TR, Op>};
	else return FWordKernel{};
}
template <class TA, class TB, class Op> FWordKernel appMakeAssignKernel(FNativeHandler Owner)
{
	if constexpr (GAreScriptWordValues<TA, TB>) return FWordKernel{Owner, WORD_KERNEL_Assign, nullptr, nullptr, &appAssignWordKernel<TA, TB, Op>};
	else return FWordKernel{};
}
template <class TA, class Op> FWordKernel appMakeIncDecKernel(FNativeHandler Owner)
{
	if constexpr (GAreScriptWordValues<TA>) return FWordKernel{Owner, WORD_KERNEL_IncDec, nullptr, nullptr, nullptr, &appIncDecWordKernel<TA, Op>};
	else return FWordKernel{};
}
