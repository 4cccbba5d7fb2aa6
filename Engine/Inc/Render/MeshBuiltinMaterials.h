// The three materials the static mesh draw makes for itself: the material of
// a batched section set, the wrapper that draws a material's depth, and the
// thermal-vision material every section draws with in the thermal view.
#pragma once

#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"

// The built-in materials, made once in the transient package and kept from collection.
UGHX_basic_material* appMeshBatchMaterial();
UGHX_depth_material* appMeshDepthMaterial();
UGHX_thermalvision_material* appMeshThermalMaterial();
// The particles' own, filled for each emitter drawn in the thermal view.
UGHX_thermalvision_material* appParticleThermalMaterial();
// The one material every surface's rain decals draw with.
UGHX_rain_material* appRainDecalMaterial();
