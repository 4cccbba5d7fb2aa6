// The GLSL of the lit basic pass and its environment pass that both the
// shader-model-3 programs and the shader-model-2 families are made of. A pixel body reads its switches through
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

// The distance fog of the lit pass. The vertex hands on its place on the fog plane c118 (0 at the
// fog's start, 1 at its end) unclamped, so that a face reaching across the start or the end keeps its
// straight gradient; the pixel takes the share there, times the fog's amount c1.x, and turns its
// colour that far toward the fog tint c14 while switch 13 is on. Only the first pass brings the tint
// (later passes find it black), so the light the further passes add fades by the same share and the
// sum of the passes comes out as one fogged colour.
#define GH_LIT_FOG_VERTEX_OUT "out float v_Fog;\n"
#define GH_LIT_FOG_VERTEX(P) "  v_Fog = dot(" P ", gh_VC[118]);\n"
#define GH_LIT_FOG_PIXEL \
	"in float v_Fog;\n" \
	"vec3 gh_Fogged(vec3 C) { return GH_SWITCH(13) ? mix(C, gh_PC[14].rgb, clamp(v_Fog, 0.0, 1.0) * gh_PC[1].x) : C; }\n"

// The lit pass's vertex side of projected light k (0 to 2): the way from the vertex P to the light
// (c(103+5k)) and the projection of rows c(104+5k) to c(107+5k), the third row the distance along the
// light over its radius.
#define GH_LIT_PROJECTED_VERTEX_OUT "out vec4 v_Proj[3];\nout vec3 v_ToProjected[3];\n"
#define GH_LIT_PROJECTED_VERTEX(P) \
	"  for (int k = 0; k < 3; ++k) {\n" \
	"    int R = 103 + 5 * k;\n" \
	"    v_ToProjected[k] = gh_VC[R].xyz - " P ".xyz;\n" \
	"    v_Proj[k] = vec4(dot(" P ", gh_VC[R + 1]), dot(" P ", gh_VC[R + 2]), dot(" P ", gh_VC[R + 3]), dot(" P ", gh_VC[R + 4]));\n" \
	"  }\n"

// A projected light of the lit pass, slot k (0 to 2): its picture at stage 5 + k through the projection
// the vertex hands over (z: the distance along the light over its radius, which fades it out); a point
// outside the picture or behind the light gets none of it.
#define GH_LIT_PROJECTED_PIXEL_IN "in vec4 v_Proj[3];\nin vec3 v_ToProjected[3];\n"
#define GH_LIT_PROJECTED_PICTURE \
	"uniform sampler2D gh_S5;\nuniform sampler2D gh_S6;\nuniform sampler2D gh_S7;\n" \
	"vec3 gh_LitPicture(int k, vec4 Q) {\n" \
	"  if (Q.w <= 0.0 || Q.z < 0.0) return vec3(0.0);\n" \
	"  vec2 UV = Q.xy / Q.w;\n" \
	"  if (any(lessThan(UV, vec2(0.0))) || any(greaterThan(UV, vec2(1.0)))) return vec3(0.0);\n" \
	"  vec3 C = k == 0 ? texture(gh_S5, UV).rgb : k == 1 ? texture(gh_S6, UV).rgb : texture(gh_S7, UV).rgb;\n" \
	"  return C * (1.0 - clamp(Q.z, 0.0, 1.0));\n" \
	"}\n"

// The parallax step of the lit pass, while switch 15 is on: the base and mask coordinates move along
// the way to the eye across the surface by the height of stage 10, c4.x of it less c4.y, so that a
// high texel is seen where the eye's ray crosses its height before it reaches the surface. The surface's
// directions of the texture's U and V come from how the coordinates and the way to the eye change from
// one pixel to the next, which every vertex format gives; they are taken before the switch is read, as
// neighbouring pixels must all take them.
#define GH_LIT_PARALLAX \
	"uniform sampler2D gh_S10;\n" \
	"vec2 gh_Parallax(vec2 UV, vec3 ToEye, vec3 N) {\n" \
	"  vec3 P1 = -dFdx(ToEye), P2 = -dFdy(ToEye);\n" \
	"  vec2 T1 = dFdx(UV), T2 = dFdy(UV);\n" \
	"  vec3 A = cross(P2, N), B = cross(N, P1);\n" \
	"  vec3 U = A * T1.x + B * T2.x, V = A * T1.y + B * T2.y;\n" \
	"  float H = texture(gh_S10, UV).r * gh_PC[4].x - gh_PC[4].y;\n" \
	"  if (!GH_SWITCH(15) || length(ToEye) <= 0.0 || length(U) <= 0.0 || length(V) <= 0.0) return UV;\n" \
	"  vec3 E = normalize(ToEye);\n" \
	"  return UV + H * vec2(dot(E, normalize(U)), dot(E, normalize(V)));\n" \
	"}\n"

// Static meshes: point light n adds c(6+2n), its diffuse colour and falloff,
// while switch n is on; c15 holds the first pass's ambient. While switch 8+n is
// on the light also gives a highlight of its specular colour c(7+2n) (its own
// falloff, eight times the diffuse form, in w) toward the eye, sharpened by the
// exponent of c2.w plus c2.z of the mask map's green and weighed by the mask:
// c2.y plus c2.x of the map's red and alpha mixed by the mask weight c3.w (the
// alpha alone at full weight). The highlight is not tinted by the base texture. While switch 4 + k
// is on, projected light k adds its picture coloured by c(8+2k), as the surface faces it (v_ToProjected),
// and while switch 9 + k is on its highlight in c(9+2k) through the same picture. Switch 7 is glass's
// lighting layer: the highlights alone (their falloff four times the diffuse form), masked, over the
// base layer; their colours come at eight times the light's own at full brightness, which is what the
// glass adds, as it does below shader level 2.
#define GH_STATIC_LIT_PIXEL_BODY \
	"uniform sampler2D gh_S0;\nuniform sampler2D gh_S2;\nin vec4 v_Tex0;\nin vec3 v_Normal;\nin vec3 v_ToLight[4];\nin vec3 v_ToEye;\nin vec4 v_Color;\n" \
	GH_LIT_PROJECTED_PIXEL_IN \
	GH_LIGHT_FALLOFF GH_LIT_PROJECTED_PICTURE GH_LIT_FOG_PIXEL GH_LIT_PARALLAX \
	"void gh_main() {\n" \
	"  vec3 N = normalize(v_Normal);\n" \
	"  vec3 E = length(v_ToEye) > 0.0 ? normalize(v_ToEye) : N;\n" \
	"  vec2 UV = gh_Parallax(v_Tex0.xy, v_ToEye, N);\n" \
	"  vec4 M = texture(gh_S2, UV);\n" \
	"  float Mask = clamp(gh_PC[2].y + gh_PC[2].x * mix(M.r, M.a, gh_PC[3].w), 0.0, 1.0);\n" \
	"  float Exponent = max(gh_PC[2].w + gh_PC[2].z * M.g, 1.0);\n" \
	"  vec3 L = gh_PC[15].rgb;\n" \
	"  vec3 S = vec3(0.0);\n" \
	"  for (int k = 0; k < 4; ++k)\n" \
	"    if (GH_SWITCH(k)) {\n" \
	"      vec3 D = v_ToLight[k];\n" \
	"      vec3 W = length(D) > 0.0 ? normalize(D) : N;\n" \
	"      float Facing = max(dot(N, W), 0.0);\n" \
	"      L += gh_PC[6 + 2 * k].rgb * (Facing * gh_Falloff(D, gh_PC[6 + 2 * k].w));\n" \
	"      if (GH_SWITCH(8 + k) && Facing > 0.0)\n" \
	"        S += gh_PC[7 + 2 * k].rgb * (pow(max(dot(N, normalize(W + E)), 0.0), Exponent) * gh_Falloff(D, gh_PC[7 + 2 * k].w * (GH_SWITCH(7) ? 0.25 : 0.125)));\n" \
	"    }\n" \
	"  for (int k = 0; k < 3; ++k)\n" \
	"    if (GH_SWITCH(4 + k)) {\n" \
	"      vec3 W = length(v_ToProjected[k]) > 0.0 ? normalize(v_ToProjected[k]) : N;\n" \
	"      float Facing = max(dot(N, W), 0.0);\n" \
	"      vec3 Picture = gh_LitPicture(k, v_Proj[k]);\n" \
	"      L += gh_PC[8 + 2 * k].rgb * Picture * Facing;\n" \
	"      if (GH_SWITCH(9 + k) && Facing > 0.0)\n" \
	"        S += gh_PC[9 + 2 * k].rgb * Picture * pow(max(dot(N, normalize(W + E)), 0.0), Exponent);\n" \
	"    }\n" \
	"  if (GH_SWITCH(7)) { gh_Color0 = vec4(S * Mask * 0.125, 0.0); return; }\n" \
	"  vec4 B = texture(gh_S0, UV);\n" \
	"  gh_Color0 = vec4(gh_Fogged(B.rgb * L * v_Color.rgb + S * Mask), B.a);\n" \
	"}\n"

// Characters are lit per vertex; the pixel adds the ambient of c15, the light
// wrapped round the shape (v_Wrap) by the wrap level c5.z, and each highlight
// light's highlight toward the eye, sharpened and masked as on static meshes
// (the exponent c2.w + c2.z of the mask map's green, the mask c2.y + c2.x of its
// red and alpha mixed by c3.w), not tinted by the base texture. While switch 4 + k is on, projected
// light k adds its picture per pixel, coloured by c(8+2k) as the surface faces it, with wrap lighting
// (switch 1) also its wrap colour c(16+k) past the turn, and while switch 9 + k is on its highlight
// in c(9+2k) through the same picture. Switch 7 is glass's lighting layer: the masked highlights alone,
// those through the pictures at an eighth (their colours come at eight times the light's own at full
// brightness, which is what the glass adds).
#define GH_CHARACTER_LIT_PIXEL_BODY \
	"uniform sampler2D gh_S0;\nuniform sampler2D gh_S2;\nin vec4 v_Tex0;\nin vec3 v_Light;\nin vec3 v_Wrap;\nin vec3 v_N;\nin vec3 v_ToEye;\nin vec3 v_ToHighlight[4];\nin vec3 v_Highlight[4];\n" \
	GH_LIT_PROJECTED_PIXEL_IN GH_LIT_PROJECTED_PICTURE GH_LIT_FOG_PIXEL GH_LIT_PARALLAX \
	"void gh_main() {\n" \
	"  vec3 N = normalize(v_N);\n" \
	"  vec3 E = length(v_ToEye) > 0.0 ? normalize(v_ToEye) : N;\n" \
	"  vec2 UV = gh_Parallax(v_Tex0.xy, v_ToEye, N);\n" \
	"  vec4 B = texture(gh_S0, UV);\n" \
	"  vec4 M = texture(gh_S2, UV);\n" \
	"  float Mask = clamp(gh_PC[2].y + gh_PC[2].x * mix(M.r, M.a, gh_PC[3].w), 0.0, 1.0);\n" \
	"  float Exponent = max(gh_PC[2].w + gh_PC[2].z * M.g, 1.0);\n" \
	"  vec3 S = vec3(0.0), Thrown = vec3(0.0);\n" \
	"  for (int k = 0; k < 4; ++k) {\n" \
	"    vec3 W = length(v_ToHighlight[k]) > 0.0 ? normalize(v_ToHighlight[k]) : N;\n" \
	"    if (dot(N, W) > 0.0) S += v_Highlight[k] * pow(max(dot(N, normalize(W + E)), 0.0), Exponent);\n" \
	"  }\n" \
	"  vec3 L = v_Light, Wrap = v_Wrap;\n" \
	"  for (int k = 0; k < 3; ++k)\n" \
	"    if (GH_SWITCH(4 + k)) {\n" \
	"      vec3 W = length(v_ToProjected[k]) > 0.0 ? normalize(v_ToProjected[k]) : N;\n" \
	"      float Turn = dot(N, W);\n" \
	"      vec3 Picture = gh_LitPicture(k, v_Proj[k]);\n" \
	"      L += gh_PC[8 + 2 * k].rgb * Picture * max(Turn, 0.0);\n" \
	"      if (GH_SWITCH(1)) Wrap += gh_PC[16 + k].rgb * Picture * clamp(1.0 - abs(Turn), 0.0, 1.0);\n" \
	"      if (GH_SWITCH(9 + k) && Turn > 0.0)\n" \
	"        Thrown += gh_PC[9 + 2 * k].rgb * Picture * pow(max(dot(N, normalize(W + E)), 0.0), Exponent);\n" \
	"    }\n" \
	"  if (GH_SWITCH(7)) { gh_Color0 = vec4((S + Thrown * 0.125) * Mask, 0.0); return; }\n" \
	"  gh_Color0 = vec4(gh_Fogged(B.rgb * (L + Wrap * gh_PC[5].z + gh_PC[15].rgb) + (S + Thrown) * Mask), B.a);\n" \
	"}\n"

// The mask of stage 2: its alpha (mixed with its red by c1.w while switch 2 is on) times c1.x
// plus c1.y, none where GH_UNMASKED; switch 3 fades the reflection by the fog and c2.x.
#define GH_ENVIRONMENT_PIXEL_COMMON \
	"uniform sampler2D gh_S2;\nuniform samplerCube gh_S3;\n" \
	"float gh_EnvironmentMask(vec2 UV) {\n" \
	"#ifdef GH_UNMASKED\n" \
	"  return 1.0;\n" \
	"#endif\n" \
	"  vec4 M = texture(gh_S2, UV);\n" \
	"  float Map = GH_SWITCH(2) ? mix(M.r, M.a, gh_PC[1].w) : M.a;\n" \
	"  return clamp(gh_PC[1].y + gh_PC[1].x * Map, 0.0, 2.0);\n" \
	"}\n" \
	"vec4 gh_Reflection(vec3 Way, vec2 UV, vec4 Color, float Fog) {\n" \
	"  vec3 E = texture(gh_S3, Way).rgb * Color.rgb * gh_EnvironmentMask(UV);\n" \
	"  if (GH_SWITCH(3)) E *= 1.0 - Fog * gh_PC[2].x;\n" \
	"  return vec4(E, 0.0);\n" \
	"}\n"
// The environment pass, plain; its pixel programs read switches 0 to 3 through GH_SWITCH.
#define GH_ENVIRONMENT_PLAIN_PIXEL_BODY \
	GH_ENVIRONMENT_PIXEL_COMMON \
	"in vec4 v_Tex0;\nin vec3 v_Reflect;\nin vec4 v_Color;\nin float v_Fog;\n" \
	"void gh_main() { gh_Color0 = gh_Reflection(v_Reflect, v_Tex0.xy, v_Color, v_Fog); }\n"
// Through the normal map; switch 0: the parallax step moves the normal map's
// coordinates by the height of stage 4 (c3).
#define GH_ENVIRONMENT_NORMAL_PIXEL_BODY \
	GH_ENVIRONMENT_PIXEL_COMMON \
	"uniform sampler2D gh_S0;\nuniform sampler2D gh_S4;\n" \
	"in vec4 v_Tex0;\nin vec3 v_T;\nin vec3 v_B;\nin vec3 v_N;\nin vec3 v_View;\nin vec3 v_ViewTangent;\nin vec4 v_Color;\nin float v_Fog;\n" \
	"void gh_main() {\n" \
	"  vec2 UV = v_Tex0.xy;\n" \
	"  if (GH_SWITCH(0) && length(v_ViewTangent) > 0.0)\n" \
	"    UV += (texture(gh_S4, v_Tex0.zw).r * gh_PC[3].x - gh_PC[3].y) * normalize(v_ViewTangent).xy;\n" \
	"  vec3 n = texture(gh_S0, UV).rgb * 2.0 - 1.0;\n" \
	"  vec3 M = v_T * n.x + v_B * n.y + v_N * n.z;\n" \
	"  vec3 N = length(M) > 0.0 ? normalize(M) : v_N;\n" \
	"  gh_Color0 = gh_Reflection(reflect(v_View, N), v_Tex0.zw, v_Color, v_Fog);\n" \
	"}\n"

// Level geometry's vertex placed by the world-view-projection rows c8-c11 (as P), with its texture and
// light-map coordinates.
#define GH_LEVEL_GEOMETRY_VERTEX_PLACE \
	"  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n" \
	"  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n" \
	"  v_Tex0 = vec4(gh_TEXCOORD0.xy, 0.0, 1.0);\n" \
	"  v_Tex1 = vec4(gh_TEXCOORD1.xy, 0.0, 1.0);\n"

// Level geometry: the base texture (stage 0) lit by the light map (stage 9, coordinates v_Tex1), the
// ambient of c15, point light n of c(6+2n) while switch n is on and, while switch 4 + k is on,
// projected light k's picture coloured by c(8+2k) as the surface faces it. The light map's texels hold
// 7-bit light doubled, so a full texel lights the surface at twice its texture's colour. The highlights
// are those of static meshes, toward the eye (v_ToEye): point light n's in c(7+2n) while switch 8 + n
// is on, projected light k's in c(9+2k) through its picture while switch 9 + k is on, sharpened and
// masked by stage 2 as c2 and c3 say, not tinted by the base texture.
#define GH_BSP_LIT_PIXEL_BODY \
	"uniform sampler2D gh_S0;\nuniform sampler2D gh_S2;\nuniform sampler2D gh_S9;\nin vec4 v_Tex0;\nin vec4 v_Tex1;\nin vec3 v_Normal;\nin vec3 v_ToLight[4];\nin vec3 v_ToEye;\n" \
	GH_LIT_PROJECTED_PIXEL_IN \
	GH_LIGHT_FALLOFF GH_LIT_PROJECTED_PICTURE GH_LIT_FOG_PIXEL GH_LIT_PARALLAX \
	"void gh_main() {\n" \
	"  vec3 N = length(v_Normal) > 0.0 ? normalize(v_Normal) : vec3(0.0, 0.0, 1.0);\n" \
	"  vec3 E = length(v_ToEye) > 0.0 ? normalize(v_ToEye) : N;\n" \
	"  vec2 UV = gh_Parallax(v_Tex0.xy, v_ToEye, N);\n" \
	"  vec4 M = texture(gh_S2, UV);\n" \
	"  float Mask = clamp(gh_PC[2].y + gh_PC[2].x * mix(M.r, M.a, gh_PC[3].w), 0.0, 1.0);\n" \
	"  float Exponent = max(gh_PC[2].w + gh_PC[2].z * M.g, 1.0);\n" \
	"  vec3 L = 2.0 * texture(gh_S9, v_Tex1.xy).rgb + gh_PC[15].rgb;\n" \
	"  vec3 S = vec3(0.0);\n" \
	"  for (int k = 0; k < 4; ++k)\n" \
	"    if (GH_SWITCH(k)) {\n" \
	"      vec3 D = v_ToLight[k];\n" \
	"      float Facing = length(D) > 0.0 ? max(dot(N, normalize(D)), 0.0) : 0.0;\n" \
	"      L += gh_PC[6 + 2 * k].rgb * (Facing * gh_Falloff(D, gh_PC[6 + 2 * k].w));\n" \
	"      if (GH_SWITCH(8 + k) && Facing > 0.0)\n" \
	"        S += gh_PC[7 + 2 * k].rgb * (pow(max(dot(N, normalize(normalize(D) + E)), 0.0), Exponent) * gh_Falloff(D, gh_PC[7 + 2 * k].w * 0.125));\n" \
	"    }\n" \
	"  for (int k = 0; k < 3; ++k)\n" \
	"    if (GH_SWITCH(4 + k)) {\n" \
	"      vec3 D = v_ToProjected[k];\n" \
	"      float Facing = length(D) > 0.0 ? max(dot(N, normalize(D)), 0.0) : 0.0;\n" \
	"      vec3 Picture = gh_LitPicture(k, v_Proj[k]);\n" \
	"      L += gh_PC[8 + 2 * k].rgb * Picture * Facing;\n" \
	"      if (GH_SWITCH(9 + k) && Facing > 0.0)\n" \
	"        S += gh_PC[9 + 2 * k].rgb * Picture * pow(max(dot(N, normalize(normalize(D) + E)), 0.0), Exponent);\n" \
	"    }\n" \
	"  vec4 B = texture(gh_S0, UV);\n" \
	"  gh_Color0 = vec4(gh_Fogged(B.rgb * L + S * Mask), B.a);\n" \
	"}\n"
