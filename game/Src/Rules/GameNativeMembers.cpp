/*
 * Turns tables of native members into script properties, so that script reaches the same memory as
 * the native code. Each entry's kind picks the property class and its offset places it on the
 * owner. A table goes either onto an owner that already exists or onto a structure made here,
 * which runs through the same registration before it is laid out.
 */
#include "GameNativeMembers.h"

#include "core/Base/Archive.h"
#include "core/Object/UnClass.h"

namespace
{
	// Game members are edited and stored like the engine's.
	constexpr DWORD GameMemberFlags = CPF_Edit;

	UProperty* RegisterOne(UObject* Owner, const FGameMember& M)
	{
		UProperty* P = nullptr;
		// A kind without a case leaves P null, and nothing is registered for that entry.
		switch (M.Kind)
		{
		case GMK_Byte: P = appRegisterNativeProperty<UByteProperty>(Owner, M.Name, M.Offset, TEXT(""), GameMemberFlags); break;
		case GMK_Int: P = appRegisterNativeProperty<UIntProperty>(Owner, M.Name, M.Offset, TEXT(""), GameMemberFlags); break;
		case GMK_Float: P = appRegisterNativeProperty<UFloatProperty>(Owner, M.Name, M.Offset, TEXT(""), GameMemberFlags); break;
		case GMK_Name: P = appRegisterNativeProperty<UNameProperty>(Owner, M.Name, M.Offset, TEXT(""), GameMemberFlags); break;
		case GMK_Str: P = appRegisterNativeProperty<UStrProperty>(Owner, M.Name, M.Offset, TEXT(""), GameMemberFlags); break;
		case GMK_Object:
		{
			UObjectProperty* O = appRegisterNativeProperty<UObjectProperty>(Owner, M.Name, M.Offset, TEXT(""), GameMemberFlags);
			// An entry that names no class accepts any object.
			O->ObjectClass = M.ObjectClass ? M.ObjectClass : UObject::StaticClass();
			P = O;
			break;
		}
		case GMK_Vector: P = appRegisterStructProperty(Owner, M.Name, M.Offset, appNativeStruct(NAME_Vector), TEXT(""), GameMemberFlags); break;
		case GMK_Rotator: P = appRegisterStructProperty(Owner, M.Name, M.Offset, appNativeStruct(NAME_Rotator), TEXT(""), GameMemberFlags); break;
		case GMK_Struct: P = appRegisterStructProperty(Owner, M.Name, M.Offset, M.Struct, TEXT(""), GameMemberFlags); break;
		}
		// A count of 0 or 1 leaves a single value; 4 makes an array of four.
		if (P && M.Count > 1) P->ElementCount = static_cast<_WORD>(M.Count);
		return P;
	}
}

void appRegisterGameMembers(UObject* Owner, const FGameMember* Members, INT Num)
{
	// The owner prepends every property: the last member goes first.
	for (INT i = Num - 1; i >= 0; --i) RegisterOne(Owner, Members[i]);
}

UStruct* appMakeGameStruct(UObject* Outer, const TCHAR* Name, const FGameMember* Members, INT Num, INT Size)
{
	// A structure already under this outer is returned as it stands, with Members and Size
	// ignored, so repeated calls share one.
	if (UObject* Found = UObject::FindObject(UStruct::StaticClass(), Outer, Name, 1)) return static_cast<UStruct*>(Found);
	UStruct* S = static_cast<UStruct*>(UObject::ConstructObject(UStruct::StaticClass(), Outer, FName(Name), OF_Public));
	if (!S) appErrorf(TEXT("Could not make the structure %s"), Name);
	appRegisterGameMembers(S, Members, Num);
	FArchive Ar;
	S->LayoutProperties(Ar, 0);
	// Set after the layout so that the caller's size stands: a 16-byte native structure whose
	// table names only two ints still takes 16.
	S->PropertiesSize = Size;
	return S;
}
