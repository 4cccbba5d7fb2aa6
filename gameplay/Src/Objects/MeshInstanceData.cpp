/*
 * Gives gameplay code access to a static mesh instance through plain functions: reading and
 * setting its flags, looking at its colours and light lists, and deleting it.
 */
#include "gameplay/Objects/MeshInstanceData.h"

#include "engine/Mesh/StaticMeshInstance.h"

INT appMeshInstanceFlags(const UStaticMeshInstance* Instance) { return Instance ? static_cast<INT>(Instance->SaveGameWord) : 0; }

void appSetMeshInstanceFlags(UStaticMeshInstance* Instance, INT Flags)
{
	if (Instance) Instance->SaveGameWord = static_cast<DWORD>(Flags);
}

void appMeshInstanceColors(UStaticMeshInstance* Instance, const TArray<FColor>*& Out)
{
	// On a null instance Out keeps its old value; otherwise it points into the instance and is
	// valid only while that lives.
	if (Instance) Out = &Instance->ColorStream.Colors;
}

void appMeshInstanceLightLists(UStaticMeshInstance* Instance, const TArray<TArray<FStaticMeshLightEntry>>*& Out)
{
	if (Instance) Out = &Instance->LightEntries;
}

void appReleaseMeshInstance(UStaticMeshInstance*& Instance)
{
	UStaticMeshInstance* Gone = Instance;
	// Forgotten first: nothing reaches it through its holder while it ends.
	Instance = nullptr;
	delete Gone;
}
