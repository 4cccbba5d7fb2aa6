/*
 * Defines the glass, water, reflection and rain materials: the properties they register, the
 * layouts of their texture slots, and the few operations that differ between them. The generated
 * slot operations read Layout() for sizes, names, CPU texture checks and marking. Glass and
 * reflection hand their secondary pass to the render interface, and glass and rain fill the
 * auxiliary texture record from BaseTransform. Glass, water and rain also have marking or
 * unmarking methods of their own, which work on slot sets written at the call instead of the
 * layout.
 */
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"

#include "engine/Level/Actor.h"
#include "engine/Render/TexTransforms.h"

#include "core/Package/StaticClassRegistry.h"
#include "../RenderProperties.h"
#include "GameShaderImplement.h"

IMPLEMENT_CLASS(UGHX_glass_material)
IMPLEMENT_CLASS(UGHX_water_material)
IMPLEMENT_CLASS(UGHX_reflection_material)
IMPLEMENT_CLASS(UGHX_rain_material)

IMPLEMENT_GAME_SHADER_SLOTS(UGHX_glass_material, RenderGlassMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_water_material, RenderWaterMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_reflection_material, RenderReflectionMaterial)
IMPLEMENT_GAME_SHADER_SLOTS(UGHX_rain_material, RenderRainMaterial)

namespace
{
	// The non-short-circuit & makes sure all four accessors are installed, whatever the earlier
	// calls return.
	const UBOOL InstalledReflectiveShaders =
		appInstallStaticClassAccessor(TEXT("UGHX_glass_material"), &UGHX_glass_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_water_material"), &UGHX_water_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_reflection_material"), &UGHX_reflection_material::StaticClass) &
		appInstallStaticClassAccessor(TEXT("UGHX_rain_material"), &UGHX_rain_material::StaticClass);

	// VisitSlots pairs these names with Listed by index, so the order must match each Layout():
	// here name 2, HeightMap, goes with the third listed slot. Reordering one list alone would
	// show textures under wrong names.
	FSlotNameList GGlassNames("Base, Normal, HeightMap, Environment");
	FSlotNameList GWaterNames("Refraction, Environment");
	FSlotNameList GReflectionNames("Base, Dirt, CleanMask");
	FSlotNameList GRainNames("Base");
}

// --- Glass ---------------------------------------------------------------------------------

void UGHX_glass_material::StaticConstructor()
{
	RENDER_BYTE(DiffuseSaturation);
	RENDER_BYTE(DiffuseHue);
	RENDER_BYTE(DiffuseBrightness);
	RENDER_BYTE(MaskWeight);
	RENDER_BYTE(SpecularMaskMapFactor);
	RENDER_BYTE(SpecularExponentLevel);
	RENDER_BYTE(SpecularExponentMapFactor);
	RENDER_FLOAT(RainScale);
	RENDER_BYTE(RainStrength);
	RENDER_OBJECT(RainNormal, UMaterial);
	RENDER_BYTE(EnvironmentSaturation);
	RENDER_BYTE(EnvironmentHue);
	RENDER_BYTE(EnvironmentBrightness);
	RENDER_BYTE(RenderScalarByte);
	RENDER_BYTE(FacingLevel);
	RENDER_BYTE(SpecularLevel);
	RENDER_BYTE(Alpha);
	RENDER_INT(GlassFlags);
	RENDER_BYTE(HeightScale);
	RENDER_OBJECT(HeightMap, UMaterial);
	RENDER_OBJECT(Environment, UMaterial);
	RENDER_OBJECT(NormalTransform, UTexTransform);
	RENDER_OBJECT(Normal, UMaterial);
	RENDER_OBJECT(BaseTransform, UTexTransform);
	RENDER_OBJECT(Base, UMaterial);
}

FGameShaderLayout UGHX_glass_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Glass material");
	L.Names = &GGlassNames;
	L.First = &Base;
	// The order also sets the size: with Base empty, Normal gives both U and V size. RainNormal is
	// left out here, so it neither counts for sizes nor appears in the slot list, though the CPU
	// texture check below covers it.
	L.Sizes = L.Listed = {&Base, &Normal, &HeightMap, &Environment};
	// The check reports the environment before the height map, unlike the slot list.
	L.CpuChecked = {{TEXT("Base"), &Base}, {TEXT("Normal"), &Normal}, {TEXT("Environment"), &Environment},
		{TEXT("HeightMap"), &HeightMap}, {TEXT("RainNormal"), &RainNormal}};
	return L;
}

UBOOL UGHX_glass_material::SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	// The interface's answer is the result; without an interface there is no pass and the answer
	// is 0.
	return RI ? RI->SecondaryPassD(this, Callback) : 0;
}

// Answers 1 only when BaseTransform is set, but the low two flag bits of Out are cleared either
// way.
UBOOL UGHX_glass_material::PrepareAuxTexture(FAuxTextureRecord& Out) { return gameshader::PrepareAux(BaseTransform, Out); }

void UGHX_glass_material::Validate()
{
	// These checks only report, and only in the editor; no slot is changed.
	if (!gameshader::InEditor()) return;
	gameshader::Check2D(this, appSlotMaterial(&Base), TEXT("Invalid Base texture (%s)"));
	gameshader::Check2D(this, appSlotMaterial(&Normal), TEXT("Invalid Normal map (%s)"));
	gameshader::Check2D(this, appSlotMaterial(&HeightMap), TEXT("Invalid Height map (%s)"));
	// The environment is the one slot that must hold a cubemap. The other checks are the reverse
	// and reject cubemaps and volume textures.
	gameshader::CheckCube(this, appSlotMaterial(&Environment), TEXT("Invalid Environement map (%s)"));
	gameshader::Check2D(this, appSlotMaterial(&RainNormal), TEXT("Invalid RainNormal map (%s)"));
}

// Not a pair of opposites: this one sets the high-end flag on HeightMap alone, while
// UnmarkGlassTextures clears it on the four other textures and leaves HeightMap as it is.
void UGHX_glass_material::MarkGlassTextures() { gameshader::MarkTextures({&HeightMap}); }
void UGHX_glass_material::UnmarkGlassTextures() { gameshader::UnmarkTextures({&Base, &Normal, &Environment, &RainNormal}); }

// --- Water ---------------------------------------------------------------------------------

void UGHX_water_material::StaticConstructor()
{
	RENDER_INT(PassFlags);
	RENDER_FLOAT(DepthScale);
	// The count must agree with the member array; SetSurfaceValues writes exactly these two
	// entries.
	RENDER_INTS(SurfaceValues, 2);
	RENDER_FLOATS(OceanBoundsMax, 3);
	RENDER_FLOATS(OceanBoundsMin, 3);
	RENDER_OBJECT(OceanActor, AActor);
	RENDER_OBJECT(OceanPatchSet, UObject);
	RENDER_FLOAT(WaveParamZ);
	RENDER_FLOAT(WaveParamX);
	RENDER_FLOAT(WaveParamW);
	RENDER_BYTE(ColorMix);
	RENDER_BYTE(HighlightSaturation);
	RENDER_BYTE(HighlightHue);
	RENDER_BYTE(HighlightBrightness);
	RENDER_BYTE(ShallowSaturation);
	RENDER_BYTE(ShallowHue);
	RENDER_BYTE(ShallowBrightness);
	RENDER_BYTE(DeepSaturation);
	RENDER_BYTE(DeepHue);
	RENDER_BYTE(DeepBrightness);
	RENDER_OBJECT(Environment, UMaterial);
	RENDER_OBJECT(Refraction, UMaterial);
}

FGameShaderLayout UGHX_water_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Water material");
	L.Names = &GWaterNames;
	L.First = &Refraction;
	// Refraction comes first, so Environment gives the size only when Refraction is empty.
	L.Sizes = L.Listed = {&Refraction, &Environment};
	L.CpuChecked = {{TEXT("Refraction"), &Refraction}, {TEXT("Environment"), &Environment}};
	return L;
}

void UGHX_water_material::SetSurfaceValues(INT A, INT B)
{
	// Stores the pair as given, with no range check and without marking the material or its
	// package modified.
	SurfaceValues[0] = A;
	SurfaceValues[1] = B;
}

// Clears the high-end flag on both slots, and marks a texture's package modified only if that
// texture had the flag.
void UGHX_water_material::UnmarkWaterTextures() { gameshader::UnmarkTextures({&Refraction, &Environment}); }

// --- Reflection ----------------------------------------------------------------------------

void UGHX_reflection_material::StaticConstructor()
{
	RENDER_BYTE(Saturation);
	RENDER_BYTE(Hue);
	RENDER_BYTE(Brightness);
	RENDER_BYTE(Opacity);
	RENDER_OBJECT(BaseTransform, UTexTransform);
	RENDER_BYTE(DirtLevel);
	RENDER_BYTE(ReflectionLevel);
	RENDER_OBJECT(CleanMask, UMaterial);
	RENDER_OBJECT(Dirt, UMaterial);
	RENDER_OBJECT(Base, UMaterial);
}

FGameShaderLayout UGHX_reflection_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Reflection material");
	L.Names = &GReflectionNames;
	L.First = &Base;
	// With Unmarked set here, the generated UnmarkTextures clears the high-end flag on all three
	// slots, so this class needs no unmarking method of its own, unlike glass and water.
	L.Sizes = L.Listed = L.Unmarked = {&Base, &Dirt, &CleanMask};
	L.CpuChecked = {{TEXT("Base"), &Base}, {TEXT("Dirt"), &Dirt}, {TEXT("CleanMask"), &CleanMask}};
	return L;
}

UBOOL UGHX_reflection_material::SetSecondaryPass(FRenderInterface* RI, FMaterialPassCallback* Callback)
{
	// Same contract as the glass pass, but through a different interface entry; null RI gives 0.
	return RI ? RI->SecondaryPassA(this, Callback) : 0;
}

// --- Rain ----------------------------------------------------------------------------------

void UGHX_rain_material::StaticConstructor()
{
	RENDER_BYTE(Saturation2);
	RENDER_BYTE(Hue2);
	RENDER_BYTE(Brightness2);
	RENDER_BYTE(Saturation);
	RENDER_BYTE(Hue);
	RENDER_BYTE(Brightness);
	RENDER_BYTE(Opacity);
	RENDER_OBJECT(BaseTransform, UTexTransform);
	RENDER_OBJECT(Base, UMaterial);
}

FGameShaderLayout UGHX_rain_material::Layout()
{
	FGameShaderLayout L;
	L.Description = TEXT("Rain material");
	L.Names = &GRainNames;
	L.First = &Base;
	// Unmarked is not set here: unmarking through the layout takes no argument for sparing the
	// package, so UnmarkRainTextures does it separately.
	L.Sizes = L.Listed = {&Base};
	L.CpuChecked = {{TEXT("Base"), &Base}};
	return L;
}

UBOOL UGHX_rain_material::PrepareAuxTexture(FAuxTextureRecord& Out) { return gameshader::PrepareAux(BaseTransform, Out); }

// Unlike every other unmarking this leaves the texture's package as it was.
void UGHX_rain_material::UnmarkRainTextures() { gameshader::UnmarkTextures({&Base}, 0); }
