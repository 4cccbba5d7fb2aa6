// Programs of the shadow receivers and the projected-texture pass. A receiver
// finds its place in the light's map through c20-c23 (the light's projection
// of the world point that c25-c28 make of the vertex), compares its own depth
// along the light (c24) with the map's and leaves in alpha how much of the
// light reaches it: 1 lit, 1 less pixel c2's darkness where the map's surface
// lies nearer the light (the lit passes weigh the light by it).
#include "d3d/D3DPrograms.h"
#include "d3d/D3DShadowPrograms.h"

namespace
{
	// Object position through c25-c28 into the world, then into the light's clip space.
	#define GH_RECEIVER_VERTEX(TEXSCALE, LIGHTDEPTH) \
		"out vec4 v_Shadow;\nout float v_Depth;\nout vec4 v_Tex0;\n" \
		"void gh_main() {\n" \
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n" \
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
		"  vec4 W = vec4(dot(P, gh_VC[25]), dot(P, gh_VC[26]), dot(P, gh_VC[27]), dot(P, gh_VC[28]));\n" \
		"  v_Shadow = vec4(dot(W, gh_VC[20]), dot(W, gh_VC[21]), dot(W, gh_VC[22]), dot(W, gh_VC[23]));\n" \
		"  v_Depth = dot(P, gh_VC[24]);\n" \
		LIGHTDEPTH \
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * " TEXSCALE ", 0.0, 1.0);\n" \
		"}\n"
	// With the screen-space filter c22 carries the camera's depth for it, not the light's: the light's
	// depth row comes back from c24 (the object's depth along the light over its reach R, made a world
	// plane through the inverse of c25-c28) and c23 (whose w is the projection's near distance N past
	// the light's own place), as the light's projection makes it, z (N + R) / R.
	#define GH_LIGHT_DEPTH_FROM_PLANE \
		"  vec4 Q = inverse(mat4(gh_VC[25], gh_VC[26], gh_VC[27], gh_VC[28])) * gh_VC[24];\n" \
		"  float Inv = length(Q.xyz);\n" \
		"  if (Inv > 0.0) { float R = 1.0 / Inv; float N = gh_VC[23].w - Q.w * R; v_Shadow.z = dot(W, Q) * (N + R); }\n"
	const char* ReceiverVertex = GH_RECEIVER_VERTEX("1.0", "");
	const char* ReceiverPackedVertex = GH_RECEIVER_VERTEX("(1.0 / 2048.0)", "");
	const char* FilteredReceiverVertex = GH_RECEIVER_VERTEX("1.0", GH_LIGHT_DEPTH_FROM_PLANE);
	const char* FilteredReceiverPackedVertex = GH_RECEIVER_VERTEX("(1.0 / 2048.0)", GH_LIGHT_DEPTH_FROM_PLANE);

	// The map's texel at the projected place: clip space to the map's 0-1 square (y down); outside
	// the light's view nothing is shadowed.
	#define GH_SHADOW_LOOKUP \
		"uniform sampler2D gh_S1;\nin vec4 v_Shadow;\nin float v_Depth;\n" \
		"bool gh_InMap(out vec2 T) {\n" \
		"  if (v_Shadow.w <= 0.0) return false;\n" \
		"  T = vec2(v_Shadow.x / v_Shadow.w * 0.5 + 0.5, 0.5 - v_Shadow.y / v_Shadow.w * 0.5);\n" \
		"  return all(greaterThanEqual(T, vec2(0.0))) && all(lessThanEqual(T, vec2(1.0)));\n" \
		"}\n"
	// Through a depth map: its stored depth against the receiver's, with a small offset against acne.
	const char* ReceiverDepthMapPixel =
		GH_SHADOW_LOOKUP
		"void gh_main() {\n"
		"  vec2 T;\n"
		"  float Lit = 1.0;\n"
		"  if (gh_InMap(T)) Lit = texture(gh_S1, T).r + 0.004 < v_Shadow.z / v_Shadow.w ? 0.0 : 1.0;\n"
		"  gh_Color0 = vec4(gh_PC[2].rgb, 1.0 - (1.0 - Lit) * gh_PC[2].a);\n"
		"}\n";
	// Through the colour buffer, whose red and green hold the depth in two steps of 1/256.
	const char* ReceiverColourMapPixel =
		GH_SHADOW_LOOKUP
		"void gh_main() {\n"
		"  vec2 T;\n"
		"  float Lit = 1.0;\n"
		"  if (gh_InMap(T)) { vec4 M = texture(gh_S1, T); Lit = M.r + M.g / 256.0 + 0.004 < v_Depth ? 0.0 : 1.0; }\n"
		"  gh_Color0 = vec4(gh_PC[2].rgb, 1.0 - (1.0 - Lit) * gh_PC[2].a);\n"
		"}\n";

	// Two textures over the surface: each through its own texture rows, times pixel c0.
	const char* ProjectedTextureVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tex1;\n"
		"void gh_main() {\n"
		"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
		"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
		"  vec4 T = vec4(gh_TEXCOORD0.xy, 0.0, 1.0);\n"
		"  v_Tex0 = vec4(dot(T, gh_VC[12]), dot(T, gh_VC[13]), 0.0, 1.0);\n"
		"  v_Tex1 = vec4(dot(T, gh_VC[14]), dot(T, gh_VC[15]), 0.0, 1.0);\n"
		"}\n";

	bool IsPixel(ED3DProgramSet Set, INT Index, ED3DProgramSet Want, INT WantIndex) { return Set == Want && Index == WantIndex; }
}

const char* appD3DShadowProgramSource(ED3DProgramSet Set, INT Index)
{
	if (IsPixel(Set, Index, PROGRAMS_PixelA, PSA_ShadowReceiverHW) || IsPixel(Set, Index, PROGRAMS_PixelB, PSB_ShadowReceiverDF16)
		|| IsPixel(Set, Index, PROGRAMS_PixelB, PSB_ShadowBufferDF16) || IsPixel(Set, Index, PROGRAMS_PixelB, PSB_ShadowBufferHW)
		|| IsPixel(Set, Index, PROGRAMS_PixelC, PSC_ShadowBufferHW) || IsPixel(Set, Index, PROGRAMS_PixelC, PSC_ShadowBufferDF16))
		return ReceiverDepthMapPixel;
	if (IsPixel(Set, Index, PROGRAMS_PixelA, PSA_ShadowReceiverColour) || IsPixel(Set, Index, PROGRAMS_PixelB, PSB_ShadowBufferColour)
		|| IsPixel(Set, Index, PROGRAMS_PixelC, PSC_ShadowBufferColour))
		return ReceiverColourMapPixel;
	// Level geometry counts its texture coordinates in repeats, static meshes in 2048ths; skinned
	// receivers have no program yet and draw nothing.
	struct FRow { ED3DProgramSet Set; INT Row; const char* Source; };
	const FRow Rows[] = {
		{ PROGRAMS_VertexA, VSA_ReceiverHWLevelGeometry, ReceiverVertex }, { PROGRAMS_VertexA, VSA_ReceiverColourLevelGeometry, ReceiverVertex },
		{ PROGRAMS_VertexB, VSB_ReceiverLevelGeometry, FilteredReceiverVertex }, { PROGRAMS_VertexC, VSC_ReceiverLevelGeometry, FilteredReceiverVertex },
		{ PROGRAMS_VertexA, VSA_ReceiverHWStaticMesh, ReceiverPackedVertex }, { PROGRAMS_VertexA, VSA_ReceiverColourStaticMesh, ReceiverPackedVertex },
		{ PROGRAMS_VertexB, VSB_ReceiverStaticMesh, FilteredReceiverPackedVertex }, { PROGRAMS_VertexC, VSC_ReceiverStaticMesh, FilteredReceiverPackedVertex },
	};
	for (const FRow& R : Rows)
		if (Set == R.Set && Index == R.Row) return R.Source;
	if (Set == PROGRAMS_VertexA && Index == VSA_ProjectedTexture) return ProjectedTextureVertex;
	return nullptr;
}
