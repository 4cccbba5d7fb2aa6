// Calling the character's natives the way script does: bytecode written by
// the assembler and stepped once on the object, its out parameters bound to
// the object's own script variables.
#pragma once

#include "GameTestSupport.h"

#include "core/Object/UnFunction.h"
#include "core/Object/UnProperty.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"

namespace pawntest
{
	struct FCallOutcome
	{
		UBOOL bHalted;
		// The code left unread: 0 when the native read exactly what was written.
		INT Unread;
	};

	inline FCallOutcome StepOn(UObject* Self, FScriptAssembler& Code, void* Result)
	{
		FScriptFrame Frame(nullptr, Self, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Self, Result);
		return {Frame.Halted, static_cast<INT>(Frame.CodeEnd - Frame.Code)};
	}

	// The instance-variable operand of Owner's script variable Name.
	inline FScriptAssembler& Var(FScriptAssembler& Code, UObject* Owner, const TCHAR* Name)
	{
		UProperty* P = Owner->GetClass()->FindProperty(Name);
		EXPECT_NE(P, nullptr) << coretest::Narrow(Name);
		return Code.Token(EX_InstanceVariable).Int(static_cast<INT>(appObjectToScriptHandle(P)));
	}

	inline FScriptAssembler& Obj(FScriptAssembler& Code, UObject* Object)
	{
		return Object ? Code.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Object))) : Code.Token(EX_NoObject);
	}

	inline FScriptAssembler& Name(FScriptAssembler& Code, const TCHAR* Text) { return Code.NameConst(FName(Text).GetIndex()); }
}
