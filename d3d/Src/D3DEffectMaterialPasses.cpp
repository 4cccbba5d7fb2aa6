/*
 * Draws the glow, thermal and noise-tinted remote view materials and supplies the GLSL text of
 * their programs. The three Render methods check the cast, the callback and the device, choose a
 * path by PassMode or DrawPass, bind programs, textures and constants, and then let the callback
 * draw the geometry. The C++ row arrays and the gh_VC indexes in the shader text form one
 * contract: Rows[0] is c20, so reordering one side breaks the other. Depth and blend switches
 * changed for a draw are put back after it, because the state cache serves the whole device.
 */
#include "d3d/D3DEffectMaterialPasses.h"

#include "d3d/D3DDepthPasses.h"
#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Client/UnViewport.h"
#include "engine/Level/Actor.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/Materials/BasicShaderMaterial.h"
#include "engine/Render/Materials/CompositeShaderMaterials.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/TexTransforms.h"
#include "engine/Render/Texture.h"
#include "engine/Scene/SceneLight.h"

#include "core/Math/Color.h"
#include "core/Math/Rotator.h"

#include <cmath>
#include <cstring>

using namespace d3d9;

namespace
{
	enum { ENGINETEX_White = 1, ENGINETEX_GlowCube = 2, ENGINETEX_HeatSpot = 7, ENGINETEX_Noise = 17 };
	enum { PASSMODE_HeatSpots = 4, PASSMODE_ThermalBlended = 5, PASSMODE_Glow = 11 };

	// The inverse of a divisor that stored data may leave at zero: no term at all then.
	FLOAT SafeInverse(FLOAT Value) { return Value != 0.0f ? 1.0f / Value : 0.0f; }

	// Sprites are kept out of the volume glow and get their own pixel programs in the masked
	// thermal view.
	UBOOL IsSprite(INT VertexFormat) { return VertexFormat == VTYPE_Sprite || VertexFormat == VTYPE_SpriteTangent; }

	// --- Programs ---------------------------------------------------------------------------------
	#define GH_EFFECT_PLACE "  gh_Position = vec4(dot(P, gh_VC[8]), dot(P, gh_VC[9]), dot(P, gh_VC[10]), dot(P, gh_VC[11]));\n"
	// Both pose macros declare the P that GH_EFFECT_PLACE and the code after it read, so exactly
	// one pose must come first in gh_main.
	#define GH_EFFECT_RIGID "  vec4 P = vec4(gh_POSITION.xyz, 1.0);\n"
	// Up to four of the bone rows from c36, three rows a bone, as the skinned textured program.
	#define GH_EFFECT_SKINNED \
		"  vec4 B0 = vec4(gh_POSITION.xyz, 1.0);\n" \
		"  vec3 S = vec3(0.0);\n" \
		"  for (int k = 0; k < 4; ++k) {\n" \
		"    int B = 36 + 3 * clamp(int(gh_BLENDINDICES[k] + 0.5), 0, 19);\n" \
		"    S += gh_BLENDWEIGHT[k] * vec3(dot(B0, gh_VC[B]), dot(B0, gh_VC[B + 1]), dot(B0, gh_VC[B + 2]));\n" \
		"  }\n" \
		"  vec4 P = vec4(S, 1.0);\n"

	// The volume thrown through the surface by c21-c23, the colour c20 passed on.
	const char* GlowVolumeVertex =
		"out vec4 v_Tex0;\nout vec3 v_Volume;\nout vec4 v_Mask;\n"
		"void gh_main() {\n" GH_EFFECT_RIGID GH_EFFECT_PLACE
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * (1.0 / 2048.0), 0.0, 1.0);\n"
		"  v_Volume = vec3(dot(P, gh_VC[21]), dot(P, gh_VC[22]), dot(P, gh_VC[23]));\n"
		"  v_Mask = gh_VC[20];\n"
		"}\n";
	// The glow colour comes through v_Mask; the alpha is the glow the scene's level adds.
	const char* GlowTexturedPixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\nin vec4 v_Mask;\n"
		"void gh_main() { gh_Color0 = vec4(texture(gh_S0, v_Tex0.xy).rgb * v_Mask.rgb, gh_PC[0].a); }\n";
	const char* GlowPlainPixel =
		"in vec4 v_Mask;\n"
		"void gh_main() { gh_Color0 = vec4(v_Mask.rgb, gh_PC[0].a); }\n";
	// Both textures are multiplied in, so stage 0 needs a texture even when the material has no
	// base; DrawAdditiveGlow binds white there.
	const char* GlowVolumePixel =
		"uniform sampler2D gh_S0;\nuniform sampler3D gh_S1;\nin vec4 v_Tex0;\nin vec3 v_Volume;\nin vec4 v_Mask;\n"
		"void gh_main() {\n"
		"  gh_Color0 = vec4(texture(gh_S0, v_Tex0.xy).rgb * texture(gh_S1, v_Volume).rgb * v_Mask.rgb, gh_PC[0].a);\n"
		"}\n";

	// Heat: the share the surface faces the eye (c20 the view way in object space) weighs c21.x against
	// the floor c21.y, times the heat c22.y, faded out from c24.z over 1 / c24.w of camera depth (c23).
	// Warm bodies glow white to yellow; the level and cold bodies stay blue.
	#define GH_THERMAL_VERTEX(POSE, COLOUR) \
		"out vec4 v_Tex0;\nout vec4 v_Heat;\n" \
		"void gh_main() {\n" POSE GH_EFFECT_PLACE \
		"  vec3 N = (gh_NORMAL.xyz * 255.0 - 128.0) / 127.5;\n" \
		"  float Facing = length(N) > 0.0 && length(gh_VC[20].xyz) > 0.0 ? abs(dot(normalize(N), normalize(gh_VC[20].xyz))) : 0.0;\n" \
		"  float Fade = clamp((dot(P, gh_VC[23]) - gh_VC[24].z) * gh_VC[24].w, 0.0, 1.0);\n" \
		"  float H = gh_VC[22].y * (gh_VC[21].x * Facing + gh_VC[21].y) * (1.0 - Fade);\n" \
		"  v_Heat = vec4(" COLOUR ", gh_VC[22].w);\n" \
		"  v_Tex0 = vec4(gh_TEXCOORD0.xy * (1.0 / 2048.0), 0.0, 1.0);\n" \
		"}\n"
	// With c21 at 0.7 and 0.3, a heat of 1 and no fade, a surface facing the eye gets H = 1 and
	// the colour (1, 0.8, 0.3); one seen edge-on gets H = 0.3 and (0.3, 0.24, 0.09). The length
	// tests in the macro keep a zero normal or view vector out of normalize, leaving Facing at 0
	// and only the floor.
	const char* ThermalWarmVertex = GH_THERMAL_VERTEX(GH_EFFECT_RIGID, "H, H * 0.8, H * 0.3");
	const char* ThermalWarmSkinVertex = GH_THERMAL_VERTEX(GH_EFFECT_SKINNED, "H, H * 0.8, H * 0.3");
	const char* ThermalColdVertex = GH_THERMAL_VERTEX(GH_EFFECT_RIGID, "H * 0.2, H * 0.3, H");
	const char* ThermalColdSkinVertex = GH_THERMAL_VERTEX(GH_EFFECT_SKINNED, "H * 0.2, H * 0.3, H");
	// Only alpha takes the texture's share; the colour stays whole and relies on source-alpha
	// blending or the alpha test to cut it.
	const char* ThermalSurfacePixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\nin vec4 v_Heat;\n"
		"void gh_main() { gh_Color0 = vec4(v_Heat.rgb, v_Heat.a * texture(gh_S0, v_Tex0.xy).a); }\n";
	// Copies the pointer above, so it has to stay below that definition.
	const char* ThermalSpritePixel = ThermalSurfacePixel;
	// An additive blend may ignore alpha, so here the colour itself is scaled by the texture's
	// alpha.
	const char* ThermalSpriteAdditivePixel =
		"uniform sampler2D gh_S0;\nin vec4 v_Tex0;\nin vec4 v_Heat;\n"
		"void gh_main() { float A = texture(gh_S0, v_Tex0.xy).a; gh_Color0 = vec4(v_Heat.rgb * A, v_Heat.a * A); }\n";

	// A heat spot: the world place (c21-c23) around the source (c20.xyz) over its diameter (1 / c20.w),
	// centred, looks up the spot's falloff across (stage 0) and along its height (stage 1).
	#define GH_HEATSPOT_VERTEX(POSE) \
		"out vec3 v_Spot;\n" \
		"void gh_main() {\n" POSE GH_EFFECT_PLACE \
		"  vec3 W = vec3(dot(P, gh_VC[21]), dot(P, gh_VC[22]), dot(P, gh_VC[23]));\n" \
		"  v_Spot = (W - gh_VC[20].xyz) * gh_VC[20].w + 0.5;\n" \
		"}\n"
	// For a source of radius 50, c20.w is 0.01: the centre looks up 0.5 and a point 50 units along
	// an axis looks up 1.0, the texture's edge.
	const char* HeatSpotVertex = GH_HEATSPOT_VERTEX(GH_EFFECT_RIGID);
	const char* HeatSpotSkinVertex = GH_HEATSPOT_VERTEX(GH_EFFECT_SKINNED);
	// The two lookups multiply, so the spot fades to nothing wherever either one is dark. The
	// second texture is read along its middle row.
	const char* HeatSpotPixel =
		"uniform sampler2D gh_S0;\nuniform sampler2D gh_S1;\nin vec3 v_Spot;\n"
		"void gh_main() { gh_Color0 = gh_PC[0] * (texture(gh_S0, v_Spot.xy).r * texture(gh_S1, vec2(v_Spot.z, 0.5)).r); }\n";

	// Two noise layers through c20-c22 and c23-c25, mixed by c27, lighten the tint c26 from the level
	// c0.z to c0.w; c1.w is the layer's opacity.
	#define GH_RVD_VERTEX(POSE) \
		"out vec3 v_A;\nout vec3 v_B;\nout vec4 v_Tint;\nout vec2 v_Mix;\n" \
		"void gh_main() {\n" POSE GH_EFFECT_PLACE \
		"  v_A = vec3(dot(P, gh_VC[20]), dot(P, gh_VC[21]), dot(P, gh_VC[22]));\n" \
		"  v_B = vec3(dot(P, gh_VC[23]), dot(P, gh_VC[24]), dot(P, gh_VC[25]));\n" \
		"  v_Tint = gh_VC[26];\n" \
		"  v_Mix = gh_VC[27].xy;\n" \
		"}\n"
	const char* RvdVertex = GH_RVD_VERTEX(GH_EFFECT_RIGID);
	const char* RvdSkinVertex = GH_RVD_VERTEX(GH_EFFECT_SKINNED);
	// The weights v_Mix add up to 1, so N stays between 0 and 1 and the brightness between c0.z
	// and c0.w.
	const char* RvdPixel =
		"uniform sampler3D gh_S0;\nuniform sampler3D gh_S1;\nin vec3 v_A;\nin vec3 v_B;\nin vec4 v_Tint;\nin vec2 v_Mix;\n"
		"void gh_main() {\n"
		"  float N = texture(gh_S0, v_A).r * v_Mix.x + texture(gh_S1, v_B).r * v_Mix.y;\n"
		"  gh_Color0 = vec4(v_Tint.rgb * mix(gh_PC[0].z, gh_PC[0].w, N), gh_PC[1].w);\n"
		"}\n";

	// The rows by vertex format 0, 1, 2, 3, 7 and 8.
	const INT VertexRowFormats[6] = { 0, 1, 2, 3, 7, 8 };
	// The outer index is an EThermalRowTable value and the inner one a position in
	// VertexRowFormats, so both orders must stay in step. Level geometry, format 0, has the same
	// cold program in the warm and cold tables and stays blue whatever its heat. Heat spots and
	// the remote view have only a 0 for the two sprite formats, the same answer an unlisted format
	// gets.
	const INT VertexRows[4][6] = {
		{ VSA_ThermalLevel, VSA_ThermalWarmMesh, VSA_ThermalWarmSkin, VSA_ThermalWarmMesh, VSA_ThermalSprite, VSA_ThermalSprite },
		{ VSA_ThermalLevel, VSA_ThermalLevel, VSA_ThermalColdSkin, VSA_ThermalLevel, VSA_ThermalSprite, VSA_ThermalSprite },
		{ VSA_HeatSpot, VSA_HeatSpot, VSA_HeatSpotSkin, VSA_HeatSpot, 0, 0 },
		{ VSA_Rvd, VSA_RvdMesh, VSA_RvdSkin, VSA_RvdMesh, 0, 0 },
	};

	// --- Glow -------------------------------------------------------------------------------------
	void DrawGlowSource(FD3DRenderInterface* RI, UGHX_glow_material* Glow, FMaterialPassCallback* Callback)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		FD3DStateCache& Cache = Device->StateCache;
		const INT VertexFormat = Callback->PassKind;
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_Textured, VertexFormat), Device->Programs.Declaration(VertexFormat));
		d3dpass::ApplyCallbackCull(RI, Callback);
		// Uses the full value of 255; the material's own GlowBrightness counts only in
		// DrawAdditiveGlow.
		const FPlane G = appHSVToPlane(Glow->GlowHue, Glow->GlowSaturation, 255);
		UBOOL Transformed = 0;
		if (Glow->Base)
		{
			d3dpass::BindMaterialTexture(RI, 0, Glow->Base, ENGINETEX_White);
			Transformed = d3dpass::LoadTextureTransform(RI, Glow->BaseTransform, 0);
			d3dpass::BindPassPixelShader(RI, PSA_Textured, PSB_Textured);
		}
		else
			d3dpass::BindPassPixelShader(RI, PSA_FlatColour, PSB_FlatColour);
		// With a second target active, c1 carries a quarter of the glow colour next to the full
		// colour in c0.
		if (RI->IsSecondTargetActive())
		{
			const FLOAT Quarter[4] = { G.X * 0.25f, G.Y * 0.25f, G.Z * 0.25f, G.W * 0.25f };
			D->SetPixelShaderConstantF(1, Quarter, 1);
		}
		const FLOAT Colour[4] = { G.X, G.Y, G.Z, G.W };
		D->SetPixelShaderConstantF(0, Colour, 1);
		Callback->Draw(RI);
		// The texture rows are put back only if a transform was loaded, so later draws do not
		// inherit it.
		if (Transformed) d3dpass::RestoreTextureRows(RI, 0);
	}

	// Where the volume lies for the surface: the transform's two rows spread over the volume's 20.48
	// repeats (its third axis the depth), or the object's space in hundredths.
	FMatrix GlowVolumeProjection(FD3DRenderInterface* RI, UGHX_glow_material* Glow)
	{
		const FMatrix& L = RI->CurrentState.LocalToWorld;
		// A depth of zero gives K = 0, which flattens the scale along the volume's third axis
		// instead of dividing by zero.
		const FLOAT K = SafeInverse(Glow->VolumeDepth);
		if (UTexTransform* T = Glow->VolumeTransform)
		{
			// Brings the transform up to the viewport's clock before its values are read; without
			// a viewport it is evaluated at time 0.
			T->UpdateTransform(RI->Viewport ? RI->Viewport->CurrentTime : 0.0);
			const FLOAT* A = &T->Transform[0][0];
			// The transform's rows become columns here, since this matrix multiplies row vectors:
			// A[0..2] weigh x, y and z into the first volume coordinate, A[4..6] into the second.
			// A[3] and A[7] land in the last row as offsets and are not scaled by 20.48.
			const FMatrix M(A[0] * 20.48f, A[4] * 20.48f, 0.0f, 0.0f, A[1] * 20.48f, A[5] * 20.48f, 0.0f, 0.0f, A[2] * 20.48f, A[6] * 20.48f,
				K * 0.01f, 0.0f, A[3], A[7], 0.0f, 1.0f);
			return L * M;
		}
		FMatrix P = L;
		// World units become hundredths, so a point 250 units along X lies at 2.5 in the volume.
		// Scaling the fourth column has no effect on the draw, as the caller uploads only the
		// first three.
		for (INT i = 0; i < 3; ++i)
		{
			P.M[i][0] *= 0.01f;
			P.M[i][1] *= 0.01f;
			P.M[i][2] *= K * 0.01f;
			P.M[i][3] *= 0.01f;
		}
		for (INT c = 0; c < 4; ++c) P.M[3][c] *= 0.01f;
		return P;
	}

	void DrawAdditiveGlow(FD3DRenderInterface* RI, UGHX_glow_material* Glow, FMaterialPassCallback* Callback)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		FD3DStateCache& Cache = Device->StateCache;
		const INT VertexFormat = Callback->PassKind;
		// The result must reach EndAlphaProtection at the end, so an early return added in between
		// would leave the pair open.
		const UBOOL Protected = d3dpass::BeginAlphaProtection(RI, 1);
		// Plain and Pair name the same program in the A and B sets and have to change together.
		INT Plain = PSA_GlowPlain, Pair = PSB_GlowPlain;
		UBOOL Transformed = 0;
		if (Glow->Base)
		{
			d3dpass::BindMaterialTexture(RI, 0, Glow->Base, ENGINETEX_White);
			Transformed = d3dpass::LoadTextureTransform(RI, Glow->BaseTransform, 0);
			Plain = PSA_GlowTextured;
			Pair = PSB_GlowTextured;
		}
		const FMatrix& L = RI->CurrentState.LocalToWorld;
		const FVector C = RI->CameraPosition();
		const FVector Offset(C.X - L.M[3][0], C.Y - L.M[3][1], C.Z - L.M[3][2]);
		const FLOAT Distance = std::sqrt(Offset.X * Offset.X + Offset.Y * Offset.Y + Offset.Z * Offset.Z) * 0.01f;
		// Grows with the square root of the distance from camera to object origin, counted in
		// hundreds of units. At 900 units the factor is 3, so a brightness of 50 becomes 150; at
		// 100 units or nearer it stays 1.
		const FLOAT Grow = (Glow->GlowMaterialFlags & GLOWMAT_DistanceGrows) && Distance > 1.0f ? std::sqrt(Distance) : 1.0f;
		const FLOAT Level = Grow * Glow->GlowBrightness;
		// Capped before the cast, because a level such as 300 does not fit a BYTE.
		const BYTE Bright = static_cast<BYTE>(Level < 255.0f ? Level : 255.0f);
		FLOAT Rows[4][4];
		const FPlane G = appHSVToPlane(Glow->GlowHue, Glow->GlowSaturation, Bright);
		d3dpass::SetRow(Rows[0], G.X, G.Y, G.Z, G.W);
		INT RowCount = 1;
		INT Row = VSA_Textured;
		if ((Glow->GlowMaterialFlags & GLOWMAT_Volume) && !IsSprite(VertexFormat))
		{
			Row = Callback->SettingA ? VSA_GlowVolumeFlagged : VSA_GlowVolume;
			// The volume program samples stage 0 in any case, so white stands there when there is
			// no base and leaves the product unchanged.
			if (!Glow->Base) d3dpass::BindEngineTexture(RI, 0, ENGINETEX_White);
			Plain = PSA_GlowVolume;
			Pair = PSB_GlowVolume;
			d3dpass::BindMaterialTexture(RI, 1, Glow->Volume, ENGINETEX_White);
			d3dpass::BindEngineTexture(RI, 3, ENGINETEX_GlowCube);
			// Transposed because the program takes dot products with whole rows, while FMatrix
			// keeps its translation in the last row.
			const FMatrix P = GlowVolumeProjection(RI, Glow).Transpose();
			for (INT r = 0; r < 3; ++r)
				for (INT c = 0; c < 4; ++c) Rows[1 + r][c] = P.M[r][c];
			// Without the volume only the colour row is filled, and only that one may be uploaded;
			// Rows[1] to Rows[3] are uninitialised then.
			RowCount = 4;
		}
		D->SetVertexShaderConstantF(20, &Rows[0][0], RowCount);
		Cache.SetVertexShader(Device->Programs.VertexA(Row, VertexFormat), Device->Programs.Declaration(VertexFormat));
		d3dpass::BindPassPixelShader(RI, Plain, Pair);
		// A GlowLevel of 0 still adds 0.25, and the clamp holds it at 1 from 191.25 upward.
		const FLOAT Added = RI->GlowLevel / 255.0f + 0.25f;
		const FLOAT Alpha[4] = { 0.0f, 0.0f, 0.0f, Added < 0.0f ? 0.0f : Added > 1.0f ? 1.0f : Added };
		D->SetPixelShaderConstantF(0, Alpha, 1);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_ZWriteEnable, 0);
		// Keeps the additive draw from altering stencil values; the mask returns to the
		// interface's StencilWriteValue after the draw.
		Cache.CacheRenderState(CRS_StencilWriteMask, 0);
		d3dpass::ApplyCallbackCull(RI, Callback);

		Callback->Draw(RI);

		// The blend factors stay at ONE. That is harmless to the other blended draws here, since
		// each sets its own pair when it turns blending on.
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		if (Transformed) d3dpass::RestoreTextureRows(RI, 0);
		Cache.CacheRenderState(CRS_ZWriteEnable, 1);
		Cache.CacheRenderState(CRS_StencilWriteMask, static_cast<DWORD>(RI->StencilWriteValue));
		d3dpass::EndAlphaProtection(RI, Protected);
	}

	// --- Thermal view -----------------------------------------------------------------------------
	void DrawHeatSpots(FD3DRenderInterface* RI, const FPrimitiveLightInfo& Lights, FMaterialPassCallback* Callback)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		FD3DStateCache& Cache = Device->StateCache;
		const INT VertexFormat = Callback->PassKind;
		for (INT Sampler = 0; Sampler < 2; ++Sampler)
		{
			// Outside the spot the lookup leaves 0 to 1; clamping repeats the edge texel there,
			// where wrapping would tile the spot across the surface. The loop at the end returns
			// both samplers to wrap.
			Cache.CacheSamplerState(Sampler, CSS_AddressU, D3DTADDRESS_CLAMP);
			Cache.CacheSamplerState(Sampler, CSS_AddressV, D3DTADDRESS_CLAMP);
		}
		const FMatrix World = RI->CurrentState.LocalToWorld.Transpose();
		for (const FHeatSource& Source : Lights.HeatSources)
		{
			// A source without an actor has no location and is skipped before any state changes.
			if (!Source.Actor) continue;
			const FVector& At = Source.Actor->Location;
			FLOAT Rows[5][4];
			// The shader scales by one over the diameter, hence twice the radius; a radius of zero
			// gives a scale of zero.
			d3dpass::SetRow(Rows[0], At.X, At.Y, At.Z, SafeInverse(2.0f * Source.Radius));
			for (INT r = 0; r < 4; ++r)
				for (INT c = 0; c < 4; ++c) Rows[1 + r][c] = World.M[r][c];
			D->SetVertexShaderConstantF(20, &Rows[0][0], 5);
			const INT Row = appD3DThermalVertexRow(THERMALROWS_HeatSpots, VertexFormat);
			Cache.SetVertexShader(Device->Programs.VertexA(Row, VertexFormat), Device->Programs.Declaration(VertexFormat));
			Cache.BindPixelShader(Device->Programs.PixelA(PSA_HeatSpot));
			// The pixel program multiplies the falloff by this constant, so a spot writes the
			// intensity to green and zero to the other channels.
			const FLOAT Heat[4] = { 0.0f, Source.Intensity, 0.0f, 0.0f };
			D->SetPixelShaderConstantF(0, Heat, 1);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			// Each source is a separate draw of the same geometry, and additive blending sums the
			// overlapping spots.
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
			Cache.CacheRenderState(CRS_ZWriteEnable, 0);
			// Only pixels whose depth equals the one already stored are lit, so spots land on the
			// visible surface and not on what it hides.
			Cache.CacheRenderState(CRS_ZFunc, D3DCMP_EQUAL);
			d3dpass::BindEngineTexture(RI, 0, ENGINETEX_HeatSpot);
			d3dpass::BindEngineTexture(RI, 1, ENGINETEX_HeatSpot);
			Callback->Draw(RI);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
			Cache.CacheRenderState(CRS_ZWriteEnable, 1);
			Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
		}
		for (INT Sampler = 0; Sampler < 2; ++Sampler)
		{
			Cache.CacheSamplerState(Sampler, CSS_AddressU, D3DTADDRESS_WRAP);
			Cache.CacheSamplerState(Sampler, CSS_AddressV, D3DTADDRESS_WRAP);
		}
	}

	void DrawThermalSurface(FD3DRenderInterface* RI, UGHX_thermalvision_material* Thermal, FMaterialPassCallback* Callback)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		FD3DStateCache& Cache = Device->StateCache;
		const FD3DRenderState& S = RI->CurrentState;
		const INT VertexFormat = Callback->PassKind;
		UGHX_basic_material* Basic = Cast<UGHX_basic_material>(Thermal->WrappedMaterial);
		// The wrapped material decides this; a wrapped material of another class, or none, counts
		// as not alpha tested.
		const UBOOL AlphaTested = Basic && Basic->AlphaRef != 0;
		if (AlphaTested)
		{
			// A depth pass with the wrapped material's alpha reference runs first. The colour draw
			// then tests for equal depth, so it shows only where that pass left this surface's
			// depth, without repeating the test.
			FDepthPassBlock Block;
			FD3DTexture* Diffuse = Basic->Base ? d3dpass::MaterialBitmapTexture(RI, Basic->Base, ENGINETEX_White) : nullptr;
			Block.AlphaTexture = Diffuse ? Diffuse->GetBaseTexture() : nullptr;
			Block.AlphaRef = Basic->AlphaRef;
			d3dpass::DrawDepthPass(RI, Callback, Block);
			Cache.CacheRenderState(CRS_ZFunc, D3DCMP_EQUAL);
		}
		const UBOOL Blended = RI->PassMode == PASSMODE_ThermalBlended;
		// An alpha-tested surface has its depth from the pass above, and a blended one must not
		// hide what is drawn behind it later.
		if (Blended || AlphaTested) Cache.CacheRenderState(CRS_ZWriteEnable, 0);
		// The sign picks the palette and zero counts as cold. The strength uses the absolute
		// value, so -4 is as bright as 4 but blue.
		const INT Row = appD3DThermalVertexRow(Thermal->ThermalValue > 0.0f ? THERMALROWS_Warm : THERMALROWS_Cold, VertexFormat);
		Cache.SetVertexShader(Device->Programs.VertexA(Row, VertexFormat), Device->Programs.Declaration(VertexFormat));
		const UBOOL Masked = Thermal->WrappedMaterial && Thermal->ColorSource;
		INT Pixel = PSA_ThermalSurface;
		if (Masked)
		{
			d3dpass::BindMaterialTexture(RI, 0, Thermal->ColorSource, ENGINETEX_White);
			Cache.CacheRenderState(CRS_AlphaTestEnable, 1);
			// With a reference of 0, NOTEQUAL drops fully transparent pixels and keeps everything
			// else.
			Cache.CacheRenderState(CRS_AlphaFunc, D3DCMP_NOTEQUAL);
			Cache.CacheRenderState(CRS_AlphaRef, 0);
			if (IsSprite(VertexFormat)) Pixel = (Thermal->ThermalFlags & THERMAL_Additive) ? PSA_ThermalSpriteAdditive : PSA_ThermalSprite;
		}
		else
			d3dpass::BindEngineTexture(RI, 0, ENGINETEX_White);
		Cache.BindPixelShader(Device->Programs.PixelA(Pixel));
		if (Blended)
		{
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_SRCALPHA);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_INVSRCALPHA);
		}

		FLOAT Rows[8][4];
		// The third column of WorldToCamera is the depth axis in world space. Taking it into
		// object space lets the program compare it with untransformed normals.
		const FVector View = S.WorldToLocal.TransformNormal(FVector(S.WorldToCamera.M[0][2], S.WorldToCamera.M[1][2], S.WorldToCamera.M[2][2]));
		d3dpass::SetRow(Rows[0], View.X, View.Y, View.Z, 1.0f);
		d3dpass::SetRow(Rows[1], 0.7f, 0.3f, 1.0f, 1.0f);
		// A ThermalValue of 4 gives a heat of 1. The alpha in w matters to blending only in the
		// blended mode; otherwise it is fixed at 1, so the mask alone decides the alpha test.
		d3dpass::SetRow(Rows[2], 0.0f, std::fabs(Thermal->ThermalValue) * 0.25f, 0.0f, Blended ? Thermal->ThermalValue2 : 1.0f);
		d3dpass::CameraDepthRow(S, 1.0f, 0.0f, Rows[3]);
		const FLOAT FadeEnd = static_cast<FLOAT>(Thermal->ThermalPair[0]);
		const FLOAT FadeStart = static_cast<FLOAT>(Thermal->ThermalPair[1]);
		// With the fade ending at 3000 and starting at 1000, w is 1/2000, so a depth of 2000 loses
		// half its heat. If both are equal the inverse is 0 and nothing fades.
		d3dpass::SetRow(Rows[4], 0.02f, SafeInverse(FadeEnd), FadeStart, SafeInverse(FadeEnd - FadeStart));
		const FMatrix Local = S.WorldToLocal.Transpose();
		for (INT r = 0; r < 3; ++r)
			for (INT c = 0; c < 4; ++c) Rows[5 + r][c] = Local.M[r][c];
		D->SetVertexShaderConstantF(20, &Rows[0][0], 8);

		Callback->Draw(RI);

		if (Blended) Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		if (Masked)
		{
			Cache.CacheRenderState(CRS_AlphaTestEnable, 0);
			Cache.CacheRenderState(CRS_AlphaFunc, D3DCMP_ALWAYS);
		}
		// Mirrors the conditions used before the draw; a switch changed under a new condition
		// above needs the same condition here.
		if (Blended || AlphaTested) Cache.CacheRenderState(CRS_ZWriteEnable, 1);
		if (AlphaTested) Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
	}

	// --- Remote view ------------------------------------------------------------------------------
	// One noise layer's rows: the object into the layer's turned, scaled and scrolled space.
	void RvdLayerRows(const FMatrix& LocalToWorld, FLOAT Scale, const FLOAT* Speed, DOUBLE Time, const FRotator& Turn, FLOAT Out[][4])
	{
		// A scale of zero collapses the layer to one scrolling noise sample for the whole surface
		// instead of dividing by zero.
		const FLOAT S = SafeInverse(Scale) * 0.01f;
		const FLOAT T = static_cast<FLOAT>(Time);
		// Scrolling comes after scaling, so Speed counts noise repeats per unit of time whatever
		// the layer's scale. The third axis is scaled four times as much, which packs the noise
		// tighter along it.
		const FMatrix Layer = FMatrix::MakeScale(S, S, 4.0f * S) * FMatrix::MakeTranslation(T * Speed[0], T * Speed[1], T * Speed[2]);
		// Read left to right: object to world, then the turn, then scale and scroll. Transposing
		// puts each coordinate's four factors in one row for the shader's dot products.
		const FMatrix M = (LocalToWorld * FMatrix::MakeRotation(Turn) * Layer).Transpose();
		for (INT r = 0; r < 3; ++r)
			for (INT c = 0; c < 4; ++c) Out[r][c] = M.M[r][c];
	}
}

// Returns 0 for a format not in the list as well as for the table's empty entries, so callers
// cannot tell the two apart.
INT appD3DThermalVertexRow(EThermalRowTable Table, INT VertexFormat)
{
	for (INT i = 0; i < 6; ++i)
		if (VertexRowFormats[i] == VertexFormat) return VertexRows[Table][i];
	return 0;
}

// Returns null for any set or index this code has no text for. The pointers refer to static
// strings, so the caller must not free them.
const char* appD3DEffectMaterialProgramSource(ED3DProgramSet Set, INT Index)
{
	if (Set == PROGRAMS_VertexA)
		switch (Index)
		{
		case VSA_GlowVolume:
		case VSA_GlowVolumeFlagged: return GlowVolumeVertex;
		// The level row shares the cold mesh text, which is why level geometry is blue in both
		// thermal tables.
		case VSA_ThermalLevel: return ThermalColdVertex;
		case VSA_ThermalWarmMesh:
		case VSA_ThermalSprite: return ThermalWarmVertex;
		case VSA_ThermalWarmSkin: return ThermalWarmSkinVertex;
		case VSA_ThermalColdSkin: return ThermalColdSkinVertex;
		case VSA_HeatSpot: return HeatSpotVertex;
		case VSA_HeatSpotSkin: return HeatSpotSkinVertex;
		case VSA_Rvd:
		case VSA_RvdMesh: return RvdVertex;
		case VSA_RvdSkin: return RvdSkinVertex;
		default: return nullptr;
		}
	if (Set == PROGRAMS_PixelA)
		switch (Index)
		{
		case PSA_GlowTextured: return GlowTexturedPixel;
		case PSA_GlowPlain: return GlowPlainPixel;
		case PSA_GlowVolume: return GlowVolumePixel;
		case PSA_HeatSpot: return HeatSpotPixel;
		case PSA_ThermalSpriteAdditive: return ThermalSpriteAdditivePixel;
		case PSA_ThermalSprite: return ThermalSpritePixel;
		case PSA_ThermalSurface: return ThermalSurfacePixel;
		case PSA_Rvd: return RvdPixel;
		default: return nullptr;
		}
	// Glow and remote view programs exist in both pixel sets with the same text. The thermal and
	// heat spot ones have no B entry, which matches their draws binding from PixelA directly.
	if (Set == PROGRAMS_PixelB)
		switch (Index)
		{
		case PSB_GlowTextured: return GlowTexturedPixel;
		case PSB_GlowPlain: return GlowPlainPixel;
		case PSB_GlowVolume: return GlowVolumePixel;
		case PSB_Rvd: return RvdPixel;
		default: return nullptr;
		}
	return nullptr;
}

// The additive test comes first, so in DrawPass 2 even an opaque glow is drawn additively. A
// material that fits neither branch draws nothing.
void FD3DRenderInterface::RenderGlowMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	UGHX_glow_material* Glow = Cast<UGHX_glow_material>(Material);
	if (!Glow || !Callback || !Device->Direct3DDevice) return;
	if ((PassMode == PASSMODE_Glow && !MirrorFlag) || DrawPass == 2)
		DrawAdditiveGlow(this, Glow, Callback);
	else if ((Glow->GlowMaterialFlags & GLOWMAT_Opaque) && DrawPass == 1)
		DrawGlowSource(this, Glow, Callback);
}

void FD3DRenderInterface::RenderThermalVisionMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	UGHX_thermalvision_material* Thermal = Cast<UGHX_thermalvision_material>(Material);
	if (!Thermal || !Callback || !Device->Direct3DDevice) return;
	d3dpass::ApplyCallbackCull(this, Callback);
	// The heat spot pass ends here even with no sources to draw, so the thermal surface is never
	// drawn in that mode.
	if (PassMode == PASSMODE_HeatSpots)
	{
		const FPrimitiveLightInfo* Lights = static_cast<const FPrimitiveLightInfo*>(Callback->PassData);
		if (Lights && !Lights->HeatSources.empty()) DrawHeatSpots(this, *Lights, Callback);
		return;
	}
	DrawThermalSurface(this, Thermal, Callback);
}

void FD3DRenderInterface::RenderRvdMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	UGHX_rvd_material* Rvd = Cast<UGHX_rvd_material>(Material);
	IDirect3DDevice9* D = Device->Direct3DDevice;
	if (!Rvd || !Callback || !D) return;
	FD3DStateCache& Cache = Device->StateCache;
	d3dpass::ApplyCallbackCull(this, Callback);
	// The underlying material lays its secondary pass first, and the equal depth test then
	// confines the noise to the pixels it covers. Programs and textures are bound after this call,
	// so what it leaves bound does not reach the draw.
	if (UMaterial* Underlying = Rvd->SourceMaterial; Underlying && Underlying->QueryTargetFlag(this))
	{
		Underlying->SetSecondaryPass(this, Callback);
		Cache.CacheRenderState(CRS_ZFunc, D3DCMP_EQUAL);
	}
	const INT VertexFormat = Callback->PassKind;
	const INT Row = appD3DThermalVertexRow(THERMALROWS_Rvd, VertexFormat);
	Cache.SetVertexShader(Device->Programs.VertexA(Row, VertexFormat), Device->Programs.Declaration(VertexFormat));
	d3dpass::BindPassPixelShader(this, PSA_Rvd, PSB_Rvd);
	d3dpass::BindEngineTexture(this, 0, ENGINETEX_Noise);
	d3dpass::BindEngineTexture(this, 1, ENGINETEX_Noise);

	const DOUBLE Time = Viewport ? Viewport->CurrentTime : 0.0;
	FLOAT Rows[8][4];
	// RvdValues holds the first layer's speeds at 0-2 and its scale at 6, and the second's at 3-5
	// and 7. The layers turn by different angles, so their patterns do not line up; swapping the
	// output offsets would swap their weights in the mix.
	RvdLayerRows(CurrentState.LocalToWorld, Rvd->RvdValues[6], &Rvd->RvdValues[0], Time, FRotator(124, 8276, 34123), Rows);
	RvdLayerRows(CurrentState.LocalToWorld, Rvd->RvdValues[7], &Rvd->RvdValues[3], Time, FRotator(572, 90210, 12234), Rows + 3);
	d3dpass::SetRow(Rows[6], Rvd->RvdScales[0], Rvd->RvdScales[1], Rvd->RvdScales[2], Rvd->RvdScales[3]);
	// A mode of 51 weighs the first layer 0.2 and the second 0.8.
	const FLOAT Mix = Rvd->RvdMode / 255.0f;
	d3dpass::SetRow(Rows[7], Mix, 1.0f - Mix, 0.0f, 0.0f);
	D->SetVertexShaderConstantF(20, &Rows[0][0], 8);
	FLOAT Level;
	// RvdFlags holds the bits of a float here, so they are copied unchanged; a numeric cast would
	// give a different opacity.
	std::memcpy(&Level, &Rvd->RvdFlags, sizeof(Level));
	// Byte 3 is the brightness where the noise is 0 and byte 2 where it is 1. The opacity reaches
	// the blend only in DrawPass 2, as blending is not turned on here otherwise.
	const FLOAT Pixel[2][4] = { { 0.0f, 0.0f, Rvd->RvdBytes[3] / 255.0f, Rvd->RvdBytes[2] / 255.0f }, { 0.0f, 0.0f, 0.0f, Level } };
	D->SetPixelShaderConstantF(0, &Pixel[0][0], 2);
	const UBOOL Translucent = DrawPass == 2;
	if (Translucent)
	{
		Cache.CacheRenderState(CRS_ZWriteEnable, 0);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_SRCALPHA);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_INVSRCALPHA);
	}

	Callback->Draw(this);

	// Restored without a condition, which covers both the case where the underlying material set
	// the equal test and the case where it did not.
	Cache.CacheRenderState(CRS_ZFunc, D3DCMP_LESSEQUAL);
	if (Translucent)
	{
		Cache.CacheRenderState(CRS_ZWriteEnable, 1);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	}
}
