// An object with the int member Count, for the script tests whose variable
// tokens reach a member (its class is made in ScriptInterpreterTest.cpp).
#pragma once

#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"

class UScriptOwnerTestObject : public UObject
{
	DECLARE_CLASS(UScriptOwnerTestObject, UObject, 0, ScriptOwnerTest)
	INT Count;
	void StaticConstructor() { appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("Count"), CPP_PROPERTY_OFFSET(Count), TEXT(""), 0); }
};
