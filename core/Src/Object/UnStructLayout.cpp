// Layout of structures (offsets and the property chains), the function hash of
// states, native binding of functions and classes, and native names.
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "Object/PropertyInternal.h"
#include "Object/ScriptHandleTable.h"
#include "core/Base/Archive.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"

#include <unordered_map>
#include <vector>

IMPLEMENT_CLASS(UFunction)
IMPLEMENT_CLASS(UConst)

void* (*GFindNativeSymbol)(const TCHAR* Symbol) = nullptr;
FNativeHandler GRunScriptBody = nullptr;

UFunction::UFunction(EInternal X) : UStruct(X) {}
UFunction::~UFunction() { DestroyOnce(); }

void UFunction::CountParms()
{
	ParmCount = 0;
	ParmsSize = 0;
	ReturnValueOffset = 0xFFFF;
	for (UField* Field = Children; Field; Field = Field->Next)
	{
		UProperty* P = Cast<UProperty>(Field);
		if (!P || !(P->PropFlags & CPF_Parm)) break;
		++ParmCount;
		ParmsSize = static_cast<_WORD>(P->Offset + P->GetSize());
		if (P->PropFlags & CPF_ReturnParm) ReturnValueOffset = P->Offset;
	}
}
UConst::~UConst() { DestroyOnce(); }

INT appStructAlignment(UStruct* Struct);

namespace
{
UBOOL IsOwnedBy(UField* Field, UStruct* Owner) { return Field->GetOuter() == Owner; }

UBOOL HoldsReferences(UProperty* P)
{
	if (Cast<UObjectProperty>(P) || Cast<UStructProperty>(P) || Cast<UArrayProperty>(P)) return 1;
	// A fixed array of references holds references too; leaving it off the
	// chain would keep pointers to destroyed objects alive.
	if (UFixedArrayProperty* A = Cast<UFixedArrayProperty>(P)) return A->ElementProperty && HoldsReferences(A->ElementProperty);
	return 0;
}
}

DWORD GPropertyLayouts = 1;

void UStruct::LayoutProperties(FArchive& Ar, UBOOL ComputeOffsets)
{
	++GPropertyLayouts;
	UStruct* Parent = GetParentStruct();
	INT Alignment = 4;
	if (ComputeOffsets)
	{
		PropertiesSize = 0;
		if (Parent)
		{
			Ar.Preload(Parent);
			PropertiesSize = appAlignProperty(Parent->GetInstanceSize(), 4);
			const INT ParentAlignment = appStructAlignment(Parent);
			if (ParentAlignment > Alignment) Alignment = ParentAlignment;
		}
	}
	UProperty* Previous = nullptr;
	for (UField* Field = Children; Field && IsOwnedBy(Field, this); Field = Field->Next)
	{
		Ar.Preload(Field);
		UProperty* P = Cast<UProperty>(Field);
		if (!P) continue;
		const _WORD NativeOffset = P->Offset;
		P->ComputeLayout(Ar, Previous);
		if (!ComputeOffsets)
		{
			// A native bool shares bits only with the bool before it in the same native word; in a word
			// of its own it is bit 0, or it would read and write its neighbour's bit.
			if (UBoolProperty* Bool = Cast<UBoolProperty>(P))
				if (!Cast<UBoolProperty>(Previous) || Previous->Offset != NativeOffset) Bool->Mask = 1;
			P->Offset = NativeOffset;
		}
		const INT End = static_cast<INT>(P->Offset) + P->GetSize();
		if (End > 0x10000)
		{
			// Offsets are 16 bits wide; a block that outgrows them cannot be described.
			if (!ComputeOffsets)
				appErrorf(TEXT("%s: property %s lies beyond the 16-bit offset range"), GetName(), P->GetName());
			Ar.SetError();
			break;
		}
		if (ComputeOffsets)
		{
			PropertiesSize = End;
			const INT A = appPropertyAlignment(P);
			if (A > Alignment) Alignment = A;
		}
		Previous = P;
	}
	if (ComputeOffsets) PropertiesSize = appAlignProperty(PropertiesSize, Alignment);

	// Own properties first, then the parent's chains (already built by its own layout).
	UProperty** LayoutTail = &PropertyLink;
	UProperty** ConstructTail = &ConstructorLink;
	UProperty** ReferenceTail = &ReferenceLink;
	for (UField* Field = Children; Field && IsOwnedBy(Field, this); Field = Field->Next)
	{
		UProperty* P = Cast<UProperty>(Field);
		if (!P) continue;
		*LayoutTail = P;
		LayoutTail = &P->NextInLayout;
		if (P->PropFlags & CPF_NeedCtorLink)
		{
			*ConstructTail = P;
			ConstructTail = &P->NextToConstruct;
		}
		if (HoldsReferences(P))
		{
			*ReferenceTail = P;
			ReferenceTail = &P->NextReference;
		}
	}
	*LayoutTail = Parent ? Parent->PropertyLink : nullptr;
	*ConstructTail = Parent ? Parent->ConstructorLink : nullptr;
	*ReferenceTail = Parent ? Parent->ReferenceLink : nullptr;
	++GPropertyLayouts;
}

void UState::LayoutProperties(FArchive& Ar, UBOOL ComputeOffsets)
{
	UStruct::LayoutProperties(Ar, ComputeOffsets);
	UState* SuperState = Cast<UState>(SuperField);
	for (INT i = 0; i < FIELD_HASH_BUCKETS; ++i) FuncHash[i] = SuperState ? SuperState->FuncHash[i] : nullptr;
	for (UField* Field = Children; Field && IsOwnedBy(Field, this); Field = Field->Next)
		if (Cast<UFunction>(Field) || Cast<UState>(Field))
		{
			const INT Bucket = Field->GetFName().GetIndex() & (FIELD_HASH_BUCKETS - 1);
			Field->HashNext = FuncHash[Bucket];
			FuncHash[Bucket] = Field;
		}
}

void UStruct::ClearDeletedReferences(BYTE* Data)
{
	if (GIsEditor)
	{
		for (UProperty* P = PropertyLink; P; P = P->NextInLayout) P->ClearDeletedReferences(Data);
		return;
	}
	for (UProperty* P = ReferenceLink; P; P = P->NextReference) P->ClearDeletedReferences(Data);
}

const TCHAR* UStruct::GetNativeName(TCHAR* Buffer, INT BufferCount)
{
	appSnprintf(Buffer, BufferCount, TEXT("F%s"), GetName());
	return Buffer;
}

const TCHAR* UClass::GetNativeName(TCHAR* Buffer, INT BufferCount)
{
	UBOOL IsActor = 0;
	for (UClass* C = this; C && !IsActor; C = C->GetSuperClass())
		IsActor = appStricmp(C->GetName(), TEXT("Actor")) == 0;
	appSnprintf(Buffer, BufferCount, IsActor ? TEXT("A%s") : TEXT("U%s"), GetName());
	return Buffer;
}

// --- binding --------------------------------------------------------------------

void UField::PostLoad()
{
	UObject::PostLoad();
	Bind();
}

void UFunction::Bind()
{
	if (!(FunctionFlags & FUNC_Native))
	{
		NativeFunc = GRunScriptBody;
		return;
	}
	if (NativeIndex != 0)
	{
		if (NativeIndex < NATIVE_FUNCTION_COUNT) NativeFunc = GNativeFunctions[NativeIndex];
		return;
	}
	UClass* Owner = FindOwningClass();
	if (!Owner || !GFindNativeSymbol) return;
	TCHAR OwnerName[256];
	TCHAR Symbol[512];
	appSnprintf(Symbol, 512, TEXT("int%sexec%s"), Owner->GetNativeName(OwnerName, 256), GetName());
	if (void* Found = GFindNativeSymbol(Symbol)) NativeFunc = *static_cast<FNativeHandler*>(Found);
}

void UClass::Bind()
{
	if (InPlaceConstructor) return;
	if ((GetFlags() & OF_Native) && GFindNativeSymbol)
	{
		TCHAR Native[256];
		TCHAR Symbol[300];
		appSnprintf(Symbol, 300, TEXT("autoclass%s"), GetNativeName(Native, 256));
		if (UClass* Registered = static_cast<UClass*>(GFindNativeSymbol(Symbol)))
			if (Registered != this) InPlaceConstructor = Registered->InPlaceConstructor;
	}
	if (!InPlaceConstructor && GetSuperClass())
	{
		// A damaged package can make a class its own ancestor: the walk up stops.
		static INT BindDepth = 0;
		if (BindDepth >= 256) return;
		++BindDepth;
		GetSuperClass()->Bind();
		--BindDepth;
		InPlaceConstructor = GetSuperClass()->InPlaceConstructor;
	}
}

void UClass::PostLoad()
{
	UObject::PostLoad();
	Bind();
	if (GetSuperClass()) GetSuperClass()->ConditionalPostLoad();
}

// --- object handles of in-memory bytecode ---------------------------------------

namespace
{
std::vector<FScriptHandleEntry>& HandleTable()
{
	static std::vector<FScriptHandleEntry> Table(1, FScriptHandleEntry{nullptr, INDEX_NONE});
	return Table;
}
std::unordered_map<UObject*, DWORD>& HandleLookup()
{
	static std::unordered_map<UObject*, DWORD> Lookup;
	return Lookup;
}
}

UObject* (*GScriptObjectFromHandle)(DWORD Handle) = nullptr;
const FScriptHandleEntry* GScriptHandleEntries = nullptr;
DWORD GScriptHandleCount = 0;

DWORD appObjectToScriptHandle(UObject* Object)
{
	if (!GScriptObjectFromHandle) GScriptObjectFromHandle = &appScriptHandleToObject;
	if (!Object) return 0;
	auto& Lookup = HandleLookup();
	auto Found = Lookup.find(Object);
	auto& Table = HandleTable();
	if (Found != Lookup.end())
	{
		FScriptHandleEntry& Entry = Table[Found->second];
		// A new object at a freed object's address takes the handle over.
		Entry.Index = Object->GetIndex();
		return Found->second;
	}
	const DWORD Handle = static_cast<DWORD>(Table.size());
	Table.push_back(FScriptHandleEntry{Object, Object->GetIndex()});
	Lookup.emplace(Object, Handle);
	// The interpreter reads the table through these.
	GScriptHandleEntries = Table.data();
	GScriptHandleCount = static_cast<DWORD>(Table.size());
	return Handle;
}

UObject* appScriptHandleToObject(DWORD Handle) { return appResolveScriptHandle(Handle); }
