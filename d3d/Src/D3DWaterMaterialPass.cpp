// The water pass: the ocean's visible patches, each its LOD's grid through its
// strip, turned and placed by c20-c21 and lifted by four waves in the vertex
// program; a depth variant writes the water's depth instead of its colour.
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DWeatherPasses.h"

#include "engine/Client/UnViewport.h"
#include "engine/Level/OceanInfo.h"
#include "engine/Render/Materials/ReflectiveShaderMaterials.h"
#include "engine/Scene/OceanPatches.h"
#include "core/Math/Color.h"

#include <cmath>

using namespace d3d9;

namespace
{
	enum { ENGINETEX_Fallback = 1 };
	constexpr FLOAT DegreesToRadians = 0.017453292f;
	// A divisor of 0 gives 0: the register then holds no value rather than an infinity.
	FLOAT SafeInverse(FLOAT V) { return V != 0.0f ? 1.0f / V : 0.0f; }
}

// Fills nine registers, one column per wave, that the vertex program reads as c24-c32: the time
// term, the direction over the wavelength on x and y, three height coefficients and three slope
// coefficients. The program takes the fraction F of each wave's phase and puts it into both
// polynomials.
void appD3DWaterWaveConstants(const AEOceanWaterInfo& Ocean, FLOAT LevelTime, FWaterWaveConstants& Out)
{
	// Each wave gets its share of WaveHeight: amplitudes 1, 1, 2 and 0 with a height of 40 become
	// 10, 10, 20 and 0.
	FLOAT Total = 0.0f;
	for (const FOceanWave& W : Ocean.Waves) Total += W.Amplitude;
	const FLOAT T = Ocean.WaveTimeScale * LevelTime;
	// The first three sum to almost 0, so the height is 0 at F = 0 and again at F = 1 and the
	// surface does not jump where the fraction wraps; in between it stays within about -1 and 1.
	// The last three are the derivative of that height scaled by about 0.385, and give 4 at both
	// ends.
	static const FLOAT Factors[6] = { 10.392304f, -31.176914f, 20.784609f, 4.0f, -24.0f, 24.0f };
	for (INT i = 0; i < 4; ++i)
	{
		const FOceanWave& W = Ocean.Waves[i];
		// Amplitudes that sum to nearly nothing leave the water flat.
		const FLOAT A = Total > 0.001f ? Ocean.WaveHeight * W.Amplitude / Total : 0.0f;
		// Phases count whole waves: a Wavelength of 200 gives 0.005 a unit, one wave over 200
		// units. A Wavelength of 0 leaves the phase to time alone.
		const FLOAT K = SafeInverse(W.Wavelength);
		const FLOAT Theta = (W.Direction + Ocean.WaveDirection) * DegreesToRadians;
		Out.Rows[0][i] = T * W.Speed;
		Out.Rows[1][i] = std::cos(Theta) * K;
		Out.Rows[2][i] = std::sin(Theta) * K;
		for (INT f = 0; f < 6; ++f) Out.Rows[3 + f][i] = A * Factors[f];
	}
}

void appD3DWaterPatchPlacement(INT X, INT Y, INT PatchesX, INT PatchesY, INT Lod, INT Rotation, FLOAT C20[4], FLOAT C21[4])
{
	static const FLOAT Turns[4][2] = { { 1.0f, 0.0f }, { 0.0f, 1.0f }, { -1.0f, 0.0f }, { 0.0f, -1.0f } };
	// Lod 0, 1 and 2 give 30, 60 and 120, so each level doubles the scale of its grid.
	const FLOAT S = static_cast<FLOAT>((60 << Lod) / 2);
	// The mask keeps the index inside the table: a Rotation of 5 turns like 1.
	const FLOAT C = Turns[Rotation & 3][0], Sn = Turns[Rotation & 3][1];
	// With four patches across, X = 0 lies at -1.5 patch sizes and X = 3 at 1.5, symmetric about
	// the grid origin.
	d3dpass::SetRow(C20, S * C, -S * Sn, (static_cast<FLOAT>(X - PatchesX / 2) + 0.5f) * static_cast<FLOAT>(OCEAN_PatchSize), 0.0f);
	d3dpass::SetRow(C21, S * Sn, S * C, (static_cast<FLOAT>(Y - PatchesY / 2) + 0.5f) * static_cast<FLOAT>(OCEAN_PatchSize), 0.0f);
}

void FD3DRenderInterface::RenderWaterMaterial(UMaterial* Material, FMaterialPassCallback* Callback)
{
	IDirect3DDevice9* D = Device->Direct3DDevice;
	UGHX_water_material* Water = Cast<UGHX_water_material>(Material);
	UOceanPatchSet* Set = Water ? Cast<UOceanPatchSet>(Water->OceanPatchSet) : nullptr;
	AEOceanWaterInfo* Ocean = Water ? Cast<AEOceanWaterInfo>(Water->OceanActor) : nullptr;
	// Without patches (or the template they were built for) there is nothing to draw.
	if (!D || !Callback || Callback->PassKind != FOceanPatchDrawCallback::PASS_KIND || !Set || !Set->Template || !Ocean) return;
	FOceanPatchDrawCallback* Patches = static_cast<FOceanPatchDrawCallback*>(Callback);
	FD3DStateCache& Cache = Device->StateCache;
	const FD3DRenderState& S = CurrentState;
	const UBOOL DepthVariant = CallerFlagA != 0;
	const UBOOL Translucent = (Ocean->WaterFlags & 1) != 0;
	const UBOOL Wireframe = (Water->PassFlags & WATER_ShadowMode) != 0;
	// Rows[i] goes to c20 + i. The first two stay zero here, as each patch writes its own before
	// it is drawn.
	FLOAT Rows[18][4] = {};

	if (DepthVariant)
	{
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_WaterDepth, VTYPE_OceanPatch), Device->Programs.Declaration(VTYPE_OceanPatch));
		Cache.BindPixelShader(Device->Programs.PixelA(PSA_WaterDepth));
		Cache.BindTexture(0, nullptr);
		const FLOAT Inv = SafeInverse(Water->DepthScale);
		// Camera depth divided by DepthScale goes to c33: a depth of 250 with a scale of 1000
		// comes out as 0.25. The colour variant keeps the shallow colour in the same register.
		for (INT r = 0; r < 4; ++r) Rows[13][r] = S.WorldToCamera.M[r][2] * Inv;
	}
	else
	{
		Cache.SetVertexShader(Device->Programs.VertexA(VSA_Water, VTYPE_OceanPatch), Device->Programs.Declaration(VTYPE_OceanPatch));
		d3dpass::BindPassPixelShader(this, PSA_Water, PSB_Water);
		d3dpass::BindMaterialTexture(this, 0, Water->Refraction, ENGINETEX_Fallback);
		d3dpass::BindMaterialTexture(this, 3, Water->Environment, ENGINETEX_Fallback);
		const FColor Fog = Translucent ? Ocean->WaterFogColor : S.FogColor;
		FLOAT Pixel[2][4] = {};
		if (Wireframe)
			d3dpass::SetRow(Pixel[0], 1.0f, 1.0f, 1.0f, 0.0f);
		else
		{
			const FPlane Deep = appHSVToPlane(Water->DeepHue, Water->DeepSaturation, Water->DeepBrightness);
			d3dpass::SetRow(Pixel[0], Deep.X, Deep.Y, Deep.Z, 0.0f);
		}
		d3dpass::SetRow(Pixel[1], Fog.R / 255.0f, Fog.G / 255.0f, Fog.B / 255.0f, 0.0f);
		D->SetPixelShaderConstantF(0, &Pixel[0][0], 2);

		FLOAT FogD = 0.0f, FogE = 1.0f;
		if (Translucent)
		{
			const FLOAT Span = Ocean->WaterFogEnd - Ocean->WaterFogStart;
			if (Span > 0.0f)
			{
				// Fog rises from 0 at the start to 1 at the end: with 1000 and 5000, a depth of
				// 2000 gives 2000 * 0.00025 - 0.25 = 0.25.
				FogD = 1.0f / Span;
				FogE = -Ocean->WaterFogStart * FogD;
			}
		}
		else
			d3dpass::FogRamp(S, FogD, FogE);
		for (INT r = 0; r < 4; ++r) Rows[17][r] = FogD * S.WorldToCamera.M[r][2];
		Rows[17][3] += FogE;
		const FLOAT FogShare = Translucent ? 1.0f : d3dpass::FogAlpha(S);
		const FPlane Shallow = appHSVToPlane(Water->ShallowHue, Water->ShallowSaturation, Water->ShallowBrightness);
		const FPlane High = appHSVToPlane(Water->HighlightHue, Water->HighlightSaturation, Water->HighlightBrightness);
		const FLOAT Mix = Water->ColorMix / 255.0f;
		d3dpass::SetRow(Rows[13], Shallow.X, Shallow.Y, Shallow.Z, 1.0f);
		d3dpass::SetRow(Rows[14], High.X, High.Y, High.Z, 1.0f);
		d3dpass::SetRow(Rows[15], 1.0f - Mix, Mix, FogShare, 0.0f);
		d3dpass::SetRow(Rows[16], -SafeInverse(Water->WaveParamX), 1.0f, SafeInverse(Water->WaveParamZ), Water->WaveParamW);
	}
	d3dpass::SetRow(Rows[2], S.LocalToWorld.M[3][0], S.LocalToWorld.M[3][1], 0.0f, 0.0f);
	d3dpass::SetRow(Rows[3], Water->OceanBoundsMin[0], Water->OceanBoundsMin[1], Water->OceanBoundsMax[0], Water->OceanBoundsMax[1]);
	FWaterWaveConstants Waves;
	appD3DWaterWaveConstants(*Ocean, Viewport ? static_cast<FLOAT>(Viewport->CurrentTime) : 0.0f, Waves);
	for (INT r = 0; r < 9; ++r)
		for (INT c = 0; c < 4; ++c) Rows[4 + r][c] = Waves.Rows[r][c];
	// Covers c20-c37, so whatever SetBoneMatrices, SetSurfaceBasis or TT_Screen left in that range
	// is overwritten. It must precede the loop, which replaces c20-c21 alone.
	D->SetVertexShaderConstantF(20, &Rows[0][0], 18);

	const UBOOL SceneTexture = CanUseSceneTexture();
	UBOOL Protected = 0;
	if (SceneTexture && !Translucent)
	{
		// Opaque water writes alpha 0, so it never glows.
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 1);
		Cache.CacheRenderState(CRS_SrcBlendAlpha, D3DBLEND_ZERO);
		Cache.CacheRenderState(CRS_DestBlendAlpha, D3DBLEND_ZERO);
	}
	else if (SceneTexture)
		Protected = d3dpass::BeginAlphaProtection(this);
	if (Wireframe) Cache.CacheRenderState(CRS_FillMode, D3DFILL_WIREFRAME);
	Cache.CacheRenderState(CRS_CullMode, D3DCULL_CW);
	if (Translucent)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		// Alpha counts backwards in this blend: 0 shows the water alone and 1 the frame behind it.
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_INVSRCALPHA);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_SRCALPHA);
	}

	for (INT Y = 0; Y < Set->PatchesY; ++Y)
		for (INT X = 0; X < Set->PatchesX; ++X)
		{
			const FOceanPatchSlot& Slot = Set->Slot(X, Y);
			FOceanPatchStrip* Strip = Slot.Strip;
			// The range test has to come before Lod is used as an index into PatchStreams.
			if (!Strip || Strip->Lod < 0 || Strip->Lod >= OCEAN_Lods) continue;
			FDeviceVertexStream* Stream = &Set->Template->PatchStreams[Strip->Lod];
			SetVertexStreams(&Stream, 1, &Strip->Indices, 0);
			FLOAT Place[2][4];
			appD3DWaterPatchPlacement(X, Y, Set->PatchesX, Set->PatchesY, Strip->Lod, Slot.Rotation, Place[0], Place[1]);
			D->SetVertexShaderConstantF(20, &Place[0][0], 2);
			// A grid has one more vertex than quads along each side: 16 quads would mean 17 * 17 =
			// 289 vertices.
			const INT N = appOceanQuads(Strip->Lod) + 1;
			Patches->SetCounts(Strip->PrimitiveCount, N * N);
			Patches->Draw(this);
		}

	if (Translucent) Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
	if (Wireframe) Cache.CacheRenderState(CRS_FillMode, D3DFILL_SOLID);
	// The branches must match those taken before the loop, as EndAlphaProtection needs the value
	// that BeginAlphaProtection returned.
	if (SceneTexture && !Translucent)
	{
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		Cache.CacheRenderState(CRS_SeparateAlphaBlendEnable, 0);
	}
	else if (SceneTexture)
		d3dpass::EndAlphaProtection(this, Protected);
}
