// The token reader of value text, and the pieces every kind shares: the
// property's own stored form, its registration, persistence and storage rules.
#include "core/Object/UnPropertyKinds.h"
#include "Object/PropertyInternal.h"
#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"

namespace
{
INT HexDigitValue(TCHAR C)
{
	if (C >= '0' && C <= '9') return C - '0';
	if (C >= 'a' && C <= 'f') return C - 'a' + 10;
	if (C >= 'A' && C <= 'F') return C - 'A' + 10;
	return 0;
}

UBOOL IsAsciiAlnum(TCHAR C) { return C < 128 && appIsAlnum(C); }
}

const TCHAR* ReadToken(const TCHAR* Text, TCHAR* Buffer, INT Capacity, UBOOL AllowDots)
{
	if (!Text || !Buffer || Capacity <= 1) return nullptr;
	INT Count = 0;
	if (*Text == '"')
	{
		++Text;
		for (;;)
		{
			const TCHAR C = *Text;
			if (C == '"')
			{
				++Text;
				break;
			}
			if (C == 0 || C == '\r' || C == '\n')
			{
				Buffer[Count] = 0;
				if (GWarn) GWarn->Logf(NAME_Warning, TEXT("ReadToken: Bad quoted string"));
				return nullptr;
			}
			TCHAR Out = C;
			if (C == '\\')
			{
				if (Text[1] == '\\')
				{
					Out = '\\';
					Text += 2;
				}
				else if (Text[1] == 0)
				{
					// A backslash at the very end: the string is not closed.
					++Text;
					continue;
				}
				else
				{
					const INT High = HexDigitValue(Text[1]);
					// The second digit is never read past the end of the text.
					const INT Low = Text[2] ? HexDigitValue(Text[2]) : 0;
					Out = static_cast<TCHAR>(High * 16 + Low);
					Text += Text[2] ? 3 : 2;
				}
			}
			else
			{
				++Text;
			}
			if (Count + 1 >= Capacity) return nullptr;
			Buffer[Count++] = Out;
		}
		Buffer[Count] = 0;
		return Text;
	}
	if (IsAsciiAlnum(*Text))
	{
		while (IsAsciiAlnum(*Text) || *Text == '_' || *Text == '-' || (AllowDots && *Text == '.'))
		{
			if (Count + 1 >= Capacity) return nullptr;
			Buffer[Count++] = *Text++;
		}
		Buffer[Count] = 0;
		return Text;
	}
	Buffer[0] = *Text;
	Buffer[*Text ? 1 : 0] = 0;
	return Text;
}

void appAppendQuoted(FString& Out, const TCHAR* Text)
{
	Out += TCHAR('"');
	for (const TCHAR* P = Text; *P; ++P)
	{
		// Quotes, backslashes and line ends would end or bend the token on the way back.
		if (*P == '"' || *P == '\\' || *P == '\r' || *P == '\n')
		{
			if (*P == '\\')
			{
				Out += TEXT("\\\\");
				continue;
			}
			TCHAR Escape[4];
			appSnprintf(Escape, 4, TEXT("\\%02X"), static_cast<INT>(*P));
			Out += Escape;
		}
		else
		{
			Out += *P;
		}
	}
	Out += TCHAR('"');
}

void appAppendf(FString& Out, const TCHAR* Text)
{
	Out += Text;
}

const TCHAR* appSkipBlanks(const TCHAR* Text)
{
	while (*Text == ' ' || *Text == '\t') ++Text;
	return Text;
}

UBOOL appCommandLineHolds(const TCHAR* Word)
{
	const INT Len = appStrlen(Word);
	for (const TCHAR* P = GCmdLine; *P; ++P)
		if (appStrnicmp(P, Word, Len) == 0) return 1;
	return 0;
}

INT appAlignProperty(INT Size, INT Alignment)
{
	if (Alignment <= 1) return Size & 0xFFFF;
	return ((Size + Alignment - 1) & ~(Alignment - 1)) & 0xFFFF;
}

INT appOwnerSize(UProperty* Property)
{
	UStruct* Owner = Cast<UStruct>(Property->GetOuter());
	return Owner ? Owner->PropertiesSize : 0;
}

// --- UProperty: the parts every kind shares ------------------------------------

void UProperty::Serialize(FArchive& Ar)
{
	UField::Serialize(Ar);
	Ar << ElementCount << PropFlags << Category << SubCategory;
	if (Ar.IsLoading())
	{
		Offset = 0;
		NextToConstruct = nullptr;
		// A zero count would make every value walk skip the property while
		// its size still claims room; the smallest sound count is one.
		if (ElementCount == 0) ElementCount = 1;
	}
}

void UProperty::InitNative(INT InOffset, const TCHAR* InCategory, DWORD InFlags, const TCHAR* InSubCategory)
{
	ElementCount = 1;
	if (InOffset < 0 || InOffset > 0xFFFF)
		appErrorf(TEXT("Property %s: offset %i does not fit 16 bits"), GetName(), InOffset);
	Offset = static_cast<_WORD>(InOffset);
	Category = (InCategory && *InCategory) ? FName(InCategory) : FName(NAME_None);
	SubCategory = (InSubCategory && *InSubCategory) ? FName(InSubCategory) : FName(NAME_None);
	PropFlags = InFlags;
	NextReference = nullptr;
	if (UField* Owner = Cast<UField>(GetOuter())) Owner->AddChildField(this);
}

UBOOL UProperty::ShouldSerializeValue(FArchive& Ar) const
{
	if (PropFlags & CPF_Native) return 0;
	if ((PropFlags & CPF_Transient) && Ar.IsPersistent()) return 0;
	if ((PropFlags & CPF_NoSave) && Ar.IsSaving()) return 0;
	return 1;
}

UBOOL UProperty::IsPersistentByRule() const
{
	if (GetSize() == 0) return 0;
	if (Category == FName(NAME_None) && (PropFlags & (CPF_Native | CPF_Transient))) return 0;
	if (GetFName() == FName(NAME_Class)) return 0;
	return 1;
}

void UProperty::WriteNativeDeclaration(FOutputDevice& Out, UBOOL IsLocal, UBOOL IsParameter, UBOOL TypeArgument)
{
	WriteNativeType(Out, TypeArgument);
	TCHAR Suffix[32] = {0};
	if (ElementCount != 1) appSnprintf(Suffix, 32, TEXT("[%i]"), static_cast<INT>(ElementCount));
	if (IsLocal)
		Out.Logf(TEXT(" %s%s"), GetName(), Suffix);
	else if (IsParameter && ElementCount > 1)
		Out.Logf(TEXT("* %s"), GetName());
	else if (IsParameter && (PropFlags & CPF_OutParm))
		Out.Logf(TEXT("& %s%s"), GetName(), Suffix);
	else
		Out.Logf(TEXT(" %s%s"), GetName(), Suffix);
}
