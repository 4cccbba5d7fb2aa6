#include "ScriptTestSupport.h"
#include "ScriptOwnerTestObject.h"
#include "ObjectSystemFixture.h"
#include "core/Core.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Base/Strings.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace scripttest;

// Objects whose blocks variable tokens reach: a member of the class and one
// of a subclass, and a class outside their chain with a member at the same offset.
IMPLEMENT_CLASS(UScriptOwnerTestObject)

class UScriptOwnerChildObject : public UScriptOwnerTestObject
{
	DECLARE_CLASS(UScriptOwnerChildObject, UScriptOwnerTestObject, 0, ScriptOwnerTest)
	INT Extra;
	void StaticConstructor() { appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("Extra"), CPP_PROPERTY_OFFSET(Extra), TEXT(""), 0); }
};
IMPLEMENT_CLASS(UScriptOwnerChildObject)

class UScriptOwnerOtherObject : public UObject
{
	DECLARE_CLASS(UScriptOwnerOtherObject, UObject, 0, ScriptOwnerTest)
	INT Stranger;
	void StaticConstructor() { appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("Stranger"), CPP_PROPERTY_OFFSET(Stranger), TEXT(""), 0); }
};
IMPLEMENT_CLASS(UScriptOwnerOtherObject)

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

	// The code, objects and structure that the owner rows name: a body with
	// the int local L and the int parameter P, another function's local X, a
	// structure holding a string, and an object of the class with Count and
	// of its subclass with Extra.
	struct FOwnerWorld
	{
		UFunction* Body = nullptr;
		UProperty* L = nullptr;
		UProperty* P = nullptr;
		UProperty* X = nullptr;
		UProperty* Count = nullptr;
		UProperty* Extra = nullptr;
		UProperty* Stranger = nullptr;
		UProperty* Text = nullptr;
		UScriptOwnerChildObject* Object = nullptr;

		static FOwnerWorld& Get()
		{
			static FOwnerWorld W = [] {
				coretest::StartObjectSystem();
				FOwnerWorld Made;
				FArchive Ar;
				for (UClass* C : {UScriptOwnerTestObject::StaticClass(), UScriptOwnerChildObject::StaticClass(), UScriptOwnerOtherObject::StaticClass()})
					C->LayoutProperties(Ar, 0);
				UObject* Package = UObject::CreatePackage(nullptr, TEXT("ScriptOwnerPkg"));
				auto Function = [&](const TCHAR* Name, std::initializer_list<std::pair<const TCHAR*, DWORD>> Locals) {
					UFunction* F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), UScriptOwnerTestObject::StaticClass(), FName(Name)));
					const std::vector<std::pair<const TCHAR*, DWORD>> Order(Locals);
					for (auto It = Order.rbegin(); It != Order.rend(); ++It) appRegisterNativeProperty<UIntProperty>(F, It->first, 0, TEXT(""), It->second);
					F->LayoutProperties(Ar, 1);
					F->CountParms();
					F->Bind();
					return F;
				};
				Made.Body = Function(TEXT("OwnerBody"), {{TEXT("P"), CPF_Parm}, {TEXT("L"), 0}});
				UFunction* Other = Function(TEXT("OwnerOther"), {{TEXT("X"), 0}});
				UStruct* Holder = static_cast<UStruct*>(UObject::ConstructObject(UStruct::StaticClass(), Package, FName(TEXT("OwnerText"))));
				appRegisterNativeProperty<UStrProperty>(Holder, TEXT("Text"), 0, TEXT(""), 0);
				Holder->LayoutProperties(Ar, 1);
				Made.L = Made.Body->FindProperty(TEXT("L"));
				Made.P = Made.Body->FindProperty(TEXT("P"));
				Made.X = Other->FindProperty(TEXT("X"));
				Made.Count = UScriptOwnerTestObject::StaticClass()->FindProperty(TEXT("Count"));
				Made.Extra = UScriptOwnerChildObject::StaticClass()->FindProperty(TEXT("Extra"));
				Made.Stranger = UScriptOwnerOtherObject::StaticClass()->FindProperty(TEXT("Stranger"));
				Made.Text = Holder->FindProperty(TEXT("Text"));
				Made.Object = static_cast<UScriptOwnerChildObject*>(UObject::ConstructObject(UScriptOwnerChildObject::StaticClass(), Package, FName(TEXT("OwnerObject"))));
				for (UObject* O : {static_cast<UObject*>(Made.Body), static_cast<UObject*>(Other), static_cast<UObject*>(Holder), static_cast<UObject*>(Made.Object)})
					O->AddToRootSet();
				return Made;
			}();
			return W;
		}

		// Runs Code as the body on the object three ways: over a copy of its
		// bytes (the token handlers alone), then twice as the body's own script
		// (resolving its operands and decoding its statements, then from what
		// the first run kept). The halt of each run, and the object's class
		// and members afterwards must be as they were.
		std::vector<UBOOL> RunEveryWay(FScriptAssembler& Code)
		{
			std::vector<UBOOL> Halts;
			UClass* Class = Object->GetClass();
			Object->Count = 5;
			Object->Extra = 6;
			Body->Script.Empty();
			for (BYTE B : Code.Bytes) Body->Script.AddItem(B);
			for (INT Run = 0; Run < 3; ++Run)
			{
				alignas(16) BYTE Locals[64] = {};
				std::vector<BYTE> Copy(Code.Bytes);
				FScriptFrame Frame = Run == 0 ? FScriptFrame(Body, Object, Copy.data(), static_cast<INT>(Copy.size()), 0, Locals)
											 : FScriptFrame(Body, Object, 0, Locals);
				appRunScriptStatements(Object, Frame, nullptr, 0);
				Halts.push_back(Frame.Halted);
				EXPECT_EQ(Object->GetClass(), Class);
				EXPECT_EQ(Object->Count, 5);
				EXPECT_EQ(Object->Extra, 6);
			}
			return Halts;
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
	std::vector<FCase> Cases(13);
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
	// The arguments of a call that cannot run are skipped one by one: one that
	// jumps back to itself would be skipped for ever.
	Cases[12].What = "an argument of an unknown call that jumps back to itself";
	Cases[12].Code.Token(EX_FinalFunction).Int(0).Token(EX_Jump).Word(5).EndParms().Token(EX_Return).Token(EX_Nothing);
	Cases[12].Message = "Too many parameters at offset 5";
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
	// Every variable token reaches only the block that its property's owner
	// lays out: a function's locals read as members would reach the object's
	// header by their small offsets. Each is written to, so that a miss
	// overwrites what it reaches.
	FOwnerWorld& W = FOwnerWorld::Get();
	struct FOwnerCase
	{
		const char* What;
		EScriptToken Token;
		UProperty* Property;
		std::string Message;
	} OwnerCases[] = {
		{"a member token naming a function's local", EX_InstanceVariable, W.L, "Property L is no member of ScriptOwnerChildObject"},
		{"a member token naming a function's parameter", EX_InstanceVariable, W.P, "Property P is no member of ScriptOwnerChildObject"},
		{"a member token naming a member of a class outside the chain", EX_InstanceVariable, W.Stranger, "Property Stranger is no member of ScriptOwnerChildObject"},
		{"a default token naming a function's local", EX_DefaultVariable, W.L, "Property L is no member of ScriptOwnerChildObject"},
		{"a local token naming a member", EX_LocalVariable, W.Count, "Property Count is no local of OwnerBody"},
		{"a local token naming another function's local", EX_LocalVariable, W.X, "Property X is no local of OwnerBody"},
		{"a native parameter token naming a member", EX_NativeParm, W.Count, "Property Count is no local of OwnerBody"},
	};
	for (const FOwnerCase& C : OwnerCases)
	{
		FScriptAssembler Code;
		Code.Token(EX_Let).Token(C.Token).Int(H(C.Property)).IntConst(0x41414141).Token(EX_Return).Token(EX_Nothing);
		Messages.Lines.clear();
		EXPECT_EQ(W.RunEveryWay(Code), std::vector<UBOOL>({1, 1, 1})) << C.What;
		EXPECT_EQ(Messages.Lines, std::vector<std::string>(3, C.Message)) << C.What;
	}
	// A member of a structure read from a value of another kind (a vector's
	// bytes where the string's would be) halts rather than copy a string from them.
	{
		FScriptAssembler Code;
		Code.Token(EX_StructMember).Int(H(W.Text)).VectorConst(1.f, 2.f, 3.f).Token(EX_Return).Token(EX_Nothing);
		Messages.Lines.clear();
		EXPECT_EQ(W.RunEveryWay(Code), std::vector<UBOOL>({1, 1, 1}));
		EXPECT_EQ(Messages.Lines, std::vector<std::string>(3, "Struct member Text outside its structure"));
	}
	// The owners themselves: the subclass's object reads its own member, its
	// parent's, and its locals, through every path.
	{
		FScriptAssembler Code;
		Code.Token(EX_Let).Token(EX_LocalVariable).Int(H(W.L)).Native(146).Token(EX_InstanceVariable).Int(H(W.Count))
			.Token(EX_InstanceVariable).Int(H(W.Extra)).EndParms();
		Code.Token(EX_Let).Token(EX_LocalVariable).Int(H(W.P)).Token(EX_DefaultVariable).Int(H(W.Count));
		Code.Token(Record).Token(EX_LocalVariable).Int(H(W.L)).EndParms().Token(EX_Return).Token(EX_Nothing);
		Messages.Lines.clear();
		Recorded().clear();
		EXPECT_EQ(W.RunEveryWay(Code), std::vector<UBOOL>({0, 0, 0}));
		EXPECT_TRUE(Messages.Lines.empty()) << Messages.Lines[0];
		EXPECT_EQ(Recorded(), std::vector<INT>({11, 11, 11}));
	}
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
