// The basic material pass below shader level 2 for level geometry, static
// meshes and characters. Without the per-pixel light modes, the multi-pass
// form draws: level geometry's light map with the ambient first; for a
// player who asks for per-pixel lighting, a static mesh's first one or two
// lights with the ambient in one pass; the projected lights; each further
// point light in a pass of its own (the first replacing the colour and
// carrying the ambient, the others adding; a character's four lights per
// vertex in one pass), the ambient alone when no light took it, then the base
// texture multiplied in at twice its value; a primitive nothing lit draws
// black for its depth. A reflecting material then adds its environment pass,
// weighed by the specular mask the base texture's pass (or a pass of its own)
// leaves in the destination alpha. The fog overlay follows.
#include "d3d/D3DBasicLevel1Pass.h"

#include "d3d/D3DBSPMaterialPass.h"
#include "d3d/D3DBasicPassRules.h"
#include "d3d/D3DEnvironmentPass.h"
#include "d3d/D3DPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"
#include "d3d/D3DHighlightPasses.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Scene/SceneLight.h"

using namespace d3d9;
using d3dpass::SetRow;

namespace
{
	enum
	{
		LEVEL1_FormatLevelGeometry = 0,
		LEVEL1_FormatStaticMesh = 1,
		LEVEL1_FormatCharacter = 2,
		LEVEL1_FormatStaticMeshColored = 3,
	};

	// The row of the weighed mask's passes by vertex format.
	INT WeighedMaskRow(INT VertexFormat) { return VertexFormat == LEVEL1_FormatCharacter ? VSA_WeighedMaskCharacter : VSA_WeighedMask; }

}

namespace d3dpass
{
	UBOOL CanDrawBasicLevel1(const FD3DRenderInterface* RI, INT VertexFormat)
	{
		const FD3DPrograms& P = RI->Device->Programs;
		const UBOOL Lights = VertexFormat == LEVEL1_FormatCharacter
			? P.VertexA(VSA_CharacterLights, VertexFormat) && P.PixelA(PSA_CharacterLights)
			: (VertexFormat == LEVEL1_FormatStaticMesh || VertexFormat == LEVEL1_FormatStaticMeshColored) && P.VertexA(VSA_OneLight, VertexFormat)
				&& P.PixelA(PSA_OneLight);
		return Lights && P.VertexA(VSA_Textured, VertexFormat) && P.PixelA(PSA_Textured) && P.PixelA(PSA_FlatColour);
	}

	UBOOL CanDrawSpecularLevel1(const FD3DRenderInterface* RI, const FMaterialPassCallback* Callback)
	{
		const FD3DPrograms& P = RI->Device->Programs;
		const INT Format = Callback ? Callback->PassKind : -1;
		return CanDrawEnvironmentPass(RI, Callback, 0, 0) && P.VertexA(WeighedMaskRow(Format), Format) && P.PixelA(PSA_BaseWithMask)
			&& P.PixelA(PSA_BaseWithWeighedMask) && P.PixelA(PSA_Mask) && P.PixelA(PSA_WeighedMask);
	}

	// The specular mask's pass: its map at stage 2, X of the map plus Y in c20; the map alone while the
	// mask weight is full, else weighed by its red with the normal texture and the cube of engine texture 2.
	static void DrawMaskLevel1(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FLevel1Material& M, FLOAT X, FLOAT Y, INT Pixel, INT WeighedPixel)
	{
		UD3DRenderDevice* Device = RI->Device;
		FD3DStateCache& Cache = Device->StateCache;
		const INT Format = Callback->PassKind;
		Cache.BindTexture(2, M.SpecularMask ? M.SpecularMask->GetBaseTexture() : nullptr);
		const FLOAT Row[4] = { 0.f, 0.f, X, Y };
		Device->Direct3DDevice->SetVertexShaderConstantF(20, Row, 1);
		if (M.MaskWeight == 255)
		{
			Cache.SetVertexShader(Device->Programs.VertexA(VSA_Textured, Format), Device->Programs.Declaration(Format));
			Cache.BindPixelShader(Device->Programs.PixelA(Pixel));
			Callback->Draw(RI);
			return;
		}
		Cache.BindTexture(1, M.Normal ? M.Normal->GetBaseTexture() : nullptr);
		Cache.SetVertexShader(Device->Programs.VertexA(WeighedMaskRow(Format), Format), Device->Programs.Declaration(Format));
		Cache.BindPixelShader(Device->Programs.PixelA(WeighedPixel));
		const FLOAT Weight[4] = { 0.f, 0.f, 1.f - M.MaskWeight / 255.f, M.MaskWeight / 255.f };
		Device->Direct3DDevice->SetPixelShaderConstantF(0, Weight, 1);
		BindEngineTexture(RI, 3, 2);
		RI->DrawCallbackFacing(Callback, 0.f, 0.f);
	}

	// The per-pixel form by the light information's lighting mode, the base texture multiplied in at
	// twice its value in the same pass: level geometry lit by its light map and the ambient (mode 1) or
	// also one light (2); characters by up to four lights per vertex (modes 2 to 4); static meshes by the
	// ambient alone (1), one light (2) or two (3), and where the primitive's vertex colours light it
	// (its first setting) by those too. False, drawing nothing, for any other case.
	UBOOL DrawPerPixelLevel1(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FLevel1Material& M, UBOOL& MaskInAlpha)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		if (!Callback || !D) return 0;
		FD3DStateCache& Cache = Device->StateCache;
		const INT Format = Callback->PassKind;
		const INT Mode = M.LightingMode;
		const UBOOL Coloured = Callback->SettingA != 0;
		// What each case binds at stages 0 to 3.
		enum EStage { ST_None, ST_Base, ST_Normal, ST_Mask, ST_Facing, ST_LightMap };
		struct FCase
		{
			INT Format, Mode;
			UBOOL Coloured;
			INT Row, Pixel;
			EStage Stages[4];
			// The pass leaves the specular mask in the destination alpha (at full mask weight).
			UBOOL WritesMask;
		};
		static const FCase Cases[] = {
			{ LEVEL1_FormatLevelGeometry, 1, 0, VSA_LevelGeometryLightMapped, PSA_LevelGeometryPerPixel, { ST_Base, ST_None, ST_Mask, ST_LightMap }, 1 },
			{ LEVEL1_FormatLevelGeometry, 2, 0, VSA_LevelGeometryOneLight, PSA_LevelGeometryPerPixelOneLight, { ST_Base, ST_Normal, ST_Facing, ST_LightMap }, 0 },
			{ LEVEL1_FormatStaticMesh, 1, 0, VSA_Textured, PSA_PerPixelAmbient, { ST_Base, ST_None, ST_Mask, ST_None }, 1 },
			{ LEVEL1_FormatStaticMesh, 1, 1, VSA_VertexColoured, PSA_PerPixelAmbient, { ST_Base, ST_None, ST_Mask, ST_None }, 1 },
			{ LEVEL1_FormatStaticMesh, 2, 0, VSA_PerPixelOneLight, PSA_PerPixelOneLight, { ST_Base, ST_Normal, ST_Mask, ST_Facing }, 1 },
			{ LEVEL1_FormatStaticMesh, 2, 1, VSA_PerPixelOneLightColoured, PSA_PerPixelOneLight, { ST_Base, ST_Normal, ST_Mask, ST_Facing }, 1 },
			{ LEVEL1_FormatStaticMesh, 3, 0, VSA_PerPixelTwoLights, PSA_PerPixelTwoLights, { ST_Base, ST_Normal, ST_Facing, ST_Facing }, 0 },
			{ LEVEL1_FormatStaticMesh, 3, 1, VSA_PerPixelTwoLightsColoured, PSA_PerPixelTwoLights, { ST_Base, ST_Normal, ST_Facing, ST_Facing }, 0 },
		};
		static const FCase CharacterCase = { LEVEL1_FormatCharacter, 0, 0, VSA_CharacterLights, PSA_PerPixelCharacter, { ST_Base, ST_Normal, ST_Mask, ST_Facing }, 1 };
		// The second static-mesh format (its colours in a second stream) draws as the first.
		const INT Kind = Format == LEVEL1_FormatStaticMeshColored ? LEVEL1_FormatStaticMesh : Format;
		const FCase* Case = Kind == LEVEL1_FormatCharacter && Mode >= 2 && Mode <= 4 ? &CharacterCase : nullptr;
		for (const FCase& C : Cases)
			if (!Case && C.Format == Kind && C.Mode == Mode && (Kind != LEVEL1_FormatStaticMesh || C.Coloured == Coloured)) Case = &C;
		if (!Case) return 0;
		IDirect3DVertexShader9* Vertex = Device->Programs.VertexA(Case->Row, Format);
		IDirect3DPixelShader9* Pixel = Device->Programs.PixelA(Case->Pixel);
		if (!Vertex || !Pixel) return 0;

		Cache.SetVertexShader(Vertex, Device->Programs.Declaration(Format));
		Cache.BindPixelShader(Pixel);
		const FPrimitiveLightInfo* Info = static_cast<const FPrimitiveLightInfo*>(Callback->PassData);
		for (INT Stage = 0; Stage < 4; ++Stage)
			switch (Case->Stages[Stage])
			{
			case ST_Base: Cache.BindTexture(Stage, M.Base ? M.Base->GetBaseTexture() : nullptr); break;
			case ST_Normal: Cache.BindTexture(Stage, M.Normal ? M.Normal->GetBaseTexture() : nullptr); break;
			case ST_Mask: Cache.BindTexture(Stage, M.SpecularMask ? M.SpecularMask->GetBaseTexture() : nullptr); break;
			case ST_Facing: BindEngineTexture(RI, Stage, M.FacingOn ? 3 : 2); break;
			case ST_LightMap: BindLevelGeometryLightMap(RI, Info, Stage); break;
			case ST_None: break;
			}
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);

		const FPlane& Amb = M.Ambient;
		const FPlane& Dif = M.Diffuse;
		const FPlane AmbDif(Amb.X * Dif.X, Amb.Y * Dif.Y, Amb.Z * Dif.Z, 0.f);
		const FLOAT MapFactor = M.MaskMapFactor / 255.f, Level = M.MaskLevel / 255.f;
		FLOAT Rows[2][4];
		FLevel1PointLights Points;
		Points.Lights = M.PointLights;
		if (Kind == LEVEL1_FormatLevelGeometry && Mode == 1)
		{
			SetRow(Rows[0], 0.5f * AmbDif.X, 0.5f * AmbDif.Y, 0.5f * AmbDif.Z, MapFactor);
			SetRow(Rows[1], 0.5f * Dif.X, 0.5f * Dif.Y, 0.5f * Dif.Z, Level);
			D->SetPixelShaderConstantF(0, &Rows[0][0], 2);
			Callback->Draw(RI);
		}
		else if (Kind == LEVEL1_FormatLevelGeometry)
		{
			const FLOAT Extra[4] = { 0.5f * AmbDif.X, 0.5f * AmbDif.Y, 0.5f * AmbDif.Z, 0.f };
			UploadPointLights(RI, Callback, 1, M, Points, Extra, 1);
		}
		else if (Kind == LEVEL1_FormatCharacter)
		{
			static const std::vector<FSceneLight*> NoLights;
			const std::vector<FSceneLight*>& List = M.PointLights ? *M.PointLights : NoLights;
			UploadCharacterDiffuseLights(RI, List.data(), static_cast<INT>(List.size()), -M.FacingA, M.Diffuse);
			SetRow(Rows[0], 0.5f * AmbDif.X, 0.5f * AmbDif.Y, 0.5f * AmbDif.Z, 0.f);
			SetRow(Rows[1], 0.f, 0.f, MapFactor, Level);
			D->SetPixelShaderConstantF(0, &Rows[0][0], 2);
			RI->DrawCallbackFacing(Callback, M.FacingA, M.FacingB);
		}
		else if (Mode == 1)
		{
			// The ambient's term in c20, or with vertex colours in c28 and the half diffuse that scales the
			// colours in c29.
			SetRow(Rows[0], AmbDif.X, AmbDif.Y, AmbDif.Z, Level);
			SetRow(Rows[1], 0.5f * Dif.X, 0.5f * Dif.Y, 0.5f * Dif.Z, 0.f);
			D->SetVertexShaderConstantF(Coloured ? 28u : 20u, &Rows[0][0], Coloured ? 2u : 1u);
			SetRow(Rows[0], 0.f, 0.f, 0.f, MapFactor);
			D->SetPixelShaderConstantF(0, &Rows[0][0], 1);
			RI->DrawCallbackFacing(Callback, 0.f, 0.f);
		}
		else
		{
			// The ambient rides in the vertex rows after the lights' (half of it: the program doubles it);
			// with vertex colours the ambient and the diffuse that scales both come apart. With the second
			// setting the one-light mask level is the vertex's alpha times it.
			const UBOOL OneLight = Mode == 2;
			const INT First = OneLight ? 21 : 22;
			const FLOAT Mask = OneLight ? Level : 0.f;
			if (Coloured)
			{
				const UBOOL AlphaMask = OneLight && Callback->SettingB != 0;
				const FLOAT AmbientScale = OneLight ? 2.f : 1.f, DiffuseScale = OneLight ? 0.25f : 0.5f;
				SetRow(Rows[0], AmbientScale * Amb.X, AmbientScale * Amb.Y, AmbientScale * Amb.Z, AlphaMask ? 0.f : Mask);
				SetRow(Rows[1], DiffuseScale * Dif.X, DiffuseScale * Dif.Y, DiffuseScale * Dif.Z, AlphaMask ? Mask : 0.f);
				D->SetVertexShaderConstantF(static_cast<uint32_t>(First), &Rows[0][0], 2);
			}
			else
			{
				SetRow(Rows[0], 0.5f * AmbDif.X, 0.5f * AmbDif.Y, 0.5f * AmbDif.Z, Mask);
				D->SetVertexShaderConstantF(static_cast<uint32_t>(First), &Rows[0][0], 1);
			}
			const FLOAT OneExtra[4] = { 0.f, 0.f, 0.f, MapFactor }, TwoExtra[4] = { 1.f, 1.f, 1.f, 0.f };
			UploadPointLights(RI, Callback, OneLight ? 1 : 2, M, Points, OneLight ? OneExtra : TwoExtra, 0);
		}
		MaskInAlpha = Case->WritesMask && M.MaskWeight == 255;
		return 1;
	}

	// The multi-pass form's first pass, which replaces what is there and takes the ambient: level
	// geometry's light map (stage 3) times the diffuse, with half the ambient of the diffuse; for a player
	// who asks for per-pixel lighting (MultiPassMode not 0) also the first one or two lights, and a static
	// mesh's by the per-pixel rows (the ambient after the lights' rows, half of it times the diffuse as the
	// program doubles it; with vertex colours the ambient and the half diffuse that scales both). The
	// normal texture at stage 1 and the facing cube beside it, as the lights' passes have them.
	static void DrawMultiPassFirstPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FLevel1Material& M, FLevel1PointLights& Points)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		FD3DStateCache& Cache = Device->StateCache;
		const INT Format = Callback->PassKind;
		const UBOOL Level = Format == LEVEL1_FormatLevelGeometry, Lights = M.PerPixel && M.MultiPassMode != 0;
		const UBOOL Two = M.MultiPassMode >= 2, Coloured = !Level && Callback->SettingA != 0;
		const INT Facing = M.FacingOn ? 3 : 2;
		const FPlane &Amb = M.Ambient, &Dif = M.Diffuse;
		const FPlane HalfAmbient(0.5f * Amb.X * Dif.X, 0.5f * Amb.Y * Dif.Y, 0.5f * Amb.Z * Dif.Z, 0.f);
		FLOAT Rows[2][4];
		INT Row = 0, Pixel = 0;
		if (Level)
		{
			BindLevelGeometryLightMap(RI, static_cast<const FPrimitiveLightInfo*>(Callback->PassData), 3);
			Row = !Lights ? VSA_LevelGeometryLightMapped : Two ? VSA_LevelGeometryTwoLights : VSA_LevelGeometryOneLight;
			Pixel = !Lights ? PSA_LevelGeometryLightMapped : Two ? PSA_LevelGeometryMultiPassTwoLights : PSA_LevelGeometryMultiPassOneLight;
			if (Two && Lights) BindEngineTexture(RI, 0, Facing);
			if (Lights) BindEngineTexture(RI, 2, Facing);
		}
		else
		{
			Row = Two ? (Coloured ? VSA_PerPixelTwoLightsColoured : VSA_PerPixelTwoLights) : (Coloured ? VSA_PerPixelOneLightColoured : VSA_PerPixelOneLight);
			Pixel = Two ? PSA_MultiPassTwoLights : PSA_MultiPassOneLight;
			if (Two) BindEngineTexture(RI, 2, Facing);
			BindEngineTexture(RI, 3, Facing);
			if (Coloured)
			{
				SetRow(Rows[0], Amb.X, Amb.Y, Amb.Z, 0.f);
				SetRow(Rows[1], 0.5f * Dif.X, 0.5f * Dif.Y, 0.5f * Dif.Z, 0.f);
			}
			else
				SetRow(Rows[0], HalfAmbient.X, HalfAmbient.Y, HalfAmbient.Z, 0.f);
			D->SetVertexShaderConstantF(Two ? 22u : 21u, &Rows[0][0], Coloured ? 2u : 1u);
		}
		Cache.SetVertexShader(Device->Programs.VertexA(Row, Format), Device->Programs.Declaration(Format));
		Cache.BindPixelShader(Device->Programs.PixelA(Pixel));
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		if (!Lights)
		{
			SetRow(Rows[0], Dif.X, Dif.Y, Dif.Z, 0.f);
			SetRow(Rows[1], HalfAmbient.X, HalfAmbient.Y, HalfAmbient.Z, 0.f);
			D->SetPixelShaderConstantF(0, &Rows[0][0], 2);
			Callback->Draw(RI);
			return;
		}
		Cache.BindTexture(1, M.Normal ? M.Normal->GetBaseTexture() : nullptr);
		// Level geometry's ambient rides after the lights, the diffuse that scales its light map after it.
		const FLOAT LevelExtra[4] = { HalfAmbient.X, HalfAmbient.Y, HalfAmbient.Z, 1.f }, Full[4] = { 1.f, 1.f, 1.f, 1.f };
		UploadPointLights(RI, Callback, Two ? 2 : 1, M, Points, Level ? LevelExtra : Full, Level);
	}

	// Level geometry lit by its light map and the ambient alone: the first pass and the base texture's
	// in one, the light map at stage 3 and the base at stage 0 of one program, as a device with four
	// stages draws them. The picture is the two passes' up to the rounding of the colour buffer between
	// them. False, drawing nothing, where any other pass would light the surface (a light of the pass,
	// a projected light, a per-pixel player's lights, a specular term, a shadow term in the destination
	// alpha) or the program is missing.
	static UBOOL DrawLightMappedBaseLevel1(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FLevel1Material& M, UBOOL ShadowInAlpha)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		if (Callback->PassKind != LEVEL1_FormatLevelGeometry || ShadowInAlpha || M.Environment || M.SpecularLights || (M.PerPixel && M.MultiPassMode != 0))
			return 0;
		FLOAT Falloff = 0.f;
		if (M.PointLights)
			for (const FSceneLight* L : *M.PointLights)
				if (L && LightFalloff(L->Radius, Falloff)) return 0;
		if (M.ProjectedLights)
			for (const FSceneLight* L : *M.ProjectedLights)
				if (L && L->Radius > 0.f) return 0;
		IDirect3DPixelShader9* Pixel = Device->Programs.PixelA(PSA_LevelGeometryLightMappedBase);
		IDirect3DVertexShader9* Vertex = Device->Programs.VertexA(VSA_LevelGeometryLightMapped, LEVEL1_FormatLevelGeometry);
		if (!Pixel || !Vertex) return 0;
		FD3DStateCache& Cache = Device->StateCache;
		BindLevelGeometryLightMap(RI, static_cast<const FPrimitiveLightInfo*>(Callback->PassData), 3);
		Cache.BindTexture(0, M.Base ? M.Base->GetBaseTexture() : nullptr);
		Cache.SetVertexShader(Vertex, Device->Programs.Declaration(LEVEL1_FormatLevelGeometry));
		Cache.BindPixelShader(Pixel);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
		const FPlane &Amb = M.Ambient, &Dif = M.Diffuse;
		FLOAT Rows[3][4];
		SetRow(Rows[0], Dif.X, Dif.Y, Dif.Z, 0.f);
		SetRow(Rows[1], 0.5f * Amb.X * Dif.X, 0.5f * Amb.Y * Dif.Y, 0.5f * Amb.Z * Dif.Z, 0.f);
		// The base's pass draws its texture in white with no alpha.
		SetRow(Rows[2], 1.f, 1.f, 1.f, 0.f);
		D->SetPixelShaderConstantF(0, &Rows[0][0], 3);
		Callback->Draw(RI);
		return 1;
	}

	static void DrawLevel1Lighting(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FLevel1Material& M)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		FD3DStateCache& Cache = Device->StateCache;
		const INT Format = Callback->PassKind;
		IDirect3DVertexDeclaration9* Declaration = Device->Programs.Declaration(Format);
		FPlane Ambient(M.Ambient.X * M.Diffuse.X, M.Ambient.Y * M.Diffuse.Y, M.Ambient.Z * M.Diffuse.Z, 1.f);
		UBOOL Drawn = 0;

		// Nothing drawn yet: the first pass replaces what is there.
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
		const UBOOL Specular = M.Environment || M.SpecularLights;
		UBOOL MaskInAlpha = 0;
		// The per-pixel form draws the common light sets in one pass, the base texture in it.
		const UBOOL PerPixel = M.PerPixel && DrawPerPixelLevel1(RI, Callback, M, MaskInAlpha);
		if (PerPixel) Drawn = 1;
		// A shadow pass may have left the primitive's shadow term in the destination alpha: the lights
		// leave it there, and the alpha-shadowed lights' highlights are weighed by it with the mask.
		const FPrimitiveLightInfo* Info = static_cast<const FPrimitiveLightInfo*>(Callback->PassData);
		const UBOOL ShadowInAlpha = Info && Info->ShadowInAlpha;
		const UBOOL ShadowedHighlights = M.SpecularLights && Info && Info->ShadowedSpecularLights;
		if (!PerPixel && ShadowInAlpha) Cache.CacheRenderState(CRS_ColorWriteEnable, 7);
		static const std::vector<FSceneLight*> NoLights;
		const std::vector<FSceneLight*>& List = M.PointLights ? *M.PointLights : NoLights;
		FLevel1PointLights Points;
		Points.Lights = &List;
		if (!PerPixel && DrawLightMappedBaseLevel1(RI, Callback, M, ShadowInAlpha)) return;
		const UBOOL StaticMesh = Format == LEVEL1_FormatStaticMesh || Format == LEVEL1_FormatStaticMeshColored;
		if (!PerPixel && (Format == LEVEL1_FormatLevelGeometry || (StaticMesh && M.PerPixel && M.MultiPassMode != 0)))
		{
			// Level geometry starts with its light map; a player who asks for per-pixel lighting gets the
			// first lights with the ambient. No later pass adds the ambient again.
			DrawMultiPassFirstPass(RI, Callback, M, Points);
			Ambient = FPlane(0.f, 0.f, 0.f, 0.f);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
			Drawn = 1;
		}
		// A static mesh whose vertex colours light it starts with them: half the diffuse times the colour,
		// doubled with the base texture at the end. Without them the pass draws nothing.
		else if (!PerPixel && Format != LEVEL1_FormatCharacter)
		{
			FLightPassParams Colours;
			Colours.PixelShader = PSA_VertexLight;
			const FLOAT Diffuse[3] = { M.Diffuse.X, M.Diffuse.Y, M.Diffuse.Z };
			for (INT c = 0; c < 3; ++c)
			{
				Colours.Color[c] = 0.5f * Diffuse[c];
				Colours.LightScale[c] = 0.f;
			}
			Colours.Opacity = 0.f;
			Colours.FacingA = M.FacingA;
			Colours.FacingB = M.FacingB;
			DrawDynamicLightsPass(RI, Callback, Colours);
			if (Colours.Drawn)
			{
				Drawn = 1;
				Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
			}
		}
		// The projected lights first: the alpha-shadowed ones weighed by the shadow in the destination
		// alpha, then the others; each call puts the picture's and the ramp's addressing back.
		for (const UBOOL Shadowed : { 1, 0 })
		{
			if (PerPixel) break;
			Cache.CacheRenderState(CRS_SrcBlend, Shadowed ? D3DBLEND_DESTALPHA : D3DBLEND_ONE);
			if (!DrawProjectedLights(RI, Callback, M, Ambient, Shadowed)) continue;
			Drawn = 1;
			Cache.CacheSamplerState(0, CSS_AddressU, D3DTADDRESS_WRAP);
			Cache.CacheSamplerState(0, CSS_AddressV, D3DTADDRESS_WRAP);
			Cache.CacheSamplerState(3, CSS_AddressU, D3DTADDRESS_CLAMP);
		}
		if (PerPixel)
		{
		}
		else if (Format == LEVEL1_FormatCharacter)
		{
			// Characters take up to four lights per vertex in one pass, with half the ambient.
			if (UploadCharacterDiffuseLights(RI, List.data(), static_cast<INT>(List.size()), -M.FacingA, M.Diffuse))
			{
				Cache.SetVertexShader(Device->Programs.VertexA(VSA_CharacterLights, Format), Declaration);
				Cache.BindPixelShader(Device->Programs.PixelA(PSA_CharacterLights));
				Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
				FLOAT Extra[4];
				SetRow(Extra, 0.5f * Ambient.X, 0.5f * Ambient.Y, 0.5f * Ambient.Z, 1.f);
				Ambient = FPlane(0.f, 0.f, 0.f, 0.f);
				D->SetPixelShaderConstantF(1, Extra, 1);
				RI->DrawCallbackFacing(Callback, M.FacingA, M.FacingB);
				Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
				Drawn = 1;
			}
		}
		else
		{
			UBOOL PointShaders = 0;
			for (size_t i = 0; i < List.size(); ++i)
			{
				FLOAT Falloff = 0.f;
				if ((i < Points.Drawn.size() && Points.Drawn[i]) || !List[i] || !LightFalloff(List[i]->Radius, Falloff)) continue;
				if (!PointShaders)
				{
					const UBOOL Level = Format == LEVEL1_FormatLevelGeometry;
					Cache.SetVertexShader(Device->Programs.VertexA(Level ? VSA_LevelGeometryOneLight : VSA_OneLight, Format), Declaration);
					Cache.BindPixelShader(Device->Programs.PixelA(Level ? PSA_LevelGeometryOneLight : PSA_OneLight));
					Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
					PointShaders = Drawn = 1;
				}
				// The ambient rides on the first light.
				const FLOAT Extra[4] = { Ambient.X, Ambient.Y, Ambient.Z, 1.f };
				Ambient = FPlane(0.f, 0.f, 0.f, 0.f);
				UploadPointLights(RI, Callback, 1, M, Points, Extra, 0);
				Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
			}
		}
		if (!PerPixel && (Ambient.X != 0.f || Ambient.Y != 0.f || Ambient.Z != 0.f))
		{
			Cache.SetVertexShader(Device->Programs.VertexA(VSA_Textured, Format), Declaration);
			Cache.BindPixelShader(Device->Programs.PixelA(PSA_FlatColour));
			FLOAT Row[4];
			SetRow(Row, Ambient.X, Ambient.Y, Ambient.Z, 1.f);
			D->SetPixelShaderConstantF(0, Row, 1);
			RI->DrawCallbackFacing(Callback, 0.f, 0.f);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
			Drawn = 1;
		}
		Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
		if (Drawn && !PerPixel)
		{
			// The base texture multiplies what the lights added, at twice its value; with a specular
			// term it brings the mask into the destination alpha (lit to 1), halved for the doubling.
			Cache.BindTexture(0, M.Base ? M.Base->GetBaseTexture() : nullptr);
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_DESTCOLOR);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_SRCCOLOR);
			if (Specular)
			{
				DrawMaskLevel1(RI, Callback, M, M.MaskMapFactor / 512.f, M.MaskLevel / 512.f, PSA_BaseWithMask, PSA_BaseWithWeighedMask);
				// Over a shadow term the mask is multiplied into it, which only shadowed highlights may take.
				MaskInAlpha = !ShadowInAlpha || ShadowedHighlights;
			}
			else
			{
				Cache.SetVertexShader(Device->Programs.VertexA(VSA_Textured, Format), Declaration);
				Cache.BindPixelShader(Device->Programs.PixelA(PSA_Textured));
				const FLOAT White[4] = { 1.f, 1.f, 1.f, 0.f };
				D->SetPixelShaderConstantF(0, White, 1);
				Callback->Draw(RI);
			}
		}
		if (Specular)
		{
			const auto WriteMask = [&](UBOOL OverShadow)
			{
				// The mask alone into the destination alpha, or multiplied into the shadow term there.
				Cache.CacheRenderState(CRS_AlphaBlendEnable, OverShadow);
				if (OverShadow)
				{
					Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_DESTALPHA);
					Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
				}
				Cache.CacheRenderState(CRS_ColorWriteEnable, 8);
				DrawMaskLevel1(RI, Callback, M, M.MaskMapFactor / 255.f, M.MaskLevel / 255.f, PSA_Mask, PSA_WeighedMask);
			};
			if (!MaskInAlpha)
			{
				WriteMask(ShadowInAlpha && ShadowedHighlights);
				Drawn = 1;
			}
			// The highlights and the reflection are weighed by the mask.
			Cache.CacheRenderState(CRS_ColorWriteEnable, 7);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
			Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_DESTALPHA);
			Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ONE);
			if (ShadowInAlpha && ShadowedHighlights)
			{
				// The alpha-shadowed projected lights' highlights under the shadow; the others take the mask
				// alone, written again (it already is when no highlight is shadowed).
				DrawProjectedSpecularPass(RI, Callback, *M.SpecularLights, 1);
				if (Info->UnshadowedSpecularLights || M.Environment)
				{
					WriteMask(0);
					Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
					Cache.CacheRenderState(CRS_ColorWriteEnable, 7);
				}
			}
			if (M.SpecularLights && Info && Info->UnshadowedSpecularLights)
			{
				DrawProjectedSpecularPass(RI, Callback, *M.SpecularLights, 0);
				DrawSpecularLightsPass(RI, Callback, *M.SpecularLights);
			}
			if (M.Environment) DrawEnvironmentPassSM1(RI, Callback, *M.Environment);
			Cache.CacheRenderState(CRS_ColorWriteEnable, 15);
		}
		if (!Drawn)
		{
			// Nothing lit the primitive: black, for its depth.
			Cache.SetVertexShader(Device->Programs.VertexA(VSA_Textured, Format), Declaration);
			Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
			Cache.BindPixelShader(Device->Programs.PixelA(PSA_FlatColour));
			const FLOAT Black[4] = { 0.f, 0.f, 0.f, 0.f };
			D->SetPixelShaderConstantF(0, Black, 1);
			Callback->Draw(RI);
		}
	}

	INT UploadPointLights(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, INT MaxLights, const FLevel1Material& M,
		FLevel1PointLights& Lights, const FLOAT ExtraColor[4], UBOOL WithBlockColor)
	{
		IDirect3DDevice9* D = RI->Device->Direct3DDevice;
		if (!Callback || !D) return 0;
		MaxLights = MaxLights < 1 ? 1 : MaxLights > 4 ? 4 : MaxLights;
		FLOAT Positions[5][4] = {}, Colours[6][4] = {};
		const FLOAT W = M.FacingOn ? M.FacingA + 1.f : 0.f;
		INT Taken = 0;
		const INT Num = Lights.Lights ? static_cast<INT>(Lights.Lights->size()) : 0;
		Lights.Drawn.resize(static_cast<size_t>(Num), 0);
		for (INT i = 0; i < Num && Taken < MaxLights; ++i)
		{
			const FSceneLight* L = (*Lights.Lights)[static_cast<size_t>(i)];
			FLOAT Falloff = 0.f;
			// A light without a radius has no falloff to upload: it counts as drawn.
			if (Lights.Drawn[static_cast<size_t>(i)] || !L || !LightFalloff(L->Radius, Falloff))
			{
				Lights.Drawn[static_cast<size_t>(i)] = 1;
				continue;
			}
			const FVector Local = RI->CurrentState.WorldToLocal.TransformFVector(L->Location);
			SetRow(Positions[Taken], Local.X, Local.Y, Local.Z, W);
			SetRow(Colours[Taken], L->Colour.X * M.Diffuse.X, L->Colour.Y * M.Diffuse.Y, L->Colour.Z * M.Diffuse.Z, Falloff);
			Lights.Drawn[static_cast<size_t>(i)] = 1;
			++Taken;
		}
		SetRow(Colours[MaxLights], ExtraColor[0], ExtraColor[1], ExtraColor[2], ExtraColor[3]);
		if (WithBlockColor) SetRow(Colours[MaxLights + 1], M.Diffuse.X, M.Diffuse.Y, M.Diffuse.Z, 0.f);
		const uint32_t Extra = WithBlockColor ? 1u : 0u;
		D->SetVertexShaderConstantF(20, &Positions[0][0], static_cast<uint32_t>(MaxLights) + Extra);
		D->SetPixelShaderConstantF(0, &Colours[0][0], static_cast<uint32_t>(MaxLights) + 1u + Extra);
		RI->DrawCallbackFacing(Callback, M.FacingA, M.FacingB);
		return Taken;
	}

	void DrawBasicMaterialLevel1(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, const FLevel1Material& M)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		if (!Callback || !D) return;
		FD3DStateCache& Cache = Device->StateCache;
		if (!M.BeyondFog) DrawLevel1Lighting(RI, Callback, M);
		DrawFogOverlayPass(RI, Callback);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 0);
		Cache.CacheRenderState(CRS_SrcBlend, D3DBLEND_ONE);
		Cache.CacheRenderState(CRS_DestBlend, D3DBLEND_ZERO);
		Cache.CacheRenderState(CRS_ZWriteEnable, 1);
	}
}
