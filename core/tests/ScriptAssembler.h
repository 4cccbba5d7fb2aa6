// Test support: writes bytecode token by token, as compiled script lays it
// out, with forward jumps patched once their targets are known.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Script/ScriptTokens.h"

#include <cstring>
#include <string>
#include <vector>

class FScriptAssembler
{
public:
	std::vector<BYTE> Bytes;

	// Room for a typical body up front: growing from empty one token at a time
	// also trips a false buffer-overflow warning of the optimiser.
	FScriptAssembler() { Bytes.reserve(256); }

	FScriptAssembler& Byte(INT Value)
	{
		Bytes.push_back(static_cast<BYTE>(Value));
		return *this;
	}
	FScriptAssembler& Token(EScriptToken T) { return Byte(T); }
	FScriptAssembler& Word(INT Value) { return Raw<_WORD>(static_cast<_WORD>(Value)); }
	FScriptAssembler& Int(INT Value) { return Raw<INT>(Value); }
	FScriptAssembler& Float(FLOAT Value) { return Raw<FLOAT>(Value); }
	FScriptAssembler& Text8(const char* Text)
	{
		for (; *Text; ++Text) Byte(static_cast<unsigned char>(*Text));
		return Byte(0);
	}
	FScriptAssembler& Text16(const std::u16string& Text)
	{
		for (char16_t C : Text) Word(C);
		return Word(0);
	}

	// Expressions.
	FScriptAssembler& IntConst(INT Value) { return Token(EX_IntConst).Int(Value); }
	FScriptAssembler& FloatConst(FLOAT Value) { return Token(EX_FloatConst).Float(Value); }
	FScriptAssembler& ByteConst(INT Value) { return Token(EX_ByteConst).Byte(Value); }
	FScriptAssembler& StringConst(const char* Text) { return Token(EX_StringConst).Text8(Text); }
	FScriptAssembler& NameConst(INT NameIndex) { return Token(EX_NameConst).Int(NameIndex); }
	FScriptAssembler& VectorConst(FLOAT X, FLOAT Y, FLOAT Z) { return Token(EX_VectorConst).Float(X).Float(Y).Float(Z); }
	FScriptAssembler& RotationConst(INT P, INT Y, INT R) { return Token(EX_RotationConst).Int(P).Int(Y).Int(R); }
	FScriptAssembler& Cast(INT Code) { return Token(EX_PrimitiveCast).Byte(Code); }
	// A native call by index: one byte below 256, else the extended form.
	FScriptAssembler& Native(INT Index)
	{
		if (Index < 256 && Index >= EX_FirstNative) return Byte(Index);
		return Byte(EX_ExtendedNative + Index / 256).Byte(Index % 256);
	}
	FScriptAssembler& EndParms() { return Token(EX_EndFunctionParms); }
	FScriptAssembler& DebugMarker(INT Version, INT Line, INT Pos, const char* Text)
	{
		return Token(EX_DebugMarker).Int(Version).Int(Line).Int(Pos).Text8(Text);
	}

	// Offsets and patches.
	INT Here() const { return static_cast<INT>(Bytes.size()); }
	// Writes a placeholder word and returns its position for Patch.
	INT WordSlot()
	{
		const INT At = Here();
		Word(0);
		return At;
	}
	void Patch(INT At, INT Value)
	{
		const _WORD W = static_cast<_WORD>(Value);
		std::memcpy(&Bytes[static_cast<size_t>(At)], &W, 2);
	}

	BYTE* Data() { return Bytes.data(); }
	INT Size() const { return static_cast<INT>(Bytes.size()); }

private:
	template <typename T> FScriptAssembler& Raw(T Value)
	{
		BYTE Buffer[sizeof(T)];
		std::memcpy(Buffer, &Value, sizeof(T));
		Bytes.insert(Bytes.end(), Buffer, Buffer + sizeof(T));
		return *this;
	}
};
