#include "windows/PropertyItems.h"

#include "core/Base/CharFunctions.h"

namespace
{
	struct FCaptionEntry
	{
		const TCHAR* Name;
		const TCHAR* Caption;
		BYTE R, G, B;
	};

	struct FCaptionCategory
	{
		const TCHAR* Category;
		const FCaptionEntry* Entries;
		INT Count;
	};

#define CAPTION(Name, Caption, R, G, B) {TEXT(Name), TEXT(Caption), R, G, B}
#define SPEC_EXPONENT_FACTOR CAPTION("SpecularExponentMapFactor", "Gloss Strength", 67, 33, 156)
#define SPEC_EXPONENT_LEVEL CAPTION("SpecularExponentLevel", "Gloss Level", 67, 33, 156)
#define SPEC_MASK_FACTOR CAPTION("SpecularMaskMapFactor", "Spec Strength", 150, 0, 213)
#define SPEC_MASK_LEVEL CAPTION("SpecularMaskLevel", "Spec Level", 150, 0, 213)
#define SPEC_FRESNEL CAPTION("SpecularFresnelTerm", "Spec Fresnel", 2, 2, 196)
#define SPEC_BOOST CAPTION("SpecularBoost", "Spec Boost", 0, 0, 0)
#define SPEC_COLOUR CAPTION("SpecularBrightness", "Spec Brightness", 78, 18, 92), CAPTION("SpecularHue", "Spec Hue", 78, 18, 92), \
	CAPTION("SpecularSaturation", "Spec Saturation", 78, 18, 92)
#define DIFFUSE_COLOUR CAPTION("DiffuseBrightness", "Diff Brightness", 159, 11, 0), CAPTION("DiffuseHue", "Diff Hue", 159, 11, 0), \
	CAPTION("DiffuseSaturation", "Diff Saturation", 159, 11, 0)
#define CUBEMAP_COLOUR CAPTION("EnvironmentBrightness", "CubeMap Brightness", 47, 128, 0), CAPTION("EnvironmentHue", "CubeMap Hue", 47, 128, 0), \
	CAPTION("EnvironmentSaturation", "CubeMap Saturation", 47, 128, 0)
#define TRANSLUCENCY CAPTION("LightingTranslucency", "Lighting Translucency", 84, 84, 84)
#define ALPHA CAPTION("Alpha", "Alpha", 192, 1, 107)

	const FCaptionEntry Basic[] = {
		CAPTION("Base", "Diffuse", 0, 0, 0), CAPTION("SpecularMask", "Specular", 0, 0, 0), CAPTION("Environment", "CubeMap", 0, 0, 0),
		CAPTION("SpecularSource", "Spec Source", 22, 87, 117), SPEC_EXPONENT_FACTOR, SPEC_EXPONENT_LEVEL, SPEC_MASK_FACTOR, SPEC_MASK_LEVEL,
		CAPTION("HDRMaskMapFactor", "HDR Strength", 0, 0, 0), CAPTION("HDRMaskLevel", "HDR Level", 0, 0, 0), SPEC_FRESNEL, SPEC_COLOUR,
		SPEC_BOOST, DIFFUSE_COLOUR, CUBEMAP_COLOUR,
		CAPTION("WrapBrightness", "Wrap Brightness", 229, 90, 90), CAPTION("WrapHue", "Wrap Hue", 229, 90, 90),
		CAPTION("WrapSaturation", "Wrap Saturation", 229, 90, 90), CAPTION("WrapLevel", "Wrap Level", 229, 90, 90), TRANSLUCENCY,
	};
	const FCaptionEntry Glass[] = {
		CAPTION("Base", "Diffuse", 0, 0, 0), CAPTION("Environment", "CubeMap", 0, 0, 0), ALPHA,
		CAPTION("bEnableZWrite", "bEnableZWrite", 192, 1, 107), TRANSLUCENCY, SPEC_EXPONENT_FACTOR, SPEC_EXPONENT_LEVEL, SPEC_MASK_FACTOR,
		SPEC_MASK_LEVEL, SPEC_FRESNEL, SPEC_BOOST, DIFFUSE_COLOUR, CUBEMAP_COLOUR,
	};
	const FCaptionEntry Unlit[] = {
		CAPTION("Base", "Diffuse", 0, 0, 0), ALPHA, CAPTION("BlendingMode", "Blending Mode", 0, 86, 149),
		CAPTION("LightingMode", "Lighting Mode", 0, 86, 149), CAPTION("Brightness", "Diff Brightness", 159, 11, 0),
		CAPTION("Hue", "Diff Hue", 159, 11, 0), CAPTION("Saturation", "Diff Saturation", 159, 11, 0),
	};
	const FCaptionEntry Glow[] = {
		CAPTION("Base", "Glow", 0, 0, 0), CAPTION("Volume", "Volume", 0, 0, 0), CAPTION("bRenderBase", "bRenderBackground", 84, 84, 84),
		CAPTION("bDistanceAmplify", "bDistanceAmplify", 84, 84, 84), CAPTION("Brightness", "Glow Brightness", 47, 128, 0),
		CAPTION("Hue", "Glow Hue", 47, 128, 0), CAPTION("Saturation", "Glow Saturation", 47, 128, 0),
	};
	const FCaptionEntry Water[] = {
		CAPTION("Environment", "CubeMap", 0, 0, 0), CAPTION("WaterBrightness", "Water Brightness", 159, 11, 0),
		CAPTION("WaterHue", "Water Hue", 159, 11, 0), CAPTION("WaterSaturation", "Water Saturation", 159, 11, 0),
		CAPTION("RefrBrightness", "Refraction Brightness", 78, 18, 92), CAPTION("RefrHue", "Refraction Hue", 78, 18, 92),
		CAPTION("RefrSaturation", "Refraction Saturation", 78, 18, 92), CAPTION("EnvBrightness", "CubeMap Brightness", 47, 128, 0),
		CAPTION("EnvHue", "CubeMap Hue", 47, 128, 0), CAPTION("EnvSaturation", "CubeMap Saturation", 47, 128, 0),
		CAPTION("Fresnel", "Fresnel", 2, 2, 196), CAPTION("RefrDepth", "Refraction Depth", 150, 0, 213),
		CAPTION("RefrAttenuation", "Refraction Attenuation", 150, 0, 213), CAPTION("RefrTexSize", "Refraction Tex Size", 150, 0, 213),
	};
	const FCaptionEntry Transforms[] = {
		CAPTION("BaseTransform", "Diffuse", 0, 0, 0), CAPTION("NormalTransform", "Normal", 0, 0, 0),
		CAPTION("SpecularTransform", "Specular", 0, 0, 0), CAPTION("GlowTransform", "Glow", 0, 0, 0),
		CAPTION("VolumeTransform", "Volume", 0, 0, 0),
	};
	const FCaptionEntry BasicState[] = {
		SPEC_EXPONENT_FACTOR, SPEC_EXPONENT_LEVEL, SPEC_MASK_FACTOR, SPEC_MASK_LEVEL, SPEC_FRESNEL, SPEC_COLOUR, DIFFUSE_COLOUR, CUBEMAP_COLOUR,
		TRANSLUCENCY,
	};
	const FCaptionEntry GlassState[] = {
		ALPHA, TRANSLUCENCY, SPEC_EXPONENT_FACTOR, SPEC_EXPONENT_LEVEL, SPEC_MASK_FACTOR, SPEC_MASK_LEVEL, SPEC_FRESNEL, DIFFUSE_COLOUR,
		CUBEMAP_COLOUR,
	};

#define CATEGORY(Name, Table) {TEXT(Name), Table, static_cast<INT>(sizeof(Table) / sizeof(Table[0]))}
	// Searched in this order.
	const FCaptionCategory Categories[] = {
		CATEGORY("RIR_basic_material", Basic), CATEGORY("RIR_glass_material", Glass), CATEGORY("RIR_unlit_material", Unlit),
		CATEGORY("RIR_glow_material", Glow), CATEGORY("RIR_water_material", Water), CATEGORY("TextureTransform", Transforms),
		CATEGORY("RIR_basic_material_state", BasicState), CATEGORY("RIR_glass_material_state", GlassState),
	};
}

UBOOL appGetMaterialPropertyCaption(const TCHAR* Category, const TCHAR* Name, FString& Caption, FColor& Colour)
{
	if (!Category || !Name) return 0;
	for (const FCaptionCategory& C : Categories)
	{
		if (appStrcmp(C.Category, Category) != 0) continue;
		for (INT i = 0; i < C.Count; ++i)
			if (appStrcmp(C.Entries[i].Name, Name) == 0)
			{
				Caption = C.Entries[i].Caption;
				Colour = FColor(C.Entries[i].R, C.Entries[i].G, C.Entries[i].B);
				return 1;
			}
	}
	Caption = Name;
	return 0;
}
