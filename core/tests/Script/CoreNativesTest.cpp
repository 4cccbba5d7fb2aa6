/*
 * Assembles short bytecode expressions, evaluates them through the script interpreter and compares
 * the results with fixed values. Natives are picked by number and conversions by cast code, with
 * operands written inline as constants or, for the assignment operators, read from a small block
 * of local variables. The cases lean on the edges: division by zero, wrapping integers, odd string
 * counts and the sign of a zero remainder. Two tests look past the value: one checks that a
 * skipped right operand never runs, the other which entries of the cast table are filled.
 */
#include "ScriptTestSupport.h"
#include "core/Base/Strings.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

using namespace scripttest;

namespace
{
	FScriptAssembler Call2Int(INT Native, INT A, INT B)
	{
		FScriptAssembler S;
		S.Native(Native).IntConst(A).IntConst(B).EndParms();
		return S;
	}
	FScriptAssembler Call2Float(INT Native, FLOAT A, FLOAT B)
	{
		FScriptAssembler S;
		S.Native(Native).FloatConst(A).FloatConst(B).EndParms();
		return S;
	}
}

TEST(CoreNatives, IntOperatorsGiveDefinedResults)
{
	// Division truncates toward zero (-7 / 2 is -3), and INT_MIN / -1, which overflows in C++,
	// must give INT_MIN. Shift counts wrap at 32, so 1 shifted by 33 gives 2. Native 196 shifts in
	// zeros: -8 is 0xFFFFFFF8, and 28 places down leaves 15.
	struct FCase
	{
		INT Native, A, B, Expected;
	} Cases[] = {
		{145, 7, 0, 0}, {145, -7, 2, -3}, {145, INT_MIN, -1, INT_MIN}, {148, 1, 33, 2}, {149, -8, 1, -4},
		{196, -8, 28, 15}, {146, INT_MAX, 1, INT_MIN}, {144, 65536, 65536, 0}, {147, INT_MIN, 1, INT_MAX},
		{150, 1, 2, 1}, {153, 1, 2, 0}, {154, 3, 3, 1}, {156, 6, 3, 2}, {157, 6, 3, 5}, {158, 6, 3, 7},
		{249, -2, 5, -2}, {250, -2, 5, 5}, {167, 0, 0, 0}, {167, -3, 0, 0}};
	for (const FCase& C : Cases)
	{
		// Native 167 takes one operand, so its B column is unused. A limit of zero or below must
		// give 0.
		FScriptAssembler S = C.Native == 167 ? FScriptAssembler() : Call2Int(C.Native, C.A, C.B);
		if (C.Native == 167) S.Native(167).IntConst(C.A).EndParms();
		EXPECT_EQ(Eval<INT>(S), C.Expected) << C.Native << " " << C.A << " " << C.B;
	}
	FScriptAssembler Clamp;
	Clamp.Native(251).IntConst(12).IntConst(0).IntConst(10).EndParms();
	EXPECT_EQ(Eval<INT>(Clamp), 10);
}

TEST(CoreNatives, FloatOperatorsGiveDefinedResults)
{
	// A zero divisor gives 0 for both division and remainder, not infinity or NaN. The remainder
	// keeps the sign of the dividend: -7 % 3 is -1.
	struct FCase
	{
		INT Native;
		FLOAT A, B, Expected;
	} Cases[] = {{172, 7.5f, 0.f, 0.f}, {172, 7.5f, 2.5f, 3.f}, {173, 7.f, 0.f, 0.f}, {173, -7.f, 3.f, -1.f},
		{170, 2.f, 10.f, 1024.f}, {244, 1.f, 1.f, 1.f}, {245, 1.f, 2.f, 2.f}};
	for (const FCase& C : Cases)
	{
		FScriptAssembler S = Call2Float(C.Native, C.A, C.B);
		EXPECT_FLOAT_EQ(Eval<FLOAT>(S), C.Expected) << C.Native;
	}
	// Native 210 compares with a tolerance: a difference of 0.00005 still counts as equal.
	FScriptAssembler Near = Call2Float(210, 1.f, 1.00005f);
	EXPECT_EQ(Eval<INT>(Near), 1);
	FScriptAssembler Acos;
	Acos.Native(1502).FloatConst(2.f).EndParms();
	EXPECT_FLOAT_EQ(Eval<FLOAT>(Acos), 0.f);
	FScriptAssembler Lerp;
	// The blend factor comes first: 10 + 0.25 * (20 - 10) = 12.5.
	Lerp.Native(247).FloatConst(0.25f).FloatConst(10.f).FloatConst(20.f).EndParms();
	EXPECT_FLOAT_EQ(Eval<FLOAT>(Lerp), 12.5f);
}

// The float remainder is exactly the C library's fmod, bit for bit (the sign
// of a zero included), over edge cases and a fixed sweep of operands whose
// quotients run from tiny to far past what a float counts exactly.
TEST(CoreNatives, TheFloatRemainderIsExactlyTheLibrarysOne)
{
	const FLOAT Inf = INFINITY;
	std::vector<std::pair<FLOAT, FLOAT>> Pairs = {{7.f, 3.f}, {-7.f, 3.f}, {7.f, -3.f}, {-6.f, 3.f}, {6.f, -3.f}, {0.f, 5.f}, {-0.f, 5.f},
		{5.5f, 0.25f}, {16777217.f, 3.f}, {3e38f, 1e-38f}, {1e-40f, 3e-41f}, {0.1f, 0.01f}, {1.f, 0.1f}, {16777215.f, 1.f},
		{-16777216.f, 0.999999f}, {2.f, Inf}, {-2.f, Inf}, {Inf, 2.f}, {NAN, 2.f}, {2.f, NAN}, {0.99999994f, 1.f}, {1.f, 0.99999994f}};
	// A fixed sweep: signs, mantissas and exponents from a linear congruential sequence.
	DWORD Seed = 12345;
	// Unsigned arithmetic wraps, so the sequence, and with it the operand list, is the same on
	// each run.
	auto Next = [&Seed] { Seed = Seed * 1664525u + 1013904223u; return Seed; };
	auto Make = [&Next](INT MinExp, INT Span) {
		const DWORD Bits = Next();
		// The top 24 bits with the lowest one set make an odd, non-zero mantissa that a float
		// holds exactly, so no divisor is zero. The sign comes from bit 0, which the shift
		// discards, and a second draw gives the exponent, from MinExp to MinExp + Span - 1.
		return std::ldexp(static_cast<FLOAT>((Bits >> 8) | 1), static_cast<INT>(Next() % static_cast<DWORD>(Span)) + MinExp) * ((Bits & 1) ? -1.f : 1.f);
	};
	for (INT i = 0; i < 4000; ++i) Pairs.push_back({Make(-40, 80), Make(-40, 80)});
	for (INT i = 0; i < 1000; ++i) Pairs.push_back({Make(-10, 20), Make(-14, 10)});
	INT Mismatches = 0;
	for (const auto& [A, B] : Pairs)
	{
		FScriptAssembler S = Call2Float(173, A, B);
		const FLOAT Got = Eval<FLOAT>(S);
		// Floats widen to double exactly, and the remainder of two floats fits a float again, so
		// the cast back loses nothing.
		const FLOAT Want = static_cast<FLOAT>(std::fmod(static_cast<double>(A), static_cast<double>(B)));
		// Compared as bytes because == takes -0 and 0 as equal, and -6 % 3 must be -0. NaN is
		// tested apart, since its bits may differ.
		const bool Same = std::isnan(Want) ? std::isnan(Got) : std::memcmp(&Got, &Want, sizeof(FLOAT)) == 0;
		if (!Same && ++Mismatches <= 5) ADD_FAILURE() << A << " % " << B << ": " << Got << " where fmod gives " << Want;
	}
	EXPECT_EQ(Mismatches, 0);
}

TEST(CoreNatives, AssignmentOperatorsChangeTheVariable)
{
	RegisterTestTokens();
	// The variable and the result are checked separately because they can differ. 5 * 1.5 is 7.5,
	// stored as 7; dividing by 0 keeps 5 but yields 0; native 165 leaves 5 and yields the old 4,
	// while 163 yields the new 5.
	struct FCase
	{
		INT Native;
		INT Start;
		bool FloatOperand;
		FLOAT Operand;
		INT ExpectedVariable, ExpectedResult;
	} Cases[] = {{159, 5, true, 1.5f, 7, 7}, {160, 5, true, 0.f, 5, 0}, {160, 7, true, 2.f, 3, 3},
		{161, INT_MAX, false, 1.f, INT_MIN, INT_MIN}, {165, 4, false, 0.f, 5, 4}, {163, 4, false, 0.f, 5, 5},
		{163, INT_MAX, false, 0.f, INT_MIN, INT_MIN}, {166, INT_MIN, false, 0.f, INT_MAX, INT_MIN}};
	for (const FCase& C : Cases)
	{
		alignas(8) BYTE Locals[8] = {};
		std::memcpy(Locals, &C.Start, 4);
		FScriptAssembler S;
		S.Native(C.Native).Token(Local).Byte(0);
		// Natives 163, 165 and 166 take the variable alone, so no second operand is written for
		// them.
		if (C.Native == 159 || C.Native == 160) S.FloatConst(C.Operand);
		else if (C.Native == 161) S.IntConst(static_cast<INT>(C.Operand));
		S.EndParms();
		EXPECT_EQ(Eval<INT>(S, Locals), C.ExpectedResult) << C.Native;
		INT Variable;
		std::memcpy(&Variable, Locals, 4);
		EXPECT_EQ(Variable, C.ExpectedVariable) << C.Native;
	}
}

TEST(CoreNatives, StringOperatorsAndFunctions)
{
	// Native 122 minds case and 124 does not. Native 126 gives a zero-based place, 2 for "cd" in
	// "abcdef", or -1 when the text is not found.
	struct FCase
	{
		INT Native;
		const char* A;
		const char* B;
		INT Expected;
	} Compare[] = {{115, "abc", "abd", 1}, {122, "ABC", "abc", 0}, {124, "ABC", "abc", 1}, {123, "a", "a", 0},
		{126, "abcdef", "cd", 2}, {126, "abc", "x", -1}};
	for (const FCase& C : Compare)
	{
		FScriptAssembler S;
		S.Native(C.Native).StringConst(C.A).StringConst(C.B).EndParms();
		EXPECT_EQ(Eval<INT>(S), C.Expected) << C.Native << C.A << C.B;
	}
	struct FTextCase
	{
		const char* What;
		FScriptAssembler Code;
		const char* Expected;
	};
	std::vector<FTextCase> Texts(7);
	// The parameters end after the start position, so the count is left out and the rest of the
	// string is taken.
	Texts[0] = {"Mid no count", {}, "cdef"};
	Texts[0].Code.Native(127).StringConst("abcdef").IntConst(2).EndParms();
	Texts[1] = {"Left 5", {}, "abc"};
	Texts[1].Code.Native(128).StringConst("abc").IntConst(5).EndParms();
	Texts[2] = {"Right -1", {}, ""};
	Texts[2].Code.Native(234).StringConst("abc").IntConst(-1).EndParms();
	Texts[3] = {"Concat/At", {}, "ab c"};
	Texts[3].Code.Native(168).StringConst("ab").StringConst("c").EndParms();
	Texts[4] = {"third", {}, "0.33"};
	Texts[4].Code.Cast(85).FloatConst(1.f / 3.f);
	Texts[5] = {"bool", {}, "True"};
	Texts[5].Code.Cast(84).Token(EX_True);
	Texts[6] = {"Caps", {}, "ABC"};
	Texts[6].Code.Native(235).StringConst("aBc").EndParms();
	for (FTextCase& C : Texts)
		EXPECT_EQ(coretest::Narrow(*Eval<FString>(C.Code)), C.Expected) << C.What;
	FScriptAssembler Asc;
	Asc.Native(237).StringConst("").EndParms();
	EXPECT_EQ(Eval<INT>(Asc), 0);
	// Words are matched without regard to case, and a non-zero number also counts as true.
	for (const char* Text : {"TRUE", "7"})
	{
		FScriptAssembler B;
		B.Cast(75).StringConst(Text);
		EXPECT_EQ(Eval<INT>(B), 1) << Text;
	}
	FScriptAssembler X;
	X.Cast(75).StringConst("x");
	EXPECT_EQ(Eval<INT>(X), 0);
}

TEST(CoreNatives, ShortCircuitSkipsTheRightSide)
{
	RegisterTestTokens();
	Recorded().clear();
	for (INT Native : {130, 132})
	{
		FScriptAssembler S;
		S.Native(Native).Token(Native == 130 ? EX_False : EX_True).Token(EX_Skip);
		// The skip length is known only once the right side is written, so a slot is kept and
		// patched. It counts from just behind the slot to the end of the operand's own EndParms.
		const INT Len = S.WordSlot();
		const INT From = S.Here();
		S.Token(static_cast<EScriptToken>(EX_TestRecord)).IntConst(1).EndParms().Token(EX_True).EndParms();
		S.Patch(Len, S.Here() - From);
		// A marker behind the expression: after the step the frame must stand exactly here, which
		// shows the skip length was applied in full.
		S.Token(EX_IntOne);
		FScriptFrame Frame(nullptr, nullptr, S.Data(), S.Size(), 0, nullptr);
		INT Value = 9;
		Frame.Step(nullptr, &Value);
		EXPECT_EQ(Value, Native == 130 ? 0 : 1);
		EXPECT_EQ(*Frame.Code, EX_IntOne);
	}
	EXPECT_TRUE(Recorded().empty());
}

TEST(CoreNatives, UnlistedCastCodesReachTheBadTokenHandler)
{
	for (INT Code = 0; Code < CAST_FUNCTION_COUNT; ++Code)
	{
		// The table is filled from 57 to 89 except 70, which makes 32 codes; the rest must hold
		// the bad token handler so that stray codes in bytecode are caught.
		const bool Listed = Code >= 57 && Code <= 89 && Code != 70;
		if (Listed)
		{
			EXPECT_NE(GCastFunctions[Code], &execBadToken) << Code;
		}
		else
		{
			EXPECT_EQ(GCastFunctions[Code], &execBadToken) << Code;
		}
	}
}
