// The rain pass's programs: a streak texture tinted by the sheet's strength
// and faded out with the fog, added to the frame; the water's waves; the light
// scattered inside a shadow-casting light's beam.
#include "d3d/D3DWeatherPasses.h"

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/D3D9Results.h"

using namespace d3d9;

namespace
{
	// Full-strength sheets (vertex colour 1) take the first tint, fading ones
	// the second; the fog ramp keeps near rain and drops it towards FogEnd.
	const char* RainVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tint;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  vec4 T = vec4(gh_TEXCOORD0.xy, 0.0, 1.0);\n"
		"  v_Tex0 = vec4(dot(T, gh_VC[12]), dot(T, gh_VC[13]), 0.0, 1.0);\n"
		"  float Keep = clamp(dot(P, gh_VC[27]) * gh_VC[26].x + gh_VC[26].y, 0.0, 1.0);\n"
		"  vec3 Tint = mix(gh_VC[21].rgb, gh_VC[20].rgb, clamp(gh_COLOR0.r * 255.0, 0.0, 1.0)) * 4.0;\n"
		"  v_Tint = vec4(Tint * gh_VC[20].w * Keep, 1.0);\n"
		"}\n";

	const char* RainPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\nin vec4 v_Tint;\n"
		"void gh_main() { gh_Color0 = vec4(texture(gh_S0, v_Tex0.xy).rgb * v_Tint.rgb, 0.0) * gh_PC[0]; }\n";

	// A patch's grid vertex turned and scaled (c20, c21) to its place about the grid origin,
	// kept inside the water's rectangle (c23), then lifted by the four waves: each wave's
	// phase runs over the world position along its direction (c25, c26) from its time term
	// (c24), and its fraction drives the height polynomial (c27-c29) and the slope (c30-c32).
	#define GH_WATER_VERTEX \
		"out vec4 v_Slope;\nout vec4 v_Tex0;\nout vec4 v_Shallow;\nout vec4 v_High;\nout vec4 v_Mix;\n" \
		"void gh_main() {\n" \
		"  vec2 G = gh_POSITION.xy;\n" \
		"  vec2 L = vec2(dot(G, gh_VC[20].xy) + gh_VC[20].z, dot(G, gh_VC[21].xy) + gh_VC[21].z);\n" \
		"  L = clamp(L, gh_VC[23].xy, gh_VC[23].zw);\n" \
		"  vec2 W = L + gh_VC[22].xy;\n" \
		"  vec4 F = fract(W.x * gh_VC[25] + W.y * gh_VC[26] + gh_VC[24]);\n" \
		"  float Z = dot(F * gh_VC[27] + F * F * gh_VC[28] + F * F * F * gh_VC[29], vec4(1.0));\n" \
		"  vec4 D = gh_VC[30] + F * gh_VC[31] + F * F * gh_VC[32];\n" \
		"  vec4 World = vec4(W, Z, 1.0);\n" \
		"  float Fog = clamp(dot(World, gh_VC[37]), 0.0, 1.0);\n" \
		"  v_Slope = vec4(dot(D, gh_VC[25]), dot(D, gh_VC[26]), Fog, dot(World, gh_VC[33]));\n" \
		"  vec4 P = vec4(L, Z, 1.0);\n" \
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
		"  v_Tex0 = vec4(W / 2880.0, 0.0, 1.0);\n" \
		"  v_Shallow = gh_VC[33];\n  v_High = gh_VC[34];\n  v_Mix = gh_VC[35];\n" \
		"}\n"
	const char* WaterVertex = GH_WATER_VERTEX;

	#define GH_WATER_PIXEL_IN "in vec4 v_Slope;\nin vec4 v_Tex0;\nin vec4 v_Shallow;\nin vec4 v_High;\nin vec4 v_Mix;\n"

	// Deep (c0) against shallow colour by the mix, lit by the slope, with the highlight where the
	// waves lean towards the light and the water's fog colour (c1) over it by the fog share.
	const char* WaterPixel =
		"uniform sampler2D gh_S0;\n" GH_WATER_PIXEL_IN
		"void gh_main() {\n"
		"  vec3 Base = gh_PC[0].rgb * v_Mix.x + v_Shallow.rgb * v_Mix.y;\n"
		"  float Lean = clamp(0.5 + 4.0 * (v_Slope.x + v_Slope.y), 0.0, 1.0);\n"
		"  vec3 C = Base * (0.6 + 0.4 * Lean) * (0.85 + 0.15 * texture(gh_S0, v_Tex0.xy).rgb) + v_High.rgb * pow(Lean, 8.0);\n"
		"  gh_Color0 = vec4(mix(C, gh_PC[1].rgb, v_Slope.z * v_Mix.z), 0.0);\n"
		"}\n";

	// The water's depth: the camera-depth row over the depth scale (c33) in every channel.
	const char* WaterDepthPixel =
		GH_WATER_PIXEL_IN
		"void gh_main() { gh_Color0 = vec4(v_Slope.w); }\n";

	// The beam's point in the light's projected texture (c20-c23) and its depth along the light's
	// view (c25), with the tint (c26) passed on.
	const char* VolumetricVertex =
		"out vec4 v_Light;\nout float v_Depth;\nout vec4 v_Tint;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  v_Light = vec4(dot(P, gh_VC[20]), dot(P, gh_VC[21]), dot(P, gh_VC[22]), dot(P, gh_VC[23]));\n"
		"  v_Depth = dot(P, gh_VC[25]);\n"
		"  v_Tint = gh_VC[26];\n"
		"}\n";

	// The light's picture at the point, dimmed by the ramp (stage 3) along the light's depth and cut
	// where the shadow map (red and green: depth in two steps of 1/256) holds something nearer the
	// light; behind the light nothing scatters. Alpha adds nothing, so the glow amount stays.
	const char* VolumetricPixel =
		"uniform sampler2D gh_S1;\nuniform sampler2D gh_S2;\nuniform sampler2D gh_S3;\n"
		"in vec4 v_Light;\nin float v_Depth;\nin vec4 v_Tint;\n"
		"void gh_main() {\n"
		"  if (v_Light.w <= 0.0) { gh_Color0 = vec4(0.0); return; }\n"
		"  vec2 T = v_Light.xy / v_Light.w;\n"
		"  float Z = v_Depth / v_Light.w;\n"
		"  vec4 M = texture(gh_S1, T);\n"
		"  float Lit = M.r + M.g / 256.0 + 0.004 < Z ? 0.0 : 1.0;\n"
		"  vec3 Ramp = texture(gh_S3, vec2(clamp(Z, 0.0, 1.0), 0.5)).rgb;\n"
		"  gh_Color0 = vec4(v_Tint.rgb * texture(gh_S2, T).rgb * Ramp * Lit, 0.0);\n"
		"}\n";
}

IDirect3DVertexDeclaration9* appD3DCreateOceanPatchDeclaration(IDirect3DDevice9* Device)
{
	const D3DVERTEXELEMENT9 Elements[] = {
		{ 0, 0, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_POSITION, 0 },
		D3DDECL_END(),
	};
	IDirect3DVertexDeclaration9* Declaration = nullptr;
	if (!Device || Failed(Device->CreateVertexDeclaration(Elements, &Declaration))) return nullptr;
	return Declaration;
}

const char* appD3DWeatherProgramSource(ED3DProgramSet Set, INT Index)
{
	if (Set == PROGRAMS_VertexA && (Index == VSA_Water || Index == VSA_WaterDepth)) return WaterVertex;
	if ((Set == PROGRAMS_PixelA && Index == PSA_Water) || (Set == PROGRAMS_PixelB && Index == PSB_Water)) return WaterPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_WaterDepth) return WaterDepthPixel;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_Rain, VTYPE_Canvas)) return RainVertex;
	if ((Set == PROGRAMS_PixelA && Index == PSA_Rain) || (Set == PROGRAMS_PixelB && Index == PSB_Rain)) return RainPixel;
	if (Set == PROGRAMS_VertexA
		&& (Index == appD3DColumnProgramIndex(VSA_Volumetric, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(VSA_Volumetric, VTYPE_StaticMeshColored)))
		return VolumetricVertex;
	if ((Set == PROGRAMS_PixelA && Index == PSA_Volumetric) || (Set == PROGRAMS_PixelB && Index == PSB_Volumetric)) return VolumetricPixel;
	return nullptr;
}
