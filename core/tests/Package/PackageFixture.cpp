/*
 * Describes the members of UPkgTestThing to the object system as properties, so that package tests
 * can save and load them by name, and offers a helper that constructs such objects. The nested
 * structure is built and laid out before the property that refers to it.
 */
#include "PackageFixture.h"
#include "core/Object/UnNativeRegistration.h"

void UPkgTestThing::StaticConstructor()
{
	UClass* C = GetClass();
	// Registered last member first: each registration goes in front.
	UArrayProperty* L = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Links"), CPP_PROPERTY_OFFSET(Links), TEXT(""), 0);
	// The element property belongs to the array property, not the class, and its offset of 0 is
	// relative to one element.
	appRegisterNativeProperty<UObjectProperty>(L, TEXT("Link"), 0, TEXT(""), 0)->ObjectClass = UObject::StaticClass();
	UArrayProperty* A = appRegisterNativeProperty<UArrayProperty>(C, TEXT("Numbers"), CPP_PROPERTY_OFFSET(Numbers), TEXT(""), 0);
	appRegisterNativeProperty<UIntProperty>(A, TEXT("Number"), 0, TEXT(""), 0);
	UStruct* Point = static_cast<UStruct*>(UObject::ConstructObject(UStruct::StaticClass(), C, FName(TEXT("PkgTestPoint"))));
	// A real instance is needed only to measure member offsets from.
	FPkgTestPoint Probe;
	appRegisterNativeProperty<UStrProperty>(Point, TEXT("Label"), appMemberOffset(&Probe, &FPkgTestPoint::Label), TEXT(""), 0);
	appRegisterNativeProperty<UIntProperty>(Point, TEXT("X"), appMemberOffset(&Probe, &FPkgTestPoint::X), TEXT(""), 0);
	FArchive Ar;
	Point->LayoutProperties(Ar, 0);
	// Set after the layout so that the size is that of the whole C++ structure, including any
	// padding at its end.
	Point->PropertiesSize = static_cast<INT>(sizeof(FPkgTestPoint));
	appRegisterNativeProperty<UStructProperty>(C, TEXT("Where"), CPP_PROPERTY_OFFSET(Where), TEXT(""), 0)->Struct = Point;
	appRegisterNativeProperty<UObjectProperty>(C, TEXT("Far"), CPP_PROPERTY_OFFSET(Far), TEXT(""), 0)->ObjectClass = UObject::StaticClass();
	appRegisterNativeProperty<UObjectProperty>(C, TEXT("Ref"), CPP_PROPERTY_OFFSET(Ref), TEXT(""), 0)->ObjectClass = UObject::StaticClass();
	appRegisterNativeProperty<UStrProperty>(C, TEXT("Title"), CPP_PROPERTY_OFFSET(Title), TEXT(""), 0);
	appRegisterNativeProperty<UNameProperty>(C, TEXT("Tag"), CPP_PROPERTY_OFFSET(Tag), TEXT(""), 0);
	// The property is bOn but the offset is that of Bits, the DWORD whose bit 0 holds it.
	appRegisterNativeProperty<UBoolProperty>(C, TEXT("bOn"), CPP_PROPERTY_OFFSET(Bits), TEXT(""), 0);
	appRegisterNativeProperty<UByteProperty>(C, TEXT("Mode"), CPP_PROPERTY_OFFSET(Mode), TEXT(""), 0);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("Scale"), CPP_PROPERTY_OFFSET(Scale), TEXT(""), 0);
	// One property covers the whole static array, so this count must match the 3 in the
	// declaration of Trio.
	appRegisterNativeProperty<UIntProperty>(C, TEXT("Trio"), CPP_PROPERTY_OFFSET(Trio), TEXT(""), 0)->ElementCount = 3;
	appRegisterNativeProperty<UIntProperty>(C, TEXT("Count"), CPP_PROPERTY_OFFSET(Count), TEXT(""), 0);
}
IMPLEMENT_CLASS(UPkgTestThing)

UPkgTestThing* coretest::MakeThing(UObject* Outer, const TCHAR* Name, DWORD Flags)
{
	return static_cast<UPkgTestThing*>(UObject::ConstructObject(UPkgTestThing::StaticClass(), Outer, FName(Name), Flags));
}
