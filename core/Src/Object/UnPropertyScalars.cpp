// The plain-value kinds: byte, int, bool, float and name.
#include "core/Object/UnPropertyKinds.h"
#include "Object/PropertyInternal.h"
#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Object/CoreClasses.h"
#include "core/System/Localization.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Parse.h"
#include "core/Base/Strings.h"

#include <cstring>

// Implements the kinds whose value is a few plain bytes inside the owner and owns no memory.
// ComputeLayout fixes size and offset, after which the other methods work on the raw address of a
// value. Comparisons accept a null second value and take it as the default: zero, false or None.
// The bool kind stands apart, because several bools can share one 32-bit word and its methods must
// touch just the bit in Mask.
IMPLEMENT_CLASS(UByteProperty)
IMPLEMENT_CLASS(UIntProperty)
IMPLEMENT_CLASS(UBoolProperty)
IMPLEMENT_CLASS(UFloatProperty)
IMPLEMENT_CLASS(UNameProperty)

UByteProperty::~UByteProperty() { DestroyOnce(); }
UIntProperty::~UIntProperty() { DestroyOnce(); }
UBoolProperty::~UBoolProperty() { DestroyOnce(); }
UFloatProperty::~UFloatProperty() { DestroyOnce(); }
UNameProperty::~UNameProperty() { DestroyOnce(); }

namespace
{
void AppendNumber(FString& Out, const TCHAR* Fmt, INT Value)
{
	// The longest result for a plain "%i", -2147483648, takes 11 characters and a terminator, well
	// within 32.
	TCHAR Buffer[32];
	appSnprintf(Buffer, 32, Fmt, Value);
	Out += Buffer;
}

// Used by int, float and name, which start on a 4-byte boundary: an owner size of 5 puts the
// member at 8.
void LayoutWord(UProperty* P, INT Size)
{
	P->ValueSize = static_cast<_WORD>(Size);
	P->Offset = static_cast<_WORD>(appAlignProperty(appOwnerSize(P), 4));
}
}

// --- byte -----------------------------------------------------------------------

void UByteProperty::Serialize(FArchive& Ar)
{
	UProperty::Serialize(Ar);
	appSerializeCheckedRef(Ar, Enum);
}

void UByteProperty::ComputeLayout(FArchive&, UProperty*)
{
	// Bytes need no alignment and pack directly after the previous member, so an owner size of 5
	// gives Offset 5.
	ValueSize = 1;
	Offset = static_cast<_WORD>(appOwnerSize(this));
}

UBOOL UByteProperty::ValuesEqual(const void* A, const void* B)
{
	return *static_cast<const BYTE*>(A) == (B ? *static_cast<const BYTE*>(B) : 0);
}

void UByteProperty::SerializeValue(FArchive& Ar, void* Value, INT) { Ar << *static_cast<BYTE*>(Value); }

void UByteProperty::ValueToText(FString& Out, const BYTE* Value, const BYTE*, DWORD)
{
	if (Enum)
	{
		if (*Value < Enum->Names.Num())
			Out += *Enum->Names(*Value);
		// A value beyond the enumeration exports its number, which reads back.
		else
			AppendNumber(Out, TEXT("%i"), *Value);
		return;
	}
	AppendNumber(Out, TEXT("%i"), *Value);
}

const TCHAR* UByteProperty::ImportText(const TCHAR* Text, BYTE* Value, DWORD)
{
	// Enumeration names are tried first. Text that matches none falls through to the number
	// parser, so "3" is also accepted for an enumerated byte, as ValueToText may write it.
	if (Enum)
	{
		TCHAR Token[PROPERTY_TOKEN_SIZE];
		const TCHAR* After = ReadToken(Text, Token, PROPERTY_TOKEN_SIZE, 0);
		if (After && Token[0])
		{
			// The lookup creates no names and answers None for unknown text. None is therefore
			// searched for only when the text really says "None"; otherwise a misspelling could
			// match an entry of that name.
			const FName Name(Token, NameFindOnly);
			if (Name != FName(NAME_None) || appStricmp(Token, TEXT("None")) == 0)
				for (INT i = 0; i < Enum->Names.Num(); ++i)
					if (Enum->Names(i) == Name)
					{
						*Value = static_cast<BYTE>(i);
						return After;
					}
		}
	}
	// A digit is required, so a sign or a blank fails here, whereas the int importer tolerates
	// text that is no number.
	if (!appIsDigit(*Text)) return nullptr;
	DWORD Number = 0;
	while (appIsDigit(*Text))
	{
		Number = Number * 10 + static_cast<DWORD>(*Text - '0');
		++Text;
	}
	*Value = static_cast<BYTE>(Number);
	return Text;
}

void UByteProperty::CopyElement(void* Dest, const void* Source, UObject*) { *static_cast<BYTE*>(Dest) = *static_cast<const BYTE*>(Source); }
// Each element is one byte, so ElementCount is also the length in bytes.
void UByteProperty::CopyAllElements(void* Dest, const void* Source, UObject*) { memmove(Dest, Source, ElementCount); }

void UByteProperty::WriteNativeType(FOutputDevice& Out, UBOOL) { Out.Log(TEXT("BYTE")); }

// --- int ------------------------------------------------------------------------

void UIntProperty::ComputeLayout(FArchive&, UProperty*) { LayoutWord(this, 4); }

UBOOL UIntProperty::ValuesEqual(const void* A, const void* B)
{
	// VB starts at 0, the default a null B stands for.
	INT VA, VB = 0;
	memcpy(&VA, A, 4);
	if (B) memcpy(&VB, B, 4);
	return VA == VB;
}

void UIntProperty::SerializeValue(FArchive& Ar, void* Value, INT) { Ar << *static_cast<INT*>(Value); }

void UIntProperty::ValueToText(FString& Out, const BYTE* Value, const BYTE*, DWORD)
{
	INT V;
	memcpy(&V, Value, 4);
	AppendNumber(Out, TEXT("%i"), V);
}

const TCHAR* UIntProperty::ImportText(const TCHAR* Text, BYTE* Value, DWORD)
{
	// Lenient on purpose: text that is no number leaves the value and is not consumed.
	if (*Text == '-' || appIsDigit(*Text))
	{
		// The number is converted first and its characters are then passed over separately, so for
		// "-12,7" the caller resumes at the comma.
		const INT V = appAtoi(Text);
		memcpy(Value, &V, 4);
		while (*Text == '-' || appIsDigit(*Text)) ++Text;
	}
	return Text;
}

void UIntProperty::CopyElement(void* Dest, const void* Source, UObject*) { memcpy(Dest, Source, 4); }
void UIntProperty::CopyAllElements(void* Dest, const void* Source, UObject*) { memmove(Dest, Source, static_cast<SIZE_T>(ElementCount) * 4); }
void UIntProperty::WriteNativeType(FOutputDevice& Out, UBOOL) { Out.Log(TEXT("INT")); }

// --- bool -----------------------------------------------------------------------

void UBoolProperty::Serialize(FArchive& Ar)
{
	UProperty::Serialize(Ar);
	// Mask is worked out again by ComputeLayout, so it is not stored when saving or expected when
	// loading; archives doing neither still see it.
	if (!Ar.IsLoading() && !Ar.IsSaving()) Ar << Mask;
}

void UBoolProperty::ComputeLayout(FArchive&, UProperty* Previous)
{
	ValueSize = 4;
	UStruct* Owner = Cast<UStruct>(GetOuter());
	UBoolProperty* PrevBool = Cast<UBoolProperty>(Previous);
	// Consecutive bools share a word if the owner allows it: the first gets Mask 1, the next 2,
	// then 4, all at the same Offset. After the 32nd bit the shift yields 0 and a new word begins.
	// Any other kind in between makes Previous cast to null and also starts a new word, so the
	// result depends on the order of declaration.
	if (Owner && Owner->PacksBools() && PrevBool && PrevBool->Mask != 0 && (PrevBool->Mask << 1) != 0)
	{
		Offset = PrevBool->Offset;
		Mask = PrevBool->Mask << 1;
	}
	else
	{
		Offset = static_cast<_WORD>(appAlignProperty(appOwnerSize(this), 4));
		Mask = 1;
	}
}

UBOOL UBoolProperty::ValuesEqual(const void* A, const void* B)
{
	DWORD VA, VB = 0;
	memcpy(&VA, A, 4);
	if (B) memcpy(&VB, B, 4);
	// The exclusive or marks the differing bits and Mask keeps this property's one, so
	// neighbouring bools in the word have no influence.
	return ((VA ^ VB) & Mask) == 0;
}

void UBoolProperty::SerializeValue(FArchive& Ar, void* Value, INT)
{
	// The archive carries a whole byte for the flag, not the word. On loading, the bit is merged
	// into the word read beforehand, which preserves the other bools sharing it.
	DWORD Word;
	memcpy(&Word, Value, 4);
	BYTE B = (Word & Mask) ? 1 : 0;
	Ar << B;
	if (Ar.IsLoading())
	{
		Word = B ? (Word | Mask) : (Word & ~Mask);
		memcpy(Value, &Word, 4);
	}
}

void UBoolProperty::ValueToText(FString& Out, const BYTE* Value, const BYTE*, DWORD PortFlags)
{
	DWORD Word;
	memcpy(&Word, Value, 4);
	const UBOOL Set = (Word & Mask) != 0;
	if (PortFlags & PPF_Localized)
		Out += Localize(TEXT("General"), Set ? TEXT("True") : TEXT("False"), TEXT("Core"));
	else
		Out += Set ? TEXT("True") : TEXT("False");
}

const TCHAR* UBoolProperty::ImportText(const TCHAR* Text, BYTE* Value, DWORD)
{
	TCHAR Token[PROPERTY_TOKEN_SIZE];
	const TCHAR* After = ReadToken(Text, Token, PROPERTY_TOKEN_SIZE, 0);
	if (!After) return nullptr;
	DWORD Word;
	memcpy(&Word, Value, 4);
	// Localized words are accepted besides 1, 0, True and False, so text exported with
	// PPF_Localized reads back. An empty localized word is ignored; otherwise it would match an
	// empty token.
	const TCHAR* LocalTrue = Localize(TEXT("General"), TEXT("True"), TEXT("Core"));
	const TCHAR* LocalFalse = Localize(TEXT("General"), TEXT("False"), TEXT("Core"));
	if (appStricmp(Token, TEXT("1")) == 0 || appStricmp(Token, TEXT("True")) == 0 || (*LocalTrue && appStricmp(Token, LocalTrue) == 0))
		Word |= Mask;
	else if (appStricmp(Token, TEXT("0")) == 0 || appStricmp(Token, TEXT("False")) == 0 || (*LocalFalse && appStricmp(Token, LocalFalse) == 0))
		Word &= ~Mask;
	else
		return nullptr;
	memcpy(Value, &Word, 4);
	return After;
}

void UBoolProperty::CopyElement(void* Dest, const void* Source, UObject*)
{
	DWORD D, S;
	memcpy(&D, Dest, 4);
	memcpy(&S, Source, 4);
	// Takes one bit from the source and the rest from the destination. With Mask 4, D = 3 and S =
	// 6, the result is 3 | 4 = 7; the source's bit 2 is not carried over as a change to its
	// neighbour.
	D = (D & ~Mask) | (S & Mask);
	memcpy(Dest, &D, 4);
}

// Goes through CopyElement because a block copy would overwrite other bools packed in the same
// word.
void UBoolProperty::CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter)
{
	for (INT i = 0; i < ElementCount; ++i)
		CopyElement(static_cast<BYTE*>(Dest) + i * ValueSize, static_cast<const BYTE*>(Source) + i * ValueSize, InstanceOuter);
}

void UBoolProperty::WriteNativeType(FOutputDevice& Out, UBOOL) { Out.Log(TEXT("BITFIELD")); }

// A single member bHidden gives "BITFIELD bHidden:1". C++ has no arrays of bit-fields, so with
// ElementCount 4 the width is dropped and the suffix [4] is written.
void UBoolProperty::WriteNativeDeclaration(FOutputDevice& Out, UBOOL IsLocal, UBOOL IsParameter, UBOOL TypeArgument)
{
	WriteNativeType(Out, TypeArgument);
	TCHAR Suffix[32] = {0};
	if (ElementCount != 1) appSnprintf(Suffix, 32, TEXT("[%i]"), static_cast<INT>(ElementCount));
	if (IsLocal)
		Out.Logf(TEXT(" %s%s"), GetName(), Suffix);
	else if (IsParameter)
		Out.Logf((PropFlags & CPF_OutParm) ? TEXT("& %s%s") : TEXT(" %s%s"), GetName(), Suffix);
	else if (ElementCount == 1)
		Out.Logf(TEXT(" %s%s:1"), GetName(), Suffix);
	else
		Out.Logf(TEXT(" %s%s"), GetName(), Suffix);
}

// --- float ----------------------------------------------------------------------

void UFloatProperty::ComputeLayout(FArchive&, UProperty*) { LayoutWord(this, 4); }

UBOOL UFloatProperty::ValuesEqual(const void* A, const void* B)
{
	FLOAT VA, VB = 0.0f;
	memcpy(&VA, A, 4);
	if (B) memcpy(&VB, B, 4);
	// The comparison is by value, not by bits: 0 and -0 are equal, while a NaN differs even from
	// itself and so always counts as changed.
	return VA == VB;
}

void UFloatProperty::SerializeValue(FArchive& Ar, void* Value, INT) { Ar << *static_cast<FLOAT*>(Value); }

void UFloatProperty::ValueToText(FString& Out, const BYTE* Value, const BYTE*, DWORD)
{
	FLOAT V;
	memcpy(&V, Value, 4);
	// "%f" prints every integer digit, up to 39 for the largest float, plus six decimals, which 64
	// characters can hold. Smaller fractions are lost: 0.0000001 is written as 0.000000.
	TCHAR Buffer[64];
	appSnprintf(Buffer, 64, TEXT("%f"), static_cast<DOUBLE>(V));
	Out += Buffer;
}

const TCHAR* UFloatProperty::ImportText(const TCHAR* Text, BYTE* Value, DWORD)
{
	// After the conversion the text is skipped to the next comma, closing parenthesis or line end,
	// whatever it contains. In "1.5,Y=2" the caller resumes at the comma.
	const FLOAT V = appAtof(Text);
	memcpy(Value, &V, 4);
	while (*Text && *Text != ',' && *Text != ')' && *Text != '\r' && *Text != '\n') ++Text;
	return Text;
}

void UFloatProperty::CopyElement(void* Dest, const void* Source, UObject*) { memcpy(Dest, Source, 4); }
void UFloatProperty::CopyAllElements(void* Dest, const void* Source, UObject*) { memmove(Dest, Source, static_cast<SIZE_T>(ElementCount) * 4); }
void UFloatProperty::WriteNativeType(FOutputDevice& Out, UBOOL) { Out.Log(TEXT("FLOAT")); }

// --- name -----------------------------------------------------------------------

void UNameProperty::ComputeLayout(FArchive&, UProperty*) { LayoutWord(this, static_cast<INT>(sizeof(FName))); }

UBOOL UNameProperty::ValuesEqual(const void* A, const void* B)
{
	const FName& VA = *static_cast<const FName*>(A);
	// A null B compares with NAME_None, the default for names.
	return B ? VA == *static_cast<const FName*>(B) : VA == FName(NAME_None);
}

void UNameProperty::SerializeValue(FArchive& Ar, void* Value, INT) { Ar << *static_cast<FName*>(Value); }

void UNameProperty::ValueToText(FString& Out, const BYTE* Value, const BYTE*, DWORD PortFlags)
{
	const FName& V = *reinterpret_cast<const FName*>(Value);
	// Inside a list the name is quoted, so that the importer can tell where it ends.
	if (PortFlags & PPF_Delimited)
	{
		Out += TCHAR('"');
		Out += *V;
		Out += TCHAR('"');
	}
	else
	{
		Out += *V;
	}
}

const TCHAR* UNameProperty::ImportText(const TCHAR* Text, BYTE* Value, DWORD)
{
	// The name is built without NameFindOnly, unlike the enumeration lookup in UByteProperty, so a
	// name not seen before is accepted. A token that cannot be read leaves the value untouched.
	TCHAR Token[PROPERTY_TOKEN_SIZE];
	const TCHAR* After = ReadToken(Text, Token, PROPERTY_TOKEN_SIZE, 0);
	if (!After) return nullptr;
	*reinterpret_cast<FName*>(Value) = FName(Token);
	return After;
}

// A name owns no memory of its own, so copying its bytes is a complete copy.
void UNameProperty::CopyElement(void* Dest, const void* Source, UObject*) { memcpy(Dest, Source, sizeof(FName)); }
void UNameProperty::CopyAllElements(void* Dest, const void* Source, UObject*) { memmove(Dest, Source, ElementCount * sizeof(FName)); }
void UNameProperty::WriteNativeType(FOutputDevice& Out, UBOOL) { Out.Log(TEXT("FName")); }
