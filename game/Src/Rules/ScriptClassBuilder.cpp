/*
 * Builds a script class in memory at run time: a new class is made under a native super,
 * properties, events and states are hung on it, and a last step lays it out and creates its
 * defaults. appNewGameScriptClass makes such a class, the builder's methods fill one in, and
 * Finish must come after the last of them. DefaultSlot depends on Finish, because it hands out
 * addresses inside the defaults buffer that Finish allocates.
 */
#include "game/Rules/ScriptClassBuilder.h"

#include "core/Base/Archive.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnFunction.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"

namespace
{
	// A function raised by native code: it must be found by name whatever calls it.
	constexpr DWORD FunctionFlagEvent = 0x00000800;
}

UClass* appNewGameScriptClass(UObject* Package, const FGameScriptClassName& Name, FString& Error)
{
	UClass* Super = appGetStaticClass(Name.NativeSuper);
	if (!Super)
	{
		Error = FString::Printf(TEXT("the native class %s is missing"), Name.NativeSuper);
		return nullptr;
	}
	// The search is for any kind of object, so a name taken by something other than a class is
	// refused too.
	if (UObject::FindObject(UObject::StaticClass(), Package, Name.Name))
	{
		Error = FString::Printf(TEXT("%s already exists in %s"), Name.Name, Package->GetName());
		return nullptr;
	}
	UClass* C = ConstructObject<UClass>(UClass::StaticClass(), Package, FName(Name.Name), OF_Public | OF_Standalone);
	C->SuperField = Super;
	C->ClassFlags |= Super->ClassFlags & CLASS_Inherit;
	C->WithinClass = Super->WithinClass;
	C->ConfigName = Super->ConfigName;
	C->IgnoreMask = ~static_cast<QWORD>(0);
	return C;
}

UStructProperty* FScriptClassBuilder::StructProperty(UField* Owner, const TCHAR* Name, UStruct* Struct, DWORD Flags, const TCHAR* Category)
{
	UStructProperty* P = Property<UStructProperty>(Owner, Name, Flags, Category);
	P->Struct = Struct;
	return P;
}

UClassProperty* FScriptClassBuilder::ClassProperty(UField* Owner, const TCHAR* Name, UClass* MetaClass, DWORD Flags, const TCHAR* Category)
{
	UClassProperty* P = Property<UClassProperty>(Owner, Name, Flags, Category);
	P->ObjectClass = UClass::StaticClass();
	P->MetaClass = MetaClass;
	return P;
}

UObjectProperty* FScriptClassBuilder::ObjectProperty(UField* Owner, const TCHAR* Name, UClass* ObjectClass, DWORD Flags)
{
	UObjectProperty* P = Property<UObjectProperty>(Owner, Name, Flags);
	P->ObjectClass = ObjectClass;
	return P;
}

UFunction* FScriptClassBuilder::Event(const TCHAR* Name)
{
	// The class is both the outer and the owner of the field. The function also goes into
	// Functions so that Finish can lay it out and bind it, so its parameters must be added before
	// then.
	UFunction* F = ConstructObject<UFunction>(UFunction::StaticClass(), Class, FName(Name), OF_Public);
	F->FunctionFlags = FUNC_Native | FunctionFlagEvent;
	Class->AddChildField(F);
	Functions.AddItem(F);
	return F;
}

UState* FScriptClassBuilder::State(const TCHAR* Name)
{
	UState* S = ConstructObject<UState>(UState::StaticClass(), Class, FName(Name), OF_Public);
	// The state lets every event through, as its class does.
	S->IgnoreMask = ~static_cast<QWORD>(0);
	// Finish goes over the functions and the class but not the states, so a state is laid out
	// here.
	FArchive Ar;
	S->LayoutProperties(Ar, 1);
	Class->AddChildField(S);
	return S;
}

void FScriptClassBuilder::Finish()
{
	FArchive Ar;
	for (INT i = 0; i < Functions.Num(); ++i)
	{
		UFunction* F = Functions(i);
		F->LayoutProperties(Ar, 1);
		F->CountParms();
		// Events in the probe range are only delivered while the class probes them.
		const INT NameIndex = F->GetFName().GetIndex();
		// The bit is the distance from the first probe name: an index of SCRIPT_FIRST_PROBE + 5
		// sets bit 5. The 64-bit cast keeps shifts of 32 and more valid.
		if (NameIndex >= SCRIPT_FIRST_PROBE && NameIndex <= SCRIPT_LAST_PROBE)
			Class->ProbeMask |= static_cast<QWORD>(1) << (NameIndex - SCRIPT_FIRST_PROBE);
	}
	Class->LayoutProperties(Ar, 1);
	// Bound first: the default object is built by the native class's constructor.
	Class->Bind();
	for (INT i = 0; i < Functions.Num(); ++i) Functions(i)->Bind();
	// Sized only after the layout above, and zeroed so that a default nobody sets reads as zero.
	Class->Defaults.Empty();
	Class->Defaults.AddZeroed(Class->GetInstanceSize());
	UObject::InitClassDefaults(&Class->Defaults(0), Class, 0);
}

BYTE* FScriptClassBuilder::DefaultSlot(const TCHAR* PropertyName, SIZE_T Size)
{
	UProperty* P = Class->FindProperty(PropertyName);
	// An unknown name and a slot running past the buffer both give null: with 100 bytes of
	// defaults, offset 96 can hold 4 bytes but not 8.
	if (!P || P->Offset + static_cast<INT>(Size) > Class->Defaults.Num()) return nullptr;
	return &Class->Defaults(P->Offset);
}
