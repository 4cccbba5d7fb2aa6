#include "d3d/D3DDecalPass.h"
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Texture.h"

#include <cmath>

using namespace d3d9;

namespace
{
	// The neutral volume the empty slots of a four-volume draw read.
	enum { ENGINETEX_DecalNeutral = 12 };
	enum { DECAL_DepthEqual = 0x4 };
	// Fog of the decal: c33 the ramp, c34 the camera depth, c35 the neutral grey and the fog's share.
	enum { VREG_DecalFogRamp = 33 };
	constexpr DWORD DecalBorderGrey = 0x808080;

	// The volume is laid across the surface by the surface's own mapping, through the middle of its
	// depth: a decal's primitive is its frame, so its mapping places the picture, and a coordinate
	// outside the volume reads the border's neutral grey. The fog factor goes along for the pixel
	// programs, which fade the decal towards neutral with distance.
	#define GH_DECAL_VERTEX(SCALE) \
		"out vec4 v_Tex0;\nout float v_Fog;\n" \
		"void gh_main() {\n" \
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n" \
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * " SCALE ", 0.5, 1.0);\n" \
		"  v_Fog = clamp(gh_VC[33].x * dot(P, gh_VC[34]) + gh_VC[33].y, 0.0, 1.0) * gh_VC[35].w;\n" \
		"}\n"
	const char* DecalVertex = GH_DECAL_VERTEX("1.0");
	// Static mesh coordinates count 2048 a repeat.
	const char* DecalStaticMeshVertex = GH_DECAL_VERTEX("(1.0 / 2048.0)");

	// Each volume gives its channel times its intensity, pulled to 0.5 by what the intensity leaves
	// (a volume of no channel gives 0.5 alone); 0.5 maps to the last constant's fourth component, the
	// N-th root of one half, so N neutral volumes multiply to 0.5, which the doubling blend leaves alone.
	#define GH_DECAL_PIXEL(SAMPLERS, COUNT, LAST) \
		SAMPLERS "in vec4 v_Tex0;\nin float v_Fog;\n" \
		"vec4 Volume(vec4 T, vec4 C) { return vec4(vec3(2.0 * (dot(T.rgb, C.rgb) + C.w * (1.0 - (C.r + C.g + C.b)))), 1.0); }\n" \
		"void gh_main() {\n" \
		"  vec4 R = vec4(1.0);\n" \
		"  R *= Volume(texture(gh_S0, v_Tex0.xyz), gh_PC[0]) * gh_PC[" LAST "].w;\n" \
		"  R *= Volume(texture(gh_S1, v_Tex0.xyz), gh_PC[1]) * gh_PC[" LAST "].w;\n" \
		COUNT \
		"  gh_Color0 = vec4(mix(R.rgb, vec3(0.5), v_Fog), R.a);\n" \
		"}\n"
	const char* DecalTwoPixel = GH_DECAL_PIXEL("uniform sampler3D gh_S0;\nuniform sampler3D gh_S1;\n", "", "2");
	const char* DecalFourPixel = GH_DECAL_PIXEL("uniform sampler3D gh_S0;\nuniform sampler3D gh_S1;\nuniform sampler3D gh_S2;\nuniform sampler3D gh_S3;\n",
		"  R *= Volume(texture(gh_S2, v_Tex0.xyz), gh_PC[2]) * gh_PC[4].w;\n"
		"  R *= Volume(texture(gh_S3, v_Tex0.xyz), gh_PC[3]) * gh_PC[4].w;\n",
		"4");

	void SetAddressing(FD3DStateCache& Cache, INT Sampler, DWORD Address, DWORD Border)
	{
		Cache.CacheSamplerState(Sampler, CSS_AddressU, Address);
		Cache.CacheSamplerState(Sampler, CSS_AddressV, Address);
		Cache.CacheSamplerState(Sampler, CSS_AddressW, Address);
		Cache.CacheSamplerState(Sampler, CSS_BorderColor, Border);
	}
}

const char* appD3DDecalProgramSource(ED3DProgramSet Set, INT Index)
{
	if (Set == PROGRAMS_VertexA && Index == VSA_Decal) return DecalVertex;
	if (Set == PROGRAMS_VertexA
		&& (Index == appD3DColumnProgramIndex(VSA_Decal, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(VSA_Decal, VTYPE_StaticMeshColored)))
		return DecalStaticMeshVertex;
	if ((Set == PROGRAMS_PixelA && Index == PSA_DecalTwo) || (Set == PROGRAMS_PixelB && Index == PSB_DecalTwo)) return DecalTwoPixel;
	if ((Set == PROGRAMS_PixelA && Index == PSA_DecalFour) || (Set == PROGRAMS_PixelB && Index == PSB_DecalFour)) return DecalFourPixel;
	return nullptr;
}

void FD3DRenderInterface::RenderDecalMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	UGHX_decal_material* Decal = dynamic_cast<UGHX_decal_material*>(Material);
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!Decal || !Callback || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	const INT VertexFormat = Callback->PassKind;
	Cache.SetVertexShader(Device->Programs.VertexA(VSA_Decal, VertexFormat), Device->Programs.Declaration(VertexFormat));

	// The volumes in use are the leading filled slots: one gap ends them.
	INT Count = 0;
	while (Count < DECAL_SLOTS && Decal->decalsTexture[Count]) ++Count;
	const INT N = Count > 2 ? 4 : 2;
	FLOAT Constants[5][4];
	for (INT i = 0; i < Count; ++i)
	{
		d3dpass::BindMaterialTexture(this, i, Decal->decalsTexture[i], ENGINETEX_DecalNeutral);
		// The channel's byte of an opaque white; a shift of 24 (no channel) leaves none of red, green and blue.
		const DWORD Mask = 255u << ((8u * Decal->DecalChannels[i]) & 31u);
		const FLOAT K = Decal->DecalFades[i] / 255.0f;
		d3dpass::SetRow(Constants[i], K * (Mask & 0xFF), K * ((Mask >> 8) & 0xFF), K * ((Mask >> 16) & 0xFF), 0.5f);
	}
	d3dpass::BindPassPixelShader(this, N == 4 ? PSA_DecalFour : PSA_DecalTwo, N == 4 ? PSB_DecalFour : PSB_DecalTwo);
	const FLOAT S = N == 2 ? std::sqrt(0.5f) : std::sqrt(std::sqrt(0.5f));
	d3dpass::SetRow(Constants[N], S / 2.0f, S / 2.0f, S / 2.0f, S);
	for (INT i = Count; i < N; ++i)
	{
		d3dpass::SetRow(Constants[i], 0.0f, 0.0f, 0.0f, 0.5f);
		d3dpass::BindEngineTexture(this, i, ENGINETEX_DecalNeutral);
	}
	D->SetPixelShaderConstantF(0, &Constants[0][0], N + 1);

	const UBOOL DepthEqual = (Decal->DecalFlags & DECAL_DepthEqual) != 0;
	if (DepthEqual) Cache.CacheRenderState(CRS_ZFunc, D3DCMP_EQUAL);
	Cache.CacheRenderState(CRS_ZWriteEnable, 0);
	for (INT i = 0; i < N; ++i) SetAddressing(Cache, i, D3DTADDRESS_BORDER, DecalBorderGrey);
	Cache.CacheRenderState(CRS_AlphaRef, 0);
	Cache.CacheRenderState(CRS_AlphaFunc, D3DCMP_GREATER);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
	Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_DESTCOLOR);
	Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_SRCCOLOR);

	FLOAT Fog[3][4] = {};
	if (CurrentState.FogEnabled)
	{
		FLOAT Ramp, Offset;
		d3dpass::FogRamp(CurrentState, Ramp, Offset);
		d3dpass::SetRow(Fog[0], Ramp, Offset, 0.0f, 0.0f);
		d3dpass::CameraDepthRow(CurrentState, 1.0f, 0.0f, Fog[1]);
		d3dpass::SetRow(Fog[2], 0.5f, 0.5f, 0.5f, d3dpass::FogAlpha(CurrentState));
	}
	D->SetVertexShaderConstantF(VREG_DecalFogRamp, &Fog[0][0], 3);

	const UBOOL Protected = CanUseSceneTexture() ? d3dpass::BeginAlphaProtection(this) : 0;
	Callback->Draw(this);

	if (Protected) d3dpass::EndAlphaProtection(this, Protected);
	if (DepthEqual) Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
	Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	for (INT i = 0; i < (N == 4 ? 3 : 2); ++i) SetAddressing(Cache, i, D3DTADDRESS_WRAP, 0);
	if (N == 4) SetAddressing(Cache, 3, D3DTADDRESS_CLAMP, 0);
	Cache.CacheRenderState(CRS_AlphaTestEnable, 0);
	Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
}
