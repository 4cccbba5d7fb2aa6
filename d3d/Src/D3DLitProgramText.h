// The GLSL of the lit basic pass that both the shader-model-3 programs and the
// shader-model-2 families are made of. A pixel body reads its switches through
// GH_SWITCH(k): boolean constants on shader model 3, the family's fixed values
// of the permutation on shader model 2.
#pragma once

// A light's falloff register holds -(k + k^2/4) with k = 100 / radius; the
// programs take the radius back from it and fade the light as the level's light
// maps do, 2a^3 - 3a^2 + 1 over a = distance / radius.
#define GH_LIGHT_FALLOFF \
	"float gh_Falloff(vec3 D, float Atten) {\n" \
	"  float K = 2.0 * (sqrt(max(1.0 - Atten, 1.0)) - 1.0);\n" \
	"  float A = length(D) * K * 0.01;\n" \
	"  return A >= 1.0 ? 0.0 : (2.0 * A - 3.0) * A * A + 1.0;\n" \
	"}\n"

// Static meshes: point light n adds c(6+2n), its diffuse colour and falloff,
// while switch n is on; c15 holds the first pass's ambient.
#define GH_STATIC_LIT_PIXEL_BODY \
	"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\nin vec3 v_Normal;\nin vec3 v_ToLight[4];\nin vec4 v_Color;\n" \
	GH_LIGHT_FALLOFF \
	"void gh_main() {\n" \
	"  vec3 N = normalize(v_Normal);\n" \
	"  vec3 L = gh_PC[15].rgb;\n" \
	"  for (int k = 0; k < 4; ++k)\n" \
	"    if (GH_SWITCH(k)) {\n" \
	"      vec3 D = v_ToLight[k];\n" \
	"      float Facing = max(dot(N, normalize(D)), 0.0);\n" \
	"      L += gh_PC[6 + 2 * k].rgb * (Facing * gh_Falloff(D, gh_PC[6 + 2 * k].w));\n" \
	"    }\n" \
	"  vec4 B = texture(gh_S0, v_Tex0.xy);\n" \
	"  gh_Color0 = vec4(B.rgb * L * v_Color.rgb, B.a);\n" \
	"}\n"

// Characters are lit per vertex; the pixel adds the ambient of c15.
#define GH_CHARACTER_LIT_PIXEL_BODY \
	"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\nin vec3 v_Light;\n" \
	"void gh_main() {\n" \
	"  vec4 B = texture(gh_S0, v_Tex0.xy);\n" \
	"  gh_Color0 = vec4(B.rgb * (v_Light + gh_PC[15].rgb), B.a);\n" \
	"}\n"
