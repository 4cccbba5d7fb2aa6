/*
 * Looks through chains of modifiers for a glow or a bitmap, and turns a plain material plus flags
 * into a shader that draws it accordingly. Such shaders are found again by name: the name is
 * formed from the material and its flags, an existing object is reused as it is, and only
 * otherwise is one created and filled in. If creation fails, the material given comes back
 * unchanged.
 */
#include "engine/Render/MaterialSearch.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/MaterialWalk.h"
#include "engine/Render/TexModifiers.h"
#include "engine/Render/Texture.h"

#include "core/Base/Strings.h"

UEGlow* FindGlowModifier(UMaterial* Material)
{
	FMaterialWalk Walk;
	// The outermost glow wins. Enter stops the loop when a modifier comes round a second time.
	for (UModifier* M = Cast<UModifier>(Material); M && Walk.Enter(M); M = Cast<UModifier>(M->Material))
		if (UEGlow* Glow = Cast<UEGlow>(M)) return Glow;
	return nullptr;
}

UBitmapMaterial* FindBitmapUnderModifiers(UMaterial* Material)
{
	if (UBitmapMaterial* Bitmap = Cast<UBitmapMaterial>(Material)) return Bitmap;
	UModifier* M = Cast<UModifier>(Material);
	if (!M) return nullptr;
	UBitmapMaterial* Last = nullptr;
	FMaterialWalk Walk;
	while (M && Walk.Enter(M))
	{
		UMaterial* Next = M->Material;
		// A bitmap is not a modifier, so the next cast ends the loop with this one as the result.
		if (UBitmapMaterial* Bitmap = Cast<UBitmapMaterial>(Next)) Last = Bitmap;
		M = Cast<UModifier>(Next);
	}
	return Last;
}

UShader* FindShaderAnywhere(const TCHAR* Name) { return FindObject<UShader>(ANY_PACKAGE, Name); }
UTexEnvMap* FindTexEnvMapAnywhere(const TCHAR* Name) { return FindObject<UTexEnvMap>(ANY_PACKAGE, Name); }

UShader* CreateFallbackShader(UObject* Outer, const TCHAR* Name)
{
	return ConstructObject<UShader>(UShader::StaticClass(), Outer, FName(Name), FALLBACK_OBJECT_FLAGS);
}

UTexEnvMap* CreateFallbackTexEnvMap(UObject* Outer, const TCHAR* Name)
{
	return ConstructObject<UTexEnvMap>(UTexEnvMap::StaticClass(), Outer, FName(Name), FALLBACK_OBJECT_FLAGS);
}

namespace
{
	UMaterial* BuildShiny(UTexture* Texture, DWORD PolyFlags)
	{
		const UBOOL Alpha = (PolyFlags & FALLBACK_Alpha) != 0;
		// For a texture Wall the names are Wall_Shiny and, with alpha, Wall_ConstShiny_Alpha.
		FString Name = FString::Printf(TEXT("%s_%sShiny"), Texture->GetName(), Alpha ? TEXT("Const") : TEXT(""));
		if (Alpha) Name += TEXT("_Alpha");
		if (UShader* Found = FindShaderAnywhere(*Name)) return Found;

		UTexture* Env = Texture->EnvironmentMap;
		// Named after the environment texture, so textures that share one share the coordinates
		// too; the texture that causes the creation decides EnvMapType.
		const FString EnvName = FString::Printf(TEXT("%s_EnvMapCoords"), Env->GetName());
		UTexEnvMap* EnvMap = FindTexEnvMapAnywhere(*EnvName);
		if (!EnvMap)
		{
			EnvMap = CreateFallbackTexEnvMap(Env->GetOuter(), *EnvName);
			if (!EnvMap) return Texture;
			EnvMap->Material = Env;
			// The texture's kinds and the modifier's are numbered the other way round.
			if (Texture->EnvironmentMapType == 0) EnvMap->EnvMapType = 1;
			else if (Texture->EnvironmentMapType == 1) EnvMap->EnvMapType = 0;
		}
		UShader* Shader = CreateFallbackShader(Texture->GetOuter(), *Name);
		if (!Shader) return Texture;
		Shader->Diffuse = Texture;
		Shader->Specular = EnvMap;
		if (Alpha) Shader->Opacity = Texture;
		else Shader->SpecularityMask = Texture;
		return Shader;
	}
}

UMaterial* BuildFallbackMaterial(UMaterial* Material, DWORD PolyFlags)
{
	if (!Material) return nullptr;
	UTexture* Texture = Cast<UTexture>(Material);
	// An environment map takes precedence over the rules below; of the flags only FALLBACK_Alpha
	// then matters.
	if (Texture && Texture->EnvironmentMap) return BuildShiny(Texture, PolyFlags);

	const TCHAR* TwoSided = (PolyFlags & FALLBACK_TwoSided) ? TEXT("TwoSided") : TEXT("");
	struct FRule
	{
		DWORD Flag;
		const TCHAR* Pattern;
		UBOOL DiffuseIsMaterial, OpacityIsMaterial, SelfIllumIsMaterial;
		BYTE Blending;
	};
	// First match wins; the two-sided-only name doubles its word, as stored content expects.
	static const FRule Rules[] = {
		{ FALLBACK_Unlit, TEXT("%s_Unlit%s"), 0, 0, 1, OB_Normal },
		{ FALLBACK_Alpha, TEXT("%s_Alpha%s"), 1, 1, 0, OB_Normal },
		{ FALLBACK_Masked, TEXT("%s_Masked%s"), 1, 1, 0, OB_Masked },
		{ FALLBACK_Modulated, TEXT("%s_Modulated%s"), 1, 0, 0, OB_Modulate },
		{ FALLBACK_Translucent, TEXT("%s_Translucent%s"), 1, 0, 0, OB_Translucent },
		{ FALLBACK_TwoSided, TEXT("%s_TwoTwoSided"), 1, 0, 0, OB_Normal },
	};
	// Unlit with TwoSided on Wall gives Wall_UnlitTwoSided, with SelfIllumination set and Diffuse
	// left alone; the TwoSided rule is not reached.
	for (const FRule& R : Rules)
	{
		if (!(PolyFlags & R.Flag)) continue;
		// The two-sided pattern has a single %s, so it takes one argument.
		const FString Name = R.Flag == FALLBACK_TwoSided ? FString::Printf(R.Pattern, Material->GetName())
			: FString::Printf(R.Pattern, Material->GetName(), TwoSided);
		if (UShader* Found = FindShaderAnywhere(*Name)) return Found;
		UShader* Shader = CreateFallbackShader(Material->GetOuter(), *Name);
		if (!Shader) return Material;
		if (R.DiffuseIsMaterial) Shader->Diffuse = Material;
		if (R.OpacityIsMaterial) Shader->Opacity = Material;
		if (R.SelfIllumIsMaterial) Shader->SelfIllumination = Material;
		Shader->OutputBlending = R.Blending;
		// Only bit 0 is replaced; the other shader flags stay as constructed.
		Shader->ShaderFlags = (Shader->ShaderFlags & ~1u) | ((PolyFlags & FALLBACK_TwoSided) ? 1u : 0u);
		return Shader;
	}
	// No flag matched a rule, so the material needs no shader around it.
	return Material;
}
