/*
 * Hands out shared material objects, each built on the first call for its slot and kept for later
 * calls.
 */
#include "engine/Render/MeshBuiltinMaterials.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"

namespace
{
	template <class T> T* MakeKept(T*& Slot)
	{
		if (!Slot)
		{
			Slot = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage, FName(NAME_None)));
			// The collector does not see these plain globals, so the root set is what keeps the
			// object alive. If construction fails, the slot stays null and the next call tries
			// again.
			if (Slot) Slot->AddToRootSet();
		}
		return Slot;
	}

	UGHX_basic_material* GBatchMaterial = nullptr;
	UGHX_depth_material* GDepthMaterial = nullptr;
	UGHX_thermalvision_material* GThermalMaterial = nullptr;
	UGHX_thermalvision_material* GParticleThermalMaterial = nullptr;
	UGHX_rain_material* GRainDecalMaterial = nullptr;
}

UGHX_basic_material* appMeshBatchMaterial()
{
	return MakeKept(GBatchMaterial);
}

UGHX_depth_material* appMeshDepthMaterial()
{
	return MakeKept(GDepthMaterial);
}

UGHX_thermalvision_material* appMeshThermalMaterial()
{
	return MakeKept(GThermalMaterial);
}

UGHX_thermalvision_material* appParticleThermalMaterial()
{
	return MakeKept(GParticleThermalMaterial);
}

UGHX_rain_material* appRainDecalMaterial()
{
	return MakeKept(GRainDecalMaterial);
}
