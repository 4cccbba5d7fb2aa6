// The reflected structures of the core's math types. Stored values of these
// three travel as plain bytes (the tagged stream knows them by name), so the
// members below only serve text import, comparison and copying.
#include "core/Object/UnNativeRegistration.h"

#include "core/Math/Color.h"
#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"
#include "core/Object/CoreClasses.h"

namespace
{
	struct FNativeStructMember
	{
		const TCHAR* Name;
		INT Offset;
		UBOOL bFloat;
		UBOOL bByte;
	};

	UStruct* MakeStruct(EName Name, const FNativeStructMember* Members, INT Count, INT Size)
	{
		UPackage* Core = UObject::CreatePackage(nullptr, TEXT("Core"));
		UStruct* S = static_cast<UStruct*>(UObject::ConstructObject(UStruct::StaticClass(), Core, FName(Name), OF_Public));
		if (!S) appErrorf(TEXT("Could not make the native structure %s"), *FName(Name));
		// The structure prepends each member: the last one goes in first.
		for (INT i = Count - 1; i >= 0; --i)
		{
			const FNativeStructMember& M = Members[i];
			if (M.bFloat) appRegisterNativeProperty<UFloatProperty>(S, M.Name, M.Offset, TEXT(""), CPF_Edit);
			else if (M.bByte) appRegisterNativeProperty<UByteProperty>(S, M.Name, M.Offset, TEXT(""), CPF_Edit);
			else appRegisterNativeProperty<UIntProperty>(S, M.Name, M.Offset, TEXT(""), CPF_Edit);
		}
		FArchive Ar;
		S->LayoutProperties(Ar, 0);
		S->PropertiesSize = Size;
		S->AddToRootSet();
		return S;
	}

	UStruct* BuildNativeStruct(EName Name)
	{
		if (Name == NAME_Vector)
		{
			const FVector V;
			const FNativeStructMember Members[] = {{TEXT("X"), appMemberOffset(&V, &FVector::X), 1, 0},
				{TEXT("Y"), appMemberOffset(&V, &FVector::Y), 1, 0}, {TEXT("Z"), appMemberOffset(&V, &FVector::Z), 1, 0}};
			return MakeStruct(Name, Members, 3, sizeof(FVector));
		}
		if (Name == NAME_Rotator)
		{
			const FRotator R;
			const FNativeStructMember Members[] = {{TEXT("Pitch"), appMemberOffset(&R, &FRotator::Pitch), 0, 0},
				{TEXT("Yaw"), appMemberOffset(&R, &FRotator::Yaw), 0, 0}, {TEXT("Roll"), appMemberOffset(&R, &FRotator::Roll), 0, 0}};
			return MakeStruct(Name, Members, 3, sizeof(FRotator));
		}
		if (Name == NAME_Color)
		{
			const FColor C;
			const FNativeStructMember Members[] = {{TEXT("B"), appMemberOffset(&C, &FColor::B), 0, 1},
				{TEXT("G"), appMemberOffset(&C, &FColor::G), 0, 1}, {TEXT("R"), appMemberOffset(&C, &FColor::R), 0, 1},
				{TEXT("A"), appMemberOffset(&C, &FColor::A), 0, 1}};
			return MakeStruct(Name, Members, 4, sizeof(FColor));
		}
		appErrorf(TEXT("%s is not a native structure"), *FName(Name));
		return nullptr;
	}
}

UStruct* appNativeStruct(EName Name)
{
	// Found by name, not cached: the object system can be shut down and started
	// again within one process, and a structure of an earlier run is gone with it.
	UPackage* Core = UObject::CreatePackage(nullptr, TEXT("Core"));
	if (UObject* Found = UObject::FindObject(UStruct::StaticClass(), Core, *FName(Name), 1))
		return static_cast<UStruct*>(Found);
	return BuildNativeStruct(Name);
}

UStructProperty* appRegisterStructProperty(UObject* Owner, const TCHAR* Name, INT Offset, UStruct* Struct,
	const TCHAR* Category, DWORD Flags)
{
	UStructProperty* P = appRegisterNativeProperty<UStructProperty>(Owner, Name, Offset, Category, Flags);
	P->Struct = Struct;
	return P;
}
