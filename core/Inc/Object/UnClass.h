// The reflected type tree as far as objects need it: fields chained into
// structures, states and classes, and the class object that creation, naming,
// configuration and defaults consult. The tree's own serialisation, layout and
// binding build on these declarations.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Base/DynamicArray.h"

#include <type_traits>

class UProperty;
class FString;

// Class flags that the object system tests.
enum EClassFlags : DWORD
{
	CLASS_Abstract = 0x00000001,
	CLASS_Compiled = 0x00000002,
	CLASS_Config = 0x00000004,
	CLASS_Transient = 0x00000008,
	CLASS_Parsed = 0x00000010,
	CLASS_Localized = 0x00000020,
	CLASS_KeepExportsOnReset = 0x00000080,
	CLASS_PerObjectConfig = 0x00000400,
	CLASS_NoDefaults = 0x00004000,
	CLASS_NoLookup = 0x00010000,
	CLASS_IsClassClass = 0x00040000,

	// Set on every class object by its constructor.
	CLASS_SetOnConstruct = CLASS_Compiled | CLASS_Parsed,
	// Inherited from the super class at registration.
	CLASS_Inherit = 0x001F86EC,
};

enum { FIELD_HASH_BUCKETS = 128 };

// A member of a structure: property, function, state, constant or enumeration.
class UField : public UObject
{
	DECLARE_BASE_CLASS(UField, UObject, CLASS_Abstract, Core)

	UField* SuperField;
	UField* Next;
	UField* HashNext;

	explicit UField(EInternal X) : UObject(X), SuperField(nullptr), Next(nullptr), HashNext(nullptr) {}
	UField(EInternal X, UClass* InClass, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags)
		: UObject(X, InClass, InName, InPackageName, InFlags), SuperField(nullptr), Next(nullptr), HashNext(nullptr) {}
	~UField() override;

	void RegisterInTables() override;
	INT GetInstanceSize() override { return 0; }

	// The first object, from this field outward, that is a class.
	UClass* FindOwningClass();
	// Whether Target is Super or lies above it; a chain too long to be a real
	// hierarchy counts as reaching it. A package that would close a loop of
	// supers is refused, since every class test would walk it for ever.
	static UBOOL SuperChainReaches(const UField* Super, const UField* Target);
	virtual void AddChildField(UField* Child) { (void)Child; }

	// Reflection: stored form, post-load binding and native binding.
	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	virtual void Bind() {}
};

// A field that owns other fields and lays out a data block.
// One variable operand of a structure's bytecode as the interpreter resolved
// it, kept at the offset of its token: it holds while the operand's bytes are
// still Handle and no object has left the object table since (Removals).
struct FResolvedOperand
{
	UProperty* Property;
	DWORD Handle;
	DWORD Removals;
};
// The resolved operands of one script, one slot per byte of it. A script that
// grew gets a new table; the old one stays until the structure goes, since a
// frame still running the old code may read it.
struct FResolvedOperandTable
{
	FResolvedOperandTable* Older;
	INT Count;
	// The interpreter's pre-decoded statements of the same script, freed with
	// the table through FreeStream (none until the interpreter makes them).
	void* Stream;
	void (*FreeStream)(void* Stream);
	FResolvedOperand* Operands() { return reinterpret_cast<FResolvedOperand*>(this + 1); }
};

// How a structure's tagged values load, made from its property chain on the
// first load and kept on the structure (defined with the tagged stream).
struct FPropertyLoadPlan;
// Layouts of any structure so far: anything built over a property chain
// holds while this and the object table's removals are unchanged.
extern DWORD GPropertyLayouts;

class UStruct : public UField
{
	DECLARE_BASE_CLASS(UStruct, UField, 0, Core)

	FName FriendlyName;
	UField* Children;
	INT PropertiesSize;
	TArray<BYTE> Script;
	// Chains over this structure's properties and its parents', built by the layout.
	UProperty* PropertyLink;
	UProperty* ConstructorLink;
	UProperty* ReferenceLink;

	explicit UStruct(EInternal X);
	UStruct(EInternal X, UClass* InClass, INT InSize, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags);
	~UStruct() override;

	void Destroy() override;
	void RegisterInTables() override;
	INT GetInstanceSize() override { return PropertiesSize; }
	void AddChildField(UField* Child) override;

	UStruct* GetSuperStruct() const;
	// Property values of a data block laid out by this structure: the tagged
	// stream of package files and save games, and the plain form of every other walk.
	virtual void SerializeTaggedProperties(FArchive& Ar, BYTE* Data, UClass* DefaultsClass);
	virtual void SerializeBinary(FArchive& Ar, BYTE* Data);
	// Structures' data carries no packed bools only in a function's parameter list.
	virtual UBOOL PacksBools() { return 1; }
	// The first property, own chain first and then up through the parents, whose
	// name equals the text ignoring letter case.
	UProperty* FindProperty(const TCHAR* PropertyName);

	// Reflection: source references, layout, stored form and bytecode walk.
	UObject* SourceText = nullptr;
	UObject* NativeText = nullptr;
	INT SourceLine = 0;
	INT SourcePos = 0;

	void Serialize(FArchive& Ar) override;
	virtual UStruct* GetParentStruct() const { return GetSuperStruct(); }
	// Offsets from the properties' order (ComputeOffsets) or as natively
	// declared; then the property, reference and construction chains.
	virtual void LayoutProperties(FArchive& Ar, UBOOL ComputeOffsets);
	virtual void ClearDeletedReferences(BYTE* Data);
	// Walks one token at Script(Cursor) and its operands through Ar; returns the token.
	virtual INT SerializeBytecodeExpression(INT& Cursor, FArchive& Ar);
	// The C++ name: "F" + name for structures (classes override).
	virtual const TCHAR* GetNativeName(TCHAR* Buffer, INT BufferCount);
	// Set when a bytecode walk met malformed code (an operand running past the end).
	UBOOL ScriptIsCorrupt = 0;
	// The interpreter's resolved operands of Script: slots for its first Count
	// bytes, made on the first run. Script itself is never changed by them.
	FResolvedOperandTable* ResolvedOperands = nullptr;
	FResolvedOperand* ResolvedOperandsFor(INT ScriptSize)
	{
		return ResolvedOperands && ResolvedOperands->Count >= ScriptSize ? ResolvedOperands->Operands() : MakeResolvedOperands(ScriptSize);
	}
	void FreeResolvedOperands();
	// The tagged stream's load plan, none until the first load of a value.
	FPropertyLoadPlan* LoadPlan = nullptr;
	void FreeLoadPlan();

private:
	FResolvedOperand* MakeResolvedOperands(INT ScriptSize);
};

// A structure with state code, probes and a hash of its functions and states.
class UState : public UStruct
{
	DECLARE_BASE_CLASS(UState, UStruct, 0, Core)

	QWORD ProbeMask;
	QWORD IgnoreMask;
	DWORD StateFlags;
	_WORD LabelTableOffset;
	UField* FuncHash[FIELD_HASH_BUCKETS];

	explicit UState(EInternal X);
	UState(EInternal X, UClass* InClass, INT InSize, const TCHAR* InName, const TCHAR* InPackageName, DWORD InFlags);

	// The function or state of that name in this state's hash, or none.
	UField* FindHashedField(FName FieldName) const;

	void Serialize(FArchive& Ar) override;
	void LayoutProperties(FArchive& Ar, UBOOL ComputeOffsets) override;
};

// The class object: what creating, naming, configuring and defaulting an instance needs.
class UClass : public UState
{
	DECLARE_BASE_CLASS(UClass, UState, CLASS_IsClassClass, Core)
	DECLARE_WITHIN(UPackage)

	DWORD ClassFlags;
	INT ClassUnique;
	UClass* WithinClass;
	FName ConfigName;
	// The class default object: PropertiesSize bytes laid out like an instance.
	TArray<BYTE> Defaults;
	FInPlaceConstructor InPlaceConstructor;
	FStaticInitialiser StaticInitialiser;
	DWORD ClassGuid[4];
	// The configuration name's text until registration turns it into ConfigName.
	const TCHAR* ConfigNameText;

	explicit UClass(EInternal X);
	// The class-object constructor of native registration.
	UClass(EInternal X, INT InSize, DWORD InClassFlags, const DWORD InGuid[4], const TCHAR* InName,
		const TCHAR* InPackageName, const TCHAR* InConfigName, DWORD InFlags,
		FInPlaceConstructor InConstructor, FStaticInitialiser InStaticInitialiser);
	~UClass() override;

	void Destroy() override;
	void RegisterInTables() override;

	UClass* GetSuperClass() const { return static_cast<UClass*>(SuperField); }
	UBOOL IsChildOf(const UClass* SomeBase) const;
	// The class default object, or none for a class that keeps no defaults.
	UObject* GetDefaultObject() { return Defaults.Num() ? reinterpret_cast<UObject*>(&Defaults(0)) : nullptr; }
	BYTE* GetDefaults() { return Defaults.Num() ? &Defaults(0) : nullptr; }
	// The class's path: package name, ".", class name.
	const TCHAR* GetPathName(TCHAR* Buffer = nullptr, INT BufferCount = 1024) const { return GetPath(nullptr, Buffer, BufferCount); }

	// Reflection: carried lists, stored form, constructor binding and native name.
	struct FDependency
	{
		UClass* Class;
		DWORD Deep;
		DWORD ScriptTextCRC;
	};
	TArray<FDependency> Dependencies;
	TArray<UField*> NetFields;
	TArray<FName> PackageImports;
	TArray<FName> HiddenCategories;
	FString* ClassText = nullptr;

	void Serialize(FArchive& Ar) override;
	void PostLoad() override;
	void Bind() override;
	// "A" + name for actor classes, "U" + name for every other class.
	const TCHAR* GetNativeName(TCHAR* Buffer, INT BufferCount) override;
};

// Walks the fields of a structure of one field class, own chain first, then
// each super structure's chain in turn.
class FFieldIterator
{
public:
	FFieldIterator(UStruct* InStruct, UClass* InFieldClass);
	void operator++();
	explicit operator bool() const { return Field != nullptr; }
	UField* operator*() const { return Field; }
	UField* operator->() const { return Field; }

protected:
	void SkipToMatch();
	UClass* FieldClass;
	UStruct* Struct;
	UField* Field;
};

template <class T> class TFieldIterator : public FFieldIterator
{
public:
	explicit TFieldIterator(UStruct* InStruct) : FFieldIterator(InStruct, T::StaticClass()) {}
	T* operator*() const { return static_cast<T*>(Field); }
	T* operator->() const { return static_cast<T*>(Field); }
};

// Two-step native registration of a class and its lazy accessor. The first
// step allocates and constructs the class object; the second links it to its
// super class, its within class and the class of classes.
#define IMPLEMENT_CLASS(TClass) \
	UClass* TClass::RegisterNativeClass(const TCHAR* PackageText) \
	{ \
		void* Memory = appMalloc(sizeof(UClass), TEXT(#TClass)); \
		if (!Memory) return nullptr; \
		static const DWORD NoGuid[4] = {0, 0, 0, 0}; \
		return new (Memory) UClass(EC_InternalConstructor, static_cast<INT>(sizeof(TClass)), \
			static_cast<DWORD>(TClass::StaticClassFlags), NoGuid, &TEXT(#TClass)[1], PackageText, \
			TClass::StaticConfigName(), OF_NativeClassFlags, \
			&TClass::InternalConstructor, \
			static_cast<FStaticInitialiser>(&TClass::StaticConstructor)); \
	} \
	void TClass::InitNativeClass(UClass* ClassObject) \
	{ \
		UClass* SuperClass = nullptr; \
		if constexpr (!std::is_same_v<TClass, TClass::Super>) SuperClass = TClass::Super::StaticClass(); \
		appLinkNativeClass(ClassObject, SuperClass, TClass::WithinType::StaticClass()); \
	} \
	UClass* TClass::StaticClass() \
	{ \
		static UClass* ClassObject = nullptr; \
		if (!ClassObject) \
		{ \
			ClassObject = TClass::RegisterNativeClass(TClass::StaticPackage()); \
			if (!ClassObject) appErrorf(TEXT("Out of memory registering class %s"), TEXT(#TClass)); \
			TClass::InitNativeClass(ClassObject); \
		} \
		return ClassObject; \
	}

// The second registration step shared by every native class: super, within and
// class links, then entry into the tables once the object system is up.
void appLinkNativeClass(UClass* ClassObject, UClass* SuperClass, UClass* WithinClass);
