// Test support for the script machine: a message recorder and a few test-only
// handlers at native indices that no registration of the system uses.
#pragma once

#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "core/Object/UnFunction.h"
#include "CoreTestSupport.h"
#include "core/Script/ScriptAssembler.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace scripttest
{
	// Test-only tokens: an int local addressed by a byte offset, a recorder of
	// int values, and a native with one optional int parameter (default 42).
	enum
	{
		EX_TestLocalInt = 0x43,
		EX_TestRecord = 0x44,
		EX_TestOptional = 0x45,
	};
	const EScriptToken Local = static_cast<EScriptToken>(EX_TestLocalInt);
	const EScriptToken Record = static_cast<EScriptToken>(EX_TestRecord);

	// The handle script code holds for an object.
	inline DWORD H(UObject* Object) { return appObjectToScriptHandle(Object); }

	struct FMessageRecorder : public FOutputDevice
	{
		std::vector<std::string> Lines;
		FMessageRecorder() { GScriptMessageSink = this; }
		~FMessageRecorder() override { GScriptMessageSink = nullptr; }
		void Serialize(const TCHAR* Text, EName) override { Lines.push_back(coretest::Narrow(Text)); }
		bool Has(const std::string& Text) const
		{
			for (const std::string& L : Lines)
				if (L == Text) return true;
			return false;
		}
	};

	inline std::vector<INT>& Recorded()
	{
		static std::vector<INT> Values;
		return Values;
	}

	inline void execTestLocalInt(UObject*, FScriptFrame& Stack, void* Result)
	{
		BYTE* Addr = Stack.Locals + Stack.ReadByte();
		GPropAddr = Addr;
		GPropObject = nullptr;
		if (Result) std::memcpy(Result, Addr, sizeof(INT));
	}
	inline void execTestRecord(UObject*, FScriptFrame& Stack, void*)
	{
		INT Value = 0;
		Stack.Step(Stack.Object, &Value);
		Stack.FinishParms();
		Recorded().push_back(Value);
	}
	inline void execTestOptional(UObject*, FScriptFrame& Stack, void* Result)
	{
		INT Value = 42;
		Stack.Step(Stack.Object, &Value);
		Stack.FinishParms();
		if (Result) *static_cast<INT*>(Result) = Value;
	}
	inline void RegisterTestTokens()
	{
		appRegisterNative(EX_TestLocalInt, &execTestLocalInt);
		appRegisterNative(EX_TestRecord, &execTestRecord);
		appRegisterNative(EX_TestOptional, &execTestOptional);
	}

	// Runs Code as a function body with Locals; returns the frame's halt state.
	inline UBOOL RunBody(FScriptAssembler& Code, BYTE* Locals, void* Result, INT ResultSize = 0)
	{
		FScriptFrame Frame(nullptr, nullptr, Code.Data(), Code.Size(), 0, Locals);
		appRunScriptStatements(nullptr, Frame, Result, ResultSize);
		return Frame.Halted;
	}
	// Evaluates one expression.
	template <typename T> inline T Eval(FScriptAssembler& Code, BYTE* Locals = nullptr)
	{
		T Value{};
		FScriptFrame Frame(nullptr, nullptr, Code.Data(), Code.Size(), 0, Locals);
		Frame.Step(nullptr, &Value);
		return Value;
	}
}
