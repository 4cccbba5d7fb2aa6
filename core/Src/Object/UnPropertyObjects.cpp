// The reference kinds: object and class properties, with instanced copies and
// the clean-up of references to objects that are going away.
#include "core/Object/UnPropertyKinds.h"
#include "Object/PropertyInternal.h"
#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"
#include "core/Object/UnObjectTable.h"

#include <cstring>

// Implements object and class references: their layout, comparison, serialization, text form and
// copying. A value is a single pointer, read and written through LoadRef and StoreRef. Both text
// importers resolve names through ResolveObjectText and then apply their own type check before
// storing. Copying normally shares the referenced object, but an instanced property given an outer
// constructs a new object for each reference.
IMPLEMENT_CLASS(UObjectProperty)
IMPLEMENT_CLASS(UClassProperty)

UObjectProperty::~UObjectProperty() { DestroyOnce(); }
UClassProperty::~UClassProperty() { DestroyOnce(); }

// Optional hook, null until something sets it. ResolveObjectText calls it when a Class'Path'
// reference is not found among the objects in memory.
UObject* (*GImportLoadObject)(UClass* ObjectClass, const TCHAR* Path, DWORD LoadFlags) = nullptr;

namespace
{
// Copying the pointer's bytes makes no demand on the alignment or declared type of the memory
// behind Value.
UObject* LoadRef(const void* Value)
{
	UObject* Obj;
	memcpy(&Obj, Value, sizeof(Obj));
	return Obj;
}

void StoreRef(void* Value, UObject* Obj) { memcpy(Value, &Obj, sizeof(Obj)); }

// The object a value text names, or none; Rest is the text after the first token.
UObject* ResolveObjectText(UClass* ObjectClass, const TCHAR*& Text, UBOOL& IsNone)
{
	// Three outcomes: an object, None (null with IsNone set), or failure (null with IsNone clear).
	// Text advances in the first two cases and stays put on failure.
	IsNone = 0;
	TCHAR First[PROPERTY_TOKEN_SIZE];
	const TCHAR* After = ReadToken(Text, First, PROPERTY_TOKEN_SIZE, 1);
	if (!After || !First[0]) return nullptr;
	if (appStricmp(First, TEXT("None")) == 0)
	{
		IsNone = 1;
		Text = After;
		return nullptr;
	}
	const TCHAR* Rest = After;
	UObject* Result = nullptr;
	const TCHAR* P = appSkipBlanks(After);
	// For Texture'Pkg.Wall', First holds the class name and Path the quoted part; a missing
	// closing quote fails. The search uses the class named in the text and not ObjectClass, so the
	// caller has to check the type.
	if (*P == '\'')
	{
		TCHAR Path[PROPERTY_TOKEN_SIZE];
		const TCHAR* PathEnd = ReadToken(P + 1, Path, PROPERTY_TOKEN_SIZE, 1);
		if (!PathEnd || *PathEnd != '\'') return nullptr;
		After = PathEnd + 1;
		UClass* NamedClass = FindObject<UClass>(ANY_PACKAGE, First);
		if (NamedClass)
		{
			Result = UObject::FindObject(NamedClass, ANY_PACKAGE, Path);
			if (!Result && GImportLoadObject) Result = GImportLoadObject(NamedClass, Path, 2);
		}
	}
	else
	{
		// A bare name is looked up in memory among objects of ObjectClass, without trying the load
		// hook.
		Result = ObjectClass ? UObject::FindObject(ObjectClass, ANY_PACKAGE, First) : nullptr;
	}
	if (!Result)
	{
		if (appCommandLineHolds(TEXT("WARNRESOLVE")) && GWarn)
		{
			TCHAR Shown[1025];
			appStrncpy(Shown, Rest, 1025);
			GWarn->Logf(NAME_Warning, TEXT("ImportText: Could not resolve UObject %s"), Shown);
		}
		return nullptr;
	}
	Text = After;
	return Result;
}
}

// --- object ---------------------------------------------------------------------

void UObjectProperty::Serialize(FArchive& Ar)
{
	UProperty::Serialize(Ar);
	appSerializeCheckedRef(Ar, ObjectClass);
}

void UObjectProperty::ComputeLayout(FArchive&, UProperty*)
{
	ValueSize = sizeof(UObject*);
	Offset = static_cast<_WORD>(appAlignProperty(appOwnerSize(this), alignof(UObject*)));
	// Comparing with the whole mask requires every bit of CPF_InstancedReference to be set. Just
	// these references need more than a pointer copy, so they alone get the flag.
	if ((PropFlags & CPF_InstancedReference) == CPF_InstancedReference) PropFlags |= CPF_NeedCtorLink;
	else PropFlags &= ~CPF_NeedCtorLink;
}

void UObjectProperty::ClearDeletedReferences(BYTE* Data)
{
	for (INT i = 0; i < ElementCount; ++i)
	{
		BYTE* Value = Data + Offset + i * ValueSize;
		UObject* Obj = LoadRef(Value);
		if (Obj && Obj->IsPendingDelete())
		{
			Obj->NoteModified();
			StoreRef(Value, nullptr);
		}
	}
}

UBOOL UObjectProperty::ValuesEqual(const void* A, const void* B)
{
	// Identity is compared, not content: two distinct objects with equal properties differ. A null
	// B stands for no object.
	return LoadRef(A) == (B ? LoadRef(B) : nullptr);
}

void UObjectProperty::SerializeValue(FArchive& Ar, void* Value, INT)
{
	UObject*& Ref = *static_cast<UObject**>(Value);
	Ar << Ref;
	// An object of the field's own class needs no walk up its class chain.
	if (Ref && Ar.IsLoading() && ObjectClass && Ref->GetClass() != ObjectClass) appDropMistypedReference(Ref, ObjectClass);
}

// Writes Class'Path', the form ResolveObjectText reads back, or None for a null reference.
void UObjectProperty::ValueToText(FString& Out, const BYTE* Value, const BYTE*, DWORD)
{
	UObject* Obj = LoadRef(Value);
	if (!Obj)
	{
		Out += TEXT("None");
		return;
	}
	Out += Obj->GetClass()->GetName();
	Out += TCHAR('\'');
	TCHAR Path[1024];
	Out += Obj->GetPath(nullptr, Path, 1024);
	Out += TCHAR('\'');
}

const TCHAR* UObjectProperty::ImportText(const TCHAR* Text, BYTE* Value, DWORD)
{
	UBOOL IsNone;
	UObject* Obj = ResolveObjectText(ObjectClass, Text, IsNone);
	if (IsNone)
	{
		StoreRef(Value, nullptr);
		return Text;
	}
	// A reference of the wrong class would break every typed use of the value.
	if (!Obj || (ObjectClass && !Obj->IsA(ObjectClass))) return nullptr;
	StoreRef(Value, Obj);
	return Text;
}

void UObjectProperty::CopyElement(void* Dest, const void* Source, UObject*) { StoreRef(Dest, LoadRef(Source)); }

void UObjectProperty::CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter)
{
	// Without an outer to hold new objects, even instanced references are copied as plain
	// pointers.
	if (!(PropFlags & CPF_NeedCtorLink) || !InstanceOuter)
	{
		memmove(Dest, Source, static_cast<SIZE_T>(ElementCount) * ValueSize);
		return;
	}
	for (INT i = 0; i < ElementCount; ++i)
	{
		UObject* Src = LoadRef(static_cast<const BYTE*>(Source) + i * ValueSize);
		// Stays null when the source is null or construction fails, and is stored either way, so
		// the destination never keeps its old reference.
		UObject* Copy = nullptr;
		if (Src)
		{
			UClass* Class = Src->GetClass();
			// The copy takes the source's exact class, not ObjectClass, so that a derived object
			// keeps its own properties. Those are then filled in from the source object.
			Copy = UObject::ConstructObject(Class, InstanceOuter, FName(NAME_None), 0, nullptr, GError);
			if (Copy)
				InitialiseFromDefaults(reinterpret_cast<BYTE*>(Copy), Class->PropertiesSize, Class,
					reinterpret_cast<const BYTE*>(Src), Class->PropertiesSize, Copy, 1);
		}
		StoreRef(static_cast<BYTE*>(Dest) + i * ValueSize, Copy);
	}
}

void UObjectProperty::WriteNativeType(FOutputDevice& Out, UBOOL)
{
	// The initial text serves when no ObjectClass is set, giving "class UObject*".
	TCHAR Name[256] = TEXT("UObject");
	if (ObjectClass) ObjectClass->GetNativeName(Name, 256);
	Out.Logf(TEXT("class %s*"), Name);
}

// --- class ----------------------------------------------------------------------

void UClassProperty::Serialize(FArchive& Ar)
{
	UObjectProperty::Serialize(Ar);
	appSerializeCheckedRef(Ar, MetaClass);
}

const TCHAR* UClassProperty::ImportText(const TCHAR* Text, BYTE* Value, DWORD)
{
	UBOOL IsNone;
	// The lookup class is UClass itself, so a bare name is searched among classes; MetaClass then
	// limits which of them may be stored.
	UObject* Obj = ResolveObjectText(UClass::StaticClass(), Text, IsNone);
	if (IsNone)
	{
		StoreRef(Value, nullptr);
		return Text;
	}
	if (!Obj) return nullptr;
	UClass* AsClass = Cast<UClass>(Obj);
	// An unsuitable class is stored as none; the import itself still succeeds.
	if (!AsClass || (MetaClass && !AsClass->IsChildOf(MetaClass))) AsClass = nullptr;
	StoreRef(Value, AsClass);
	return Text;
}
