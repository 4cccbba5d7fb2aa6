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
#include "Script/ScriptWordKernels.h"

#include <bit>
#include <climits>
#include <cmath>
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

		// A body of one statement and two returns, the value written by
		// Value: "if (!Value) goto Else; return; Else: return;", "Sum =
		// Value; ..." or the value alone as the statement.
		enum class EStatement { If, LetSum, Plain };
		struct FStatementBody
		{
			FScriptAssembler A;
			// The offsets of the two returns.
			INT FallAt = 0, ElseAt = 0;
		};
		template <class FValue> static FStatementBody MakeStatementBody(EStatement Shape, UProperty* Sum, FValue&& Value)
		{
			FStatementBody B;
			INT ElseSlot = -1;
			if (Shape == EStatement::If)
			{
				B.A.Token(EX_JumpIfNot);
				ElseSlot = B.A.WordSlot();
			}
			else if (Shape == EStatement::LetSum)
				B.A.Token(EX_Let).Token(EX_LocalVariable).Int(H(Sum));
			Value(B.A);
			B.FallAt = B.A.Here();
			B.A.Token(EX_Return).Token(EX_Nothing);
			B.ElseAt = B.A.Here();
			if (ElseSlot >= 0) B.A.Patch(ElseSlot, B.ElseAt);
			B.A.Token(EX_Return).Token(EX_Nothing);
			return B;
		}

		// What a statement leaves: the three locals, the object's Count, the
		// offset its code ends at, the halt and the variable registers.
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
		// Runs the body A of F over the locals Props starting at Start:
		// through the token handlers over a copy of its bytes on run 0, as the
		// function's own script (decoded) on any other.
		FOutcome RunStatement(UFunction* F, UProperty* const (&Props)[3], const FScriptAssembler& A, const INT (&Start)[3], INT Run)
		{
			alignas(16) BYTE Locals[64] = {};
			for (INT i = 0; i < 3; ++i) std::memcpy(Locals + Props[i]->Offset, &Start[i], 4);
			Obj->Count = 5;
			GProperty = nullptr;
			GPropAddr = nullptr;
			GPropObject = nullptr;
			std::vector<BYTE> Copy(A.Bytes);
			FScriptFrame Frame = Run == 0 ? FScriptFrame(F, Obj, Copy.data(), static_cast<INT>(Copy.size()), 0, Locals) : FScriptFrame(F, Obj, 0, Locals);
			appRunScriptBodyStatements(Frame, nullptr);
			FOutcome O;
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
			return O;
		}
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
	for (const FRow& Row : Rows)
	{
		const EStatement Shape = Row.Form == EForm::If ? EStatement::If : Row.Form == EForm::Native ? EStatement::Plain : EStatement::LetSum;
		const FStatementBody Body = MakeStatementBody(Shape, Props[2], [&](FScriptAssembler& A) {
			if (Row.Token) A.Native(Row.Token);
			Emit(A, Row.A);
			if (Row.InnerToken) A.Native(Row.InnerToken);
			Emit(A, Row.B);
			if (Row.InnerToken) Emit(A, Row.C), A.EndParms();
			if (Row.Token) A.EndParms();
			if (Row.Form == EForm::LetSMarked) A.DebugMarker(SCRIPT_DEBUG_MARKER_VERSION, 12, 3, "s = i + n");
		});
		const FScriptAssembler& A = Body.A;
		const INT FallAt = Body.FallAt, ElseAt = Body.ElseAt;
		ASSERT_FALSE(A.HasError()) << Row.Name;
		SetBody(F, A);
		FOutcome Outcomes[3];
		for (INT Run = 0; Run < 3; ++Run) Outcomes[Run] = RunStatement(F, Props, A, {Row.I, Row.N, Row.S}, Run);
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

// A body that is only "return A op B" (a getter, an adder) returns through
// the word steps when both operands are int locals or constants and one is a
// local; its value and the registers it leaves match the token handlers', and
// the shapes beside it keep to the decoded path.
TEST_F(ScriptWordSteps, ReturnsOfAnOperationEndAsTheHandlersEndThem)
{
	struct FRow
	{
		const char* Name;
		INT Token;
		FOperand A, B;
		INT I, N;
		INT Expected;
		bool Word;
		// The variable the registers are left on (None: as they were).
		EOperand Last;
	};
	const INT MAX = INT_MAX, MIN = INT_MIN;
	const FRow Rows[] = {
		{"return i + n past the biggest int", 146, OpI, OpN, MAX, 1, MIN, true, EOperand::N},
		{"return i - 7 below the lowest int", 147, OpI, Const(7), MIN + 3, 0, MAX - 3, true, EOperand::I},
		{"return 3 * n wrapping", 144, Const(3), OpN, 0, 0x40000000, -0x40000000, true, EOperand::N},
		{"return n < i, lowest against biggest", 150, OpN, OpI, MAX, MIN, 1, true, EOperand::I},
		{"return i == n, unequal", 154, OpI, OpN, 4, 5, 0, true, EOperand::N},
		{"return i", 0, OpI, {}, -9, 0, -9, false, EOperand::I},
		{"return i + Count", 146, OpI, OpCount, 2, 0, 7, false, EOperand::Count},
		{"return i / n", 145, OpI, OpN, 9, 2, 4, false, EOperand::N},
		{"return 2 + 3", 146, Byte(2), Const(3), 0, 0, 5, false, EOperand::None},
	};
	UFunction* F = MakeFunction(TEXT("WordReturns"), {{TEXT("Index"), 0}, {TEXT("Limit"), 0}, {TEXT("Sum"), 0}});
	UProperty* Props[] = {F->FindProperty(TEXT("Index")), F->FindProperty(TEXT("Limit")), F->FindProperty(TEXT("Sum"))};
	UProperty* Count = CountProperty();
	const INT CountAt = static_cast<INT>(reinterpret_cast<BYTE*>(&Obj->Count) - reinterpret_cast<BYTE*>(Obj));
	auto Emit = [&](FScriptAssembler& A, const FOperand& O) {
		switch (O.Kind)
		{
		case EOperand::I: case EOperand::N: A.Token(EX_LocalVariable).Int(H(Props[static_cast<INT>(O.Kind) - 1])); break;
		case EOperand::Count: A.Token(EX_InstanceVariable).Int(H(Count)); break;
		case EOperand::Const: A.IntConst(O.Value); break;
		case EOperand::Byte: A.Token(EX_IntConstByte).Byte(O.Value); break;
		default: break;
		}
	};
	for (const FRow& Row : Rows)
	{
		FScriptAssembler A;
		A.Token(EX_Return);
		if (Row.Token) A.Native(Row.Token);
		Emit(A, Row.A);
		Emit(A, Row.B);
		if (Row.Token) A.EndParms();
		ASSERT_FALSE(A.HasError()) << Row.Name;
		SetBody(F, A);
		// Through the token handlers over a copy of the bytes, then twice as
		// the function's own script: decoding, then from the kept statement.
		for (INT Run = 0; Run < 3; ++Run)
		{
			alignas(16) BYTE Locals[64] = {};
			const INT Start[2] = {Row.I, Row.N};
			for (INT i = 0; i < 2; ++i) std::memcpy(Locals + Props[i]->Offset, &Start[i], 4);
			Obj->Count = 5;
			GProperty = nullptr;
			GPropAddr = nullptr;
			GPropObject = nullptr;
			std::vector<BYTE> Copy(A.Bytes);
			FScriptFrame Frame = Run == 0 ? FScriptFrame(F, Obj, Copy.data(), static_cast<INT>(Copy.size()), 0, Locals) : FScriptFrame(F, Obj, 0, Locals);
			alignas(16) BYTE Result[32] = {};
			appRunScriptBodyStatements(Frame, Result);
			INT Value;
			std::memcpy(&Value, Result, 4);
			EXPECT_EQ(Value, Row.Expected) << Row.Name << ", run " << Run;
			EXPECT_EQ(Frame.Code - Frame.CodeStart, static_cast<std::ptrdiff_t>(A.Bytes.size())) << Row.Name << ", run " << Run;
			EXPECT_FALSE(Frame.Halted) << Row.Name << ", run " << Run;
			const UProperty* LastProperty = Row.Last == EOperand::None ? nullptr : Row.Last == EOperand::Count ? Count : Props[static_cast<INT>(Row.Last) - 1];
			const BYTE* LastAddr = Row.Last == EOperand::None ? nullptr : Row.Last == EOperand::Count ? reinterpret_cast<BYTE*>(Obj) + CountAt : Locals + LastProperty->Offset;
			EXPECT_EQ(GProperty, LastProperty) << Row.Name << ", run " << Run;
			EXPECT_EQ(GPropAddr, LastAddr) << Row.Name << ", run " << Run;
			EXPECT_EQ(GPropObject, Row.Last == EOperand::Count ? static_cast<UObject*>(Obj) : nullptr) << Row.Name << ", run " << Run;
		}
		EXPECT_TRUE(appScriptStatementDecoded(F, 0)) << Row.Name;
		EXPECT_EQ(appScriptStatementIsWordStep(F, 0), Row.Word) << Row.Name;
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

// The float remainder and the conversions between ints and floats, over the
// edges where they differ from int arithmetic: an int remainder written
// through floats (int(float(a) % float(b)), which decoded statements take as
// one operation on the ints), a float remainder of two floats, and each
// conversion alone. Each statement ends alike through the token handlers and
// twice as the function's own script, bit for bit, and as the C library's
// fmod and a saturating truncation (NaN to 0) make it; by zero a remainder is 0.
TEST_F(ScriptWordSteps, FloatRemaindersAndConversionsEndAsTheHandlersEndThem)
{
	enum { INT_TO_FLOAT = 0x3F, FLOAT_TO_INT = 0x44 };
	// An operand: the local i or n converted from an int, the same local
	// holding a float's bits, or a float constant.
	enum class EArg { None, IntI, IntN, FloatI, FloatN, Const };
	enum class EForm
	{
		// s = Value.
		LetS,
		// if (!Value) goto Else: the outcome tells which way it went.
		If,
	};
	struct FRow
	{
		const char* Name;
		EForm Form;
		// The value: Outer(A % B) with B given, Outer(A) without.
		INT Outer;
		EArg A, B;
		// The constant of a Const operand, the float bits of a float local or
		// the int of an int local.
		FLOAT ConstA, ConstB;
		INT I, N;
	};
	const FLOAT Inf = INFINITY, NaN = NAN;
	const INT MAX = INT_MAX, MIN = INT_MIN;
	auto Bits = [](FLOAT F) { return std::bit_cast<INT>(F); };
	const FRow Rows[] = {
		// int % int through floats, both operands variables.
		{"23 % 7", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, 23, 7},
		{"-23 % 7 takes the dividend's sign", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, -23, 7},
		{"23 % -7", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, 23, -7},
		{"-21 % -7, a negative zero", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, -21, -7},
		{"5 % 0", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, 5, 0},
		{"the lowest int % -1", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, MIN, -1},
		{"the lowest int % 1", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, MIN, 1},
		{"the biggest int % 7 is 2^31's remainder", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, MAX, 7},
		{"the lowest int % the biggest", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, MIN, MAX},
		{"the biggest int % the lowest", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, MAX, MIN},
		{"-5 % the lowest int", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, -5, MIN},
		{"2^24 + 1 % 2, rounded to a float first", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, 16777217, 2},
		{"-(2^24 + 3) % 5", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, -16777219, 5},
		{"if (i % n) on a remainder of 0", EForm::If, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, 14, 7},
		{"if (i % n) on a remainder of 1", EForm::If, FLOAT_TO_INT, EArg::IntI, EArg::IntN, 0, 0, 15, 7},
		// int % constant: whole constants an int holds, and those it does not.
		{"i % 7.0", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::Const, 0, 7.f, -1000001, 0},
		{"i % -7.0", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::Const, 0, -7.f, 1000001, 0},
		{"i % 0.0", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::Const, 0, 0.f, 9, 0},
		{"i % -0.0", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::Const, 0, -0.f, 9, 0},
		{"i % 0.5, no whole divisor", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::Const, 0, 0.5f, 9, 0},
		{"i % 2.75", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::Const, 0, 2.75f, -9, 0},
		{"the biggest int % -2^31", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::Const, 0, -2147483648.f, MAX, 0},
		{"the biggest int % 2^31, past an int", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::Const, 0, 2147483648.f, MAX, 0},
		{"the biggest int % 3e9 saturates", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::Const, 0, 3e9f, MAX, 0},
		{"the lowest int % 3e9", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::Const, 0, 3e9f, MIN, 0},
		{"i % infinity", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::Const, 0, Inf, -77, 0},
		{"i % NaN", EForm::LetS, FLOAT_TO_INT, EArg::IntI, EArg::Const, 0, NaN, 77, 0},
		// constant % int.
		{"100.0 % n", EForm::LetS, FLOAT_TO_INT, EArg::Const, EArg::IntN, 100.f, 0, 0, 7},
		{"-100.0 % n", EForm::LetS, FLOAT_TO_INT, EArg::Const, EArg::IntN, -100.f, 0, 0, 7},
		{"-100.5 % n", EForm::LetS, FLOAT_TO_INT, EArg::Const, EArg::IntN, -100.5f, 0, 0, 7},
		{"1e10 % n", EForm::LetS, FLOAT_TO_INT, EArg::Const, EArg::IntN, 1e10f, 0, 0, 7},
		{"infinity % n", EForm::LetS, FLOAT_TO_INT, EArg::Const, EArg::IntN, Inf, 0, 0, 7},
		{"NaN % n", EForm::LetS, FLOAT_TO_INT, EArg::Const, EArg::IntN, NaN, 0, 0, 7},
		// int of a remainder of floats.
		{"int(1e10 % 3.0)", EForm::LetS, FLOAT_TO_INT, EArg::FloatI, EArg::Const, 0, 3.f, Bits(1e10f), 0},
		{"int(-7.5 % 2.0)", EForm::LetS, FLOAT_TO_INT, EArg::FloatI, EArg::FloatN, 0, 0, Bits(-7.5f), Bits(2.f)},
		{"int(3e9 % 4e9) saturates", EForm::LetS, FLOAT_TO_INT, EArg::FloatI, EArg::FloatN, 0, 0, Bits(3e9f), Bits(4e9f)},
		// float % float, the result's bits.
		{"-7 % 3", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(-7.f), Bits(3.f)},
		{"7 % -3", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(7.f), Bits(-3.f)},
		{"-6 % 3, a negative zero", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(-6.f), Bits(3.f)},
		{"-0 % 5", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(-0.f), Bits(5.f)},
		{"5.5 % 0.25", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(5.5f), Bits(0.25f)},
		{"1 % 0", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(1.f), Bits(0.f)},
		{"a quotient past 2^24", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(3e38f), Bits(1e-38f)},
		{"denormals", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(1e-40f), Bits(3e-41f)},
		{"0.99999994 % 1", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(0.99999994f), Bits(1.f)},
		{"1 % 0.99999994", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(1.f), Bits(0.99999994f)},
		{"2 % infinity", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(2.f), Bits(Inf)},
		{"infinity % 2", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(Inf), Bits(2.f)},
		{"NaN % 2", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(NaN), Bits(2.f)},
		{"-2 % NaN", EForm::LetS, 0, EArg::FloatI, EArg::FloatN, 0, 0, Bits(-2.f), Bits(NaN)},
		{"float(i) % 7.0", EForm::LetS, 0, EArg::IntI, EArg::Const, 0, 7.f, -23, 0},
		// The conversions alone.
		{"int(NaN)", EForm::LetS, FLOAT_TO_INT, EArg::FloatI, EArg::None, 0, 0, Bits(NaN), 0},
		{"int(infinity)", EForm::LetS, FLOAT_TO_INT, EArg::FloatI, EArg::None, 0, 0, Bits(Inf), 0},
		{"int(-infinity)", EForm::LetS, FLOAT_TO_INT, EArg::FloatI, EArg::None, 0, 0, Bits(-Inf), 0},
		{"int(3e9)", EForm::LetS, FLOAT_TO_INT, EArg::FloatI, EArg::None, 0, 0, Bits(3e9f), 0},
		{"int(-3e9)", EForm::LetS, FLOAT_TO_INT, EArg::FloatI, EArg::None, 0, 0, Bits(-3e9f), 0},
		{"int(2147483520.0)", EForm::LetS, FLOAT_TO_INT, EArg::FloatI, EArg::None, 0, 0, Bits(2147483520.f), 0},
		{"int(-2^31)", EForm::LetS, FLOAT_TO_INT, EArg::FloatI, EArg::None, 0, 0, Bits(-2147483648.f), 0},
		{"int(-0.99)", EForm::LetS, FLOAT_TO_INT, EArg::FloatI, EArg::None, 0, 0, Bits(-0.99f), 0},
		{"int(-2.9999998)", EForm::LetS, FLOAT_TO_INT, EArg::FloatI, EArg::None, 0, 0, Bits(-2.9999998f), 0},
		{"float(the biggest int)", EForm::LetS, 0, EArg::IntI, EArg::None, 0, 0, MAX, 0},
		{"float(the lowest int)", EForm::LetS, 0, EArg::IntI, EArg::None, 0, 0, MIN, 0},
		{"float(-(2^24 + 1))", EForm::LetS, 0, EArg::IntI, EArg::None, 0, 0, -16777217, 0},
	};
	// What the row computes, from the C library: the float of an operand,
	// the remainder and the conversion to int.
	auto Truncate = [](DOUBLE F) -> INT { return F != F ? 0 : F >= 2147483647.0 ? INT_MAX : F <= -2147483648.0 ? INT_MIN : static_cast<INT>(F); };
	auto Expected = [&](const FRow& Row) -> INT {
		auto Value = [&](EArg Arg, FLOAT Const) -> FLOAT {
			switch (Arg)
			{
			case EArg::IntI: return static_cast<FLOAT>(Row.I);
			case EArg::IntN: return static_cast<FLOAT>(Row.N);
			case EArg::FloatI: return std::bit_cast<FLOAT>(Row.I);
			case EArg::FloatN: return std::bit_cast<FLOAT>(Row.N);
			default: return Const;
			}
		};
		const FLOAT A = Value(Row.A, Row.ConstA);
		FLOAT V = A;
		if (Row.B != EArg::None)
		{
			const FLOAT B = Value(Row.B, Row.ConstB);
			V = B == 0.f ? 0.f : static_cast<FLOAT>(std::fmod(static_cast<DOUBLE>(A), static_cast<DOUBLE>(B)));
		}
		return Row.Outer == FLOAT_TO_INT ? Truncate(V) : std::bit_cast<INT>(V);
	};
	UFunction* F = MakeFunction(TEXT("FloatSteps"), {{TEXT("Index"), 0}, {TEXT("Limit"), 0}, {TEXT("Sum"), 0}});
	UProperty* Props[] = {F->FindProperty(TEXT("Index")), F->FindProperty(TEXT("Limit")), F->FindProperty(TEXT("Sum"))};
	auto Emit = [&](FScriptAssembler& A, EArg Arg, FLOAT Const) {
		switch (Arg)
		{
		case EArg::IntI: case EArg::IntN: A.Cast(INT_TO_FLOAT); [[fallthrough]];
		case EArg::FloatI: case EArg::FloatN: A.Token(EX_LocalVariable).Int(H(Props[Arg == EArg::IntI || Arg == EArg::FloatI ? 0 : 1])); break;
		case EArg::Const: A.FloatConst(Const); break;
		case EArg::None: break;
		}
	};
	for (const FRow& Row : Rows)
	{
		const FStatementBody Body = MakeStatementBody(Row.Form == EForm::If ? EStatement::If : EStatement::LetSum, Props[2], [&](FScriptAssembler& A) {
			if (Row.Outer) A.Cast(Row.Outer);
			if (Row.B != EArg::None) A.Native(173);
			Emit(A, Row.A, Row.ConstA);
			if (Row.B != EArg::None) Emit(A, Row.B, Row.ConstB), A.EndParms();
		});
		const FScriptAssembler& A = Body.A;
		const INT FallAt = Body.FallAt, ElseAt = Body.ElseAt;
		ASSERT_FALSE(A.HasError()) << Row.Name;
		SetBody(F, A);
		FOutcome Outcomes[3];
		for (INT Run = 0; Run < 3; ++Run) Outcomes[Run] = RunStatement(F, Props, A, {Row.I, Row.N, -12345}, Run);
		EXPECT_TRUE(Outcomes[1] == Outcomes[0]) << Row.Name;
		EXPECT_TRUE(Outcomes[2] == Outcomes[0]) << Row.Name;
		EXPECT_FALSE(Outcomes[2].Halted) << Row.Name;
		const INT Want = Expected(Row);
		if (Row.Form == EForm::If)
			EXPECT_EQ(Outcomes[2].Code, Want ? FallAt + 2 : ElseAt + 2) << Row.Name;
		else if (Row.Outer != FLOAT_TO_INT && std::isnan(std::bit_cast<FLOAT>(Want)))
			EXPECT_TRUE(std::isnan(std::bit_cast<FLOAT>(Outcomes[2].Locals[2]))) << Row.Name;
		else
			EXPECT_EQ(Outcomes[2].Locals[2], Want) << Row.Name << ": " << std::bit_cast<FLOAT>(Outcomes[2].Locals[2]) << " where "
												   << std::bit_cast<FLOAT>(Want) << " is wanted";
		EXPECT_TRUE(appScriptStatementDecoded(F, 0)) << Row.Name;
	}
	EXPECT_TRUE(Messages.Lines.empty());
}

// The remainder by a constant divisor, taken by a multiplier instead of a
// division, is the float remainder's int for every divisor an int's float
// can be: sizes at both ends, powers of two and their neighbours, those
// that round to another float, and a fixed sweep, each against dividends at
// the edges and near their multiples.
TEST(ScriptIntRemainder, ByAConstantIsTheFloatRemaindersInt)
{
	std::vector<INT> Divisors = {0, 1, -1, 2, 3, 5, 7, -7, 10, 641, 6700417, 16777215, 16777217, 16777219, INT_MAX, INT_MIN, INT_MIN + 1, 1 << 30, (1 << 30) + 1, (1 << 30) - 1};
	for (INT Bit = 1; Bit < 31; ++Bit)
		for (INT Near = -1; Near <= 1; ++Near)
			Divisors.push_back((1 << Bit) + Near);
	DWORD Seed = 99991;
	auto Next = [&Seed] { Seed = Seed * 1664525u + 1013904223u; return Seed; };
	for (INT i = 0; i < 300; ++i)
		Divisors.push_back(static_cast<INT>(Next() >> (Next() % 31)) * ((Next() & 1) ? -1 : 1));
	INT Mismatches = 0;
	for (const INT B : Divisors)
	{
		const FScriptRemainderDivisor D = appScriptRemainderDivisor(B);
		std::vector<INT> Dividends = {0, 1, -1, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1, B, static_cast<INT>(0u - static_cast<DWORD>(B))};
		for (INT k = 1; k < 4; ++k)
			for (INT Near = -1; Near <= 1; ++Near)
				Dividends.push_back(static_cast<INT>(static_cast<DWORD>(B) * static_cast<DWORD>(k) + static_cast<DWORD>(Near)));
		for (INT i = 0; i < 40; ++i)
			Dividends.push_back(static_cast<INT>(Next()));
		for (const INT A : Dividends)
		{
			const INT Want = appScriptFloatToInt(appScriptFloatRemainder(appScriptIntToFloat(A), appScriptIntToFloat(B)));
			const INT Got = appScriptIntRemainder(A, D);
			if ((Got != Want || appScriptIntRemainder(A, B) != Want) && ++Mismatches <= 5)
				ADD_FAILURE() << A << " % " << B << ": " << Got << " by the multiplier, " << appScriptIntRemainder(A, B) << " by the division, where the floats give " << Want;
		}
	}
	EXPECT_EQ(Mismatches, 0);
}
