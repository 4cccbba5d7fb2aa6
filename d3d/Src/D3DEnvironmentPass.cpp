/*
 * Draws the reflection of a cubemap on a primitive, optionally followed by a second draw for rain.
 * GatherEnvironmentTextures fills a block with textures and the rain ramp, the caller adds colour,
 * mask and rain values, CanDrawEnvironmentPass tells whether the programs exist, and
 * DrawEnvironmentPass turns the block into constants, switches and draws. Lit and Level4 pick one
 * of three program tables and must be the same in the check and in the draw. Blend states are not
 * set here, so the caller has to set them before drawing.
 */
#include "d3d/D3DEnvironmentPass.h"

#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Render/Cubemap.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/MaterialSearch.h"

using namespace d3d9;
using d3dpass::SetRow;

namespace
{
	enum
	{
		// Pixel programs of the three tables: plain and normal-mapped forms.
		PSB_EnvironmentPlain = 13,
		PSB_EnvironmentPlainHDR = 14,
		PSB_EnvironmentNormal = 15,
		PSB_EnvironmentNormalHDR = 16,
		// Registers.
		VREG_Environment = 20,
		// c20 to c30, sent in one upload; the layout is described in DrawEnvironmentPass.
		VREG_EnvironmentCount = 11,
		// The rain draw overwrites c14 and c15, which hold the normal map's transform, so they are
		// reloaded after it.
		VREG_RainRows = 14,
		// Two registers are written from here, c1 and c2, so the height constant starts at c3.
		PREG_Mask = 1,
		PREG_Height = 3,
		// Stages.
		STAGE_Normal = 0,
		STAGE_Mask = 2,
		STAGE_Cube = 3,
		STAGE_Height = 4,
		ENGINETEX_None = 0,
		ENGINETEX_FlatNormal = 4,
	};

	// Rows by vertex format 0-3 (formats above take row 0): level 1, levels 2-3, level 4; the
	// coloured static mesh's alternative row with SwitchA and the callback's second flag.
	struct FEnvironmentRows
	{
		INT Rows[4];
		INT Alternative;
	};
	// The first index is the result of TableOf. A lit normal-mapped draw below level 4 with format
	// 2 reads NormalRows[1].Rows[2], row 7 of table B.
	const FEnvironmentRows NormalRows[3] = { { { 8, 63, 19, 63 }, 63 }, { { 3, 13, 7, 17 }, 13 }, { { 3, 15, 7, 19 }, 15 } };
	const FEnvironmentRows PlainRows[3] = { { { 7, 62, 18, 62 }, 62 }, { { 2, 12, 6, 16 }, 12 }, { { 2, 14, 6, 18 }, 14 } };

	// Without Lit the level does not matter: table 0 serves the unlit form even when Level4 is
	// set.
	INT TableOf(UBOOL Lit, UBOOL Level4) { return !Lit ? 0 : Level4 ? 2 : 1; }

	IDirect3DVertexShader9* EnvironmentVertexShader(const FD3DRenderInterface* RI, const FMaterialPassCallback* Callback,
		const FEnvironmentPassBlock& Block, UBOOL Normal, UBOOL Lit, UBOOL Level4)
	{
		const INT Table = TableOf(Lit, Level4);
		const FEnvironmentRows& R = (Normal ? NormalRows : PlainRows)[Table];
		const INT Format = Callback->PassKind;
		// A format outside 0-3 takes row 0 but is still passed on unchanged to the program lookup.
		INT Row = Format >= 0 && Format <= 3 ? R.Rows[Format] : 0;
		// For format 3 this swaps, for example, row 17 for 13 in the normal-mapped table B. Table
		// 0 is left out; its alternative equals its format 3 row anyway.
		if (Format == 3 && Table > 0 && Block.SwitchA && Callback->SettingB) Row = R.Alternative;
		const FD3DPrograms& P = RI->Device->Programs;
		// Row numbers mean something only within their own table, so the lookup must follow the
		// same Table that chose the row.
		return Table == 0 ? P.VertexA(Row, Format) : Table == 1 ? P.VertexB(Row, Format) : P.VertexC(Row, Format);
	}

	// The pixel program of a form, with the family it belongs to on shader model 2.
	void EnvironmentPixelShader(const FD3DRenderInterface* RI, UBOOL Normal, UBOOL Lit, UBOOL Level4, IDirect3DPixelShader9*& Shader, FD3DShaderFamily*& Family)
	{
		const FD3DPrograms& P = RI->Device->Programs;
		// A family left null tells BindEnvironmentShaders to bind the shader by itself; table B is
		// the one that sets it.
		Family = nullptr;
		if (!Lit)
			Shader = P.PixelA(Normal ? PSA_EnvironmentNormal : PSA_EnvironmentPlain);
		else if (Level4)
			Shader = P.PixelC(Normal ? PSC_EnvironmentNormal : PSC_EnvironmentPlain);
		else
		{
			// The choice follows the render target active at this moment, so
			// CanDrawEnvironmentPass answers for the draw only while that target stays the same.
			const UBOOL Second = RI->IsSecondTargetActive();
			const INT Entry = Normal ? (Second ? PSB_EnvironmentNormalHDR : PSB_EnvironmentNormal) : (Second ? PSB_EnvironmentPlainHDR : PSB_EnvironmentPlain);
			Shader = P.PixelB(Entry);
			Family = P.Family(Entry);
		}
	}

	void BindEnvironmentShaders(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FEnvironmentPassBlock& Block, UBOOL Normal, UBOOL Lit, UBOOL Level4)
	{
		UD3DRenderDevice* Device = RI->Device;
		Device->StateCache.SetVertexShader(EnvironmentVertexShader(RI, Callback, Block, Normal, Lit, Level4), Device->Programs.Declaration(Callback->PassKind));
		IDirect3DPixelShader9* Shader = nullptr;
		FD3DShaderFamily* Family = nullptr;
		EnvironmentPixelShader(RI, Normal, Lit, Level4, Shader, Family);
		if (Family)
			Device->StateCache.BindPixelShaderFamily(Shader, Family);
		else
			Device->StateCache.BindPixelShader(Shader);
	}

	// Writes one boolean pixel constant, with any nonzero Value reduced to 1.
	void SetSwitch(FD3DStateCache& Cache, INT Index, UBOOL Value)
	{
		const INT V = Value ? 1 : 0;
		Cache.SetPixelShaderBools(Index, &V, 1);
	}

	void SelectNormalEnvironmentShaders(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FEnvironmentPassBlock& Block, UBOOL Lit, UBOOL Parallax, UBOOL Level4)
	{
		BindEnvironmentShaders(RI, Callback, Block, 1, Lit, Level4);
		if (!Lit) return;
		FD3DStateCache& Cache = RI->Device->StateCache;
		// Written even when parallax is off, so that a value from an earlier draw does not stay in
		// force.
		SetSwitch(Cache, 0, Parallax);
		if (!Parallax) return;
		Cache.BindTexture(STAGE_Height, Block.HeightTexture);
		// The height map has to repeat with the surface's coordinates; DrawEnvironmentPass puts
		// this stage back to clamping after its draw.
		Cache.CacheSamplerState(STAGE_Height, CSS_AddressU, D3DTADDRESS_WRAP);
		Cache.CacheSamplerState(STAGE_Height, CSS_AddressV, D3DTADDRESS_WRAP);
		const FLOAT Height[4] = { Block.HeightScale, Block.HeightScale / 2.0f, 0.0f, 0.0f };
		RI->Device->Direct3DDevice->SetPixelShaderConstantF(PREG_Height, Height, 1);
	}

	// The first three rows of M into Out, their fourth components kept or zeroed.
	void ThreeRows(const FMatrix& M, FLOAT (*Out)[4], UBOOL KeepW)
	{
		for (INT i = 0; i < 3; ++i) SetRow(Out[i], M.M[i][0], M.M[i][1], M.M[i][2], KeepW ? M.M[i][3] : 0.0f);
	}
}

namespace d3dpass
{
	// Scaling by G and subtracting R0 maps Start to 0 and End to 1: Start 100 and End 300 give G
	// 0.005 and R0 0.5. When End is not above Start, both keep their initial values and no
	// division takes place.
	FRainRamp RainRamp(FLOAT Start, FLOAT End, FLOAT Amount)
	{
		FRainRamp R;
		if (End > Start)
		{
			R.G = 1.0f / (End - Start);
			R.R0 = Start * R.G;
		}
		R.On = End != 0.0f && Amount != 0.0f ? 1.0f : 0.0f;
		return R;
	}

	// Fails only when no cubemap texture is found, and then leaves Out untouched. A missing mask,
	// rain or height texture is stored as null and does not stop the pass.
	UBOOL GatherEnvironmentTextures(FD3DRenderInterface* RI, UMaterial* Environment, UMaterial* Mask, INT MaskFallback, UMaterial* RainNormal,
		UMaterial* HeightMap, BYTE HeightScale, FEnvironmentPassBlock& Out)
	{
		UCubemap* Cube = Environment ? Cast<UCubemap>(FindBitmapUnderModifiers(Environment)) : nullptr;
		FD3DTexture* Reflected = Cube ? RI->GetMaterialTexture(Cube) : nullptr;
		if (!Reflected) return 0;
		// A negative ramp end means no rain: the flat normal replaces the rain normal, and the
		// flag keeps DrawEnvironmentPass from making the rain draw.
		const UBOOL RampOff = RI->RainRampEnd < 0.0f;
		const UBOOL Parallax = RI->Device->UseParallaxMapping && HeightMap && HeightScale > 0;
		FD3DTexture* MaskTexture = MaterialBitmapTexture(RI, Mask, MaskFallback);
		FD3DTexture* Rain = MaterialBitmapTexture(RI, RampOff ? nullptr : RainNormal, ENGINETEX_FlatNormal);
		FD3DTexture* Height = MaterialBitmapTexture(RI, Parallax ? HeightMap : nullptr, ENGINETEX_None);
		Out.EnvironmentCube = Reflected->GetBaseTexture();
		Out.MaskTexture = MaskTexture ? MaskTexture->GetBaseTexture() : nullptr;
		Out.RainNormalTexture = Rain ? Rain->GetBaseTexture() : nullptr;
		Out.HeightTexture = Height ? Height->GetBaseTexture() : nullptr;
		// A byte of 128 becomes 0.25. The scale is stored even when parallax is off, so the draw
		// must test the height texture and the device setting too.
		Out.HeightScale = HeightScale / 512.0f;
		Out.RainRampOff = RampOff;
		Out.RainRampStart = RI->RainRampStart;
		Out.RainRampEnd = RI->RainRampEnd;
		return 1;
	}

	UBOOL CanDrawEnvironmentPass(const FD3DRenderInterface* RI, const FMaterialPassCallback* Callback, UBOOL Lit, UBOOL Level4)
	{
		if (!Callback || !RI->Device->Direct3DDevice) return 0;
		// Both forms: the plain form's rain draw goes through the normal-mapped programs.
		FEnvironmentPassBlock Block;
		for (UBOOL Normal = 0; Normal <= 1; ++Normal)
		{
			IDirect3DPixelShader9* Shader = nullptr;
			FD3DShaderFamily* Family = nullptr;
			EnvironmentPixelShader(RI, Normal, Lit, Level4, Shader, Family);
			// Lit draws below level 4 are bound through their family, so there the family must
			// exist; the other tables need the shader itself.
			if (!EnvironmentVertexShader(RI, Callback, Block, Normal, Lit, Level4) || !(Lit && !Level4 ? Family != nullptr : Shader != nullptr)) return 0;
		}
		return 1;
	}

	void DrawEnvironmentPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FEnvironmentPassBlock& Block, UBOOL Lit, UBOOL Level4)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		if (!Callback || !D) return;
		FD3DStateCache& Cache = Device->StateCache;
		const FD3DRenderState& S = RI->CurrentState;

		// c20 the colour, c21 the rain ramp, c22 the rain's share, c23 its way, c24-c27 the object's
		// placement transposed, c28-c30 the way back into the object.
		FLOAT Rows[VREG_EnvironmentCount][4] = {};
		SetRow(Rows[0], Block.EnvironmentColor[0], Block.EnvironmentColor[1], Block.EnvironmentColor[2], Block.EnvironmentColor[3]);
		const FRainRamp Ramp = RainRamp(Block.RainRampStart, Block.RainRampEnd, Block.RainStrength);
		SetRow(Rows[1], Ramp.On, 0.0f, Ramp.G, Ramp.R0);
		// This draw gets the rain's share negated and the rain draw gets it positive: a strength
		// of 64 gives -0.5 here and 0.5 there.
		SetRow(Rows[2], -Block.RainStrength / 128.0f, 1.0f, 0.0f, 1.0f);
		if (Block.RainStrength != 0.0f)
		{
			const FVector Way = S.WorldToLocal.TransformNormal(RI->RainDirection);
			SetRow(Rows[3], Way.X, Way.Y, Way.Z, 0.0f);
		}
		for (INT i = 0; i < 4; ++i) SetRow(Rows[4 + i], S.LocalToWorld.M[0][i], S.LocalToWorld.M[1][i], S.LocalToWorld.M[2][i], S.LocalToWorld.M[3][i]);
		// The plain branch overwrites these three rows before its own upload.
		ThreeRows(S.WorldToLocal, &Rows[8], 1);

		Cache.BindTexture(STAGE_Cube, Block.EnvironmentCube);
		if (Lit)
		{
			// The weight is split into two parts that add up to 1: a MaskWeight of 51 gives 0.8
			// and 0.2.
			const FLOAT Mask[2][4] = {
				{ 2.0f * Block.MaskFactor, 2.0f * Block.MaskLevel, 1.0f - Block.MaskWeight / 255.0f, Block.MaskWeight / 255.0f },
				{ Block.ExtraX, Block.ExtraY, 0.0f, 0.0f },
			};
			D->SetPixelShaderConstantF(PREG_Mask, &Mask[0][0], 2);
			SetSwitch(Cache, 1, Block.SwitchA != 0);
			// At a weight of 255 the first part is 0, so the switch is turned off.
			SetSwitch(Cache, 2, Block.MaskWeight < 255);
			SetSwitch(Cache, 3, Block.FogOn != 0);
			Cache.BindTexture(STAGE_Mask, Block.MaskTexture);
		}

		const UBOOL Rain = Block.RainStrength != 0.0f && !Block.RainRampOff;
		if (Block.NormalTexture)
		{
			const UBOOL Parallax = Device->UseParallaxMapping && Block.HeightTexture && Block.HeightScale > 0.0f;
			SelectNormalEnvironmentShaders(RI, Callback, Block, Lit, Parallax, Level4);
			Cache.BindTexture(STAGE_Normal, Block.NormalTexture);
			D->SetVertexShaderConstantF(VREG_Environment, &Rows[0][0], VREG_EnvironmentCount);
			RI->DrawCallbackFacing(Callback, 0.0f, 0.0f);
			// The same condition under which SelectNormalEnvironmentShaders set the stage to wrap.
			if (Lit && Parallax)
			{
				Cache.CacheSamplerState(STAGE_Height, CSS_AddressU, D3DTADDRESS_CLAMP);
				Cache.CacheSamplerState(STAGE_Height, CSS_AddressV, D3DTADDRESS_CLAMP);
			}
		}
		else
		{
			BindEnvironmentShaders(RI, Callback, Block, 0, Lit, Level4);
			// The plain programs take the computed inverse of LocalToWorld with zeroed fourth
			// components, not WorldToLocal.
			ThreeRows(S.LocalToWorld.Inverse(), &Rows[8], 0);
			D->SetVertexShaderConstantF(VREG_Environment, &Rows[0][0], VREG_EnvironmentCount);
			RI->DrawCallbackFacing(Callback, 0.0f, 0.0f);
			if (Rain)
			{
				// The rain draws through the normal-mapped programs, with the way back into the object.
				SelectNormalEnvironmentShaders(RI, Callback, Block, Lit, 0, Level4);
				// The plain draw left its inverse in c28-c30, so the rows are rebuilt and uploaded
				// again before the rain draw.
				ThreeRows(S.WorldToLocal, &Rows[8], 1);
				D->SetVertexShaderConstantF(VREG_Environment, &Rows[0][0], VREG_EnvironmentCount);
			}
		}

		if (Rain && Block.RainNormalTexture)
		{
			// Takes the normal map's place at stage 0; the normal-mapped programs and the other
			// constants stay bound from the branch above.
			Cache.BindTexture(STAGE_Normal, Block.RainNormalTexture);
			FLOAT RainRows[2][4];
			SetRow(RainRows[0], S.WorldToLocal.M[0][0], S.WorldToLocal.M[0][1], S.WorldToLocal.M[0][2], 0.0f);
			SetRow(RainRows[1], S.WorldToLocal.M[1][0], S.WorldToLocal.M[1][1], S.WorldToLocal.M[1][2], 0.0f);
			D->SetVertexShaderConstantF(VREG_RainRows, &RainRows[0][0], 2);
			FLOAT Share[4];
			SetRow(Share, Block.RainStrength / 128.0f, 0.0f, Block.RainScale * 0.01f, 0.0f);
			// Replaces c22 alone. RainScale counts in hundredths, so 50 is sent as 0.5.
			D->SetVertexShaderConstantF(VREG_Environment + 2, Share, 1);
			RI->DrawCallbackFacing(Callback, 0.0f, 0.0f);
			// The rows of the normal map's transform back, as the cache remembers them.
			const FLOAT* Remembered = Device->MatrixConstantCache[1];
			// The direct upload to c14 bypassed the cache, so it still holds the earlier rows;
			// default rows go in when it holds none.
			Device->LoadTextureRows(1, Remembered ? Remembered : &UD3DRenderDevice::DefaultTextureRows[0][0], 1);
		}
	}
}
