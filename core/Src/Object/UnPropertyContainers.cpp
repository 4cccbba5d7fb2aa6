// The kinds that own memory or hold other values: strings, fixed and dynamic
// arrays, maps and structures.
#include "core/Object/UnPropertyKinds.h"
#include "Object/PropertyInternal.h"
#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/HashMap.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"

#include <cstring>

// Implements layout, comparison, serialization, text import and export, copying and freeing for
// values that own memory or contain other values. ComputeLayout has to run first, because the
// other methods step through raw memory using the ValueSize and Offset it sets. Containers pass
// the work on to an inner property or to the members of Struct, so nested types recurse through
// the same calls. The CPF_NeedCtorLink flag, settled during layout, tells a container whether its
// elements need freeing and element-wise copying. Text importers return the position after what
// they read, or null on failure, and the enclosing importer continues from there.
IMPLEMENT_CLASS(UStrProperty)
IMPLEMENT_CLASS(UFixedArrayProperty)
IMPLEMENT_CLASS(UArrayProperty)
IMPLEMENT_CLASS(UMapProperty)
IMPLEMENT_CLASS(UStructProperty)

UStrProperty::~UStrProperty() { DestroyOnce(); }
UFixedArrayProperty::~UFixedArrayProperty() { DestroyOnce(); }
UArrayProperty::~UArrayProperty() { DestroyOnce(); }
UMapProperty::~UMapProperty() { DestroyOnce(); }
UStructProperty::~UStructProperty() { DestroyOnce(); }

INT appStructAlignment(UStruct* Struct);

// Gives the alignment one value of P needs; the fixed array and structure kinds use it to choose
// their Offset. It recurses together with appStructAlignment, so an array of structures takes the
// structure's figure. Kinds without a branch, such as int, float, name and bool, end at 4.
INT appPropertyAlignment(UProperty* P)
{
	if (Cast<UByteProperty>(P)) return 1;
	// Pointer alignment here has to agree with LayoutRecord and UObjectProperty::ComputeLayout,
	// which place the same kinds. Class properties match the object cast too, being derived from
	// it.
	if (Cast<UObjectProperty>(P) || Cast<UStrProperty>(P) || Cast<UArrayProperty>(P) || Cast<UMapProperty>(P))
		return alignof(void*);
	if (UFixedArrayProperty* A = Cast<UFixedArrayProperty>(P))
		return A->ElementProperty ? appPropertyAlignment(A->ElementProperty) : 4;
	if (UStructProperty* S = Cast<UStructProperty>(P))
	{
		// Small structures go by size alone: 2 bytes align to 2, while 0, 1 or 3 bytes align to 1.
		// From 4 bytes up the result is at least 4 and rises with the widest member, so one
		// holding a string gets pointer alignment. A null Struct counts as size 0 and returns
		// before the members are examined.
		const INT Size = S->Struct ? S->Struct->PropertiesSize : 0;
		if (Size == 2) return 2;
		if (Size < 4) return 1;
		const INT Inner = appStructAlignment(S->Struct);
		return Inner > 4 ? Inner : 4;
	}
	return 4;
}

// A structure aligns to its largest member.
INT appStructAlignment(UStruct* Struct)
{
	// Starting at 1 makes a null or memberless structure impose no alignment.
	INT Alignment = 1;
	if (!Struct) return Alignment;
	for (UProperty* P = Struct->PropertyLink; P; P = P->NextInLayout)
	{
		const INT A = appPropertyAlignment(P);
		if (A > Alignment) Alignment = A;
	}
	return Alignment;
}

namespace
{
FString& StrAt(void* Value) { return *static_cast<FString*>(Value); }
const FString& StrAt(const void* Value) { return *static_cast<const FString*>(Value); }
FArray& ArrayAt(void* Value) { return *static_cast<FArray*>(Value); }
const FArray& ArrayAt(const void* Value) { return *static_cast<const FArray*>(Value); }

// Shared layout for string, dynamic array and map, whose value inside the owner is a fixed-size
// header. The header goes at the next pointer-aligned offset after the owner's current size.
// Native members lose CPF_NeedCtorLink, which keeps them out of the decisions that test it.
void LayoutRecord(UProperty* P, INT Size)
{
	P->ValueSize = static_cast<_WORD>(Size);
	P->Offset = static_cast<_WORD>(appAlignProperty(appOwnerSize(P), alignof(void*)));
	if (P->PropFlags & CPF_Native) P->PropFlags &= ~CPF_NeedCtorLink;
	else P->PropFlags |= CPF_NeedCtorLink;
}

// Empties a dynamic array record, freeing what its elements own.
void EmptyArray(UProperty* Element, FArray& Array)
{
	// Elements must be freed while the array still has its storage, since their own pointers live
	// in it. Elements without CPF_NeedCtorLink own nothing, so the walk is skipped for them.
	const INT Size = Element ? Element->ValueSize : 0;
	if (Element && (Element->PropFlags & CPF_NeedCtorLink))
		for (INT i = 0; i < Array.Num(); ++i)
			Element->FreeValue(static_cast<BYTE*>(Array.GetData()) + i * Size);
	// The element size handed over is at least 1, even with no element property or a zero-sized
	// one.
	Array.Empty(Size > 0 ? Size : 1, 0, TEXT("FArray::Property"));
}
}

// --- string ---------------------------------------------------------------------

void UStrProperty::ComputeLayout(FArchive&, UProperty*) { LayoutRecord(this, sizeof(FString)); }

// The comparison ignores case, so "Foo" equals "FOO" and such a change does not count as a
// difference in a delta export. A null B stands for the default value, the empty string.
UBOOL UStrProperty::ValuesEqual(const void* A, const void* B)
{
	return appStricmp(*StrAt(A), B ? *StrAt(B) : TEXT("")) == 0;
}

void UStrProperty::SerializeValue(FArchive& Ar, void* Value, INT) { Ar << StrAt(Value); }

// Containers add PPF_Delimited for their elements. The quotes keep a comma or parenthesis inside
// the string from being read as the end of the list item.
void UStrProperty::ValueToText(FString& Out, const BYTE* Value, const BYTE*, DWORD PortFlags)
{
	if (PortFlags & PPF_Delimited) appAppendQuoted(Out, *StrAt(Value));
	else Out += *StrAt(Value);
}

const TCHAR* UStrProperty::ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags)
{
	if (PortFlags & PPF_Delimited)
	{
		// The buffer is released on success and failure alike. The assignment reads Token, so it
		// has to precede appFree; a failed read leaves the old value in place.
		TCHAR* Token = static_cast<TCHAR*>(appMalloc(PROPERTY_STRING_TOKEN_SIZE * sizeof(TCHAR), TEXT("StrImport")));
		const TCHAR* After = ReadToken(Text, Token, PROPERTY_STRING_TOKEN_SIZE, 1);
		if (After) StrAt(Value) = Token;
		appFree(Token);
		return After;
	}
	// Outside a list the whole remaining text is the value, including commas and quotes.
	StrAt(Value) = Text;
	return Text;
}

void UStrProperty::CopyElement(void* Dest, const void* Source, UObject*)
{
	if (Dest != Source) StrAt(Dest) = StrAt(Source);
}

// Strings are assigned one at a time, because a block copy of the headers would leave two strings
// owning the same buffer.
void UStrProperty::CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter)
{
	for (INT i = 0; i < ElementCount; ++i)
		CopyElement(static_cast<BYTE*>(Dest) + i * ValueSize, static_cast<const BYTE*>(Source) + i * ValueSize, InstanceOuter);
}

// Takes the address of the first value and empties ElementCount of them, so callers make one call
// per member and not one per element.
void UStrProperty::FreeValue(void* Value)
{
	for (INT i = 0; i < ElementCount; ++i) StrAt(static_cast<BYTE*>(Value) + i * ValueSize).Empty();
}

void UStrProperty::WriteNativeType(FOutputDevice& Out, UBOOL) { Out.Log(TEXT("FString")); }

// The pieces follow one another to form a declaration. A member Title with ElementCount 4 gives
// FStringNoInit Title[4], the "NoInit" attaching directly to the type name. As a parameter it
// gives const FString* Title, or const FString& Title when the count is 1; CPF_OutParm drops the
// const.
void UStrProperty::WriteNativeDeclaration(FOutputDevice& Out, UBOOL IsLocal, UBOOL IsParameter, UBOOL TypeArgument)
{
	if (IsParameter && !(PropFlags & CPF_OutParm)) Out.Log(TEXT("const "));
	WriteNativeType(Out, TypeArgument);
	TCHAR Suffix[32] = {0};
	if (ElementCount != 1) appSnprintf(Suffix, 32, TEXT("[%i]"), static_cast<INT>(ElementCount));
	if (IsLocal)
		Out.Logf(TEXT(" %s"), GetName());
	else if (IsParameter)
		Out.Logf(ElementCount > 1 ? TEXT("* %s") : TEXT("& %s"), GetName());
	else
		Out.Logf(TEXT("NoInit %s%s"), GetName(), Suffix);
}

// --- fixed array ----------------------------------------------------------------

void UFixedArrayProperty::Serialize(FArchive& Ar)
{
	UProperty::Serialize(Ar);
	appSerializeCheckedRef(Ar, ElementProperty);
	Ar << Count;
	// A loaded count outside 0 to 0xFFFF becomes 0, which makes the element loops below run zero
	// times.
	if (Ar.IsLoading() && (Count < 0 || Count > 0xFFFF)) Count = 0;
}

void UFixedArrayProperty::ComputeLayout(FArchive& Ar, UProperty*)
{
	// With no element type the array takes no space, yet still gets an aligned Offset so that
	// Offset is always set.
	if (!ElementProperty)
	{
		ValueSize = 0;
		Offset = static_cast<_WORD>(appAlignProperty(appOwnerSize(this), 4));
		return;
	}
	// The element is laid out first because the size, alignment and ownership flag of the array
	// all derive from it.
	Ar.Preload(ElementProperty);
	ElementProperty->ComputeLayout(Ar, nullptr);
	// A 12-byte element with Count 10 gives 120. A total beyond 16 bits is recorded as 0 and not
	// truncated: 80000 would otherwise turn into 14464.
	const INT Total = ElementProperty->ValueSize * Count;
	ValueSize = static_cast<_WORD>(Total > 0xFFFF ? 0 : Total);
	Offset = static_cast<_WORD>(appAlignProperty(appOwnerSize(this), appPropertyAlignment(ElementProperty)));
	// The array owns memory exactly when its elements do, unless it is native.
	if (!(PropFlags & CPF_Native) && (ElementProperty->PropFlags & CPF_NeedCtorLink)) PropFlags |= CPF_NeedCtorLink;
	else PropFlags &= ~CPF_NeedCtorLink;
}

void UFixedArrayProperty::ClearDeletedReferences(BYTE* Data)
{
	if (!ElementProperty) return;
	// The element's method adds its own Offset to the pointer it receives, so that Offset is
	// subtracted beforehand. With array Offset 32, element size 8 and element Offset 8, element 2
	// passes Data + 40, and adding 8 lands on the right address, Data + 48.
	for (INT i = 0; i < Count; ++i)
		ElementProperty->ClearDeletedReferences(Data + Offset + i * ElementProperty->ValueSize - ElementProperty->Offset);
}

UBOOL UFixedArrayProperty::ValuesEqual(const void* A, const void* B)
{
	if (!ElementProperty) return 1;
	const INT Size = ElementProperty->ValueSize;
	// A null B is handed down as null, letting each element compare itself with its own default.
	for (INT i = 0; i < Count; ++i)
		if (!ElementProperty->ValuesEqual(static_cast<const BYTE*>(A) + i * Size, B ? static_cast<const BYTE*>(B) + i * Size : nullptr))
			return 0;
	return 1;
}

void UFixedArrayProperty::SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes)
{
	if (!ElementProperty) return;
	// The byte budget is shared evenly: 64 bytes over 4 elements allows 16 each. It stays 0 when
	// there is no budget or no element, which also avoids dividing by zero.
	const INT Each = (Count > 0 && MaxReadBytes > 0) ? MaxReadBytes / Count : 0;
	for (INT i = 0; i < Count; ++i)
		ElementProperty->SerializeValue(Ar, static_cast<BYTE*>(Value) + i * ElementProperty->ValueSize, Each);
}

// Writes "(a,b,c)". Elements are given PPF_Delimited so that strings and names come out quoted and
// ImportText can find the separators.
void UFixedArrayProperty::ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags)
{
	Out += TCHAR('(');
	if (ElementProperty)
		for (INT i = 0; i < Count; ++i)
		{
			if (i) Out += TCHAR(',');
			const INT At = i * ElementProperty->ValueSize;
			ElementProperty->ValueToText(Out, Value + At, Delta ? Delta + At : nullptr, PortFlags | PPF_Delimited);
		}
	Out += TCHAR(')');
}

// Accepts exactly Count values in parentheses. For Count 3, "(1,2,3)" succeeds, while "(1,2)"
// fails at the ')' where a comma is required. The old value is already cleared by then, so a
// failure leaves the elements read so far and zeros after them.
const TCHAR* UFixedArrayProperty::ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags)
{
	if (!ElementProperty || *Text != '(') return nullptr;
	// Owned values are released before the block is cleared, so nothing leaks.
	if (ElementProperty->PropFlags & CPF_NeedCtorLink) FreeValue(Value);
	memset(Value, 0, ValueSize);
	++Text;
	for (INT i = 0; i < Count; ++i)
	{
		Text = ElementProperty->ImportText(Text, Value + i * ElementProperty->ValueSize, PortFlags | PPF_Delimited);
		if (!Text) return nullptr;
		if (i + 1 < Count)
		{
			if (*Text != ',') return nullptr;
		}
		else if (*Text != ')')
		{
			return nullptr;
		}
		++Text;
	}
	// The loop consumes the closing parenthesis together with the last element; an array of no
	// elements never enters it and must match "()" here.
	if (Count == 0)
	{
		if (*Text != ')') return nullptr;
		++Text;
	}
	return Text;
}

// Calls the element's CopyAllElements because for a dynamic array that is the method which gives
// the copy its own storage. The null outer makes object elements copy as shared references and not
// as new instances.
void UFixedArrayProperty::CopyElement(void* Dest, const void* Source, UObject*)
{
	if (!ElementProperty) return;
	for (INT i = 0; i < Count; ++i)
		ElementProperty->CopyAllElements(static_cast<BYTE*>(Dest) + i * ElementProperty->ValueSize,
			static_cast<const BYTE*>(Source) + i * ElementProperty->ValueSize, nullptr);
}

void UFixedArrayProperty::CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter)
{
	for (INT i = 0; i < ElementCount; ++i)
		CopyElement(static_cast<BYTE*>(Dest) + i * ValueSize, static_cast<const BYTE*>(Source) + i * ValueSize, InstanceOuter);
}

void UFixedArrayProperty::FreeValue(void* Value)
{
	if (!ElementProperty) return;
	for (INT i = 0; i < Count; ++i) ElementProperty->FreeValue(static_cast<BYTE*>(Value) + i * ElementProperty->ValueSize);
}

void UFixedArrayProperty::WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument)
{
	if (ElementProperty) ElementProperty->WriteNativeType(Out, TypeArgument);
	Out.Logf(TEXT("[%i]"), Count);
}

// --- dynamic array --------------------------------------------------------------

void UArrayProperty::Serialize(FArchive& Ar)
{
	UProperty::Serialize(Ar);
	appSerializeCheckedRef(Ar, ElementProperty);
}

// A child that is not a property casts to null, which the other methods treat as an array without
// an element type. A later child replaces an earlier one.
void UArrayProperty::AddChildField(UField* Child)
{
	ElementProperty = Cast<UProperty>(Child);
}

void UArrayProperty::ComputeLayout(FArchive& Ar, UProperty*)
{
	if (ElementProperty)
	{
		Ar.Preload(ElementProperty);
		ElementProperty->ComputeLayout(Ar, nullptr);
		// Elements lie from the start of the array's own storage and not inside an owner. With
		// Offset 0, ClearDeletedReferences can pass plain element addresses, without the
		// subtraction the fixed array needs.
		ElementProperty->Offset = 0;
	}
	LayoutRecord(this, sizeof(FArray));
}

void UArrayProperty::ClearDeletedReferences(BYTE* Data)
{
	if (!ElementProperty) return;
	for (INT e = 0; e < ElementCount; ++e)
	{
		FArray& Array = ArrayAt(Data + Offset + e * ValueSize);
		for (INT i = 0; i < Array.Num(); ++i)
			ElementProperty->ClearDeletedReferences(static_cast<BYTE*>(Array.GetData()) + i * ElementProperty->ValueSize);
	}
}

UBOOL UArrayProperty::ValuesEqual(const void* A, const void* B)
{
	const FArray& AA = ArrayAt(A);
	// A null B counts as an empty array. Differing counts return before B's elements are touched,
	// and two empty arrays never enter the loop, so the null is not dereferenced there.
	const INT BNum = B ? ArrayAt(B).Num() : 0;
	if (AA.Num() != BNum) return 0;
	if (!ElementProperty) return 1;
	const INT Size = ElementProperty->ValueSize;
	for (INT i = 0; i < AA.Num(); ++i)
		if (!ElementProperty->ValuesEqual(static_cast<const BYTE*>(AA.GetData()) + i * Size,
				static_cast<const BYTE*>(ArrayAt(B).GetData()) + i * Size))
			return 0;
	return 1;
}

// The stream holds a compact count followed by the elements. Loading replaces the former contents;
// other archives visit the elements already present.
void UArrayProperty::SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes)
{
	if (!ElementProperty) return;
	FArray& Array = ArrayAt(Value);
	const INT Size = ElementProperty->ValueSize;
	INT Num = Array.Num();
	// Num enters as the current count for writing and is overwritten when loading.
	appSerializeCompactIndex(Ar, Num);
	if (Ar.IsLoading())
	{
		// Every element takes at least one byte of the stream, so a count beyond
		// what remains is malformed and must not allocate.
		const INT Remaining = Ar.TotalSize() >= 0 && Ar.Tell() >= 0 ? Ar.TotalSize() - Ar.Tell() : MAXINT;
		if (Num < 0 || (Remaining != MAXINT && Num > Remaining) || Size <= 0)
		{
			// A rejected count leaves the array empty. A count of 0 can also arrive here when the
			// element has no size, and that is not an error.
			EmptyArray(ElementProperty, Array);
			if (Num != 0) Ar.SetError();
			return;
		}
		// The old elements are freed before new ones are added. The new slots start zeroed because
		// element serializers work on an existing value, and a string or nested array would
		// otherwise treat stray bytes as its header.
		EmptyArray(ElementProperty, Array);
		if (Num) Array.AddZeroed(Size, Num, TEXT("FArray::Property"));
	}
	// Integer division rounds down: 100 bytes over 8 elements allows 12 each.
	const INT Each = Num > 0 && MaxReadBytes > 0 ? MaxReadBytes / Num : 0;
	// Read ends one past the last element attempted. If a count of 10 hits an error in element 3,
	// Read is 4: elements 0 to 3 stay and the remaining 6 are removed.
	INT Read = 0;
	for (; Read < Num && !Ar.IsError(); ++Read)
		ElementProperty->SerializeValue(Ar, static_cast<BYTE*>(Array.GetData()) + Read * Size, Each);
	// A count past what was stored drops the elements the stream never reached:
	// they hold nothing, while the one it ended in may own what it read.
	if (Ar.IsLoading() && Ar.IsError() && Read < Num) Array.Remove(Read, Num - Read, Size);
}

void UArrayProperty::ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags)
{
	const FArray& Array = ArrayAt(Value);
	const FArray* DeltaArray = Delta ? &ArrayAt(Delta) : nullptr;
	Out += TCHAR('(');
	if (ElementProperty)
		for (INT i = 0; i < Array.Num(); ++i)
		{
			if (i) Out += TCHAR(',');
			const INT At = i * ElementProperty->ValueSize;
			// Elements past the end of the delta array have no counterpart and get null. The delta
			// matters to structure elements, which leave out members equal to it.
			const BYTE* DeltaElement = (DeltaArray && i < DeltaArray->Num()) ? static_cast<const BYTE*>(DeltaArray->GetData()) + At : nullptr;
			ElementProperty->ValueToText(Out, static_cast<const BYTE*>(Array.GetData()) + At, DeltaElement, PortFlags | PPF_Delimited);
		}
	Out += TCHAR(')');
}

const TCHAR* UArrayProperty::ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags)
{
	if (!ElementProperty || *Text != '(') return nullptr;
	FArray& Array = ArrayAt(Value);
	const INT Size = ElementProperty->ValueSize;
	// The old contents go before parsing starts, so a failure later leaves just the elements
	// appended up to that point.
	EmptyArray(ElementProperty, Array);
	++Text;
	if (*Text == ')') return Text + 1;
	for (;;)
	{
		// A zeroed slot is appended first and the element parsed straight into it. GetData is
		// called anew for each element because growing the array can move its storage.
		const INT Index = Array.AddZeroed(Size, 1, TEXT("FArray::Property"));
		Text = ElementProperty->ImportText(Text, static_cast<BYTE*>(Array.GetData()) + Index * Size, PortFlags | PPF_Delimited);
		if (!Text) return nullptr;
		if (*Text == ',')
		{
			// A trailing comma is accepted: "(1,2,)" yields two elements.
			++Text;
			if (*Text == ')') return Text + 1;
			continue;
		}
		if (*Text == ')') return Text + 1;
		return nullptr;
	}
}

void UArrayProperty::CopyElement(void* Dest, const void* Source, UObject*)
{
	memcpy(Dest, Source, sizeof(FArray));
}

void UArrayProperty::CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter)
{
	if (!ElementProperty) return;
	const INT Size = ElementProperty->ValueSize;
	for (INT e = 0; e < ElementCount; ++e)
	{
		FArray& D = ArrayAt(static_cast<BYTE*>(Dest) + e * ValueSize);
		const FArray& S = ArrayAt(static_cast<const BYTE*>(Source) + e * ValueSize);
		// This test has to come before EmptyArray, which would destroy the source when both are
		// the same array.
		if (&D == &S) continue;
		EmptyArray(ElementProperty, D);
		if (!S.Num() || Size <= 0) continue;
		D.Empty(Size, S.Num(), TEXT("FArray::Property"));
		// Elements that own nothing are copied as one block. The others are copied singly into
		// zeroed slots, because their copy assigns over or empties what the destination holds, and
		// uninitialised bytes would be taken for live pointers.
		if (!(ElementProperty->PropFlags & CPF_NeedCtorLink))
		{
			D.Add(S.Num(), Size, TEXT("FArray::Property"));
			memcpy(D.GetData(), S.GetData(), static_cast<SIZE_T>(S.Num()) * Size);
		}
		else
		{
			D.AddZeroed(Size, S.Num(), TEXT("FArray::Property"));
			for (INT i = 0; i < S.Num(); ++i)
				ElementProperty->CopyAllElements(static_cast<BYTE*>(D.GetData()) + i * Size,
					static_cast<const BYTE*>(S.GetData()) + i * Size, InstanceOuter);
		}
	}
}

// Covers ElementCount separate arrays, each with its own storage.
void UArrayProperty::FreeValue(void* Value)
{
	for (INT e = 0; e < ElementCount; ++e) EmptyArray(ElementProperty, ArrayAt(static_cast<BYTE*>(Value) + e * ValueSize));
}

// An array of int gives TArray<INT> as a type argument and TArrayNoInit<INT> otherwise. The
// element is always written with 0, so an array nested directly inside takes the TArrayNoInit
// form.
void UArrayProperty::WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument)
{
	Out.Log(TypeArgument ? TEXT("TArray<") : TEXT("TArrayNoInit<"));
	if (ElementProperty) ElementProperty->WriteNativeType(Out, 0);
	Out.Log(TEXT(">"));
}

// --- map ------------------------------------------------------------------------

void UMapProperty::Serialize(FArchive& Ar)
{
	UProperty::Serialize(Ar);
	appSerializeCheckedRef(Ar, KeyProperty);
	appSerializeCheckedRef(Ar, ValueProperty);
}

void UMapProperty::ComputeLayout(FArchive& Ar, UProperty*)
{
	// Key and value are laid out for their own ValueSize and flags; neither changes the size of
	// the map's record.
	for (UProperty* P : {KeyProperty, ValueProperty})
		if (P)
		{
			Ar.Preload(P);
			P->ComputeLayout(Ar, nullptr);
		}
	// One instantiation supplies the size for every map, so the layout relies on the TMap header
	// being equally large whatever the key and value types are.
	LayoutRecord(this, sizeof(TMap<FString, FString>));
}

void UMapProperty::ValueToText(FString&, const BYTE*, const BYTE*, DWORD) {}
const TCHAR* UMapProperty::ImportText(const TCHAR* Text, BYTE*, DWORD) { return Text; }
void UMapProperty::CopyElement(void*, const void*, UObject*) {}
void UMapProperty::CopyAllElements(void*, const void*, UObject*) {}

// Unlike the dynamic array, TypeArgument is passed on unchanged. A map from name to int gives
// TMap<FName,INT>.
void UMapProperty::WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument)
{
	Out.Log(TEXT("TMap<"));
	if (KeyProperty) KeyProperty->WriteNativeType(Out, TypeArgument);
	Out.Log(TEXT(","));
	if (ValueProperty) ValueProperty->WriteNativeType(Out, TypeArgument);
	Out.Log(TEXT(">"));
}

// --- structure ------------------------------------------------------------------

void UStructProperty::Serialize(FArchive& Ar)
{
	UProperty::Serialize(Ar);
	appSerializeCheckedRef(Ar, Struct);
}

void UStructProperty::ComputeLayout(FArchive& Ar, UProperty*)
{
	// Struct is loaded first because its PropertiesSize and ConstructorLink are read straight
	// afterwards.
	if (Struct) Ar.Preload(Struct);
	ValueSize = static_cast<_WORD>(Struct ? Struct->PropertiesSize : 0);
	Offset = static_cast<_WORD>(appAlignProperty(appOwnerSize(this), appPropertyAlignment(this)));
	// A non-empty ConstructorLink means some member needs freeing, so the structure as a whole
	// does; FreeValue walks that same list.
	if (Struct && Struct->ConstructorLink && !(PropFlags & CPF_Native)) PropFlags |= CPF_NeedCtorLink;
	else PropFlags &= ~CPF_NeedCtorLink;
}

void UStructProperty::ClearDeletedReferences(BYTE* Data)
{
	if (!Struct) return;
	for (INT i = 0; i < ElementCount; ++i) Struct->ClearDeletedReferences(Data + Offset + i * ValueSize);
}

// Comparing member by member keeps padding bytes out of the result and applies each kind's own
// rule, such as ignoring case in strings. A null B compares each member with its default.
UBOOL UStructProperty::ValuesEqual(const void* A, const void* B)
{
	if (!Struct) return 1;
	for (UProperty* P = Struct->PropertyLink; P; P = P->NextInLayout)
		for (INT i = 0; i < P->ElementCount; ++i)
		{
			const INT At = P->Offset + i * P->ValueSize;
			if (!P->ValuesEqual(static_cast<const BYTE*>(A) + At, B ? static_cast<const BYTE*>(B) + At : nullptr)) return 0;
		}
	return 1;
}

void UStructProperty::SerializeValue(FArchive& Ar, void* Value, INT)
{
	if (!Struct) return;
	const FName Name = Struct->GetFName();
	// These three are stored as bare binary members, without tags. Other structures are tagged
	// when loading or saving, while an archive doing neither takes the binary path for all of
	// them.
	const UBOOL Plain = Name == FName(NAME_Vector) || Name == FName(NAME_Rotator) || Name == FName(NAME_Color);
	if ((Ar.IsLoading() || Ar.IsSaving()) && !Plain)
	{
		Struct->SerializeTaggedProperties(Ar, static_cast<BYTE*>(Value), nullptr);
		return;
	}
	Ar.Preload(Struct);
	Struct->SerializeBinary(Ar, static_cast<BYTE*>(Value));
}

// Writes just the members that differ from Delta, or from their defaults when there is none. Float
// members X=1, Y=0, Z=2 without a delta give "(X=1.000000,Z=2.000000)". The text gathers in Items
// first, so that nothing, not even parentheses, is written when no member differs.
void UStructProperty::ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags)
{
	if (!Struct) return;
	FString Items;
	UBOOL Any = 0;
	for (UProperty* P = Struct->PropertyLink; P; P = P->NextInLayout)
	{
		if (!P->IsPersistent()) continue;
		for (INT i = 0; i < P->ElementCount; ++i)
		{
			const INT At = P->Offset + i * P->ValueSize;
			// Each element of a static array is tested separately, so a single changed element is
			// exported alone, as in "Slots[2]=".
			if (P->ValuesEqual(Value + At, Delta ? Delta + At : nullptr)) continue;
			if (Any) Items += TCHAR(',');
			TCHAR Key[256];
			if (P->ElementCount == 1) appSnprintf(Key, 256, TEXT("%s="), P->GetName());
			else appSnprintf(Key, 256, TEXT("%s[%i]="), P->GetName(), i);
			Items += Key;
			// The caller's flags are not passed on: without PPF_Localized, bool members are
			// written as plain True or False.
			P->ValueToText(Items, Value + At, Delta ? Delta + At : nullptr, PPF_Delimited);
			Any = 1;
		}
	}
	// Inside a list (an array element) an empty text would be read as a missing
	// value: an unchanged structure there is written as "()".
	if (!Any && !(PortFlags & PPF_Delimited)) return;
	Out += TCHAR('(');
	Out += Items;
	Out += TCHAR(')');
}

namespace
{
// Skips the value of a member nobody took: to a line end, or to "," or ")"
// outside nested parentheses. None when the parentheses do not balance.
const TCHAR* SkipMemberValue(const TCHAR* Text)
{
	// Depth counts open parentheses. In "(a,b),Next=1" the first comma lies at depth 1 and is
	// passed over; scanning stops at the comma after ')'. The delimiter itself is left for the
	// caller.
	INT Depth = 0;
	for (;; ++Text)
	{
		const TCHAR C = *Text;
		// A line end stops the scan even inside open parentheses; only the end of the text there
		// is an error.
		if (C == '\r' || C == '\n') return Text;
		if (C == 0)
		{
			if (Depth > 0)
			{
				GWarn->Logf(NAME_Error, TEXT("ImportText: Incomplete parenthesised struct in: "));
				return nullptr;
			}
			return Text;
		}
		if (C == '(') ++Depth;
		else if (C == ')')
		{
			if (Depth == 0) return Text;
			--Depth;
		}
		else if (C == ',' && Depth == 0)
		{
			return Text;
		}
	}
}
}

// Reads "(Name=value,Name[2]=value)" with members in any order. Members not mentioned keep their
// present values, which matches an export that omits unchanged ones: "(Y=5)" alters Y alone.
// Unknown members are logged and skipped, while malformed text returns null with the members
// already read left in place.
const TCHAR* UStructProperty::ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags)
{
	if (!Struct) return nullptr;
	const TCHAR* Whole = Text;
	if (*Text != '(')
	{
		GWarn->Logf(NAME_Warning, TEXT("ImportText: Struct missing '(' in: %s"), Whole);
		return nullptr;
	}
	++Text;
	for (;;)
	{
		// Reached at the start and after each comma, so both "()" and a trailing comma are
		// accepted.
		if (*Text == ')') return Text + 1;
		TCHAR Member[100];
		// At most 99 characters are kept, leaving room for the terminator. A longer name stops
		// short of its '=' and is reported as a missing key.
		INT Len = 0;
		while (*Text && *Text != '=' && *Text != '[' && Len < 99) Member[Len++] = *Text++;
		Member[Len] = 0;
		INT Index = 0;
		if (*Text == '[')
		{
			++Text;
			if (!appIsDigit(*Text))
			{
				GWarn->Logf(NAME_Error, TEXT("ImportText: Illegal array element in: %s"), Whole);
				return nullptr;
			}
			Index = 0;
			while (appIsDigit(*Text))
			{
				// Growth stops once Index reaches 0x10000, so a long run of digits cannot
				// overflow; the largest possible result is 655359. All digits are still consumed,
				// to reach the ']'.
				if (Index < 0x10000) Index = Index * 10 + (*Text - '0');
				++Text;
			}
			if (*Text != ']')
			{
				GWarn->Logf(NAME_Error, TEXT("ImportText: Illegal array element in: %s"), Whole);
				return nullptr;
			}
			++Text;
		}
		if (*Text != '=')
		{
			GWarn->Logf(NAME_Error, TEXT("ImportText: Missing key name in: %s"), Whole);
			return nullptr;
		}
		++Text;
		// The lookup does not create a name. Text that matches no existing name gives None, and
		// the member search is skipped.
		const FName MemberName(Member, NameFindOnly);
		const TCHAR* After = nullptr;
		if (MemberName != FName(NAME_None))
			for (UProperty* P = Struct->PropertyLink; P; P = P->NextInLayout)
			{
				// An index past ElementCount is treated like an unknown member: Slots[9] on a
				// member of 4 is logged and its value skipped. The walk goes on after a match, so
				// members sharing a name each read the same text.
				if (P->GetFName() != MemberName || !P->IsPersistent() || P->ElementCount <= Index || P->ValueSize == 0) continue;
				const TCHAR* End = P->ImportText(Text, Value + P->Offset + Index * P->ValueSize, PortFlags | PPF_Delimited);
				if (!End) return nullptr;
				After = End;
			}
		if (!After)
		{
			GWarn->Logf(NAME_Error, TEXT("Unknown member %s in %s"), Member, Struct->GetName());
			After = SkipMemberValue(Text);
			if (!After) return nullptr;
		}
		Text = After;
		if (*Text == ',')
		{
			++Text;
			continue;
		}
		if (*Text == ')') return Text + 1;
		GWarn->Logf(NAME_Error, TEXT("ImportText: Bad termination in: %s"), Whole);
		return nullptr;
	}
}

// Copying through the members gives strings and dynamic arrays their own storage, which a block
// copy would not. The null outer keeps object members as shared references.
void UStructProperty::CopyElement(void* Dest, const void* Source, UObject*)
{
	if (!Struct || Dest == Source) return;
	for (UProperty* P = Struct->PropertyLink; P; P = P->NextInLayout)
		P->CopyAllElements(static_cast<BYTE*>(Dest) + P->Offset, static_cast<const BYTE*>(Source) + P->Offset, nullptr);
}

void UStructProperty::CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter)
{
	for (INT i = 0; i < ElementCount; ++i)
		CopyElement(static_cast<BYTE*>(Dest) + i * ValueSize, static_cast<const BYTE*>(Source) + i * ValueSize, InstanceOuter);
}

// Visits just the members on ConstructorLink, chained by NextToConstruct, for each of the
// ElementCount structures.
void UStructProperty::FreeValue(void* Value)
{
	if (!Struct) return;
	for (INT i = 0; i < ElementCount; ++i)
		for (UProperty* P = Struct->ConstructorLink; P; P = P->NextToConstruct)
			P->FreeValue(static_cast<BYTE*>(Value) + i * ValueSize + P->Offset);
}

void UStructProperty::WriteNativeType(FOutputDevice& Out, UBOOL)
{
	// The initial text is what gets written when no Struct is set.
	TCHAR Name[256] = TEXT("FStruct");
	if (Struct) Struct->GetNativeName(Name, 256);
	Out.Log(Name);
}
