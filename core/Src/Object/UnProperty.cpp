// The property base: the value operations every kind shares.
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
