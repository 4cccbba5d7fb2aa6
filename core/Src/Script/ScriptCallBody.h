// What every call of a script function does around its body: the callee's
// local block, the probe and singular checks, and the cleared result of a body
// that could not run. Shared by the stepped calls and the decoded ones.
#pragma once

#include "core/Script/ScriptFrame.h"
#include "Script/ScriptPropertyKinds.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Base/Names.h"

#include <cstring>

namespace ScriptCallBody
{
	// A function's local block: on the stack when small, else a zeroed block
	// of its own, rounded up to 8 bytes either way. Small blocks are cleared in
	// a few fixed widths, which costs a handful of stores instead of a loop.
	struct FLocalBlock
	{
		alignas(16) BYTE Inline[SCRIPT_BODY_SCRATCH];
		BYTE* Data;
		explicit FLocalBlock(INT Size)
		{
			Size = (Size + 7) & ~7;
			if (Size <= SCRIPT_BODY_SCRATCH)
			{
				Data = Inline;
				if (Size <= 32) std::memset(Inline, 0, 32);
				else if (Size <= 128) std::memset(Inline, 0, 128);
				else std::memset(Inline, 0, static_cast<SIZE_T>(Size));
			}
			else
			{
				Data = static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(Size), TEXT("ScriptLocals")));
				std::memset(Data, 0, static_cast<SIZE_T>(Size));
			}
		}
		~FLocalBlock()
		{
			if (Data != Inline) appFree(Data);
		}
		FLocalBlock(const FLocalBlock&) = delete;
		FLocalBlock& operator=(const FLocalBlock&) = delete;
	};

	inline UBOOL ProbeDisabled(UObject* Self, FName Name)
	{
		const INT Index = Name.GetIndex();
		if (Index < SCRIPT_FIRST_PROBE || Index > SCRIPT_LAST_PROBE || !Self) return 0;
		FStateFrame* State = Self->GetStateFrame();
		return State && !(State->ProbeMask & (static_cast<QWORD>(1) << (Index - SCRIPT_FIRST_PROBE)));
	}

	// The width of a function's return value, for clearing it when the body cannot run.
	inline INT ReturnSize(UFunction* F)
	{
		if (!F || F->ReturnValueOffset == 0xFFFF) return 0;
		for (UField* Field = F->Children; Field; Field = Field->Next)
			if (UProperty* P = appScriptAsProperty(Field))
				if (P->PropFlags & CPF_ReturnParm) return P->GetSize();
		return 0;
	}

	// The body of a script function, its statements run by Statements.
	template <UBOOL (*Statements)(FScriptFrame&, void*)> [[gnu::always_inline]] inline void RunBody(UObject* Self, FScriptFrame& Stack, void* Result, UFunction* F)
	{
		if (Self && Self->OfferNativeCall()) return;
		if (F && ProbeDisabled(Self, F->GetFName())) return;
		const DWORD Singular = F && Self && (F->FunctionFlags & FUNC_Singular) ? static_cast<DWORD>(OF_InSingularFunc) : 0;
		if (Singular)
		{
			if (Self->GetFlags() & OF_InSingularFunc) return;
			Self->SetFlags(Singular);
		}
		// The return value's width is only wanted when the body cannot give one.
		if (!Statements(Stack, Result))
		{
			const INT Size = appScriptResultRoom(Result, ReturnSize(F));
			if (Result && Size > 0) std::memset(Result, 0, static_cast<SIZE_T>(Size));
		}
		if (Singular) Self->ClearFlags(Singular);
	}
}
