// A tight script loop: integer arithmetic, a comparison and a native call per
// iteration, so dispatch changes can be compared.
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnFunction.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/Names.h"
#include "core/Base/Hashes.h"
#include "core/System/StartUp.h"
#include "../tests/ScriptAssembler.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace
{
	void execBenchLocal(UObject*, FScriptFrame& Stack, void* Result)
	{
		BYTE* Addr = Stack.Locals + Stack.ReadByte();
		GPropAddr = Addr;
		if (Result) std::memcpy(Result, Addr, sizeof(INT));
	}
	const BYTE EX_BenchLocal = 0x43;

	void ScriptLoop(benchmark::State& State)
	{
		appRegisterNative(EX_BenchLocal, &execBenchLocal);
		// while (i < 1000) { s += i * 3; i++; } return s;
		FScriptAssembler A;
		const INT Top = A.Here();
		A.Token(EX_JumpIfNot);
		const INT End = A.WordSlot();
		A.Native(150).Byte(EX_BenchLocal).Byte(0).IntConst(1000).EndParms();
		A.Native(161).Byte(EX_BenchLocal).Byte(4).Native(144).Byte(EX_BenchLocal).Byte(0).IntConst(3).EndParms().EndParms();
		A.Native(163).Byte(EX_BenchLocal).Byte(0).EndParms();
		A.Token(EX_Jump).Word(Top);
		A.Patch(End, A.Here());
		A.Token(EX_Return).Byte(EX_BenchLocal).Byte(4);
		for (auto _ : State)
		{
			alignas(8) BYTE Locals[8] = {};
			INT Result = 0;
			FScriptFrame Frame(nullptr, nullptr, A.Data(), A.Size(), 0, Locals);
			appRunScriptStatements(nullptr, Frame, &Result, 4);
			benchmark::DoNotOptimize(Result);
		}
		State.SetItemsProcessed(State.iterations() * 1000);
	}
	BENCHMARK(ScriptLoop);

	// A script function without parameters whose body only returns, in a package of its own.
	UFunction* MakeEmptyFunction(UObject*& Self)
	{
		appInitCRCTable();
		if (!FName::GetInitialized()) FName::StaticInit();
		if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
		Self = UObject::CreatePackage(nullptr, TEXT("ScriptBenchPkg"));
		UFunction* F = static_cast<UFunction*>(UObject::ConstructObject(UFunction::StaticClass(), UObject::StaticClass(), FName(TEXT("BenchEmpty"))));
		F->ParmsSize = 0;
		F->ReturnValueOffset = 0xFFFF;
		F->Bind();
		F->Script.Empty();
		F->Script.AddItem(EX_Return);
		F->Script.AddItem(EX_Nothing);
		return F;
	}

	// while (i < 1000) { F(); s = Max(s, i); i++; } return s;  (a script call and a native function call per pass)
	void ScriptCallLoop(benchmark::State& State)
	{
		appRegisterNative(EX_BenchLocal, &execBenchLocal);
		UObject* Self = nullptr;
		UFunction* F = MakeEmptyFunction(Self);
		FScriptAssembler A;
		const INT Top = A.Here();
		A.Token(EX_JumpIfNot);
		const INT End = A.WordSlot();
		A.Native(150).Byte(EX_BenchLocal).Byte(0).IntConst(1000).EndParms();
		A.Token(EX_FinalFunction).Int(static_cast<INT>(appObjectToScriptHandle(F))).EndParms();
		A.Token(EX_Let).Byte(EX_BenchLocal).Byte(4).Native(250).Byte(EX_BenchLocal).Byte(4).Byte(EX_BenchLocal).Byte(0).EndParms();
		A.Native(163).Byte(EX_BenchLocal).Byte(0).EndParms();
		A.Token(EX_Jump).Word(Top);
		A.Patch(End, A.Here());
		A.Token(EX_Return).Byte(EX_BenchLocal).Byte(4);
		INT Result = 0;
		for (auto _ : State)
		{
			alignas(8) BYTE Locals[8] = {};
			FScriptFrame Frame(nullptr, Self, A.Data(), A.Size(), 0, Locals);
			appRunScriptStatements(Self, Frame, &Result, 4);
			benchmark::DoNotOptimize(Result);
		}
		State.SetItemsProcessed(State.iterations() * 1000);
		State.counters["result"] = Result;
	}
	BENCHMARK(ScriptCallLoop);
}
