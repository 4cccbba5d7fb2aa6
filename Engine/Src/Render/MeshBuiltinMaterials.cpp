#include "engine/Render/MeshBuiltinMaterials.h"

#include "engine/Render/RenderInterface.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UGHX_basic_material)
IMPLEMENT_CLASS(UGHX_depth_material)
IMPLEMENT_CLASS(UGHX_thermalvision_material)

namespace
{
	const UBOOL InstalledBasic = appInstallStaticClassAccessor(TEXT("UGHX_basic_material"), &UGHX_basic_material::StaticClass);
	const UBOOL InstalledDepth = appInstallStaticClassAccessor(TEXT("UGHX_depth_material"), &UGHX_depth_material::StaticClass);
	const UBOOL InstalledThermal =
		appInstallStaticClassAccessor(TEXT("UGHX_thermalvision_material"), &UGHX_thermalvision_material::StaticClass);

	template <class T> T* MakeKept(T*& Slot)
	{
		if (!Slot)
		{
			Slot = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), GTransientPackage, FName(NAME_None)));
			if (Slot) Slot->AddToRootSet();
		}
		return Slot;
	}

	UGHX_basic_material* GBatchMaterial = nullptr;
	UGHX_depth_material* GDepthMaterial = nullptr;
	UGHX_thermalvision_material* GThermalMaterial = nullptr;
}

void UGHX_basic_material::SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	if (RI) RI->RenderBasicMaterial(this, Callback);
}

void UGHX_depth_material::SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	if (RI) RI->RenderDepthMaterial(this, Callback);
}

void UGHX_thermalvision_material::SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	if (RI) RI->RenderThermalVisionMaterial(this, Callback);
}

UGHX_basic_material* appMeshBatchMaterial()
{
	UGHX_basic_material* M = MakeKept(GBatchMaterial);
	if (M) M->MaterialByte = 0;
	return M;
}

UGHX_depth_material* appMeshDepthMaterial()
{
	return MakeKept(GDepthMaterial);
}

UGHX_thermalvision_material* appMeshThermalMaterial()
{
	return MakeKept(GThermalMaterial);
}
