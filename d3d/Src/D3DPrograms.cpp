#include "d3d/D3DPrograms.h"
#include "D3DPlaceProgramText.h"

#include "d3d/D3DBSPMaterialPass.h"
#include "d3d/D3DCallbackPasses.h"
#include "d3d/D3DDecalPass.h"
#include "d3d/D3DProjectorPass.h"
#include "d3d/D3DEffectMaterialPasses.h"
#include "d3d/D3DGuiPass.h"
#include "d3d/D3DParticlePass.h"
#include "d3d/D3DReflectionPrograms.h"
#include "d3d/D3DScreenPasses.h"
#include "d3d/D3DShaderFamily.h"
#include "d3d/D3DShadowPrograms.h"
#include "d3d/D3DSoftShadowFilter.h"
#include "d3d/D3DWeatherPasses.h"

#include "platform/d3d9/ShaderBlob.h"

#include "D3DLitProgramText.h"
#include "D3DRelease.h"

#include <string>
#include <vector>

using namespace d3d9;

namespace
{
	// Role numbers carried in the blobs: the set in the hundreds, the entry below.
	uint32_t RoleOf(ED3DProgramSet Set, INT Index) { return 100u * (static_cast<uint32_t>(Set) + 1) + static_cast<uint32_t>(Index); }

	// The screen quad: each vertex is one 32-bit code (quad number in the high
	// byte, corner in red and green); c67 places the corner, c68 spans the
	// quad, c69 is the half-pixel shift and c70/c71 map the texture rectangle.
	const char* ScreenQuadVertex =
		"out vec4 v_Tex0;\n"
		"void gh_main() {\n"
		"  vec2 Corner = vec2(gh_COLOR0.g, gh_COLOR0.r);\n"
		"  gh_Position = vec4(gh_VC[67].xy + Corner * gh_VC[68].xy + gh_VC[69].xy, gh_VC[67].z, gh_VC[67].w);\n"
		"  v_Tex0 = vec4(gh_VC[70].xy + Corner * gh_VC[71].xy, 0.0, 1.0);\n"
		"}\n";

	// Full-screen quad at the depth in c95.z, placed by c20 (scale x, scale y, offset x, offset y).
	const char* FillDepthVertex =
		"void gh_main() {\n"
		"  vec2 Corner = vec2(gh_COLOR0.g, gh_COLOR0.r);\n"
		"  vec2 Screen = vec2(Corner.x * 2.0 - 1.0, 1.0 - Corner.y * 2.0);\n"
		"  gh_Position = vec4(Screen * gh_VC[20].xy + gh_VC[20].zw, gh_VC[95].z, 1.0);\n"
		"}\n";

	// Canvas vertices in screen space, carried by the rows c20-c23; c24 scales the colour.
	const char* CanvasVertex =
		"out vec4 v_Color;\nout vec4 v_Tex0;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[20]), dot(P, gh_VC[21]), dot(P, gh_VC[22]), dot(P, gh_VC[23]));\n"
		"  v_Color = gh_COLOR0 * gh_VC[24];\n"
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy, 0.0, 1.0);\n"
		"}\n";
	const char* CanvasPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Color;\nin vec4 v_Tex0;\n"
		"void gh_main() { gh_Color0 = texture(gh_S0, v_Tex0.xy) * v_Color; }\n";

	// One texture, no lighting: world vertices through the world-view-projection rows c8-c11; c20 goes on
	// as for static meshes below (the glow surfaces' colour).
	const char* TexturedVertex =
		"out vec4 v_Tex0;\nout vec4 v_Mask;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy, 0.0, 1.0);\n"
		"  v_Mask = gh_VC[20];\n"
		"}\n";
	// Skinned: each of the four bone slots names three rows from c36 (at most
	// twenty bones); the weights are bytes that sum to 255, so to one. c20 goes on
	// as for static meshes below.
	const char* SkinnedTexturedVertex =
		"out vec4 v_Tex0;\nout vec4 v_Mask;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  vec3 S = vec3(0.0);\n"
		"  for (int k = 0; k < 4; ++k) {\n"
		"    int B = 36 + 3 * clamp(int(gh_BLENDINDICES[k] + 0.5), 0, 19);\n"
		"    S += gh_BLENDWEIGHT[k] * vec3(dot(P, gh_VC[B]), dot(P, gh_VC[B + 1]), dot(P, gh_VC[B + 2]));\n"
		"  }\n"
		"  vec4 Q = vec4(S, 1.0);\n"
		"  gh_Position = vec4(dot(Q, gh_VC[8]), dot(Q, gh_VC[9]), dot(Q, gh_VC[10]), dot(Q, gh_VC[11]));\n"
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy / 2048.0, 0.0, 1.0);\n"
		"  v_Mask = gh_VC[20];\n"
		"}\n";
	// The same for canvas vertices, which carry screen positions mapped by the rows c20-c23.
	const char* TexturedCanvasVertex =
		"out vec4 v_Tex0;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[20]), dot(P, gh_VC[21]), dot(P, gh_VC[22]), dot(P, gh_VC[23]));\n"
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy, 0.0, 1.0);\n"
		"}\n";

	// The same for static mesh vertices, whose texture coordinates count 2048 a repeat; c20 goes on to
	// the pixel programs of shader level 1 that write the specular mask.
	const char* TexturedStaticMeshVertex =
		"out vec4 v_Tex0;\nout vec4 v_Mask;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * (1.0 / 2048.0), 0.0, 1.0);\n"
		"  v_Mask = gh_VC[20];\n"
		"}\n";
	// Shader level 1: the base texture with the specular mask in alpha, the mask's map (stage 2) times
	// v_Mask.z plus v_Mask.w; the weighed form mixes the map's red and alpha by c0.w. With the base
	// texture multiplied in (twice its value) over an alpha of 1 the mask lands whole.
	#define GH_LEVEL1_MASK_PIXEL(STAGE, MAP) \
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S" STAGE ";\nin vec4 v_Tex0;\nin vec4 v_Mask;\n" \
		"void gh_main() {\n" \
		"  vec4 M = texture(gh_S" STAGE ", v_Tex0.xy);\n" \
		"  gh_Color0 = vec4(texture(gh_S0, v_Tex0.xy).rgb, v_Mask.z * (" MAP ") + v_Mask.w);\n" \
		"}\n"
	const char* Level1MaskPixel = GH_LEVEL1_MASK_PIXEL("2", "M.a");
	const char* Level1WeighedMaskPixel = GH_LEVEL1_MASK_PIXEL("2", "mix(M.r, M.a, gh_PC[0].w)");
	// Glass lays its mask from its normal map at stage 1.
	const char* GlassMaskPixel = GH_LEVEL1_MASK_PIXEL("1", "mix(M.r, M.a, gh_PC[0].w)");

	// Depth: world vertices with their texture coordinates (for the alpha test) and
	// the depth term c20 gives; the shadow-buffer form adds c21's slope and offset.
	const char* DepthVertex =
		"out vec4 v_Tex0;\nout float v_Depth;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy, 0.0, 1.0);\n"
		"  v_Depth = dot(P, gh_VC[20]);\n"
		"}\n";
	const char* ShadowBufferVertex =
		"out vec4 v_Tex0;\nout float v_Depth;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy, 0.0, 1.0);\n"
		"  v_Depth = dot(P, gh_VC[20]) * gh_VC[21].x + gh_VC[21].w;\n"
		"}\n";
	// Depth encoded as colour through the ramp texture at stage 3; the tested form takes its alpha from stage 0.
	const char* DepthColourPixel =
		"uniform sampler2D gh_S3;\nin vec4 v_Tex0;\nin float v_Depth;\n"
		"void gh_main() { gh_Color0 = texture(gh_S3, vec2(v_Depth, 0.5)); }\n";
	const char* DepthColourAlphaTestedPixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S3;\nin vec4 v_Tex0;\nin float v_Depth;\n"
		"void gh_main() { gh_Color0 = vec4(texture(gh_S3, vec2(v_Depth, 0.5)).rgb, texture(gh_S0, v_Tex0.xy).a); }\n";

	// The fog's share from the level's fog lookup at stage 3: its red across the picture, the first
	// texel at the fog's start and the last at its end, Along (0 to 1) the way between them that the fog
	// plane gives.
	#define GH_FOG_LOOKUP \
		"uniform sampler2D gh_S3;\n" \
		"float gh_FogShare(float Along) {\n" \
		"  float N = float(max(textureSize(gh_S3, 0).x, 1));\n" \
		"  return texture(gh_S3, vec2((clamp(Along, 0.0, 1.0) * (N - 1.0) + 0.5) / N, 0.5)).r;\n" \
		"}\n"
	// The fog overlay: the way into the fog at each vertex by the fog plane c20 and the screen-space
	// noise's coordinates, one repeat every 64 pixels (c21.xy) shifted by the frame's random offset
	// (c21.zw), kept projected. The pixel lays the fog colour c0 over the surface at the lookup's share
	// times c0.w; the noise (stage 0) moves the way by at most a 64th, times c1.w, which breaks up the
	// lookup's bands.
	const char* FogOverlayVertex =
		"out float v_Fog;\nout vec4 v_Noise;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  vec4 C = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  gh_Position = C;\n"
		"  v_Fog = clamp(dot(P, gh_VC[20]), 0.0, 1.0);\n"
		"  v_Noise = vec4((vec2(C.x, -C.y) + C.w) * 0.5 * gh_VC[21].xy + gh_VC[21].zw * C.w, 0.0, C.w);\n"
		"}\n";
	const char* FogOverlayPixel =
		"uniform sampler2D gh_S0;\nin float v_Fog;\nin vec4 v_Noise;\n"
		GH_FOG_LOOKUP
		"void gh_main() {\n"
		"  float Noise = v_Noise.w > 0.0 ? texture(gh_S0, v_Noise.xy / v_Noise.w).r - 0.5 : 0.0;\n"
		"  gh_Color0 = vec4(gh_PC[0].rgb, clamp(gh_FogShare(v_Fog + Noise * gh_PC[1].a / 32.0) * gh_PC[0].a, 0.0, 1.0));\n"
		"}\n";

	const char* FlatColourPixel = "void gh_main() { gh_Color0 = gh_PC[0]; }\n";
	const char* FlatColourTwoTargetsPixel = "void gh_main() { gh_Color0 = gh_PC[0]; gh_Color1 = gh_PC[1]; }\n";
	const char* TexturedPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\n"
		"void gh_main() { gh_Color0 = texture(gh_S0, v_Tex0.xy) * gh_PC[0]; }\n";

	// Packed unit vectors: a byte per axis, 128 the middle.
	#define GH_UNPACK_UNIT "vec3 gh_Unpack(vec4 C) { return (C.xyz * 255.0 - 128.0) / 127.5; }\n"

	// Static meshes: object-space normal, the way to each light of the pass (c102-c105) and to the eye
	// (c7), and the projected lights' ways and projections.
	#define GH_STATIC_LIT_VERTEX(COLOR) \
		GH_UNPACK_UNIT \
		"out vec4 v_Tex0;\nout vec3 v_Normal;\nout vec3 v_ToLight[4];\nout vec3 v_ToEye;\nout vec4 v_Color;\n" \
		GH_LIT_PROJECTED_VERTEX_OUT GH_LIT_FOG_VERTEX_OUT \
		"void gh_main() {\n" \
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n" \
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * (1.0 / 2048.0), 0.0, 1.0);\n" \
		"  v_Normal = gh_Unpack(gh_NORMAL);\n" \
		"  for (int k = 0; k < 4; ++k) v_ToLight[k] = gh_VC[102 + k].xyz - P.xyz;\n" \
		GH_LIT_PROJECTED_VERTEX("P") GH_LIT_FOG_VERTEX("P") \
		"  v_ToEye = gh_VC[7].xyz - P.xyz;\n" \
		"  v_Color = " COLOR ";\n" \
		"}\n"
	const char* StaticMeshLitVertex = GH_STATIC_LIT_VERTEX("vec4(1.0)");
	// The colour stream tints what the lights give.
	const char* StaticMeshColoredLitVertex = GH_STATIC_LIT_VERTEX("gh_COLOR0");
	// Shader model 3 reads the pixel switches as boolean constants.
	const char* StaticMeshLitPixel = "#define GH_SWITCH(k) gh_PB[k]\n" GH_STATIC_LIT_PIXEL_BODY;

	// A light's fade by the distance to it, from its falloff -(2b - b^2/2), b = 100 / radius: b comes
	// back for radii of 50 and more; a smaller light reaches as far as one of 50.
	#define GH_RADIUS_FADE \
		"float gh_RadiusFade(vec3 D, float Atten) {\n" \
		"  float A = length(D) * (2.0 - sqrt(max(4.0 + 2.0 * Atten, 0.0))) * 0.01;\n" \
		"  return A >= 1.0 ? 0.0 : (2.0 * A - 3.0) * A * A + 1.0;\n" \
		"}\n"
	// Characters: skinned like the plain program, lit per vertex by up to four
	// lights (positions c20-c23, colours and falloffs c24-c27) while SWITCH holds.
	// While WRAP holds the lights wrap round the shape: the diffuse colour c123
	// scales what faces them and the wrap colour c124 what they reach past the
	// turn (the pixel weighs that by c5.z). While SPECULAR holds, up to four
	// highlight lights (places c126-c129, colours and falloffs 2m - m^2/2 in
	// c130-c133) hand the pixel their way and colour; the projected lights' ways and projections go
	// to the pixel too.
	#define GH_CHARACTER_LIT_VERTEX(SWITCH, WRAP, SPECULAR) \
		GH_UNPACK_UNIT \
		GH_LIGHT_FALLOFF \
		GH_RADIUS_FADE \
		"out vec4 v_Tex0;\nout vec3 v_Light;\nout vec3 v_Wrap;\nout vec3 v_N;\nout vec3 v_ToEye;\nout vec3 v_ToHighlight[4];\nout vec3 v_Highlight[4];\n" \
		GH_LIT_PROJECTED_VERTEX_OUT GH_LIT_FOG_VERTEX_OUT \
		"void gh_main() {\n" \
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n" \
		"  vec3 N = gh_Unpack(gh_NORMAL);\n" \
		"  vec3 S = vec3(0.0), SN = vec3(0.0);\n" \
		"  for (int k = 0; k < 4; ++k) {\n" \
		"    int B = 36 + 3 * clamp(int(gh_BLENDINDICES[k] + 0.5), 0, 19);\n" \
		"    S += gh_BLENDWEIGHT[k] * vec3(dot(P, gh_VC[B]), dot(P, gh_VC[B + 1]), dot(P, gh_VC[B + 2]));\n" \
		"    SN += gh_BLENDWEIGHT[k] * vec3(dot(N, gh_VC[B].xyz), dot(N, gh_VC[B + 1].xyz), dot(N, gh_VC[B + 2].xyz));\n" \
		"  }\n" \
		"  vec4 Q = vec4(S, 1.0);\n" \
		"  gh_Position = vec4(dot(Q, gh_VC[8]), dot(Q, gh_VC[9]), dot(Q, gh_VC[10]), dot(Q, gh_VC[11]));\n" \
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy / 2048.0, 0.0, 1.0);\n" \
		"  vec3 M = length(SN) > 0.0 ? normalize(SN) : vec3(0.0, 0.0, 1.0);\n" \
		"  v_N = M;\n" \
		"  v_ToEye = gh_VC[7].xyz - S;\n" \
		GH_LIT_PROJECTED_VERTEX("Q") GH_LIT_FOG_VERTEX("Q") \
		"  v_Light = vec3(0.0);\n" \
		"  v_Wrap = vec3(0.0);\n" \
		"  if (" SWITCH ") {\n" \
		"    for (int k = 0; k < 4; ++k) {\n" \
		"      vec3 D = gh_VC[20 + k].xyz - S;\n" \
		"      float Turn = length(D) > 0.0 ? dot(M, normalize(D)) : 1.0;\n" \
		"      vec3 Reach = gh_VC[24 + k].rgb * gh_Falloff(D, gh_VC[24 + k].w);\n" \
		"      if (" WRAP ") {\n" \
		"        v_Light += Reach * gh_VC[123].rgb * max(Turn, 0.0);\n" \
		"        v_Wrap += Reach * gh_VC[124].rgb * clamp(1.0 - abs(Turn), 0.0, 1.0);\n" \
		"      } else\n" \
		"        v_Light += Reach * max(Turn, 0.0);\n" \
		"    }\n" \
		"  }\n" \
		"  for (int k = 0; k < 4; ++k) {\n" \
		"    v_ToHighlight[k] = gh_VC[126 + k].xyz - S;\n" \
		"    v_Highlight[k] = " SPECULAR " ? gh_VC[130 + k].rgb * gh_RadiusFade(v_ToHighlight[k], -gh_VC[130 + k].w) : vec3(0.0);\n" \
		"  }\n" \
		"}\n"
	const char* CharacterLitVertex = GH_CHARACTER_LIT_VERTEX("gh_VB[0]", "gh_VB[1]", "gh_VB[2]");
	// Shader level 1 has no switches: the lights are there whenever the program is, plain.
	const char* CharacterLightsVertex = GH_CHARACTER_LIT_VERTEX("true", "false", "false");
	// What the lights give with the colour of c1 added; the base texture is multiplied in later.
	const char* CharacterLightsPixel =
		"in vec3 v_Light;\n"
		"void gh_main() { gh_Color0 = vec4(v_Light + gh_PC[1].rgb, gh_PC[1].a); }\n";
	// Shader model 3 reads the pixel switches as boolean constants.
	const char* CharacterLitPixel = "#define GH_SWITCH(k) gh_PB[k]\n" GH_CHARACTER_LIT_PIXEL_BODY;

	const char* LitTranslucentPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\nin vec4 v_Color;\n"
		"void gh_main() { gh_Color0 = texture(gh_S0, v_Tex0.xy) * v_Color; }\n";
	// In fog the colour goes over to the fog colour c7 by the fog lookup's share times its alpha c7.w.
	const char* LitTranslucentFogPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\nin vec4 v_Color;\nin float v_Fog;\n"
		GH_FOG_LOOKUP
		"void gh_main() {\n"
		"  vec4 C = texture(gh_S0, v_Tex0.xy) * v_Color;\n"
		"  gh_Color0 = vec4(mix(C.rgb, gh_PC[7].rgb, gh_FogShare(v_Fog) * gh_PC[7].a), C.a);\n"
		"}\n";

	// Shader level 1 on static mesh vertices: one light, whose way is taken per pixel.
	const char* OneLightStaticMeshVertex =
		GH_UNPACK_UNIT
		"out vec3 v_Normal;\nout vec3 v_ToLight;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  v_Normal = gh_Unpack(gh_NORMAL);\n"
		"  v_ToLight = gh_VC[20].xyz - P.xyz;\n"
		"}\n";
	const char* OneLightPixel =
		"in vec3 v_Normal;\nin vec3 v_ToLight;\n"
		GH_LIGHT_FALLOFF
		"void gh_main() {\n"
		"  float Facing = max(dot(normalize(v_Normal), normalize(v_ToLight)), 0.0);\n"
		"  gh_Color0 = vec4(gh_PC[0].rgb * (Facing * gh_Falloff(v_ToLight, gh_PC[0].w)) + gh_PC[1].rgb, gh_PC[1].a);\n"
		"}\n";

	// The environment pass (shader model 3, and shader level 1 on static meshes): the eye's reflection about the
	// surface turned into the world by the placement rows c24-c26 (the camera sits at c7 in the
	// object); the colour c20 weighed by the rain's share, c22.y + c22.x x the rain ramp of c21 over
	// the world height, so the dry draw and the rain draw share the surface; the fog plane c118.
	#define GH_ENVIRONMENT_VERTEX_COMMON \
		GH_UNPACK_UNIT \
		"vec3 gh_ToWorld(vec3 V) { return vec3(dot(V, gh_VC[24].xyz), dot(V, gh_VC[25].xyz), dot(V, gh_VC[26].xyz)); }\n" \
		"vec4 gh_EnvironmentColor(vec4 P) {\n" \
		"  float Ramp = gh_VC[21].x * clamp(dot(P, gh_VC[26]) * gh_VC[21].z - gh_VC[21].w, 0.0, 1.0);\n" \
		"  return gh_VC[20] * (gh_VC[22].y + gh_VC[22].x * Ramp);\n" \
		"}\n"
	#define GH_ENVIRONMENT_PLAIN_VERTEX(PLACE) \
		GH_ENVIRONMENT_VERTEX_COMMON \
		PLACE \
		"out vec4 v_Tex0;\nout vec3 v_Reflect;\nout vec4 v_Color;\nout float v_Fog;\n" \
		"void gh_main() {\n" \
		"  vec4 P = gh_Place(vec4(gh_POSITION.xyz, 1.0));\n" \
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * (1.0 / 2048.0), 0.0, 1.0);\n" \
		"  v_Reflect = gh_ToWorld(reflect(P.xyz - gh_VC[7].xyz, gh_Turn(gh_Unpack(gh_NORMAL))));\n" \
		"  v_Color = gh_EnvironmentColor(P);\n" \
		"  v_Fog = clamp(dot(P, gh_VC[118]), 0.0, 1.0);\n" \
		"}\n"
	// Through the normal map: the tangent frame and the eye's way in the world, and in the tangent
	// frame for the parallax step. The rain draw (c22.z its streak size) lays the rain normal along
	// the rows c14-c15.
	#define GH_ENVIRONMENT_NORMAL_VERTEX(PLACE) \
		GH_ENVIRONMENT_VERTEX_COMMON \
		PLACE \
		"out vec4 v_Tex0;\nout vec3 v_T;\nout vec3 v_B;\nout vec3 v_N;\nout vec3 v_View;\nout vec3 v_ViewTangent;\nout vec4 v_Color;\nout float v_Fog;\n" \
		"void gh_main() {\n" \
		"  vec4 P = gh_Place(vec4(gh_POSITION.xyz, 1.0));\n" \
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
		"  vec3 T = gh_Turn(gh_Unpack(gh_TANGENT)), B = gh_Turn(gh_Unpack(gh_BINORMAL)), N = gh_Turn(gh_Unpack(gh_NORMAL));\n" \
		"  vec3 V = P.xyz - gh_VC[7].xyz;\n" \
		"  v_T = gh_ToWorld(T);\n  v_B = gh_ToWorld(B);\n  v_N = gh_ToWorld(N);\n  v_View = gh_ToWorld(V);\n" \
		"  v_ViewTangent = vec3(dot(V, T), dot(V, B), dot(V, N));\n" \
		"  vec2 Surface = gh_TEXCOORD0.xy * (1.0 / 2048.0);\n" \
		"  vec2 UV = gh_VC[22].z != 0.0 ? vec2(dot(P.xyz, gh_VC[14].xyz), dot(P.xyz, gh_VC[15].xyz)) * gh_VC[22].z : Surface;\n" \
		"  v_Tex0 = vec4(UV, Surface);\n" \
		"  v_Color = gh_EnvironmentColor(P);\n" \
		"  v_Fog = clamp(dot(P, gh_VC[118]), 0.0, 1.0);\n" \
		"}\n"
	// The dynamic-lights pass: the surface's own term c28 plus its colour c29 lit by each of LIGHTS
	// lights of c20-c23 (falloff in w) with its colour c24-c27, as the surface faces it, and by
	// COLOURS, the vertex's colours where the primitive's flag says they light it; c29.w is the
	// opacity. The fog's share by the fog plane c30 goes along for the fogged rows' pixel program.
	// Static meshes and characters (skinned by the bone rows, whose blends of two bones shorten the
	// normal: it is made whole again) alike.
	#define GH_DYNAMIC_LIGHTS_VERTEX(PLACE, WHOLE, LIGHTS, COLOURS) \
		GH_UNPACK_UNIT \
		GH_RADIUS_FADE \
		PLACE \
		"out vec4 v_Tex0;\nout vec4 v_Color;\nout float v_Fog;\n" \
		"void gh_main() {\n" \
		"  vec4 P = gh_Place(vec4(gh_POSITION.xyz, 1.0));\n" \
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * (1.0 / 2048.0), 0.0, 1.0);\n" \
		"  vec3 N = gh_Turn(gh_Unpack(gh_NORMAL));\n" \
		WHOLE \
		"  vec3 L = " COLOURS ";\n" \
		"  for (int k = 0; k < " LIGHTS "; ++k) {\n" \
		"    vec3 D = gh_VC[20 + k].xyz - P.xyz;\n" \
		"    float Facing = length(D) > 0.0 ? max(dot(N, normalize(D)), 0.0) : 1.0;\n" \
		"    L += gh_VC[24 + k].rgb * (Facing * gh_RadiusFade(D, gh_VC[20 + k].w));\n" \
		"  }\n" \
		"  v_Color = vec4(gh_VC[28].rgb + gh_VC[29].rgb * L, gh_VC[29].w);\n" \
		"  v_Fog = clamp(dot(P, gh_VC[30]), 0.0, 1.0);\n" \
		"}\n"
	#define GH_WHOLE_NORMAL "  if (length(N) > 0.0) N = normalize(N);\n"
	const char* DynamicLightsStaticMeshVertex = GH_DYNAMIC_LIGHTS_VERTEX(GH_STATIC_PLACE, "", "4", "vec3(0.0)");
	const char* DynamicLightsCharacterVertex = GH_DYNAMIC_LIGHTS_VERTEX(GH_SKINNED_PLACE, GH_WHOLE_NORMAL, "4", "vec3(0.0)");
	// Lit by the primitive's flag: static meshes by their vertex colours, with the lights or without
	// (the fogged row; the plain one is the vertex-coloured row of shader level 1 below); characters
	// carry no colours, so the flag alone leaves them the surface's own term.
	const char* DynamicLightsColouredStaticMeshVertex = GH_DYNAMIC_LIGHTS_VERTEX(GH_STATIC_PLACE, "", "4", "gh_COLOR0.rgb");
	const char* VertexColouredFogStaticMeshVertex = GH_DYNAMIC_LIGHTS_VERTEX(GH_STATIC_PLACE, "", "0", "gh_COLOR0.rgb");
	const char* DynamicLightsFlagCharacterVertex = GH_DYNAMIC_LIGHTS_VERTEX(GH_SKINNED_PLACE, GH_WHOLE_NORMAL, "0", "vec3(0.0)");
	const char* EnvironmentPlainVertex = GH_ENVIRONMENT_PLAIN_VERTEX(GH_STATIC_PLACE);
	const char* EnvironmentNormalVertex = GH_ENVIRONMENT_NORMAL_VERTEX(GH_STATIC_PLACE);
	const char* EnvironmentPlainCharacterVertex = GH_ENVIRONMENT_PLAIN_VERTEX(GH_SKINNED_PLACE);
	const char* EnvironmentNormalCharacterVertex = GH_ENVIRONMENT_NORMAL_VERTEX(GH_SKINNED_PLACE);
	// Shader level 1 reads no mask: the destination alpha weighs the reflection.
	const char* EnvironmentPlainLevel1Pixel = "#define GH_SWITCH(k) false\n#define GH_UNMASKED\n" GH_ENVIRONMENT_PLAIN_PIXEL_BODY;
	const char* EnvironmentNormalLevel1Pixel = "#define GH_SWITCH(k) false\n#define GH_UNMASKED\n" GH_ENVIRONMENT_NORMAL_PIXEL_BODY;
	// Shader model 3 reads the pixel switches as boolean constants.
	const char* EnvironmentPlainPixel = "#define GH_SWITCH(k) gh_PB[k]\n" GH_ENVIRONMENT_PLAIN_PIXEL_BODY;
	const char* EnvironmentNormalPixel = "#define GH_SWITCH(k) gh_PB[k]\n" GH_ENVIRONMENT_NORMAL_PIXEL_BODY;

	// The highlight of one light toward the eye through the normal map (stage 1, in the tangent frame
	// T, B, N), sharpened by 32 x (c1.z + c1.w x the map's alpha). A texel of no direction (a stage
	// left without a map reads black) leaves the surface's own normal.
	#define GH_SPECULAR_HIGHLIGHT \
		"uniform sampler2D gh_S1;\n" \
		"float gh_Highlight(vec2 UV, vec3 T, vec3 B, vec3 N0, vec3 ToLight, vec3 ToEye) {\n" \
		"  vec4 Map = texture(gh_S1, UV);\n" \
		"  vec3 n = Map.rgb * 2.0 - 1.0;\n" \
		"  vec3 M = dot(Map.rgb, Map.rgb) > 0.0 ? T * n.x + B * n.y + N0 * n.z : N0;\n" \
		"  vec3 N = length(M) > 0.0 ? normalize(M) : N0;\n" \
		"  vec3 W = length(ToLight) > 0.0 ? normalize(ToLight) : N;\n" \
		"  vec3 E = length(ToEye) > 0.0 ? normalize(ToEye) : N;\n" \
		"  if (dot(N, W) <= 0.0) return 0.0;\n" \
		"  float Exponent = max(32.0 * (gh_PC[1].z + gh_PC[1].w * Map.a), 1.0);\n" \
		"  return pow(max(dot(N, normalize(W + E)), 0.0), Exponent);\n" \
		"}\n"
	// A highlight's vertex: the tangent frame, the ways to the light (c20) and the eye, the light's
	// colour (c21) and, for a projected light, its projection (rows from c(PROJECTION)).
	#define GH_HIGHLIGHT_VERTEX(PLACE, PROJECTION) \
		GH_UNPACK_UNIT \
		PLACE \
		"out vec4 v_Tex0;\nout vec3 v_T;\nout vec3 v_B;\nout vec3 v_N;\nout vec3 v_ToLight;\nout vec3 v_ToEye;\nout vec4 v_Color;\nout vec4 v_Proj;\n" \
		"void gh_main() {\n" \
		"  vec4 P = gh_Place(vec4(gh_POSITION.xyz, 1.0));\n" \
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * (1.0 / 2048.0), 0.0, 1.0);\n" \
		"  v_T = gh_Turn(gh_Unpack(gh_TANGENT));\n  v_B = gh_Turn(gh_Unpack(gh_BINORMAL));\n" \
		"  vec3 N = gh_Turn(gh_Unpack(gh_NORMAL));\n  v_N = length(N) > 0.0 ? normalize(N) : vec3(0.0, 0.0, 1.0);\n" \
		"  v_ToLight = gh_VC[20].xyz - P.xyz;\n" \
		"  v_ToEye = gh_VC[7].xyz - P.xyz;\n" \
		"  v_Color = gh_VC[21];\n" \
		"  int R = " PROJECTION ";\n" \
		"  v_Proj = R > 0 ? vec4(dot(P, gh_VC[R]), dot(P, gh_VC[R + 1]), dot(P, gh_VC[R + 2]), dot(P, gh_VC[R + 3])) : vec4(0.0);\n" \
		"}\n"
	const char* PointSpecularVertex = GH_HIGHLIGHT_VERTEX(GH_STATIC_PLACE, "0");
	const char* ProjectedSpecularVertex = GH_HIGHLIGHT_VERTEX(GH_STATIC_PLACE, "22");
	const char* ProjectedSpecularCharacterVertex = GH_HIGHLIGHT_VERTEX(GH_SKINNED_PLACE, "22");
	// A projected light's picture where the projection v_Proj lands inside it; none outside it or behind the light.
	#define GH_PROJECTED_PICTURE \
		"uniform sampler2D gh_S0;\n" \
		"vec3 gh_Picture(vec4 Q) {\n" \
		"  if (Q.w <= 0.0) return vec3(0.0);\n" \
		"  vec2 UV = Q.xy / Q.w;\n" \
		"  return all(greaterThanEqual(UV, vec2(0.0))) && all(lessThanEqual(UV, vec2(1.0))) ? texture(gh_S0, UV).rgb : vec3(0.0);\n" \
		"}\n"
	const char* PointSpecularPixel =
		GH_RADIUS_FADE GH_SPECULAR_HIGHLIGHT
		"in vec4 v_Tex0;\nin vec3 v_T;\nin vec3 v_B;\nin vec3 v_N;\nin vec3 v_ToLight;\nin vec3 v_ToEye;\nin vec4 v_Color;\nin vec4 v_Proj;\n"
		"void gh_main() {\n"
		"  float H = gh_Highlight(v_Tex0.xy, v_T, v_B, v_N, v_ToLight, v_ToEye);\n"
		"  gh_Color0 = vec4(v_Color.rgb * (H * gh_RadiusFade(v_ToLight, v_Color.w)), 0.0);\n"
		"}\n";
	// Characters: skinned, four lights (c20-c23 places, c24-c27 colours and falloffs) in one draw.
	const char* PointSpecularCharacterVertex =
		GH_UNPACK_UNIT
		GH_SKINNED_PLACE
		"out vec4 v_Tex0;\nout vec3 v_T;\nout vec3 v_B;\nout vec3 v_N;\nout vec3 v_ToLight[4];\nout vec4 v_LightColor[4];\nout vec3 v_ToEye;\n"
		"void gh_main() {\n"
		"  vec4 P = gh_Place(vec4(gh_POSITION.xyz, 1.0));\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * (1.0 / 2048.0), 0.0, 1.0);\n"
		"  v_T = gh_Turn(gh_Unpack(gh_TANGENT));\n  v_B = gh_Turn(gh_Unpack(gh_BINORMAL));\n"
		"  vec3 N = gh_Turn(gh_Unpack(gh_NORMAL));\n  v_N = length(N) > 0.0 ? normalize(N) : vec3(0.0, 0.0, 1.0);\n"
		"  for (int k = 0; k < 4; ++k) { v_ToLight[k] = gh_VC[20 + k].xyz - P.xyz; v_LightColor[k] = gh_VC[24 + k]; }\n"
		"  v_ToEye = gh_VC[7].xyz - P.xyz;\n"
		"}\n";
	const char* PointSpecularBatchedPixel =
		GH_RADIUS_FADE GH_SPECULAR_HIGHLIGHT
		"in vec4 v_Tex0;\nin vec3 v_T;\nin vec3 v_B;\nin vec3 v_N;\nin vec3 v_ToLight[4];\nin vec4 v_LightColor[4];\nin vec3 v_ToEye;\n"
		"void gh_main() {\n"
		"  vec3 S = vec3(0.0);\n"
		"  for (int k = 0; k < 4; ++k)\n"
		"    S += v_LightColor[k].rgb * (gh_Highlight(v_Tex0.xy, v_T, v_B, v_N, v_ToLight[k], v_ToEye) * gh_RadiusFade(v_ToLight[k], v_LightColor[k].w));\n"
		"  gh_Color0 = vec4(S, 0.0);\n"
		"}\n";

	// A projected light's highlight, seen through its picture.
	const char* ProjectedSpecularPixel =
		GH_SPECULAR_HIGHLIGHT GH_PROJECTED_PICTURE
		"in vec4 v_Tex0;\nin vec3 v_T;\nin vec3 v_B;\nin vec3 v_N;\nin vec3 v_ToLight;\nin vec3 v_ToEye;\nin vec4 v_Color;\nin vec4 v_Proj;\n"
		"void gh_main() {\n"
		"  float H = gh_Highlight(v_Tex0.xy, v_T, v_B, v_N, v_ToLight, v_ToEye);\n"
		"  gh_Color0 = vec4(v_Color.rgb * gh_Picture(v_Proj) * H, 0.0);\n"
		"}\n";
	// A projected light: its picture (projection c20-c23) coloured by c25, as the surface faces the light
	// (c24), faded along the light's way by the plane c27 (its distance over the radius); pixel c1 added.
	// NORMAL the surface's normal: the vertex's own, or level geometry's basis (c37).
	#define GH_PROJECTED_LIGHT_VERTEX(PLACE, NORMAL) \
		GH_UNPACK_UNIT \
		PLACE \
		"out vec4 v_Proj;\nout vec3 v_Normal;\nout vec3 v_ToLight;\nout vec3 v_Color;\nout float v_Depth;\n" \
		"void gh_main() {\n" \
		"  vec4 P = gh_Place(vec4(gh_POSITION.xyz, 1.0));\n" \
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
		"  v_Proj = vec4(dot(P, gh_VC[20]), dot(P, gh_VC[21]), dot(P, gh_VC[22]), dot(P, gh_VC[23]));\n" \
		"  v_Normal = " NORMAL ";\n" \
		"  v_ToLight = gh_VC[24].xyz - P.xyz;\n" \
		"  v_Color = gh_VC[25].rgb;\n" \
		"  v_Depth = dot(P, gh_VC[27]);\n" \
		"}\n"
	#define GH_VERTEX_NORMAL "gh_Turn(gh_Unpack(gh_NORMAL))"
	const char* ProjectedLightVertex = GH_PROJECTED_LIGHT_VERTEX(GH_STATIC_PLACE, GH_VERTEX_NORMAL);
	const char* ProjectedLightCharacterVertex = GH_PROJECTED_LIGHT_VERTEX(GH_SKINNED_PLACE, GH_VERTEX_NORMAL);
	const char* ProjectedLightLevelGeometryVertex = GH_PROJECTED_LIGHT_VERTEX(GH_STATIC_PLACE, "gh_VC[37].xyz");
	const char* ProjectedLightPixel =
		GH_PROJECTED_PICTURE
		"in vec4 v_Proj;\nin vec3 v_Normal;\nin vec3 v_ToLight;\nin vec3 v_Color;\nin float v_Depth;\n"
		"void gh_main() {\n"
		"  vec3 N = length(v_Normal) > 0.0 ? normalize(v_Normal) : vec3(0.0, 0.0, 1.0);\n"
		"  float Facing = length(v_ToLight) > 0.0 ? max(dot(N, normalize(v_ToLight)), 0.0) : 0.0;\n"
		"  float Fade = v_Depth < 0.0 ? 0.0 : 1.0 - clamp(v_Depth, 0.0, 1.0);\n"
		"  gh_Color0 = vec4(gh_Picture(v_Proj) * v_Color * (Facing * Fade) + gh_PC[1].rgb, gh_PC[1].a);\n"
		"}\n";

	// Shader level 1, per pixel: the base texture at twice its value times what lights it, the
	// specular mask into the alpha (the mask map's alpha at stage 2 times its factor, plus its level).
	const char* PerPixelAmbientPixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S2;\nin vec4 v_Tex0;\nin vec4 v_Mask;\n"
		"void gh_main() {\n"
		"  gh_Color0 = vec4(2.0 * texture(gh_S0, v_Tex0.xy).rgb * v_Mask.rgb, v_Mask.w + gh_PC[0].w * texture(gh_S2, v_Tex0.xy).a);\n"
		"}\n";
	// Vertex colours light a static mesh as its ambient does: the ambient row A plus Share of the
	// vertex's colour, scaled by the diffuse row B; the mask level is A's plus B's times the vertex's alpha.
	#define GH_VERTEX_LIGHT \
		"vec4 gh_VertexLight(vec4 A, vec4 B, float Share) {\n" \
		"  return vec4((A.rgb + Share * gh_COLOR0.rgb) * B.rgb, A.w + B.w * gh_COLOR0.a);\n" \
		"}\n"
	// One or two lights (c20, c21) per pixel, the half ambient AMBIENT carried along (its w the mask level).
	#define GH_PER_PIXEL_VERTEX(LIGHTS, AMBIENT) \
		GH_UNPACK_UNIT \
		GH_VERTEX_LIGHT \
		"out vec4 v_Tex0;\nout vec3 v_Normal;\nout vec3 v_ToLight[2];\nout vec4 v_Ambient;\n" \
		"void gh_main() {\n" \
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n" \
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * (1.0 / 2048.0), 0.0, 1.0);\n" \
		"  v_Normal = gh_Unpack(gh_NORMAL);\n" \
		"  for (int k = 0; k < 2; ++k) v_ToLight[k] = k < " LIGHTS " ? gh_VC[20 + k].xyz - P.xyz : vec3(0.0);\n" \
		"  v_Ambient = " AMBIENT ";\n" \
		"}\n"
	const char* PerPixelOneLightVertex = GH_PER_PIXEL_VERTEX("1", "gh_VC[21]");
	const char* PerPixelTwoLightsVertex = GH_PER_PIXEL_VERTEX("2", "gh_VC[22]");
	// With vertex colours. The one-light rows hold twice the ambient over a quarter of the diffuse, the
	// two-light rows the ambient over half of it: the colour takes half a share there, so it lights alike
	// in both, and as the ambient-alone program below lets it.
	const char* PerPixelOneLightColouredVertex = GH_PER_PIXEL_VERTEX("1", "gh_VertexLight(gh_VC[21], gh_VC[22], 1.0)");
	const char* PerPixelTwoLightsColouredVertex = GH_PER_PIXEL_VERTEX("2", "gh_VertexLight(gh_VC[22], gh_VC[23], 0.5)");
	// Static meshes lit by their vertex colours alone: the surface's own term c28 plus c29 times the colour,
	// the shape of the dynamic-lights pass's lights (c29.w its opacity); v_Mask carries it on with c28.w
	// plus c29.w times the vertex's alpha to the per-pixel ambient program.
	const char* VertexColouredVertex =
		"out vec4 v_Tex0;\nout vec4 v_Mask;\nout vec4 v_Color;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * (1.0 / 2048.0), 0.0, 1.0);\n"
		"  vec3 C = gh_VC[28].rgb + gh_VC[29].rgb * gh_COLOR0.rgb;\n"
		"  v_Mask = vec4(C, gh_VC[28].w + gh_VC[29].w * gh_COLOR0.a);\n"
		"  v_Color = vec4(C, gh_VC[29].w);\n"
		"}\n";
	const char* VertexLightPixel = "in vec4 v_Color;\nvoid gh_main() { gh_Color0 = v_Color; }\n";
	// Level geometry's one light: the surface's normal from its basis (c37), the way to the light c20.
	const char* LevelGeometryOneLightVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tex1;\nout vec3 v_Normal;\nout vec3 v_ToLight;\n"
		"void gh_main() {\n"
		GH_LEVEL_GEOMETRY_VERTEX_PLACE
		"  v_Normal = gh_VC[37].xyz;\n"
		"  v_ToLight = gh_VC[20].xyz - P.xyz;\n"
		"}\n";
	const char* LevelGeometryTwoLightsVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tex1;\nout vec3 v_Normal;\nout vec3 v_ToLight[2];\n"
		"void gh_main() {\n"
		GH_LEVEL_GEOMETRY_VERTEX_PLACE
		"  v_Normal = gh_VC[37].xyz;\n"
		"  for (int k = 0; k < 2; ++k) v_ToLight[k] = gh_VC[20 + k].xyz - P.xyz;\n"
		"}\n";
	// The multi-pass form's first pass with LIGHTS lights: the light map four times the diffuse (as the
	// light map's own pass has it), twice the half ambient and each light's colour as the surface faces
	// it, by its falloff; the base texture doubles it later.
	#define GH_LEVEL_GEOMETRY_MULTI_PASS_PIXEL(LIGHTS, TOLIGHT, TOLIGHT_K) \
		"uniform sampler2D gh_S3;\nin vec4 v_Tex1;\nin vec3 v_Normal;\nin vec3 " TOLIGHT ";\n" \
		GH_LIGHT_FALLOFF \
		"void gh_main() {\n" \
		"  vec3 N = length(v_Normal) > 0.0 ? normalize(v_Normal) : vec3(0.0, 0.0, 1.0);\n" \
		"  vec3 L = 4.0 * texture(gh_S3, v_Tex1.xy).rgb * gh_PC[" #LIGHTS " + 1].rgb + 2.0 * gh_PC[" #LIGHTS "].rgb;\n" \
		"  for (int k = 0; k < " #LIGHTS "; ++k) {\n" \
		"    vec3 D = " TOLIGHT_K ";\n" \
		"    float Facing = length(D) > 0.0 ? max(dot(N, normalize(D)), 0.0) : 0.0;\n" \
		"    L += gh_PC[k].rgb * (Facing * gh_Falloff(D, gh_PC[k].w));\n" \
		"  }\n" \
		"  gh_Color0 = vec4(L, gh_PC[" #LIGHTS "].a);\n" \
		"}\n"
	const char* LevelGeometryMultiPassOneLightPixel = GH_LEVEL_GEOMETRY_MULTI_PASS_PIXEL(1, "v_ToLight", "v_ToLight");
	const char* LevelGeometryMultiPassTwoLightsPixel = GH_LEVEL_GEOMETRY_MULTI_PASS_PIXEL(2, "v_ToLight[2]", "v_ToLight[k]");
	// Level geometry per pixel, the base texture in the same pass: the light map (stage 3) lights as in
	// every other form of the pass, at twice its texels; the half ambient of the diffuse (c0) or of the
	// one light's pass (c1) counts four times, as the base texture's doubling and the program's do
	// elsewhere; the light (colour and falloff c0) twice. The ambient-alone form writes the specular mask
	// into the alpha: c1.w plus c0.w times the mask map's alpha (stage 2).
	const char* LevelGeometryPerPixelPixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S2;\nuniform sampler2D gh_S3;\nin vec4 v_Tex0;\nin vec4 v_Tex1;\n"
		"void gh_main() {\n"
		"  vec3 L = 2.0 * texture(gh_S3, v_Tex1.xy).rgb + 4.0 * gh_PC[0].rgb;\n"
		"  gh_Color0 = vec4(texture(gh_S0, v_Tex0.xy).rgb * L, gh_PC[1].w + gh_PC[0].w * texture(gh_S2, v_Tex0.xy).a);\n"
		"}\n";
	const char* LevelGeometryPerPixelOneLightPixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S3;\nin vec4 v_Tex0;\nin vec4 v_Tex1;\nin vec3 v_Normal;\nin vec3 v_ToLight;\n"
		GH_LIGHT_FALLOFF
		"void gh_main() {\n"
		"  vec3 N = length(v_Normal) > 0.0 ? normalize(v_Normal) : vec3(0.0, 0.0, 1.0);\n"
		"  float Facing = length(v_ToLight) > 0.0 ? max(dot(N, normalize(v_ToLight)), 0.0) : 0.0;\n"
		"  vec3 L = 2.0 * texture(gh_S3, v_Tex1.xy).rgb + 4.0 * gh_PC[1].rgb + 2.0 * gh_PC[0].rgb * (Facing * gh_Falloff(v_ToLight, gh_PC[0].w));\n"
		"  vec4 B = texture(gh_S0, v_Tex0.xy);\n"
		"  gh_Color0 = vec4(B.rgb * L, B.a);\n"
		"}\n";
	// Level geometry's light in a pass of its own, its colour and falloff in c0, c1 added; a surface
	// without a basis faces +z.
	const char* LevelGeometryOneLightPixel =
		"in vec3 v_Normal;\nin vec3 v_ToLight;\n"
		GH_LIGHT_FALLOFF
		"void gh_main() {\n"
		"  vec3 N = length(v_Normal) > 0.0 ? normalize(v_Normal) : vec3(0.0, 0.0, 1.0);\n"
		"  float Facing = length(v_ToLight) > 0.0 ? max(dot(N, normalize(v_ToLight)), 0.0) : 0.0;\n"
		"  gh_Color0 = vec4(gh_PC[0].rgb * (Facing * gh_Falloff(v_ToLight, gh_PC[0].w)) + gh_PC[1].rgb, gh_PC[1].a);\n"
		"}\n";
	// Light k's colour and falloff in pixel c(k) on top of twice the vertex's ambient.
	#define GH_PER_PIXEL_LIGHTS(LIGHTS) \
		"in vec4 v_Tex0;\nin vec3 v_Normal;\nin vec3 v_ToLight[2];\nin vec4 v_Ambient;\n" \
		GH_LIGHT_FALLOFF \
		"vec3 gh_Lights() {\n" \
		"  vec3 N = length(v_Normal) > 0.0 ? normalize(v_Normal) : vec3(0.0, 0.0, 1.0);\n" \
		"  vec3 L = 2.0 * v_Ambient.rgb;\n" \
		"  for (int k = 0; k < " LIGHTS "; ++k) {\n" \
		"    vec3 D = v_ToLight[k];\n" \
		"    float Facing = length(D) > 0.0 ? max(dot(N, normalize(D)), 0.0) : 0.0;\n" \
		"    L += gh_PC[k].rgb * (Facing * gh_Falloff(D, gh_PC[k].w));\n" \
		"  }\n" \
		"  return L;\n" \
		"}\n"
	// ALPHA the alpha written.
	#define GH_PER_PIXEL_PIXEL(LIGHTS, ALPHA) \
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S2;\n" \
		GH_PER_PIXEL_LIGHTS(LIGHTS) \
		"void gh_main() { gh_Color0 = vec4(2.0 * texture(gh_S0, v_Tex0.xy).rgb * gh_Lights(), " ALPHA "); }\n"
	// The multi-pass form's lighting alone, scaled by the extra colour of pixel c(LIGHTS).
	#define GH_MULTI_PASS_PIXEL(LIGHTS) \
		GH_PER_PIXEL_LIGHTS(#LIGHTS) \
		"void gh_main() { gh_Color0 = vec4(gh_Lights() * gh_PC[" #LIGHTS "].rgb, gh_PC[" #LIGHTS "].a); }\n"
	const char* MultiPassOneLightPixel = GH_MULTI_PASS_PIXEL(1);
	const char* MultiPassTwoLightsPixel = GH_MULTI_PASS_PIXEL(2);
	const char* PerPixelOneLightPixel = GH_PER_PIXEL_PIXEL("1", "v_Ambient.w + gh_PC[1].w * texture(gh_S2, v_Tex0.xy).a");
	const char* PerPixelTwoLightsPixel = GH_PER_PIXEL_PIXEL("2", "0.0");
	// Characters: the lights per vertex of the level-1 character program, the ambient of c0, the mask of c1.
	const char* PerPixelCharacterPixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S2;\nin vec4 v_Tex0;\nin vec3 v_Light;\n"
		"void gh_main() {\n"
		"  gh_Color0 = vec4(2.0 * texture(gh_S0, v_Tex0.xy).rgb * (v_Light + gh_PC[0].rgb), gh_PC[1].w + gh_PC[1].z * texture(gh_S2, v_Tex0.xy).a);\n"
		"}\n";

	// Vertex types whose column takes another row's program of table A.
	struct FColumnReplacement
	{
		INT Column, Row, SourceRow;
	};
	const FColumnReplacement Replacements[] = {
		{ 2, 35, 21 }, { 2, 39, 22 }, { 2, 85, 87 }, { 2, 78, 29 }, { 2, 81, 30 }, { 2, 79, 29 }, { 2, 82, 30 }, { 2, 93, 31 },
		{ 7, 35, 36 }, { 8, 35, 36 }, { 0, 85, 86 },
	};

	// Entries of table A whose vertex type has a program of its own.
	struct FColumnProgram
	{
		INT Row, Column;
	};
	const FColumnProgram ColumnPrograms[] = {
		{ VSA_Projector, VTYPE_Skin },
		{ VSA_Textured, VTYPE_LevelGeometry },
		{ VSA_Textured, VTYPE_Canvas },
		{ VSA_Textured, VTYPE_StaticMesh },
		{ VSA_Textured, VTYPE_StaticMeshColored },
		{ VSA_DynamicLights, VTYPE_StaticMesh },
		{ VSA_OneLight, VTYPE_StaticMesh },
		{ VSA_OneLight, VTYPE_StaticMeshColored },
		{ VSA_CharacterLights, VTYPE_Skin },
		{ VSA_DynamicLights, VTYPE_StaticMeshColored },
		{ VSA_DynamicLightsFog, VTYPE_StaticMesh },
		{ VSA_DynamicLightsFog, VTYPE_StaticMeshColored },
		{ VSA_DynamicLightsColoured, VTYPE_StaticMesh },
		{ VSA_DynamicLightsColoured, VTYPE_StaticMeshColored },
		{ VSA_DynamicLightsColouredFog, VTYPE_StaticMesh },
		{ VSA_DynamicLightsColouredFog, VTYPE_StaticMeshColored },
		{ VSA_VertexColouredFog, VTYPE_StaticMesh },
		{ VSA_VertexColouredFog, VTYPE_StaticMeshColored },
		{ VSA_VertexColoured, VTYPE_Skin },
		{ VSA_VertexColouredFog, VTYPE_Skin },
		{ VSA_WeighedMask, VTYPE_StaticMesh },
		{ VSA_WeighedMask, VTYPE_StaticMeshColored },
		{ VSA_EnvironmentPlain, VTYPE_StaticMesh },
		{ VSA_EnvironmentPlain, VTYPE_StaticMeshColored },
		{ VSA_EnvironmentNormal, VTYPE_StaticMesh },
		{ VSA_EnvironmentNormal, VTYPE_StaticMeshColored },
		{ VSA_WeighedMaskCharacter, VTYPE_Skin },
		{ VSA_GlassMask, VTYPE_StaticMesh },
		{ VSA_GlassMask, VTYPE_StaticMeshColored },
		{ VSA_GlassMaskAlternative, VTYPE_StaticMesh },
		{ VSA_GlassMaskAlternative, VTYPE_StaticMeshColored },
		{ VSA_GlassMask, VTYPE_Skin },
		{ VSA_GlassMaskAlternative, VTYPE_Skin },
		{ VSA_EnvironmentPlainCharacter, VTYPE_Skin },
		{ VSA_EnvironmentNormalCharacter, VTYPE_Skin },
		{ VSA_PointSpecular, VTYPE_StaticMesh },
		{ VSA_PointSpecular, VTYPE_StaticMeshColored },
		{ VSA_PointSpecularCharacter, VTYPE_Skin },
		{ VSA_PerPixelOneLight, VTYPE_StaticMesh },
		{ VSA_PerPixelOneLight, VTYPE_StaticMeshColored },
		{ VSA_PerPixelTwoLights, VTYPE_StaticMesh },
		{ VSA_PerPixelTwoLights, VTYPE_StaticMeshColored },
		{ VSA_VertexColoured, VTYPE_StaticMesh },
		{ VSA_VertexColoured, VTYPE_StaticMeshColored },
		{ VSA_PerPixelOneLightColoured, VTYPE_StaticMesh },
		{ VSA_PerPixelOneLightColoured, VTYPE_StaticMeshColored },
		{ VSA_PerPixelTwoLightsColoured, VTYPE_StaticMesh },
		{ VSA_PerPixelTwoLightsColoured, VTYPE_StaticMeshColored },
		{ VSA_LevelGeometryLightMapped, VTYPE_LevelGeometry },
		{ VSA_LevelGeometryOneLight, VTYPE_LevelGeometry },
		{ VSA_LevelGeometryTwoLights, VTYPE_LevelGeometry },
		{ VSA_ProjectedLight, VTYPE_StaticMesh },
		{ VSA_ProjectedLight, VTYPE_StaticMeshColored },
		{ VSA_ProjectedLightCharacter, VTYPE_Skin },
		{ VSA_ProjectedLightLevelGeometry, VTYPE_LevelGeometry },
		{ VSA_ProjectedSpecular, VTYPE_StaticMesh },
		{ VSA_ProjectedSpecular, VTYPE_StaticMeshColored },
		{ VSA_ProjectedSpecularCharacter, VTYPE_Skin },
		{ VSA_Rain, VTYPE_Canvas },
		{ VSA_Volumetric, VTYPE_StaticMesh },
		{ VSA_Volumetric, VTYPE_StaticMeshColored },
		{ VSA_Decal, VTYPE_StaticMesh },
		{ VSA_Decal, VTYPE_StaticMeshColored },
	};

	template <INT Rows> void CreateVertexTable(IDirect3DDevice9* Device, FD3DProgramSource Source, ED3DProgramSet Set,
		IDirect3DVertexShader9* (&Table)[Rows][VERTEX_TYPES])
	{
		for (INT Row = 1; Row < Rows; ++Row)
			if (const char* Text = Source(Set, Row))
			{
				const std::vector<uint32_t> Blob = MakeShaderBlob(true, RoleOf(Set, Row), Text);
				IDirect3DVertexShader9* Shader = nullptr;
				if (Failed(Device->CreateVertexShader(Blob.data(), &Shader))) Shader = nullptr;
				for (INT Column = 0; Column < VERTEX_TYPES; ++Column) Table[Row][Column] = Shader;
			}
	}

	template <INT Rows> void ReleaseVertexTable(IDirect3DVertexShader9* (&Table)[Rows][VERTEX_TYPES])
	{
		IDirect3DVertexShader9** Entries = &Table[0][0];
		const INT Count = Rows * VERTEX_TYPES;
		for (INT i = 0; i < Count; ++i)
		{
			IDirect3DVertexShader9* Shader = Entries[i];
			if (!Shader) continue;
			for (INT j = i; j < Count; ++j)
				if (Entries[j] == Shader) Entries[j] = nullptr;
			Shader->Release();
		}
	}

	template <INT Count> void CreatePixelTable(IDirect3DDevice9* Device, FD3DProgramSource Source, ED3DProgramSet Set, IDirect3DPixelShader9* (&Table)[Count])
	{
		for (INT j = 1; j < Count; ++j)
			if (const char* Text = Source(Set, j))
			{
				const std::vector<uint32_t> Blob = MakeShaderBlob(false, RoleOf(Set, j), Text);
				if (Failed(Device->CreatePixelShader(Blob.data(), &Table[j]))) Table[j] = nullptr;
			}
	}
}

const char* appD3DProgramSource(ED3DProgramSet Set, INT Index)
{
	if (const char* Screen = appD3DScreenProgramSource(Set, Index)) return Screen;
	if (const char* Weather = appD3DWeatherProgramSource(Set, Index)) return Weather;
	if (const char* LevelGeometry = appD3DLevelGeometryProgram(Set, Index)) return LevelGeometry;
	if (const char* Shadow = appD3DShadowProgramSource(Set, Index)) return Shadow;
	if (const char* Soft = appD3DSoftShadowProgramSource(Set, Index)) return Soft;
	if (const char* Decal = appD3DDecalProgramSource(Set, Index)) return Decal;
	if (const char* Projector = appD3DProjectorProgramSource(Set, Index)) return Projector;
	if (const char* Gui = appD3DGuiProgramSource(Set, Index)) return Gui;
	if (const char* Effect = appD3DEffectMaterialProgramSource(Set, Index)) return Effect;
	if (const char* Particle = appD3DParticleProgramSource(Set, Index)) return Particle;
	if (const char* Callback = appD3DCallbackProgramSource(Set, Index)) return Callback;
	if (const char* Mirror = appD3DReflectionProgramSource(Set, Index)) return Mirror;
	if (Set == PROGRAMS_VertexA && Index == VSA_ScreenQuad) return ScreenQuadVertex;
	if (Set == PROGRAMS_VertexA && Index == VSA_FillDepth) return FillDepthVertex;
	if (Set == PROGRAMS_VertexA && Index == VSA_FogOverlay) return FogOverlayVertex;
	if (Set == PROGRAMS_PixelA && Index == PSA_FogOverlay) return FogOverlayPixel;
	if (Set == PROGRAMS_VertexA && Index == VSA_Canvas) return CanvasVertex;
	if ((Set == PROGRAMS_PixelA && Index == PSA_CanvasTexture) || (Set == PROGRAMS_PixelB && Index == PSB_CanvasTexture)) return CanvasPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_FlatColour) return FlatColourPixel;
	if (Set == PROGRAMS_PixelB && Index == PSB_FlatColour) return FlatColourTwoTargetsPixel;
	if ((Set == PROGRAMS_PixelA && Index == PSA_Textured) || (Set == PROGRAMS_PixelB && Index == PSB_Textured)) return TexturedPixel;
	if (Set == PROGRAMS_VertexA && Index == VSA_Textured) return TexturedVertex;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_Textured, VTYPE_Canvas)) return TexturedCanvasVertex;
	if (Set == PROGRAMS_VertexA && Index == VSA_SkinnedTextured) return SkinnedTexturedVertex;
	if (Set == PROGRAMS_VertexA
		&& (Index == appD3DColumnProgramIndex(VSA_Textured, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(VSA_Textured, VTYPE_StaticMeshColored)))
		return TexturedStaticMeshVertex;
	for (INT Row : { VSA_DynamicLights, VSA_DynamicLightsFog })
		if (Set == PROGRAMS_VertexA && (Index == appD3DColumnProgramIndex(Row, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(Row, VTYPE_StaticMeshColored)))
			return DynamicLightsStaticMeshVertex;
	if (Set == PROGRAMS_VertexA && (Index == VSA_DynamicLightsCharacter || Index == VSA_DynamicLightsCharacterFog)) return DynamicLightsCharacterVertex;
	for (INT Row : { VSA_DynamicLightsColoured, VSA_DynamicLightsColouredFog, VSA_VertexColouredFog })
		if (Set == PROGRAMS_VertexA && (Index == appD3DColumnProgramIndex(Row, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(Row, VTYPE_StaticMeshColored)))
			return Row == VSA_VertexColouredFog ? VertexColouredFogStaticMeshVertex : DynamicLightsColouredStaticMeshVertex;
	if (Set == PROGRAMS_VertexA && (Index == appD3DColumnProgramIndex(VSA_VertexColoured, VTYPE_Skin) || Index == appD3DColumnProgramIndex(VSA_VertexColouredFog, VTYPE_Skin)))
		return DynamicLightsFlagCharacterVertex;
	if ((Set == PROGRAMS_PixelA && Index == PSA_LitTranslucent) || (Set == PROGRAMS_PixelB && Index == PSB_LitTranslucent)) return LitTranslucentPixel;
	if ((Set == PROGRAMS_PixelA && Index == PSA_LitTranslucentFog) || (Set == PROGRAMS_PixelB && Index == PSB_LitTranslucentFog)) return LitTranslucentFogPixel;
	if (Set == PROGRAMS_VertexA
		&& (Index == appD3DColumnProgramIndex(VSA_WeighedMask, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(VSA_WeighedMask, VTYPE_StaticMeshColored)))
		return TexturedStaticMeshVertex;
	if (Set == PROGRAMS_VertexA
		&& (Index == appD3DColumnProgramIndex(VSA_EnvironmentPlain, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(VSA_EnvironmentPlain, VTYPE_StaticMeshColored)))
		return EnvironmentPlainVertex;
	if (Set == PROGRAMS_VertexA
		&& (Index == appD3DColumnProgramIndex(VSA_EnvironmentNormal, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(VSA_EnvironmentNormal, VTYPE_StaticMeshColored)))
		return EnvironmentNormalVertex;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_WeighedMaskCharacter, VTYPE_Skin)) return SkinnedTexturedVertex;
	for (INT Row : { VSA_GlassMask, VSA_GlassMaskAlternative })
	{
		if (Set == PROGRAMS_VertexA && (Index == appD3DColumnProgramIndex(Row, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(Row, VTYPE_StaticMeshColored)))
			return TexturedStaticMeshVertex;
		if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(Row, VTYPE_Skin)) return SkinnedTexturedVertex;
	}
	if (Set == PROGRAMS_PixelA && Index == PSA_GlassMask) return GlassMaskPixel;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_EnvironmentPlainCharacter, VTYPE_Skin)) return EnvironmentPlainCharacterVertex;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_EnvironmentNormalCharacter, VTYPE_Skin)) return EnvironmentNormalCharacterVertex;
	if (Set == PROGRAMS_VertexA
		&& (Index == appD3DColumnProgramIndex(VSA_PointSpecular, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(VSA_PointSpecular, VTYPE_StaticMeshColored)))
		return PointSpecularVertex;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_PointSpecularCharacter, VTYPE_Skin)) return PointSpecularCharacterVertex;
	for (INT Row : { VSA_ProjectedLight, VSA_ProjectedSpecular })
		if (Set == PROGRAMS_VertexA && (Index == appD3DColumnProgramIndex(Row, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(Row, VTYPE_StaticMeshColored)))
			return Row == VSA_ProjectedLight ? ProjectedLightVertex : ProjectedSpecularVertex;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_ProjectedLightCharacter, VTYPE_Skin)) return ProjectedLightCharacterVertex;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_ProjectedSpecularCharacter, VTYPE_Skin)) return ProjectedSpecularCharacterVertex;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_ProjectedLightLevelGeometry, VTYPE_LevelGeometry))
		return ProjectedLightLevelGeometryVertex;
	if (Set == PROGRAMS_PixelA && (Index == PSA_ProjectedLight || Index == PSA_ProjectedLightCharacter || Index == PSA_ProjectedLightLevelGeometry))
		return ProjectedLightPixel;
	if (Set == PROGRAMS_PixelA && (Index == PSA_ProjectedSpecular || Index == PSA_ProjectedSpecularCharacter)) return ProjectedSpecularPixel;
	for (INT Row : { VSA_PerPixelOneLight, VSA_PerPixelTwoLights })
		if (Set == PROGRAMS_VertexA && (Index == appD3DColumnProgramIndex(Row, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(Row, VTYPE_StaticMeshColored)))
			return Row == VSA_PerPixelOneLight ? PerPixelOneLightVertex : PerPixelTwoLightsVertex;
	for (INT Row : { VSA_VertexColoured, VSA_PerPixelOneLightColoured, VSA_PerPixelTwoLightsColoured })
		if (Set == PROGRAMS_VertexA && (Index == appD3DColumnProgramIndex(Row, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(Row, VTYPE_StaticMeshColored)))
			return Row == VSA_VertexColoured ? VertexColouredVertex
				: Row == VSA_PerPixelOneLightColoured ? PerPixelOneLightColouredVertex : PerPixelTwoLightsColouredVertex;
	// Level geometry's light-mapped row draws through the same program as its textured one.
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_LevelGeometryLightMapped, VTYPE_LevelGeometry))
		return appD3DLevelGeometryProgram(PROGRAMS_VertexA, appD3DColumnProgramIndex(VSA_Textured, VTYPE_LevelGeometry));
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_LevelGeometryOneLight, VTYPE_LevelGeometry)) return LevelGeometryOneLightVertex;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_LevelGeometryTwoLights, VTYPE_LevelGeometry)) return LevelGeometryTwoLightsVertex;
	if (Set == PROGRAMS_PixelA && Index == PSA_LevelGeometryMultiPassOneLight) return LevelGeometryMultiPassOneLightPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_LevelGeometryMultiPassTwoLights) return LevelGeometryMultiPassTwoLightsPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_VertexLight) return VertexLightPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_LevelGeometryPerPixel) return LevelGeometryPerPixelPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_LevelGeometryPerPixelOneLight) return LevelGeometryPerPixelOneLightPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_PerPixelAmbient) return PerPixelAmbientPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_PerPixelOneLight) return PerPixelOneLightPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_PerPixelTwoLights) return PerPixelTwoLightsPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_MultiPassOneLight) return MultiPassOneLightPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_MultiPassTwoLights) return MultiPassTwoLightsPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_PerPixelCharacter) return PerPixelCharacterPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_PointSpecular) return PointSpecularPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_PointSpecularBatched) return PointSpecularBatchedPixel;
	if (Set == PROGRAMS_PixelA && (Index == PSA_BaseWithMask || Index == PSA_Mask)) return Level1MaskPixel;
	if (Set == PROGRAMS_PixelA && (Index == PSA_BaseWithWeighedMask || Index == PSA_WeighedMask)) return Level1WeighedMaskPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_EnvironmentPlain) return EnvironmentPlainLevel1Pixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_EnvironmentNormal) return EnvironmentNormalLevel1Pixel;
	if (Set == PROGRAMS_VertexA
		&& (Index == appD3DColumnProgramIndex(VSA_OneLight, VTYPE_StaticMesh) || Index == appD3DColumnProgramIndex(VSA_OneLight, VTYPE_StaticMeshColored)))
		return OneLightStaticMeshVertex;
	if (Set == PROGRAMS_PixelA && Index == PSA_OneLight) return OneLightPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_LevelGeometryOneLight) return LevelGeometryOneLightPixel;
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_CharacterLights, VTYPE_Skin)) return CharacterLightsVertex;
	if (Set == PROGRAMS_PixelA && Index == PSA_CharacterLights) return CharacterLightsPixel;
	if (Set == PROGRAMS_VertexA && Index == VSA_Depth) return DepthVertex;
	if (Set == PROGRAMS_VertexA && Index == VSA_ShadowBuffer) return ShadowBufferVertex;
	if (Set == PROGRAMS_PixelA && Index == PSA_DepthColour) return DepthColourPixel;
	if (Set == PROGRAMS_PixelA && Index == PSA_DepthColourAlphaTested) return DepthColourAlphaTestedPixel;
	// Shader model 2 lights the same way: its vertex programs are those of shader model 3.
	if ((Set == PROGRAMS_VertexC && Index == VSC_StaticMeshLit) || (Set == PROGRAMS_VertexB && Index == VSB_StaticMeshLit)) return StaticMeshLitVertex;
	if ((Set == PROGRAMS_VertexC && Index == VSC_StaticMeshColoredLit) || (Set == PROGRAMS_VertexB && Index == VSB_StaticMeshColoredLit))
		return StaticMeshColoredLitVertex;
	if ((Set == PROGRAMS_VertexC && Index == VSC_CharacterLit) || (Set == PROGRAMS_VertexB && Index == VSB_CharacterLit)) return CharacterLitVertex;
	if (Set == PROGRAMS_PixelC && Index == PSC_StaticMeshLit) return StaticMeshLitPixel;
	if (Set == PROGRAMS_PixelC && Index == PSC_CharacterLit) return CharacterLitPixel;
	// Shader model 2 reflects through the same vertex programs, in rows of its own.
	if ((Set == PROGRAMS_VertexC && (Index == VSC_EnvironmentPlainStaticMesh || Index == VSC_EnvironmentPlainStaticMeshColored))
		|| (Set == PROGRAMS_VertexB && (Index == VSB_EnvironmentPlainStaticMesh || Index == VSB_EnvironmentPlainStaticMeshColored)))
		return EnvironmentPlainVertex;
	if ((Set == PROGRAMS_VertexC && (Index == VSC_EnvironmentNormalStaticMesh || Index == VSC_EnvironmentNormalStaticMeshColored))
		|| (Set == PROGRAMS_VertexB && (Index == VSB_EnvironmentNormalStaticMesh || Index == VSB_EnvironmentNormalStaticMeshColored)))
		return EnvironmentNormalVertex;
	if ((Set == PROGRAMS_VertexC && Index == VSC_EnvironmentPlainCharacter) || (Set == PROGRAMS_VertexB && Index == VSB_EnvironmentPlainCharacter))
		return EnvironmentPlainCharacterVertex;
	if ((Set == PROGRAMS_VertexC && Index == VSC_EnvironmentNormalCharacter) || (Set == PROGRAMS_VertexB && Index == VSB_EnvironmentNormalCharacter))
		return EnvironmentNormalCharacterVertex;
	if (Set == PROGRAMS_PixelC && Index == PSC_EnvironmentPlain) return EnvironmentPlainPixel;
	if (Set == PROGRAMS_PixelC && Index == PSC_EnvironmentNormal) return EnvironmentNormalPixel;
	return nullptr;
}

void FD3DPrograms::Create(IDirect3DDevice9* Device, INT MaxShaderLevel, FD3DProgramSource Source)
{
	Release();
	CreateVertexTable(Device, Source, PROGRAMS_VertexA, VertexShadersA);
	if (MaxShaderLevel > 1) CreateVertexTable(Device, Source, PROGRAMS_VertexB, VertexShadersB);
	if (MaxShaderLevel > 3) CreateVertexTable(Device, Source, PROGRAMS_VertexC, VertexShadersC);
	for (const FColumnReplacement& R : Replacements)
		VertexShadersA[R.Row][R.Column] = VertexShadersA[R.SourceRow][R.Column];
	for (const FColumnProgram& P : ColumnPrograms)
	{
		const INT Index = appD3DColumnProgramIndex(P.Row, P.Column);
		const char* Text = Source(PROGRAMS_VertexA, Index);
		if (!Text) continue;
		const std::vector<uint32_t> Blob = MakeShaderBlob(true, RoleOf(PROGRAMS_VertexA, Index), Text);
		IDirect3DVertexShader9* Shader = nullptr;
		if (Failed(Device->CreateVertexShader(Blob.data(), &Shader))) Shader = nullptr;
		VertexShadersA[P.Row][P.Column] = Shader;
	}

	Declarations[VTYPE_LevelGeometry] = appD3DCreateLevelGeometryDeclaration(Device);
	Declarations[VTYPE_OceanPatch] = appD3DCreateOceanPatchDeclaration(Device);
	const D3DVERTEXELEMENT9 QuadElements[] = {
		{ 0, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0 },
		D3DDECL_END(),
	};
	if (Failed(Device->CreateVertexDeclaration(QuadElements, &Declarations[VTYPE_Quad]))) Declarations[VTYPE_Quad] = nullptr;
	const D3DVERTEXELEMENT9 CanvasElements[] = {
		{ 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 },
		{ 0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0 },
		{ 0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0 },
		D3DDECL_END(),
	};
	if (Failed(Device->CreateVertexDeclaration(CanvasElements, &Declarations[VTYPE_Canvas]))) Declarations[VTYPE_Canvas] = nullptr;
	const D3DVERTEXELEMENT9 SpriteElements[] = {
		{ 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 },
		{ 0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0 },
		{ 0, 16, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_TEXCOORD, 0 },
		D3DDECL_END(),
	};
	if (Failed(Device->CreateVertexDeclaration(SpriteElements, &Declarations[VTYPE_Sprite]))) Declarations[VTYPE_Sprite] = nullptr;
	const D3DVERTEXELEMENT9 SpriteTangentElements[] = {
		{ 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 },
		{ 0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0 },
		{ 0, 16, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_TEXCOORD, 0 },
		{ 0, 20, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_TANGENT, 0 },
		{ 0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BINORMAL, 0 },
		{ 0, 28, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_NORMAL, 0 },
		D3DDECL_END(),
	};
	if (Failed(Device->CreateVertexDeclaration(SpriteTangentElements, &Declarations[VTYPE_SpriteTangent])))
		Declarations[VTYPE_SpriteTangent] = nullptr;
	const D3DVERTEXELEMENT9 SkinElements[] = {
		{ 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 },
		{ 0, 12, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_TEXCOORD, 0 },
		{ 0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_TANGENT, 0 },
		{ 0, 20, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BINORMAL, 0 },
		{ 0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_NORMAL, 0 },
		{ 0, 28, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0 },
		{ 0, 32, D3DDECLTYPE_UBYTE4N, 0, D3DDECLUSAGE_BLENDWEIGHT, 0 },
		D3DDECL_END(),
	};
	if (Failed(Device->CreateVertexDeclaration(SkinElements, &Declarations[VTYPE_Skin]))) Declarations[VTYPE_Skin] = nullptr;
	const D3DVERTEXELEMENT9 StaticMeshElements[] = {
		{ 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 },
		{ 0, 12, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_TEXCOORD, 0 },
		{ 0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_TANGENT, 0 },
		{ 0, 20, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BINORMAL, 0 },
		{ 0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_NORMAL, 0 },
		D3DDECL_END(),
	};
	if (Failed(Device->CreateVertexDeclaration(StaticMeshElements, &Declarations[VTYPE_StaticMesh]))) Declarations[VTYPE_StaticMesh] = nullptr;
	const D3DVERTEXELEMENT9 ColoredStaticMeshElements[] = {
		{ 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 },
		{ 0, 12, D3DDECLTYPE_SHORT2, 0, D3DDECLUSAGE_TEXCOORD, 0 },
		{ 0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_TANGENT, 0 },
		{ 0, 20, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_BINORMAL, 0 },
		{ 0, 24, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_NORMAL, 0 },
		{ 1, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0 },
		D3DDECL_END(),
	};
	if (Failed(Device->CreateVertexDeclaration(ColoredStaticMeshElements, &Declarations[VTYPE_StaticMeshColored])))
		Declarations[VTYPE_StaticMeshColored] = nullptr;

	CreatePixelTable(Device, Source, PROGRAMS_PixelA, PixelShadersA);
	if (MaxShaderLevel >= 2) CreatePixelTable(Device, Source, PROGRAMS_PixelB, PixelShadersB);
	if (MaxShaderLevel >= 4) CreatePixelTable(Device, Source, PROGRAMS_PixelC, PixelShadersC);
}

void FD3DPrograms::Release()
{
	for (auto& Shader : PixelShadersA) appD3DRelease(Shader);
	for (auto& Shader : PixelShadersB) appD3DRelease(Shader);
	for (auto& Shader : PixelShadersC) appD3DRelease(Shader);
	ReleaseVertexTable(VertexShadersA);
	ReleaseVertexTable(VertexShadersB);
	ReleaseVertexTable(VertexShadersC);
	for (auto& Declaration : Declarations) appD3DRelease(Declaration);
	for (auto& Family : ShaderFamilies)
	{
		delete Family;
		Family = nullptr;
	}
}

IDirect3DVertexShader9* FD3DPrograms::VertexA(INT Row, INT Column) const
{
	return Row >= 0 && Row <= VERTEXTABLE_ARows && Column >= 0 && Column < VERTEX_TYPES ? VertexShadersA[Row][Column] : nullptr;
}
IDirect3DVertexShader9* FD3DPrograms::VertexB(INT Row, INT Column) const
{
	return Row >= 0 && Row <= VERTEXTABLE_BRows && Column >= 0 && Column < VERTEX_TYPES ? VertexShadersB[Row][Column] : nullptr;
}
IDirect3DVertexShader9* FD3DPrograms::VertexC(INT Row, INT Column) const
{
	return Row >= 0 && Row <= VERTEXTABLE_CRows && Column >= 0 && Column < VERTEX_TYPES ? VertexShadersC[Row][Column] : nullptr;
}

IDirect3DPixelShader9* FD3DPrograms::PixelA(INT Index) const { return Index >= 1 && Index <= PIXELTABLE_A ? PixelShadersA[Index] : nullptr; }
IDirect3DPixelShader9* FD3DPrograms::PixelB(INT Index) const { return Index >= 1 && Index <= PIXELTABLE_B ? PixelShadersB[Index] : nullptr; }
IDirect3DPixelShader9* FD3DPrograms::PixelC(INT Index) const { return Index >= 1 && Index <= PIXELTABLE_C ? PixelShadersC[Index] : nullptr; }
FD3DShaderFamily* FD3DPrograms::Family(INT Index) const { return Index >= 1 && Index <= PIXELTABLE_B ? ShaderFamilies[Index] : nullptr; }
IDirect3DVertexDeclaration9* FD3DPrograms::Declaration(INT VertexType) const { return VertexType >= 0 && VertexType < VERTEX_TYPES ? Declarations[VertexType] : nullptr; }
