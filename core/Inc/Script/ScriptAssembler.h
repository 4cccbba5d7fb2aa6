// Writes bytecode token by token, laid out the way the script machine reads
// it, with forward jumps patched once their targets are known. Tools use it to
// write event bodies and state code; tests use it to feed the interpreter.
//
// An operand that cannot be encoded (a byte or word out of range, a native
// index with no form, a patch outside the code, no text) writes nothing and
// leaves the assembler failed: every later write is ignored, and the first
// reason stays in GetError(). Finish() hands out the code only when nothing failed.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"
#include "core/Script/ScriptTokens.h"

#include <string>
#include <vector>

class FScriptAssembler
{
public:
	// The code written so far. Read it freely; write through the operations.
	std::vector<BYTE> Bytes;

	FScriptAssembler();

	// Operands. A byte takes 0..255; a word 0..65535 (or -32768..-1, stored as
	// its 16-bit pattern); ints and floats in their 4-byte little-endian form.
	FScriptAssembler& Byte(INT Value);
	FScriptAssembler& Token(EScriptToken T) { return Byte(T); }
	FScriptAssembler& Word(INT Value);
	FScriptAssembler& Int(INT Value);
	FScriptAssembler& Float(FLOAT Value);
	// Zero-terminated text: 8-bit characters, or 16-bit units.
	FScriptAssembler& Text8(const char* Text);
	FScriptAssembler& Text16(const std::u16string& Text);

	// Expressions.
	FScriptAssembler& IntConst(INT Value) { return Token(EX_IntConst).Int(Value); }
	FScriptAssembler& FloatConst(FLOAT Value) { return Token(EX_FloatConst).Float(Value); }
	FScriptAssembler& ByteConst(INT Value) { return Token(EX_ByteConst).Byte(Value); }
	FScriptAssembler& StringConst(const char* Text) { return Token(EX_StringConst).Text8(Text); }
	FScriptAssembler& NameConst(INT NameIndex) { return Token(EX_NameConst).Int(NameIndex); }
	FScriptAssembler& VectorConst(FLOAT X, FLOAT Y, FLOAT Z) { return Token(EX_VectorConst).Float(X).Float(Y).Float(Z); }
	FScriptAssembler& RotationConst(INT P, INT Y, INT R) { return Token(EX_RotationConst).Int(P).Int(Y).Int(R); }
	FScriptAssembler& Cast(INT Code) { return Token(EX_PrimitiveCast).Byte(Code); }
	// A native call by index: one byte from the first native token up to 255,
	// else the extended form (group token, low byte), which reaches MaxNativeIndex.
	FScriptAssembler& Native(INT Index);
	FScriptAssembler& EndParms() { return Token(EX_EndFunctionParms); }
	FScriptAssembler& DebugMarker(INT Version, INT Line, INT Pos, const char* Text);

	// The highest native index the extended form can name.
	static constexpr INT MaxNativeIndex = (EX_FirstNative - EX_ExtendedNative) * 256 - 1;

	// Offsets and patches. Jump and case offsets are words from the start of the code.
	INT Here() const { return static_cast<INT>(Bytes.size()); }
	// Writes a placeholder word and returns its position for Patch.
	INT WordSlot();
	// Fills the word at At (a position WordSlot gave) with Value, 0..65535.
	FScriptAssembler& Patch(INT At, INT Value);

	BYTE* Data() { return Bytes.data(); }
	const BYTE* Data() const { return Bytes.data(); }
	INT Size() const { return static_cast<INT>(Bytes.size()); }

	UBOOL HasError() const { return Failed; }
	const FString& GetError() const { return Error; }
	// The code, appended to Script, when every write succeeded; else false
	// with Script untouched and the reason in OutError.
	UBOOL Finish(TArray<BYTE>& Script, FString& OutError) const;

private:
	FScriptAssembler& Fail(const FString& Why);
	FScriptAssembler& Append(const void* Data, size_t Count);

	UBOOL Failed = 0;
	FString Error;
};
