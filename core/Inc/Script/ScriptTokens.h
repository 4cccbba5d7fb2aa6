// The bytecode token values and the handlers of the built-in tokens.
#pragma once

#include "core/Object/NativeRegistry.h"

// Numbers the bytecode's tokens and declares handlers that share one signature. FScriptFrame::Step
// reads a byte, uses it as an index into GNativeFunctions and calls the handler it finds with the
// context object, the frame and the result address. FScriptAssembler writes the same values, so
// renumbering a token changes the meaning of bytecode that already holds it.
enum EScriptToken : BYTE
{
	EX_LocalVariable = 0x00,
	EX_InstanceVariable = 0x01,
	EX_DefaultVariable = 0x02,
	EX_Return = 0x04,
	EX_Switch = 0x05,
	EX_Jump = 0x06,
	EX_JumpIfNot = 0x07,
	EX_Stop = 0x08,
	EX_Assert = 0x09,
	EX_Case = 0x0A,
	// FScriptFrame repeats this value as NOTHING_TOKEN to spot an omitted optional operand, so the
	// two must stay equal.
	EX_Nothing = 0x0B,
	EX_LabelTable = 0x0C,
	EX_GotoLabel = 0x0D,
	EX_EatString = 0x0E,
	EX_Let = 0x0F,
	EX_DynArrayElement = 0x10,
	EX_New = 0x11,
	EX_ClassContext = 0x12,
	EX_MetaCast = 0x13,
	EX_LetBool = 0x14,
	// Repeated as END_PARMS_TOKEN, which FinishParms compares with the next byte; change both
	// together.
	EX_EndFunctionParms = 0x16,
	EX_Self = 0x17,
	EX_Skip = 0x18,
	EX_Context = 0x19,
	EX_ArrayElement = 0x1A,
	EX_VirtualFunction = 0x1B,
	EX_FinalFunction = 0x1C,
	EX_IntConst = 0x1D,
	EX_FloatConst = 0x1E,
	EX_StringConst = 0x1F,
	EX_ObjectConst = 0x20,
	EX_NameConst = 0x21,
	EX_RotationConst = 0x22,
	EX_VectorConst = 0x23,
	EX_ByteConst = 0x24,
	EX_IntZero = 0x25,
	EX_IntOne = 0x26,
	EX_True = 0x27,
	EX_False = 0x28,
	EX_NativeParm = 0x29,
	EX_NoObject = 0x2A,
	EX_IntConstByte = 0x2C,
	EX_BoolVariable = 0x2D,
	EX_DynamicCast = 0x2E,
	EX_Iterator = 0x2F,
	EX_IteratorPop = 0x30,
	EX_IteratorNext = 0x31,
	EX_StructCmpEq = 0x32,
	EX_StructCmpNe = 0x33,
	EX_UnicodeStringConst = 0x34,
	EX_StructMember = 0x36,
	EX_DynArrayLength = 0x37,
	EX_GlobalFunction = 0x38,
	EX_PrimitiveCast = 0x39,
	EX_DynArrayInsert = 0x40,
	EX_DynArrayRemove = 0x41,
	EX_DebugMarker = 0x42,
	// First of sixteen group tokens, 0x60 to 0x6F, each followed by the index's low byte. Index
	// 300 (0x12C) becomes 0x61 0x2C, and the highest is 16 * 256 - 1 = 4095.
	EX_ExtendedNative = 0x60,
	// From here to 0xFF the token byte is itself the native index, with no second byte.
	EX_FirstNative = 0x70,
};

// The version of a debug marker that carries line, position and text.
enum { SCRIPT_DEBUG_MARKER_VERSION = 100 };
// A case label whose next-case offset is this is the default label.
enum { SCRIPT_DEFAULT_CASE = 0xFFFF };

// The parameters must match the order in which Step passes them, since handlers are called through
// the table.
#define DECLARE_SCRIPT_HANDLER(Name) void Name(UObject* Self, FScriptFrame& Stack, void* Result)

DECLARE_SCRIPT_HANDLER(execNothing);
DECLARE_SCRIPT_HANDLER(execEndFunctionParms);
DECLARE_SCRIPT_HANDLER(execDebugMarker);
DECLARE_SCRIPT_HANDLER(execJump);
DECLARE_SCRIPT_HANDLER(execJumpIfNot);
DECLARE_SCRIPT_HANDLER(execStop);
DECLARE_SCRIPT_HANDLER(execAssert);
DECLARE_SCRIPT_HANDLER(execCase);
DECLARE_SCRIPT_HANDLER(execSwitch);
DECLARE_SCRIPT_HANDLER(execEatString);
DECLARE_SCRIPT_HANDLER(execSelf);
DECLARE_SCRIPT_HANDLER(execContext);
DECLARE_SCRIPT_HANDLER(execClassContext);
DECLARE_SCRIPT_HANDLER(execIntConst);
DECLARE_SCRIPT_HANDLER(execFloatConst);
DECLARE_SCRIPT_HANDLER(execStringConst);
DECLARE_SCRIPT_HANDLER(execUnicodeStringConst);
DECLARE_SCRIPT_HANDLER(execObjectConst);
DECLARE_SCRIPT_HANDLER(execNameConst);
DECLARE_SCRIPT_HANDLER(execRotationConst);
DECLARE_SCRIPT_HANDLER(execVectorConst);
DECLARE_SCRIPT_HANDLER(execByteConst);
DECLARE_SCRIPT_HANDLER(execIntZero);
DECLARE_SCRIPT_HANDLER(execIntOne);
DECLARE_SCRIPT_HANDLER(execTrue);
DECLARE_SCRIPT_HANDLER(execFalse);
DECLARE_SCRIPT_HANDLER(execNoObject);
DECLARE_SCRIPT_HANDLER(execIntConstByte);
DECLARE_SCRIPT_HANDLER(execPrimitiveCast);
DECLARE_SCRIPT_HANDLER(execHighNative0);
