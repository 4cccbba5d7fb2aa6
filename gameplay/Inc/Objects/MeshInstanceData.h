// The per-instance mesh data a lamp or a computer keeps (a static-mesh
// instance: its flag word, its colour per vertex and its light lists), and
// the mesh-instance queries they answer from it.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"

class UStaticMeshInstance;
struct FColor;
struct FStaticMeshLightEntry;

// 0 without an instance.
INT appMeshInstanceFlags(const UStaticMeshInstance* Instance);
// Nothing without an instance.
void appSetMeshInstanceFlags(UStaticMeshInstance* Instance, INT Flags);
// The instance's list (empty where it holds none); Out untouched without an instance.
void appMeshInstanceColors(UStaticMeshInstance* Instance, const TArray<FColor>*& Out);
void appMeshInstanceLightLists(UStaticMeshInstance* Instance, const TArray<TArray<FStaticMeshLightEntry>>*& Out);
// Ends the instance and forgets it.
void appReleaseMeshInstance(UStaticMeshInstance*& Instance);
