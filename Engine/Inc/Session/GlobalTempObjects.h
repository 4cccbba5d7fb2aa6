// The registry of global variables that cache temporary objects. Every
// reference-collecting pass of the garbage collector clears the registered
// variables, so their objects can be collected and are made again on demand.
#pragma once

#include "core/Object/UnClass.h"
#include "core/Base/DynamicArray.h"

class UGlobalTempObjects : public UObject
{
	DECLARE_BASE_CLASS(UGlobalTempObjects, UObject, CLASS_Transient, Engine)

	// Addresses of the registered variables.
	TArray<UObject**> TempVariables;

	explicit UGlobalTempObjects(EInternal X);
	~UGlobalTempObjects() override;

	// Registers the variable once.
	void RegisterTempVariable(UObject** Variable);
	void Destroy() override;
	void Serialize(FArchive& Ar) override;

private:
	void ClearVariables();
};

extern UGlobalTempObjects* GGlobalTempObjects;

// Stores Object in the global Variable and registers the variable with the registry.
template <class T> T* appRegisterTempObject(T*& Variable, T* Object)
{
	Variable = Object;
	if (GGlobalTempObjects) GGlobalTempObjects->RegisterTempVariable(reinterpret_cast<UObject**>(&Variable));
	return Object;
}
