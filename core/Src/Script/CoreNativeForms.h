// The shapes the core's natives share: each reads its operands from the
// frame in order, finishes the parameter list and writes its result.
#pragma once

#include "core/Script/CoreNatives.h"
#include "Script/ScriptWordKernels.h"

#include <type_traits>

#define CORE_NATIVE(Name) void Name(UObject* Self, FScriptFrame& Stack, void* Result)
// A native whose result is 4 plain bytes is marked so for its operands'
// readers. Any other passes no handler, which marks nothing, as a native whose
// operands are no 4-byte values registers an empty word kernel.
template <class ResultType> constexpr FNativeHandler appPlainWordHandler(FNativeHandler Handler)
{
	if constexpr (sizeof(ResultType) == 4 && std::is_trivially_copyable_v<ResultType>) return Handler;
	else return nullptr;
}
#define CORE_NATIVE_RESULT(Name, Index, ResultType) \
	static BYTE Name##_PlainWord = appMarkPlainWordNative(Index, appPlainWordHandler<ResultType>(&Name));
#define UNUSED_SELF (void)Self;

// The same arithmetic as a function of the operands alone, for natives whose
// operands and result are 4 plain bytes (see ScriptWordKernels.h).
#define CORE_UNARY_KERNEL(Name, Index, Mark, Type, ResultType, Expr, WordOp) \
	struct Name##_Op \
	{ \
		template <class TA> auto operator()(TA A) const { return (Expr); } \
	}; \
	static BYTE Name##_Kernel = Mark(Index, appMakeUnaryKernel<Type, ResultType, Name##_Op>(&Name, WordOp));
#define CORE_BINARY_KERNEL(Name, Index, TypeA, TypeB, ResultType, Expr, WordOp) \
	struct Name##_Op \
	{ \
		template <class TA, class TB> auto operator()(TA A, TB B) const { return (Expr); } \
	}; \
	static BYTE Name##_Kernel = appMarkNativeWordKernel(Index, appMakeBinaryKernel<TypeA, TypeB, ResultType, Name##_Op>(&Name, WordOp));

// Binary operators of one operand type; WordOp: the EWordOp it computes, if any.
#define BINARY_NATIVE(Name, Index, Type, ResultType, Expr) BINARY_WORD_OP_NATIVE(Name, Index, Type, ResultType, Expr, WORD_OP_None)
#define BINARY_WORD_OP_NATIVE(Name, Index, Type, ResultType, Expr, WordOp) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(Type, A) P_GET(Type, B) P_FINISH P_RESULT(ResultType, Expr) \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index) \
	CORE_NATIVE_RESULT(Name, Index, ResultType) \
	CORE_BINARY_KERNEL(Name, Index, Type, Type, ResultType, Expr, WordOp)
// An int operator that decoded statements compute in place (see EWordOp):
// native, kernel and decoded statements share its arithmetic.
#define INT_WORD_OP_NATIVE(Name, Index, WordOp) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(INT, A) P_GET(INT, B) P_FINISH P_RESULT(INT, appIntWordOp<WordOp>(A, B)) \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index) \
	CORE_NATIVE_RESULT(Name, Index, INT) \
	CORE_BINARY_KERNEL(Name, Index, INT, INT, INT, appIntWordOp<WordOp>(A, B), WordOp)
// Binary operators of two operand types.
#define BINARY_NATIVE2(Name, Index, TypeA, TypeB, ResultType, Expr) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(TypeA, A) P_GET(TypeB, B) P_FINISH P_RESULT(ResultType, Expr) \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index) \
	CORE_NATIVE_RESULT(Name, Index, ResultType) \
	CORE_BINARY_KERNEL(Name, Index, TypeA, TypeB, ResultType, Expr, WORD_OP_None)
#define UNARY_NATIVE(Name, Index, Type, ResultType, Expr) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(Type, A) P_FINISH P_RESULT(ResultType, Expr) \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index) \
	CORE_NATIVE_RESULT(Name, Index, ResultType) \
	CORE_UNARY_KERNEL(Name, Index, appMarkNativeWordKernel, Type, ResultType, Expr, WORD_OP_None)
// A = A op B on the variable; the result is the new value. WordOp: the
// EWordOp that Statement computes (A = appIntWordOp<WordOp>(A, B)), if any.
#define ASSIGN_NATIVE(Name, Index, Type, BType, Statement) ASSIGN_WORD_OP_NATIVE(Name, Index, Type, BType, Statement, WORD_OP_None)
#define ASSIGN_WORD_OP_NATIVE(Name, Index, Type, BType, Statement, WordOp) \
	struct Name##_Op \
	{ \
		template <class TA, class TB> void operator()(TA& A, TB B, void* Result) const \
		{ \
			Statement; \
			P_RESULT(Type, A) \
		} \
	}; \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET_REF(Type, A) P_GET(BType, B) P_FINISH Name##_Op{}(A, B, Result); \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index) \
	CORE_NATIVE_RESULT(Name, Index, Type) \
	static BYTE Name##_Kernel = appMarkNativeWordKernel(Index, appMakeAssignKernel<Type, BType, Name##_Op>(&Name, WordOp));
// Conversions (token 57): a cast has no parameter list to finish.
#define CAST_NATIVE(Name, Code, Type, ResultType, Expr) CAST_WORD_OP_NATIVE(Name, Code, Type, ResultType, Expr, WORD_OP_None)
#define CAST_WORD_OP_NATIVE(Name, Code, Type, ResultType, Expr, WordOp) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(Type, A) P_RESULT(ResultType, Expr) \
	} \
	IMPLEMENT_CAST_FUNCTION(Name, Code) \
	static BYTE Name##_PlainWord = appMarkPlainWordCast(Code, appPlainWordHandler<ResultType>(&Name)); \
	CORE_UNARY_KERNEL(Name, Code, appMarkCastWordKernel, Type, ResultType, Expr, WordOp)
