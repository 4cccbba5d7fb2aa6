// The shapes the core's natives share: each reads its operands from the
// frame in order, finishes the parameter list and writes its result.
#pragma once

#include "core/Script/CoreNatives.h"

#include <type_traits>

#define CORE_NATIVE(Name) void Name(UObject* Self, FScriptFrame& Stack, void* Result)
// A native whose result is 4 plain bytes is marked so for its operands' readers.
#define CORE_NATIVE_RESULT(Name, Index, ResultType) \
	static BYTE Name##_PlainWord = sizeof(ResultType) == 4 && std::is_trivially_copyable_v<ResultType> ? appMarkPlainWordNative(Index, &Name) : 0;
#define UNUSED_SELF (void)Self;

// Binary operators of one operand type.
#define BINARY_NATIVE(Name, Index, Type, ResultType, Expr) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(Type, A) P_GET(Type, B) P_FINISH P_RESULT(ResultType, Expr) \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index) \
	CORE_NATIVE_RESULT(Name, Index, ResultType)
// Binary operators of two operand types.
#define BINARY_NATIVE2(Name, Index, TypeA, TypeB, ResultType, Expr) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(TypeA, A) P_GET(TypeB, B) P_FINISH P_RESULT(ResultType, Expr) \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index) \
	CORE_NATIVE_RESULT(Name, Index, ResultType)
#define UNARY_NATIVE(Name, Index, Type, ResultType, Expr) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(Type, A) P_FINISH P_RESULT(ResultType, Expr) \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index) \
	CORE_NATIVE_RESULT(Name, Index, ResultType)
// A = A op B on the variable; the result is the new value.
#define ASSIGN_NATIVE(Name, Index, Type, BType, Statement) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET_REF(Type, A) P_GET(BType, B) P_FINISH Statement; \
		P_RESULT(Type, A) \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index) \
	CORE_NATIVE_RESULT(Name, Index, Type)
// Conversions (token 57): a cast has no parameter list to finish.
#define CAST_NATIVE(Name, Code, Type, ResultType, Expr) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(Type, A) P_RESULT(ResultType, Expr) \
	} \
	IMPLEMENT_CAST_FUNCTION(Name, Code) \
	static BYTE Name##_PlainWord = sizeof(ResultType) == 4 && std::is_trivially_copyable_v<ResultType> ? appMarkPlainWordCast(Code, &Name) : 0;
