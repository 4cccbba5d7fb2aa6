#include "ScriptTestSupport.h"
#include "core/Base/Strings.h"

using namespace scripttest;

namespace
{

	struct ScriptInterpreter : public ::testing::Test
	{
		FMessageRecorder Messages;
		void SetUp() override
		{
			RegisterTestTokens();
			Recorded().clear();
		}
	};
}

TEST_F(ScriptInterpreter, EmptyReturnWritesNothingAndReturnValueIsWritten)
{
	FScriptAssembler A;
	A.Token(EX_Return).Token(EX_Nothing);
	INT Result = 77;
	EXPECT_FALSE(RunBody(A, nullptr, &Result, 4));
	EXPECT_EQ(Result, 77);

	FScriptAssembler B;
	B.Token(Record).IntConst(3).EndParms().Token(EX_Return).IntConst(9);
	EXPECT_FALSE(RunBody(B, nullptr, &Result, 4));
	EXPECT_EQ(Result, 9);
	EXPECT_EQ(Recorded(), std::vector<INT>({3}));
}

TEST_F(ScriptInterpreter, UnknownTokenEndsTheFunctionAndClearsItsResult)
{
	FScriptAssembler A;
	A.Token(Record).IntConst(1).EndParms();
	A.Byte(0x46).IntConst(0x26262626); // operand bytes must not run as tokens
	A.Token(Record).IntConst(2).EndParms().Token(EX_Return).IntConst(5);
	INT Result = 77;
	EXPECT_TRUE(RunBody(A, nullptr, &Result, 4));
	EXPECT_TRUE(Messages.Has("Unknown code token 46"));
	EXPECT_EQ(Recorded(), std::vector<INT>({1}));
	EXPECT_EQ(Result, 0);
}

TEST_F(ScriptInterpreter, MalformedCodeIsStoppedAtEveryBoundary)
{
	struct FCase
	{
		const char* What;
		FScriptAssembler Code;
		std::string Message;
	};
	std::vector<FCase> Cases(12);
	Cases[0].What = "operand cut short";
	Cases[0].Code.Token(EX_IntConst).Byte(1).Byte(2);
	Cases[0].Message = "Bytecode overrun at offset 1";
	Cases[1].What = "jump past the end";
	Cases[1].Code.Token(EX_Jump).Word(500);
	Cases[1].Message = "Jump to 500 outside the script (3 bytes)";
	Cases[2].What = "no return token";
	Cases[2].Code.Token(EX_Nothing);
	Cases[2].Message = "Bytecode overrun at offset 1";
	Cases[3].What = "debug marker of unknown version";
	Cases[3].Code.DebugMarker(7, 1, 2, "x").Token(EX_Return).Token(EX_Nothing);
	Cases[3].Message = "Unknown debug marker version 7";
	Cases[4].What = "more arguments than the native reads";
	Cases[4].Code.Token(Record).IntConst(1).IntConst(2).EndParms().Token(EX_Return).Token(EX_Nothing);
	Cases[4].Message = "Too many parameters at offset 6";
	Cases[5].What = "context skip past the end";
	Cases[5].Code.Token(EX_Context).Token(EX_NoObject).Word(900).Byte(4).IntConst(1);
	Cases[5].Message = "Skip of 900 bytes leaves the script";
	// Each operand of the shift jumps back to the shift: without a bound the
	// machine would nest until the stack ran out.
	Cases[6].What = "an operand that jumps back to its own native";
	Cases[6].Code.Native(149).Token(EX_Jump).Word(0).IntConst(1).EndParms().Token(EX_Return).Token(EX_Nothing);
	Cases[6].Message = "Expressions nested deeper than 512";
	// Values as wide as an object pointer (or wider, with zero bytes past it)
	// pass the width check; their bytes must not be read through as an object.
	const std::string NoObject = "An operand that is no object where an object was expected";
	Cases[7].What = "a vector as the class of a class context";
	Cases[7].Code.Token(EX_ClassContext).VectorConst(1.f, 1.f, 0.f).Word(5).Byte(4).IntConst(1).Token(EX_Return).Token(EX_Nothing);
	Cases[8].What = "a rotation as a context";
	Cases[8].Code.Token(EX_Context).RotationConst(0x1000, 0x2000, 0).Word(5).Byte(4).IntConst(1).Token(EX_Return).Token(EX_Nothing);
	Cases[9].What = "a vector cast to a class";
	Cases[9].Code.Token(EX_MetaCast).Int(0).VectorConst(2.f, 3.f, 0.f).Token(EX_Return).Token(EX_Nothing);
	Cases[10].What = "a vector cast to an object";
	Cases[10].Code.Token(EX_DynamicCast).Int(0).VectorConst(2.f, 3.f, 0.f).Token(EX_Return).Token(EX_Nothing);
	for (INT i = 7; i <= 10; ++i) Cases[i].Message = NoObject;
	// A string where an optional int goes: written over the default's bytes,
	// it would take them for a string of its own to free.
	Cases[11].What = "a string for an optional int";
	Cases[11].Code.Native(127).StringConst("ab").IntConst(0).StringConst("x").EndParms().Token(EX_Return).Token(EX_Nothing);
	Cases[11].Message = "An operand of another type where 4 bytes were expected";
	for (FCase& C : Cases)
	{
		Messages.Lines.clear();
		EXPECT_TRUE(RunBody(C.Code, nullptr, nullptr)) << C.What;
		EXPECT_TRUE(Messages.Has(C.Message)) << C.What << ": " << (Messages.Lines.empty() ? "" : Messages.Lines[0]);
	}
	// A marker of the known version is passed over with its text.
	FScriptAssembler Good;
	Good.DebugMarker(100, 12, 34, "Tick").Token(Record).IntConst(8).EndParms().Token(EX_Return).Token(EX_Nothing);
	Messages.Lines.clear();
	EXPECT_FALSE(RunBody(Good, nullptr, nullptr));
	EXPECT_TRUE(Messages.Lines.empty());
	EXPECT_EQ(Recorded(), std::vector<INT>({1, 8}));
}

TEST_F(ScriptInterpreter, OmittedOptionalParameterKeepsItsDefault)
{
	FScriptAssembler A;
	A.Token(static_cast<EScriptToken>(EX_TestOptional)).EndParms().Token(EX_IntOne);
	FScriptFrame Frame(nullptr, nullptr, A.Data(), A.Size(), 0, nullptr);
	INT Value = 0;
	Frame.Step(nullptr, &Value);
	EXPECT_EQ(Value, 42);
	EXPECT_EQ(*Frame.Code, EX_IntOne); // the end token was consumed exactly once
	FScriptAssembler B;
	B.Token(static_cast<EScriptToken>(EX_TestOptional)).IntConst(7).EndParms();
	EXPECT_EQ(Eval<INT>(B), 7);
}

TEST_F(ScriptInterpreter, ContextOnNoneSkipsTheMemberAndClearsTheResult)
{
	FScriptAssembler A;
	const INT Skip = 4; // the member: a call of the recorder with one byte constant
	A.Token(EX_Context).Token(EX_NoObject).Word(Skip).Byte(4);
	A.Token(Record).Token(EX_IntConstByte).Byte(3).EndParms();
	A.Token(EX_IntOne);
	FScriptFrame Frame(nullptr, nullptr, A.Data(), A.Size(), 0, nullptr);
	INT Value = 55;
	Frame.Step(nullptr, &Value);
	EXPECT_EQ(Value, 0);
	EXPECT_TRUE(Messages.Has("Accessed None"));
	EXPECT_TRUE(Recorded().empty());
	EXPECT_EQ(*Frame.Code, EX_IntOne);
}

TEST_F(ScriptInterpreter, JumpsLoopAndSwitchesPickTheirCase)
{
	// i = 0; while (i < 3) { record(i); i++; }
	BYTE Locals[8] = {};
	FScriptAssembler A;
	const INT Top = A.Here();
	A.Token(EX_JumpIfNot);
	const INT EndSlot = A.WordSlot();
	A.Native(150).Token(Local).Byte(0).IntConst(3).EndParms();
	A.Token(Record).Token(Local).Byte(0).EndParms();
	A.Native(163).Token(Local).Byte(0).EndParms();
	A.Token(EX_Jump).Word(Top);
	A.Patch(EndSlot, A.Here());
	A.Token(EX_Return).Token(EX_Nothing);
	EXPECT_FALSE(RunBody(A, Locals, nullptr));
	EXPECT_EQ(Recorded(), std::vector<INT>({0, 1, 2}));

	// switch on an int and on a string, with a default.
	auto Switch = [](FScriptAssembler& S, bool Strings, const char* Value, INT IntValue) {
		S.Token(EX_Switch).Byte(Strings ? 0 : 4);
		if (Strings) S.StringConst(Value); else S.IntConst(IntValue);
		std::vector<INT> EndSlots;
		for (INT Case = 1; Case <= 2; ++Case)
		{
			S.Token(EX_Case);
			const INT Next = S.WordSlot();
			if (Strings) S.StringConst(Case == 1 ? "ABC" : "def"); else S.IntConst(Case * 10);
			S.Token(Record).IntConst(Case).EndParms();
			S.Token(EX_Jump);
			EndSlots.push_back(S.WordSlot());
			S.Patch(Next, S.Here());
		}
		S.Token(EX_Case).Word(SCRIPT_DEFAULT_CASE);
		S.Token(Record).IntConst(99).EndParms();
		for (INT Slot : EndSlots) S.Patch(Slot, S.Here());
		S.Token(EX_Return).Token(EX_Nothing);
	};
	struct FCase
	{
		bool Strings;
		const char* Text;
		INT Value;
		INT Expected;
	} Cases[] = {{false, "", 10, 1}, {false, "", 20, 2}, {false, "", 5, 99}, {true, "abc", 0, 1}, {true, "DEF", 0, 2}, {true, "", 0, 99}};
	for (const FCase& C : Cases)
	{
		Recorded().clear();
		FScriptAssembler S;
		Switch(S, C.Strings, C.Text, C.Value);
		EXPECT_FALSE(RunBody(S, nullptr, nullptr));
		EXPECT_EQ(Recorded(), std::vector<INT>({C.Expected})) << C.Text << C.Value;
	}
}

namespace
{
	INT GRecursions = 0;
	// Calls the body it sits in again: unbounded recursion in script.
	void execTestRecurse(UObject*, FScriptFrame& Stack, void* Result)
	{
		Stack.FinishParms();
		++GRecursions;
		FScriptFrame Inner(nullptr, nullptr, Stack.CodeStart, static_cast<INT>(Stack.CodeEnd - Stack.CodeStart), 0, nullptr);
		appRunScriptStatements(nullptr, Inner, Result, 4);
	}
}

TEST_F(ScriptInterpreter, RecursionStopsAtTheDepthLimit)
{
	appRegisterNative(3001, &execTestRecurse);
	FScriptAssembler A;
	A.Token(EX_Return).Native(3001).EndParms();
	INT Result = 5;
	GRecursions = 0;
	RunBody(A, nullptr, &Result, 4);
	EXPECT_EQ(GRecursions, SCRIPT_MAX_CALL_DEPTH);
	EXPECT_EQ(Result, 0);
	EXPECT_EQ(GScriptCallDepth, 0);
	EXPECT_TRUE(Messages.Has("Infinite script recursion (250 calls) detected"));
	appRegisterNative(3001, &execBadToken);
}

TEST_F(ScriptInterpreter, AssertReportsTheLineAndGoesOn)
{
	FScriptAssembler A;
	A.Token(EX_Assert).Word(17).Token(EX_False);
	A.Token(EX_Assert).Word(18).Token(EX_True);
	A.Token(Record).IntConst(4).EndParms().Token(EX_Return).Token(EX_Nothing);
	EXPECT_FALSE(RunBody(A, nullptr, nullptr));
	EXPECT_EQ(Messages.Lines, std::vector<std::string>({"Assertion failed, line 17"}));
	EXPECT_EQ(Recorded(), std::vector<INT>({4}));
}
