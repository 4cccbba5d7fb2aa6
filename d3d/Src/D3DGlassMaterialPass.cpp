// The glass material pass: level geometry draws plain with its alpha kept;
// other primitives optionally lay down their depth, then draw a translucent
// base layer, the surface colour lit by their dynamic lights and blended over
// the scene by the glass's alpha; then the lighting layer adds the environment
// reflection over it (below shader level 2 weighed by a mask the glass lays in
// the destination alpha first) and the highlights of the lights that give them.
#include "d3d/D3DRenderInterface.h"
#include "d3d/D3DHighlightPasses.h"

#include "d3d/D3DBasicPassRules.h"
#include "d3d/D3DEnvironmentPass.h"
#include "d3d/D3DGlassLightingLayer.h"
#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Scene/SceneLight.h"

using namespace d3d9;

namespace
{
	enum
	{
		GLASSPASS_LevelGeometry = 0,
		GLASSPASS_DefaultTexture = 1,
		GLASSPASS_NormalCube = 2,
		GLASSPASS_FlatNormal = 4,
		// The depth pre-pass: black through the flat program, or its second-target pair.
		GLASSPASS_FlatColourPair = 36,
	};

	INT GlassMaskRow(const FMaterialPassCallback* Callback) { return Callback->SettingB ? VSA_GlassMaskAlternative : VSA_GlassMask; }

}

void FD3DRenderInterface::RenderGlassMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	UGHX_glass_material* Glass = Cast<UGHX_glass_material>(Material);
	if (!Callback || !D || !Glass || RenderMode != 0) return;
	FD3DStateCache& Cache = Device->StateCache;
	const UBOOL SecondTarget = IsSecondTargetActive();
	d3dpass::SetStageFilters(Cache, Device->TextureMinFilter, Device->TextureMagFilter);

	if (Callback->PassKind == GLASSPASS_LevelGeometry)
	{
		// Level geometry is not drawn as glass: the plain pass, with the destination alpha kept.
		d3dpass::ReplaceColourKeepAlpha(this, SecondTarget);
		RenderBasicMaterialPass(Callback, nullptr);
		if (SecondTarget)
		{
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
			Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
		}
		else
			Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
		d3dpass::SetStageFilters(Cache, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
		return;
	}

	FLOAT FacingA = 0.f, FacingB = 0.f;
	d3dpass::FacingValues(Glass->FacingLevel, FacingA, FacingB);
	const INT Format = Callback->PassKind;
	const FPrimitiveLightInfo* Lights = static_cast<const FPrimitiveLightInfo*>(Callback->PassData);
	// Below shader level 2 the depth is written by the base layer itself when the glass asks for it.
	const UBOOL Level1 = Device->ShaderLevel < 2;
	const UBOOL ZWrite = (Glass->GlassFlags & GLASS_ZWrite) != 0;

	if (ZWrite && !Level1)
	{
		Cache.CacheRenderState(CRS_CullMode, D3DCULL_NONE);
		Cache.CacheRenderState(CRS_ZWriteEnable, 1);
		d3dpass::ColourWritesOff(this, IsSecondTargetActive());
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_Textured, Format), Device->Programs.Declaration(Format));
		d3dpass::BindPassPixelShader(this, PSA_FlatColour, GLASSPASS_FlatColourPair);
		Callback->Draw(this);
	}

	// The reflection: the light information tells nothing of where reflections are allowed or dimmed by
	// fog, so they are allowed. The normal map sits in the mask's place, and the glass's specular level
	// is its mask level.
	const UBOOL Level4 = Device->ShaderLevel >= 4;
	const BYTE Brightness = d3dpass::ScaledEnvironmentBrightness(Glass->EnvironmentBrightness, 1.f, 1.f, 0.f);
	FEnvironmentPassBlock Environment;
	const UBOOL Reflects = Brightness && d3dpass::CanDrawEnvironmentPass(this, Callback, !Level1, Level4)
		&& (!Level1 || (Device->Programs.VertexA(GlassMaskRow(Callback), Format) && Device->Programs.PixelA(PSA_GlassMask)))
		&& d3dpass::GatherEnvironmentTextures(this, Glass->Environment, Glass->Normal, GLASSPASS_FlatNormal, Glass->RainNormal, Glass->HeightMap,
			Glass->HeightScale, Environment);
	if (Reflects)
	{
		const FPlane Colour = appHSVToPlane(Glass->EnvironmentHue, Glass->EnvironmentSaturation, Brightness);
		Environment.EnvironmentColor[0] = Colour.X;
		Environment.EnvironmentColor[1] = Colour.Y;
		Environment.EnvironmentColor[2] = Colour.Z;
		Environment.EnvironmentColor[3] = Colour.W;
		Environment.RainStrength = Glass->RainStrength;
		Environment.RainScale = Glass->RainScale;
		Environment.MaskLevel = Glass->SpecularLevel / 255.f;
		Environment.SwitchA = 1;
	}

	// Below shader level 2 the highlights of the second lists' lights add over the base layer as the
	// reflection does, weighed by the same mask.
	FSpecularPassBlock Highlights;
	const UBOOL Highlighted = Level1 && Lights && Lights->SpecularAllowed && !(Lights->SecondPointLights.empty() && Lights->SecondProjectedLights.empty())
		&& Device->Programs.VertexA(GlassMaskRow(Callback), Format) && Device->Programs.PixelA(PSA_GlassMask);
	if (Highlighted)
	{
		FD3DTexture* Normal = d3dpass::MaterialBitmapTexture(this, Glass->Normal, GLASSPASS_FlatNormal);
		FD3DTexture* Rain = d3dpass::MaterialBitmapTexture(this, RainRampEnd < 0.f ? nullptr : Glass->RainNormal, GLASSPASS_FlatNormal);
		FD3DTexture* Cube = GetMaterialTexture(GetEngineTexture(GLASSPASS_NormalCube));
		Highlights.NormalTexture = Normal ? Normal->GetBaseTexture() : nullptr;
		Highlights.RainNormalTexture = Rain ? Rain->GetBaseTexture() : nullptr;
		Highlights.CubeTexture = Cube ? Cube->GetBaseTexture() : nullptr;
		Highlights.Reserved = 1.f;
		Highlights.ExponentMapFactorByte = Glass->SpecularExponentMapFactor;
		Highlights.ExponentLevelByte = Glass->SpecularExponentLevel;
		Highlights.RainByte = Glass->RainStrength;
		Highlights.RainScale = Glass->RainScale;
		Highlights.RainOff = RainRampEnd < 0.f;
		Highlights.RainRampStart = RainRampStart;
		Highlights.RainRampEnd = RainRampEnd;
	}

	// At shader levels 2 to 4 the highlight lights draw through the basic material's light loop.
	const UBOOL Lit = !Level1 && Lights && Lights->SpecularAllowed && !(Lights->SecondPointLights.empty() && Lights->SecondProjectedLights.empty())
		&& d3dpass::CanDrawGlassLightingLayer(this, Callback);
	d3dpass::FGlassLighting Layer;
	if (Lit)
	{
		RIR_basic_material_state& S = Layer.State;
		S[BMS_SpecularExponentMapFactor] = Glass->SpecularExponentMapFactor;
		S[BMS_SpecularExponentLevel] = Glass->SpecularExponentLevel;
		S[BMS_SpecularMaskMapFactor] = Glass->SpecularMaskMapFactor;
		S[BMS_SpecularMaskLevel] = Glass->SpecularLevel;
		S[BMS_MaskWeight] = Glass->MaskWeight;
		S[BMS_FacingLevel] = Glass->FacingLevel;
		S[BMS_SpecularBrightness] = 255;
		S[BMS_SpecularHue] = 0;
		S[BMS_SpecularSaturation] = 255;
		S[BMS_DiffuseBrightness] = Glass->DiffuseBrightness;
		S[BMS_DiffuseHue] = Glass->DiffuseHue;
		S[BMS_DiffuseSaturation] = Glass->DiffuseSaturation;
		S[BMS_EnvironmentBrightness] = Brightness;
		S[BMS_EnvironmentHue] = Glass->EnvironmentHue;
		S[BMS_EnvironmentSaturation] = Glass->EnvironmentSaturation;
		S[BMS_RainStrength] = Glass->RainStrength;
		Layer.Normal = Glass->Normal;
		Layer.RainNormal = RainRampEnd < 0.f ? nullptr : Glass->RainNormal;
		Layer.HeightMap = Glass->HeightMap;
		Layer.HeightScale = Glass->HeightScale;
		Layer.RainScale = Glass->RainScale;
		Layer.FacingA = FacingA;
		Layer.FacingB = FacingB;
	}

	d3dpass::ApplyCallbackCull(this, Callback);
	Cache.CacheRenderState(CRS_ZWriteEnable, Level1 && ZWrite ? 1 : 0);
	const UBOOL NormalRows = (Reflects || Highlighted || Lit) && d3dpass::LoadTextureTransform(this, Glass->NormalTransform, 1);
	if (Level1 && (Reflects || Highlighted))
	{
		// The mask into the destination alpha, the glass's normal map's alpha at its specular level.
		Cache.SetVertexShader(Device->Programs.VertexA(GlassMaskRow(Callback), Format), Device->Programs.Declaration(Format));
		Cache.BindPixelShader(Device->Programs.PixelA(PSA_GlassMask));
		FLOAT Fog[4];
		d3dpass::FogPlane(CurrentState, Fog);
		const FLOAT Mask[2][4] = { { d3dpass::FogAlpha(CurrentState), 0.f, Glass->SpecularMaskMapFactor / 255.f, Glass->SpecularLevel / 255.f },
			{ Fog[0], Fog[1], Fog[2], Fog[3] } };
		D->SetVertexShaderConstantF(20, &Mask[0][0], 2);
		const FLOAT Weight[4] = { 0.f, 0.f, 1.f - Glass->MaskWeight / 255.f, Glass->MaskWeight / 255.f };
		D->SetPixelShaderConstantF(0, Weight, 1);
		d3dpass::BindMaterialTexture(this, 1, Glass->Normal, GLASSPASS_FlatNormal);
		d3dpass::BindEngineTexture(this, 3, GLASSPASS_NormalCube);
		Cache.CacheRenderState(CRS_ColorWriteEnable, 8);
		DrawCallbackFacing(Callback, 0.f, 0.f);
		Cache.CacheRenderState(CRS_ColorWriteEnable, 7);
	}

	// The base layer: blended over the scene by the glass's alpha, the destination alpha kept.
	if (!Level1) d3dpass::ReplaceColourKeepAlpha(this, SecondTarget);
	FD3DTexture* Base = d3dpass::MaterialBitmapTexture(this, Glass->Base, GLASSPASS_DefaultTexture);
	Cache.BindTexture(0, Base ? Base->GetBaseTexture() : nullptr);
	const UBOOL Transformed = d3dpass::LoadTextureTransform(this, Glass->BaseTransform, 0);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_SRCALPHA);
	Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_INVSRCALPHA);
	d3dpass::FLightPassParams Params;
	Params.PixelShader = CurrentState.FogEnabled ? PSA_LitTranslucentFog : PSA_LitTranslucent;
	const FPlane Diffuse = appHSVToPlane(Glass->DiffuseHue, Glass->DiffuseSaturation, Glass->DiffuseBrightness);
	Params.Color[0] = Diffuse.X;
	Params.Color[1] = Diffuse.Y;
	Params.Color[2] = Diffuse.Z;
	Params.Opacity = Glass->Alpha / 255.f;
	const FPlane Ambient = Lights ? Lights->Ambient : FPlane(0.f, 0.f, 0.f, 0.f);
	Params.LightScale[0] = Ambient.X;
	Params.LightScale[1] = Ambient.Y;
	Params.LightScale[2] = Ambient.Z;
	Params.Reserved = Ambient.W;
	Params.UseLightList = 1;
	Params.FacingA = FacingA;
	Params.FacingB = FacingB;
	Params.ExtraLights = 1;
	Params.FogVariant = CurrentState.FogEnabled;
	d3dpass::DrawDynamicLightsPass(this, Callback, Params);
	if (Transformed) d3dpass::RestoreTextureRows(this, 0);

	if ((Reflects || Highlighted) && Level1)
	{
		// Weighed by the mask in the destination alpha; the plain form reads neither mask nor height.
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_DESTALPHA);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
		if (Highlighted)
		{
			d3dpass::DrawProjectedSpecularPass(this, Callback, Highlights, 0);
			d3dpass::DrawSpecularLightsPass(this, Callback, Highlights);
		}
		Environment.MaskTexture = Environment.HeightTexture = nullptr;
		Environment.SwitchA = 0;
		if (Reflects) d3dpass::DrawEnvironmentPassSM1(this, Callback, Environment);
	}
	else if (Reflects || Lit)
	{
		// The lighting layer adds the highlights and the reflection over the base layer, its alpha kept whatever the path.
		if (Glass->NormalTransform) d3dpass::LoadTextureTransform(this, Glass->NormalTransform, 2);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		if (SecondTarget) Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
		Cache.CacheRenderState(CRS_ZWriteEnable, 0);
		const UBOOL Protected = d3dpass::BeginAlphaProtection(this, 1);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
		if (Lit) d3dpass::DrawGlassLightingLayer(this, Callback, Layer);
		if (Reflects) d3dpass::DrawEnvironmentPass(this, Callback, Environment, 1, Level4);
		d3dpass::EndAlphaProtection(this, Protected);
		if (NormalRows) d3dpass::RestoreTextureRows(this, 2);
	}
	if (NormalRows) d3dpass::RestoreTextureRows(this, 1);

	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	if (SecondTarget) Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
	d3dpass::SetStageFilters(Cache, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
}
