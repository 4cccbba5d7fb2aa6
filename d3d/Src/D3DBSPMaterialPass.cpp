// Level geometry drawn by the basic material pass: the surface's texture lit
// by the light map in the first pass, with the zone's ambient, and by up to
// four point lights and its projected lights a pass, with their highlights,
// the later passes adding their lights alone. The
// surface's normal comes from the basis its drawer sets (c37), since its
// vertices carry none.
#include "d3d/D3DBSPMaterialPass.h"

#include "d3d/D3DBasicLevel1Pass.h"
#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include "D3DLitProgramText.h"

using namespace d3d9;

namespace
{
	enum { STAGE_LightMap = 9, ENGINETEX_NoLightMap = 0 };

	// Shader level 1 draws level geometry's two sets of coordinates through the textured row.
	const char* const LevelGeometryTexturedVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tex1;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy, 0.0, 1.0);\n"
		"  v_Tex1 = vec4(gh_TEXCOORD1.xy, 0.0, 1.0);\n"
		"}\n";
	// The multi-pass form's first pass: the light map (stage 3) times the diffuse (c0) four times, which
	// a plain surface's quarter diffuse brings to the higher levels' doubled 7-bit texels once the base
	// texture doubles it, and twice the half ambient of the diffuse (c1).
	const char* const LevelGeometryLightMappedPixel =
		"uniform sampler2D gh_S3;\nin vec4 v_Tex1;\n"
		"void gh_main() {\n"
		"  gh_Color0 = vec4(4.0 * texture(gh_S3, v_Tex1.xy).rgb * gh_PC[0].rgb + 2.0 * gh_PC[1].rgb, 1.0);\n"
		"}\n";

	// The first pass and the base texture's in one: the light as the first pass leaves it in the colour
	// buffer (held to 0-1), times twice the base, as the base's pass blends it (the first pass's alpha is 1).
	const char* const LevelGeometryLightMappedBasePixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S3;\nin vec4 v_Tex0;\nin vec4 v_Tex1;\n"
		"void gh_main() {\n"
		"  vec3 L = clamp(4.0 * texture(gh_S3, v_Tex1.xy).rgb * gh_PC[0].rgb + 2.0 * gh_PC[1].rgb, 0.0, 1.0);\n"
		"  vec4 B = 2.0 * texture(gh_S0, v_Tex0.xy) * gh_PC[2];\n"
		"  gh_Color0 = vec4(B.rgb * L, B.a);\n"
		"}\n";

	const char* const LevelGeometryLitVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tex1;\nout vec3 v_Normal;\nout vec3 v_ToLight[4];\nout vec3 v_ToEye;\n" GH_LIT_PROJECTED_VERTEX_OUT GH_LIT_FOG_VERTEX_OUT
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy, 0.0, 1.0);\n"
		"  v_Tex1 = vec4(gh_TEXCOORD1.xy, 0.0, 1.0);\n"
		"  v_Normal = gh_VC[37].xyz;\n"
		"  for (int k = 0; k < 4; ++k) v_ToLight[k] = gh_VC[102 + k].xyz - P.xyz;\n"
		"  v_ToEye = gh_VC[7].xyz - P.xyz;\n"
		GH_LIT_PROJECTED_VERTEX("P")
		GH_LIT_FOG_VERTEX("P")
		"}\n";
	// Shader model 3 reads the pixel switches as boolean constants.
	const char* const LevelGeometryLitPixel = "#define GH_SWITCH(k) gh_PB[k]\n" GH_BSP_LIT_PIXEL_BODY;
}

const char* appD3DLevelGeometryProgram(ED3DProgramSet Set, INT Index)
{
	if ((Set == PROGRAMS_VertexC && Index == VSC_LevelGeometryLit) || (Set == PROGRAMS_VertexB && Index == VSB_LevelGeometryLit))
		return LevelGeometryLitVertex;
	if (Set == PROGRAMS_PixelC && Index == PSC_LevelGeometryLit) return LevelGeometryLitPixel;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_Textured, VTYPE_LevelGeometry)) return LevelGeometryTexturedVertex;
	if (Set == PROGRAMS_PixelA && Index == PSA_LevelGeometryLightMapped) return LevelGeometryLightMappedPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_LevelGeometryLightMappedBase) return LevelGeometryLightMappedBasePixel;
	return nullptr;
}

IDirect3DVertexDeclaration9* appD3DCreateLevelGeometryDeclaration(IDirect3DDevice9* Device)
{
	const D3DVERTEXELEMENT9 Elements[] = {
		{ 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 },
		{ 0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0 },
		{ 0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1 },
		D3DDECL_END(),
	};
	IDirect3DVertexDeclaration9* Declaration = nullptr;
	if (!Device || Failed(Device->CreateVertexDeclaration(Elements, &Declaration))) return nullptr;
	return Declaration;
}

namespace d3dpass
{
	UBOOL HasLevelGeometryLightMap(const FPrimitiveLightInfo* Lights) { return Lights && Lights->LightMap; }

	void BindLevelGeometryLightMap(FD3DRenderInterface* RI, const FPrimitiveLightInfo* Lights, INT Stage)
	{
		if (!HasLevelGeometryLightMap(Lights))
		{
			BindEngineTexture(RI, Stage, ENGINETEX_NoLightMap);
			return;
		}
		FD3DTexture* Texture = RI->CacheD3DTexture(Lights->LightMap);
		RI->Device->StateCache.BindTexture(Stage, Texture ? Texture->GetBaseTexture() : nullptr);
	}

	void BindLevelGeometryLightMap(FD3DRenderInterface* RI, const FPrimitiveLightInfo* Lights) { BindLevelGeometryLightMap(RI, Lights, STAGE_LightMap); }

	void UnbindLevelGeometryLightMap(FD3DRenderInterface* RI) { BindEngineTexture(RI, STAGE_LightMap, ENGINETEX_NoLightMap); }

	UBOOL CanDrawLevelGeometryLevel1(const FD3DRenderInterface* RI)
	{
		const FD3DPrograms& P = RI->Device->Programs;
		return P.VertexA(VSA_LevelGeometryLightMapped, VTYPE_LevelGeometry) && P.PixelA(PSA_LevelGeometryLightMapped)
			&& P.VertexA(VSA_Textured, VTYPE_LevelGeometry) && P.PixelA(PSA_Textured);
	}
}
