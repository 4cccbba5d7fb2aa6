// Natives fed operands of another type than they take: bytecode comes from
// package files, so a string, vector or rotator where an int is expected (or
// an int where a string is expected) must be refused without the operand's
// full width landing in the native's parameter.
#include "ScriptTestSupport.h"
#include "core/Base/Strings.h"

#include <functional>

using namespace scripttest;

namespace
{
	struct FOutcome
	{
		INT Value;
		UBOOL Halted;
	};
	FOutcome Evaluate(FScriptAssembler& Code)
	{
		FOutcome Out{-1, 0};
		FScriptFrame Frame(nullptr, nullptr, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(nullptr, &Out.Value);
		Out.Halted = Frame.Halted;
		return Out;
	}
	enum
	{
		NATIVE_ADD_INT = 146,
		NATIVE_CONCAT_STRING = 112,
		NATIVE_LEN_STRING = 125,
	};
}

TEST(NativeOperands, AnOperandOfAnotherWidthIsAScriptErrorAndReadsAsZero)
{
	struct FCase
	{
		const char* Name;
		std::function<void(FScriptAssembler&)> Write;
		INT Expected;
		UBOOL Refused;
	};
	// The refused parameter reads as zero; the ones before it keep their values.
	const FCase Cases[] = {
		{"int + int", [](FScriptAssembler& S) { S.Native(NATIVE_ADD_INT).IntConst(2).IntConst(3).EndParms(); }, 5, 0},
		{"vector + int", [](FScriptAssembler& S) { S.Native(NATIVE_ADD_INT).VectorConst(1.f, 2.f, 3.f).IntConst(3).EndParms(); }, 0, 1},
		{"int + rotator", [](FScriptAssembler& S) { S.Native(NATIVE_ADD_INT).IntConst(3).RotationConst(1, 2, 3).EndParms(); }, 3, 1},
		{"string + int", [](FScriptAssembler& S) { S.Native(NATIVE_ADD_INT).StringConst("abc").IntConst(3).EndParms(); }, 0, 1},
		{"int + a native's string", [](FScriptAssembler& S)
			{ S.Native(NATIVE_ADD_INT).IntConst(1).Native(NATIVE_CONCAT_STRING).StringConst("a").StringConst("b").EndParms().EndParms(); }, 1, 1},
		{"len of a string", [](FScriptAssembler& S) { S.Native(NATIVE_LEN_STRING).StringConst("abcd").EndParms(); }, 4, 0},
		{"len of an empty string", [](FScriptAssembler& S) { S.Native(NATIVE_LEN_STRING).StringConst("").EndParms(); }, 0, 0},
		{"len of a native's string", [](FScriptAssembler& S)
			{ S.Native(NATIVE_LEN_STRING).Native(NATIVE_CONCAT_STRING).StringConst("ab").StringConst("c").EndParms().EndParms(); }, 3, 0},
		// Taken as a string, an int or a vector would be freed as a string's text.
		{"len of an int", [](FScriptAssembler& S) { S.Native(NATIVE_LEN_STRING).IntConst(7).EndParms(); }, 0, 1},
		{"len of a vector", [](FScriptAssembler& S) { S.Native(NATIVE_LEN_STRING).VectorConst(1.f, 2.f, 3.f).EndParms(); }, 0, 1},
	};
	for (const FCase& C : Cases)
	{
		FMessageRecorder Messages;
		FScriptAssembler S;
		C.Write(S);
		ASSERT_FALSE(S.HasError()) << C.Name;
		const FOutcome Out = Evaluate(S);
		EXPECT_EQ(Out.Value, C.Expected) << C.Name;
		EXPECT_EQ(Out.Halted, C.Refused) << C.Name;
		EXPECT_EQ(Messages.Lines.empty(), !C.Refused) << C.Name;
	}
}

TEST(NativeOperands, TokensThatReadATypedOperandRefuseAnotherType)
{
	struct FCase
	{
		const char* Name;
		std::function<void(FScriptAssembler&)> Write;
		UBOOL Refused;
	};
	const FCase Cases[] = {
		{"condition of an int", [](FScriptAssembler& S) { S.Token(EX_JumpIfNot).Word(0).IntConst(1); }, 0},
		{"condition of a vector", [](FScriptAssembler& S) { S.Token(EX_JumpIfNot).Word(0).VectorConst(1.f, 2.f, 3.f); }, 1},
		{"assertion of a string", [](FScriptAssembler& S) { S.Token(EX_Assert).Word(1).StringConst("abc"); }, 1},
		{"string statement of a string", [](FScriptAssembler& S) { S.Token(EX_EatString).StringConst("abc"); }, 0},
		// Taken as a string, the int would be freed as a string's text.
		{"string statement of an int", [](FScriptAssembler& S) { S.Token(EX_EatString).IntConst(7); }, 1},
		{"context of a rotator", [](FScriptAssembler& S)
			{ S.Token(EX_Context).RotationConst(1, 2, 3).Word(5).Byte(4).IntConst(0); }, 1},
	};
	for (const FCase& C : Cases)
	{
		FMessageRecorder Messages;
		FScriptAssembler S;
		C.Write(S);
		S.Token(EX_Return).Token(EX_Nothing);
		ASSERT_FALSE(S.HasError()) << C.Name;
		EXPECT_EQ(RunBody(S, nullptr, nullptr), C.Refused) << C.Name;
		EXPECT_EQ(Messages.Lines.empty(), !C.Refused) << C.Name;
	}
}
