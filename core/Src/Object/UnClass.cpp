// The type tree as objects need it: field, structure, state and class objects,
// the class-object constructor and the second step of native registration.
#include "core/Object/UnClass.h"
#include "core/Object/PropertyTag.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/UnProperty.h"
#include "core/Object/CoreClasses.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/Malloc.h"
#include "core/Base/Archive.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_CLASS(UField)
IMPLEMENT_CLASS(UStruct)
IMPLEMENT_CLASS(UState)
IMPLEMENT_CLASS(UClass)

// --- UField ---------------------------------------------------------------------------

UField::~UField() { DestroyOnce(); }

void UField::RegisterInTables()
{
	UObject::RegisterInTables();
	if (SuperField)
		SuperField->ConditionalRegister();
}

UClass* UField::FindOwningClass()
{
	UClass* const ClassClass = UClass::StaticClass();
	for (UObject* O = this; O; O = O->GetOuter())
		if (O->GetClass() == ClassClass)
			return static_cast<UClass*>(O);
	return nullptr;
}

UBOOL UField::SuperChainReaches(const UField* Super, const UField* Target)
{
	// Far deeper than any class hierarchy the game has.
	constexpr INT MaxDepth = 4096;
	INT Depth = 0;
	for (const UField* F = Super; F; F = F->SuperField)
		if (F == Target || ++Depth > MaxDepth) return 1;
	return 0;
}

// --- UStruct ---------------------------------------------------------------------------

UStruct::UStruct(EInternal X)
	: UField(X), FriendlyName(NAME_None), Children(nullptr), PropertiesSize(0), PropertyLink(nullptr),
	  ConstructorLink(nullptr), ReferenceLink(nullptr)
{
}

UStruct::UStruct(EInternal X, UClass* InClass, INT InSize, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags)
	: UField(X, InClass, InName, InPackageName, InFlags), FriendlyName(NAME_None), Children(nullptr), PropertiesSize(InSize),
	  PropertyLink(nullptr), ConstructorLink(nullptr), ReferenceLink(nullptr)
{
}

UStruct::~UStruct() { DestroyOnce(); }

FResolvedOperand* UStruct::MakeResolvedOperands(INT ScriptSize)
{
	if (ScriptSize <= 0) return nullptr;
	// From the C library, not GMalloc: the table is made at a function's first
	// run, whatever allocator is installed then, and freed with the structure
	// under another; and it is no memory of the script's own.
	const SIZE_T Bytes = sizeof(FResolvedOperandTable) + sizeof(FResolvedOperand) * static_cast<SIZE_T>(ScriptSize);
	FResolvedOperandTable* Table = static_cast<FResolvedOperandTable*>(std::calloc(1, Bytes));
	if (!Table) return nullptr;
	Table->Older = ResolvedOperands;
	Table->Count = ScriptSize;
	ResolvedOperands = Table;
	return Table->Operands();
}

void UStruct::FreeResolvedOperands()
{
	while (FResolvedOperandTable* Table = ResolvedOperands)
	{
		ResolvedOperands = Table->Older;
		if (Table->FreeStream) Table->FreeStream(Table->Stream);
		std::free(Table);
	}
}

void UStruct::Destroy()
{
	Script.Empty();
	FreeResolvedOperands();
	FreeLoadPlan();
	UField::Destroy();
}

void UStruct::RegisterInTables()
{
	UField::RegisterInTables();
	FriendlyName = GetFName();
}

void UStruct::AddChildField(UField* Child)
{
	Child->Next = Children;
	Children = Child;
}

UStruct* UStruct::GetSuperStruct() const { return static_cast<UStruct*>(SuperField); }

void UStruct::SerializeTaggedProperties(FArchive& Ar, BYTE* Data, UClass* DefaultsClass)
{
	// Stored forms carry a tag per value; walks that neither load nor save (reference
	// collection, counting) must see every value, also those equal to the defaults.
	if (Ar.IsLoading() || Ar.IsSaving())
		appSerializeTaggedProperties(this, Ar, Data, DefaultsClass);
	else
		SerializeBinary(Ar, Data);
}

void UStruct::SerializeBinary(FArchive& Ar, BYTE* Data)
{
	for (UProperty* P = PropertyLink; P; P = P->NextInLayout)
	{
		if (P->PropFlags & CPF_Native) continue;
		if ((P->PropFlags & CPF_Transient) && Ar.IsPersistent()) continue;
		if ((P->PropFlags & CPF_NoSave) && Ar.IsSaving()) continue;
		for (INT i = 0; i < P->ElementCount; ++i)
			P->SerializeValue(Ar, Data + P->Offset + i * P->ValueSize, 0);
	}
}

UProperty* UStruct::FindProperty(const TCHAR* PropertyName)
{
	for (TFieldIterator<UProperty> It(this); It; ++It)
		if (appStricmp(It->GetName(), PropertyName) == 0)
			return *It;
	return nullptr;
}

// --- UState -----------------------------------------------------------------------------

UState::UState(EInternal X) : UStruct(X), ProbeMask(0), IgnoreMask(0), StateFlags(0), LabelTableOffset(0xFFFF)
{
	for (UField*& Head : FuncHash) Head = nullptr;
}

UState::UState(EInternal X, UClass* InClass, INT InSize, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags)
	: UStruct(X, InClass, InSize, InName, InPackageName, InFlags), ProbeMask(0), IgnoreMask(0), StateFlags(0),
	  LabelTableOffset(0xFFFF)
{
	for (UField*& Head : FuncHash) Head = nullptr;
}

UField* UState::FindHashedField(FName FieldName) const
{
	for (UField* F = FuncHash[FieldName.GetIndex() & (FIELD_HASH_BUCKETS - 1)]; F; F = F->HashNext)
		if (F->GetFName() == FieldName)
			return F;
	return nullptr;
}

// --- UClass -----------------------------------------------------------------------------

UClass::UClass(EInternal X)
	: UState(X), ClassFlags(0), ClassUnique(0), WithinClass(UObject::StaticClass()), ConfigName(NAME_None),
	  InPlaceConstructor(nullptr), StaticInitialiser(nullptr), ClassGuid{0, 0, 0, 0}, ConfigNameText(nullptr)
{
}

UClass::UClass(EInternal X, INT InSize, DWORD InClassFlags, const DWORD InGuid[4], const TCHAR* InName,
	const TCHAR* InPackageName, const TCHAR* InConfigName, DWORD InFlags, FInPlaceConstructor InConstructor,
	FStaticInitialiser InStaticInitialiser)
	: UState(X, nullptr, InSize, InName, InPackageName, InFlags), ClassFlags(InClassFlags | CLASS_SetOnConstruct),
	  ClassUnique(0), WithinClass(nullptr), ConfigName(NAME_None), InPlaceConstructor(InConstructor),
	  StaticInitialiser(InStaticInitialiser), ClassGuid{InGuid[0], InGuid[1], InGuid[2], InGuid[3]},
	  ConfigNameText(InConfigName)
{
}

UClass::~UClass() { DestroyOnce(); }

void UClass::Destroy()
{
	if (!(ClassFlags & CLASS_NoDefaults) && Defaults.Num())
	{
		ExitProperties(Defaults.GetData(), this);
		// The class's constructor built the default object, native members and
		// all; only its destructor lets go of what they hold. A block filled with
		// bare values, no object built in it, has no virtual table to call through.
		void* Table = nullptr;
		if (Defaults.Num() >= static_cast<INT>(sizeof(UObject)))
			std::memcpy(&Table, Defaults.GetData(), sizeof(Table));
		if (Table) GetDefaultObject()->~UObject();
	}
	Defaults.Empty();
	UStruct::Destroy();
}

UBOOL UClass::IsChildOf(const UClass* SomeBase) const
{
	for (const UClass* C = this; C; C = C->GetSuperClass())
		if (C == SomeBase) return 1;
	return 0;
}

void UClass::RegisterInTables()
{
	UStruct::RegisterInTables();
	if (ConfigNameText)
	{
		ConfigName = FName(ConfigNameText, NameAdd);
		ConfigNameText = nullptr;
	}
	UClass* SuperClass = GetSuperClass();
	if (!(ClassFlags & CLASS_NoDefaults))
	{
		const INT Size = GetInstanceSize();
		Defaults.Empty();
		Defaults.AddZeroed(Size);
		InitClassDefaults(Defaults.GetData(), this, 0);
		if (StaticInitialiser && (!SuperClass || SuperClass->StaticInitialiser != StaticInitialiser))
			(GetDefaultObject()->*StaticInitialiser)();
	}
	if (SuperClass)
		ClassFlags |= SuperClass->ClassFlags & CLASS_Inherit;
	// Native offsets stay as declared; this builds the property chains that
	// configuration, localised values and every generic walk follow.
	{
		FArchive LayoutAr;
		LayoutProperties(LayoutAr, 0);
	}
	if (!(ClassFlags & CLASS_NoDefaults))
	{
		GetDefaultObject()->LoadConfig();
		GetDefaultObject()->LoadLocalisedTexts();
	}
}

void appLinkNativeClass(UClass* ClassObject, UClass* SuperClass, UClass* WithinClass)
{
	ClassObject->SuperField = SuperClass;
	ClassObject->WithinClass = WithinClass;
	ClassObject->Class = UClass::StaticClass();
	if (GObjectSystemReady && ClassObject->GetClass() == UClass::StaticClass())
		ClassObject->ConditionalRegister();
}

// --- Field iterator -----------------------------------------------------------------------

FFieldIterator::FFieldIterator(UStruct* InStruct, UClass* InFieldClass)
	: FieldClass(InFieldClass), Struct(InStruct), Field(InStruct ? InStruct->Children : nullptr)
{
	SkipToMatch();
}

void FFieldIterator::operator++()
{
	Field = Field->Next;
	SkipToMatch();
}

void FFieldIterator::SkipToMatch()
{
	for (;;)
	{
		while (Field && !Field->IsA(FieldClass))
			Field = Field->Next;
		if (Field || !Struct)
			return;
		Struct = Struct->GetSuperStruct();
		Field = Struct ? Struct->Children : nullptr;
		if (!Struct)
			return;
	}
}
