// The property base: the value operations every kind shares, and filling a
// data block from defaults.
#include "core/Object/UnProperty.h"
#include "core/Object/UnObjectTable.h"
#include "core/Base/Strings.h"
#include "core/Object/CoreClasses.h"

#include <cstring>

IMPLEMENT_CLASS(UProperty)

UBOOL UProperty::ValueToTextIfChanged(INT ElementIndex, FString& Out, const BYTE* Data, const BYTE* Delta, DWORD PortFlags)
{
	const INT At = Offset + ElementIndex * ValueSize;
	const BYTE* Value = Data + At;
	const BYTE* DeltaValue = Delta ? Delta + At : nullptr;
	// Comparing a value with itself must still export it (configuration saves that way).
	if (DeltaValue && DeltaValue != Value && ValuesEqual(Value, DeltaValue))
		return 0;
	ValueToText(Out, Value, DeltaValue, PortFlags);
	return 1;
}

void UProperty::ValueToTextAlways(INT ElementIndex, FString& Out, const BYTE* Data, DWORD PortFlags)
{
	const BYTE* Value = Data + Offset + ElementIndex * ValueSize;
	ValueToText(Out, Value, Value, PortFlags);
}

void UProperty::CopyAllElements(void* Dest, const void* Source, UObject* InstanceOuter)
{
	for (INT i = 0; i < ElementCount; ++i)
		CopyElement(static_cast<BYTE*>(Dest) + i * ValueSize, static_cast<const BYTE*>(Source) + i * ValueSize, InstanceOuter);
}

void InitialiseFromDefaults(BYTE* Data, INT DataSize, UClass* DefaultsClass, const BYTE* DefaultData,
	INT DefaultsSize, UObject* DestObject, UBOOL Instanced)
{
	if (!DefaultData && DefaultsClass && DefaultsClass->Defaults.Num())
	{
		DefaultData = DefaultsClass->Defaults.GetData();
		DefaultsSize = DefaultsClass->Defaults.Num();
	}
	if (!DefaultData)
		DefaultsSize = 0;
	const INT HeaderSize = static_cast<INT>(sizeof(UObject));
	const INT CopyEnd = DefaultsSize < DataSize ? DefaultsSize : DataSize;
	if (CopyEnd > HeaderSize)
		std::memcpy(Data + HeaderSize, DefaultData + HeaderSize, static_cast<SIZE_T>(CopyEnd - HeaderSize));
	const INT ZeroStart = CopyEnd > HeaderSize ? CopyEnd : HeaderSize;
	if (DataSize > ZeroStart)
		std::memset(Data + ZeroStart, 0, static_cast<SIZE_T>(DataSize - ZeroStart));

	// Transient values never come from the source object of an instanced copy.
	if (Instanced && DestObject && DefaultsClass && DefaultsClass->Defaults.Num())
		for (UProperty* P = DestObject->GetClass()->PropertyLink; P; P = P->NextInLayout)
			if ((P->PropFlags & CPF_Transient) && P->Offset + P->ElementCount * P->ValueSize <= DefaultsClass->Defaults.Num())
				std::memcpy(Data + P->Offset, DefaultsClass->Defaults.GetData() + P->Offset,
					static_cast<SIZE_T>(P->ElementCount * P->ValueSize));

	if (DefaultsClass && !(DefaultsClass->ClassFlags & CLASS_NoDefaults) && DefaultData)
	{
		UObject* InstanceOuter = DestObject ? DestObject->GetOuter() : static_cast<UObject*>(GTransientPackage);
		for (UProperty* P = DefaultsClass->ConstructorLink; P; P = P->NextToConstruct)
			if (P->Offset < DefaultsSize)
			{
				// Mostly the default is an empty string or array (or a null
				// instanced reference): all its bytes are zero, the block copy
				// above put those zeros in place, and a deep copy of nothing is
				// nothing. Only values within the copied bytes are judged so.
				const INT Size = P->ElementCount * P->ValueSize;
				if (P->Offset + Size <= CopyEnd && appIsZeroBlock(DefaultData + P->Offset, Size))
					continue;
				std::memset(Data + P->Offset, 0, static_cast<SIZE_T>(Size));
				P->CopyAllElements(Data + P->Offset, DefaultData + P->Offset, InstanceOuter);
			}
	}
}
