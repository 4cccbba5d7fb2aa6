// The three materials the static mesh draw makes for itself: the material of
// a batched section set, the wrapper that draws a material's depth, and the
// thermal-vision material every section draws with in the thermal view.
#pragma once

#include "engine/Render/MaterialClasses.h"

class UGHX_basic_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_basic_material, URenderedMaterial, CLASS_Transient, Engine)

	BYTE MaterialByte = 0;

	UBOOL IsRenderable() override { return 1; }
	// A batch only ever draws depth.
	UBOOL RenderFlag3() override { return 1; }
	UBOOL RenderFlag7() override { return 1; }
	void SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
};

class UGHX_depth_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_depth_material, URenderedMaterial, CLASS_Transient, Engine)

	// The material whose depth is drawn.
	UMaterial* OriginalMaterial = nullptr;

	UBOOL IsRenderable() override { return 1; }
	UBOOL RenderFlag7() override { return 1; }
	void SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
};

class UGHX_thermalvision_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_thermalvision_material, URenderedMaterial, CLASS_Transient, Engine)

	// The section's heat (negative for cold actors), the view's thermal range and the actor's intensity.
	FLOAT Heat = 0.f;
	INT RangeLow = 0;
	INT RangeHigh = 0;
	FLOAT HeatIntensity = 0.f;

	UBOOL IsRenderable() override { return 1; }
	void SetOnRenderInterface(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
};

// The built-in materials, made once in the transient package and kept from collection.
UGHX_basic_material* appMeshBatchMaterial();
UGHX_depth_material* appMeshDepthMaterial();
UGHX_thermalvision_material* appMeshThermalMaterial();
