// The highlights of a primitive's specular point and projected lights below
// shader level 2. Characters take the first four point lights of the list in
// one draw (whether or not the diffuse passes drew them already); other formats
// take each light that gives a highlight in a draw of its own. Each point
// light's falloff is -(2m - m^2/2) with m = 100 / its specular radius; a light
// without a positive specular radius gives none (the term would divide by it).
// A projected light's highlight is seen through its picture instead.
#include "d3d/D3DHighlightPasses.h"

#include "d3d/D3DEnvironmentPass.h"
#include "d3d/D3DPassRules.h"
#include "d3d/D3DPrograms.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Scene/SceneLight.h"

using namespace d3d9;
using d3dpass::SetRow;

namespace
{
	// Stage 0 has two uses: the rain normal in the point light pass and the light's picture in the
	// projected pass. VREG_BatchCount is a number of registers, c20 to c32, and not a register
	// itself.
	enum
	{
		FORMAT_Character = 2,
		LIT_STAGE_Rain = 0,
		LIT_STAGE_Picture = 0,
		LIT_STAGE_Normal = 1,
		LIT_STAGE_CubeA = 2,
		LIT_STAGE_CubeB = 3,
		VREG_Lights = 20,
		VREG_BatchCount = 13,
		PREG_Falloff = 0,
		PREG_Exponent = 1,
	};

	// The per-light rows by vertex format 0-3 (formats above take row 0) and their pixel programs.
	const INT PointSpecularRows[4] = { 5, VSA_PointSpecular, VSA_PointSpecularCharacter, VSA_PointSpecular };
	// The 0 for characters is not read, because PixelOf gives that format the batched program
	// before it looks here.
	const INT PointSpecularPixels[4] = { 13, PSA_PointSpecular, 0, PSA_PointSpecular };
	const INT ProjectedSpecularRows[4] = { 6, VSA_ProjectedSpecular, VSA_ProjectedSpecularCharacter, VSA_ProjectedSpecular };
	const INT ProjectedSpecularPixels[4] = { 14, PSA_ProjectedSpecular, PSA_ProjectedSpecularCharacter, PSA_ProjectedSpecular };


	// -(2m - m^2/2) with m = 100 / Radius; false for a radius that is not positive.
	UBOOL SpecularFalloff(FLOAT Radius, FLOAT& Out)
	{
		Out = 0.0f;
		// Written as a negated comparison so that a NaN radius is refused along with zero and
		// negative ones.
		if (!(Radius > 0.0f)) return 0;
		const FLOAT M = 100.0f / Radius;
		// A radius of 100 gives m = 1 and -1.5; 50 gives m = 2 and -2, the lowest value. At 25 the
		// term is back at zero, and below that it is positive.
		Out = -(M * (2.0f - M / 2.0f));
		return 1;
	}

	IDirect3DVertexShader9* RowOf(const FD3DRenderInterface* RI, INT Format)
	{
		// A format outside 0 to 3 falls back to row 0. Whether it can be drawn then depends on a
		// program being there, which CanDrawSpecularLightsPass tests.
		return RI->Device->Programs.VertexA(Format >= 0 && Format <= 3 ? PointSpecularRows[Format] : 0, Format);
	}
	IDirect3DPixelShader9* PixelOf(const FD3DRenderInterface* RI, INT Format)
	{
		return RI->Device->Programs.PixelA(Format == FORMAT_Character ? PSA_PointSpecularBatched : Format >= 0 && Format <= 3 ? PointSpecularPixels[Format] : 0);
	}

	// The rain's rows: its streaks' size along the object's first two world rows, its way in the object and its amount.
	void RainRows(const FD3DRenderInterface* RI, const FSpecularPassBlock& Block, FLOAT (*Rows)[4], FLOAT Amount)
	{
		// Fills three rows from the pointer given. Both callers place them so that they land in
		// c28 to c30.
		const FMatrix& ToLocal = RI->CurrentState.WorldToLocal;
		const FLOAT T = Block.RainScale * 0.01f;
		SetRow(Rows[0], T * ToLocal.M[0][0], T * ToLocal.M[0][1], T * ToLocal.M[0][2], 0.0f);
		SetRow(Rows[1], T * ToLocal.M[1][0], T * ToLocal.M[1][1], T * ToLocal.M[1][2], 0.0f);
		// The direction is turned without translation, unlike the light positions, which go
		// through TransformFVector as points.
		const FVector Way = ToLocal.TransformNormal(RI->RainDirection);
		SetRow(Rows[2], Way.X, Way.Y, Way.Z, Amount);
	}
}

namespace d3dpass
{
	UBOOL CanDrawSpecularLightsPass(const FD3DRenderInterface* RI, const FMaterialPassCallback* Callback)
	{
		if (!Callback || !RI->Device->Direct3DDevice) return 0;
		// PassKind is the vertex format, and it selects the declaration as well as both programs.
		const INT Format = Callback->PassKind;
		return RowOf(RI, Format) && PixelOf(RI, Format);
	}

	INT DrawSpecularLightsPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FSpecularPassBlock& Block)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		const FPrimitiveLightInfo* Info = Callback ? static_cast<const FPrimitiveLightInfo*>(Callback->PassData) : nullptr;
		// Returning 0 tells the caller that nothing was drawn and no state was changed. After this
		// test both programs are known to exist, so the binds below need no check.
		if (!D || !Info || Info->SecondPointLights.empty() || !CanDrawSpecularLightsPass(RI, Callback)) return 0;
		FD3DStateCache& Cache = Device->StateCache;
		const INT Format = Callback->PassKind;
		const FMatrix& ToLocal = RI->CurrentState.WorldToLocal;
		const FRainRamp Ramp = RainRamp(Block.RainRampStart, Block.RainRampEnd, Block.RainByte);
		const FLOAT Exponent[4] = { 0.0f, 0.0f, Block.ExponentLevelByte / 255.0f, Block.ExponentMapFactorByte / 255.0f };

		// Characters get one draw for up to four lights, and it takes place even when every slot
		// is black.
		if (Format == FORMAT_Character)
		{
			Cache.SetVertexShader(RowOf(RI, Format), Device->Programs.Declaration(Format));
			Cache.BindPixelShader(PixelOf(RI, Format));
			Cache.BindTexture(LIT_STAGE_Rain, Block.RainNormalTexture);
			Cache.BindTexture(LIT_STAGE_Normal, Block.NormalTexture);
			Cache.BindTexture(LIT_STAGE_CubeA, Block.CubeTexture);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			// Only the destination factor is set here; the source factor is whatever the caller
			// left.
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
			// c20-c23 the places, c24-c27 the colours and falloffs, c28-c30 the rain, c32 its ramp.
			FLOAT Rows[VREG_BatchCount][4] = {};
			// A rain byte of 128 is an amount of 1 and 255 is just under 2. The character draw
			// carries the amount in the third rain row.
			RainRows(RI, Block, &Rows[8], Block.RainByte / 128.0f);
			SetRow(Rows[12], Ramp.On, 0.0f, Ramp.G, Ramp.R0);
			D->SetPixelShaderConstantF(PREG_Exponent, Exponent, 1);
			INT Taken = 0;
			for (const FSceneLight* L : Info->SecondPointLights)
			{
				// Slots count lights that are present, lit or not: a null entry is skipped, but a
				// light without a radius uses up one of the four. HasSpecularTerm is not asked
				// here, unlike in the separate draws.
				if (Taken == 4) break;
				if (!L) continue;
				FLOAT Falloff = 0.0f;
				// A light without a radius stays black in its slot.
				const UBOOL Lit = SpecularFalloff(L->Actor ? L->Actor->SpecularRadius : 0.0f, Falloff);
				// The place is moved into the object's space, the same space as the rain rows.
				const FVector Local = ToLocal.TransformFVector(L->Location);
				SetRow(Rows[Taken], Local.X, Local.Y, Local.Z, 1.0f);
				if (Lit)
					SetRow(Rows[4 + Taken], L->SecondColour.X * Block.ColorScale[0], L->SecondColour.Y * Block.ColorScale[1],
						L->SecondColour.Z * Block.ColorScale[2], Falloff);
				++Taken;
			}
			// All 13 rows go up together, so slots without a light overwrite the places and
			// colours of an earlier draw with zeros.
			D->SetVertexShaderConstantF(VREG_Lights, &Rows[0][0], VREG_BatchCount);
			RI->DrawCallbackFacing(Callback, 0.0f, 0.0f);
			return 1;
		}

		INT Draws = 0;
		for (const FSceneLight* L : Info->SecondPointLights)
		{
			FLOAT Falloff = 0.0f;
			if (!L || !L->Actor || !L->Actor->HasSpecularTerm() || !SpecularFalloff(L->Actor->SpecularRadius, Falloff)) continue;
			// Draws also marks whether the shared setup has run. It waits for the first light that
			// passes the tests, so a list without one leaves the device state untouched.
			if (!Draws)
			{
				Cache.SetVertexShader(RowOf(RI, Format), Device->Programs.Declaration(Format));
				Cache.BindPixelShader(PixelOf(RI, Format));
				if (Block.RainByte)
				{
					// Four rows from c27: the ramp first, then the rain rows. The amount is 0 here
					// because each light's place row carries it instead.
					FLOAT Rain[4][4] = {};
					SetRow(Rain[0], Ramp.On, 0.0f, Ramp.G, Ramp.R0);
					RainRows(RI, Block, &Rain[1], 0.0f);
					D->SetVertexShaderConstantF(27, &Rain[0][0], 4);
					Cache.BindTexture(LIT_STAGE_Rain, Block.RainNormalTexture);
				}
				Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
				Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
				Cache.BindTexture(LIT_STAGE_Normal, Block.NormalTexture);
				Cache.BindTexture(LIT_STAGE_CubeA, Block.CubeTexture);
				Cache.BindTexture(LIT_STAGE_CubeB, Block.CubeTexture);
			}
			FLOAT Rows[2][4];
			const FVector Local = ToLocal.TransformFVector(L->Location);
			SetRow(Rows[0], Local.X, Local.Y, Local.Z, Block.RainByte / 128.0f);
			SetRow(Rows[1], L->SecondColour.X * Block.ColorScale[0], L->SecondColour.Y * Block.ColorScale[1], L->SecondColour.Z * Block.ColorScale[2], Falloff);
			D->SetVertexShaderConstantF(VREG_Lights, &Rows[0][0], 2);
			FLOAT Pixel[2][4];
			// The pixel program gets half of the falloff that the vertex row carries: a radius of
			// 100 sends -1.5 there and -0.75 here. Both pixel rows go up together as c0 and c1.
			SetRow(Pixel[0], 0.0f, 0.0f, 0.0f, Falloff / 2.0f);
			SetRow(Pixel[1], Exponent[0], Exponent[1], Exponent[2], Exponent[3]);
			D->SetPixelShaderConstantF(PREG_Falloff, &Pixel[0][0], 2);
			RI->DrawCallbackFacing(Callback, 0.0f, 0.0f);
			++Draws;
		}
		return Draws;
	}

	INT DrawProjectedSpecularPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FSpecularPassBlock& Block, UBOOL Shadowed)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		const FPrimitiveLightInfo* Info = Callback ? static_cast<const FPrimitiveLightInfo*>(Callback->PassData) : nullptr;
		if (!D || !Info || Info->SecondProjectedLights.empty()) return 0;
		const INT Format = Callback->PassKind;
		const UBOOL Known = Format >= 0 && Format <= 3;
		IDirect3DVertexShader9* Vertex = Device->Programs.VertexA(Known ? ProjectedSpecularRows[Format] : 0, Format);
		IDirect3DPixelShader9* Pixel = Device->Programs.PixelA(Known ? ProjectedSpecularPixels[Format] : 0);
		// A missing program ends the pass before any state is changed.
		if (!Vertex || !Pixel) return 0;
		FD3DStateCache& Cache = Device->StateCache;
		const FMatrix& ToLocal = RI->CurrentState.WorldToLocal;
		const FLOAT Exponent[4] = { 0.0f, 0.0f, Block.ExponentLevelByte / 255.0f, Block.ExponentMapFactorByte / 255.0f };
		INT Draws = 0;
		for (const FSceneLight* L : Info->SecondProjectedLights)
		{
			// Shadowed selects one of two groups, so a call with 0 and a call with 1 together
			// cover each usable light once.
			if (!L || !L->Actor || !L->Actor->HasSpecularTerm() || appIsAlphaShadowed(*L) != (Shadowed != 0)) continue;
			if (!Draws)
			{
				Cache.SetVertexShader(Vertex, Device->Programs.Declaration(Format));
				Cache.BindPixelShader(Pixel);
				Cache.BindTexture(LIT_STAGE_Normal, Block.NormalTexture);
				Cache.BindTexture(LIT_STAGE_CubeA, Block.CubeTexture);
				Cache.BindTexture(LIT_STAGE_CubeB, Block.CubeTexture);
				if (Block.RainByte)
				{
					const FVector Way = ToLocal.TransformNormal(RI->RainDirection);
					const FLOAT Row[4] = { Way.X, Way.Y, Way.Z, 0.0f };
					D->SetVertexShaderConstantF(30, Row, 1);
				}
				// Blending itself is not switched on here, so the caller must have enabled it for
				// the highlights to add up.
				Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
				// Border addressing keeps the picture from repeating outside the light's
				// projection. The projected flag asks for a divide by the last texture coordinate,
				// which gives the picture its perspective.
				Cache.CacheSamplerState(LIT_STAGE_Picture, CSS_AddressU, D3DTADDRESS_BORDER);
				Cache.CacheSamplerState(LIT_STAGE_Picture, CSS_AddressV, D3DTADDRESS_BORDER);
				Cache.CacheStageState(LIT_STAGE_Picture, CTS_TextureTransformFlags, D3DTTFF_PROJECTED);
			}
			// The picture belongs to the light, so it is bound for each one, while the textures in
			// the setup above stay the same through the loop.
			BindMaterialTexture(RI, LIT_STAGE_Picture, L->Actor->ProjectedTexture, 1);
			D->SetPixelShaderConstantF(PREG_Exponent, Exponent, 1);
			// Rain counts only for lights that carry the rain flag: a rain byte of 64 gives 0.5
			// with it and 0 without it.
			const FLOAT Wet = (L->Actor->LightTermFlags & ALight::LTF_Rain) ? Block.RainByte / 128.0f : 0.0f;
			const FRainRamp Ramp = RainRamp(Block.RainRampStart, Block.RainRampEnd, Wet);
			// c20 the place, c21 the colour, c22-c25 the projection, c26 the rain's share, c27 its ramp.
			FLOAT Rows[8][4] = {};
			const FVector Local = ToLocal.TransformFVector(L->Location);
			SetRow(Rows[0], Local.X, Local.Y, Local.Z, Block.RainByte / 128.0f);
			SetRow(Rows[1], L->SecondColour.X * Block.ColorScale[0], L->SecondColour.Y * Block.ColorScale[1], L->SecondColour.Z * Block.ColorScale[2], 0.0f);
			const FMatrix& P = L->CombinedLightMatrix;
			for (INT i = 0; i < 4; ++i) SetRow(Rows[2 + i], P.M[i][0], P.M[i][1], P.M[i][2], P.M[i][3]);
			// The dry draw sends (-Wet, 1) and the wet draw below sends (Wet, 0). Added together
			// they give (0, 1) for any Wet, so the two draws split one light between them.
			SetRow(Rows[6], -Wet, 1.0f, 0.0f, 1.0f);
			SetRow(Rows[7], Ramp.On, 0.0f, Ramp.G, Ramp.R0);
			D->SetVertexShaderConstantF(VREG_Lights, &Rows[0][0], 8);
			RI->DrawCallbackFacing(Callback, 0.0f, 0.0f);
			++Draws;
			if (Wet != 0.0f && !Block.RainOff)
			{
				// The wet look: the same light through the rain normal, along the object's first two world rows.
				Cache.BindTexture(LIT_STAGE_Normal, Block.RainNormalTexture);
				FLOAT Rain[2][4];
				SetRow(Rain[0], ToLocal.M[0][0], ToLocal.M[0][1], ToLocal.M[0][2], 0.0f);
				SetRow(Rain[1], ToLocal.M[1][0], ToLocal.M[1][1], ToLocal.M[1][2], 0.0f);
				// This writes c14 and c15 directly and leaves the remembered texture rows alone,
				// which is why they can be loaded again after the draw.
				D->SetVertexShaderConstantF(14, &Rain[0][0], 2);
				// Only c26 is replaced. The light's place, colour, projection and ramp from the
				// first draw stay in their registers.
				const FLOAT Share[4] = { Wet, 0.0f, Block.RainScale * 0.01f, 0.0f };
				D->SetVertexShaderConstantF(26, Share, 1);
				RI->DrawCallbackFacing(Callback, 0.0f, 0.0f);
				// Texture row set 1 returns to its remembered rows, or to the defaults when none
				// are remembered. Without this and the normal texture below, the next light's dry
				// draw would use the rain's setup.
				const FLOAT* Remembered = Device->MatrixConstantCache[1];
				Device->LoadTextureRows(1, Remembered ? Remembered : &UD3DRenderDevice::DefaultTextureRows[0][0], 1);
				Cache.BindTexture(LIT_STAGE_Normal, Block.NormalTexture);
			}
		}
		// The picture stage was changed only if a light was drawn, so it is put back under the
		// same condition. The destination blend stays at one for the caller to reset.
		if (Draws)
		{
			Cache.CacheSamplerState(LIT_STAGE_Picture, CSS_AddressU, D3DTADDRESS_WRAP);
			Cache.CacheSamplerState(LIT_STAGE_Picture, CSS_AddressV, D3DTADDRESS_WRAP);
			Cache.CacheStageState(LIT_STAGE_Picture, CTS_TextureTransformFlags, D3DTTFF_DISABLE);
		}
		// Counts lights and not draw calls, since the extra wet draw is not added.
		return Draws;
	}
}
