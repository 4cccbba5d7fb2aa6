// What builds a script-side class without a script compiler: a new class
// extending a native one, its properties and its events, whose bodies are
// natives bound by name ("intA<class>exec<event>"). The game's own classes
// are built with it, and so are the classes other content adds beside them.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "game/Rules/GameScriptClasses.h"

#include <cstring>

class UFunction;
class UStruct;
class UState;

// The property flags of an event's parameters.
inline constexpr DWORD SCRIPTPARM_In = static_cast<DWORD>(CPF_Parm);
inline constexpr DWORD SCRIPTPARM_Out = static_cast<DWORD>(CPF_Parm) | static_cast<DWORD>(CPF_OutParm);
inline constexpr DWORD SCRIPTPARM_Return = SCRIPTPARM_Out | static_cast<DWORD>(CPF_ReturnParm);

// A new class Name.Name in Package extending the native class Name.NativeSuper;
// none with Error when that class is missing or the name is taken.
UClass* appNewGameScriptClass(UObject* Package, const FGameScriptClassName& Name, FString& Error);

// Adds the structures, properties and functions of one class, and lays it out.
class FScriptClassBuilder
{
public:
	FScriptClassBuilder(UObject* InPackage, UClass* InClass) : Package(InPackage), Class(InClass) {}

	// Properties are prepended to their owner: declare each owner's last member first.
	template <class TProperty> TProperty* Property(UField* Owner, const TCHAR* Name, DWORD Flags, const TCHAR* Category = TEXT(""))
	{
		return appRegisterNativeProperty<TProperty>(Owner, Name, 0, Category, Flags);
	}
	UStructProperty* StructProperty(UField* Owner, const TCHAR* Name, UStruct* Struct, DWORD Flags, const TCHAR* Category = TEXT(""));
	UClassProperty* ClassProperty(UField* Owner, const TCHAR* Name, UClass* MetaClass, DWORD Flags, const TCHAR* Category);
	UObjectProperty* ObjectProperty(UField* Owner, const TCHAR* Name, UClass* ObjectClass, DWORD Flags);
	// A native-bound event; its parameters follow through the returned function.
	UFunction* Event(const TCHAR* Name);
	// A state of the class without state code: the moves' states that natives test and enter.
	UState* State(const TCHAR* Name);
	// Lays out every function (parameter block as the loader computes it)
	// and the class, makes its defaults from the super class's, and binds.
	void Finish();

	template <class T> void GetDefault(const TCHAR* PropertyName, T& Value)
	{
		if (BYTE* Slot = DefaultSlot(PropertyName, sizeof(T))) std::memcpy(&Value, Slot, sizeof(T));
	}
	template <class T> void SetDefault(const TCHAR* PropertyName, const T& Value)
	{
		if (BYTE* Slot = DefaultSlot(PropertyName, sizeof(T))) std::memcpy(Slot, &Value, sizeof(T));
	}

	UObject* Package;
	UClass* Class;
	TArray<UFunction*> Functions;

private:
	BYTE* DefaultSlot(const TCHAR* PropertyName, SIZE_T Size);
};
