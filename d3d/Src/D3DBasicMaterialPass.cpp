// The basic material pass on shader models 2 and 3 (below them, the level-1 pass): the primitive's point
// lights in additive passes, the first pass carrying the zone's ambient (and level geometry's light map),
// through the switches of one program per vertex format (boolean constants on
// shader model 3, a permutation of the format's family on shader model 2, whose
// instruction budget may hold fewer than four lights a pass). Static meshes
// take their lights per pixel; characters take up to four diffuse lights per
// vertex. Other shader levels and formats draw the plain pass until their
// programs exist.
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DBSPMaterialPass.h"
#include "d3d/D3DBasicLevel1Pass.h"
#include "d3d/D3DBasicPassRules.h"
#include "d3d/D3DBasicPassSchedule.h"
#include "d3d/D3DEnvironmentPass.h"
#include "d3d/D3DGlassLightingLayer.h"
#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DShaderFamily.h"
#include "d3d/D3DHighlightPasses.h"

#include "engine/Client/UnViewport.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/BasicMaterialState.h"
#include "engine/Render/Material.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include <algorithm>
#include <vector>

using namespace d3d9;

namespace
{
	enum
	{
		ENGINETEX_Default = 1,
		ENGINETEX_FlatNormal = 4,
		FORMAT_LevelGeometry = 0,
		FORMAT_StaticMesh = 1,
		FORMAT_Character = 2,
		FORMAT_StaticMeshColored = 3,
		// Registers the pass writes.
		VREG_PointLights = 102,
		VREG_StaticAmbient = 125,
		PREG_PointLights = 6,
		PREG_FogTint = 14,
		PREG_Ambient = 15,
	};

	struct FFormatPrograms
	{
		INT VertexRowC, PixelC, VertexRowB, Family;
	};
	// By vertex format 0-3.
	const FFormatPrograms LitPrograms[4] = { { VSC_LevelGeometryLit, PSC_LevelGeometryLit, VSB_LevelGeometryLit, FAMILY_BSPBasic },
		{ VSC_StaticMeshLit, PSC_StaticMeshLit, VSB_StaticMeshLit, FAMILY_StaticMeshBasic },
		{ VSC_CharacterLit, PSC_CharacterLit, VSB_CharacterLit, FAMILY_CharacterBasic },
		{ VSC_StaticMeshColoredLit, PSC_StaticMeshLit, VSB_StaticMeshColoredLit, FAMILY_StaticMeshBasic } };

	// The programs of one vertex format at the device's level: a pixel program on shader
	// model 3, a family on shader model 2 (its second-target form while that target is on).
	struct FLitShaders
	{
		IDirect3DVertexShader9* Vertex = nullptr;
		IDirect3DPixelShader9* Pixel = nullptr;
		FD3DShaderFamily* Family = nullptr;
		INT FamilyIndex = 0;
	};
	UBOOL PickLitShaders(const UD3DRenderDevice* Device, INT Format, UBOOL SecondTarget, FLitShaders& Out)
	{
		const FFormatPrograms& P = LitPrograms[Format];
		if (Device->ShaderLevel >= 4)
		{
			Out.Vertex = Device->Programs.VertexC(P.VertexRowC, Format);
			Out.Pixel = Device->Programs.PixelC(P.PixelC);
			return Out.Vertex && Out.Pixel;
		}
		if (Device->ShaderLevel < 2) return 0;
		Out.Vertex = Device->Programs.VertexB(P.VertexRowB, Format);
		Out.FamilyIndex = P.Family + (SecondTarget ? 1 : 0);
		Out.Pixel = Device->Programs.PixelB(Out.FamilyIndex);
		Out.Family = Device->Programs.Family(Out.FamilyIndex);
		return Out.Vertex && Out.Family;
	}

	FPlane Scaled(const FPlane& A, const FPlane& B, FLOAT S) { return FPlane(A.X * B.X * S, A.Y * B.Y * S, A.Z * B.Z * S, 0.f); }

	// The game's basic material keeps one state of its own, without alternatives for a vision blend.
	void LoadBasicMaterialState(const UGHX_basic_material* M, FBasicMaterialInputs& Out)
	{
		for (RIR_basic_material_state& S : Out.States)
		{
			S[BMS_SpecularExponentMapFactor] = M->SpecularExponentMapFactor;
			S[BMS_SpecularExponentLevel] = M->SpecularExponentLevel;
			S[BMS_SpecularMaskMapFactor] = M->SpecularMaskMapFactor;
			S[BMS_SpecularMaskLevel] = M->SpecularMaskLevel;
			S[BMS_MaskWeight] = M->MaskWeight;
			S[BMS_FacingLevel] = M->FacingLevel;
			S[BMS_SpecularBrightness] = M->SpecularBrightness;
			S[BMS_SpecularHue] = M->SpecularHue;
			S[BMS_SpecularSaturation] = M->SpecularSaturation;
			S[BMS_DiffuseBrightness] = M->DiffuseBrightness;
			S[BMS_DiffuseHue] = M->DiffuseHue;
			S[BMS_DiffuseSaturation] = M->DiffuseSaturation;
			S[BMS_EnvironmentBrightness] = M->EnvironmentBrightness;
			S[BMS_EnvironmentHue] = M->EnvironmentHue;
			S[BMS_EnvironmentSaturation] = M->EnvironmentSaturation;
			S[BMS_AlphaRef] = M->AlphaRef;
			S[BMS_RainStrength] = M->RainStrength;
		}
	}

	// The reflection a basic material adds over its lit surface: with a specular term, an environment
	// brightness and a cube map to reflect. The light information tells nothing of where reflections
	// are allowed, nor that the normal map feeds them: they are allowed, and the plain form draws.
	UBOOL GatherEnvironmentPass(FD3DRenderInterface* RI, UGHX_basic_material* M, const RIR_basic_material_state& State, const FLOAT Fog[4],
		FEnvironmentPassBlock& Out)
	{
		const UBOOL Specular = State[BMS_SpecularMaskLevel] != 0 || (State[BMS_SpecularMaskMapFactor] != 0 && M->SpecularMask);
		if (!Specular || State[BMS_EnvironmentBrightness] == 0
			|| !d3dpass::GatherEnvironmentTextures(RI, M->Environment, M->SpecularMask, ENGINETEX_Default, M->RainNormal, M->HeightMap, M->HeightScale, Out))
			return 0;
		const FPlane Colour = appHSVToPlane(State[BMS_EnvironmentHue], State[BMS_EnvironmentSaturation], State[BMS_EnvironmentBrightness]);
		Out.EnvironmentColor[0] = Colour.X;
		Out.EnvironmentColor[1] = Colour.Y;
		Out.EnvironmentColor[2] = Colour.Z;
		Out.EnvironmentColor[3] = Colour.W;
		Out.RainStrength = State[BMS_RainStrength];
		Out.RainScale = M->RainScale;
		Out.MaskFactor = State[BMS_SpecularMaskMapFactor] / 255.f;
		Out.MaskLevel = State[BMS_SpecularMaskLevel] / 255.f;
		Out.MaskWeight = State[BMS_MaskWeight];
		Out.FogOn = RI->CurrentState.FogEnabled;
		Out.ExtraX = Fog[0];
		Out.ExtraY = Fog[1];
		return 1;
	}

	// The highlights a basic material adds below shader level 2: with a specular term, where the light
	// information allows them and has lights that give them.
	UBOOL GatherSpecularLightsPass(FD3DRenderInterface* RI, UGHX_basic_material* M, const RIR_basic_material_state& State,
		const FPrimitiveLightInfo* Lights, FSpecularPassBlock& Out)
	{
		const UBOOL Specular = State[BMS_SpecularMaskLevel] != 0 || (State[BMS_SpecularMaskMapFactor] != 0 && M->SpecularMask);
		if (!Specular || !Lights || !Lights->SpecularAllowed || (Lights->SecondPointLights.empty() && Lights->SecondProjectedLights.empty())) return 0;
		FD3DTexture* Normal = d3dpass::MaterialBitmapTexture(RI, M->Normal, ENGINETEX_FlatNormal);
		const UBOOL RampOff = RI->RainRampEnd < 0.f;
		FD3DTexture* Rain = d3dpass::MaterialBitmapTexture(RI, RampOff ? nullptr : M->RainNormal, ENGINETEX_FlatNormal);
		FD3DTexture* Cube = RI->GetMaterialTexture(RI->GetEngineTexture(2));
		Out.NormalTexture = Normal ? Normal->GetBaseTexture() : nullptr;
		Out.RainNormalTexture = Rain ? Rain->GetBaseTexture() : nullptr;
		Out.CubeTexture = Cube ? Cube->GetBaseTexture() : nullptr;
		const FPlane Colour = appHSVToPlane(State[BMS_SpecularHue], State[BMS_SpecularSaturation], State[BMS_SpecularBrightness]);
		Out.ColorScale[0] = Colour.X;
		Out.ColorScale[1] = Colour.Y;
		Out.ColorScale[2] = Colour.Z;
		Out.Reserved = Colour.W;
		Out.ExponentMapFactorByte = State[BMS_SpecularExponentMapFactor];
		Out.ExponentLevelByte = State[BMS_SpecularExponentLevel];
		Out.RainByte = State[BMS_RainStrength];
		Out.RainScale = M->RainScale;
		Out.RainOff = RampOff;
		Out.RainRampStart = RI->RainRampStart;
		Out.RainRampEnd = RI->RainRampEnd;
		return 1;
	}

	// An alpha-tested material draws its lit passes only where its depth lies: laid by the depth pre-pass
	// (stencil mode other than 1) or, in stencil mode 1, here first through the base texture's alpha
	// with colour writes off. Level 1 turns colour writes off and on by the write mask alone.
	void LayAlphaTestedDepth(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, FD3DTexture* Base, BYTE AlphaRef, UBOOL SecondTarget, UBOOL Level1)
	{
		if (!AlphaRef) return;
		UD3DRenderDevice* Device = RI->Device;
		FD3DStateCache& Cache = Device->StateCache;
		if (RI->StencilMode == 1)
		{
			const UBOOL BlendOff = SecondTarget && !Level1;
			d3dpass::ColourWritesOff(RI, BlendOff);
			const INT Format = Callback->PassKind;
			Cache.SetVertexShader(Device->Programs.VertexA(VSA_Textured, Format), Device->Programs.Declaration(Format));
			Cache.BindPixelShader(Device->Programs.PixelA(PSA_Textured));
			const FLOAT Opaque[4] = { 0.f, 0.f, 0.f, 1.f };
			Device->Direct3DDevice->SetPixelShaderConstantF(0, Opaque, 1);
			Cache.BindTexture(0, Base ? Base->GetBaseTexture() : nullptr);
			Cache.CacheRenderState(CRS_AlphaTestEnable, 1);
			Cache.CacheRenderState(CRS_AlphaRef, AlphaRef);
			Cache.CacheRenderState(CRS_AlphaFunc, D3DCMP_GREATEREQUAL);
			Callback->Draw(RI);
			Cache.CacheRenderState(CRS_AlphaTestEnable, 0);
			if (BlendOff)
			{
				Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
				Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
				Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
			}
			else
				Cache.CacheRenderState(CRS_ColorWriteEnable, Level1 ? 15 : 7);
		}
		Cache.CacheRenderState(CRS_ZFunc, D3DCMP_EQUAL);
		Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	}

	void SetAddressing(FD3DStateCache& Cache, INT Stage, DWORD Mode, UBOOL BothWays = 1)
	{
		Cache.CacheSamplerState(Stage, CSS_AddressU, Mode);
		if (BothWays) Cache.CacheSamplerState(Stage, CSS_AddressV, Mode);
	}

	enum
	{
		STAGE_Normal = 1, STAGE_SpecularMask = 2, STAGE_FacingCube = 3, STAGE_Projection = 4, STAGE_RainNormal = 8,
		STAGE_Lightmap = 9, STAGE_HeightMap = 10, STAGE_HDRMask = 11, STAGE_CharacterRamp = 12,
		ENGINETEX_Lightmap = 0, ENGINETEX_NormalCube = 2, ENGINETEX_FacingCube = 3, ENGINETEX_Projection = 6, ENGINETEX_CharacterRamp = 23,
	};

	// The textures of the lit programs' stages after the base texture.
	struct FLitTextures
	{
		UMaterial* Normal = nullptr;
		UMaterial* SpecularMask = nullptr;
		UMaterial* RainNormal = nullptr;
		UMaterial* HeightMap = nullptr;
		UMaterial* HDRMask = nullptr;
		BYTE HeightScale = 0;
	};
	FLitTextures BasicTextures(const UGHX_basic_material* M)
	{
		FLitTextures T;
		if (!M) return T;
		T.Normal = M->Normal;
		T.SpecularMask = M->SpecularMask;
		T.RainNormal = M->RainNormal;
		T.HeightMap = M->HeightMap;
		T.HDRMask = M->HDRMask;
		T.HeightScale = M->HeightScale;
		return T;
	}

	// Whether the lit programs take the parallax step: the device lets them and the material has a
	// height to step by.
	UBOOL UsesParallax(const FD3DRenderInterface* RI, const FLitTextures& M)
	{
		return RI->Device->UseParallaxMapping && M.HeightMap && M.HeightScale > 0;
	}

	// The stages after the base texture that the shader-model-2 and -3 programs may read; true when
	// the height map is bound for the parallax step.
	UBOOL BindBasicStages(FD3DRenderInterface* RI, const FLitTextures& M, const RIR_basic_material_state& State, INT Format,
		const FPrimitiveLightInfo* Lights)
	{
		using d3dpass::BindEngineTexture;
		using d3dpass::BindMaterialTexture;
		FD3DStateCache& Cache = RI->Device->StateCache;
		BindMaterialTexture(RI, STAGE_Normal, M.Normal, ENGINETEX_FlatNormal);
		BindMaterialTexture(RI, STAGE_SpecularMask, M.SpecularMask, ENGINETEX_Default);
		BindEngineTexture(RI, STAGE_FacingCube, State[BMS_FacingLevel] ? ENGINETEX_FacingCube : ENGINETEX_NormalCube);
		BindEngineTexture(RI, STAGE_Projection, ENGINETEX_Projection);
		SetAddressing(Cache, STAGE_Projection, D3DTADDRESS_BORDER, 0);
		for (INT Stage = 5; Stage <= 7; ++Stage) BindEngineTexture(RI, Stage, ENGINETEX_Default);
		BindMaterialTexture(RI, STAGE_RainNormal, RI->RainRampEnd >= 0.f ? M.RainNormal : nullptr, ENGINETEX_FlatNormal);
		SetAddressing(Cache, STAGE_RainNormal, D3DTADDRESS_WRAP);
		if (Format == FORMAT_LevelGeometry) d3dpass::BindLevelGeometryLightMap(RI, Lights);
		const UBOOL Parallax = UsesParallax(RI, M);
		if (Parallax)
		{
			BindMaterialTexture(RI, STAGE_HeightMap, M.HeightMap, ENGINETEX_Lightmap);
			SetAddressing(Cache, STAGE_HeightMap, D3DTADDRESS_WRAP);
		}
		else
			BindEngineTexture(RI, STAGE_HeightMap, ENGINETEX_Lightmap);
		if (M.HDRMask)
			BindMaterialTexture(RI, STAGE_HDRMask, M.HDRMask, ENGINETEX_Default);
		else
			BindMaterialTexture(RI, STAGE_HDRMask, M.SpecularMask, ENGINETEX_Default);
		SetAddressing(Cache, STAGE_HDRMask, D3DTADDRESS_WRAP);
		if (Format == FORMAT_Character) BindEngineTexture(RI, STAGE_CharacterRamp, ENGINETEX_CharacterRamp);
		return Parallax;
	}

	void RestoreBasicStages(FD3DStateCache& Cache, UBOOL Parallax)
	{
		SetAddressing(Cache, STAGE_Projection, D3DTADDRESS_CLAMP, 0);
		for (INT Stage : { 5, 6, 7, static_cast<INT>(STAGE_RainNormal), static_cast<INT>(STAGE_HDRMask) }) SetAddressing(Cache, Stage, D3DTADDRESS_CLAMP);
		if (Parallax) SetAddressing(Cache, STAGE_HeightMap, D3DTADDRESS_CLAMP);
	}

	void SetRegister(FLOAT* Out, const FPlane& P, FLOAT W)
	{
		Out[0] = P.X;
		Out[1] = P.Y;
		Out[2] = P.Z;
		Out[3] = W;
	}
}

namespace
{
	// The first five vertex rows from c118: the fog plane, the rain's two projection rows (scaled by
	// RainScale / 100), the rain's way in the object and its ramp.
	void FogAndRainRows(const FD3DRenderInterface* RI, FLOAT RainScale, BYTE RainStrength, FLOAT (*Rows)[4])
	{
		const FD3DRenderState& Now = RI->CurrentState;
		d3dpass::FogPlane(Now, Rows[0]);
		const FMatrix& ToLocal = Now.WorldToLocal;
		const FLOAT RainRows = RainScale / 100.f;
		SetRegister(Rows[1], FPlane(RainRows * ToLocal.M[0][0], RainRows * ToLocal.M[0][1], RainRows * ToLocal.M[0][2], 0.f), 0.f);
		SetRegister(Rows[2], FPlane(RainRows * ToLocal.M[1][0], RainRows * ToLocal.M[1][1], RainRows * ToLocal.M[1][2], 0.f), 0.f);
		SetRegister(Rows[3], FPlane(ToLocal.TransformNormal(RI->RainDirection), 0.f), 0.f);
		// An empty or inverted ramp has no slope and leaves the rain off.
		const UBOOL Ramp = RI->RainRampEnd > RI->RainRampStart;
		const FLOAT K = Ramp ? 1.f / (RI->RainRampEnd - RI->RainRampStart) : 0.f;
		SetRegister(Rows[4], FPlane(RI->RainRampEnd != 0.f && RainStrength != 0 ? 1.f : 0.f, RainStrength / 512.f, K, 0.f), Ramp ? RI->RainRampStart * K : -1.f);
	}

	// The brightness bytes a light's colours come in by: the light's own, or (LightsOwn clear) the state's.
	struct FBrightnessBytes
	{
		FLOAT Diffuse, Specular;
		FBrightnessBytes(const FSceneLight& L, const RIR_basic_material_state& State, UBOOL LightsOwn)
			: Diffuse(LightsOwn ? ALight::DiffuseByteOf(L.Actor) : State[BMS_DiffuseBrightness])
			, Specular(LightsOwn ? ALight::SpecularByteOf(L.Actor) : State[BMS_SpecularBrightness]) {}
	};

	// A pass's point lights: place n in c(102+n), the diffuse colour (its brightness byte times 16/255)
	// and falloff in c(6+2n), the highlight's colour (its brightness byte times SpecularBytes/255) and its
	// falloff times HighlightFalloff in c(7+2n), and the light's switches.
	void UploadLitPointLights(FD3DRenderInterface* RI, const FSceneLight* const* Lights, INT Count, const RIR_basic_material_state& State,
		const FPlane& Diffuse, const FPlane& SpecularColour, UBOOL SpecularLights, FLOAT SpecularBytes, FLOAT HighlightFalloff,
		INT (&VertexBools)[8], INT (&PixelBools)[16], UBOOL LightsOwnBrightness = 0)
	{
		IDirect3DDevice9* D = RI->Device->Direct3DDevice;
		const FMatrix& WorldToLocal = RI->CurrentState.WorldToLocal;
		FLOAT Positions[4][4] = {}, Colours[8][4] = {};
		for (INT n = 0; n < Count; ++n)
		{
			const FSceneLight* L = Lights[n];
			const FBrightnessBytes Bytes(*L, State, LightsOwnBrightness);
			const FLOAT DiffuseScale = Bytes.Diffuse * 16.f / 255.f, SpecularScale = Bytes.Specular * SpecularBytes / 255.f;
			FLOAT Falloff = 0.f, SpecularFalloff = 0.f;
			d3dpass::LightFalloff(L->Radius, Falloff);
			SetRegister(Positions[n], FPlane(WorldToLocal.TransformFVector(L->Location), 0.f), 1.f);
			SetRegister(Colours[2 * n], Scaled(L->Colour, Diffuse, DiffuseScale), Falloff);
			// A light without a specular radius gives no highlight.
			const UBOOL Highlight = SpecularLights && L->Actor && L->Actor->HasSpecularTerm() && d3dpass::LightFalloff(L->Actor->SpecularRadius, SpecularFalloff);
			SetRegister(Colours[2 * n + 1], Scaled(L->SecondColour, SpecularColour, SpecularScale), HighlightFalloff * SpecularFalloff);
			VertexBools[n] = PixelBools[n] = 1;
			PixelBools[8 + n] = Highlight;
		}
		D->SetVertexShaderConstantF(VREG_PointLights, &Positions[0][0], static_cast<uint32_t>(Count));
		D->SetPixelShaderConstantF(PREG_PointLights, &Colours[0][0], static_cast<uint32_t>(2 * Count));
	}

	// A pass's projected lights into their slots: the place (w the facing term) and the projection
	// with the way over the radius in its third row into the vertex registers, the diffuse, specular
	// and (with wrap lighting) wrap colours into the pixel registers, the picture at the slot's stage;
	// the register runs uploaded once each.
	void UploadProjectedLights(FD3DRenderInterface* RI, const d3dpass::FBasicPassStep& Step, const std::vector<FSceneLight*>* const (&Lists)[2],
		INT Count, UBOOL ShaderModel3, const RIR_basic_material_state& State, const FPlane& Diffuse, const FPlane& SpecularColour,
		const FPlane* WrapColour, FLOAT FacingA, UBOOL SpecularLights, INT (&VertexBools)[8], INT (&PixelBools)[16], UBOOL LightsOwnBrightness = 0)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		const INT P = static_cast<INT>(Step.ProjectedLights.size() < 3 ? Step.ProjectedLights.size() : 3);
		const d3dpass::FProjectedUploads Runs = d3dpass::ProjectedUploads(ShaderModel3, Count, P);
		FLOAT Vertex[15][4] = {}, Pixel[6][4] = {}, Wrap[3][4] = {};
		const FLOAT W = State[BMS_FacingLevel] ? FacingA + 1.f : 0.f;
		const FMatrix& ToLocal = RI->CurrentState.WorldToLocal;
		for (INT d = 0; d < P; ++d)
		{
			const d3dpass::FPlannedLight& Planned = Step.ProjectedLights[static_cast<size_t>(d)];
			const FSceneLight* L = (*Lists[Planned.List])[static_cast<size_t>(Planned.Index)];
			const FBrightnessBytes Bytes(*L, State, LightsOwnBrightness);
			const FLOAT DiffuseScale = Bytes.Diffuse * 8.f / 255.f, SpecularScale = Bytes.Specular * 8.f / 255.f;
			const d3dpass::FProjectedSlot& Slot = ShaderModel3 ? d3dpass::ProjectedSlotSM3(d, Count) : d3dpass::ProjectedSlotSM2(d, Count);
			FLOAT* Place = Vertex[Slot.PositionRegister - Runs.VertexFirst];
			SetRegister(Place, FPlane(ToLocal.TransformFVector(L->Location), 0.f), W);
			const FMatrix& M = L->CombinedLightMatrix;
			for (INT Row : { 0, 1, 3 })
				SetRegister(Vertex[Slot.MatrixRegister - Runs.VertexFirst + Row], FPlane(M.M[Row][0], M.M[Row][1], M.M[Row][2], 0.f), M.M[Row][3]);
			d3dpass::ProjectedDepthRow(*L, RI->CurrentState.LocalToWorld, Vertex[Slot.MatrixRegister - Runs.VertexFirst + 2]);
			d3dpass::BindMaterialTexture(RI, Slot.Stage, L->Actor ? L->Actor->ProjectedTexture : nullptr, ENGINETEX_Default);
			SetAddressing(Device->StateCache, Slot.Stage, D3DTADDRESS_BORDER);
			SetRegister(Pixel[Slot.DiffuseRegister - Runs.PixelFirst], Scaled(L->Colour, Diffuse, DiffuseScale), 0.f);
			SetRegister(Pixel[Slot.SpecularRegister - Runs.PixelFirst], Scaled(L->SecondColour, SpecularColour, SpecularScale), 0.f);
			if (WrapColour) SetRegister(Wrap[Slot.WrapRegister - Runs.WrapFirst], Scaled(L->Colour, *WrapColour, 1.f), 0.f);
			VertexBools[Slot.Switch] = PixelBools[Slot.Switch] = 1;
			PixelBools[Slot.SpecularSwitch] = SpecularLights && L->Actor && L->Actor->HasSpecularTerm();
		}
		D->SetVertexShaderConstantF(static_cast<uint32_t>(Runs.VertexFirst), &Vertex[0][0], static_cast<uint32_t>(Runs.VertexCount));
		D->SetPixelShaderConstantF(static_cast<uint32_t>(Runs.PixelFirst), &Pixel[0][0], static_cast<uint32_t>(Runs.PixelCount));
		if (WrapColour) D->SetPixelShaderConstantF(static_cast<uint32_t>(Runs.WrapFirst), &Wrap[0][0], static_cast<uint32_t>(Runs.WrapCount));
	}
}

UBOOL FD3DRenderInterface::CanDrawLitBasicMaterial(const FMaterialPassCallback* Callback) const
{
	const INT Format = Callback ? Callback->PassKind : -1;
	if (!Device->Direct3DDevice || RenderMode != 0 || PassMode == 1 || Format < FORMAT_LevelGeometry || Format > FORMAT_StaticMeshColored)
		return 0;
	if (Device->ShaderLevel < 2)
		return Format == FORMAT_LevelGeometry ? d3dpass::CanDrawLevelGeometryLevel1(this) : d3dpass::CanDrawBasicLevel1(this, Format);
	FLitShaders Shaders;
	return PickLitShaders(Device, Format, IsSecondTargetActive(), Shaders);
}

void FD3DRenderInterface::RenderBasicMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	if (!Callback) return;
	if (!CanDrawLitBasicMaterial(Callback))
	{
		RenderBasicMaterialPass(Callback, Material);
		return;
	}
	IDirect3DDevice9* D = Device->Direct3DDevice;
	FD3DStateCache& Cache = Device->StateCache;
	const INT Format = Callback->PassKind;
	const UBOOL Character = Format == FORMAT_Character;
	// Every lit format hands its light information with the callback.
	const FPrimitiveLightInfo* Lights = static_cast<const FPrimitiveLightInfo*>(Callback->PassData);

	FBasicMaterialInputs Inputs;
	UGHX_basic_material* Basic = Cast<UGHX_basic_material>(Material);
	if (Basic)
		LoadBasicMaterialState(Basic, Inputs);
	else if (Material)
		Material->GetBasicMaterialInputs(Inputs);
	const RIR_basic_material_state State = d3dpass::SelectMaterialState(Inputs.States, VisionChannelA, VisionChannelB, VisionBlend);
	FLOAT FacingA = 0.f, FacingB = 0.f;
	d3dpass::FacingValues(State[BMS_FacingLevel], FacingA, FacingB);
	const FPlane Tint(Inputs.Tint[0], Inputs.Tint[1], Inputs.Tint[2], 1.f);
	const FPlane HSVDiffuse = appHSVToPlane(State[BMS_DiffuseHue], State[BMS_DiffuseSaturation], State[BMS_DiffuseBrightness]);
	const FPlane Diffuse(HSVDiffuse.X * Tint.X, HSVDiffuse.Y * Tint.Y, HSVDiffuse.Z * Tint.Z, 0.f);
	const FPlane SpecularColour = appHSVToPlane(State[BMS_SpecularHue], State[BMS_SpecularSaturation], State[BMS_SpecularBrightness]);
	// Characters wrap the light round their shape in the wrap colour (its bytes x 4/255).
	const UBOOL WrapLighting = Character && Basic && Basic->WrapLevel != 0;
	const FColor WrapBytes = WrapLighting ? FColor::FromPlane(appHSVToPlane(Basic->WrapHue, Basic->WrapSaturation, Basic->WrapBrightness)) : FColor(0, 0, 0, 0);
	const FPlane WrapColour(WrapBytes.R * 4.f / 255.f, WrapBytes.G * 4.f / 255.f, WrapBytes.B * 4.f / 255.f, 0.f);

	d3dpass::ApplyCallbackCull(this, Callback);
	// A material with no inputs of its own (a level surface's texture) draws the bitmap under its modifiers.
	FD3DTexture* Base = Basic ? d3dpass::MaterialBitmapTexture(this, Basic->Base, ENGINETEX_Default)
		: Inputs.Base ? GetMaterialTexture(Inputs.Base)
		: d3dpass::MaterialBitmapTexture(this, Material, ENGINETEX_Default);
	// The three texture transforms into their rows, each set one back to rest when the pass is done.
	UBOOL Transformed[3] = {};
	if (Basic)
	{
		UTexTransform* Transforms[3] = { Basic->BaseTransform, Basic->NormalTransform, Basic->SpecularMaskTransform };
		for (INT Slot = 0; Slot < 3; ++Slot) Transformed[Slot] = d3dpass::LoadTextureTransform(this, Transforms[Slot], Slot);
	}
	d3dpass::SetStageFilters(Cache, Device->TextureMinFilter, Device->TextureMagFilter);
	const auto Finish = [&]()
	{
		for (INT Slot = 0; Slot < 3; ++Slot)
			if (Transformed[Slot]) d3dpass::RestoreTextureRows(this, Slot);
		d3dpass::SetStageFilters(Cache, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
	};
	if (Device->ShaderLevel < 2)
	{
		d3dpass::FLevel1Material Level1;
		Level1.Base = Base;
		Level1.Diffuse = Diffuse;
		Level1.Ambient = Lights ? Lights->Ambient : FPlane(0.f, 0.f, 0.f, 0.f);
		Level1.PointLights = Lights ? &Lights->ListC : nullptr;
		Level1.ProjectedLights = Lights ? &Lights->ProjectedLights : nullptr;
		Level1.Normal = d3dpass::MaterialBitmapTexture(this, Basic ? Basic->Normal : nullptr, ENGINETEX_FlatNormal);
		Level1.FacingA = FacingA;
		Level1.FacingB = FacingB;
		Level1.FacingOn = State[BMS_FacingLevel] != 0;
		Level1.BeyondFog = Lights && Lights->BeyondFog;
		const APlayerController* Viewer = Viewport ? dynamic_cast<const APlayerController*>(Viewport->Actor) : nullptr;
		Level1.PerPixel = Viewer && (Viewer->RenderFlags & APlayerController::PRF_PerPixelLighting);
		Level1.LightingMode = Lights ? Lights->LightingMode : 0;
		Level1.MultiPassMode = Lights ? Lights->MultiPassLightingMode : 0;
		if (Format == FORMAT_LevelGeometry)
		{
			d3dpass::DrawBasicMaterialLevel1(this, Callback, Level1);
			Finish();
			return;
		}
		if (!Level1.BeyondFog) LayAlphaTestedDepth(this, Callback, Base, State[BMS_AlphaRef], 0, 1);
		// Shader level 1 reads no fog in its reflection.
		const FLOAT NoFog[4] = {};
		FEnvironmentPassBlock Reflection;
		FSpecularPassBlock Highlights;
		const UBOOL Masked = Basic && d3dpass::CanDrawSpecularLevel1(this, Callback);
		if (Masked && GatherEnvironmentPass(this, Basic, State, NoFog, Reflection)) Level1.Environment = &Reflection;
		if (Masked && d3dpass::CanDrawSpecularLightsPass(this, Callback) && GatherSpecularLightsPass(this, Basic, State, Lights, Highlights))
			Level1.SpecularLights = &Highlights;
		if (Level1.Environment || Level1.SpecularLights)
		{
			Level1.SpecularMask = d3dpass::MaterialBitmapTexture(this, Basic->SpecularMask, ENGINETEX_Default);
			Level1.MaskMapFactor = State[BMS_SpecularMaskMapFactor];
			Level1.MaskLevel = State[BMS_SpecularMaskLevel];
			Level1.MaskWeight = State[BMS_MaskWeight];
		}
		d3dpass::DrawBasicMaterialLevel1(this, Callback, Level1);
		if (State[BMS_AlphaRef]) Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
		Finish();
		return;
	}
	const UBOOL SceneHDR = CanUseSceneTexture();
	LayAlphaTestedDepth(this, Callback, Base, State[BMS_AlphaRef], IsSecondTargetActive(), 0);
	d3dpass::ReplaceColourKeepAlpha(this, SceneHDR);
	FLitShaders Shaders;
	PickLitShaders(Device, Format, IsSecondTargetActive(), Shaders);
	Cache.SetVertexShader(Shaders.Vertex, Device->Programs.Declaration(Format));
	if (Shaders.Family)
		Cache.BindPixelShaderFamily(Shaders.Pixel, Shaders.Family);
	else
		Cache.BindPixelShader(Shaders.Pixel);
	Cache.BindTexture(0, Base ? Base->GetBaseTexture() : nullptr);
	const UBOOL Parallax = BindBasicStages(this, BasicTextures(Basic), State, Format, Lights);
	const UBOOL LevelGeometry = Format == FORMAT_LevelGeometry;

	// The material's rows, once: fog, specular mask and exponent, mask weight, height, and the rain.
	const BYTE HeightScale = Basic ? Basic->HeightScale : 0;
	const FLOAT RainScale = Basic ? Basic->RainScale : 0.f;
	FLOAT PixelRows[6][4] = {};
	SetRegister(PixelRows[1], FPlane(d3dpass::FogAlpha(CurrentState), CurrentState.FogExtra * -0.00069204153f, 0.f, 0.f), 0.f);
	SetRegister(PixelRows[2], FPlane(State[BMS_SpecularMaskMapFactor] / 255.f, State[BMS_SpecularMaskLevel] / 255.f,
		State[BMS_SpecularExponentMapFactor] * 32.f / 255.f, 0.f), State[BMS_SpecularExponentLevel] * 32.f / 255.f);
	// The material keeps no scaled level or offset, and the light information no level scale.
	SetRegister(PixelRows[3], FPlane(0.f, -128.f / 255.f, 1.f - State[BMS_MaskWeight] / 255.f, 0.f), State[BMS_MaskWeight] / 255.f);
	SetRegister(PixelRows[4], FPlane(HeightScale / 512.f, HeightScale / 1024.f, 1.f, 0.f), 0.5f);
	if (WrapLighting) SetRegister(PixelRows[5], FPlane(0.5f, 0.f, Basic->WrapLevel / 255.f, 0.f), 0.5f);
	D->SetPixelShaderConstantF(1, &PixelRows[1][0], WrapLighting ? 5u : 4u);
	if (Device->ShaderLevel < 4)
	{
		const FLOAT Half[4] = { 1.f, 1.f, 0.5f, 0.f };
		D->SetPixelShaderConstantF(20, Half, 1);
	}
	FLOAT VertexRows[7][4] = {};
	FogAndRainRows(this, RainScale, State[BMS_RainStrength], VertexRows);
	const UBOOL ColouredMesh = Format == FORMAT_StaticMeshColored;
	if (ColouredMesh) SetRegister(VertexRows[5], FPlane(0.5f * Diffuse.X, 0.5f * Diffuse.Y, 0.5f * Diffuse.Z, 0.f), 0.f);
	if (WrapLighting)
	{
		SetRegister(VertexRows[5], FPlane(4.f * Diffuse.X, 4.f * Diffuse.Y, 4.f * Diffuse.Z, 0.f), 0.f);
		SetRegister(VertexRows[6], WrapColour, 0.f);
	}
	D->SetVertexShaderConstantF(118, &VertexRows[0][0], WrapLighting ? 7u : ColouredMesh ? 6u : 5u);

	// The first pass's own terms: the ambient (twice the diffuse over it) and the fog tint.
	const FPlane ZoneAmbient = Lights ? Lights->Ambient : FPlane(0.f, 0.f, 0.f, 0.f);
	FPlane Ambient(2.f * Diffuse.X * ZoneAmbient.X, 2.f * Diffuse.Y * ZoneAmbient.Y, 2.f * Diffuse.Z * ZoneAmbient.Z, ZoneAmbient.W);
	const FColor& Fog = CurrentState.FogColor;
	FPlane FogTint = CurrentState.FogEnabled ? FPlane(Fog.R / 255.f, Fog.G / 255.f, Fog.B / 255.f, 0.f) : FPlane(0.f, 0.f, 0.f, 0.f);

	// The lights the shaders can take: a light without a radius has no falloff to upload. The second
	// list's lights give highlights; one that is in both lists is drawn once, from the first.
	static const std::vector<FSceneLight*> NoLights;
	const std::vector<FSceneLight*>* PointLists[2] = { Lights ? &Lights->ListC : &NoLights, Lights ? &Lights->SecondPointLights : &NoLights };
	const UBOOL Specular = State[BMS_SpecularMaskLevel] != 0 || (State[BMS_SpecularMaskMapFactor] != 0 && Basic && Basic->SpecularMask);
	const UBOOL SpecularLights = Specular && Lights && Lights->SpecularAllowed && !(Lights->SecondPointLights.empty() && Lights->SecondProjectedLights.empty());
	const UBOOL EnvironmentTerm = Specular && Basic && Basic->Environment && State[BMS_EnvironmentBrightness] != 0;
	d3dpass::FBasicPassInput Plan;
	Plan.Features.VertexFormat = Format;
	Plan.Features.Parallax = Parallax;
	Plan.Features.Fog = CurrentState.FogEnabled;
	Plan.Features.SecondTarget = IsSecondTargetActive();
	Plan.Features.SpecularLights = SpecularLights;
	Plan.Features.SpecularTerm = SpecularLights || EnvironmentTerm;
	Plan.Features.MaskWeightBelowFull = State[BMS_MaskWeight] < 255;
	Plan.Features.WrapLighting = WrapLighting;
	// An adapter with the longer shader-model-2 programs is not held to the 64-instruction budget.
	Plan.ShaderLevel = Device->ShaderLevel >= 4 ? 4 : (Device->SupportsPS2x ? 3 : 2);
	Plan.SceneHDR = SceneHDR;
	Plan.FirstPassTerms = (LevelGeometry && d3dpass::HasLevelGeometryLightMap(Lights)) || Ambient.X != 0.f || Ambient.Y != 0.f || Ambient.Z != 0.f || FogTint.X != 0.f || FogTint.Y != 0.f || FogTint.Z != 0.f;
	for (INT List = 0; List < 2; ++List)
		for (const FSceneLight* L : *PointLists[List])
		{
			FLOAT Unused;
			d3dpass::FScheduledLight S;
			S.Usable = L && d3dpass::LightFalloff(L->Radius, Unused)
				&& (List == 0 || std::find(PointLists[0]->begin(), PointLists[0]->end(), L) == PointLists[0]->end());
			Plan.PointLists[List].push_back(S);
		}
	// Projected lights likewise: one in both lists is drawn from the first; an alpha-shadowed one waits
	// for the phase blended by the destination alpha.
	const std::vector<FSceneLight*>* ProjectedLists[2] = { Lights ? &Lights->ProjectedLights : &NoLights,
		Lights ? &Lights->SecondProjectedLights : &NoLights };
	for (INT List = 0; List < 2; ++List)
		for (const FSceneLight* L : *ProjectedLists[List])
		{
			d3dpass::FScheduledLight S;
			S.Usable = L && L->Radius > 0.f
				&& (List == 0 || std::find(ProjectedLists[0]->begin(), ProjectedLists[0]->end(), L) == ProjectedLists[0]->end());
			S.AlphaShadowed = L && appIsAlphaShadowed(*L);
			Plan.ProjectedLists[List].push_back(S);
		}
	const std::vector<d3dpass::FBasicPassStep> Steps = d3dpass::PlanBasicPasses(Plan);
	const UBOOL ShaderModel3 = Device->ShaderLevel >= 4;
	UBOOL InDeferredPhase = 0;

	for (const d3dpass::FBasicPassStep& Step : Steps)
	{
		INT VertexBools[8] = {}, PixelBools[16] = {};
		PixelBools[12] = Plan.Features.SpecularTerm;
		PixelBools[13] = CurrentState.FogEnabled;
		PixelBools[14] = State[BMS_MaskWeight] < 255;
		PixelBools[15] = Parallax;
		const INT Count = static_cast<INT>(Step.PointLights.size() < 4 ? Step.PointLights.size() : 4);
		const auto LightOf = [&](INT n) { const d3dpass::FPlannedLight& P = Step.PointLights[static_cast<size_t>(n)]; return (*PointLists[P.List])[static_cast<size_t>(P.Index)]; };
		if (Character)
		{
			// Up to four diffuse lights per vertex (of the first list), then the facing value; with wrap
			// lighting the program scales them by the diffuse itself. The highlights take the first four
			// of the second list.
			const FSceneLight* Diffuses[4] = {};
			const FSceneLight* Highlights[4] = {};
			INT Diffused = 0, Highlighted = 0;
			for (INT k = 0; k < static_cast<INT>(Step.PointLights.size()); ++k)
				if (Step.PointLights[static_cast<size_t>(k)].List == 0 || !Step.CharacterSpecular)
				{
					if (Diffused < 4) Diffuses[Diffused++] = LightOf(k);
				}
				else if (Highlighted < 4)
					Highlights[Highlighted++] = LightOf(k);
			const FPlane DiffuseScale = WrapLighting ? FPlane(1.f, 1.f, 1.f, 0.f) : FPlane(4.f * Diffuse.X, 4.f * Diffuse.Y, 4.f * Diffuse.Z, 0.f);
			d3dpass::UploadCharacterDiffuseLights(this, Diffuses, Diffused, -FacingA, DiffuseScale);
			VertexBools[0] = PixelBools[0] = Step.CharacterDiffuse;
			VertexBools[1] = PixelBools[1] = WrapLighting;
			if (Step.CharacterSpecular && d3dpass::UploadCharacterSpecularLights(this, Highlights, Highlighted, SpecularColour))
				VertexBools[2] = PixelBools[2] = 1;
		}
		else if (Count > 0)
		{
			const FSceneLight* Taken[4] = {};
			for (INT n = 0; n < Count; ++n) Taken[n] = LightOf(n);
			UploadLitPointLights(this, Taken, Count, State, Diffuse, SpecularColour, SpecularLights, 16.f, 8.f, VertexBools, PixelBools, 1);
		}
		if (!Step.ProjectedLights.empty())
			UploadProjectedLights(this, Step, ProjectedLists, Character ? (Step.CharacterSpecular ? 2 : Step.CharacterDiffuse ? 1 : 0) : Count, ShaderModel3, State, Diffuse, SpecularColour, WrapLighting ? &WrapColour : nullptr,
				FacingA, SpecularLights, VertexBools, PixelBools, 1);
		if (Step.Deferred && !InDeferredPhase)
		{
			// The alpha-shadowed lights add as much as the destination alpha lets through.
			InDeferredPhase = 1;
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_DESTALPHA);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
		}
		if (Step.WritesAlpha)
		{
			Cache.CacheRenderState(CRS_SrcBlendAlpha, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_DestBlendAlpha, D3DBLEND_ZERO);
		}
		D->SetVertexShaderConstantB(0, VertexBools, 8);
		Cache.SetPixelShaderBools(0, PixelBools, 16);
		// The vertex format is the light configuration the caching screen draws the mask with.
		Device->RecordShaderMask(PixelBools, VertexBools, Format);
		const FLOAT AmbientRow[4] = { Ambient.X, Ambient.Y, Ambient.Z, Ambient.W };
		if (Format == FORMAT_StaticMesh || Format == FORMAT_StaticMeshColored) D->SetVertexShaderConstantF(VREG_StaticAmbient, AmbientRow, 1);
		FLOAT Tints[2][4];
		SetRegister(Tints[0], FogTint, 0.f);
		SetRegister(Tints[1], Ambient, 0.0001f);
		if (CurrentState.FogEnabled)
			D->SetPixelShaderConstantF(PREG_FogTint, &Tints[0][0], 2);
		else
			D->SetPixelShaderConstantF(PREG_Ambient, &Tints[1][0], 1);
		DrawCallbackFacing(Callback, FacingA, FacingB);
		Ambient = FogTint = FPlane(0.f, 0.f, 0.f, 0.f);
		// The following passes add their lights.
		if (!Step.Deferred)
		{
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
			if (LevelGeometry) d3dpass::UnbindLevelGeometryLightMap(this);
		}
	}

	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
	Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
	// The reflection adds over the lit surface and keeps its alpha whatever the path.
	const UBOOL Level4 = Device->ShaderLevel >= 4;
	FEnvironmentPassBlock Environment;
	if (Basic && d3dpass::CanDrawEnvironmentPass(this, Callback, 1, Level4) && GatherEnvironmentPass(this, Basic, State, PixelRows[1], Environment))
	{
		const UBOOL Protected = d3dpass::BeginAlphaProtection(this, 1);
		d3dpass::DrawEnvironmentPass(this, Callback, Environment, 1, Level4);
		d3dpass::EndAlphaProtection(this, Protected);
	}
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
	if (State[BMS_AlphaRef]) Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	if (SceneHDR || IsSecondTargetActive()) Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
	RestoreBasicStages(Cache, Parallax);
	Finish();
}

namespace
{
	// The lit programs of glass's lighting layer: the basic pass's, except that a coloured static mesh
	// whose callback sets its second flag takes the plain static mesh's vertex rows.
	UBOOL PickGlassLayerShaders(const FD3DRenderInterface* RI, const FMaterialPassCallback* Callback, FLitShaders& Out)
	{
		const UD3DRenderDevice* Device = RI->Device;
		const INT Format = Callback ? Callback->PassKind : -1;
		if (!Device->Direct3DDevice || Device->ShaderLevel < 2
			|| !(Format == FORMAT_StaticMesh || Format == FORMAT_Character || Format == FORMAT_StaticMeshColored)
			|| !PickLitShaders(Device, Format, RI->IsSecondTargetActive(), Out))
			return 0;
		if (Format == FORMAT_StaticMeshColored && Callback->SettingB)
			Out.Vertex = Device->ShaderLevel >= 4 ? Device->Programs.VertexC(VSC_StaticMeshLit, Format) : Device->Programs.VertexB(VSB_StaticMeshLit, Format);
		return Out.Vertex != nullptr;
	}
}

namespace d3dpass
{
	UBOOL CanDrawGlassLightingLayer(const FD3DRenderInterface* RI, const FMaterialPassCallback* Callback)
	{
		FLitShaders Shaders;
		return PickGlassLayerShaders(RI, Callback, Shaders);
	}

	INT DrawGlassLightingLayer(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FGlassLighting& Glass)
	{
		const FPrimitiveLightInfo* Lights = Callback ? static_cast<const FPrimitiveLightInfo*>(Callback->PassData) : nullptr;
		if (!Lights || !Lights->SpecularAllowed || !CanDrawGlassLightingLayer(RI, Callback)) return 0;
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		FD3DStateCache& Cache = Device->StateCache;
		const RIR_basic_material_state& State = Glass.State;
		const INT Format = Callback->PassKind;
		const UBOOL ShaderModel3 = Device->ShaderLevel >= 4;

		// Only the lights that give a highlight; an alpha-shadowed projected light never reaches the layer.
		d3dpass::FBasicPassInput Plan;
		const std::vector<FSceneLight*>* Point = &Lights->SecondPointLights;
		const std::vector<FSceneLight*>* Projected = &Lights->SecondProjectedLights;
		for (const FSceneLight* L : *Point)
		{
			FLOAT Unused;
			d3dpass::FScheduledLight S;
			S.Usable = L && L->Actor && L->Actor->HasSpecularTerm() && d3dpass::LightFalloff(L->Radius, Unused);
			Plan.PointLists[0].push_back(S);
		}
		for (const FSceneLight* L : *Projected)
		{
			d3dpass::FScheduledLight S;
			S.Usable = L && L->Actor && L->Actor->HasSpecularTerm() && L->Radius > 0.f && !appIsAlphaShadowed(*L);
			Plan.ProjectedLists[0].push_back(S);
		}
		const UBOOL Specular = State[BMS_SpecularMaskLevel] != 0 || State[BMS_SpecularMaskMapFactor] != 0;
		const UBOOL Character = Format == FORMAT_Character;
		// Characters take their highlights per vertex, the first four of the usable lights, as the highlight
		// lights of their pass: in the second list behind a first one of no usable light (an empty first
		// list would make the second their diffuse lights). Their projected lights follow as the planner
		// lets them, in that pass or the next.
		const FSceneLight* Highlights[4] = {};
		INT Highlighted = 0;
		if (Character)
		{
			for (size_t i = 0; i < Point->size() && Highlighted < 4; ++i)
				if (Plan.PointLists[0][i].Usable) Highlights[Highlighted++] = (*Point)[i];
			d3dpass::FScheduledLight None;
			None.Usable = 0;
			Plan.PointLists[0].assign(1, None);
			Plan.PointLists[1].assign(static_cast<size_t>(Highlighted), d3dpass::FScheduledLight());
		}
		FLitTextures Textures;
		Textures.Normal = Textures.SpecularMask = Glass.Normal;
		Textures.RainNormal = Glass.RainNormal;
		Textures.HeightMap = Glass.HeightMap;
		Textures.HeightScale = Glass.HeightScale;
		Plan.Features.VertexFormat = Callback->PassKind;
		Plan.Features.Parallax = UsesParallax(RI, Textures);
		Plan.Features.SecondTarget = RI->IsSecondTargetActive();
		Plan.Features.SpecularLights = 1;
		Plan.Features.SpecularTerm = Specular;
		Plan.Features.MaskWeightBelowFull = State[BMS_MaskWeight] < 255;
		Plan.Features.Glass = 1;
		Plan.ShaderLevel = ShaderModel3 ? 4 : (Device->SupportsPS2x ? 3 : 2);
		Plan.LightsOnly = 1;
		const std::vector<d3dpass::FBasicPassStep> Steps = d3dpass::PlanBasicPasses(Plan);
		if (Steps.empty()) return 0;

		FLitShaders Shaders;
		PickGlassLayerShaders(RI, Callback, Shaders);
		Cache.SetVertexShader(Shaders.Vertex, Device->Programs.Declaration(Callback->PassKind));
		if (Shaders.Family)
			Cache.BindPixelShaderFamily(Shaders.Pixel, Shaders.Family);
		else
			Cache.BindPixelShader(Shaders.Pixel);
		const UBOOL Parallax = BindBasicStages(RI, Textures, State, Callback->PassKind, Lights);

		// The rows, once: the mask and exponent, the mask weight and the height; the fog plane, the rain
		// and the glass's mask row in c123.
		const FD3DRenderState& Now = RI->CurrentState;
		FLOAT PixelRows[3][4] = {};
		SetRegister(PixelRows[0], FPlane(State[BMS_SpecularMaskMapFactor] / 255.f, State[BMS_SpecularMaskLevel] / 255.f,
			State[BMS_SpecularExponentMapFactor] * 32.f / 255.f, 0.f), State[BMS_SpecularExponentLevel] * 32.f / 255.f);
		SetRegister(PixelRows[1], FPlane(0.f, 0.f, 1.f - State[BMS_MaskWeight] / 255.f, 0.f), State[BMS_MaskWeight] / 255.f);
		SetRegister(PixelRows[2], FPlane(Glass.HeightScale / 512.f, Glass.HeightScale / 1024.f, 1.f, 0.f), 0.5f);
		D->SetPixelShaderConstantF(2, &PixelRows[0][0], 3);
		const FLOAT Half[4] = { 1.f, 1.f, 0.5f, 0.f };
		D->SetPixelShaderConstantF(20, Half, 1);
		FLOAT VertexRows[6][4] = {};
		FogAndRainRows(RI, Glass.RainScale, State[BMS_RainStrength], VertexRows);
		SetRegister(VertexRows[5], FPlane(d3dpass::FogAlpha(Now), 0.f, 2.f * State[BMS_SpecularMaskMapFactor] / 255.f, 0.f),
			2.f * State[BMS_SpecularMaskLevel] / 255.f);
		D->SetVertexShaderConstantF(118, &VertexRows[0][0], 6);
		const FLOAT NoAmbient[4] = { 0.f, 0.f, 0.f, 0.0001f };
		if (!Character) D->SetVertexShaderConstantF(VREG_StaticAmbient, NoAmbient, 1);
		D->SetPixelShaderConstantF(PREG_Ambient, NoAmbient, 1);

		const FPlane Diffuse = appHSVToPlane(State[BMS_DiffuseHue], State[BMS_DiffuseSaturation], State[BMS_DiffuseBrightness]);
		const FPlane SpecularColour = appHSVToPlane(State[BMS_SpecularHue], State[BMS_SpecularSaturation], State[BMS_SpecularBrightness]);
		const std::vector<FSceneLight*>* ProjectedLists[2] = { Projected, Projected };
		for (const d3dpass::FBasicPassStep& Step : Steps)
		{
			INT VertexBools[8] = {}, PixelBools[16] = {};
			VertexBools[7] = PixelBools[7] = 1;
			PixelBools[12] = Specular;
			PixelBools[14] = State[BMS_MaskWeight] < 255;
			PixelBools[15] = Parallax;
			const INT Count = static_cast<INT>(Step.PointLights.size() < 4 ? Step.PointLights.size() : 4);
			if (Step.CharacterSpecular)
			{
				// The vertex program gives four times the scale: full brightness adds the light's own colour.
				const FPlane Quarter(0.25f * SpecularColour.X, 0.25f * SpecularColour.Y, 0.25f * SpecularColour.Z, 0.f);
				d3dpass::UploadCharacterSpecularLights(RI, Highlights, Highlighted, Quarter);
				VertexBools[2] = PixelBools[2] = 1;
			}
			else if (Count > 0)
			{
				const FSceneLight* Taken[4] = {};
				for (INT n = 0; n < Count; ++n) Taken[n] = (*Point)[static_cast<size_t>(Step.PointLights[static_cast<size_t>(n)].Index)];
				UploadLitPointLights(RI, Taken, Count, State, Diffuse, SpecularColour, 1, 8.f, 4.f, VertexBools, PixelBools);
			}
			// A character's projected lights take the slots after its highlight lights.
			if (!Step.ProjectedLights.empty())
				UploadProjectedLights(RI, Step, ProjectedLists, Character ? (Step.CharacterSpecular ? 2 : 0) : Count, ShaderModel3, State, Diffuse,
					SpecularColour, nullptr, Glass.FacingA, 1, VertexBools, PixelBools);
			D->SetVertexShaderConstantB(0, VertexBools, 8);
			Cache.SetPixelShaderBools(0, PixelBools, 16);
			Device->RecordShaderMask(PixelBools, VertexBools, Callback->PassKind);
			RI->DrawCallbackFacing(Callback, Glass.FacingA, Glass.FacingB);
		}
		RestoreBasicStages(Cache, Parallax);
		return static_cast<INT>(Steps.size());
	}
}
