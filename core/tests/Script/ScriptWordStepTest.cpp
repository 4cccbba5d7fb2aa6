// The word steps: int statements over locals and constants that the decoded
// form runs as one step with their arithmetic in place. The locals i, n and s
// of the rows are named Index, Limit and Sum: names are shared by the whole
// program, and the first spelling made of one is the one every test sees. Each statement runs
// through the token handlers (over a copy of its bytes) and twice as the
// function's own script; all three must end alike and as the row says, and
// the statements of other shapes must keep to the decoded or handler paths.
#include "ScriptTestSupport.h"
#include "ScriptOwnerTestObject.h"
#include "ScriptIntFunction.h"
#include "ObjectSystemFixture.h"
#include "core/Core.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "Script/ScriptStream.h"

#include <climits>
#include <cstddef>
#include <vector>

using namespace scripttest;

namespace
{
	const DWORD RETURN_PARM = DWORD(CPF_Parm) | CPF_ReturnParm;

	enum class EOperand { None, I, N, S, Count, Const, Byte, Zero, One };
	struct FOperand
	{
		EOperand Kind = EOperand::None;
		INT Value = 0;
	};
	const FOperand OpI{EOperand::I}, OpN{EOperand::N}, OpS{EOperand::S}, OpCount{EOperand::Count}, OpZero{EOperand::Zero}, OpOne{EOperand::One};
	FOperand Const(INT V) { return {EOperand::Const, V}; }
	FOperand Byte(INT V) { return {EOperand::Byte, V}; }

	struct ScriptWordSteps : public ::testing::Test
	{
		FMessageRecorder Messages;
		UScriptOwnerTestObject* Obj = nullptr;
		UBOOL SavedScriptable = 0;

		void SetUp() override
		{
			coretest::StartObjectSystem();
			static UScriptOwnerTestObject* Made = [] {
				UClass* Class = UScriptOwnerTestObject::StaticClass();
				FArchive Ar;
				Class->LayoutProperties(Ar, 0);
				UObject* Package = UObject::CreatePackage(nullptr, TEXT("ScriptWordStepPkg"));
				auto* O = static_cast<UScriptOwnerTestObject*>(UObject::ConstructObject(Class, Package, FName(TEXT("WordStepObject"))));
				O->AddToRootSet();
				return O;
			}();
			Obj = Made;
			SavedScriptable = GIsScriptable;
			GIsScriptable = 1;
		}
		void TearDown() override { GIsScriptable = SavedScriptable; }

		UFunction* MakeFunction(const TCHAR* Name, std::initializer_list<FScriptIntProperty> Properties) { return appMakeIntScriptFunction(Obj->GetClass(), Name, Properties); }
		static void SetBody(UFunction* F, const FScriptAssembler& A)
		{
			F->Script.Empty();
			for (BYTE B : A.Bytes) F->Script.AddItem(B);
		}
		UProperty* CountProperty() { return Obj->GetClass()->FindProperty(TEXT("Count")); }
	};
}

// One statement of each operation over each kind of operand, the int edges
// where arithmetic wraps, and the shapes next to them that are no word step.
TEST_F(ScriptWordSteps, StatementsEndAsTheHandlersEndThem)
{
	enum class EForm
	{
		// if (!Value) goto Else: Expected is 1 when it falls through, 0 when it jumps.
		If,
		// s = Value: Expected is s.
		LetS,
		// The same with a debug marker after the value.
		LetSMarked,
		// The native Token over A (by reference) and B as a statement: Expected is s.
		Native,
	};
	enum class EPath { Word, Decoded, Handlers };
	struct FRow
	{
		const char* Name;
		EForm Form;
		// The value's native (none: the value is A alone).
		INT Token;
		FOperand A, B;
		// B is the native InnerToken over B and C when set.
		INT InnerToken;
		FOperand C;
		INT I, N, S;
		INT Expected;
		EPath Path;
		// The variable the registers are left on (None: as they were).
		EOperand Last;
	};
	const INT MAX = INT_MAX, MIN = INT_MIN;
	const FRow Rows[] = {
		// Comparisons, signed, as jump conditions.
		{"if (i < n), -1 against 0", EForm::If, 150, OpI, OpN, 0, {}, -1, 0, 0, 1, EPath::Word, EOperand::N},
		{"if (i < 1000) at 1000", EForm::If, 150, OpI, Const(1000), 0, {}, 1000, 0, 0, 0, EPath::Word, EOperand::I},
		{"if (0 > i) at the lowest int", EForm::If, 151, Const(0), OpI, 0, {}, MIN, 0, 0, 1, EPath::Word, EOperand::I},
		{"if (i <= biggest) at the biggest int", EForm::If, 152, OpI, Const(MAX), 0, {}, MAX, 0, 0, 1, EPath::Word, EOperand::I},
		{"if (i >= n), lowest against biggest", EForm::If, 153, OpI, OpN, 0, {}, MIN, MAX, 0, 0, EPath::Word, EOperand::N},
		{"if (i == 0)", EForm::If, 154, OpI, OpZero, 0, {}, 0, 0, 0, 1, EPath::Word, EOperand::I},
		{"if (i != n), equal", EForm::If, 155, OpI, OpN, 0, {}, 7, 7, 0, 0, EPath::Word, EOperand::N},
		{"if (i) at 0", EForm::If, 0, OpI, {}, 0, {}, 0, 0, 0, 0, EPath::Word, EOperand::I},
		{"if (i + n) wrapping to 0", EForm::If, 146, OpI, OpN, 0, {}, MAX, MIN + 1, 0, 0, EPath::Word, EOperand::N},
		// A local assigned an operation.
		{"s = i + 1 past the biggest int", EForm::LetS, 146, OpI, OpOne, 0, {}, MAX, 0, 0, MIN, EPath::Word, EOperand::I},
		{"s = i - n below the lowest int", EForm::LetS, 147, OpI, OpN, 0, {}, MIN, 1, 0, MAX, EPath::Word, EOperand::N},
		{"s = i * n, 2^16 squared", EForm::LetS, 144, OpI, OpN, 0, {}, 0x10000, 0x10000, 5, 0, EPath::Word, EOperand::N},
		{"s = 3 * i wrapping", EForm::LetS, 144, Const(3), OpI, 0, {}, 0x40000000, 0, 0, -0x40000000, EPath::Word, EOperand::I},
		{"s = 0 - i at the lowest int", EForm::LetS, 147, OpZero, OpI, 0, {}, MIN, 0, 0, MIN, EPath::Word, EOperand::I},
		{"s = n < i", EForm::LetS, 150, OpN, OpI, 0, {}, 4, 3, 9, 1, EPath::Word, EOperand::I},
		{"s = 2 + 3", EForm::LetS, 146, Byte(2), Const(3), 0, {}, 0, 0, 0, 5, EPath::Word, EOperand::S},
		{"s = i", EForm::LetS, 0, OpI, {}, 0, {}, -8, 0, 0, -8, EPath::Word, EOperand::I},
		// A local changed in place.
		{"s += i past the biggest int", EForm::Native, 161, OpS, OpI, 0, {}, 1, 0, MAX, MIN, EPath::Word, EOperand::I},
		{"s -= 5 below the lowest int", EForm::Native, 162, OpS, Byte(5), 0, {}, 0, 0, MIN + 4, MAX, EPath::Word, EOperand::S},
		{"s += i * 3", EForm::Native, 161, OpS, OpI, 144, Const(3), 7, 0, 10, 31, EPath::Word, EOperand::I},
		{"s -= i - n", EForm::Native, 162, OpS, OpI, 147, OpN, MIN, 1, 0, MIN + 1, EPath::Word, EOperand::N},
		{"s += s", EForm::Native, 161, OpS, OpS, 0, {}, 0, 0, 0x40000000, MIN, EPath::Word, EOperand::S},
		{"++s at the biggest int", EForm::Native, 163, OpS, {}, 0, {}, 0, 0, MAX, MIN, EPath::Word, EOperand::S},
		{"--s at the lowest int", EForm::Native, 164, OpS, {}, 0, {}, 0, 0, MIN, MAX, EPath::Word, EOperand::S},
		{"s++", EForm::Native, 165, OpS, {}, 0, {}, 0, 0, -1, 0, EPath::Word, EOperand::S},
		{"s--", EForm::Native, 166, OpS, {}, 0, {}, 0, 0, 0, -1, EPath::Word, EOperand::S},
		// Other shapes: a member, an operation the steps do not take, a nested
		// value, a value statement, a condition without a variable.
		{"Count += i", EForm::Native, 161, OpCount, OpI, 0, {}, 3, 0, 0, 0, EPath::Decoded, EOperand::I},
		{"s = i + Count", EForm::LetS, 146, OpI, OpCount, 0, {}, 3, 0, 0, 8, EPath::Decoded, EOperand::Count},
		{"s = i / n by zero", EForm::LetS, 145, OpI, OpN, 0, {}, 9, 0, 4, 0, EPath::Decoded, EOperand::N},
		{"s = i << n", EForm::LetS, 148, OpI, OpN, 0, {}, 1, 33, 0, 2, EPath::Decoded, EOperand::N},
		{"s = Max(i, n)", EForm::LetS, 250, OpI, OpN, 0, {}, -1, -2, 0, -1, EPath::Decoded, EOperand::N},
		{"s = 2 * (i + n)", EForm::LetS, 144, Const(2), OpI, 146, OpN, 3, 4, 0, 14, EPath::Decoded, EOperand::N},
		{"s + 1 as a statement", EForm::Native, 146, OpS, OpOne, 0, {}, 0, 0, 6, 6, EPath::Decoded, EOperand::S},
		{"if (1 < 2)", EForm::If, 150, OpOne, Byte(2), 0, {}, 0, 0, 0, 1, EPath::Decoded, EOperand::None},
		{"s = i + n under a debug marker", EForm::LetSMarked, 146, OpI, OpN, 0, {}, 2, 3, 0, 5, EPath::Handlers, EOperand::N},
	};
	UFunction* F = MakeFunction(TEXT("WordSteps"), {{TEXT("Index"), 0}, {TEXT("Limit"), 0}, {TEXT("Sum"), 0}});
	UProperty* Props[] = {F->FindProperty(TEXT("Index")), F->FindProperty(TEXT("Limit")), F->FindProperty(TEXT("Sum"))};
	UProperty* Count = CountProperty();
	const INT CountAt = static_cast<INT>(reinterpret_cast<BYTE*>(&Obj->Count) - reinterpret_cast<BYTE*>(Obj));
	auto Emit = [&](FScriptAssembler& A, const FOperand& O) {
		switch (O.Kind)
		{
		case EOperand::I: case EOperand::N: case EOperand::S: A.Token(EX_LocalVariable).Int(H(Props[static_cast<INT>(O.Kind) - 1])); break;
		case EOperand::Count: A.Token(EX_InstanceVariable).Int(H(Count)); break;
		case EOperand::Const: A.IntConst(O.Value); break;
		case EOperand::Byte: A.Token(EX_IntConstByte).Byte(O.Value); break;
		case EOperand::Zero: A.Token(EX_IntZero); break;
		case EOperand::One: A.Token(EX_IntOne); break;
		case EOperand::None: break;
		}
	};
	struct FOutcome
	{
		INT Locals[3];
		INT Count;
		INT Code;
		UBOOL Halted;
		UProperty* Property;
		// In the locals: the offset; in the object: 1000 past its offset; -1 for none.
		std::ptrdiff_t Addr;
		UObject* Holder;
		bool operator==(const FOutcome& O) const
		{
			return !std::memcmp(Locals, O.Locals, sizeof(Locals)) && Count == O.Count && Code == O.Code && Halted == O.Halted && Property == O.Property &&
				Addr == O.Addr && Holder == O.Holder;
		}
	};
	for (const FRow& Row : Rows)
	{
		FScriptAssembler A;
		INT ElseSlot = -1;
		if (Row.Form == EForm::If)
		{
			A.Token(EX_JumpIfNot);
			ElseSlot = A.WordSlot();
		}
		else if (Row.Form == EForm::LetS || Row.Form == EForm::LetSMarked)
			A.Token(EX_Let).Token(EX_LocalVariable).Int(H(Props[2]));
		if (Row.Token) A.Native(Row.Token);
		Emit(A, Row.A);
		if (Row.InnerToken) A.Native(Row.InnerToken);
		Emit(A, Row.B);
		if (Row.InnerToken) Emit(A, Row.C), A.EndParms();
		if (Row.Token) A.EndParms();
		if (Row.Form == EForm::LetSMarked) A.DebugMarker(SCRIPT_DEBUG_MARKER_VERSION, 12, 3, "s = i + n");
		const INT FallAt = A.Here();
		A.Token(EX_Return).Token(EX_Nothing);
		const INT ElseAt = A.Here();
		if (ElseSlot >= 0) A.Patch(ElseSlot, ElseAt);
		A.Token(EX_Return).Token(EX_Nothing);
		ASSERT_FALSE(A.HasError()) << Row.Name;
		SetBody(F, A);
		FOutcome Outcomes[3];
		for (INT Run = 0; Run < 3; ++Run)
		{
			alignas(16) BYTE Locals[64] = {};
			const INT Start[3] = {Row.I, Row.N, Row.S};
			for (INT i = 0; i < 3; ++i) std::memcpy(Locals + Props[i]->Offset, &Start[i], 4);
			Obj->Count = 5;
			GProperty = nullptr;
			GPropAddr = nullptr;
			GPropObject = nullptr;
			std::vector<BYTE> Copy(A.Bytes);
			FScriptFrame Frame = Run == 0 ? FScriptFrame(F, Obj, Copy.data(), static_cast<INT>(Copy.size()), 0, Locals) : FScriptFrame(F, Obj, 0, Locals);
			appRunScriptBodyStatements(Frame, nullptr);
			FOutcome& O = Outcomes[Run];
			for (INT i = 0; i < 3; ++i) std::memcpy(&O.Locals[i], Locals + Props[i]->Offset, 4);
			O.Count = Obj->Count;
			O.Code = static_cast<INT>(Frame.Code - Frame.CodeStart);
			O.Halted = Frame.Halted;
			O.Property = GProperty;
			const BYTE* Object = reinterpret_cast<const BYTE*>(Obj);
			O.Addr = GPropAddr >= Locals && GPropAddr < Locals + sizeof(Locals) ? GPropAddr - Locals
				: GPropAddr >= Object && GPropAddr < Object + sizeof(UScriptOwnerTestObject) ? 1000 + (GPropAddr - Object)
				: GPropAddr ? -2 : -1;
			O.Holder = GPropObject;
		}
		EXPECT_TRUE(Outcomes[1] == Outcomes[0]) << Row.Name;
		EXPECT_TRUE(Outcomes[2] == Outcomes[0]) << Row.Name;
		const FOutcome& O = Outcomes[2];
		EXPECT_FALSE(O.Halted) << Row.Name;
		if (Row.Form == EForm::If)
			EXPECT_EQ(O.Code, Row.Expected ? FallAt + 2 : ElseAt + 2) << Row.Name;
		else
			EXPECT_EQ(O.Locals[2], Row.Expected) << Row.Name;
		switch (Row.Last)
		{
		case EOperand::None: EXPECT_EQ(O.Property, nullptr) << Row.Name; break;
		case EOperand::Count:
			EXPECT_EQ(O.Property, Count) << Row.Name;
			EXPECT_EQ(O.Addr, 1000 + CountAt) << Row.Name;
			EXPECT_EQ(O.Holder, Obj) << Row.Name;
			break;
		default:
		{
			UProperty* P = Props[static_cast<INT>(Row.Last) - 1];
			EXPECT_EQ(O.Property, P) << Row.Name;
			EXPECT_EQ(O.Addr, static_cast<std::ptrdiff_t>(P->Offset)) << Row.Name;
			EXPECT_EQ(O.Holder, nullptr) << Row.Name;
		}
		}
		EXPECT_EQ(appScriptStatementDecoded(F, 0), Row.Path != EPath::Handlers) << Row.Name;
		EXPECT_EQ(appScriptStatementIsWordStep(F, 0), Row.Path == EPath::Word) << Row.Name;
	}
	EXPECT_TRUE(Messages.Lines.empty());
}

// The loop "while (i < n) { s += i * 3; ++i; }" of word steps, with the jump
// back landing on the loop's first byte, and entered (when s starts non-zero)
// at the increment through a label between the loop's steps: each offset runs
// its own step, so what comes before a label never runs when code jumps to it.
TEST_F(ScriptWordSteps, LoopsOfStepsRunFromEveryLabel)
{
	struct FRow
	{
		const char* Name;
		// A jump to the increment first: if (s != 0) goto Increment.
		bool EnterAtIncrement;
		INT I, N, S;
		INT Expected;
		// Whether the addition ran (and so was decoded) at all.
		bool Added;
	} Rows[] = {
		{"five passes from the loop's start at offset 0", false, 0, 5, 0, 30, true},
		{"no pass when i starts at n", false, 5, 5, 0, 0, false},
		{"no pass below the lowest int", false, 0, INT_MIN, 0, 0, false},
		{"passes up to the biggest int, wrapping the sum", false, INT_MAX - 2, INT_MAX, 0, -15, true},
		{"a first jump that falls through into the loop", true, 0, 5, 0, 30, true},
		{"a first jump to the label at the increment", true, 0, 5, 1, 31, true},
		{"a jump to the label when no pass follows", true, 4, 5, 2, 2, false},
	};
	for (const FRow& Row : Rows)
	{
		UFunction* F = MakeFunction(TEXT("WordStepLoop"), {{TEXT("Index"), CPF_Parm}, {TEXT("Limit"), CPF_Parm}, {TEXT("Sum"), CPF_Parm}, {TEXT("ReturnValue"), RETURN_PARM}});
		const INT I = H(F->FindProperty(TEXT("Index"))), N = H(F->FindProperty(TEXT("Limit"))), S = H(F->FindProperty(TEXT("Sum")));
		FScriptAssembler A;
		INT ToIncrement = -1;
		if (Row.EnterAtIncrement)
		{
			A.Token(EX_JumpIfNot);
			ToIncrement = A.WordSlot();
			A.Native(154).Token(EX_LocalVariable).Int(S).Token(EX_IntZero).EndParms();
		}
		const INT Top = A.Here();
		A.Token(EX_JumpIfNot);
		const INT End = A.WordSlot();
		A.Native(150).Token(EX_LocalVariable).Int(I).Token(EX_LocalVariable).Int(N).EndParms();
		const INT AddAt = A.Here();
		A.Native(161).Token(EX_LocalVariable).Int(S).Native(144).Token(EX_LocalVariable).Int(I).IntConst(3).EndParms().EndParms();
		const INT IncrementAt = A.Here();
		A.Native(163).Token(EX_LocalVariable).Int(I).EndParms();
		const INT JumpAt = A.Here();
		A.Token(EX_Jump).Word(Top);
		A.Patch(End, A.Here());
		if (ToIncrement >= 0) A.Patch(ToIncrement, IncrementAt);
		A.Token(EX_Return).Token(EX_LocalVariable).Int(S);
		ASSERT_FALSE(A.HasError()) << Row.Name;
		SetBody(F, A);
		// Twice: decoding, then from the kept steps.
		for (INT Run = 0; Run < 2; ++Run)
		{
			struct FParms { INT I, N, S, ReturnValue; } Parms{Row.I, Row.N, Row.S, -1};
			appCallScriptEvent(Obj, F, &Parms);
			EXPECT_EQ(Parms.ReturnValue, Row.Expected) << Row.Name << ", run " << Run;
		}
		EXPECT_EQ(Top == 0, !Row.EnterAtIncrement) << Row.Name;
		EXPECT_TRUE(appScriptStatementIsWordStep(F, Top)) << Row.Name;
		EXPECT_EQ(appScriptStatementDecoded(F, JumpAt), appScriptStatementIsWordStep(F, IncrementAt)) << Row.Name;
		EXPECT_EQ(appScriptStatementIsWordStep(F, AddAt), Row.Added) << Row.Name;
		EXPECT_EQ(appScriptStatementIsWordStep(F, IncrementAt), Row.Added || (Row.EnterAtIncrement && Row.S != 0)) << Row.Name;
	}
	EXPECT_TRUE(Messages.Lines.empty());
}
