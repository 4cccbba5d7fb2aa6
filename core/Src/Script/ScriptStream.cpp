// Decoding a statement into its tree, checking a decoded statement again, and
// running one. Each node leaves the variable registers exactly as the token it
// stands for would, so that whatever reads them after the statement (a
// native's reference, an assignment) sees what the bytecode handlers leave.
#include "Script/ScriptStream.h"
#include "Script/ScriptCallBody.h"
#include "Script/ScriptWordKernels.h"
#include "Script/ScriptPropertyKinds.h"
#include "Script/ScriptVariableOwners.h"
#include "Object/ScriptHandleTable.h"
#include "core/Script/ScriptTokens.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

QWORD GScriptTrust = 1;

void execLocalVariable(UObject*, FScriptFrame& Stack, void* Result);
void execInstanceVariable(UObject* Self, FScriptFrame& Stack, void* Result);
void execLet(UObject*, FScriptFrame& Stack, void*);
void execFinalFunction(UObject* Self, FScriptFrame& Stack, void* Result);

namespace
{
	enum EOperandKind : BYTE
	{
		// Anything that is evaluated through its node's function.
		OPERAND_Node,
		OPERAND_Local,
		OPERAND_Member,
		OPERAND_Const,
	};

	struct FNode;
	typedef DWORD (*FEvaluate)(const FNode& N, FScriptFrame& Stack);

	struct FNode
	{
		FEvaluate Evaluate = nullptr;
		BYTE Kind = OPERAND_Node;
		// A native's kernel shape and the int operation it computes (none for other nodes).
		BYTE Shape = WORD_KERNEL_None;
		BYTE Op = WORD_OP_None;
		// A variable's property and the offset of its value.
		UProperty* Property = nullptr;
		INT Offset = 0;
		DWORD Const = 0;
		DWORD (*Unary)(DWORD) = nullptr;
		DWORD (*Binary)(DWORD, DWORD) = nullptr;
		DWORD (*Assign)(void*, DWORD) = nullptr;
		DWORD (*IncDec)(void*) = nullptr;
		const FNode* A = nullptr;
		const FNode* B = nullptr;
		// The children's places while the statement is decoded.
		INT AIndex = -1;
		INT BIndex = -1;
		// An int remainder's divisor when it is a constant.
		FScriptRemainderDivisor Divisor;
	};

	inline DWORD LoadWord(const BYTE* Addr)
	{
		DWORD Value;
		std::memcpy(&Value, Addr, 4);
		return Value;
	}

	// A variable token's registers and address, as TakeWordVariable leaves them.
	template <BYTE Kind> [[gnu::always_inline]] inline BYTE* Reach(const FNode& N, FScriptFrame& Stack)
	{
		static_assert(Kind == OPERAND_Local || Kind == OPERAND_Member, "a variable");
		BYTE* const Addr = (Kind == OPERAND_Local ? Stack.Locals : reinterpret_cast<BYTE*>(Stack.Object)) + N.Offset;
		GProperty = N.Property;
		GPropObject = Kind == OPERAND_Local ? nullptr : Stack.Object;
		GPropAddr = Addr;
		return Addr;
	}

	template <BYTE Kind> [[gnu::always_inline]] inline DWORD Operand(const FNode& N, FScriptFrame& Stack)
	{
		if constexpr (Kind == OPERAND_Local || Kind == OPERAND_Member)
			return LoadWord(Reach<Kind>(N, Stack));
		else if constexpr (Kind == OPERAND_Const)
			return N.Const;
		else
			return N.Evaluate(N, Stack);
	}

	template <BYTE Kind> DWORD EvaluateLeaf(const FNode& N, FScriptFrame& Stack) { return Operand<Kind>(N, Stack); }
	template <BYTE KA> DWORD EvaluateUnary(const FNode& N, FScriptFrame& Stack) { return N.Unary(Operand<KA>(*N.A, Stack)); }
	template <BYTE KA, BYTE KB> DWORD EvaluateBinary(const FNode& N, FScriptFrame& Stack)
	{
		const DWORD A = Operand<KA>(*N.A, Stack);
		const DWORD B = Operand<KB>(*N.B, Stack);
		return N.Binary(A, B);
	}
	template <BYTE KA, BYTE KB> DWORD EvaluateAssign(const FNode& N, FScriptFrame& Stack)
	{
		BYTE* const A = Reach<KA>(*N.A, Stack);
		const DWORD B = Operand<KB>(*N.B, Stack);
		return N.Assign(A, B);
	}
	template <BYTE KA> DWORD EvaluateIncDec(const FNode& N, FScriptFrame& Stack) { return N.IncDec(Reach<KA>(*N.A, Stack)); }

	// The function of each operand kind for a template of one or two kinds.
	template <template <BYTE> class F> auto ForKind(BYTE K)
	{
		switch (K)
		{
		case OPERAND_Local: return F<OPERAND_Local>::Get();
		case OPERAND_Member: return F<OPERAND_Member>::Get();
		case OPERAND_Const: return F<OPERAND_Const>::Get();
		default: return F<OPERAND_Node>::Get();
		}
	}
	template <BYTE K> struct FLeafOf { static FEvaluate Get() { return &EvaluateLeaf<K>; } };
	template <BYTE K> struct FUnaryOf { static FEvaluate Get() { return &EvaluateUnary<K>; } };
	template <BYTE K> struct FIncDecOf { static FEvaluate Get() { return K == OPERAND_Member ? &EvaluateIncDec<OPERAND_Member> : &EvaluateIncDec<OPERAND_Local>; } };
	// The same for a template of two kinds.
	template <template <BYTE, BYTE> class F, BYTE KA> struct FFirstKind
	{
		template <BYTE KB> struct FWith
		{
			static auto Get() { return F<KA, KB>::Get(); }
		};
	};
	template <template <BYTE, BYTE> class F> auto ForKinds(BYTE KA, BYTE KB)
	{
		switch (KA)
		{
		case OPERAND_Local: return ForKind<FFirstKind<F, OPERAND_Local>::template FWith>(KB);
		case OPERAND_Member: return ForKind<FFirstKind<F, OPERAND_Member>::template FWith>(KB);
		case OPERAND_Const: return ForKind<FFirstKind<F, OPERAND_Const>::template FWith>(KB);
		default: return ForKind<FFirstKind<F, OPERAND_Node>::template FWith>(KB);
		}
	}
	// The first operand of an assignment is a variable.
	constexpr BYTE VariableKind(BYTE K) { return K == OPERAND_Member ? OPERAND_Member : OPERAND_Local; }
	template <BYTE KA, BYTE KB> struct FBinaryOf { static FEvaluate Get() { return &EvaluateBinary<KA, KB>; } };
	// The int remainder of two ints' floats (see FuseIntRemainder), its arithmetic in place.
	template <BYTE KA, BYTE KB> DWORD EvaluateIntRemainder(const FNode& N, FScriptFrame& Stack)
	{
		const INT A = static_cast<INT>(Operand<KA>(*N.A, Stack));
		return static_cast<DWORD>(appScriptIntRemainder(A, static_cast<INT>(Operand<KB>(*N.B, Stack))));
	}
	template <BYTE KA, BYTE KB> struct FIntRemainderOf { static FEvaluate Get() { return &EvaluateIntRemainder<KA, KB>; } };
	template <BYTE KA> DWORD EvaluateIntRemainderByConst(const FNode& N, FScriptFrame& Stack)
	{
		return static_cast<DWORD>(appScriptIntRemainder(static_cast<INT>(Operand<KA>(*N.A, Stack)), N.Divisor));
	}
	template <BYTE KA> struct FIntRemainderByConstOf { static FEvaluate Get() { return &EvaluateIntRemainderByConst<KA>; } };
	template <BYTE KA, BYTE KB> struct FAssignOf { static FEvaluate Get() { return &EvaluateAssign<VariableKind(KA), KB>; } };

	struct FHandlerCheck
	{
		FNativeHandler* Slot;
		FNativeHandler Handler;
	};
	// An object a handle named: a variable's property (at Offset) or a callee.
	struct FVariableCheck
	{
		UProperty* Property;
		DWORD Handle;
		INT Offset;
		UBOOL IsVariable;
	};

	enum { MAX_CALL_ARGUMENTS = 16 };
	// A call of a script function: its arguments, each for a parameter of 4
	// plain bytes at its offset in the callee's block.
	struct FCallData
	{
		UFunction* Function = nullptr;
		// Offsets in the script: past the callee's handle, past the parameters.
		INT ArgsAt = 0;
		INT CallEnd = 0;
		INT ArgumentCount = 0;
		const FNode* Arguments[MAX_CALL_ARGUMENTS] = {};
		INT ArgumentIndex[MAX_CALL_ARGUMENTS] = {};
		UProperty* Parms[MAX_CALL_ARGUMENTS] = {};
		INT ParmOffsets[MAX_CALL_ARGUMENTS] = {};
	};

	// A parameter that takes a decoded argument: 4 bytes that own no memory,
	// no out parameter, inside the callee's block.
	UBOOL IsWordParm(const UFunction* F, const UProperty* P)
	{
		return P->GetSize() == 4 && !(P->PropFlags & CPF_NeedCtorLink) && !(P->PropFlags & CPF_OutParm) && static_cast<INT>(P->Offset) + 4 <= F->PropertiesSize;
	}
	// A callee whose calls may be decoded: a script function.
	UBOOL IsScriptCallee(const UFunction* F) { return F->NativeIndex == 0 && !(F->FunctionFlags & FUNC_Native); }
	// The callee's parameters in order (the return value is none), as many as
	// fit Parms; the count found.
	INT CalleeParms(UFunction* F, UProperty** Parms, INT Max)
	{
		INT Count = 0;
		for (UField* Field = F->Children; Field && Count < Max; Field = Field->Next)
		{
			UProperty* P = appScriptAsProperty(Field);
			if (!P || !(P->PropFlags & CPF_Parm)) break;
			if (!(P->PropFlags & CPF_ReturnParm)) Parms[Count++] = P;
		}
		return Count;
	}
	UBOOL CallStillHolds(const FCallData& C)
	{
		UFunction* F = C.Function;
		if (!IsScriptCallee(F)) return 0;
		UProperty* Parms[MAX_CALL_ARGUMENTS];
		if (CalleeParms(F, Parms, C.ArgumentCount) < C.ArgumentCount) return 0;
		for (INT i = 0; i < C.ArgumentCount; ++i)
			if (Parms[i] != C.Parms[i] || !IsWordParm(F, Parms[i]) || static_cast<INT>(Parms[i]->Offset) != C.ParmOffsets[i]) return 0;
		return 1;
	}

	struct FDecoded : FScriptStatement
	{
		// The statement's value (a body statement's expression, the value
		// assigned, the condition, the returned value) and an assignment's target.
		const FNode* Root = nullptr;
		const FNode* Target = nullptr;
		// Offsets in the script: the first byte, past the last, a jump's target.
		INT Start = 0;
		INT End = 0;
		INT JumpTarget = 0;
		// What it was decoded against.
		INT ScriptSize = 0;
		INT LocalsSize = 0;
		DWORD Removals = 0;
		const BYTE* Bytes = nullptr;
		INT HandlerCount = 0;
		const FHandlerCheck* Handlers = nullptr;
		INT VariableCount = 0;
		const FVariableCheck* Variables = nullptr;
		// The statement's call of a script function, when it makes one.
		const FCallData* Call = nullptr;
		// A statement over int locals and constants that runs in place (see
		// the word steps): the offset of the local it writes, its operands'
		// words (a local's offset or a constant's value) and the local whose
		// token comes last, which the registers are left on.
		INT Home = 0;
		DWORD Words[2] = {};
		UProperty* LastProperty = nullptr;
		INT LastOffset = 0;
		// Root's and Target's nodes while the statement is decoded.
		INT RootIndex = -1;
		INT TargetIndex = -1;
	};

	inline const FDecoded& AsDecoded(const FScriptStatement& S) { return static_cast<const FDecoded&>(S); }

	typedef FScriptStatement* (*FRun)(const FScriptStatement& S, FScriptFrame& Stack, void* Result);

	// The statement linked to run next, when it is known and holds.
	inline FScriptStatement* Follow(FScriptStatement* Next, const FScriptFrame& Stack)
	{
		if (Next && Next->Trust == GScriptTrust && (!Next->InstanceEnd || appScriptStatementFitsObject(Stack, *Next))) return Next;
		return nullptr;
	}

	// The code at Offset and the statement there, Next. A statement that
	// writes nothing into the scratch leaves the owned-result note empty, as
	// its release would: the note is emptied before the first of a run of
	// decoded statements and only calls change it.
	inline FScriptStatement* EndStatement(FScriptFrame& Stack, INT Offset, FScriptStatement* Next)
	{
		Stack.Code = Stack.CodeStart + Offset;
		return Follow(Next, Stack);
	}

	FScriptStatement* RunExpression(const FScriptStatement& S, FScriptFrame& Stack, void*)
	{
		const FDecoded& D = AsDecoded(S);
		D.Root->Evaluate(*D.Root, Stack);
		return EndStatement(Stack, D.End, S.Next);
	}

	template <BYTE KT, BYTE KV> FScriptStatement* RunLet(const FScriptStatement& S, FScriptFrame& Stack, void*)
	{
		const FDecoded& D = AsDecoded(S);
		GRuntimeUCFlags &= ~RUNTIMEUC_DynArrayLength;
		BYTE* const Addr = Reach<KT>(*D.Target, Stack);
		const DWORD Value = Operand<KV>(*D.Root, Stack);
		std::memcpy(Addr, &Value, 4);
		return EndStatement(Stack, D.End, S.Next);
	}
	template <BYTE KT> struct FLetOf
	{
		template <BYTE KV> struct FWith
		{
			static FRun Get() { return &RunLet<KT, KV>; }
		};
	};

	template <BYTE K> FScriptStatement* RunJumpIfNot(const FScriptStatement& S, FScriptFrame& Stack, void*)
	{
		const FDecoded& D = AsDecoded(S);
		const DWORD Value = Operand<K>(*D.Root, Stack);
		return Value ? EndStatement(Stack, D.End, S.Next) : EndStatement(Stack, D.JumpTarget, S.Taken);
	}
	template <BYTE K> struct FJumpIfNotOf
	{
		static FRun Get() { return &RunJumpIfNot<K>; }
	};

	FScriptStatement* RunJump(const FScriptStatement& S, FScriptFrame& Stack, void*) { return EndStatement(Stack, AsDecoded(S).JumpTarget, S.Taken); }

	// The common statements with their root node run in place: an assignment
	// native (s += x), an increment, a condition that is a binary native, a
	// variable assigned a binary native's value.
	template <BYTE KA, BYTE KB> FScriptStatement* RunAssignNative(const FScriptStatement& S, FScriptFrame& Stack, void*)
	{
		const FDecoded& D = AsDecoded(S);
		const FNode& N = *D.Root;
		BYTE* const A = Reach<KA>(*N.A, Stack);
		N.Assign(A, Operand<KB>(*N.B, Stack));
		return EndStatement(Stack, D.End, S.Next);
	}
	template <BYTE KA, BYTE KB> struct FAssignNativeOf { static FRun Get() { return &RunAssignNative<VariableKind(KA), KB>; } };
	template <BYTE KA> FScriptStatement* RunIncDecNative(const FScriptStatement& S, FScriptFrame& Stack, void*)
	{
		const FDecoded& D = AsDecoded(S);
		const FNode& N = *D.Root;
		N.IncDec(Reach<KA>(*N.A, Stack));
		return EndStatement(Stack, D.End, S.Next);
	}
	template <BYTE KA, BYTE KB> FScriptStatement* RunJumpIfNotBinary(const FScriptStatement& S, FScriptFrame& Stack, void*)
	{
		const FDecoded& D = AsDecoded(S);
		const FNode& N = *D.Root;
		const DWORD A = Operand<KA>(*N.A, Stack);
		const DWORD Value = N.Binary(A, Operand<KB>(*N.B, Stack));
		return Value ? EndStatement(Stack, D.End, S.Next) : EndStatement(Stack, D.JumpTarget, S.Taken);
	}
	template <BYTE KA, BYTE KB> struct FJumpIfNotBinaryOf { static FRun Get() { return &RunJumpIfNotBinary<KA, KB>; } };
	template <BYTE KT, BYTE KA, BYTE KB> FScriptStatement* RunLetBinary(const FScriptStatement& S, FScriptFrame& Stack, void*)
	{
		const FDecoded& D = AsDecoded(S);
		const FNode& N = *D.Root;
		GRuntimeUCFlags &= ~RUNTIMEUC_DynArrayLength;
		BYTE* const Addr = Reach<KT>(*D.Target, Stack);
		const DWORD A = Operand<KA>(*N.A, Stack);
		const DWORD Value = N.Binary(A, Operand<KB>(*N.B, Stack));
		std::memcpy(Addr, &Value, 4);
		return EndStatement(Stack, D.End, S.Next);
	}
	template <BYTE KT> struct FLetBinaryOf
	{
		template <BYTE KA, BYTE KB> struct FWith { static FRun Get() { return &RunLetBinary<KT, KA, KB>; } };
	};

	// The word steps: statements whose operands are int locals and constants
	// and whose operations are EWordOp, each run as one step with its
	// arithmetic in place. Nothing in them reads the variable registers or
	// can halt, so the registers are set once, as the statement's last
	// variable token leaves them.
	template <BYTE Kind, int Slot> struct FWordAt
	{
		static_assert(Kind == OPERAND_Local || Kind == OPERAND_Const, "a local or a constant");
		[[gnu::always_inline]] static INT Get(const FDecoded& D, const BYTE* Locals)
		{
			if constexpr (Kind == OPERAND_Local) return static_cast<INT>(LoadWord(Locals + D.Words[Slot]));
			else return static_cast<INT>(D.Words[Slot]);
		}
	};
	template <BYTE Op, class A, class B> struct FWordOpOf
	{
		[[gnu::always_inline]] static INT Get(const FDecoded& D, const BYTE* Locals)
		{
			const INT First = A::Get(D, Locals);
			return appIntWordOp<Op>(First, B::Get(D, Locals));
		}
	};

	[[gnu::always_inline]] inline void LeaveRegisters(const FDecoded& D, BYTE* Locals)
	{
		GProperty = D.LastProperty;
		GPropObject = nullptr;
		GPropAddr = Locals + D.LastOffset;
	}

	// if (!(A op B)) goto JumpTarget
	template <class V> struct FJumpIfNotWord
	{
		static FScriptStatement* Run(const FScriptStatement& S, FScriptFrame& Stack, void*)
		{
			const FDecoded& D = AsDecoded(S);
			BYTE* const Locals = Stack.Locals;
			const INT Value = V::Get(D, Locals);
			LeaveRegisters(D, Locals);
			return Value ? EndStatement(Stack, D.End, S.Next) : EndStatement(Stack, D.JumpTarget, S.Taken);
		}
	};
	// Home = A op B
	template <class V> struct FLetWord
	{
		static FScriptStatement* Run(const FScriptStatement& S, FScriptFrame& Stack, void*)
		{
			const FDecoded& D = AsDecoded(S);
			GRuntimeUCFlags &= ~RUNTIMEUC_DynArrayLength;
			BYTE* const Locals = Stack.Locals;
			const INT Value = V::Get(D, Locals);
			std::memcpy(Locals + D.Home, &Value, 4);
			LeaveRegisters(D, Locals);
			return EndStatement(Stack, D.End, S.Next);
		}
	};
	// Home = Home op V: an assignment native (Home += V), an increment (V the constant 1).
	template <BYTE Op> struct FStepWord
	{
		template <class V> struct FWith
		{
			static FScriptStatement* Run(const FScriptStatement& S, FScriptFrame& Stack, void*)
			{
				const FDecoded& D = AsDecoded(S);
				BYTE* const Locals = Stack.Locals;
				BYTE* const Home = Locals + D.Home;
				const INT Old = static_cast<INT>(LoadWord(Home));
				const INT Value = appIntWordOp<Op>(Old, V::Get(D, Locals));
				std::memcpy(Home, &Value, 4);
				LeaveRegisters(D, Locals);
				return EndStatement(Stack, D.End, S.Next);
			}
		};
	};

	// The step R<V> of a value V: a local or a constant (Op none), or A op B
	// of two of them. Comparisons only where Compares is set.
	template <template <class> class R, BYTE Op, BYTE KA> FRun WordStepWith(BYTE KB)
	{
		return KB == OPERAND_Local ? &R<FWordOpOf<Op, FWordAt<KA, 0>, FWordAt<OPERAND_Local, 1>>>::Run : &R<FWordOpOf<Op, FWordAt<KA, 0>, FWordAt<OPERAND_Const, 1>>>::Run;
	}
	template <template <class> class R, BYTE Op> FRun WordStepOf(BYTE KA, BYTE KB)
	{
		return KA == OPERAND_Local ? WordStepWith<R, Op, OPERAND_Local>(KB) : WordStepWith<R, Op, OPERAND_Const>(KB);
	}
	template <template <class> class R, bool Compares> FRun WordStep(BYTE Op, BYTE KA, BYTE KB)
	{
		if (Op == WORD_OP_None) return KA == OPERAND_Local ? &R<FWordAt<OPERAND_Local, 0>>::Run : &R<FWordAt<OPERAND_Const, 0>>::Run;
		switch (Op)
		{
		case WORD_OP_IntAdd: return WordStepOf<R, WORD_OP_IntAdd>(KA, KB);
		case WORD_OP_IntSubtract: return WordStepOf<R, WORD_OP_IntSubtract>(KA, KB);
		case WORD_OP_IntMultiply: return WordStepOf<R, WORD_OP_IntMultiply>(KA, KB);
		default: break;
		}
		if constexpr (Compares)
		{
			switch (Op)
			{
			case WORD_OP_IntLess: return WordStepOf<R, WORD_OP_IntLess>(KA, KB);
			case WORD_OP_IntGreater: return WordStepOf<R, WORD_OP_IntGreater>(KA, KB);
			case WORD_OP_IntLessEqual: return WordStepOf<R, WORD_OP_IntLessEqual>(KA, KB);
			case WORD_OP_IntGreaterEqual: return WordStepOf<R, WORD_OP_IntGreaterEqual>(KA, KB);
			case WORD_OP_IntEqual: return WordStepOf<R, WORD_OP_IntEqual>(KA, KB);
			case WORD_OP_IntNotEqual: return WordStepOf<R, WORD_OP_IntNotEqual>(KA, KB);
			default: break;
			}
		}
		return nullptr;
	}

	// A return leaves the owned-result note as it is: nothing it writes owns memory.
	template <BYTE K> FScriptStatement* RunReturn(const FScriptStatement& S, FScriptFrame& Stack, void* Result)
	{
		const FDecoded& D = AsDecoded(S);
		const DWORD Value = Operand<K>(*D.Root, Stack);
		if (Result)
		{
			// A variable's value is checked against the scratch it goes to, as
			// its token checks it; a refusal halts the frame.
			if constexpr (K == OPERAND_Local || K == OPERAND_Member)
				if (!appScriptResultFits(Stack, Result, 4)) return nullptr;
			std::memcpy(Result, &Value, 4);
		}
		Stack.Code = Stack.CodeStart + D.End;
		return nullptr;
	}
	template <BYTE K> struct FReturnOf
	{
		static FRun Get() { return &RunReturn<K>; }
	};
	// A return of a binary native's value ("return A + B"), its operands read in place.
	template <BYTE KA, BYTE KB> FScriptStatement* RunReturnBinary(const FScriptStatement& S, FScriptFrame& Stack, void* Result)
	{
		const FDecoded& D = AsDecoded(S);
		const FNode& N = *D.Root;
		const DWORD A = Operand<KA>(*N.A, Stack);
		const DWORD Value = N.Binary(A, Operand<KB>(*N.B, Stack));
		if (Result) std::memcpy(Result, &Value, 4);
		Stack.Code = Stack.CodeStart + D.End;
		return nullptr;
	}
	template <BYTE KA, BYTE KB> struct FReturnBinaryOf { static FRun Get() { return &RunReturnBinary<KA, KB>; } };
	// return A op B as a word step: a getter's or an adder's whole body.
	template <class V> struct FReturnWord
	{
		static FScriptStatement* Run(const FScriptStatement& S, FScriptFrame& Stack, void* Result)
		{
			const FDecoded& D = AsDecoded(S);
			BYTE* const Locals = Stack.Locals;
			const INT Value = V::Get(D, Locals);
			LeaveRegisters(D, Locals);
			if (Result) std::memcpy(Result, &Value, 4);
			Stack.Code = Stack.CodeStart + D.End;
			return nullptr;
		}
	};

	// The call through the object's entry point, as the final-function token
	// makes it; the entry point takes the decoded arguments when it reaches
	// the script machine's own call. The frame's code is left where the call
	// leaves it.
	[[gnu::always_inline]] inline void Invoke(const FCallData& C, FScriptFrame& Stack, void* Result)
	{
		Stack.Code = Stack.CodeStart + C.ArgsAt;
		FScriptPendingCall Pending{&C, &Stack, C.Function, Stack.Code};
		GScriptPendingCall = &Pending;
		if (UObject* Self = Stack.Object)
			Self->InvokeScriptFunction(Stack, Result, C.Function);
		else
			appInvokeScriptFunction(Self, Stack, Result, C.Function);
		GScriptPendingCall = nullptr;
	}

	// After a call the statement linked next runs only when the call ended
	// where the decoded one ends (an object's own entry point may do otherwise).
	inline FScriptStatement* AfterCall(const FScriptStatement& S, const FScriptFrame& Stack)
	{
		return !Stack.Halted && Stack.Code == Stack.CodeStart + AsDecoded(S).End ? Follow(S.Next, Stack) : nullptr;
	}

	// A call as a statement: its value goes to the body's scratch (Result).
	FScriptStatement* RunCall(const FScriptStatement& S, FScriptFrame& Stack, void* Result)
	{
		Invoke(*AsDecoded(S).Call, Stack, Result);
		appReleaseScratchResult(static_cast<BYTE*>(Result));
		return AfterCall(S, Stack);
	}

	// An assignment of a call's value, taken as an assigned value is.
	template <BYTE KT> FScriptStatement* RunLetCall(const FScriptStatement& S, FScriptFrame& Stack, void*)
	{
		const FDecoded& D = AsDecoded(S);
		GRuntimeUCFlags &= ~RUNTIMEUC_DynArrayLength;
		BYTE* const Addr = Reach<KT>(*D.Target, Stack);
		alignas(16) BYTE Scratch[SCRIPT_SCRATCH_CLEAR] = {};
		GScriptOwnedResult = nullptr;
		{
			FScriptScratchScope Scope(Scratch, SCRIPT_SCRATCH_CLEAR);
			Invoke(*D.Call, Stack, Scratch);
		}
		// The value of 4 plain bytes and nothing else, which the take accepts as
		// it is, is taken here; anything else goes through the take.
		static_assert(SCRIPT_SCRATCH_CLEAR == 32, "the scratch's words");
		QWORD Rest[3];
		DWORD Tail;
		std::memcpy(&Tail, Scratch + 4, 4);
		std::memcpy(Rest, Scratch + 8, sizeof(Rest));
		if ((GScriptOwnedResult != Scratch && !(Tail | Rest[0] | Rest[1] | Rest[2])) || appTakeValueOfKind(Stack, D.Target->Property, Scratch, SCRIPT_SCRATCH_CLEAR))
			std::memcpy(Addr, Scratch, 4);
		GScriptOwnedResult = nullptr;
		GScriptOwnedProperty = nullptr;
		return AfterCall(S, Stack);
	}

	FScriptStatement* RunReturnNothing(const FScriptStatement& S, FScriptFrame& Stack, void*)
	{
		Stack.Code = Stack.CodeStart + AsDecoded(S).End;
		return nullptr;
	}

	DWORD IntRemainderWord(DWORD A, DWORD B) { return static_cast<DWORD>(appScriptIntRemainder(static_cast<INT>(A), static_cast<INT>(B))); }

	// The statements that have no decoded form, kept so that they are not decoded again.
	FScriptStatement GUndecodable;

	struct FChunkHeader
	{
		FChunkHeader* Next;
	};

	void* StreamAlloc(FScriptStream& Stream, SIZE_T Size)
	{
		Size = (Size + 15) & ~static_cast<SIZE_T>(15);
		if (Stream.Left < Size)
		{
			const SIZE_T Payload = Size > 4096 ? Size : 4096;
			FChunkHeader* Chunk = static_cast<FChunkHeader*>(std::calloc(1, sizeof(FChunkHeader) + 16 + Payload));
			if (!Chunk) return nullptr;
			Chunk->Next = static_cast<FChunkHeader*>(Stream.Chunks);
			Stream.Chunks = Chunk;
			Stream.Free = reinterpret_cast<BYTE*>(Chunk) + 16 + sizeof(FChunkHeader);
			Stream.Left = Payload;
		}
		void* Block = Stream.Free;
		Stream.Free += Size;
		Stream.Left -= Size;
		return Block;
	}

	void FreeStream(void* Memory)
	{
		FScriptStream* Stream = static_cast<FScriptStream*>(Memory);
		if (!Stream) return;
		FChunkHeader* Chunk = static_cast<FChunkHeader*>(Stream->Chunks);
		while (Chunk)
		{
			FChunkHeader* Next = Chunk->Next;
			std::free(Chunk);
			Chunk = Next;
		}
		std::free(Stream->At);
		delete Stream;
	}

	UBOOL IsWordVariable(UProperty* P) { return P->ValueSize == 4 && P->ElementCount == 1; }

	// Reads one statement's bytes into its tree. Every check that depends on
	// the code alone is made here, once.
	class FDecoder
	{
	public:
		FDecoder(FScriptFrame& InStack, INT Offset) : Stack(InStack), At(InStack.CodeStart + Offset) {}

		FDecoded* Decode(FScriptStream& Stream)
		{
			if (GScriptObjectFromHandle != &appScriptHandleToObject) return nullptr;
			const BYTE* const Start = At;
			FDecoded D;
			if (!Statement(D)) return nullptr;
			D.Start = static_cast<INT>(Start - Stack.CodeStart);
			D.End = static_cast<INT>(At - Stack.CodeStart);
			D.NextAt = D.End;
			D.ScriptSize = static_cast<INT>(Stack.CodeEnd - Stack.CodeStart);
			D.LocalsSize = Stack.Node->PropertiesSize;
			D.Removals = GObjectTableRemovals;
			D.InstanceEnd = InstanceEnd;
			D.Member = Member;
			D.Trust = GScriptTrust;
			return Keep(Stream, D, Start);
		}

	private:
		enum { MAX_NODES = 48, MAX_CHECKS = 32, MAX_DEPTH = 16 };
		FScriptFrame& Stack;
		const BYTE* At;
		FNode Nodes[MAX_NODES];
		INT NodeCount = 0;
		FHandlerCheck Handlers[MAX_CHECKS];
		INT HandlerCount = 0;
		FVariableCheck Variables[MAX_CHECKS];
		INT VariableCount = 0;
		INT InstanceEnd = 0;
		const UProperty* Member = nullptr;
		INT Depth = 0;
		FCallData CallData;
		UBOOL HasCall = 0;
		// The node of the variable token read last.
		INT LastVariable = -1;

		UBOOL Left(INT Count) const { return Stack.CodeEnd - At >= Count; }

		UBOOL Handler(FNativeHandler* Slot, FNativeHandler Expected)
		{
			if (!Expected || *Slot != Expected) return 0;
			for (INT i = 0; i < HandlerCount; ++i)
				if (Handlers[i].Slot == Slot) return 1;
			if (HandlerCount == MAX_CHECKS) return 0;
			Handlers[HandlerCount++] = FHandlerCheck{Slot, Expected};
			return 1;
		}

		// Notes a member the statement reads: every member's class must lie in
		// one chain (else no object holds them all and the handlers halt), and
		// the deepest of them is what an object's class must reach.
		UBOOL KeepMember(const UProperty* P)
		{
			UClass* Owner = appScriptMemberClass(P);
			if (!Owner) return 0;
			if (!Member || appScriptIsMemberOf(Member, Owner))
				Member = P;
			else if (!appScriptIsMemberOf(P, appScriptMemberClass(Member)))
				return 0;
			return 1;
		}

		INT NewNode(BYTE Kind)
		{
			if (NodeCount == MAX_NODES) return -1;
			Nodes[NodeCount] = FNode();
			Nodes[NodeCount].Kind = Kind;
			return NodeCount++;
		}

		// A local or member variable of 4 plain bytes in one element.
		INT Variable()
		{
			if (!Left(5)) return -1;
			const BYTE Token = *At;
			const UBOOL Local = Token == EX_LocalVariable;
			if (!Local && Token != EX_InstanceVariable) return -1;
			if (!Handler(&GNativeFunctions[Token], Local ? &execLocalVariable : &execInstanceVariable)) return -1;
			DWORD Handle;
			std::memcpy(&Handle, At + 1, 4);
			UObject* Object = appScriptOperandObject(Handle);
			if (!Object || !FScriptKinds::Get().IsPlainProperty(Object->GetClass())) return -1;
			UProperty* P = static_cast<UProperty*>(Object);
			if (!IsWordVariable(P)) return -1;
			const INT End = static_cast<INT>(P->Offset) + 4;
			if (Local && (End > Stack.Node->PropertiesSize || !appScriptIsLocalOf(P, Stack.Node))) return -1;
			if (!Local && !KeepMember(P)) return -1;
			if (!Local && End > InstanceEnd) InstanceEnd = End;
			if (VariableCount == MAX_CHECKS) return -1;
			Variables[VariableCount++] = FVariableCheck{P, Handle, static_cast<INT>(P->Offset), 1};
			const INT N = NewNode(Local ? OPERAND_Local : OPERAND_Member);
			if (N < 0) return -1;
			Nodes[N].Property = P;
			Nodes[N].Offset = P->Offset;
			Nodes[N].Evaluate = Local ? &EvaluateLeaf<OPERAND_Local> : &EvaluateLeaf<OPERAND_Member>;
			At += 5;
			LastVariable = N;
			return N;
		}

		INT Constant(DWORD Value, INT Length)
		{
			const INT N = NewNode(OPERAND_Const);
			if (N < 0) return -1;
			Nodes[N].Const = Value;
			Nodes[N].Evaluate = &EvaluateLeaf<OPERAND_Const>;
			At += Length;
			return N;
		}

		// The end of a native's parameters, with no debug marker after it.
		UBOOL EndOfParms()
		{
			if (!Left(1) || *At != EX_EndFunctionParms) return 0;
			++At;
			return !Left(1) || *At != EX_DebugMarker;
		}

		INT Expression()
		{
			if (++Depth > MAX_DEPTH || !Left(1)) return -1;
			const INT N = ExpressionAt();
			--Depth;
			return N;
		}

		INT ExpressionAt()
		{
			const BYTE Token = *At;
			switch (Token)
			{
			case EX_LocalVariable:
			case EX_InstanceVariable: return Variable();
			case EX_IntConst:
			case EX_FloatConst:
			{
				if (!Left(5) || !Handler(&GNativeFunctions[Token], Token == EX_IntConst ? &execIntConst : &execFloatConst)) return -1;
				return Constant(LoadWord(At + 1), 5);
			}
			case EX_IntConstByte:
				if (!Left(2) || !Handler(&GNativeFunctions[Token], &execIntConstByte)) return -1;
				return Constant(At[1], 2);
			case EX_IntZero: return Handler(&GNativeFunctions[Token], &execIntZero) ? Constant(0, 1) : -1;
			case EX_IntOne: return Handler(&GNativeFunctions[Token], &execIntOne) ? Constant(1, 1) : -1;
			case EX_True: return Handler(&GNativeFunctions[Token], &execTrue) ? Constant(1, 1) : -1;
			case EX_False: return Handler(&GNativeFunctions[Token], &execFalse) ? Constant(0, 1) : -1;
			case EX_PrimitiveCast:
			{
				if (!Left(2) || !Handler(&GNativeFunctions[Token], &execPrimitiveCast)) return -1;
				const BYTE Code = At[1];
				const FWordKernel* K = appCastWordKernel(Code);
				if (!K || !Handler(&GCastFunctions[Code], K->Owner)) return -1;
				At += 2;
				const INT N = Unary(*K);
				return N >= 0 && K->Op == WORD_OP_FloatToInt ? FuseIntRemainder(N) : N;
			}
			default: break;
			}
			if (Token < EX_FirstNative) return -1;
			const FWordKernel* K = appNativeWordKernel(Token);
			if (!K || !Handler(&GNativeFunctions[Token], K->Owner)) return -1;
			++At;
			if (K->Shape == WORD_KERNEL_Unary)
			{
				const INT N = Unary(*K);
				return N >= 0 && EndOfParms() ? N : -1;
			}
			// The first operand of an assignment or an increment is the variable itself.
			const UBOOL ByReference = K->Shape == WORD_KERNEL_Assign || K->Shape == WORD_KERNEL_IncDec;
			const UBOOL Two = K->Shape != WORD_KERNEL_IncDec;
			const INT A = ByReference ? Variable() : Expression();
			const INT B = A < 0 || !Two ? -1 : Expression();
			if (A < 0 || (Two && B < 0)) return -1;
			const INT N = NewNode(OPERAND_Node);
			if (N < 0) return -1;
			FNode& Node = Nodes[N];
			Node.AIndex = A;
			Node.BIndex = B;
			Node.Binary = K->Binary;
			Node.Assign = K->Assign;
			Node.IncDec = K->IncDec;
			const BYTE KA = Nodes[A].Kind;
			Node.Shape = K->Shape;
			Node.Op = K->Op;
			Node.Evaluate = K->Shape == WORD_KERNEL_Binary ? ForKinds<FBinaryOf>(KA, Nodes[B].Kind)
				: K->Shape == WORD_KERNEL_Assign			 ? ForKinds<FAssignOf>(KA, Nodes[B].Kind)
															 : ForKind<FIncDecOf>(KA);
			return N >= 0 && EndOfParms() ? N : -1;
		}

		INT Unary(const FWordKernel& K)
		{
			const INT A = Expression();
			INT N;
			if (A < 0 || (N = NewNode(OPERAND_Node)) < 0) return -1;
			Nodes[N].Unary = K.Unary;
			Nodes[N].Op = K.Op;
			Nodes[N].AIndex = A;
			Nodes[N].Evaluate = ForKind<FUnaryOf>(Nodes[A].Kind);
			return N;
		}

		// The int whose float the node at Index is: an int-to-float
		// conversion's operand, or a constant whose float is a whole number an
		// int holds (then Whole is that int); -1 for anything else.
		INT IntUnderFloat(INT Index, INT& Whole) const
		{
			const FNode& N = Nodes[Index];
			if (N.Kind == OPERAND_Node) return N.Op == WORD_OP_IntToFloat ? N.AIndex : -1;
			if (N.Kind != OPERAND_Const) return -1;
			const FLOAT F = std::bit_cast<FLOAT>(N.Const);
			if (!(F >= -2147483648.f && F < 2147483648.f) || F != std::trunc(F)) return -1;
			Whole = static_cast<INT>(F);
			return Index;
		}
		// The conversion to int at N of a float remainder of two ints' floats
		// (how int % int is written) becomes one binary node on the ints
		// themselves, which appScriptIntRemainder computes exactly; the
		// operands are read in the same order.
		INT FuseIntRemainder(INT N)
		{
			FNode& Cast = Nodes[N];
			const FNode& Remainder = Nodes[Cast.AIndex];
			if (Remainder.Kind != OPERAND_Node || Remainder.Shape != WORD_KERNEL_Binary || Remainder.Op != WORD_OP_FloatRemainder) return N;
			INT WholeA = 0, WholeB = 0;
			const INT A = IntUnderFloat(Remainder.AIndex, WholeA);
			const INT B = A < 0 ? -1 : IntUnderFloat(Remainder.BIndex, WholeB);
			if (B < 0) return N;
			if (Nodes[A].Kind == OPERAND_Const && A == Remainder.AIndex) Nodes[A].Const = static_cast<DWORD>(WholeA);
			if (Nodes[B].Kind == OPERAND_Const && B == Remainder.BIndex) Nodes[B].Const = static_cast<DWORD>(WholeB);
			Cast.Shape = WORD_KERNEL_Binary;
			Cast.Op = WORD_OP_None;
			Cast.Unary = nullptr;
			Cast.Binary = &IntRemainderWord;
			Cast.AIndex = A;
			Cast.BIndex = B;
			Cast.Evaluate = ForKinds<FIntRemainderOf>(Nodes[A].Kind, Nodes[B].Kind);
			if (Nodes[B].Kind == OPERAND_Const)
			{
				Cast.Divisor = appScriptRemainderDivisor(static_cast<INT>(Nodes[B].Const));
				Cast.Evaluate = ForKind<FIntRemainderByConstOf>(Nodes[A].Kind);
			}
			return N;
		}

		// A final-function call of a script function whose arguments are all
		// decoded values for parameters of 4 plain bytes.
		UBOOL Call()
		{
			if (HasCall || !Left(5) || !Handler(&GNativeFunctions[EX_FinalFunction], &execFinalFunction)) return 0;
			DWORD Handle;
			std::memcpy(&Handle, At + 1, 4);
			UFunction* F = appScriptAsFunction(appScriptOperandObject(Handle));
			if (!F || !IsScriptCallee(F) || VariableCount == MAX_CHECKS) return 0;
			Variables[VariableCount++] = FVariableCheck{reinterpret_cast<UProperty*>(F), Handle, 0, 0};
			At += 5;
			FCallData& C = CallData;
			C.Function = F;
			C.ArgsAt = static_cast<INT>(At - Stack.CodeStart);
			UProperty* Parms[MAX_CALL_ARGUMENTS];
			const INT ParmCount = CalleeParms(F, Parms, MAX_CALL_ARGUMENTS);
			while (Left(1) && *At != EX_EndFunctionParms)
			{
				if (C.ArgumentCount == ParmCount) return 0;
				UProperty* P = Parms[C.ArgumentCount];
				if (!IsWordParm(F, P)) return 0;
				const INT A = Expression();
				if (A < 0) return 0;
				C.ArgumentIndex[C.ArgumentCount] = A;
				C.Parms[C.ArgumentCount] = P;
				C.ParmOffsets[C.ArgumentCount] = P->Offset;
				++C.ArgumentCount;
			}
			if (!EndOfParms()) return 0;
			C.CallEnd = static_cast<INT>(At - Stack.CodeStart);
			HasCall = 1;
			return 1;
		}

		// A word step's value: a local or a constant, or an int operation on
		// two of them (Op none for the first).
		struct FWordValue
		{
			BYTE Op = WORD_OP_None;
			BYTE Kinds[2] = {OPERAND_Const, OPERAND_Const};
			DWORD Words[2] = {};
		};
		UBOOL WordLeaf(INT Index, FWordValue& V, INT Slot) const
		{
			const FNode& N = Nodes[Index];
			if (N.Kind != OPERAND_Local && N.Kind != OPERAND_Const) return 0;
			V.Kinds[Slot] = N.Kind;
			V.Words[Slot] = N.Kind == OPERAND_Local ? static_cast<DWORD>(N.Offset) : N.Const;
			return 1;
		}
		UBOOL WordValue(INT Index, FWordValue& V) const
		{
			const FNode& N = Nodes[Index];
			if (N.Kind != OPERAND_Node) return WordLeaf(Index, V, 0);
			if (N.Shape != WORD_KERNEL_Binary || !appIsIntWordOp(N.Op) || !WordLeaf(N.AIndex, V, 0) || !WordLeaf(N.BIndex, V, 1)) return 0;
			V.Op = N.Op;
			return 1;
		}
		// Takes the word step Run for D, when there is one; the registers are
		// left on the last variable read, which a word step has when it
		// reads or writes any local.
		void KeepWordStep(FDecoded& D, FRun Run, const FWordValue& V, INT Home)
		{
			if (!Run || LastVariable < 0) return;
			D.Run = Run;
			D.Home = Home;
			D.Words[0] = V.Words[0];
			D.Words[1] = V.Words[1];
			D.LastProperty = Nodes[LastVariable].Property;
			D.LastOffset = Nodes[LastVariable].Offset;
		}
		// Home = Home op V, Op an addition or a subtraction.
		static FRun StepWordRun(BYTE Op, const FWordValue& V)
		{
			switch (Op)
			{
			case WORD_OP_IntAdd: return WordStep<FStepWord<WORD_OP_IntAdd>::FWith, false>(V.Op, V.Kinds[0], V.Kinds[1]);
			case WORD_OP_IntSubtract: return WordStep<FStepWord<WORD_OP_IntSubtract>::FWith, false>(V.Op, V.Kinds[0], V.Kinds[1]);
			default: return nullptr;
			}
		}

		// A jump's word operand: an offset inside the script.
		UBOOL JumpOperand(FDecoded& D)
		{
			if (!Left(3)) return 0;
			_WORD Offset;
			std::memcpy(&Offset, At + 1, 2);
			if (Offset >= Stack.CodeEnd - Stack.CodeStart) return 0;
			D.JumpTarget = Offset;
			D.TakenAt = Offset;
			At += 3;
			return 1;
		}

		UBOOL Statement(FDecoded& D)
		{
			const BYTE Token = *At;
			switch (Token)
			{
			case EX_Let:
			{
				if (!Handler(&GNativeFunctions[Token], &execLet)) return 0;
				++At;
				const INT T = Variable();
				if (T < 0) return 0;
				D.TargetIndex = T;
				if (Left(1) && *At == EX_FinalFunction)
				{
					if (!Call()) return 0;
					D.Run = Nodes[T].Kind == OPERAND_Member ? &RunLetCall<OPERAND_Member> : &RunLetCall<OPERAND_Local>;
					return 1;
				}
				const INT V = Expression();
				if (V < 0) return 0;
				D.RootIndex = V;
				const FNode& Value = Nodes[V];
				const UBOOL Member = Nodes[T].Kind == OPERAND_Member;
				if (Value.Shape == WORD_KERNEL_Binary)
					D.Run = Member ? ForKinds<FLetBinaryOf<OPERAND_Member>::FWith>(Nodes[Value.AIndex].Kind, Nodes[Value.BIndex].Kind)
								   : ForKinds<FLetBinaryOf<OPERAND_Local>::FWith>(Nodes[Value.AIndex].Kind, Nodes[Value.BIndex].Kind);
				else
					D.Run = Member ? ForKind<FLetOf<OPERAND_Member>::FWith>(Value.Kind) : ForKind<FLetOf<OPERAND_Local>::FWith>(Value.Kind);
				FWordValue W;
				if (Nodes[T].Kind == OPERAND_Local && WordValue(V, W)) KeepWordStep(D, WordStep<FLetWord, true>(W.Op, W.Kinds[0], W.Kinds[1]), W, Nodes[T].Offset);
				return 1;
			}
			case EX_JumpIfNot:
			{
				if (!Handler(&GNativeFunctions[Token], &execJumpIfNot) || !JumpOperand(D)) return 0;
				const INT V = Expression();
				if (V < 0) return 0;
				D.RootIndex = V;
				const FNode& Condition = Nodes[V];
				D.Run = Condition.Shape == WORD_KERNEL_Binary ? ForKinds<FJumpIfNotBinaryOf>(Nodes[Condition.AIndex].Kind, Nodes[Condition.BIndex].Kind)
															  : ForKind<FJumpIfNotOf>(Condition.Kind);
				FWordValue W;
				if (WordValue(V, W)) KeepWordStep(D, WordStep<FJumpIfNotWord, true>(W.Op, W.Kinds[0], W.Kinds[1]), W, 0);
				return 1;
			}
			case EX_FinalFunction:
				if (!Call()) return 0;
				D.Run = &RunCall;
				return 1;
			case EX_Jump:
				if (!Handler(&GNativeFunctions[Token], &execJump) || !JumpOperand(D)) return 0;
				D.Run = &RunJump;
				return 1;
			case EX_Return:
			{
				// The return token itself runs no handler: the body runner steps past it.
				++At;
				if (Left(1) && *At == EX_Nothing)
				{
					if (!Handler(&GNativeFunctions[EX_Nothing], &execNothing)) return 0;
					++At;
					D.Run = &RunReturnNothing;
					return 1;
				}
				const INT V = Expression();
				if (V < 0) return 0;
				D.RootIndex = V;
				const FNode& Value = Nodes[V];
				D.Run = Value.Shape == WORD_KERNEL_Binary ? ForKinds<FReturnBinaryOf>(Nodes[Value.AIndex].Kind, Nodes[Value.BIndex].Kind) : ForKind<FReturnOf>(Value.Kind);
				// Only an operation: a lone variable's value is checked against the result's room.
				FWordValue W;
				if (WordValue(V, W) && W.Op != WORD_OP_None) KeepWordStep(D, WordStep<FReturnWord, true>(W.Op, W.Kinds[0], W.Kinds[1]), W, 0);
				return 1;
			}
			default: break;
			}
			if (Token < EX_FirstNative) return 0;
			const INT V = Expression();
			if (V < 0) return 0;
			D.RootIndex = V;
			const FNode& Root = Nodes[V];
			D.Run = Root.Shape == WORD_KERNEL_Assign ? ForKinds<FAssignNativeOf>(Nodes[Root.AIndex].Kind, Nodes[Root.BIndex].Kind)
				: Root.Shape == WORD_KERNEL_IncDec	 ? (Nodes[Root.AIndex].Kind == OPERAND_Member ? &RunIncDecNative<OPERAND_Member> : &RunIncDecNative<OPERAND_Local>)
													 : &RunExpression;
			// A += V, A -= V, ++A, A-- on a local: A = A op V (V the constant 1 for a step of one).
			FWordValue W;
			W.Words[0] = 1;
			const UBOOL Step = Root.Shape == WORD_KERNEL_IncDec || (Root.Shape == WORD_KERNEL_Assign && WordValue(Root.BIndex, W));
			if (Step && appIsIntWordOp(Root.Op) && Nodes[Root.AIndex].Kind == OPERAND_Local)
				KeepWordStep(D, StepWordRun(Root.Op, W), W, Nodes[Root.AIndex].Offset);
			return 1;
		}

		// The decoded statement in the stream's memory, with its nodes, checks
		// and a copy of its bytes.
		FDecoded* Keep(FScriptStream& Stream, const FDecoded& D, const BYTE* Start)
		{
			const INT Length = D.End - D.Start;
			FDecoded* Out = static_cast<FDecoded*>(StreamAlloc(Stream, sizeof(FDecoded)));
			FNode* OutNodes = static_cast<FNode*>(StreamAlloc(Stream, sizeof(FNode) * static_cast<SIZE_T>(NodeCount > 0 ? NodeCount : 1)));
			FHandlerCheck* OutHandlers = static_cast<FHandlerCheck*>(StreamAlloc(Stream, sizeof(FHandlerCheck) * static_cast<SIZE_T>(HandlerCount + 1)));
			FVariableCheck* OutVariables = static_cast<FVariableCheck*>(StreamAlloc(Stream, sizeof(FVariableCheck) * static_cast<SIZE_T>(VariableCount + 1)));
			BYTE* OutBytes = static_cast<BYTE*>(StreamAlloc(Stream, static_cast<SIZE_T>(Length + 1)));
			FCallData* OutCall = HasCall ? static_cast<FCallData*>(StreamAlloc(Stream, sizeof(FCallData))) : nullptr;
			if (!Out || !OutNodes || !OutHandlers || !OutVariables || !OutBytes || (HasCall && !OutCall)) return nullptr;
			if (OutCall)
			{
				new (OutCall) FCallData(CallData);
				for (INT i = 0; i < CallData.ArgumentCount; ++i) OutCall->Arguments[i] = OutNodes + CallData.ArgumentIndex[i];
			}
			for (INT i = 0; i < NodeCount; ++i)
			{
				OutNodes[i] = Nodes[i];
				if (Nodes[i].AIndex >= 0) OutNodes[i].A = OutNodes + Nodes[i].AIndex;
				if (Nodes[i].BIndex >= 0) OutNodes[i].B = OutNodes + Nodes[i].BIndex;
			}
			std::memcpy(OutHandlers, Handlers, sizeof(FHandlerCheck) * static_cast<SIZE_T>(HandlerCount));
			std::memcpy(OutVariables, Variables, sizeof(FVariableCheck) * static_cast<SIZE_T>(VariableCount));
			std::memcpy(OutBytes, Start, static_cast<SIZE_T>(Length));
			new (Out) FDecoded(D);
			Out->Root = D.RootIndex >= 0 ? OutNodes + D.RootIndex : nullptr;
			Out->Target = D.TargetIndex >= 0 ? OutNodes + D.TargetIndex : nullptr;
			Out->Bytes = OutBytes;
			Out->HandlerCount = HandlerCount;
			Out->Handlers = OutHandlers;
			Out->VariableCount = VariableCount;
			Out->Variables = OutVariables;
			Out->Call = OutCall;
			return Out;
		}
	};

	// Whether a decoded statement still stands for the frame's code.
	UBOOL StillHolds(FDecoded& D, const FScriptFrame& Stack)
	{
		if (GScriptObjectFromHandle != &appScriptHandleToObject) return 0;
		if (D.ScriptSize != Stack.CodeEnd - Stack.CodeStart || D.LocalsSize != Stack.Node->PropertiesSize) return 0;
		if (std::memcmp(D.Bytes, Stack.CodeStart + D.Start, static_cast<SIZE_T>(D.End - D.Start)) != 0) return 0;
		for (INT i = 0; i < D.HandlerCount; ++i)
			if (*D.Handlers[i].Slot != D.Handlers[i].Handler) return 0;
		// A property may be read only once it is known to be alive.
		if (D.Removals != GObjectTableRemovals)
			for (INT i = 0; i < D.VariableCount; ++i)
				if (appScriptOperandObject(D.Variables[i].Handle) != D.Variables[i].Property) return 0;
		for (INT i = 0; i < D.VariableCount; ++i)
		{
			UProperty* P = D.Variables[i].Property;
			if (D.Variables[i].IsVariable && (!IsWordVariable(P) || static_cast<INT>(P->Offset) != D.Variables[i].Offset)) return 0;
		}
		if (D.Call && !CallStillHolds(*D.Call)) return 0;
		D.Removals = GObjectTableRemovals;
		return 1;
	}
}

FScriptStream* appMakeScriptStream(FScriptFrame& Stack)
{
	if (!Stack.Resolved || !Stack.Locals || !Stack.Node) return nullptr;
	FResolvedOperandTable* Table = reinterpret_cast<FResolvedOperandTable*>(Stack.Resolved) - 1;
	if (Table->Stream) return static_cast<FScriptStream*>(Table->Stream);
	FScriptStream* Stream = new FScriptStream;
	Stream->Count = Table->Count;
	Stream->At = static_cast<FScriptStatement**>(std::calloc(static_cast<SIZE_T>(Table->Count), sizeof(FScriptStatement*)));
	if (!Stream->At)
	{
		delete Stream;
		return nullptr;
	}
	Table->Stream = Stream;
	Table->FreeStream = &FreeStream;
	return Stream;
}

FScriptStatement* appCheckScriptStatement(FScriptStream& Stream, FScriptFrame& Stack, INT Offset)
{
	FScriptStatement* S = Stream.At[Offset];
	if (S == &GUndecodable) return nullptr;
	if (S)
	{
		FDecoded& D = static_cast<FDecoded&>(*S);
		if (StillHolds(D, Stack))
		{
			D.Trust = GScriptTrust;
			return &D;
		}
	}
	// Decoded anew; the old form stays in the stream's memory, since a frame
	// further out may be running it.
	FDecoded* Fresh = FDecoder(Stack, Offset).Decode(Stream);
	Stream.At[Offset] = Fresh ? static_cast<FScriptStatement*>(Fresh) : &GUndecodable;
	return Fresh;
}

UBOOL appScriptStatementFitsObject(const FScriptFrame& Stack, FScriptStatement& S)
{
	UObject* Object = Stack.Object;
	UClass* Class = Object ? Object->GetClass() : nullptr;
	if (!Class || Class->PropertiesSize < S.InstanceEnd) return 0;
	if (Class == S.FitClass && S.FitRemovals == GObjectTableRemovals) return 1;
	if (!S.Member || !appScriptIsMemberOf(S.Member, Class)) return 0;
	S.FitClass = Class;
	S.FitRemovals = GObjectTableRemovals;
	return 1;
}

static void WriteDecodedArguments(const FScriptPendingCall& Pending, FScriptFrame& Stack, BYTE* Block)
{
	const FCallData& C = *static_cast<const FCallData*>(Pending.Call);
	for (INT i = 0; i < C.ArgumentCount; ++i)
	{
		// The registers as the call's parameter walk leaves them before each argument.
		GPropAddr = nullptr;
		GPropObject = nullptr;
		GProperty = nullptr;
		const FNode& A = *C.Arguments[i];
		// A local, the commonest argument, is read here rather than through its node's call.
		const DWORD Value = A.Kind == OPERAND_Local ? Operand<OPERAND_Local>(A, Stack) : A.Evaluate(A, Stack);
		std::memcpy(Block + C.ParmOffsets[i], &Value, 4);
	}
	Stack.Code = Stack.CodeStart + C.CallEnd;
}

// Every argument is a value of 4 plain bytes for a parameter of that width
// that is no out parameter, and the callee is a script function; the rest is
// the call as stepped. Out of line, as the stepped call is: the entry point
// that picks one of them saves no registers of its own.
[[gnu::noinline]] void appInvokeDecodedCall(UObject* Self, FScriptFrame& Stack, void* Result, UFunction* F, const FScriptPendingCall& Pending)
{
	ScriptCallBody::FLocalBlock Block(F->PropertiesSize);
	WriteDecodedArguments(Pending, Stack, Block.Data);
	{
		const INT Size = F->Script.Num();
		BYTE* const Script = Size > 0 ? static_cast<BYTE*>(F->Script.GetData()) : nullptr;
		FScriptFrame NewStack(F, Self, Script, Size, Block.Data, Script ? F->ResolvedOperandsFor(Size) : nullptr);
		ScriptCallBody::RunBody<&appRunTrustedBodyStatements>(Self, NewStack, Result, F);
	}
	for (UProperty* P = F->ConstructorLink; P; P = P->NextToConstruct) P->FreeValue(Block.Data + P->Offset);
}

namespace
{
	const FDecoded* DecodedAt(UStruct* Node, INT Offset)
	{
		const FResolvedOperandTable* Table = Node ? Node->ResolvedOperands : nullptr;
		const FScriptStream* Stream = Table ? static_cast<const FScriptStream*>(Table->Stream) : nullptr;
		if (!Stream || Offset < 0 || Offset >= Stream->Count) return nullptr;
		const FScriptStatement* S = Stream->At[Offset];
		return S && S != &GUndecodable ? &AsDecoded(*S) : nullptr;
	}
}

UBOOL appScriptStatementDecoded(UStruct* Node, INT Offset) { return DecodedAt(Node, Offset) != nullptr; }

UBOOL appScriptStatementIsWordStep(UStruct* Node, INT Offset)
{
	// Only a word step leaves the registers on a property of its own.
	const FDecoded* D = DecodedAt(Node, Offset);
	return D && D->LastProperty;
}
