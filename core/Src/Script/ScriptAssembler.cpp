// The bytecode writer: every operand is checked against the form the script
// machine reads before a byte is written, so a tool never stores code that
// decodes differently from what it asked for.
#include "core/Script/ScriptAssembler.h"

#include <cstring>

// Room for a typical body up front: growing from empty one token at a time
// also trips a false buffer-overflow warning of the optimiser.
FScriptAssembler::FScriptAssembler() { Bytes.reserve(256); }

FScriptAssembler& FScriptAssembler::Fail(const FString& Why)
{
	if (!Failed)
	{
		Failed = 1;
		Error = Why;
	}
	return *this;
}

FScriptAssembler& FScriptAssembler::Append(const void* Data, size_t Count)
{
	if (Failed) return *this;
	const BYTE* From = static_cast<const BYTE*>(Data);
	Bytes.insert(Bytes.end(), From, From + Count);
	return *this;
}

FScriptAssembler& FScriptAssembler::Byte(INT Value)
{
	if (Value < 0 || Value > 0xFF) return Fail(FString::Printf(TEXT("byte operand %i at %i is out of range"), Value, Here()));
	const BYTE B = static_cast<BYTE>(Value);
	return Append(&B, 1);
}

FScriptAssembler& FScriptAssembler::Word(INT Value)
{
	if (Value < -0x8000 || Value > 0xFFFF) return Fail(FString::Printf(TEXT("word operand %i at %i is out of range"), Value, Here()));
	const _WORD W = static_cast<_WORD>(Value & 0xFFFF);
	return Append(&W, sizeof(W));
}

FScriptAssembler& FScriptAssembler::Int(INT Value) { return Append(&Value, sizeof(Value)); }

FScriptAssembler& FScriptAssembler::Float(FLOAT Value) { return Append(&Value, sizeof(Value)); }

FScriptAssembler& FScriptAssembler::Text8(const char* Text)
{
	if (!Text) return Fail(FString::Printf(TEXT("text operand at %i is missing"), Here()));
	return Append(Text, std::strlen(Text) + 1);
}

FScriptAssembler& FScriptAssembler::Text16(const std::u16string& Text)
{
	// An embedded terminator would end the text early when read back.
	if (Text.find(u'\0') != std::u16string::npos) return Fail(FString::Printf(TEXT("text operand at %i holds a terminator"), Here()));
	for (char16_t C : Text) Word(static_cast<INT>(C));
	return Word(0);
}

FScriptAssembler& FScriptAssembler::Native(INT Index)
{
	if (Index < 0 || Index > MaxNativeIndex) return Fail(FString::Printf(TEXT("native index %i at %i has no form"), Index, Here()));
	if (Index >= EX_FirstNative && Index < 256) return Byte(Index);
	return Byte(EX_ExtendedNative + Index / 256).Byte(Index % 256);
}

FScriptAssembler& FScriptAssembler::DebugMarker(INT Version, INT Line, INT Pos, const char* Text)
{
	if (!Text) return Fail(FString::Printf(TEXT("debug marker text at %i is missing"), Here()));
	return Token(EX_DebugMarker).Int(Version).Int(Line).Int(Pos).Text8(Text);
}

INT FScriptAssembler::WordSlot()
{
	const INT At = Here();
	Word(0);
	return At;
}

FScriptAssembler& FScriptAssembler::Patch(INT At, INT Value)
{
	if (Failed) return *this;
	if (At < 0 || At > Here() - 2) return Fail(FString::Printf(TEXT("patch at %i lies outside the %i bytes of code"), At, Here()));
	if (Value < 0 || Value > 0xFFFF) return Fail(FString::Printf(TEXT("offset %i patched at %i does not fit a word"), Value, At));
	const _WORD W = static_cast<_WORD>(Value);
	std::memcpy(&Bytes[static_cast<size_t>(At)], &W, sizeof(W));
	return *this;
}

UBOOL FScriptAssembler::Finish(TArray<BYTE>& Script, FString& OutError) const
{
	if (Failed)
	{
		OutError = Error;
		return 0;
	}
	for (BYTE B : Bytes) Script.AddItem(B);
	return 1;
}
