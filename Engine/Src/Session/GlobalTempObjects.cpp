#include "engine/Session/GlobalTempObjects.h"

#include "core/Base/OutputDevice.h"
#include "core/Base/Archive.h"

IMPLEMENT_CLASS(UGlobalTempObjects)

UGlobalTempObjects* GGlobalTempObjects = nullptr;

UGlobalTempObjects::UGlobalTempObjects(EInternal X) : UObject(X)
{
	// Class default objects are laid out but never constructed; only instances join the root set.
	if (GetIndex() != INDEX_NONE && GetClass() == StaticClass()) AddToRootSet();
}

UGlobalTempObjects::~UGlobalTempObjects()
{
	DestroyOnce();
}

void UGlobalTempObjects::RegisterTempVariable(UObject** Variable)
{
	if (Variable) TempVariables.AddUniqueItem(Variable);
}

void UGlobalTempObjects::ClearVariables()
{
	for (INT i = 0; i < TempVariables.Num(); ++i)
		*TempVariables(i) = nullptr;
	TempVariables.Empty();
}

void UGlobalTempObjects::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	// Only the reference-collecting pass lets the cached objects go; package
	// loads and saves leave the variables alone.
	if (!Ar.IsLoading() && !Ar.IsSaving()) ClearVariables();
}

void UGlobalTempObjects::Destroy()
{
	UObject::Destroy();
	ClearVariables();
	if (GGlobalTempObjects == this) GGlobalTempObjects = nullptr;
}
