// The rain pass's programs: a streak texture tinted by the sheet's strength
// and faded out with the fog, added to the frame.
#include "d3d/D3DWeatherPasses.h"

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
}

const char* appD3DWeatherProgramSource(ED3DProgramSet Set, INT Index)
{
	if (Set == PROGRAMS_VertexA && Index == appD3DColumnProgramIndex(VSA_Rain, VTYPE_Canvas)) return RainVertex;
	if ((Set == PROGRAMS_PixelA && Index == PSA_Rain) || (Set == PROGRAMS_PixelB && Index == PSB_Rain)) return RainPixel;
	return nullptr;
}
