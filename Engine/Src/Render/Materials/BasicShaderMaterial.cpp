/*
 * Describes a material with base, normal, mask, height and environment textures to the shared
 * game-shader code. Layout hands that code the slots by address and groups them by the treatment
 * they get. The extra render passes are left to the render interface, which receives this object;
 * the interface may be null in those calls, and each then has a fallback. Validate reports
 * unsuitable textures in the editor.
 */
#include "engine/Render/Materials/BasicShaderMaterial.h"

#include "engine/Render/TexTransforms.h"

#include "core/Package/StaticClassRegistry.h"
#include "../RenderProperties.h"
#include "GameShaderImplement.h"

IMPLEMENT_CLASS(UGHX_basic_material)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_basic_material, RenderBasicMaterial)

namespace
{
	const UBOOL InstalledBasicShader = appInstallStaticClassAccessor(TEXT("UGHX_basic_material"), &UGHX_basic_material::StaticClass);

	// The order matches Sizes and Listed in Layout, so a slot added to one belongs in the other
	// too.
	FSlotNameList GBasicShaderNames("Base, Normal, SpecularMask, HeightMap, HDRMask, Environment");
}

// Registers the stored fields, including transforms and detail textures that have no entry in the
// slot name list.
void UGHX_basic_material::StaticConstructor()
{
	RENDER_BYTE(WrapLevel);
	RENDER_BYTE(WrapSaturation);
	RENDER_BYTE(WrapHue);
	RENDER_BYTE(WrapBrightness);
	RENDER_BYTE(EnvironmentSaturation);
	RENDER_BYTE(EnvironmentHue);
	RENDER_BYTE(DiffuseSaturation);
	RENDER_BYTE(DiffuseHue);
	RENDER_BYTE(SpecularSaturation);
	RENDER_BYTE(SpecularHue);
	RENDER_BYTE(SpecularBrightness);
	RENDER_BYTE(MaskWeight);
	RENDER_BYTE(SpecularMaskMapFactor);
	RENDER_BYTE(SpecularExponentMapFactor);
	RENDER_BYTE(LevelSwitch2);
	RENDER_BYTE(LevelSwitch1);
	RENDER_FLOAT(RainScale);
	RENDER_BYTE(RainStrength);
	RENDER_OBJECT(RainNormal, UMaterial);
	RENDER_OBJECT(DetailTransform2, UTexTransform);
	RENDER_OBJECT(DetailTexture2, UMaterial);
	RENDER_OBJECT(DetailTransform1, UTexTransform);
	RENDER_OBJECT(DetailTexture1, UMaterial);
	RENDER_BYTE(EnvironmentBrightness);
	RENDER_BYTE(LevelSwitch0);
	RENDER_BYTE(DiffuseBrightness);
	RENDER_BYTE(LayerSaturation);
	RENDER_BYTE(LayerHue);
	RENDER_BYTE(LayerBrightness);
	RENDER_BYTE(AlphaRef);
	RENDER_BYTE(RenderScalarByte);
	RENDER_BYTE(FacingLevel);
	RENDER_BYTE(SpecularMaskLevel);
	RENDER_BYTE(SpecularExponentLevel);
	RENDER_BYTE(SpecularSource);
	RENDER_BYTE(HeightScale);
	RENDER_OBJECT(HDRMask, UMaterial);
	RENDER_OBJECT(HeightMap, UMaterial);
	RENDER_OBJECT(Environment, UMaterial);
	RENDER_OBJECT(SpecularMaskTransform, UTexTransform);
	RENDER_OBJECT(SpecularMask, UMaterial);
	RENDER_OBJECT(NormalTransform, UTexTransform);
	RENDER_OBJECT(Normal, UMaterial);
	RENDER_OBJECT(BaseTransform, UTexTransform);
	RENDER_OBJECT(Base, UMaterial);
}

// Returns pointers into this object, so a layout must not be kept longer than the material itself.
FGameShaderLayout UGHX_basic_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Basic material");
	L.Names = &GBasicShaderNames;
	L.First = &Base;
	L.Sizes = L.Listed = {&Base, &Normal, &SpecularMask, &HeightMap, &HDRMask, &Environment};
	L.CpuChecked = {{TEXT("Base"), &Base}, {TEXT("Normal"), &Normal}, {TEXT("SpecularMask"), &SpecularMask},
		{TEXT("Environment"), &Environment}, {TEXT("HeightMap"), &HeightMap}, {TEXT("HDRMask"), &HDRMask}};
	// Each of the six listed slots is in exactly one of these two sets; the detail and rain
	// textures appear only in Unmarked.
	L.Marked = {&HeightMap, &HDRMask};
	L.Unmarked = {&Base, &Normal, &SpecularMask, &Environment, &DetailTexture1, &DetailTexture2, &RainNormal};
	return L;
}

// The interface blends the switch values of its two current render levels.
UBOOL UGHX_basic_material::QueryTargetFlag(FRenderInterface* RI)
{
	// Without an interface there are no render levels to blend, so the stored LevelSwitch0 answers
	// alone.
	return RI ? RI->GetVisionValue(this) : LevelSwitch0;
}

UBOOL UGHX_basic_material::SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	// Without an interface nothing is drawn and the result is 0.
	return RI ? RI->RenderVisionOverlayPass(this, Callback) : 0;
}

void UGHX_basic_material::SetTertiaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	if (RI) RI->RenderProjectedTexturePass(this, Callback);
}

UBOOL UGHX_basic_material::PrepareAuxTexture(FAuxTextureRecord& Out) { return gameshader::PrepareAux(BaseTransform, Out); }

void UGHX_basic_material::Validate()
{
	if (!gameshader::InEditor()) return;
	// Zero is the one value that passes.
	if (SpecularSource) gameshader::Report(this, TEXT("Invalid specular source (%s)"));
	// The checks do not stop at the first problem, so one call can report several slots.
	gameshader::Check2D(this, appSlotMaterial(&Base), TEXT("Invalid Base texture (%s)"));
	gameshader::Check2D(this, appSlotMaterial(&Normal), TEXT("Invalid Normal map (%s)"));
	gameshader::Check2D(this, appSlotMaterial(&SpecularMask), TEXT("Invalid Specular Mask map (%s)"));
	gameshader::Check2D(this, appSlotMaterial(&HeightMap), TEXT("Invalid Height map (%s)"));
	gameshader::Check2D(this, appSlotMaterial(&HDRMask), TEXT("Invalid HDR map (%s)"));
	// Environment is the one slot checked as a cube map; the other textures examined here are
	// tested as 2D.
	gameshader::CheckCube(this, appSlotMaterial(&Environment), TEXT("Invalid Environement map (%s)"));
	gameshader::Check2D(this, appSlotMaterial(&RainNormal), TEXT("Invalid RainNormal map (%s)"));
}
