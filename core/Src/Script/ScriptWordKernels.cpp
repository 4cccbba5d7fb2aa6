// The registered kernels of the natives whose operands and result are 4
// plain bytes, by one-byte token and by conversion code.
#include "Script/ScriptWordKernels.h"
#include "core/Script/ScriptTokens.h"

namespace
{
	// Constant-initialised: the natives register theirs before the program's entry point.
	FWordKernel GNativeKernels[256];
	FWordKernel GCastKernels[CAST_FUNCTION_COUNT];
}

const FWordKernel* appNativeWordKernel(INT Token)
{
	if (Token < EX_FirstNative || Token >= 256) return nullptr;
	const FWordKernel& K = GNativeKernels[Token];
	return K.Shape != WORD_KERNEL_None && K.Owner == GNativeFunctions[Token] ? &K : nullptr;
}

const FWordKernel* appCastWordKernel(INT Code)
{
	if (Code < 0 || Code >= CAST_FUNCTION_COUNT) return nullptr;
	const FWordKernel& K = GCastKernels[Code];
	return K.Shape == WORD_KERNEL_Unary && K.Owner == GCastFunctions[Code] ? &K : nullptr;
}

BYTE appMarkNativeWordKernel(INT Token, const FWordKernel& Kernel)
{
	if (Token >= EX_FirstNative && Token < 256 && Kernel.Shape != WORD_KERNEL_None) GNativeKernels[Token] = Kernel;
	return 0;
}

BYTE appMarkCastWordKernel(INT Code, const FWordKernel& Kernel)
{
	if (Code >= 0 && Code < CAST_FUNCTION_COUNT && Kernel.Shape == WORD_KERNEL_Unary) GCastKernels[Code] = Kernel;
	return 0;
}
