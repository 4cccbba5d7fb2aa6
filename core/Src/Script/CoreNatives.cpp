// The core's script operators and functions on bools, bytes, ints, floats and
// strings, and the conversions between them.
#include "Script/CoreNativeForms.h"
#include "core/Script/ScriptTokens.h"
#include "core/Base/SafeArith.h"
#include "core/System/PlatformTables.h"
#include "core/Base/Hashes.h"
#include "core/Base/Strings.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/Parse.h"
#include "core/Base/Format.h"

#include <cmath>

// WordOp: the EWordOp of the change (A = appIntWordOp<WordOp>(A, 1)), if any.
#define INCDEC_NATIVE(Name, Index, Type, Pre, Delta, WordOp) \
	struct Name##_Op \
	{ \
		template <class TA> void operator()(TA& A, void* Result) const \
		{ \
			const Type Old = A; \
			A = static_cast<Type>(static_cast<DWORD>(A) + static_cast<DWORD>(Delta)); \
			P_RESULT(Type, Pre ? A : Old) \
		} \
	}; \
	CORE_NATIVE(Name) \
	{ \
		UNUSED_SELF P_GET_REF(Type, A) P_FINISH Name##_Op{}(A, Result); \
	} \
	IMPLEMENT_NATIVE_FUNCTION(Name, Index) \
	CORE_NATIVE_RESULT(Name, Index, Type) \
	static BYTE Name##_Kernel = appMarkNativeWordKernel(Index, appMakeIncDecKernel<Type, Name##_Op>(&Name, WordOp));

namespace
{
	// Collapses a script bool, which travels as an INT, to 0 or 1. The comparisons below need this
	// because two true operands may hold different nonzero values: 4 and 1 both become 1 and
	// compare equal, where a raw comparison of the operands would call them different.
	inline INT Truth(INT V) { return V ? 1 : 0; }
	// Conversion to DWORD is modulo 2^32, so the bits stay as they are: -1 becomes 0xFFFFFFFF.
	// execGreaterGreaterGreater_IntInt uses it to hand appShrU the raw bits of a negative operand,
	// and S turns the shifted bits back into a signed script int.
	inline DWORD U(INT V) { return static_cast<DWORD>(V); }
	inline INT S(DWORD V) { return static_cast<INT>(V); }
}

// Bool.
UNARY_NATIVE(execNot_PreBool, 129, INT, INT, !A)
BINARY_NATIVE(execEqualEqual_BoolBool, 242, INT, INT, Truth(A) == Truth(B))
BINARY_NATIVE(execNotEqual_BoolBool, 243, INT, INT, Truth(A) != Truth(B))
BINARY_NATIVE(execXorXor_BoolBool, 131, INT, INT, Truth(A) != Truth(B))

namespace
{
	// && and ||: the right side sits behind a skip token and is passed over
	// when the left side decides.
	void ShortCircuit(FScriptFrame& Stack, void* Result, INT Decider)
	{
		// The stream holds the left operand, the skip token, the length, the right operand and the
		// end token, in that order. The reads below have to follow it step by step, since each one
		// moves the frame's position for the next.
		P_GET(INT, A)
		const BYTE SkipToken = Stack.ReadByte();
		const INT Length = Stack.ReadWord();
		// Evaluating the left operand may already have halted the frame, and what is read after
		// that says nothing about the script. Testing Halted keeps such a frame from logging a
		// second, misleading error.
		if (SkipToken != EX_Skip && !Stack.Halted)
		{
			Stack.Logf(NAME_Critical, TEXT("Missing skip of a logical operator"));
			Stack.Halt();
		}
		// Decider is the left value that settles the operator: 0 for &&, 1 for ||. With && and a
		// left side of 0, Truth gives 0, which matches, and the right side is skipped. With a left
		// side of 5, Truth gives 1, there is no match, and the right side runs.
		if (Truth(A) == Decider)
		{
			// Both paths have to leave the stream at the same place. This one returns without
			// reading the end token, so Length must cover the right operand and that token
			// together.
			Stack.Skip(Length);
			P_RESULT(INT, Decider)
			return;
		}
		// The right operand is evaluated on this path alone, so a function call in it has no
		// effect when the left side has decided.
		P_GET(INT, B)
		// The end-of-parameters token; these operators take no debug marker.
		Stack.ReadByte();
		// The left side no longer matters here: true && B and false || B both equal B. Truth
		// brings the answer to 0 or 1, the same form that Decider has on the other path.
		P_RESULT(INT, Truth(B))
	}
}
CORE_NATIVE(execAndAnd_BoolBool)
{
	// A false left side settles the operator as 0; after a true one the right side gives the
	// answer.
	UNUSED_SELF ShortCircuit(Stack, Result, 0);
}
// Natives with a hand-written body are tied to their index by a separate line like this one, while
// the operator macros take the index as an argument. The index is what compiled script refers to,
// so changing it would bind existing script to another function.
IMPLEMENT_NATIVE_FUNCTION(execAndAnd_BoolBool, 130)
CORE_NATIVE(execOrOr_BoolBool)
{
	// The mirror of &&: a true left side settles the operator as 1, whatever nonzero value it
	// held.
	UNUSED_SELF ShortCircuit(Stack, Result, 1);
}
IMPLEMENT_NATIVE_FUNCTION(execOrOr_BoolBool, 132)

// Byte.
ASSIGN_NATIVE(execMultiplyEqual_ByteByte, 133, BYTE, BYTE, A = static_cast<BYTE>(A * B))
ASSIGN_NATIVE(execDivideEqual_ByteByte, 134, BYTE, BYTE, if (B) A = static_cast<BYTE>(A / B); else if (Result) { *static_cast<BYTE*>(Result) = 0; return; })
ASSIGN_NATIVE(execAddEqual_ByteByte, 135, BYTE, BYTE, A = static_cast<BYTE>(A + B))
ASSIGN_NATIVE(execSubtractEqual_ByteByte, 136, BYTE, BYTE, A = static_cast<BYTE>(A - B))
INCDEC_NATIVE(execAddAdd_PreByte, 137, BYTE, true, 1, WORD_OP_None)
INCDEC_NATIVE(execSubtractSubtract_PreByte, 138, BYTE, true, -1, WORD_OP_None)
INCDEC_NATIVE(execAddAdd_Byte, 139, BYTE, false, 1, WORD_OP_None)
INCDEC_NATIVE(execSubtractSubtract_Byte, 140, BYTE, false, -1, WORD_OP_None)

// Int: wrapping arithmetic, shifts modulo 32, no traps.
UNARY_NATIVE(execComplement_PreInt, 141, INT, INT, ~A)
UNARY_NATIVE(execSubtract_PreInt, 143, INT, INT, appWrapNeg(A))
INT_WORD_OP_NATIVE(execMultiply_IntInt, 144, WORD_OP_IntMultiply)
BINARY_NATIVE(execDivide_IntInt, 145, INT, INT, appSafeDiv(A, B))
INT_WORD_OP_NATIVE(execAdd_IntInt, 146, WORD_OP_IntAdd)
INT_WORD_OP_NATIVE(execSubtract_IntInt, 147, WORD_OP_IntSubtract)
BINARY_NATIVE(execLessLess_IntInt, 148, INT, INT, appShl(A, B))
BINARY_NATIVE(execGreaterGreater_IntInt, 149, INT, INT, appShr(A, B))
BINARY_NATIVE(execGreaterGreaterGreater_IntInt, 196, INT, INT, S(appShrU(U(A), B)))
INT_WORD_OP_NATIVE(execLess_IntInt, 150, WORD_OP_IntLess)
INT_WORD_OP_NATIVE(execGreater_IntInt, 151, WORD_OP_IntGreater)
INT_WORD_OP_NATIVE(execLessEqual_IntInt, 152, WORD_OP_IntLessEqual)
INT_WORD_OP_NATIVE(execGreaterEqual_IntInt, 153, WORD_OP_IntGreaterEqual)
INT_WORD_OP_NATIVE(execEqualEqual_IntInt, 154, WORD_OP_IntEqual)
INT_WORD_OP_NATIVE(execNotEqual_IntInt, 155, WORD_OP_IntNotEqual)
BINARY_NATIVE(execAnd_IntInt, 156, INT, INT, A & B)
BINARY_NATIVE(execXor_IntInt, 157, INT, INT, A ^ B)
BINARY_NATIVE(execOr_IntInt, 158, INT, INT, A | B)
ASSIGN_NATIVE(execMultiplyEqual_IntFloat, 159, INT, FLOAT, A = appTruncToInt(static_cast<DOUBLE>(static_cast<FLOAT>(A) * B)))
ASSIGN_NATIVE(execDivideEqual_IntFloat, 160, INT, FLOAT, if (B != 0.f) A = appTruncToInt(static_cast<DOUBLE>(static_cast<FLOAT>(A) / B)); else if (Result) { *static_cast<INT*>(Result) = 0; return; })
ASSIGN_WORD_OP_NATIVE(execAddEqual_IntInt, 161, INT, INT, A = appIntWordOp<WORD_OP_IntAdd>(A, B), WORD_OP_IntAdd)
ASSIGN_WORD_OP_NATIVE(execSubtractEqual_IntInt, 162, INT, INT, A = appIntWordOp<WORD_OP_IntSubtract>(A, B), WORD_OP_IntSubtract)
INCDEC_NATIVE(execAddAdd_PreInt, 163, INT, true, 1, WORD_OP_IntAdd)
INCDEC_NATIVE(execSubtractSubtract_PreInt, 164, INT, true, -1, WORD_OP_IntSubtract)
INCDEC_NATIVE(execAddAdd_Int, 165, INT, false, 1, WORD_OP_IntAdd)
INCDEC_NATIVE(execSubtractSubtract_Int, 166, INT, false, -1, WORD_OP_IntSubtract)
UNARY_NATIVE(execRand, 167, INT, INT, A < 1 ? 0 : appRand() % A)
BINARY_NATIVE(execMin, 249, INT, INT, A < B ? A : B)
BINARY_NATIVE(execMax, 250, INT, INT, A > B ? A : B)
CORE_NATIVE(execClamp)
{
	// The lower bound is tested first, which decides the result when the bounds are reversed:
	// Clamp(5, 10, 0) gives 10 because 5 < 10, while Clamp(20, 10, 0) passes that test, fails 20 <
	// 0 and gives 0.
	UNUSED_SELF P_GET(INT, V) P_GET(INT, A) P_GET(INT, B) P_FINISH P_RESULT(INT, V < A ? A : V < B ? V : B)
}
IMPLEMENT_NATIVE_FUNCTION(execClamp, 251)

// Float.
UNARY_NATIVE(execSubtract_PreFloat, 169, FLOAT, FLOAT, -A)
BINARY_NATIVE(execMultiplyMultiply_FloatFloat, 170, FLOAT, FLOAT, static_cast<FLOAT>(appPow(A, B)))
BINARY_NATIVE(execMultiply_FloatFloat, 171, FLOAT, FLOAT, A * B)
BINARY_NATIVE(execDivide_FloatFloat, 172, FLOAT, FLOAT, B == 0.f ? 0.f : A / B)
// fmod by zero is NaN in C; script gets 0.
BINARY_WORD_OP_NATIVE(execPercent_FloatFloat, 173, FLOAT, FLOAT, appScriptFloatRemainder(A, B), WORD_OP_FloatRemainder)
BINARY_NATIVE(execAdd_FloatFloat, 174, FLOAT, FLOAT, A + B)
BINARY_NATIVE(execSubtract_FloatFloat, 175, FLOAT, FLOAT, A - B)
BINARY_NATIVE(execLess_FloatFloat, 176, FLOAT, INT, A < B)
BINARY_NATIVE(execGreater_FloatFloat, 177, FLOAT, INT, A > B)
BINARY_NATIVE(execLessEqual_FloatFloat, 178, FLOAT, INT, A <= B)
BINARY_NATIVE(execGreaterEqual_FloatFloat, 179, FLOAT, INT, A >= B)
BINARY_NATIVE(execEqualEqual_FloatFloat, 180, FLOAT, INT, A == B)
BINARY_NATIVE(execNotEqual_FloatFloat, 181, FLOAT, INT, A != B)
BINARY_NATIVE(execComplementEqual_FloatFloat, 210, FLOAT, INT, std::fabs(A - B) < 0.0001f)
ASSIGN_NATIVE(execMultiplyEqual_FloatFloat, 182, FLOAT, FLOAT, A *= B)
ASSIGN_NATIVE(execDivideEqual_FloatFloat, 183, FLOAT, FLOAT, if (B != 0.f) A /= B; else if (Result) { *static_cast<FLOAT*>(Result) = 0.f; return; })
ASSIGN_NATIVE(execAddEqual_FloatFloat, 184, FLOAT, FLOAT, A += B)
ASSIGN_NATIVE(execSubtractEqual_FloatFloat, 185, FLOAT, FLOAT, A -= B)
UNARY_NATIVE(execAbs, 186, FLOAT, FLOAT, std::fabs(A))
UNARY_NATIVE(execSin, 187, FLOAT, FLOAT, std::sin(A))
UNARY_NATIVE(execCos, 188, FLOAT, FLOAT, std::cos(A))
UNARY_NATIVE(execTan, 189, FLOAT, FLOAT, std::tan(A))
UNARY_NATIVE(execAtan, 190, FLOAT, FLOAT, std::atan(A))
UNARY_NATIVE(execExp, 191, FLOAT, FLOAT, std::exp(A))
UNARY_NATIVE(execLoge, 192, FLOAT, FLOAT, std::log(A))
UNARY_NATIVE(execSqrt, 193, FLOAT, FLOAT, std::sqrt(A))
UNARY_NATIVE(execSquare, 194, FLOAT, FLOAT, A * A)
UNARY_NATIVE(execAsin, 1103, FLOAT, FLOAT, std::asin(A))
UNARY_NATIVE(execAcos, 1502, FLOAT, FLOAT, std::acos(A < -1.f ? -1.f : A > 1.f ? 1.f : A))
BINARY_NATIVE(execPow, 1302, FLOAT, FLOAT, static_cast<FLOAT>(appPow(A, B)))
BINARY_NATIVE(execFMin, 244, FLOAT, FLOAT, A <= B ? A : B)
BINARY_NATIVE(execFMax, 245, FLOAT, FLOAT, A < B ? B : A)
CORE_NATIVE(execFRand)
{
	// P_FINISH stands here even though there are no parameters: the call still carries the end of
	// its parameter list, which has to be consumed before the script goes on.
	UNUSED_SELF P_FINISH P_RESULT(FLOAT, appFrand())
}
IMPLEMENT_NATIVE_FUNCTION(execFRand, 195)
CORE_NATIVE(execLocalFRand)
{
	UNUSED_SELF P_FINISH P_RESULT(FLOAT, appFrandLocal())
}
IMPLEMENT_NATIVE_FUNCTION(execLocalFRand, 197)
CORE_NATIVE(execFClamp)
{
	// Tests in the same order as execClamp, so reversed bounds act alike. A NaN value fails both
	// comparisons and comes out as the upper bound B.
	UNUSED_SELF P_GET(FLOAT, V) P_GET(FLOAT, A) P_GET(FLOAT, B) P_FINISH P_RESULT(FLOAT, V < A ? A : V < B ? V : B)
}
IMPLEMENT_NATIVE_FUNCTION(execFClamp, 246)
CORE_NATIVE(execLerp)
{
	// Alpha is the first parameter, before the two ends. It is not limited to 0..1, so values
	// outside extrapolate: Lerp(0.25, 10, 20) gives 12.5 and Lerp(2, 10, 20) gives 30.
	UNUSED_SELF P_GET(FLOAT, Alpha) P_GET(FLOAT, A) P_GET(FLOAT, B) P_FINISH P_RESULT(FLOAT, A + (B - A) * Alpha)
}
IMPLEMENT_NATIVE_FUNCTION(execLerp, 247)
CORE_NATIVE(execSmerp)
{
	// The weight 3a^2 - 2a^3 runs from 0 to 1 with zero slope at both ends, which makes the blend
	// start and stop softly. For Alpha 0.25 it is 0.1875 - 0.03125 = 0.15625, so going from 10 to
	// 20 gives 11.5625. Alpha is not limited here either: at 2 the weight is 12 - 16 = -4 and the
	// result is -30.
	UNUSED_SELF P_GET(FLOAT, Alpha) P_GET(FLOAT, A) P_GET(FLOAT, B) P_FINISH
	P_RESULT(FLOAT, A + (3.f * Alpha * Alpha - 2.f * Alpha * Alpha * Alpha) * (B - A))
}
IMPLEMENT_NATIVE_FUNCTION(execSmerp, 248)

// String.
BINARY_NATIVE(execConcat_StringString, 112, FString, FString, A + B)
BINARY_NATIVE(execAt_StringString, 168, FString, FString, A + TEXT(" ") + B)
BINARY_NATIVE(execLess_StringString, 115, FString, INT, appStrcmp(*A, *B) < 0)
BINARY_NATIVE(execGreater_StringString, 116, FString, INT, appStrcmp(*A, *B) > 0)
BINARY_NATIVE(execLessEqual_StringString, 120, FString, INT, appStrcmp(*A, *B) <= 0)
BINARY_NATIVE(execGreaterEqual_StringString, 121, FString, INT, appStrcmp(*A, *B) >= 0)
BINARY_NATIVE(execEqualEqual_StringString, 122, FString, INT, appStrcmp(*A, *B) == 0)
BINARY_NATIVE(execNotEqual_StringString, 123, FString, INT, appStrcmp(*A, *B) != 0)
BINARY_NATIVE(execComplementEqual_StringString, 124, FString, INT, appStricmp(*A, *B) == 0)
UNARY_NATIVE(execLen, 125, FString, INT, A.Len())
BINARY_NATIVE(execInStr, 126, FString, INT, A.InStr(B))
CORE_NATIVE(execMid)
{
	// When the script leaves out the count, 65535 stands in for "the rest of the text", so Mid(S,
	// 3) asks for up to 65535 characters from index 3.
	UNUSED_SELF P_GET(FString, A) P_GET(INT, I) P_GET_OPT(INT, J, 65535) P_FINISH
	// A negative start gives nothing rather than shifting the window.
	P_RESULT(FString, I < 0 ? FString() : A.Mid(I, J))
}
IMPLEMENT_NATIVE_FUNCTION(execMid, 127)
CORE_NATIVE(execLeft)
{
	// The count is brought into 0..Len before the call, so Left is not asked for more than the
	// text holds: for "abc", a count of 5 becomes 3 and -1 becomes 0.
	UNUSED_SELF P_GET(FString, A) P_GET(INT, I) P_FINISH
	P_RESULT(FString, A.Left(I < 0 ? 0 : I > A.Len() ? A.Len() : I))
}
IMPLEMENT_NATIVE_FUNCTION(execLeft, 128)
CORE_NATIVE(execRight)
{
	// Limits the count in the same way as execLeft, but takes the characters from the end:
	// Right("abc", 2) gives "bc".
	UNUSED_SELF P_GET(FString, A) P_GET(INT, I) P_FINISH
	P_RESULT(FString, A.Right(I < 0 ? 0 : I > A.Len() ? A.Len() : I))
}
IMPLEMENT_NATIVE_FUNCTION(execRight, 234)
UNARY_NATIVE(execCaps, 235, FString, FString, A.ToUpper())
CORE_NATIVE(execChr)
{
	// The mask keeps the low 16 bits, so 65601 gives the character 65, "A".
	UNUSED_SELF P_GET(INT, I) P_FINISH
	const TCHAR Text[2] = {static_cast<TCHAR>(I & 0xFFFF), 0};
	// The string is built from zero-terminated text. A code whose low 16 bits are 0, such as 0 or
	// 65536, puts the terminator first and gives an empty string.
	P_RESULT(FString, FString(Text))
}
IMPLEMENT_NATIVE_FUNCTION(execChr, 236)
UNARY_NATIVE(execAsc, 237, FString, INT, A.Len() ? static_cast<INT>((*A)[0]) : 0)

// Conversions: each steps its own operand and finishes nothing (token 57 has
// no parameter list).

namespace
{
	// Serves the casts from both byte and int; a byte widens to INT on the way in, so it prints as
	// 0..255.
	FString IntText(INT V)
	{
		// The longest text is "-2147483648", 11 characters and the terminator.
		TCHAR Text[32];
		appSprintf(Text, TEXT("%i"), V);
		return FString(Text);
	}
	// The two words are tried first, in the spelling that execBoolToString writes but without
	// regard to case. Other text is read as a number and is true when that is nonzero: "12" gives
	// 1 and "0" gives 0.
	INT StringToBool(const FString& A)
	{
		if (appStricmp(*A, TEXT("True")) == 0) return 1;
		if (appStricmp(*A, TEXT("False")) == 0) return 0;
		return appAtoi(*A) ? 1 : 0;
	}
	// Two decimals are kept, so going through text loses precision: 0.004 becomes "0.00" and reads
	// back as 0.
	FString FloatText(FLOAT V)
	{
		// The largest FLOAT has 39 digits before the point; with sign, point, two decimals and
		// terminator that makes 44 characters.
		TCHAR Text[64];
		appSprintf(Text, TEXT("%0.2f"), static_cast<DOUBLE>(V));
		return FString(Text);
	}
}

// Bools are INT operands in these casts. Casts to bool test for nonzero, but those from bool to a
// number keep bit 0 alone, so a bool has to hold 0 or 1: a stored 2 would convert to 0. Casts to
// byte keep the low 8 bits, so int 300 gives 44 and -1 gives 255.
CAST_NATIVE(execByteToInt, 58, BYTE, INT, A)
CAST_NATIVE(execByteToBool, 59, BYTE, INT, A ? 1 : 0)
CAST_NATIVE(execByteToFloat, 60, BYTE, FLOAT, A)
CAST_NATIVE(execIntToByte, 61, INT, BYTE, static_cast<BYTE>(A & 0xFF))
CAST_NATIVE(execIntToBool, 62, INT, INT, A ? 1 : 0)
CAST_WORD_OP_NATIVE(execIntToFloat, 63, INT, FLOAT, appScriptIntToFloat(A), WORD_OP_IntToFloat)
CAST_NATIVE(execBoolToByte, 64, INT, BYTE, static_cast<BYTE>(A & 1))
CAST_NATIVE(execBoolToInt, 65, INT, INT, A & 1)
CAST_NATIVE(execBoolToFloat, 66, INT, FLOAT, static_cast<FLOAT>(A & 1))
CAST_NATIVE(execFloatToByte, 67, FLOAT, BYTE, static_cast<BYTE>(appTruncToInt(A) & 0xFF))
CAST_WORD_OP_NATIVE(execFloatToInt, 68, FLOAT, INT, appScriptFloatToInt(A), WORD_OP_FloatToInt)
CAST_NATIVE(execFloatToBool, 69, FLOAT, INT, A != 0.f)
CAST_NATIVE(execStringToByte, 73, FString, BYTE, static_cast<BYTE>(appAtoi(*A) & 0xFF))
CAST_NATIVE(execStringToInt, 74, FString, INT, appAtoi(*A))
CAST_NATIVE(execStringToBool, 75, FString, INT, StringToBool(A))
CAST_NATIVE(execStringToFloat, 76, FString, FLOAT, appAtof(*A))
CAST_NATIVE(execByteToString, 82, BYTE, FString, IntText(A))
CAST_NATIVE(execIntToString, 83, INT, FString, IntText(A))
CAST_NATIVE(execBoolToString, 84, INT, FString, FString(A ? TEXT("True") : TEXT("False")))
CAST_NATIVE(execFloatToString, 85, FLOAT, FString, FloatText(A))
