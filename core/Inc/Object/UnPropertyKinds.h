// The twelve concrete property kinds: where each value lies, how it compares,
// copies, frees and travels through archives, and its value text form (the one
// text language of ini values, localised defaults, console parameters and
// object text).
#pragma once

#include "core/Object/UnProperty.h"

// Gives each kind of reflected value its own behaviour behind the UProperty interface, so that
// generic walks over object data call virtual functions and need not know the C++ type at an
// Offset. ComputeLayout serves the placing of a value; comparing, copying, storing and text
// conversion then work on addresses derived from that place. A kind with fields of its own, such
// as Mask or ElementProperty, also overrides Serialize, which handles the property object itself,
// while SerializeValue handles a value it describes. Container kinds hold further properties for
// their contents, so kinds nest. Text goes out through ValueToText and comes back through
// ImportText, with ReadToken splitting the input.
class UEnum;

// Property flags beyond those the object system tests.
enum EPropertyKindFlags : DWORD
{
	// These bits share PropFlags with EPropertyFlags, so a new flag must be free in both enums.
	// 0x00000020, for example, is missing here because CPF_Parm has it.
	CPF_Const = 0x00000002,
	CPF_Input = 0x00000004,
	// Half of CPF_InstancedReference, which is 0x00000008 | 0x00040000 = 0x00040008. Test for an
	// instanced reference by masking and comparing with the whole value: a property with this bit
	// alone gives 0x00000008, which is nonzero yet not instanced.
	CPF_ExportObject = 0x00000008,
	CPF_OptionalParm = 0x00000010,
	CPF_OutParm = 0x00000040,
	CPF_EditConst = 0x00004000,
	CPF_EditInline = 0x00040000,
	CPF_NoExport = 0x00400000,
	// Both bits together make an object reference an instanced sub-object.
	CPF_InstancedReference = CPF_ExportObject | CPF_EditInline,
};

// Capacities of the token reader's buffers.
enum
{
	// ReadToken knows the size of its buffer only from Capacity, so declare the buffer and make
	// the call with the same constant. Overlong text gives a none result, which a caller must
	// check before reading on.
	PROPERTY_TOKEN_SIZE = 1024,
	PROPERTY_STRING_TOKEN_SIZE = 4096,
	PROPERTY_MEMBER_TEXT_SIZE = 65536,
};

// Reads one token (a quoted string, a word, or one other character) into
// Buffer; returns the position after it, or none when it does not fit or a
// quoted string is not closed.
const TCHAR* ReadToken(const TCHAR* Text, TCHAR* Buffer, INT Capacity, UBOOL AllowDots);

// Shared declarations of the kinds (the persistence rule is the base's).
#define DECLARE_PROPERTY_KIND(TClass, TSuper) \
	DECLARE_BASE_CLASS(TClass, TSuper, 0, Core) \
	~TClass() override;

// Enum is none for a plain number. InitNative has no parameter for it, so native registration
// leaves it none until the caller sets it on the property that appRegisterNativeProperty returns.
class UByteProperty : public UProperty
{
	DECLARE_PROPERTY_KIND(UByteProperty, UProperty)
	UEnum* Enum = nullptr;

	// Not a plain constructor: UProperty's initialisers and the one for Enum write to the object.
	// DECLARE_BASE_CLASS names no PlainlyConstructed, so appIsPlainlyConstructed is false for this
	// kind and appConstructInPlace has the reflected values put back afterwards. A member that no
	// reflected property covers comes out at its initialiser.
	explicit UByteProperty(EInternal X) : UProperty(X) {}
	void Serialize(FArchive& Ar) override;
	void ComputeLayout(FArchive& Ar, UProperty* Previous) override;
	UBOOL ValuesEqual(const void* A, const void* B) override;
	void SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes) override;
	void ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags) override;
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) override;
	void CopyElement(void* Dest, const void* Source, UObject* InstanceOuter) override;
	// Handles the whole run of ElementCount elements, where CopyElement handles one. Dest and
	// Source already include Offset, so adding it again would address another member.
	void CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument) override;
	// The name's index is returned as a BYTE, so the name constants used as tag types must stay at
	// or below 255; a larger one would lose its high bits and could match another kind.
	BYTE GetTagType() override { return NAME_ByteProperty; }
};

class UIntProperty : public UProperty
{
	DECLARE_PROPERTY_KIND(UIntProperty, UProperty)

	explicit UIntProperty(EInternal X) : UProperty(X) {}
	void ComputeLayout(FArchive& Ar, UProperty* Previous) override;
	UBOOL ValuesEqual(const void* A, const void* B) override;
	void SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes) override;
	void ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags) override;
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) override;
	void CopyElement(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument) override;
	BYTE GetTagType() override { return NAME_IntProperty; }
};

// A value is found by Offset and Mask together, so bools can share a DWORD: with masks 1 and 2, a
// stored 3 means both are true and a stored 2 only the second. Code that copies or clears such a
// value by whole bytes would change its neighbours too.
class UBoolProperty : public UProperty
{
	DECLARE_PROPERTY_KIND(UBoolProperty, UProperty)
	DWORD Mask = 1;

	explicit UBoolProperty(EInternal X) : UProperty(X) {}
	void Serialize(FArchive& Ar) override;
	void ComputeLayout(FArchive& Ar, UProperty* Previous) override;
	UBOOL ValuesEqual(const void* A, const void* B) override;
	void SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes) override;
	void ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags) override;
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) override;
	void CopyElement(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument) override;
	void WriteNativeDeclaration(FOutputDevice& Out, UBOOL IsLocal, UBOOL IsParameter, UBOOL TypeArgument) override;
	BYTE GetTagType() override { return NAME_BoolProperty; }
};

class UFloatProperty : public UProperty
{
	DECLARE_PROPERTY_KIND(UFloatProperty, UProperty)

	explicit UFloatProperty(EInternal X) : UProperty(X) {}
	void ComputeLayout(FArchive& Ar, UProperty* Previous) override;
	UBOOL ValuesEqual(const void* A, const void* B) override;
	void SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes) override;
	void ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags) override;
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) override;
	void CopyElement(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument) override;
	BYTE GetTagType() override { return NAME_FloatProperty; }
};

// ObjectClass starts as none and InitNative does not take it, so native registration has to set it
// on the returned property.
class UObjectProperty : public UProperty
{
	DECLARE_PROPERTY_KIND(UObjectProperty, UProperty)
	UClass* ObjectClass = nullptr;

	explicit UObjectProperty(EInternal X) : UProperty(X) {}
	void Serialize(FArchive& Ar) override;
	void ComputeLayout(FArchive& Ar, UProperty* Previous) override;
	// Data is the start of the whole data block, unlike the Value, Dest and Source arguments of
	// the other operations, which point at one element. Kinds that can hold object references,
	// directly or in their contents, override this; for the others the base does nothing.
	void ClearDeletedReferences(BYTE* Data) override;
	UBOOL ValuesEqual(const void* A, const void* B) override;
	void SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes) override;
	void ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags) override;
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) override;
	void CopyElement(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument) override;
	BYTE GetTagType() override { return NAME_ObjectProperty; }
};

// Compares, copies, lays out and stores values exactly as UObjectProperty does; ImportText is the
// one value operation it replaces. GetTagType is inherited as well, so its tag is
// NAME_ObjectProperty and the tag alone does not tell the two kinds apart.
class UClassProperty : public UObjectProperty
{
	DECLARE_PROPERTY_KIND(UClassProperty, UObjectProperty)
	UClass* MetaClass = nullptr;

	explicit UClassProperty(EInternal X) : UObjectProperty(X) {}
	void Serialize(FArchive& Ar) override;
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) override;
};

class UNameProperty : public UProperty
{
	DECLARE_PROPERTY_KIND(UNameProperty, UProperty)

	explicit UNameProperty(EInternal X) : UProperty(X) {}
	void ComputeLayout(FArchive& Ar, UProperty* Previous) override;
	UBOOL ValuesEqual(const void* A, const void* B) override;
	void SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes) override;
	void ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags) override;
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) override;
	void CopyElement(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument) override;
	BYTE GetTagType() override { return NAME_NameProperty; }
};

class UStrProperty : public UProperty
{
	DECLARE_PROPERTY_KIND(UStrProperty, UProperty)

	explicit UStrProperty(EInternal X) : UProperty(X) {}
	void ComputeLayout(FArchive& Ar, UProperty* Previous) override;
	UBOOL ValuesEqual(const void* A, const void* B) override;
	void SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes) override;
	void ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags) override;
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) override;
	void CopyElement(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter) override;
	// A string owns its characters, so its memory has to be released here before the value's bytes
	// are dropped or reused. For the same reason a raw byte copy would leave two values owning one
	// buffer.
	void FreeValue(void* Value) override;
	void WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument) override;
	void WriteNativeDeclaration(FOutputDevice& Out, UBOOL IsLocal, UBOOL IsParameter, UBOOL TypeArgument) override;
	BYTE GetTagType() override { return NAME_StrProperty; }
};

class UFixedArrayProperty : public UProperty
{
	DECLARE_PROPERTY_KIND(UFixedArrayProperty, UProperty)
	UProperty* ElementProperty = nullptr;
	// Separate from the base's ElementCount, and GetSize does not read it. With ElementCount at 1,
	// ten four-byte elements need a ValueSize of 40 for GetSize to be right; as ValueSize is a
	// _WORD, it cannot exceed 65535 bytes.
	INT Count = 0;

	explicit UFixedArrayProperty(EInternal X) : UProperty(X) {}
	void Serialize(FArchive& Ar) override;
	void ComputeLayout(FArchive& Ar, UProperty* Previous) override;
	void ClearDeletedReferences(BYTE* Data) override;
	UBOOL ValuesEqual(const void* A, const void* B) override;
	void SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes) override;
	void ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags) override;
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) override;
	void CopyElement(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void FreeValue(void* Value) override;
	void WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument) override;
	BYTE GetTagType() override { return NAME_FixedArrayProperty; }
};

class UArrayProperty : public UProperty
{
	DECLARE_PROPERTY_KIND(UArrayProperty, UProperty)
	UProperty* ElementProperty = nullptr;

	explicit UArrayProperty(EInternal X) : UProperty(X) {}
	void Serialize(FArchive& Ar) override;
	// Takes the element property when it is registered with this array as its Owner: InitNative
	// enters a property into its outer, which for an array ends here. The array property must
	// therefore be constructed before its element.
	void AddChildField(UField* Child) override;
	void ComputeLayout(FArchive& Ar, UProperty* Previous) override;
	void ClearDeletedReferences(BYTE* Data) override;
	UBOOL ValuesEqual(const void* A, const void* B) override;
	void SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes) override;
	void ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags) override;
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) override;
	void CopyElement(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void FreeValue(void* Value) override;
	void WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument) override;
	// None until an element has been set, which a generic walk cannot tell from a property that is
	// no dynamic array. UFixedArrayProperty keeps the base's none answer, so walks do not take it
	// for a dynamic array.
	UProperty* GetDynamicArrayElement() override { return ElementProperty; }
	BYTE GetTagType() override { return NAME_ArrayProperty; }
};

class UMapProperty : public UProperty
{
	DECLARE_PROPERTY_KIND(UMapProperty, UProperty)
	UProperty* KeyProperty = nullptr;
	// Describes the mapped values as KeyProperty describes the keys; both start as none.
	UProperty* ValueProperty = nullptr;

	explicit UMapProperty(EInternal X) : UProperty(X) {}
	void Serialize(FArchive& Ar) override;
	void ComputeLayout(FArchive& Ar, UProperty* Previous) override;
	// Two maps count as equal whatever they hold, so a caller that asks this for differences never
	// sees one in a map. The base would answer 0 and make every map look changed.
	UBOOL ValuesEqual(const void* A, const void* B) override { (void)A; (void)B; return 1; }
	void ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags) override;
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) override;
	void CopyElement(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument) override;
	UBOOL IsMapValue() override { return 1; }
	BYTE GetTagType() override { return NAME_MapProperty; }
};

// Register native members through appRegisterStructProperty, which takes the structure;
// appRegisterNativeProperty alone leaves Struct as none. Members that name the same UStruct, such
// as one from appNativeStruct, share one description of their contents.
class UStructProperty : public UProperty
{
	DECLARE_PROPERTY_KIND(UStructProperty, UProperty)
	UStruct* Struct = nullptr;

	explicit UStructProperty(EInternal X) : UProperty(X) {}
	void Serialize(FArchive& Ar) override;
	void ComputeLayout(FArchive& Ar, UProperty* Previous) override;
	void ClearDeletedReferences(BYTE* Data) override;
	UBOOL ValuesEqual(const void* A, const void* B) override;
	void SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes) override;
	void ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags) override;
	const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) override;
	void CopyElement(void* Dest, const void* Source, UObject* InstanceOuter) override;
	void CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter) override;
	// Overridden because a structure's members may own memory, such as strings or arrays, even
	// though the structure itself lies inline in its owner.
	void FreeValue(void* Value) override;
	void WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument) override;
	BYTE GetTagType() override { return NAME_StructProperty; }
};
