// Calls into script from native code: parameter records, calls of functions
// named by object, events named by text and the core's own events.
#include "core/Script/ScriptEvents.h"
#include "core/Script/ScriptFrame.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Base/Names.h"
#include "core/Base/CharFunctions.h"

#include <cstring>

// The record stands for the leading bytes of the callee's local block, which appCallScriptEvent
// copies in before the call and back out after it. A null function leaves Size at 0, and every
// slot lookup then fails.
FScriptParms::FScriptParms(UFunction* InFunction) : Function(InFunction), Size(0), Data(Inline)
{
	// Clamped just as appCallScriptEvent clamps its copies, so both agree on the length: ParmsSize
	// 24 with PropertiesSize 16 gives 16.
	if (Function) Size = Function->ParmsSize <= Function->PropertiesSize ? Function->ParmsSize : Function->PropertiesSize;
	if (Size > static_cast<INT>(sizeof(Inline)))
		Data = static_cast<BYTE*>(appMalloc(static_cast<SIZE_T>(Size), TEXT("ScriptParms")));
	// Slots that are never set must read as empty, because SetString assigns over them and the
	// destructor frees them.
	if (Size > 0) std::memset(Data, 0, static_cast<SIZE_T>(Size));
}

FScriptParms::~FScriptParms()
{
	// The event frees only what lies past the parameters, so strings it copied back are freed
	// here. The link also holds locals, which the width test leaves out.
	if (Function)
		for (UProperty* P = Function->ConstructorLink; P; P = P->NextToConstruct)
			if (static_cast<INT>(P->Offset) + P->GetSize() <= Size) P->FreeValue(Data + P->Offset);
	if (Data != Inline) appFree(Data);
}

BYTE* FScriptParms::FindSlot(const TCHAR* Name, UClass* Kind) const
{
	if (!Function || !Name) return nullptr;
	for (UField* Field = Function->Children; Field; Field = Field->Next)
	{
		UProperty* P = Cast<UProperty>(Field);
		// Parameters lead the list, so the first other field ends the search and a local of the
		// same name is never found.
		if (!P || !(P->PropFlags & CPF_Parm)) break;
		if (appStricmp(P->GetName(), Name) != 0) continue;
		// A parameter outside the record (a damaged layout) has no slot.
		if (!P->IsA(Kind) || static_cast<INT>(P->Offset) + P->GetSize() > Size) return nullptr;
		return Data + P->Offset;
	}
	return nullptr;
}

namespace
{
	// The value is copied as raw bytes, so T must have the width the kind stores; FindSlot checks
	// the property's width, not T's.
	template <typename TKind, typename T> UBOOL SetSlot(const FScriptParms& Record, const TCHAR* Name, const T& Value)
	{
		BYTE* Slot = Record.FindSlot(Name, TKind::StaticClass());
		if (!Slot) return 0;
		std::memcpy(Slot, &Value, sizeof(T));
		return 1;
	}
	template <typename TKind, typename T> T GetSlot(const FScriptParms& Record, const TCHAR* Name)
	{
		// A missing slot reads as zero, just like a stored zero.
		T Value{};
		if (const BYTE* Slot = Record.FindSlot(Name, TKind::StaticClass())) std::memcpy(&Value, Slot, sizeof(T));
		return Value;
	}
	// Parameters never share a word, so a bool parameter is its whole word.
	DWORD BoolMask(const FScriptParms& Record, const TCHAR* Name)
	{
		for (UField* Field = Record.GetFunction() ? Record.GetFunction()->Children : nullptr; Field; Field = Field->Next)
			if (UBoolProperty* B = Cast<UBoolProperty>(Field))
				if (appStricmp(B->GetName(), Name) == 0) return B->Mask ? B->Mask : 1;
		return 1;
	}
}

UBOOL FScriptParms::SetInt(const TCHAR* Name, INT Value) { return SetSlot<UIntProperty>(*this, Name, Value); }
UBOOL FScriptParms::SetByte(const TCHAR* Name, BYTE Value) { return SetSlot<UByteProperty>(*this, Name, Value); }
UBOOL FScriptParms::SetFloat(const TCHAR* Name, FLOAT Value) { return SetSlot<UFloatProperty>(*this, Name, Value); }
UBOOL FScriptParms::SetBool(const TCHAR* Name, UBOOL Value)
{
	// True is stored as the property's own bit: with a mask of 4 the word becomes 4, and GetBool
	// tests that same bit.
	const DWORD Word = Value ? BoolMask(*this, Name) : 0;
	return SetSlot<UBoolProperty>(*this, Name, Word);
}
UBOOL FScriptParms::SetName(const TCHAR* Name, FName Value) { return SetSlot<UNameProperty>(*this, Name, Value); }
UBOOL FScriptParms::SetObject(const TCHAR* Name, UObject* Value) { return SetSlot<UObjectProperty>(*this, Name, Value); }
UBOOL FScriptParms::SetString(const TCHAR* Name, const TCHAR* Value)
{
	// Assigned as an FString, not copied as bytes, since the destructor will free what the slot
	// holds.
	BYTE* Slot = FindSlot(Name, UStrProperty::StaticClass());
	if (!Slot) return 0;
	*reinterpret_cast<FString*>(Slot) = Value ? Value : TEXT("");
	return 1;
}

INT FScriptParms::GetInt(const TCHAR* Name) const { return GetSlot<UIntProperty, INT>(*this, Name); }
BYTE FScriptParms::GetByte(const TCHAR* Name) const { return GetSlot<UByteProperty, BYTE>(*this, Name); }
FLOAT FScriptParms::GetFloat(const TCHAR* Name) const { return GetSlot<UFloatProperty, FLOAT>(*this, Name); }
UBOOL FScriptParms::GetBool(const TCHAR* Name) const
{
	return (GetSlot<UBoolProperty, DWORD>(*this, Name) & BoolMask(*this, Name)) ? 1 : 0;
}
FName FScriptParms::GetName(const TCHAR* Name) const
{
	const BYTE* Slot = FindSlot(Name, UNameProperty::StaticClass());
	return Slot ? *reinterpret_cast<const FName*>(Slot) : FName(NAME_None);
}
FString FScriptParms::GetString(const TCHAR* Name) const
{
	const BYTE* Slot = FindSlot(Name, UStrProperty::StaticClass());
	return Slot ? *reinterpret_cast<const FString*>(Slot) : FString();
}
UObject* FScriptParms::GetObject(const TCHAR* Name) const { return GetSlot<UObjectProperty, UObject*>(*this, Name); }

UBOOL appCallFunction(UObject* Self, UFunction* Function, FScriptParms* Parms)
{
	// A record built for another function could be shorter than the bytes the event copies.
	if (!Self || !Function || (Parms && Parms->GetFunction() != Function)) return 0;
	Self->CallScriptEvent(Function, Parms ? Parms->GetData() : nullptr);
	// This says the call was handed on, not that a body ran: a disabled probe or a pending delete
	// ends it silently.
	return 1;
}

// Parms is a raw block of unchecked size: unless null, it must span the function's clamped
// ParmsSize, as it is read and written back.
UBOOL appProcessEvent(UObject* Self, FName EventName, void* Parms)
{
	return appSendScriptEvent(Self, EventName, Parms);
}

// The result is dropped, so an object without this event is passed over quietly.
void eventBeginState(UObject* Self) { appProcessEvent(Self, FName(NAME_BeginState), nullptr); }
void eventEndState(UObject* Self) { appProcessEvent(Self, FName(NAME_EndState), nullptr); }
