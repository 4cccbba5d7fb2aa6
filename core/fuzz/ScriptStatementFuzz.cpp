// Fuzz entry over script statements: each input is the bytecode of one
// function body, whose first statement (or return) runs three times from the
// same locals, object and class defaults: through the bytecode handlers alone
// (from a copy of the bytes, which nothing resolves or decodes), then twice
// as the function's own script (from its decoded form when it has one, else
// through the handlers with the operands it resolves, which the second run
// finds kept). Malformed code must halt and never crash, and the three runs
// must leave the same locals, members, defaults, variable registers, code
// offset, halt and messages. The objects that bytecode can name get their
// handles first, in a fixed order, so that seeds can name them: 1 and 2 the
// locals i and s, 3 and 4 the members Count and Other, 5 the function Add(A,
// B) whose body returns A + B, 6 the string member Title, 7 the int array
// member Numbers, 8 the bool member bFlag, 9 the object's class, 10 the object.
// Each input is also read as the recipe of one well-formed int statement,
// which is checked the same way (see FIntStatementRecipe).
#include "core/Core.h"
#include "core/Base/Hashes.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "core/Object/UnObjectTable.h"
#include "Script/ScriptStream.h"
#include "../tests/Script/ScriptIntFunction.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unordered_set>
#include <vector>

class UScriptFuzzObject : public UObject
{
	DECLARE_CLASS(UScriptFuzzObject, UObject, 0, ScriptFuzz)
	INT Count;
	INT Other;
	FString Title;
	TArray<INT> Numbers;
	DWORD Flags;

	void StaticConstructor()
	{
		UClass* C = GetClass();
		appRegisterNativeProperty<UBoolProperty>(C, TEXT("bFlag"), CPP_PROPERTY_OFFSET(Flags), TEXT(""), 0);
		UArrayProperty* N = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Numbers"), CPP_PROPERTY_OFFSET(Numbers), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(N, TEXT("IntElement"), 0, TEXT(""), 0);
		appRegisterNativeProperty<UStrProperty>(C, TEXT("Title"), CPP_PROPERTY_OFFSET(Title), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Other"), CPP_PROPERTY_OFFSET(Other), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(C, TEXT("Count"), CPP_PROPERTY_OFFSET(Count), TEXT(""), 0);
	}
	// The members as every run starts them.
	void Reset(INT InCount, INT InOther)
	{
		Count = InCount;
		Other = InOther;
		Title = TEXT("fuzz");
		Numbers.Empty();
		Numbers.AddItem(7);
		Numbers.AddItem(-1);
		Flags = 0;
	}
};
IMPLEMENT_CLASS(UScriptFuzzObject)

namespace
{
	struct FMessageCount : public FOutputDevice
	{
		INT Count = 0;
		void Serialize(const TCHAR*, EName) override { ++Count; }
	};

	struct FWorld
	{
		UScriptFuzzObject* Object = nullptr;
		UScriptFuzzObject* Defaults = nullptr;
		UFunction* Body = nullptr;
		FMessageCount Messages;
		// Every object there was before the first input: any other was made by
		// a statement and goes after its run.
		std::unordered_set<UObject*> Known;
	};

	FWorld& World()
	{
		static FWorld W = [] {
			FWorld Made;
			appInitCRCTable();
			if (!FName::GetInitialized()) FName::StaticInit();
			if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
			UClass* Class = UScriptFuzzObject::StaticClass();
			FArchive Ar;
			Class->LayoutProperties(Ar, 0);
			UPackage* Package = UObject::CreatePackage(nullptr, TEXT("ScriptFuzzPkg"));
			Package->AddToRootSet();
			Made.Object = static_cast<UScriptFuzzObject*>(UObject::ConstructObject(Class, Package, FName(TEXT("ScriptFuzzObj"))));
			Made.Object->AddToRootSet();
			const DWORD Return = DWORD(CPF_Parm) | CPF_ReturnParm;
			Made.Body = appMakeIntScriptFunction(Class, TEXT("FuzzBody"), {{TEXT("ReturnValue"), Return}, {TEXT("i"), 0}, {TEXT("s"), 0}});
			UFunction* Add = appMakeIntScriptFunction(Class, TEXT("FuzzAdd"), {{TEXT("A"), CPF_Parm}, {TEXT("B"), CPF_Parm}, {TEXT("ReturnValue"), Return}});
			// The handles in their fixed order.
			for (UObject* O : std::initializer_list<UObject*>{Made.Body->FindProperty(TEXT("i")), Made.Body->FindProperty(TEXT("s")),
					 Class->FindProperty(TEXT("Count")), Class->FindProperty(TEXT("Other")), Add, Class->FindProperty(TEXT("Title")),
					 Class->FindProperty(TEXT("Numbers")), Class->FindProperty(TEXT("bFlag")), Class, Made.Object})
				appObjectToScriptHandle(O);
			Made.Defaults = static_cast<UScriptFuzzObject*>(Class->GetDefaultObject());
			const BYTE AddBody[] = {EX_Return, 146, EX_LocalVariable, 0, 0, 0, 0, EX_LocalVariable, 0, 0, 0, 0, EX_EndFunctionParms};
			for (BYTE B : AddBody) Add->Script.AddItem(B);
			const DWORD A = appObjectToScriptHandle(Add->FindProperty(TEXT("A"))), B = appObjectToScriptHandle(Add->FindProperty(TEXT("B")));
			std::memcpy(&Add->Script(3), &A, 4);
			std::memcpy(&Add->Script(8), &B, 4);
			GScriptMessageSink = &W.Messages;
			for (INT i = 0; i < GObjectTable.Num(); ++i)
				if (GObjectTable(i)) Made.Known.insert(GObjectTable(i));
			return Made;
		}();
		GScriptMessageSink = &W.Messages;
		return W;
	}

	// What the members of the object or of the class defaults hold after a run.
	struct FMembers
	{
		INT Count, Other;
		DWORD Flags;
		std::vector<TCHAR> Title;
		std::vector<INT> Numbers;

		explicit FMembers(const UScriptFuzzObject& O) : Count(O.Count), Other(O.Other), Flags(O.Flags), Title(*O.Title, *O.Title + O.Title.Len())
		{
			for (INT i = 0; i < O.Numbers.Num(); ++i) Numbers.push_back(O.Numbers(i));
		}
		bool operator==(const FMembers& M) const
		{
			return Count == M.Count && Other == M.Other && Flags == M.Flags && Title == M.Title && Numbers == M.Numbers;
		}
	};

	struct FOutcome
	{
		BYTE Locals[64];
		std::vector<FMembers> Members;
		INT Code;
		UBOOL Halted;
		INT Messages;
		UProperty* Property;
		// The register's address as an offset into the locals or the object, or -1.
		std::ptrdiff_t Addr;
		UObject* Holder;
		BYTE Result[32];
		// A result that owns memory, or one that a made object may be, differs
		// from run to run by its pointers alone.
		bool ResultComparable;
		bool Decoded;

		bool operator==(const FOutcome& O) const
		{
			return !std::memcmp(Locals, O.Locals, sizeof(Locals)) && Members == O.Members && Code == O.Code && Halted == O.Halted &&
				Messages == O.Messages && Property == O.Property && Addr == O.Addr && Holder == O.Holder &&
				(!ResultComparable || !O.ResultComparable || !std::memcmp(Result, O.Result, sizeof(Result)));
		}
	};

	// Destroys and frees the objects a statement made; whether there were any.
	bool ReleaseMadeObjects(const FWorld& W)
	{
		std::vector<UObject*> Made;
		for (INT i = 0; i < GObjectTable.Num(); ++i)
			if (UObject* O = GObjectTable(i); O && !W.Known.count(O)) Made.push_back(O);
		// Every object is destroyed before any is freed, so that no destructor
		// reaches an outer that is already gone.
		for (auto It = Made.rbegin(); It != Made.rend(); ++It) (*It)->DestroyOnce();
		for (auto It = Made.rbegin(); It != Made.rend(); ++It)
		{
			(*It)->~UObject();
			appFree(*It);
		}
		return !Made.empty();
	}

	void Print(const FOutcome& O)
	{
		DWORD Words[4];
		std::memcpy(Words, O.Locals, sizeof(Words));
		std::fprintf(stderr, "decoded %d code %d halted %d messages %d property %p address %td holder %p count %d other %d defaults %d %d locals %08x %08x %08x %08x\n",
			O.Decoded, O.Code, O.Halted, O.Messages, static_cast<void*>(O.Property), O.Addr, static_cast<void*>(O.Holder), O.Members[0].Count,
			O.Members[0].Other, O.Members[1].Count, O.Members[1].Other, Words[0], Words[1], Words[2], Words[3]);
	}

	enum class EPath
	{
		// Over a copy of the bytes: the handlers alone.
		Handlers,
		// Over the function's own script: its decoded form, else the handlers
		// with its resolved operands.
		Own,
	};

	// One run of the first statement from the same start.
	void RunFirst(FWorld& W, const BYTE* Seed, EPath Path, FOutcome& Out)
	{
		UFunction* F = W.Body;
		std::vector<BYTE> Copy(F->Script.GetData(), F->Script.GetData() + F->Script.Num());
		alignas(16) BYTE Locals[64];
		std::memcpy(Locals, Seed, sizeof(Locals));
		W.Object->Reset(5, -3);
		W.Defaults->Reset(11, 13);
		W.Messages.Count = 0;
		// Random natives draw the same numbers in every run.
		std::srand(1);
		appSeedSRand(1);
		GProperty = nullptr;
		GPropAddr = nullptr;
		GPropObject = nullptr;
		GScriptOwnedResult = nullptr;
		alignas(16) BYTE Scratch[SCRIPT_BODY_SCRATCH] = {};
		std::memset(Out.Result, 0, sizeof(Out.Result));
		const bool IsReturn = Copy[0] == EX_Return;
		BYTE* Result = IsReturn ? Out.Result : Scratch;
		FScriptFrame Handlers(F, W.Object, Copy.data(), static_cast<INT>(Copy.size()), 0, Locals);
		FScriptFrame Own(F, W.Object, 0, Locals);
		FScriptFrame& Frame = Path == EPath::Own ? Own : Handlers;
		bool Owned = false;
		{
			FScriptScratchScope Scope(Result, IsReturn ? static_cast<INT>(sizeof(Out.Result)) : SCRIPT_BODY_SCRATCH);
			FScriptStatement* S = nullptr;
			if (Path == EPath::Own)
			{
				// The bytes changed since the last input, as between two runs.
				++GScriptTrust;
				FScriptStream* Stream = appScriptStreamOf(Frame);
				S = Stream ? appDecodedStatementAt(*Stream, Frame) : nullptr;
			}
			Out.Decoded = S != nullptr;
			if (S)
				S->Run(*S, Frame, Result);
			else
			{
				if (IsReturn) ++Frame.Code;
				Frame.Step(W.Object, Result);
				Owned = GScriptOwnedResult == Result;
				if (!IsReturn) appReleaseScratchResult(Scratch);
			}
		}
		std::memcpy(Out.Locals, Locals, sizeof(Locals));
		Out.Members = {FMembers(*W.Object), FMembers(*W.Defaults)};
		// State code's stop leaves no code at all.
		Out.Code = Frame.Code ? static_cast<INT>(Frame.Code - Frame.CodeStart) : -1;
		Out.Halted = Frame.Halted;
		Out.Messages = W.Messages.Count;
		Out.Property = GProperty;
		const BYTE* Object = reinterpret_cast<const BYTE*>(W.Object);
		Out.Addr = GPropAddr >= Locals && GPropAddr < Locals + sizeof(Locals) ? GPropAddr - Locals
			: GPropAddr >= Object && GPropAddr < Object + sizeof(UScriptFuzzObject) ? 1000 + (GPropAddr - Object)
			: GPropAddr ? -2 : -1;
		Out.Holder = GPropObject;
		// A returned value that owns memory is freed (and its bytes not compared).
		if (IsReturn && Owned) appReleaseScratchResult(Out.Result);
		Out.ResultComparable = !Owned && !ReleaseMadeObjects(W);
	}

	// Runs the first statement of Script three ways from the locals Seed and
	// stops the program when the runs end otherwise than alike.
	void CheckFirstStatement(FWorld& W, const BYTE* Script, size_t Size, const BYTE* Seed)
	{
		UFunction* F = W.Body;
		// An offset whose statement had no decoded form is kept as such, bytes
		// rewritten or not: it is let go, so that the next statement there is
		// decoded (a decoded one stays, for the next to meet).
		static bool LeftUndecodable = false;
		if (LeftUndecodable) F->FreeResolvedOperands();
		F->Script.Empty();
		for (size_t i = 0; i < Size; ++i) F->Script.AddItem(Script[i]);
		FOutcome ByHandlers, First, Again;
		RunFirst(W, Seed, EPath::Handlers, ByHandlers);
		RunFirst(W, Seed, EPath::Own, First);
		RunFirst(W, Seed, EPath::Own, Again);
		LeftUndecodable = !First.Decoded;
		if (!(ByHandlers == First) || !(First == Again) || First.Decoded != Again.Decoded)
		{
			// GH_FUZZ_DEBUG set: what each run left, for the one who replays the input.
			if (std::getenv("GH_FUZZ_DEBUG"))
				for (const FOutcome* O : {&ByHandlers, &First, &Again}) Print(*O);
			std::abort();
		}
	}

	// An input read as the recipe of one well-formed int statement over the
	// locals i and s, the member Count and constants: a jump over a condition,
	// an assignment, an assignment native, an increment or a value statement,
	// of the int operations the word steps take and of those next to them,
	// with operands at the int edges. Random bytes rarely make such a
	// statement whole (its handles and lengths right); every input makes one.
	struct FIntStatementRecipe
	{
		std::vector<BYTE> Script;

		FIntStatementRecipe(const FWorld& W, const uint8_t* InData, size_t InSize) : Data(InData), Size(InSize)
		{
			Handles[0] = appObjectToScriptHandle(W.Body->FindProperty(TEXT("i")));
			Handles[1] = appObjectToScriptHandle(W.Body->FindProperty(TEXT("s")));
			Handles[2] = appObjectToScriptHandle(W.Object->GetClass()->FindProperty(TEXT("Count")));
			INT JumpSlot = -1;
			BYTE JumpTo = 0;
			switch (Next() % 5)
			{
			case 0:
				Byte(EX_JumpIfNot);
				JumpSlot = static_cast<INT>(Script.size());
				JumpTo = Next() % 3;
				Word(0);
				Value();
				break;
			case 1:
				Byte(EX_Let);
				Variable(Next() % 3);
				Value();
				break;
			case 2:
				Byte(Next() % 2 ? 161 : 162);
				Variable(Next() % 3);
				Operand(0);
				Byte(EX_EndFunctionParms);
				break;
			case 3:
				Byte(static_cast<BYTE>(163 + Next() % 4));
				Variable(Next() % 3);
				Byte(EX_EndFunctionParms);
				break;
			default: Value(); break;
			}
			// The jump goes back to the start, past the statement or to the return.
			const INT End = static_cast<INT>(Script.size());
			if (JumpSlot >= 0) PutWord(JumpSlot, JumpTo == 0 ? 0 : JumpTo == 1 ? End : End + 2);
			Byte(EX_Return);
			Byte(EX_Nothing);
			Byte(EX_Return);
			Byte(EX_Nothing);
			Starts[0] = Edge();
			Starts[1] = Edge();
		}

		// Seed with i and s at the recipe's start values.
		void WriteLocals(const FWorld& W, BYTE* Seed) const
		{
			std::memcpy(Seed + W.Body->FindProperty(TEXT("i"))->Offset, &Starts[0], 4);
			std::memcpy(Seed + W.Body->FindProperty(TEXT("s"))->Offset, &Starts[1], 4);
		}

	private:
		const uint8_t* Data;
		size_t Size;
		size_t At = 0;
		DWORD Handles[3];
		INT Starts[2];

		BYTE Next() { return At < Size ? Data[At++] : 0; }
		void Byte(BYTE B) { Script.push_back(B); }
		void Word(INT V)
		{
			Byte(static_cast<BYTE>(V));
			Byte(static_cast<BYTE>(V >> 8));
		}
		void PutWord(INT Slot, INT V)
		{
			Script[Slot] = static_cast<BYTE>(V);
			Script[Slot + 1] = static_cast<BYTE>(V >> 8);
		}
		void Int(INT V)
		{
			BYTE Bytes[4];
			std::memcpy(Bytes, &V, 4);
			for (BYTE B : Bytes) Byte(B);
		}
		// An int where arithmetic wraps or compares at the edge, now and then any int.
		INT Edge()
		{
			static const INT Edges[] = {0, 1, -1, 2, 3, 7, 1000, INT_MAX, INT_MIN, INT_MAX - 1, INT_MIN + 1, 0x10000, -0x10000, 0x40000000};
			const BYTE Pick = Next();
			if (Pick < 224) return Edges[Pick % (sizeof(Edges) / sizeof(Edges[0]))];
			INT Any = 0;
			for (INT i = 0; i < 4; ++i) Any = static_cast<INT>(static_cast<DWORD>(Any) << 8 | Next());
			return Any;
		}
		// i, s or Count.
		void Variable(INT Which)
		{
			Byte(Which == 2 ? EX_InstanceVariable : EX_LocalVariable);
			Int(static_cast<INT>(Handles[Which]));
		}
		void Operand(INT Depth)
		{
			switch (Next() % 9)
			{
			case 0: Variable(0); break;
			case 1: Variable(1); break;
			case 2: Variable(2); break;
			case 3: Byte(EX_IntConst); Int(Edge()); break;
			case 4: Byte(EX_IntConstByte); Byte(Next()); break;
			case 5: Byte(EX_IntZero); break;
			case 6: Byte(EX_IntOne); break;
			default:
				if (Depth < 2) Binary(Depth + 1);
				else Variable(0);
				break;
			}
		}
		// An int native of two operands: the arithmetic and comparisons the
		// word steps take, division, shifts, bit operations, Min and Max; or
		// an int remainder written through floats.
		void Binary(INT Depth)
		{
			static const BYTE Natives[] = {144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 196, 249, 250};
			const BYTE Pick = Next() % (sizeof(Natives) + 1);
			if (Pick == sizeof(Natives))
			{
				// int(float(A) % float(B))
				Byte(EX_PrimitiveCast);
				Byte(0x44);
				Byte(173);
				FloatOf(Depth);
				FloatOf(Depth);
			}
			else
			{
				Byte(Natives[Pick]);
				Operand(Depth);
				Operand(Depth);
			}
			Byte(EX_EndFunctionParms);
		}
		// An int operand's float, or a float constant where a remainder's
		// floats differ from ints' (whole or not, past an int, NaN).
		void FloatOf(INT Depth)
		{
			static const FLOAT Floats[] = {0.f, -0.f, 1.f, -1.f, 7.f, -7.f, 0.5f, 2147483648.f, -2147483648.f, 3e9f, 16777217.f, INFINITY, NAN};
			const BYTE Pick = Next();
			if (Pick % 2)
			{
				Byte(EX_PrimitiveCast);
				Byte(0x3F);
				Operand(Depth);
				return;
			}
			Byte(EX_FloatConst);
			INT Bits;
			std::memcpy(&Bits, &Floats[(Pick / 2) % (sizeof(Floats) / sizeof(Floats[0]))], 4);
			Int(Bits);
		}
		void Value()
		{
			if (Next() % 4 == 0) Operand(1);
			else Binary(0);
		}
	};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1 || Size > 4096) return 0;
	FWorld& W = World();
	UFunction* F = W.Body;
	// What the machine keeps per script (resolved operands, decoded
	// statements, every old form of them) lives as long as the function: a
	// script rewritten for every input would gather it without end. It is let
	// go now and then, so that inputs still meet what earlier ones left.
	static INT Inputs = 0;
	if (++Inputs % 256 == 0) F->FreeResolvedOperands();
	// The locals start as the input's first bytes, repeated.
	BYTE Seed[64];
	for (size_t i = 0; i < sizeof(Seed); ++i) Seed[i] = Data[i % Size];
	CheckFirstStatement(W, Data, Size, Seed);
	// The input read as the recipe of one whole int statement.
	FIntStatementRecipe Recipe(W, Data, Size);
	Recipe.WriteLocals(W, Seed);
	CheckFirstStatement(W, Recipe.Script.data(), Recipe.Script.size(), Seed);
	return 0;
}
