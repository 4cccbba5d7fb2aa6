// Calls into script from native code: a parameter record laid out like a
// function's parameter part, the call of a function named by object, the call
// of an event named by text, and the core's own events.
#pragma once

#include "core/Base/CoreTypes.h"

class UObject;
class UFunction;
class UProperty;
class FName;
class FString;
class UClass;

// A function's parameter part (parameters and return value at their offsets,
// bools as 4-byte words), cleared when made. The record owns the values it
// holds: strings and arrays are freed when it goes.
class FScriptParms
{
public:
	explicit FScriptParms(UFunction* InFunction);
	~FScriptParms();
	FScriptParms(const FScriptParms&) = delete;
	FScriptParms& operator=(const FScriptParms&) = delete;

	UFunction* GetFunction() const { return Function; }
	// The block handed to the call; none when the function has no parameter part.
	BYTE* GetData() const { return Size > 0 ? Data : nullptr; }
	INT GetSize() const { return Size; }

	// Setters answer 0 when the function has no parameter of that name or
	// the parameter is of another kind; the record is then unchanged.
	UBOOL SetInt(const TCHAR* Name, INT Value);
	UBOOL SetByte(const TCHAR* Name, BYTE Value);
	UBOOL SetFloat(const TCHAR* Name, FLOAT Value);
	UBOOL SetBool(const TCHAR* Name, UBOOL Value);
	UBOOL SetName(const TCHAR* Name, FName Value);
	UBOOL SetString(const TCHAR* Name, const TCHAR* Value);
	UBOOL SetObject(const TCHAR* Name, UObject* Value);

	// Getters read a parameter (out parameters after the call) or, with the
	// name "ReturnValue", the return value; zero for a name of another kind.
	INT GetInt(const TCHAR* Name) const;
	BYTE GetByte(const TCHAR* Name) const;
	FLOAT GetFloat(const TCHAR* Name) const;
	UBOOL GetBool(const TCHAR* Name) const;
	FName GetName(const TCHAR* Name) const;
	FString GetString(const TCHAR* Name) const;
	UObject* GetObject(const TCHAR* Name) const;

	// The slot of a parameter of the given kind (its class), or none.
	BYTE* FindSlot(const TCHAR* Name, UClass* Kind) const;

private:
	UFunction* Function;
	INT Size;
	BYTE* Data;
	alignas(16) BYTE Inline[256];
};

// Calls the function named by object on Self with the record (which may be
// none for a function without parameters), through the object's CallScriptEvent,
// so the same checks apply as to any event. A record made for another
// function is refused: the call does not run and 0 is answered.
UBOOL appCallFunction(UObject* Self, UFunction* Function, FScriptParms* Parms);
// The road of every event wrapper: finds the event by name (current state
// first) and sends it with the block; 0 when there is no such function.
UBOOL appProcessEvent(UObject* Self, FName EventName, void* Parms);

// The core's own events (wrappers named after the script event).
void eventBeginState(UObject* Self);
void eventEndState(UObject* Self);
