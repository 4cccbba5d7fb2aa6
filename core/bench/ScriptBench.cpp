// Script loops through the interpreter over real local variables of a script
// function, 1000 passes per run; ScriptLuaBench.cpp pairs the same loops with
// Lua 5.4 where it is installed:
//   ScriptIntLoop:  while (i < 1000) { s += i * 3; i++; } return s;
//   ScriptCallLoop: while (i < 1000) { Empty(); s = Max(s, i); i++; } return s;
//   ScriptAddLoop:  while (i < 1000) { s = Add(s, i % 7); i++; } return s;
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/Names.h"
#include "core/Base/Hashes.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/StartUp.h"
#include "../tests/ScriptAssembler.h"
#include "../tests/Script/ScriptIntFunction.h"
#include "ScriptBenchLoops.h"

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <vector>

namespace
{
	using ScriptBenchLoops::PASSES;

	UObject* BenchSelf()
	{
		static UObject* Self = [] {
			appInitCRCTable();
			if (!FName::GetInitialized()) FName::StaticInit();
			if (!UObject::IsObjectSystemReady()) UObject::StaticInit();
			return static_cast<UObject*>(UObject::CreatePackage(nullptr, TEXT("ScriptBenchPkg")));
		}();
		return Self;
	}

	UFunction* MakeFunction(const TCHAR* Name, std::initializer_list<FScriptIntProperty> Locals)
	{
		BenchSelf();
		return appMakeIntScriptFunction(UObject::StaticClass(), Name, Locals);
	}

	INT H(UObject* O) { return static_cast<INT>(appObjectToScriptHandle(O)); }
	UProperty* Local(UFunction* F, const TCHAR* Name) { return F->FindProperty(Name); }

	void SetBody(UFunction* F, const FScriptAssembler& A)
	{
		F->Script.Empty();
		for (BYTE B : A.Bytes) F->Script.AddItem(B);
	}

	const DWORD RETURN_PARM = DWORD(CPF_Parm) | CPF_ReturnParm;

	// The loop function: locals i and s, the loop statement written by Body,
	// then i++ and the jump back; returns s.
	template <class BodyFn> UFunction* MakeLoop(const TCHAR* Name, BodyFn Body)
	{
		UFunction* F = MakeFunction(Name, {{TEXT("ReturnValue"), RETURN_PARM}, {TEXT("i"), 0}, {TEXT("s"), 0}});
		const INT I = H(Local(F, TEXT("i"))), S = H(Local(F, TEXT("s")));
		FScriptAssembler A;
		const INT Top = A.Here();
		A.Token(EX_JumpIfNot);
		const INT End = A.WordSlot();
		A.Native(150).Token(EX_LocalVariable).Int(I).IntConst(PASSES).EndParms();
		Body(A, I, S);
		A.Native(163).Token(EX_LocalVariable).Int(I).EndParms();
		A.Token(EX_Jump).Word(Top);
		A.Patch(End, A.Here());
		A.Token(EX_Return).Token(EX_LocalVariable).Int(S);
		SetBody(F, A);
		return F;
	}

	void RunLoop(benchmark::State& State, const ScriptBenchLoops::FLoop& Loop)
	{
		INT Value = 0;
		for (auto _ : State)
		{
			Value = ScriptBenchLoops::RunOnce(Loop);
			benchmark::DoNotOptimize(Value);
		}
		if (Value != Loop.Expected) State.SkipWithError("the loop computed a wrong value");
		State.SetItemsProcessed(State.iterations() * PASSES);
	}

	void ScriptIntLoop(benchmark::State& State) { RunLoop(State, ScriptBenchLoops::IntLoop()); }
	BENCHMARK(ScriptIntLoop);
	void ScriptCallLoop(benchmark::State& State) { RunLoop(State, ScriptBenchLoops::CallLoop()); }
	BENCHMARK(ScriptCallLoop);
	void ScriptAddLoop(benchmark::State& State) { RunLoop(State, ScriptBenchLoops::AddLoop()); }
	BENCHMARK(ScriptAddLoop);
}

namespace ScriptBenchLoops
{
	INT RunOnce(const FLoop& Loop)
	{
		struct FParms { INT ReturnValue; } Parms{};
		GIsScriptable = 1;
		appCallScriptEvent(BenchSelf(), Loop.Function, &Parms);
		return Parms.ReturnValue;
	}

	const FLoop& IntLoop()
	{
		// s += i * 3
		static const FLoop Loop{"ScriptIntLoop", MakeLoop(TEXT("BenchIntLoop"), [](FScriptAssembler& A, INT I, INT S) {
			A.Native(161).Token(EX_LocalVariable).Int(S).Native(144).Token(EX_LocalVariable).Int(I).IntConst(3).EndParms().EndParms();
		}), 3 * (PASSES - 1) * PASSES / 2};
		return Loop;
	}

	const FLoop& CallLoop()
	{
		static const FLoop Loop{"ScriptCallLoop", [] {
			UFunction* Empty = MakeFunction(TEXT("BenchEmpty"), {});
			FScriptAssembler Body;
			Body.Token(EX_Return).Token(EX_Nothing);
			SetBody(Empty, Body);
			// Empty(); s = Max(s, i)
			return MakeLoop(TEXT("BenchCallLoop"), [Empty](FScriptAssembler& A, INT I, INT S) {
				A.Token(EX_FinalFunction).Int(H(Empty)).EndParms();
				A.Token(EX_Let).Token(EX_LocalVariable).Int(S).Native(250).Token(EX_LocalVariable).Int(S).Token(EX_LocalVariable).Int(I).EndParms();
			});
		}(), PASSES - 1};
		return Loop;
	}

	const FLoop& AddLoop()
	{
		static const FLoop Loop{"ScriptAddLoop", [] {
			// function int Add(int A, int B) { return A + B; }
			UFunction* Add = MakeFunction(TEXT("BenchAdd"), {{TEXT("A"), CPF_Parm}, {TEXT("B"), CPF_Parm}, {TEXT("ReturnValue"), RETURN_PARM}});
			FScriptAssembler Body;
			Body.Token(EX_Return).Native(146).Token(EX_LocalVariable).Int(H(Local(Add, TEXT("A")))).Token(EX_LocalVariable).Int(H(Local(Add, TEXT("B")))).EndParms();
			SetBody(Add, Body);
			// s = Add(s, i % 7): the float remainder, its value taken back to an int
			return MakeLoop(TEXT("BenchAddLoop"), [Add](FScriptAssembler& A, INT I, INT S) {
				A.Token(EX_Let).Token(EX_LocalVariable).Int(S).Token(EX_FinalFunction).Int(H(Add)).Token(EX_LocalVariable).Int(S)
					.Cast(68).Native(173).Cast(63).Token(EX_LocalVariable).Int(I).FloatConst(7.f).EndParms().EndParms();
			});
		}(), [] {
			INT Expected = 0;
			for (INT i = 0; i < PASSES; ++i) Expected += i % 7;
			return Expected;
		}()};
		return Loop;
	}
}
