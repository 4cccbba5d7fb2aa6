// The game's shader materials that stand for other materials: the combine
// material draws up to five in turn, the state material picks one of three by
// the draw callback's state, the depth and thermal-vision materials wrap the
// material of the surface being drawn, and the volumetric material has only
// a colour. Every walk through their sub-materials is bounded like the
// material tree's own.
#pragma once

#include "engine/Render/Materials/GameShaderSlots.h"

enum { COMBINE_SLOTS = 5 };

class UGHX_combine_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_combine_material, URenderedMaterial, 0, Engine)

	UMaterial* Materials[COMBINE_SLOTS];

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag2() override;
	UBOOL RenderFlag3() override;
	UBOOL RenderFlag4() override;
	UBOOL RenderFlag5() override;
	INT RenderValue1() override;
	UBOOL RenderFlag6() override;
	UBOOL RenderFlag7() override;
	UBOOL RenderFlag8() override;
	UBOOL QueryTargetFlag(FRenderInterface* RI) override;
	UBOOL SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
	void SetTertiaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
	UBOOL PrepareAuxTexture(FAuxTextureRecord& Out) override;
	void Validate() override;
};

class UGHX_state_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_state_material, URenderedMaterial, 0, Engine)

	UMaterial* Default;
	UMaterial* State1;
	UMaterial* State2;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag2() override;
	UBOOL RenderFlag3() override;
	UBOOL RenderFlag4() override;
	UBOOL RenderFlag5() override;
	INT RenderValue1() override;
	UBOOL RenderFlag6() override;
	FLOAT RenderScalar1() override;
	UBOOL RenderFlag7() override;
	UBOOL RenderFlag8() override;
	UBOOL QueryTargetFlag(FRenderInterface* RI) override;
	UBOOL SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
	void SetTertiaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback) override;
	UBOOL PrepareAuxTexture(FAuxTextureRecord& Out) override;

	// The sub-material for the callback's state: 0 Default, 1 and 2 their
	// state (Default when it is empty), anything else none.
	UMaterial* GetStateMaterial(const FMaterialPassCallback* Callback);
};

// Draws the surface of the material it wraps into a depth pass.
class UGHX_depth_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_depth_material, URenderedMaterial, 0, Engine)

	UMaterial* OriginalMaterial;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag3() override { return 1; }
	UBOOL RenderFlag5() override { return 0; }
	UBOOL RenderFlag7() override { return 1; }
};

// Bits of UGHX_thermalvision_material::ThermalFlags written by the renderers.
enum
{
	THERMAL_Lit = 0x1,
	THERMAL_Additive = 0x4,
};

// Draws any surface in the thermal view; the renderers fill it before each draw.
class UGHX_thermalvision_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_thermalvision_material, URenderedMaterial, 0, Engine)

	// The material of the surface being drawn.
	UMaterial* WrappedMaterial;
	// The object's heat (negative for cold objects).
	FLOAT ThermalValue;
	// The object's heat intensity in the lit thermal mode.
	FLOAT ThermalValue2;
	// The level's thermal range.
	INT ThermalPair[2];
	DWORD ThermalFlags;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS

	virtual void SetThermalValue(FLOAT Value) { ThermalValue = Value; }
	virtual void SetThermalValue2(FLOAT Value) { ThermalValue2 = Value; }
	virtual void SetThermalPair(INT Low, INT High)
	{
		ThermalPair[0] = Low;
		ThermalPair[1] = High;
	}
};

class UGHX_volumetric_material : public URenderedMaterial
{
	DECLARE_CLASS(UGHX_volumetric_material, URenderedMaterial, 0, Engine)

	BYTE VolumeBrightness;
	BYTE VolumeHue;
	BYTE VolumeSaturation;

	void StaticConstructor();
	DECLARE_GAME_SHADER_SLOTS
	UBOOL RenderFlag4() override { return 1; }
	UBOOL RenderFlag5() override { return 0; }
};
