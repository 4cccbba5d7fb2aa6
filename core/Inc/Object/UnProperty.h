// The abstract property: one data member of a reflected structure, with where
// its value lies and the operations every generic walk over object data calls.
// The concrete kinds derive from it.
#pragma once

#include "core/Object/UnClass.h"

class FString;
class FOutputDevice;

// Property flags that the object system tests.
enum EPropertyFlags : DWORD
{
	CPF_Edit = 0x00000001,
	CPF_Parm = 0x00000020,
	CPF_ReturnParm = 0x00000100,
	CPF_Native = 0x00000400,
	CPF_Transient = 0x00000800,
	CPF_Config = 0x00001000,
	CPF_Localized = 0x00002000,
	CPF_GlobalConfig = 0x00008000,
	CPF_NeedCtorLink = 0x00020000,
	CPF_NoSave = 0x00200000,
};

// Port flags of the text operations.
enum EPortFlags : DWORD
{
	PPF_Localized = 0x1,
	PPF_Delimited = 0x2,
};

class UProperty : public UField
{
	DECLARE_BASE_CLASS(UProperty, UField, CLASS_Abstract, Core)

	_WORD ElementCount;
	_WORD ValueSize;
	DWORD PropFlags;
	FName Category;
	FName SubCategory;
	_WORD Offset;
	UProperty* NextInLayout;
	UProperty* NextToConstruct;
	UProperty* NextReference;

	explicit UProperty(EInternal X)
		: UField(X), ElementCount(1), ValueSize(0), PropFlags(0), Category(NAME_None), SubCategory(NAME_None),
		  Offset(0), NextInLayout(nullptr), NextToConstruct(nullptr), NextReference(nullptr) {}

	// Value operations. Value, Dest and Source address one element (Offset
	// already added); Data and Delta address whole data blocks.
	virtual void ClearDeletedReferences(BYTE* Data) { (void)Data; }
	virtual UBOOL ValuesEqual(const void* A, const void* B) { (void)A; (void)B; return 0; }
	virtual void SerializeValue(FArchive& Ar, void* Value, INT MaxReadBytes) { (void)Ar; (void)Value; (void)MaxReadBytes; }
	virtual void ValueToText(FString& Out, const BYTE* Value, const BYTE* Delta, DWORD PortFlags) = 0;
	// The position after the consumed text, or none on failure.
	virtual const TCHAR* ImportText(const TCHAR* Text, BYTE* Value, DWORD PortFlags) = 0;
	virtual UBOOL ValueToTextIfChanged(INT ElementIndex, FString& Out, const BYTE* Data, const BYTE* Delta, DWORD PortFlags);
	virtual void ValueToTextAlways(INT ElementIndex, FString& Out, const BYTE* Data, DWORD PortFlags);
	virtual void CopyElement(void* Dest, const void* Source, UObject* InstanceOuter) = 0;
	virtual void CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter);
	virtual void FreeValue(void* Value) { (void)Value; }
	// Whether the value takes part in generic storage and text export: not when it
	// has no bytes, not a native or transient value outside any category, never "Class".
	virtual UBOOL IsPersistent() { return IsPersistentByRule(); }

	// Kind queries of generic walks: the element property of a dynamic array,
	// and whether the value is a map (configuration neither loads nor keeps maps).
	virtual UProperty* GetDynamicArrayElement() { return nullptr; }
	virtual UBOOL IsMapValue() { return 0; }

	// Layout, native-header text, tag type and the property's own stored form.
	// Previous is the property laid out just before in the same owner, or none.
	virtual void ComputeLayout(FArchive& Ar, UProperty* Previous) { (void)Ar; (void)Previous; }
	virtual void WriteNativeDeclaration(FOutputDevice& Out, UBOOL IsLocal, UBOOL IsParameter, UBOOL TypeArgument);
	virtual void WriteNativeType(FOutputDevice& Out, UBOOL TypeArgument) { (void)Out; (void)TypeArgument; }
	virtual BYTE GetTagType() { return 0; }
	void Serialize(FArchive& Ar) override;
	// The registration constructor's work: offset, category names, flags, and
	// entry into the outer (a structure prepends it; an array property takes it as element).
	void InitNative(INT InOffset, const TCHAR* InCategory, DWORD InFlags, const TCHAR* InSubCategory = nullptr);
	INT GetSize() const { return static_cast<INT>(ValueSize) * ElementCount; }
	// Whether an element's value takes part in binary and tagged storage through Ar.
	UBOOL ShouldSerializeValue(FArchive& Ar) const;
	// The generic persistence rule (sizes, category and flags, the name "Class").
	UBOOL IsPersistentByRule() const;
};

// Fills an object's data block from defaults: the bytes after the object
// header are copied from the defaults (the defaults class's block when none
// is given) and the rest zeroed; values that own memory are deep-copied.
void InitialiseFromDefaults(BYTE* Data, INT DataSize, UClass* DefaultsClass, const BYTE* DefaultData,
	INT DefaultsSize, UObject* DestObject, UBOOL Instanced);
