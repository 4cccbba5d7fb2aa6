#include "RenderProperties.h"

#include "core/Object/UnClass.h"

namespace renderprops
{
	void Byte(UClass* C, const TCHAR* Name, INT Offset) { appRegisterNativeProperty<UByteProperty>(C, Name, Offset, TEXT(""), 0); }
	void Int(UClass* C, const TCHAR* Name, INT Offset) { appRegisterNativeProperty<UIntProperty>(C, Name, Offset, TEXT(""), 0); }
	void Float(UClass* C, const TCHAR* Name, INT Offset) { appRegisterNativeProperty<UFloatProperty>(C, Name, Offset, TEXT(""), 0); }

	void Object(UClass* C, const TCHAR* Name, INT Offset, UClass* ObjectClass)
	{
		appRegisterNativeProperty<UObjectProperty>(C, Name, Offset, TEXT(""), 0)->ObjectClass = ObjectClass;
	}

	void Color(UClass* C, const TCHAR* Name, INT Offset)
	{
		appRegisterStructProperty(C, Name, Offset, appNativeStruct(NAME_Color), TEXT(""), 0);
	}

	void Rotator(UClass* C, const TCHAR* Name, INT Offset)
	{
		appRegisterStructProperty(C, Name, Offset, appNativeStruct(NAME_Rotator), TEXT(""), 0);
	}
}
