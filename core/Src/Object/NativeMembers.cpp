/*
 * Turns tables of native member descriptions into property objects that describe C++ fields.
 * appMakeNativeMemberStruct finds or builds a structure and hands its table to
 * appRegisterNativeMembers, which calls appRegisterNativeMember for each row to pick the property
 * class by kind. Array kinds get a second, inner property for their elements.
 */
#include "core/Object/NativeMembers.h"

#include "core/Base/Archive.h"
#include "core/Base/Strings.h"
#include "core/Object/UnClass.h"

namespace
{
// A member named Tags gives TagsElement.
FString NativeArrayElementName(const FNativeMember& M)
{
	FString Element(M.Name);
	Element += TEXT("Element");
	return Element;
}
}

UProperty* appRegisterNativeMember(UObject* Owner, const FNativeMember& M)
{
	UProperty* P = nullptr;
	switch (M.Kind)
	{
	case NMK_Byte: P = appRegisterNativeProperty<UByteProperty>(Owner, M.Name, M.Offset, M.Category, M.Flags); break;
	case NMK_Int: P = appRegisterNativeProperty<UIntProperty>(Owner, M.Name, M.Offset, M.Category, M.Flags); break;
	case NMK_Float: P = appRegisterNativeProperty<UFloatProperty>(Owner, M.Name, M.Offset, M.Category, M.Flags); break;
	case NMK_Name: P = appRegisterNativeProperty<UNameProperty>(Owner, M.Name, M.Offset, M.Category, M.Flags); break;
	case NMK_Str: P = appRegisterNativeProperty<UStrProperty>(Owner, M.Name, M.Offset, M.Category, M.Flags); break;
	case NMK_Object:
	{
		UObjectProperty* O = appRegisterNativeProperty<UObjectProperty>(Owner, M.Name, M.Offset, M.Category, M.Flags);
		// Without a class in the row, the property accepts any UObject.
		O->ObjectClass = M.ObjectClass ? M.ObjectClass : UObject::StaticClass();
		P = O;
		break;
	}
	case NMK_ObjectArray:
	{
		UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(Owner, M.Name, M.Offset, M.Category, M.Flags);
		// The array property, not Owner, owns the element property; its offset is 0 because it
		// counts from the start of an element.
		appRegisterNativeProperty<UObjectProperty>(A, *NativeArrayElementName(M), 0, TEXT(""), M.Flags)->ObjectClass =
			M.ObjectClass ? M.ObjectClass : UObject::StaticClass();
		P = A;
		break;
	}
	case NMK_NameArray:
	{
		UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(Owner, M.Name, M.Offset, M.Category, M.Flags);
		appRegisterNativeProperty<UNameProperty>(A, *NativeArrayElementName(M), 0, TEXT(""), M.Flags);
		P = A;
		break;
	}
	case NMK_StructArray:
	{
		UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(Owner, M.Name, M.Offset, M.Category, M.Flags);
		appRegisterStructProperty(A, *NativeArrayElementName(M), 0, M.Struct, TEXT(""), M.Flags);
		P = A;
		break;
	}
	case NMK_Vector: P = appRegisterStructProperty(Owner, M.Name, M.Offset, appNativeStruct(NAME_Vector), M.Category, M.Flags); break;
	case NMK_Rotator: P = appRegisterStructProperty(Owner, M.Name, M.Offset, appNativeStruct(NAME_Rotator), M.Category, M.Flags); break;
	case NMK_Struct: P = appRegisterStructProperty(Owner, M.Name, M.Offset, M.Struct, M.Category, M.Flags); break;
	}
	// A Count of 0 or 1 keeps the ElementCount that registration left. A kind without a case above
	// leaves P null, and null is returned.
	if (P && M.Count > 1) P->ElementCount = static_cast<_WORD>(M.Count);
	return P;
}

void appRegisterNativeMembers(UObject* Owner, const FNativeMember* Members, INT Num)
{
	// The owner prepends every property: the last member goes first.
	for (INT i = Num - 1; i >= 0; --i) appRegisterNativeMember(Owner, Members[i]);
}

UStruct* appMakeNativeMemberStruct(UObject* Outer, const TCHAR* Name, const FNativeMember* Members, INT Num, INT Size)
{
	// A structure of that name already under Outer is returned as it stands; Members and Size are
	// then ignored.
	if (UObject* Found = UObject::FindObject(UStruct::StaticClass(), Outer, Name, 1)) return static_cast<UStruct*>(Found);
	UStruct* S = static_cast<UStruct*>(UObject::ConstructObject(UStruct::StaticClass(), Outer, FName(Name), OF_Public));
	if (!S) appErrorf(TEXT("Could not make the structure %s"), Name);
	appRegisterNativeMembers(S, Members, Num);
	FArchive Ar;
	S->LayoutProperties(Ar, 0);
	// Set after the layout, so that the caller's Size stands whatever the layout worked out.
	S->PropertiesSize = Size;
	return S;
}
