// Programs of the soft-shadow filter. The shadow term sits in the frame's
// alpha: the filter keeps the frame's colour and replaces its alpha by the
// weighed taps of the reduced frame around the pixel (tap offsets in c0-c3,
// two to a register, weights in c4-c5), scaled back by c7.x for the division
// the reduction made.
#include "d3d/D3DSoftShadowFilter.h"

namespace
{
	// SCENE and SOFT: the samplers of the frame copy and the reduction; SCENEAT and SOFTAT their coordinates.
	#define GH_EIGHT_TAPS(SCENE, SCENEAT, SOFT, SOFTAT) \
		"uniform sampler2D " SCENE ";\nuniform sampler2D " SOFT ";\n" \
		"in vec4 v_Tex0;\nin vec4 v_Tex1;\nin vec4 v_Tex2;\n" \
		"void gh_main() {\n" \
		"  vec4 Scene = texture(" SCENE ", " SCENEAT ".xy);\n" \
		"  float Sum = 0.0, Weight = 0.0;\n" \
		"  for (int k = 0; k < 4; ++k) {\n" \
		"    float W0 = gh_PC[4 + k / 2][(k % 2) * 2], W1 = gh_PC[4 + k / 2][(k % 2) * 2 + 1];\n" \
		"    Sum += W0 * texture(" SOFT ", " SOFTAT ".xy + gh_PC[k].xy).a + W1 * texture(" SOFT ", " SOFTAT ".xy + gh_PC[k].zw).a;\n" \
		"    Weight += W0 + W1;\n" \
		"  }\n" \
		"  gh_Color0 = vec4(Scene.rgb, clamp(Sum / max(Weight, 0.0001) * gh_PC[7].x, 0.0, 1.0));\n" \
		"}\n"
	const char* BasicPixel = GH_EIGHT_TAPS("gh_S1", "v_Tex0", "gh_S2", "v_Tex1");
	const char* ExtendedPixel = GH_EIGHT_TAPS("gh_S0", "v_Tex0", "gh_S1", "v_Tex1");
	// Outside the marked region a single tap of the reduction does.
	const char* OutsidePixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nin vec4 v_Tex0;\nin vec4 v_Tex1;\n"
		"void gh_main() {\n"
		"  vec4 Scene = texture(gh_S0, v_Tex0.xy);\n"
		"  gh_Color0 = vec4(Scene.rgb, clamp(texture(gh_S1, v_Tex1.xy).a * gh_PC[7].x, 0.0, 1.0));\n"
		"}\n";
	// The fallback's step: the sharper source (stage 0) and the smaller result (stage 3). With c1.z
	// (A) 1 the two are mixed by c0.w (C); with A 0 the colour stays the sharper source's (the frame)
	// and the alpha takes c0.z (B) of the smaller, blurred result and C of the sharper.
	const char* BlurCombinePixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S3;\nin vec4 v_Tex0;\nin vec4 v_Tex3;\n"
		"void gh_main() {\n"
		"  vec4 Sharp = texture(gh_S0, v_Tex0.xy), Small = texture(gh_S3, v_Tex3.xy);\n"
		"  float A = gh_PC[1].z, B = gh_PC[0].z, C = gh_PC[0].w;\n"
		"  vec4 Mixed = mix(Sharp, Small, C);\n"
		"  vec4 Kept = vec4(Sharp.rgb, clamp(B * Small.a + C * Sharp.a, 0.0, 1.0));\n"
		"  gh_Color0 = mix(Kept, Mixed, A);\n"
		"}\n";
}

const char* appD3DSoftShadowProgramSource(ED3DProgramSet Set, INT Index)
{
	if (Set == PROGRAMS_PixelA)
	{
		if (Index == PSA_BlurCombine) return BlurCombinePixel;
		if (Index == PSA_SoftShadowInside) return ExtendedPixel;
		if (Index == PSA_SoftShadowOutside) return OutsidePixel;
	}
	if (Set == PROGRAMS_PixelC)
	{
		if (Index == PSC_SoftShadowBasic) return BasicPixel;
		if (Index == PSC_SoftShadowExtendedFloat || Index == PSC_SoftShadowExtendedFixed) return ExtendedPixel;
	}
	return nullptr;
}
