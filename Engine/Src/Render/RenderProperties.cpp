#include "RenderProperties.h"

#include "core/Math/Color.h"
#include "core/Math/Rotator.h"
#include "core/Base/Archive.h"
#include "core/Base/Strings.h"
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

	namespace
	{
		// One structure per member, inside the class: a property names its own layout.
		UStruct* MakeStruct(UClass* C, const FString& Name)
		{
			return static_cast<UStruct*>(UObject::ConstructObject(UStruct::StaticClass(), C, FName(*Name)));
		}
		void Finish(UStruct* S, INT Size)
		{
			FArchive Ar;
			S->LayoutProperties(Ar, 0);
			S->PropertiesSize = Size;
		}
	}

	void Color(UClass* C, const TCHAR* Name, INT Offset)
	{
		FString StructName(Name);
		StructName += TEXT("Color");
		UStruct* S = MakeStruct(C, StructName);
		FColor Probe;
		// Prepended: the last member first.
		appRegisterNativeProperty<UByteProperty>(S, TEXT("A"), appMemberOffset(&Probe, &FColor::A), TEXT(""), 0);
		appRegisterNativeProperty<UByteProperty>(S, TEXT("R"), appMemberOffset(&Probe, &FColor::R), TEXT(""), 0);
		appRegisterNativeProperty<UByteProperty>(S, TEXT("G"), appMemberOffset(&Probe, &FColor::G), TEXT(""), 0);
		appRegisterNativeProperty<UByteProperty>(S, TEXT("B"), appMemberOffset(&Probe, &FColor::B), TEXT(""), 0);
		Finish(S, sizeof(FColor));
		appRegisterNativeProperty<UStructProperty>(C, Name, Offset, TEXT(""), 0)->Struct = S;
	}

	void Rotator(UClass* C, const TCHAR* Name, INT Offset)
	{
		FString StructName(Name);
		StructName += TEXT("Rotator");
		UStruct* S = MakeStruct(C, StructName);
		FRotator Probe;
		appRegisterNativeProperty<UIntProperty>(S, TEXT("Roll"), appMemberOffset(&Probe, &FRotator::Roll), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(S, TEXT("Yaw"), appMemberOffset(&Probe, &FRotator::Yaw), TEXT(""), 0);
		appRegisterNativeProperty<UIntProperty>(S, TEXT("Pitch"), appMemberOffset(&Probe, &FRotator::Pitch), TEXT(""), 0);
		Finish(S, sizeof(FRotator));
		appRegisterNativeProperty<UStructProperty>(C, Name, Offset, TEXT(""), 0)->Struct = S;
	}
}
