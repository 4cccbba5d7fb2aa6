/*
 * Registers members of render classes as native properties by name and offset, with an empty
 * category and no flags. The scalar and object helpers return the new property so that SetCount
 * can then turn it into an array.
 */
#include "RenderProperties.h"

#include "core/Object/UnClass.h"

namespace renderprops
{
	UProperty* Byte(UClass* C, const TCHAR* Name, INT Offset) { return appRegisterNativeProperty<UByteProperty>(C, Name, Offset, TEXT(""), 0); }
	UProperty* Int(UClass* C, const TCHAR* Name, INT Offset) { return appRegisterNativeProperty<UIntProperty>(C, Name, Offset, TEXT(""), 0); }
	UProperty* Float(UClass* C, const TCHAR* Name, INT Offset) { return appRegisterNativeProperty<UFloatProperty>(C, Name, Offset, TEXT(""), 0); }

	UProperty* Object(UClass* C, const TCHAR* Name, INT Offset, UClass* ObjectClass)
	{
		UObjectProperty* P = appRegisterNativeProperty<UObjectProperty>(C, Name, Offset, TEXT(""), 0);
		// Records which class the reference is declared to hold.
		P->ObjectClass = ObjectClass;
		return P;
	}

	// The count is cut to 16 bits, so it must stay below 65536.
	void SetCount(UProperty* P, INT Count) { P->ElementCount = static_cast<_WORD>(Count); }

	void Color(UClass* C, const TCHAR* Name, INT Offset)
	{
		appRegisterStructProperty(C, Name, Offset, appNativeStruct(NAME_Color), TEXT(""), 0);
	}

	void Rotator(UClass* C, const TCHAR* Name, INT Offset)
	{
		appRegisterStructProperty(C, Name, Offset, appNativeStruct(NAME_Rotator), TEXT(""), 0);
	}
}
