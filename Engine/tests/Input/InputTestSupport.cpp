/*
 * Registers four fields of the test controller, two bytes and two floats, as properties flagged
 * CPF_Input, each tied to its member by offset; the controller's remaining fields stay plain C++
 * members.
 */
#include "InputTestSupport.h"

#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"

IMPLEMENT_CLASS(UInputTestController)

void UInputTestController::StaticConstructor()
{
	UClass* C = GetClass();
	appRegisterNativeProperty<UByteProperty>(C, TEXT("bFire"), CPP_PROPERTY_OFFSET(bFire), TEXT(""), CPF_Input);
	appRegisterNativeProperty<UByteProperty>(C, TEXT("bDuck"), CPP_PROPERTY_OFFSET(bDuck), TEXT(""), CPF_Input);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("aFire"), CPP_PROPERTY_OFFSET(aFire), TEXT(""), CPF_Input);
	appRegisterNativeProperty<UFloatProperty>(C, TEXT("aTurn"), CPP_PROPERTY_OFFSET(aTurn), TEXT(""), CPF_Input);
}
