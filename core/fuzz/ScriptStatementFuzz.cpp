// Fuzz entry over the decoding of script statements: each input is the
// bytecode of one function body, whose first statement (or return) is
// decoded and, when it has a decoded form, run twice from the same locals and
// object: once from that form and once through the bytecode handlers (from a
// copy of the bytes, which nothing decodes). Both runs must leave the same locals, members,
// variable registers, code offset, halt and messages. The objects that
// bytecode can name get their handles first, in a fixed order, so that seeds
// can name them: 1 and 2 the locals i and s, 3 and 4 the members Count and
// Other, 5 the function Add(A, B) whose body returns A + B.
#include "core/Core.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "Script/ScriptStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

class UScriptFuzzObject : public UObject
{
	DECLARE_CLASS(UScriptFuzzObject, UObject, 0, ScriptFuzz)
	INT Count;
	INT Other;

	void StaticConstructor()
	{
		appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("Other"), CPP_PROPERTY_OFFSET(Other), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("Count"), CPP_PROPERTY_OFFSET(Count), TEXT(""), 0);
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

	struct FFuzzParm
	{
		const TCHAR* Name;
		DWORD Flags;
	};

	UFunction* MakeFunction(UObject* Outer, const TCHAR* Name, std::initializer_list<FFuzzParm> Locals)
	{
		UFunction* F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), Outer, FName(Name)));
		const std::vector<FFuzzParm> Order(Locals);
		for (auto It = Order.rbegin(); It != Order.rend(); ++It) appRegisterNativeProperty<UIntProperty>(F, It->Name, 0, TEXT(""), It->Flags);
		FArchive Ar;
		F->LayoutProperties(Ar, 1);
		F->ParmsSize = 0;
		F->ReturnValueOffset = 0xFFFF;
		for (UField* Field = F->Children; Field; Field = Field->Next)
		{
			UProperty* P = Cast<UProperty>(Field);
			if (!P || !(P->PropFlags & CPF_Parm)) break;
			F->ParmsSize = static_cast<_WORD>(P->Offset + P->GetSize());
			if (P->PropFlags & CPF_ReturnParm) F->ReturnValueOffset = P->Offset;
		}
		F->Bind();
		F->AddToRootSet();
		return F;
	}

	struct FWorld
	{
		UScriptFuzzObject* Object = nullptr;
		UFunction* Body = nullptr;
		FMessageCount Messages;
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
			Made.Body = MakeFunction(Class, TEXT("FuzzBody"), {{TEXT("ReturnValue"), Return}, {TEXT("i"), 0}, {TEXT("s"), 0}});
			UFunction* Add = MakeFunction(Class, TEXT("FuzzAdd"), {{TEXT("A"), CPF_Parm}, {TEXT("B"), CPF_Parm}, {TEXT("ReturnValue"), Return}});
			// The handles in their fixed order.
			for (UObject* O : std::initializer_list<UObject*>{Made.Body->FindProperty(TEXT("i")), Made.Body->FindProperty(TEXT("s")),
					 Class->FindProperty(TEXT("Count")), Class->FindProperty(TEXT("Other")), Add})
				appObjectToScriptHandle(O);
			const BYTE AddBody[] = {EX_Return, 146, EX_LocalVariable, 0, 0, 0, 0, EX_LocalVariable, 0, 0, 0, 0, EX_EndFunctionParms};
			for (BYTE B : AddBody) Add->Script.AddItem(B);
			const DWORD A = appObjectToScriptHandle(Add->FindProperty(TEXT("A"))), B = appObjectToScriptHandle(Add->FindProperty(TEXT("B")));
			std::memcpy(&Add->Script(3), &A, 4);
			std::memcpy(&Add->Script(8), &B, 4);
			GScriptMessageSink = &W.Messages;
			return Made;
		}();
		GScriptMessageSink = &W.Messages;
		return W;
	}

	struct FOutcome
	{
		BYTE Locals[64];
		INT Count, Other;
		INT Code;
		UBOOL Halted;
		INT Messages;
		UProperty* Property;
		// The register's address as an offset into the locals or the object, or -1.
		std::ptrdiff_t Addr;
		UObject* Holder;
		BYTE Result[32];

		bool operator==(const FOutcome& O) const
		{
			return !std::memcmp(Locals, O.Locals, sizeof(Locals)) && Count == O.Count && Other == O.Other && Code == O.Code && Halted == O.Halted &&
				Messages == O.Messages && Property == O.Property && Addr == O.Addr && Holder == O.Holder && !std::memcmp(Result, O.Result, sizeof(Result));
		}
	};

	// One run of the first statement: through the handlers, or decoded (false
	// when it has no decoded form).
	bool RunFirst(FWorld& W, const BYTE* Seed, bool Decoded, FOutcome& Out)
	{
		UFunction* F = W.Body;
		std::vector<BYTE> Copy(F->Script.GetData(), F->Script.GetData() + F->Script.Num());
		alignas(16) BYTE Locals[64];
		std::memcpy(Locals, Seed, sizeof(Locals));
		W.Object->Count = 5;
		W.Object->Other = -3;
		W.Messages.Count = 0;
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
		FScriptFrame& Frame = Decoded ? Own : Handlers;
		{
			FScriptScratchScope Scope(Result, IsReturn ? static_cast<INT>(sizeof(Out.Result)) : SCRIPT_BODY_SCRATCH);
			if (Decoded)
			{
				// The bytes changed since the last input, as between two runs.
				++GScriptTrust;
				FScriptStream* Stream = appScriptStreamOf(Frame);
				FScriptStatement* S = Stream ? appDecodedStatementAt(*Stream, Frame) : nullptr;
				if (!S) return false;
				S->Run(*S, Frame, Result);
			}
			else
			{
				if (IsReturn) ++Frame.Code;
				Frame.Step(W.Object, Result);
				if (!IsReturn) appReleaseScratchResult(Scratch);
			}
		}
		std::memcpy(Out.Locals, Locals, sizeof(Locals));
		Out.Count = W.Object->Count;
		Out.Other = W.Object->Other;
		Out.Code = static_cast<INT>(Frame.Code - Frame.CodeStart);
		Out.Halted = Frame.Halted;
		Out.Messages = W.Messages.Count;
		Out.Property = GProperty;
		const BYTE* Object = reinterpret_cast<const BYTE*>(W.Object);
		Out.Addr = GPropAddr >= Locals && GPropAddr < Locals + sizeof(Locals) ? GPropAddr - Locals
			: GPropAddr >= Object && GPropAddr < Object + sizeof(UScriptFuzzObject) ? 1000 + (GPropAddr - Object)
			: GPropAddr ? -2 : -1;
		Out.Holder = GPropObject;
		return true;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1 || Size > 4096) return 0;
	FWorld& W = World();
	UFunction* F = W.Body;
	F->Script.Empty();
	for (size_t i = 0; i < Size; ++i) F->Script.AddItem(Data[i]);
	// The locals start as the input's first bytes, repeated.
	BYTE Seed[64];
	for (size_t i = 0; i < sizeof(Seed); ++i) Seed[i] = Data[i % Size];
	// Only a statement with a decoded form is run: its tokens are then the
	// plain ones both runs know, and any other bytes are left to the decoder.
	FOutcome ByHandlers, ByDecoded;
	if (!RunFirst(W, Seed, true, ByDecoded)) return 0;
	RunFirst(W, Seed, false, ByHandlers);
	if (!(ByHandlers == ByDecoded)) std::abort();
	return 0;
}
