// What the render interface's screen passes share: the step record of the
// down-sample chain, the two small constant builders, and the programs the
// passes bind by role.
#pragma once

#include "d3d/D3DPrograms.h"

#include "core/Base/CoreTypes.h"
#include "core/Math/Color.h"

namespace d3d9
{
	class IDirect3DSurface9;
	class IDirect3DTexture9;
}

// One step of the down-sample chain: Source (SourceWidth x SourceHeight texels) drawn
// into the square Destination of Size texels, through the source rectangle at Offset
// scaled by Scale.
struct FD3DDownsampleStep
{
	d3d9::IDirect3DSurface9* Destination = nullptr;
	INT Size = 0;
	d3d9::IDirect3DTexture9* Source = nullptr;
	FLOAT SourceWidth = 0.0f, SourceHeight = 0.0f;
	FLOAT ScaleX = 1.0f, ScaleY = 1.0f;
	FLOAT OffsetU = 0.0f, OffsetV = 0.0f;
};

// The quad row that samples a Width x Height target at texel centres, starting at Column:
// (1, -1, (Column + 0.5) / Width, 1 + 0.5 / Height); a zero size gives no offset.
void appQuadTexelOffset(FLOAT Out[4], DWORD Width, DWORD Height, DWORD Column);
// (R, G, B) x ColorScale / 255 and Alpha x AlphaScale / 255.
void appColorToVector(FLOAT Out[4], FColor Color, BYTE Alpha, FLOAT ColorScale, FLOAT AlphaScale);

// The HDR exposure: a level's set holds twelve values (the third a byte) and the initial
// adapted luminance; the post-processing derives eighteen parameters from it.
enum { EXPOSURE_SetValues = 13, EXPOSURE_Params = 18 };
void appExposureParams(const FLOAT Set[EXPOSURE_SetValues], FLOAT Out[EXPOSURE_Params]);
// How far the adapted luminance moves to the measured one after Elapsed seconds.
FLOAT appAdaptationFraction(DOUBLE Elapsed, FLOAT AdaptationTime);

// The programs of the screen passes, by the table and index the passes select them from.
enum ED3DScreenProgram
{
	// Vertex table A: the quad of four texture-coordinate rows (c20-c23), and the glow
	// chain's quad (c67-c70 and the tap group c95 names).
	VSA_QuadRows = 47,
	// The scene drawn through a vision grid, on a row of its own.
	VSA_SceneGrid = 48,
	// The distortion's quad: its bump coordinates turned by c12-c13.
	VSA_BumpQuad = 49,
	VSA_GlowChain = 33,
	// The bloom gather's quad: sixteen texture-coordinate rows from c102-c117.
	VSA_BloomRows = 84,
	// Vertex table C: the quad of four rows on shader model 3.
	VSC_QuadRows = 11,
	// Pixel table A: four-tap averages (the chain's first and following programs, the
	// luminance chain's first step), the vision glow's first step, the composite of four
	// glow levels through one coordinate, and the composite through four rows.
	PSA_FourTapAverage = 1,
	PSA_FourTapAverageScene = 2,
	PSA_FourTapLuminance = 3,
	PSA_VisionGlowFirst = 31,
	PSA_GlowLevels = 40,
	PSA_GlowLevelRows = 41,
	// Post-processing: the modulate copy (texture x c0), the noise pass, the distortion,
	// the vision composite, the HDR bright pass, adaptation, tone-map composite and the
	// adaptation reset.
	PSA_Modulate = 43,
	PSA_ScreenNoise = 47,
	PSA_BumpDistortion = 51,
	PSA_VisionComposite = 52,
	PSA_BrightPass = 53,
	PSA_Adaptation = 54,
	PSA_ToneMapComposite = 64,
	PSA_AdaptationReset = 65,
	// The separable and two-target HDR frames: the exposed scene copy (from the scene target, or
	// from the two colour targets), the bright part of the reduced scene, the bloom gathers (four
	// levels, or two over an earlier gather) and the composites (the two-target one with and
	// without tone mapping).
	PSA_SceneToneMap = 80,
	PSA_BloomBright = 81,
	PSA_BloomGather = 82,
	PSA_SeparableComposite = 83,
	PSA_TwoTargetToneMap = 84,
	PSA_BloomGatherPair = 85,
	PSA_TwoTargetComposite = 86,
	PSA_TwoTargetCompositeToneMapped = 87,
	// The vision view: the scene through the grid with its alpha left empty (the fixed form of shader
	// level 1, which keeps the colour by c0.x and the alpha by c1.x), and the noise added into the scene
	// copy by c0.
	PSA_VisionGrid = 88,
	PSA_NoiseAdd = 89,
	// Pixel table B: the blur's second step and the rectangle down-sample; the vision grid of shader
	// model 2; and the copy of the second-target path, which writes texture x c0 into the first target
	// and nothing of it into the second.
	PSB_FourTapAverage = 1,
	PSB_WeightedTaps = 2,
	PSB_VisionGrid = 34,
	PSB_TwoTargetCopy = 35,
	// Pixel table C: the same on shader model 3, and its vision grid.
	PSC_FourTapAverage = 1,
	PSC_WeightedTaps = 2,
	PSC_BlurSecond = 3,
	PSC_VisionGrid = 23,
};

// The source text of a screen-pass program, or none.
const char* appD3DScreenProgramSource(ED3DProgramSet Set, INT Index);
