// Parameter readers shared by the script natives of every class: each reads
// one parameter by stepping the frame on its object.
#pragma once

#include "core/Script/ScriptFrame.h"

#define P_GET(Type, Var) \
	Type Var{}; \
	appStepOperand(Stack, Stack.Object, Var);
// An optional parameter: the default stays when the call left it out.
#define P_GET_OPT(Type, Var, Default) \
	Type Var = Default; \
	appStepOperand(Stack, Stack.Object, Var);
// A parameter taken by reference: the variable itself when the operand is
// a variable of the parameter's width, else a local copy whose changes nobody sees.
#define P_GET_REF(Type, Var) \
	Type Var##Copy{}; \
	Type& Var = appStepReference(Stack, Var##Copy);
#define P_FINISH Stack.FinishParms();
#define P_RESULT(Type, Value) \
	if (Result) \
	{ \
		*static_cast<Type*>(Result) = (Value); \
		appNoteScriptResult<Type>(Result); \
	}
