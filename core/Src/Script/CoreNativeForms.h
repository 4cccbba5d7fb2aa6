// The shapes the core's natives share: each reads its operands from the
// frame in order, finishes the parameter list and writes its result.
#pragma once

#include "core/Script/CoreNatives.h"

#define CORE_NATIVE(Name) void Name(UObject* Self, FScriptFrame& Stack, void* Result)
#define UNUSED_SELF (void)Self;

// Binary operators of one operand type.
#define BINARY_NATIVE(Name, Index, Type, ResultType, Expr) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(Type, A) P_GET(Type, B) P_FINISH P_RESULT(ResultType, Expr) \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index)
// Binary operators of two operand types.
#define BINARY_NATIVE2(Name, Index, TypeA, TypeB, ResultType, Expr) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(TypeA, A) P_GET(TypeB, B) P_FINISH P_RESULT(ResultType, Expr) \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index)
#define UNARY_NATIVE(Name, Index, Type, ResultType, Expr) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(Type, A) P_FINISH P_RESULT(ResultType, Expr) \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index)
// A = A op B on the variable; the result is the new value.
#define ASSIGN_NATIVE(Name, Index, Type, BType, Statement) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET_REF(Type, A) P_GET(BType, B) P_FINISH Statement; \
		P_RESULT(Type, A) \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index)
// Conversions (token 57): a cast has no parameter list to finish.
#define CAST_NATIVE(Name, Code, Type, ResultType, Expr) \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET(Type, A) P_RESULT(ResultType, Expr) \
	} \
	IMPLEMENT_CAST_FUNCTION(Name, Code)
