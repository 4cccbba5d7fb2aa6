// The reflecting surface: marked in the stencil while the scene lays out a
// mirror (pass mode 9), drawn over its reflection (pass mode 10) as its base
// layer, the lights that shine on mirrors and an alpha of 0 that keeps the
// glow off it, and drawn as its base layer in every other pass unless it is
// the primitive whose reflection is being drawn.
#include "d3d/D3DReflectionPrograms.h"

#include "d3d/D3DBSPMaterialPass.h"
#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Scene/SceneLight.h"

#include "core/Math/Color.h"

#include "D3DLitProgramText.h"

using namespace d3d9;
using d3dpass::SetRow;

namespace
{
	enum
	{
		PASSMODE_MarkMirror = 9,
		PASSMODE_OverReflection = 10,
		// Engine textures the surface falls back on, and the normalising cube the point lights bind as
		// every lit pass does (their falloff comes of c1.w alone).
		ENGINETEX_None = 0,
		ENGINETEX_Base = 1,
		ENGINETEX_Mask = 11,
		ENGINETEX_LightCube = 2,
		// Programs: the plain row and the depth row of the marking, the surface's layers, its lights.
		VSA_MirrorMark = 38,
		VSA_MirrorDepth = 32,
		VSA_MirrorSurface = 77,
		VSA_MirrorPointLight = 95,
		VSA_MirrorProjectedLight = 96,
		PSA_MirrorSurface = 20,
		PSB_MirrorSurface = 11,
		PSA_MirrorCoverage = 73,
		PSB_MirrorCoverage = 38,
		PSA_MirrorPointLight = 75,
		PSB_MirrorPointLight = 28,
		PSA_MirrorProjectedLight = 74,
		PSB_MirrorProjectedLight = 29,
		// The alpha cleared on the second-target path: the flat colour into both targets.
		PSB_MirrorAlpha = PSB_FlatColour,
	};

	// Only where the mirror stands: its place, nothing else.
	const char* const MirrorMarkVertex =
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"}\n";
	// The marked pixels are opened to the far plane: the world seen in the mirror lies beyond the
	// mirror's plane, behind whatever depth the colour pass left there.
	const char* const MirrorDepthVertex =
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  vec4 Q = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  gh_Position = vec4(Q.xy, Q.w, Q.w);\n"
		"}\n";
	// The base layer's coordinates go through the base transform's rows (c14-c15), which count 2048 a
	// repeat as packed coordinates do: at rest they give the surface's own coordinates back.
	#define GH_MIRROR_BASE_PLACE \
		GH_LEVEL_GEOMETRY_VERTEX_PLACE \
		"  vec4 T = vec4(gh_TEXCOORD0.xy * 2048.0, 0.0, 1.0);\n" \
		"  v_Base = vec2(dot(T, gh_VC[14]), dot(T, gh_VC[15]));\n"
	const char* const MirrorSurfaceVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tex1;\nout vec2 v_Base;\n"
		"void gh_main() {\n"
		GH_MIRROR_BASE_PLACE
		"}\n";
	const char* const MirrorPointLightVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tex1;\nout vec2 v_Base;\nout vec3 v_ToLight;\n"
		"void gh_main() {\n"
		GH_MIRROR_BASE_PLACE
		"  v_ToLight = gh_VC[21].xyz - P.xyz;\n"
		"}\n";
	// c22 the light's colour, c24-c27 its projection.
	const char* const MirrorProjectedLightVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tex1;\nout vec2 v_Base;\nout vec4 v_Proj;\nout vec3 v_Color;\n"
		"void gh_main() {\n"
		GH_MIRROR_BASE_PLACE
		"  v_Proj = vec4(dot(P, gh_VC[24]), dot(P, gh_VC[25]), dot(P, gh_VC[26]), dot(P, gh_VC[27]));\n"
		"  v_Color = gh_VC[22].rgb;\n"
		"}\n";

	// The surface's layers: the tinted base (c0, its alpha the opacity) and the dirt the clean mask
	// leaves (c1.x 1 with dirt, else 0: the empty layers' engine texture may read anything), lit by
	// the light map. The colour is added over the reflection, which the alpha keeps:
	// a clear mirror shows all of its reflection, an opaque or dirty one none of it where it covers.
	#define GH_MIRROR_LAYERS \
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nuniform sampler2D gh_S2;\nuniform sampler2D gh_S3;\n" \
		"in vec4 v_Tex0;\nin vec4 v_Tex1;\nin vec2 v_Base;\n" \
		"float gh_DirtShare() { return gh_PC[1].x * (1.0 - texture(gh_S1, v_Tex0.xy).r) * texture(gh_S2, v_Tex0.xy).a; }\n" \
		"vec4 gh_MirrorLayers() {\n" \
		"  vec4 B = vec4(texture(gh_S0, v_Base).rgb * gh_PC[0].rgb, gh_PC[0].a);\n" \
		"  float D = gh_DirtShare();\n" \
		"  vec3 Dirt = texture(gh_S2, v_Tex0.xy).rgb * texture(gh_S3, v_Tex1.xy).rgb * 2.0;\n" \
		"  return vec4(mix(B.rgb * B.a, Dirt, D), (1.0 - B.a) * (1.0 - D));\n" \
		"}\n"
	const char* const MirrorSurfacePixel = GH_MIRROR_LAYERS "void gh_main() { gh_Color0 = gh_MirrorLayers(); }\n";
	const char* const MirrorSurfaceTwoTargetsPixel =
		GH_MIRROR_LAYERS "void gh_main() { gh_Color0 = gh_MirrorLayers(); gh_Color1 = vec4(0.0, 0.0, 0.0, gh_Color0.a); }\n";
	// The coverage the lights are weighed by, written into the alpha alone.
	const char* const MirrorCoveragePixel = "void gh_main() { gh_Color0 = gh_PC[0]; }\n";
	const char* const MirrorCoverageTwoTargetsPixel = "void gh_main() { gh_Color0 = gh_PC[0]; gh_Color1 = gh_PC[1]; }\n";
	// A light adds its colour (c1, its falloff in c1.w) times the surface's (c0) and its base.
	#define GH_MIRROR_POINT_LIGHT(SECOND) \
		"uniform sampler2D gh_S0;\nin vec2 v_Base;\nin vec3 v_ToLight;\n" GH_LIGHT_FALLOFF \
		"void gh_main() {\n" \
		"  vec3 C = gh_PC[0].rgb * texture(gh_S0, v_Base).rgb * gh_PC[1].rgb * gh_Falloff(v_ToLight, gh_PC[1].w);\n" \
		"  gh_Color0 = vec4(C, 0.0);\n" \
		SECOND \
		"}\n"
	const char* const MirrorPointLightPixel = GH_MIRROR_POINT_LIGHT("");
	const char* const MirrorPointLightTwoTargetsPixel = GH_MIRROR_POINT_LIGHT("  gh_Color1 = vec4(0.0);\n");
	// The light's picture (stage 3) through its projection, nothing outside it or behind the light.
	#define GH_MIRROR_PROJECTED_LIGHT(SECOND) \
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S3;\n" \
		"in vec2 v_Base;\nin vec4 v_Proj;\nin vec3 v_Color;\n" \
		"void gh_main() {\n" \
		"  vec2 UV = v_Proj.w > 0.0 ? v_Proj.xy / v_Proj.w : vec2(-1.0);\n" \
		"  vec3 Picture = all(greaterThanEqual(UV, vec2(0.0))) && all(lessThanEqual(UV, vec2(1.0))) ? texture(gh_S3, UV).rgb : vec3(0.0);\n" \
		"  gh_Color0 = vec4(gh_PC[0].rgb * texture(gh_S0, v_Base).rgb * v_Color * Picture, 0.0);\n" \
		SECOND \
		"}\n"
	const char* const MirrorProjectedLightPixel = GH_MIRROR_PROJECTED_LIGHT("");
	const char* const MirrorProjectedLightTwoTargetsPixel = GH_MIRROR_PROJECTED_LIGHT("  gh_Color1 = vec4(0.0);\n");

	void SetFilters(FD3DRenderInterface* RI, DWORD Min, DWORD Mag)
	{
		FD3DStateCache& Cache = RI->Device->StateCache;
		for (INT Stage = 0; Stage < 3; ++Stage)
		{
			Cache.CacheSamplerState(Stage, CSS_MinFilter, Min);
			Cache.CacheSamplerState(Stage, CSS_MagFilter, Mag);
		}
	}

	// Stages 0-2: the base, the clean mask (none without dirt) and the dirt; the base transform in c14-c15.
	UBOOL BindLayers(FD3DRenderInterface* RI, UGHX_reflection_material* M)
	{
		d3dpass::BindMaterialTexture(RI, 0, M->Base, ENGINETEX_Base);
		if (M->Dirt)
			d3dpass::BindMaterialTexture(RI, 1, M->CleanMask, ENGINETEX_Mask);
		else
			d3dpass::BindEngineTexture(RI, 1, ENGINETEX_None);
		d3dpass::BindMaterialTexture(RI, 2, M->Dirt, ENGINETEX_None);
		const UBOOL Transformed = d3dpass::LoadTextureTransform(RI, M->BaseTransform, 1);
		SetFilters(RI, RI->Device->TextureMinFilter, RI->Device->TextureMagFilter);
		return Transformed;
	}

	FPlane SurfaceColour(const UGHX_reflection_material* M)
	{
		const FPlane C = appHSVToPlane(M->Hue, M->Saturation, M->Brightness);
		return FPlane(C.X, C.Y, C.Z, M->Opacity / 255.f);
	}

	void DrawBase(FD3DRenderInterface* RI, UGHX_reflection_material* M, FMaterialPassCallback* Callback)
	{
		UD3DRenderDevice* Device = RI->Device;
		d3dpass::BindLevelGeometryLightMap(RI, static_cast<const FPrimitiveLightInfo*>(Callback->PassData), 3);
		const UBOOL Transformed = BindLayers(RI, M);
		const INT Kind = Callback->PassKind;
		Device->StateCache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorSurface, Kind), Device->Programs.Declaration(Kind));
		d3dpass::BindPassPixelShader(RI, PSA_MirrorSurface, PSB_MirrorSurface);
		const FPlane C = SurfaceColour(M);
		const FLOAT C0[2][4] = { { C.X, C.Y, C.Z, C.W }, { M->Dirt ? 1.f : 0.f, 0.f, 0.f, 0.f } };
		Device->Direct3DDevice->SetPixelShaderConstantF(0, &C0[0][0], 2);
		Callback->Draw(RI);
		SetFilters(RI, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
		if (Transformed) d3dpass::RestoreTextureRows(RI, 1);
	}

	// Only the alpha is written: by blending the colour back on the second-target path (the alpha
	// replaced), else by the write mask.
	void AlphaOnlyWrites(FD3DRenderInterface* RI, UBOOL SecondTarget)
	{
		FD3DStateCache& Cache = RI->Device->StateCache;
		if (SecondTarget)
		{
			d3dpass::ColourWritesOff(RI, 1);
			Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_SrcBlendAlpha, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_DestBlendAlpha, D3DBLEND_ZERO);
		}
		else
		{
			Cache.CacheRenderState(CRS_ColorWriteEnable, 8);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		}
	}

	UBOOL LightsMirrors(const FSceneLight* L) { return L && L->Actor && (L->Actor->ReflectionFlags & ALight::LRF_LightsMirrors); }

	// The lights of the surface's light information that shine on mirrors, additively over the
	// coverage written first into alpha; false when none took part.
	UBOOL DrawLights(FD3DRenderInterface* RI, UGHX_reflection_material* M, FMaterialPassCallback* Callback)
	{
		const FPrimitiveLightInfo* Info = static_cast<const FPrimitiveLightInfo*>(Callback->PassData);
		if (!Info) return 0;
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		FD3DStateCache& Cache = Device->StateCache;
		const INT Kind = Callback->PassKind;
		const UBOOL SecondTarget = RI->IsSecondTargetActive();
		const FPlane P = SurfaceColour(M);
		UBOOL Started = 0, Transformed = 0, ProjectedDrawn = 0;
		auto Start = [&]() {
			if (Started) return;
			Started = 1;
			d3dpass::BindLevelGeometryLightMap(RI, Info, 3);
			AlphaOnlyWrites(RI, SecondTarget);
			Cache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorSurface, Kind), Device->Programs.Declaration(Kind));
			d3dpass::BindPassPixelShader(RI, PSA_MirrorCoverage, PSB_MirrorCoverage);
			const FLOAT Coverage[2][4] = { { 0.f, 0.f, 0.f, 1.f }, { 0.f, 0.f, 0.f, 0.f } };
			D->SetPixelShaderConstantF(0, &Coverage[0][0], 2);
			Callback->Draw(RI);
			if (SecondTarget)
			{
				Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
				Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
			}
			else
				Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
			Transformed = BindLayers(RI, M);
		};
		const FLOAT Colour[4] = { P.X, P.Y, P.Z, P.W };
		UBOOL PointsBegun = 0;
		for (const FSceneLight* L : Info->ListC)
		{
			// A light without a radius has no falloff to upload.
			if (!LightsMirrors(L) || !(L->Radius > 0.f)) continue;
			Start();
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			if (!PointsBegun)
			{
				PointsBegun = 1;
				d3dpass::BindEngineTexture(RI, 3, ENGINETEX_LightCube);
				Cache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorPointLight, Kind), Device->Programs.Declaration(Kind));
				d3dpass::BindPassPixelShader(RI, PSA_MirrorPointLight, PSB_MirrorPointLight);
			}
			FLOAT Place[4];
			SetRow(Place, L->Location.X, L->Location.Y, L->Location.Z, 0.f);
			D->SetVertexShaderConstantF(21, Place, 1);
			const FLOAT B = 100.f / L->Radius;
			FLOAT Pixel[2][4];
			SetRow(Pixel[0], Colour[0], Colour[1], Colour[2], Colour[3]);
			SetRow(Pixel[1], L->Colour.X, L->Colour.Y, L->Colour.Z, -0.5f * B * (B / 2.f + 2.f));
			D->SetPixelShaderConstantF(0, &Pixel[0][0], 2);
			Callback->Draw(RI);
		}
		for (const FSceneLight* L : Info->ProjectedLights)
		{
			if (!LightsMirrors(L)) continue;
			Start();
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			if (!ProjectedDrawn)
			{
				ProjectedDrawn = 1;
				Cache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorProjectedLight, Kind), Device->Programs.Declaration(Kind));
				d3dpass::BindPassPixelShader(RI, PSA_MirrorProjectedLight, PSB_MirrorProjectedLight);
				D->SetPixelShaderConstantF(0, Colour, 1);
				Cache.CacheSamplerState(3, CSS_AddressU, D3DTADDRESS_BORDER);
				Cache.CacheSamplerState(3, CSS_AddressV, D3DTADDRESS_BORDER);
				Cache.CacheStageState(3, CTS_TextureTransformFlags, D3DTTFF_PROJECTED);
			}
			d3dpass::BindMaterialTexture(RI, 3, L->Actor->ProjectedTexture, ENGINETEX_Base);
			FLOAT Rows[8][4] = {};
			SetRow(Rows[2], L->Colour.X, L->Colour.Y, L->Colour.Z, 0.f);
			SetRow(Rows[3], L->Direction.X, L->Direction.Y, L->Direction.Z, 0.f);
			const FMatrix& Projection = L->CombinedLightMatrix;
			for (INT i = 0; i < 4; ++i) SetRow(Rows[4 + i], Projection.M[i][0], Projection.M[i][1], Projection.M[i][2], Projection.M[i][3]);
			D->SetVertexShaderConstantF(20, &Rows[0][0], 8);
			Callback->Draw(RI);
		}
		if (!Started) return 0;
		if (Transformed) d3dpass::RestoreTextureRows(RI, 1);
		SetFilters(RI, D3DTEXF_LINEAR, D3DTEXF_LINEAR);
		if (ProjectedDrawn)
		{
			Cache.CacheSamplerState(3, CSS_AddressU, D3DTADDRESS_CLAMP);
			Cache.CacheSamplerState(3, CSS_AddressV, D3DTADDRESS_CLAMP);
			Cache.CacheStageState(3, CTS_TextureTransformFlags, D3DTTFF_DISABLE);
		}
		return 1;
	}

	void MarkMirror(FD3DRenderInterface* RI, FMaterialPassCallback* Callback)
	{
		UD3DRenderDevice* Device = RI->Device;
		FD3DStateCache& Cache = Device->StateCache;
		const UBOOL SecondTarget = RI->IsSecondTargetActive();
		const INT Kind = Callback->PassKind;
		RI->SetStencilMode(7);
		Cache.CacheRenderState(CRS_ZWriteEnable, 0);
		d3dpass::ColourWritesOff(RI, SecondTarget);
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorMark, Kind), Device->Programs.Declaration(Kind));
		Cache.BindPixelShader(Device->Programs.PixelA(PSA_FlatColour));
		Callback->Draw(RI);
		// The second draw lays the mirror's depth over whatever stood behind it.
		RI->SetStencilMode(8);
		Cache.CacheRenderState(CRS_ZWriteEnable, 1);
		Cache.CacheRenderState(CRS_ZFunc, D3DCMP_ALWAYS);
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorDepth, Kind), Device->Programs.Declaration(Kind));
		Callback->Draw(RI);
		if (SecondTarget)
		{
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
		}
		else
			Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
		Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
	}

	void DrawOverReflection(FD3DRenderInterface* RI, UGHX_reflection_material* M, FMaterialPassCallback* Callback)
	{
		UD3DRenderDevice* Device = RI->Device;
		FD3DStateCache& Cache = Device->StateCache;
		RI->SetStencilMode(9);
		Cache.CacheRenderState(CRS_ZFunc, D3DCMP_ALWAYS);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_SRCALPHA);
		DrawBase(RI, M, Callback);
		RI->SetStencilMode(10);
		Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
		DrawLights(RI, M, Callback);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		if (!RI->CanUseSceneTexture()) return;
		// The surface's alpha becomes 0: the glow passes leave the mirror alone.
		const UBOOL SecondTarget = RI->IsSecondTargetActive();
		IDirect3DDevice9* D = Device->Direct3DDevice;
		Cache.CacheRenderState(CRS_ZWriteEnable, 0);
		AlphaOnlyWrites(RI, SecondTarget);
		if (SecondTarget)
		{
			Cache.BindPixelShaderFamily(Device->Programs.PixelB(PSB_MirrorAlpha), Device->Programs.Family(PSB_MirrorAlpha));
			const FLOAT Zero[4] = { 0.f, 0.f, 0.f, 0.f };
			D->SetPixelShaderConstantF(1, Zero, 1);
		}
		else
			Cache.BindPixelShader(Device->Programs.PixelA(PSA_FlatColour));
		const INT Kind = Callback->PassKind;
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_MirrorMark, Kind), Device->Programs.Declaration(Kind));
		const FLOAT Clear[4] = { 0.f, 0.f, 0.f, 0.f };
		D->SetPixelShaderConstantF(0, Clear, 1);
		Callback->Draw(RI);
		Cache.CacheRenderState(CRS_ZWriteEnable, 1);
		if (SecondTarget)
		{
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_SRCALPHA);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
			Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
		}
		else
			Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
	}
}

const char* appD3DReflectionProgramSource(ED3DProgramSet Set, INT Index)
{
	if (Set == PROGRAMS_VertexA)
		switch (Index)
		{
		case VSA_MirrorMark: return MirrorMarkVertex;
		case VSA_MirrorDepth: return MirrorDepthVertex;
		case VSA_MirrorSurface: return MirrorSurfaceVertex;
		case VSA_MirrorPointLight: return MirrorPointLightVertex;
		case VSA_MirrorProjectedLight: return MirrorProjectedLightVertex;
		default: return nullptr;
		}
	if (Set == PROGRAMS_PixelA)
		switch (Index)
		{
		case PSA_MirrorSurface: return MirrorSurfacePixel;
		case PSA_MirrorCoverage: return MirrorCoveragePixel;
		case PSA_MirrorPointLight: return MirrorPointLightPixel;
		case PSA_MirrorProjectedLight: return MirrorProjectedLightPixel;
		default: return nullptr;
		}
	if (Set == PROGRAMS_PixelB)
		switch (Index)
		{
		case PSB_MirrorSurface: return MirrorSurfaceTwoTargetsPixel;
		case PSB_MirrorCoverage: return MirrorCoverageTwoTargetsPixel;
		case PSB_MirrorPointLight: return MirrorPointLightTwoTargetsPixel;
		case PSB_MirrorProjectedLight: return MirrorProjectedLightTwoTargetsPixel;
		default: return nullptr;
		}
	return nullptr;
}

void FD3DRenderInterface::RenderReflectionMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	UGHX_reflection_material* M = Cast<UGHX_reflection_material>(Material);
	if (!M || !Callback || !Device->Direct3DDevice) return;
	const DWORD FrontFaces = MirrorFlag ? D3DCULL_CW : D3DCULL_CCW;
	// The marking and the drawing over the reflection keep the faces the surface's other passes
	// keep: the mirrored view ends on whatever culling its last draw left.
	if (PassMode == PASSMODE_MarkMirror || PassMode == PASSMODE_OverReflection) Device->StateCache.CacheRenderState(CRS_CullMode, FrontFaces);
	if (PassMode == PASSMODE_MarkMirror)
	{
		MarkMirror(this, Callback);
		return;
	}
	if (PassMode == PASSMODE_OverReflection)
	{
		DrawOverReflection(this, M, Callback);
		return;
	}
	// The mirror is not seen in its own reflection.
	if (MirrorOwner == Callback->Reserved) return;
	Device->StateCache.CacheRenderState(CRS_CullMode, FrontFaces);
	DrawBase(this, M, Callback);
}
