#include "d3d/D3DScreenPasses.h"

namespace
{
	// The quad of four rows: corner (0, 0) at the bottom left, each coordinate set
	// offset + corner x scale from c20-c23 (scale (1, -1) turns the picture upright).
	const char* QuadRowsVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tex1;\nout vec4 v_Tex2;\nout vec4 v_Tex3;\n"
		"void gh_main() {\n"
		"  vec2 Corner = vec2(gh_COLOR0.g, gh_COLOR0.r);\n"
		"  gh_Position = vec4(Corner * 2.0 - 1.0, 0.0, 1.0);\n"
		"  v_Tex0 = vec4(gh_VC[20].zw + Corner * gh_VC[20].xy, 0.0, 1.0);\n"
		"  v_Tex1 = vec4(gh_VC[21].zw + Corner * gh_VC[21].xy, 0.0, 1.0);\n"
		"  v_Tex2 = vec4(gh_VC[22].zw + Corner * gh_VC[22].xy, 0.0, 1.0);\n"
		"  v_Tex3 = vec4(gh_VC[23].zw + Corner * gh_VC[23].xy, 0.0, 1.0);\n"
		"}\n";

	// The scene grid: each vertex's column and row (its red and green bytes) place it on the view
	// (c20) and on the scene copy (c21); its blue and alpha bytes, about their middle, move the
	// texel by the amplitude (c22).
	const char* SceneGridVertex =
		"out vec4 v_Tex0;\n"
		"void gh_main() {\n"
		"  vec2 Cell = vec2(gh_COLOR0.r, gh_COLOR0.g);\n"
		"  gh_Position = vec4(Cell * gh_VC[20].xy + gh_VC[20].zw, 0.0, 1.0);\n"
		"  vec2 T = Cell * gh_VC[21].xy + gh_VC[21].zw + (vec2(gh_COLOR0.b, gh_COLOR0.a) - 0.5) * gh_VC[22].xy;\n"
		"  v_Tex0 = vec4(T, 0.0, 1.0);\n"
		"}\n";

	// The distortion's quad: the source's texel coordinates from c20, the bump map's the same
	// turned and scaled by the rows c12-c13.
	const char* BumpQuadVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tex3;\n"
		"void gh_main() {\n"
		"  vec2 Corner = vec2(gh_COLOR0.g, gh_COLOR0.r);\n"
		"  gh_Position = vec4(Corner * 2.0 - 1.0, 0.0, 1.0);\n"
		"  vec2 T = gh_VC[20].zw + Corner * gh_VC[20].xy;\n"
		"  v_Tex0 = vec4(dot(T, gh_VC[12].xy), dot(T, gh_VC[13].xy), 0.0, 1.0);\n"
		"  v_Tex3 = vec4(T, 0.0, 1.0);\n"
		"}\n";

	// The glow chain's quad: clip space from c67-c68, the source rectangle from c69-c70,
	// and four taps from the level's group that c95 names (base 71 + 3 x level).
	const char* GlowChainVertex =
		"out vec4 v_Tex0;\nout vec4 v_Tex1;\nout vec4 v_Tex2;\nout vec4 v_Tex3;\n"
		"void gh_main() {\n"
		"  vec2 Corner = vec2(gh_COLOR0.g, gh_COLOR0.r);\n"
		"  gh_Position = vec4(gh_VC[67].xy + Corner * gh_VC[68].xy, gh_VC[67].z, gh_VC[67].w);\n"
		"  vec2 Base = gh_VC[69].xy + Corner * gh_VC[70].xy;\n"
		"  int G = clamp(int(gh_VC[95].x + gh_VC[95].z * gh_VC[95].y + 0.5), 71, 83);\n"
		"  v_Tex0 = vec4(Base + gh_VC[G].xy, 0.0, 1.0);\n"
		"  v_Tex1 = vec4(Base - gh_VC[G].xy, 0.0, 1.0);\n"
		"  v_Tex2 = vec4(Base + gh_VC[G + 1].xy, 0.0, 1.0);\n"
		"  v_Tex3 = vec4(Base - gh_VC[G + 1].xy, 0.0, 1.0);\n"
		"}\n";

	// Four taps, one per stage, weighed alike.
	#define GH_FOUR_TAPS \
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nuniform sampler2D gh_S2;\nuniform sampler2D gh_S3;\n" \
		"in vec4 v_Tex0;\nin vec4 v_Tex1;\nin vec4 v_Tex2;\nin vec4 v_Tex3;\n" \
		"vec4 gh_Taps() {\n" \
		"  return 0.25 * (texture(gh_S0, v_Tex0.xy) + texture(gh_S1, v_Tex1.xy) + texture(gh_S2, v_Tex2.xy) + texture(gh_S3, v_Tex3.xy));\n" \
		"}\n"
	const char* FourTapAveragePixel = GH_FOUR_TAPS "void gh_main() { gh_Color0 = gh_Taps(); }\n";
	// The luminance chain's first step takes the scene's luminance that the bright pass left in alpha.
	const char* FourTapLuminancePixel = GH_FOUR_TAPS
		"void gh_main() { float L = gh_Taps().a; gh_Color0 = vec4(L, L, L, L); }\n";
	// The vision glow's first step lifts the taps by c0 (its blue lowered by the level's byte).
	const char* VisionGlowFirstPixel = GH_FOUR_TAPS
		"void gh_main() { gh_Color0 = clamp(gh_Taps() * 4.0 * gh_PC[0].w + vec4(gh_PC[0].xyz, 0.0), 0.0, 1.0); }\n";
	// Four taps of stage 0 alone, weighed alike or by c0.w.
	#define GH_ONE_STAGE_TAPS \
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\nin vec4 v_Tex1;\nin vec4 v_Tex2;\nin vec4 v_Tex3;\n" \
		"vec4 gh_Taps() {\n" \
		"  return texture(gh_S0, v_Tex0.xy) + texture(gh_S0, v_Tex1.xy) + texture(gh_S0, v_Tex2.xy) + texture(gh_S0, v_Tex3.xy);\n" \
		"}\n"
	const char* OneStageAveragePixel = GH_ONE_STAGE_TAPS "void gh_main() { gh_Color0 = 0.25 * gh_Taps(); }\n";
	const char* WeightedTapsPixel = GH_ONE_STAGE_TAPS "void gh_main() { gh_Color0 = gh_Taps() * vec4(gh_PC[0].x, gh_PC[0].x, gh_PC[0].x, gh_PC[0].w); }\n";

	// The glow levels on stages 0-3 weighed by c0-c3: through the one coordinate of the
	// screen quad, or through the four rows.
	const char* GlowLevelsPixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nuniform sampler2D gh_S2;\nuniform sampler2D gh_S3;\nin vec4 v_Tex0;\n"
		"void gh_main() {\n"
		"  gh_Color0 = texture(gh_S0, v_Tex0.xy) * gh_PC[0] + texture(gh_S1, v_Tex0.xy) * gh_PC[1]\n"
		"    + texture(gh_S2, v_Tex0.xy) * gh_PC[2] + texture(gh_S3, v_Tex0.xy) * gh_PC[3];\n"
		"}\n";
	const char* GlowLevelRowsPixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nuniform sampler2D gh_S2;\nuniform sampler2D gh_S3;\n"
		"in vec4 v_Tex0;\nin vec4 v_Tex1;\nin vec4 v_Tex2;\nin vec4 v_Tex3;\n"
		"void gh_main() {\n"
		"  gh_Color0 = texture(gh_S0, v_Tex0.xy) * gh_PC[0] + texture(gh_S1, v_Tex1.xy) * gh_PC[1]\n"
		"    + texture(gh_S2, v_Tex2.xy) * gh_PC[2] + texture(gh_S3, v_Tex3.xy) * gh_PC[3];\n"
		"}\n";

	const char* ModulatePixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\n"
		"void gh_main() { gh_Color0 = texture(gh_S0, v_Tex0.xy) * gh_PC[0]; }\n";
	// The scene copy darkened and lightened by the noise, which tiles the screen by its own size.
	const char* ScreenNoisePixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nin vec4 v_Tex0;\n"
		"void gh_main() {\n"
		"  vec3 Scene = texture(gh_S0, v_Tex0.xy).rgb;\n"
		"  float Noise = texture(gh_S1, gl_FragCoord.xy / vec2(max(textureSize(gh_S1, 0), ivec2(1)))).r;\n"
		"  gh_Color0 = vec4(Scene * (0.8 + 0.4 * Noise), 1.0);\n"
		"}\n";

	// A luminance in the level's log-luminance map (scale, offset): its brightest luminance at 0, its
	// darkest at 1, so that averaging the map averages the luminance's logarithm.
	#define GH_LOG_LUMINANCE \
		"float gh_MapLuminance(float L, vec2 Map) { return clamp(Map.x * log2(max(L, 1.0e-4)) + Map.y, 0.0, 1.0); }\n"
	// The HDR bright pass: four taps of the scene (c2, c3 their offsets); what lies over white,
	// times four times the bloom gain (c1.w), with the scene's luminance (the quarters of c6) in alpha
	// through the log-luminance map (c4.zw).
	const char* BrightPassPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\n"
		GH_LOG_LUMINANCE
		"void gh_main() {\n"
		"  vec2 T = v_Tex0.xy;\n"
		"  vec3 C = texture(gh_S0, T + gh_PC[2].xy).rgb + texture(gh_S0, T + gh_PC[2].zw).rgb\n"
		"    + texture(gh_S0, T + gh_PC[3].xy).rgb + texture(gh_S0, T + gh_PC[3].zw).rgb;\n"
		"  float L = dot(C, gh_PC[6].rgb);\n"
		"  float Knee = gh_PB[0] ? 0.75 : 1.0;\n"
		"  vec3 Over = max(C * 0.25 - vec3(Knee), vec3(0.0)) * gh_PC[1].w;\n"
		"  gh_Color0 = vec4(Over, gh_MapLuminance(L, gh_PC[4].zw));\n"
		"}\n";
	// Adaptation: the measured luminance, back from the log-luminance map by its inverse (c0.xy) and kept
	// inside the level's range (c3.x its top), laid over the adapted one by the fraction c0.w through the blend.
	const char* AdaptationPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\n"
		"void gh_main() {\n"
		"  float L = exp2(texture(gh_S0, vec2(0.5, 0.5)).r * gh_PC[0].x + gh_PC[0].y);\n"
		"  float Top = gh_PC[3].x > 0.0 ? gh_PC[3].x : 1.0;\n"
		"  L = clamp(L, 0.02, Top);\n"
		"  gh_Color0 = vec4(L, L, L, gh_PC[0].w);\n"
		"}\n";
	// The distortion: the bump map's red and green, signed, through the stage's bump matrix (its
	// four entries mirrored in c7) move the source's texel.
	const char* BumpDistortionPixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S3;\nin vec4 v_Tex0;\nin vec4 v_Tex3;\n"
		"void gh_main() {\n"
		"  vec2 B = texture(gh_S0, v_Tex0.xy).rg * 2.0 - 1.0;\n"
		"  vec2 D = vec2(dot(B, gh_PC[7].xz), dot(B, gh_PC[7].yw));\n"
		"  gh_Color0 = texture(gh_S3, v_Tex3.xy + D);\n"
		"}\n";
	// Sixteen texture-coordinate rows from c102, two to a varying.
	const char* BloomRowsVertex =
		"out vec4 v_Row0;\nout vec4 v_Row1;\nout vec4 v_Row2;\nout vec4 v_Row3;\nout vec4 v_Row4;\nout vec4 v_Row5;\nout vec4 v_Row6;\nout vec4 v_Row7;\n"
		"vec2 gh_Row(int R, vec2 Corner) { return gh_VC[R].zw + Corner * gh_VC[R].xy; }\n"
		"void gh_main() {\n"
		"  vec2 C = vec2(gh_COLOR0.g, gh_COLOR0.r);\n"
		"  gh_Position = vec4(C * 2.0 - 1.0, 0.0, 1.0);\n"
		"  v_Row0 = vec4(gh_Row(102, C), gh_Row(103, C));\n  v_Row1 = vec4(gh_Row(104, C), gh_Row(105, C));\n"
		"  v_Row2 = vec4(gh_Row(106, C), gh_Row(107, C));\n  v_Row3 = vec4(gh_Row(108, C), gh_Row(109, C));\n"
		"  v_Row4 = vec4(gh_Row(110, C), gh_Row(111, C));\n  v_Row5 = vec4(gh_Row(112, C), gh_Row(113, C));\n"
		"  v_Row6 = vec4(gh_Row(114, C), gh_Row(115, C));\n  v_Row7 = vec4(gh_Row(116, C), gh_Row(117, C));\n"
		"}\n";
	#define GH_BLOOM_ROWS \
		"in vec4 v_Row0;\nin vec4 v_Row1;\nin vec4 v_Row2;\nin vec4 v_Row3;\nin vec4 v_Row4;\nin vec4 v_Row5;\nin vec4 v_Row6;\nin vec4 v_Row7;\n" \
		"vec3 gh_Avg(sampler2D S, vec4 A, vec4 B) {\n" \
		"  return 0.25 * (texture(S, A.xy) + texture(S, A.zw) + texture(S, B.xy) + texture(S, B.zw)).rgb;\n" \
		"}\n"
	// The exposed scene: what lies over white after the key (c0.z) and the threshold (c0.w), times the
	// bloom gain (c0.y), in quarters (c0.x) so that four times white still fits; luminance (c2) in alpha
	// through the log-luminance map (c1.zw).
	#define GH_EXPOSED(SCENE) \
		"  vec3 C = " SCENE ";\n" \
		"  float L = dot(C, gh_PC[2].rgb);\n" \
		"  vec3 Over = max(C * gh_PC[0].z + vec3(gh_PC[0].w) - vec3(1.0), vec3(0.0)) * gh_PC[0].y / gh_PC[0].x;\n" \
		"  gh_Color0 = vec4(min(Over, vec3(1.0)), gh_MapLuminance(L, gh_PC[1].zw));\n"
	const char* SceneToneMapPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\n" GH_LOG_LUMINANCE
		"void gh_main() {\n" GH_EXPOSED("texture(gh_S0, v_Tex0.xy).rgb") "}\n";
	// The two-target scene: the first target's colour with the second's over-bright part (in quarters).
	const char* TwoTargetToneMapPixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nin vec4 v_Tex0;\n" GH_LOG_LUMINANCE
		"void gh_main() {\n" GH_EXPOSED("texture(gh_S0, v_Tex0.xy).rgb + 4.0 * texture(gh_S1, v_Tex0.xy).rgb") "}\n";
	// The reduced scene's brightest parts lifted and its faint ones dimmed; the luminance stays in alpha.
	const char* BloomBrightPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\n"
		"void gh_main() { vec4 C = texture(gh_S0, v_Tex0.xy); gh_Color0 = vec4(min(C.rgb * C.rgb * 4.0, vec3(1.0)), C.a); }\n";
	// Four bloom levels (stages 1-4) weighed by c0; with tone mapping the exposure for the adapted
	// luminance (stage 5) in alpha, in quarters.
	const char* BloomGatherPixel =
		"uniform sampler2D gh_S1;\nuniform sampler2D gh_S2;\nuniform sampler2D gh_S3;\nuniform sampler2D gh_S4;\nuniform sampler2D gh_S5;\n"
		GH_BLOOM_ROWS
		"void gh_main() {\n"
		"  vec3 B = gh_PC[0].x * gh_Avg(gh_S1, v_Row0, v_Row1) + gh_PC[0].y * gh_Avg(gh_S2, v_Row2, v_Row3)\n"
		"    + gh_PC[0].z * gh_Avg(gh_S3, v_Row4, v_Row5) + gh_PC[0].w * gh_Avg(gh_S4, v_Row6, v_Row7);\n"
		"  float X = gh_PB[0] ? 0.5 / max(texture(gh_S5, vec2(0.5, 0.5)).r, 0.02) : 1.0;\n"
		"  gh_Color0 = vec4(min(B, vec3(1.0)), clamp(X * 0.25, 0.0, 1.0));\n"
		"}\n";
	// Two bloom levels (stages 1-2, weights c0.xy) over an earlier gather (stage 0 at row 8, weight c1.x).
	const char* BloomGatherPairPixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nuniform sampler2D gh_S2;\n"
		GH_BLOOM_ROWS
		"void gh_main() {\n"
		"  vec3 B = gh_PC[0].x * gh_Avg(gh_S1, v_Row0, v_Row1) + gh_PC[0].y * gh_Avg(gh_S2, v_Row2, v_Row3)\n"
		"    + gh_PC[1].x * texture(gh_S0, v_Row4.xy).rgb;\n"
		"  gh_Color0 = vec4(min(B, vec3(1.0)), 1.0);\n"
		"}\n";
	// The frame: the scene (row c102) and four times the gathered bloom (row c103); tone mapped with the
	// gather's exposure.
	const char* SeparableCompositePixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\n"
		GH_BLOOM_ROWS
		"void gh_main() {\n"
		"  vec3 Scene = texture(gh_S0, v_Row0.xy).rgb;\n"
		"  vec4 B = texture(gh_S1, v_Row0.zw);\n"
		"  if (gh_PB[0]) { vec3 C = Scene * B.a * 4.0; Scene = C * (1.0 + C * 0.25) / (1.0 + C); }\n"
		"  gh_Color0 = vec4(Scene + 4.0 * B.rgb, 1.0);\n"
		"}\n";
	#define GH_TWO_TARGET_COMPOSITE(TONEMAP) \
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nuniform sampler2D gh_S2;\n" \
		GH_BLOOM_ROWS \
		"void gh_main() {\n" \
		"  vec3 Scene = texture(gh_S0, v_Row0.xy).rgb;\n" \
		TONEMAP \
		"  gh_Color0 = vec4(Scene + 4.0 * texture(gh_S1, v_Row0.zw).rgb, 1.0);\n" \
		"}\n"
	const char* TwoTargetCompositePixel = GH_TWO_TARGET_COMPOSITE("");
	const char* TwoTargetCompositeToneMappedPixel = GH_TWO_TARGET_COMPOSITE(
		"  vec3 C = Scene * (0.5 / max(texture(gh_S2, vec2(0.5, 0.5)).r, 0.02));\n"
		"  Scene = C * (1.0 + C * 0.25) / (1.0 + C);\n");
	// The vision view's grid copy leaves alpha empty for the noise the next steps add. Shader level 1
	// has no literal to clear it with: its fixed form scales the colour by c0.x and the alpha by c1.x.
	const char* VisionGridPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\n"
		"void gh_main() { gh_Color0 = vec4(texture(gh_S0, v_Tex0.xy).rgb, 0.0); }\n";
	const char* VisionGridFixedPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\n"
		"void gh_main() { vec4 T = texture(gh_S0, v_Tex0.xy); gh_Color0 = vec4(T.rgb * gh_PC[0].x, T.a * gh_PC[1].x); }\n";
	// The copy of the second-target path: the second target holds the frame's over-bright part, which a
	// copy of the first target's picture does not carry; it gets none (and keeps what it has under an
	// additive blend).
	const char* TwoTargetCopyPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\n"
		"void gh_main() { gh_Color0 = texture(gh_S0, v_Tex0.xy) * gh_PC[0]; gh_Color1 = vec4(0.0); }\n";
	const char* NoiseAddPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\n"
		"void gh_main() { gh_Color0 = texture(gh_S0, v_Tex0.xy).rrrr * gh_PC[0]; }\n";
	// The vision picture: the scene's brightness in the third tint (c2), its glow's (the three levels)
	// in the first (c0), and the noise the scene copy holds in alpha in the second (c1).
	const char* VisionCompositePixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nuniform sampler2D gh_S2;\nuniform sampler2D gh_S3;\n"
		"in vec4 v_Tex0;\nin vec4 v_Tex1;\nin vec4 v_Tex2;\nin vec4 v_Tex3;\n"
		"void gh_main() {\n"
		"  const vec3 W = vec3(0.3, 0.59, 0.11);\n"
		"  vec4 S = texture(gh_S3, v_Tex3.xy);\n"
		"  vec3 Glow = (texture(gh_S0, v_Tex0.xy) + texture(gh_S1, v_Tex1.xy) + texture(gh_S2, v_Tex2.xy)).rgb / 3.0;\n"
		"  vec3 C = gh_PC[2].rgb * dot(S.rgb, W) + gh_PC[0].rgb * dot(Glow, W) + gh_PC[1].rgb * S.a;\n"
		"  gh_Color0 = vec4(min(C, vec3(1.0)), 1.0);\n"
		"}\n";
	const char* AdaptationResetPixel = "void gh_main() { gh_Color0 = gh_PC[0]; }\n";
	// The frame: the scene, the four bloom levels (each four taps about its row, the offsets in c1-c12
	// and its weight), and with tone mapping the scene exposed for the adapted luminance (stage 5).
	const char* ToneMapCompositePixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nuniform sampler2D gh_S2;\nuniform sampler2D gh_S3;\n"
		"uniform sampler2D gh_S4;\nuniform sampler2D gh_S5;\n"
		"in vec4 v_Tex0;\nin vec4 v_Tex1;\nin vec4 v_Tex2;\nin vec4 v_Tex3;\n"
		"vec3 gh_Level(sampler2D S, vec2 T, int R) {\n"
		"  vec3 C = texture(S, T + gh_PC[R].xy).rgb + texture(S, T + gh_PC[R].zw).rgb\n"
		"    + texture(S, T + gh_PC[R + 1].xy).rgb + texture(S, T + gh_PC[R + 1].zw).rgb;\n"
		"  return C * 0.25 * gh_PC[R + 2].x;\n"
		"}\n"
		"void gh_main() {\n"
		"  vec3 Scene = texture(gh_S0, gl_FragCoord.xy * gh_PC[0].xy).rgb;\n"
		"  vec3 Bloom = gh_Level(gh_S1, v_Tex0.xy, 1) + gh_Level(gh_S2, v_Tex1.xy, 4) + gh_Level(gh_S3, v_Tex2.xy, 7) + gh_Level(gh_S4, v_Tex3.xy, 10);\n"
		"  if (gh_PB[0]) {\n"
		"    float Adapted = max(texture(gh_S5, vec2(0.5, 0.5)).r, 0.02);\n"
		"    vec3 C = Scene * (0.5 / Adapted);\n"
		"    Scene = C * (1.0 + C * 0.25) / (1.0 + C);\n"
		"  }\n"
		"  gh_Color0 = vec4(Scene + Bloom, 1.0);\n"
		"}\n";
}

const char* appD3DScreenProgramSource(ED3DProgramSet Set, INT Index)
{
	switch (Set)
	{
	case PROGRAMS_VertexA:
		if (Index == VSA_QuadRows) return QuadRowsVertex;
		if (Index == VSA_GlowChain) return GlowChainVertex;
		if (Index == VSA_SceneGrid) return SceneGridVertex;
		if (Index == VSA_BumpQuad) return BumpQuadVertex;
		if (Index == VSA_BloomRows) return BloomRowsVertex;
		return nullptr;
	case PROGRAMS_VertexC:
		return Index == VSC_QuadRows ? QuadRowsVertex : nullptr;
	case PROGRAMS_PixelA:
		switch (Index)
		{
		case PSA_FourTapAverage:
		case PSA_FourTapAverageScene: return FourTapAveragePixel;
		case PSA_FourTapLuminance: return FourTapLuminancePixel;
		case PSA_VisionGlowFirst: return VisionGlowFirstPixel;
		case PSA_GlowLevels: return GlowLevelsPixel;
		case PSA_GlowLevelRows: return GlowLevelRowsPixel;
		case PSA_Modulate: return ModulatePixel;
		case PSA_ScreenNoise: return ScreenNoisePixel;
		case PSA_BrightPass: return BrightPassPixel;
		case PSA_Adaptation: return AdaptationPixel;
		case PSA_AdaptationReset: return AdaptationResetPixel;
		case PSA_BumpDistortion: return BumpDistortionPixel;
		case PSA_ToneMapComposite: return ToneMapCompositePixel;
		case PSA_SceneToneMap: return SceneToneMapPixel;
		case PSA_BloomBright: return BloomBrightPixel;
		case PSA_BloomGather: return BloomGatherPixel;
		case PSA_SeparableComposite: return SeparableCompositePixel;
		case PSA_TwoTargetToneMap: return TwoTargetToneMapPixel;
		case PSA_BloomGatherPair: return BloomGatherPairPixel;
		case PSA_TwoTargetComposite: return TwoTargetCompositePixel;
		case PSA_TwoTargetCompositeToneMapped: return TwoTargetCompositeToneMappedPixel;
		case PSA_VisionGrid: return VisionGridFixedPixel;
		case PSA_NoiseAdd: return NoiseAddPixel;
		case PSA_VisionComposite: return VisionCompositePixel;
		default: return nullptr;
		}
	case PROGRAMS_PixelB:
		if (Index == PSB_FourTapAverage) return OneStageAveragePixel;
		if (Index == PSB_WeightedTaps) return WeightedTapsPixel;
		if (Index == PSB_VisionGrid) return VisionGridPixel;
		if (Index == PSB_TwoTargetCopy) return TwoTargetCopyPixel;
		return nullptr;
	case PROGRAMS_PixelC:
		if (Index == PSC_FourTapAverage || Index == PSC_BlurSecond) return OneStageAveragePixel;
		if (Index == PSC_WeightedTaps) return WeightedTapsPixel;
		if (Index == PSC_VisionGrid) return VisionGridPixel;
		return nullptr;
	default:
		return nullptr;
	}
}
