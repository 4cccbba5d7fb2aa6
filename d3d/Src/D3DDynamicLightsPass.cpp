// The additive pass that adds a primitive's dynamic point lights over what its
// material pass drew: up to four lights in object space, the surface colour and
// the fog plane, through one of six vertex programs chosen by what lights it.
#include "d3d/D3DPassRules.h"

#include "d3d/D3DPrograms.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Scene/SceneLight.h"

#include <cmath>

using namespace d3d9;

namespace
{
	enum
	{
		// Rows c20 to c31 mirror the Registers array: 0-3 hold light positions with the falloff in
		// w, 4-7 the light colours, 8 and 9 the surface colours, 10 the fog plane, and 11 stays
		// zero. The layout is positional, so moving a row here means moving it in the vertex
		// programs too.
		VREG_Lights = 20,
		VREG_Count = 12,
		PREG_FogColour = 7,
		MaxLights = 4,
		ENGINETEX_FogLookup = 8,
		FORMAT_LevelGeometry = 0,
	};
	// Vertex rows by lighting mode 1-3: lit by the primitive's flag only, by its lights, by both.
	const INT LightRows[4] = { 0, VSA_VertexColoured, VSA_DynamicLights, VSA_DynamicLightsColoured };
	// Entry 0 is a filler in both tables, since mode 0 returns before either is indexed.
	const INT FogLightRows[4] = { 0, VSA_VertexColouredFog, VSA_DynamicLightsFog, VSA_DynamicLightsColouredFog };
}

namespace d3dpass
{
	UBOOL DynamicLightFalloff(FLOAT Radius, FLOAT& Out)
	{
		// The negated comparison also turns away NaN. Out is left unset on a 0 return, so it may
		// be read only after a 1.
		if (!(Radius > 0.0f) || !std::isfinite(Radius)) return 0;
		const FLOAT B = 100.0f / Radius;
		// A radius of 100 gives B = 1 and -1.5; a radius of 200 gives B = 0.5 and -0.875.
		Out = -(B * (2.0f - B / 2.0f));
		return 1;
	}

	void DrawDynamicLightsPass(FD3DRenderInterface* RI, FMaterialPassCallback* Callback, FLightPassParams& Params)
	{
		UD3DRenderDevice* Device = RI->Device;
		IDirect3DDevice9* D = Device->Direct3DDevice;
		if (!Callback || !D || Callback->PassKind == FORMAT_LevelGeometry) return;
		const INT Format = Callback->PassKind;
		const FD3DRenderState& S = RI->CurrentState;
		INT Mode = Params.ExtraLights ? 2 : 0;
		FLOAT Registers[VREG_Count][4] = {};

		const FPrimitiveLightInfo* Info = static_cast<const FPrimitiveLightInfo*>(Callback->PassData);
		if (Params.UseLightList && Info)
		{
			INT Uploaded = 0;
			for (const FSceneLight* Light : Info->ListC)
			{
				// Skipped lights take no slot: with five listed and the second null, the first,
				// third, fourth and fifth are sent.
				if (Uploaded == MaxLights) break;
				FLOAT Falloff;
				if (!Light || !DynamicLightFalloff(Light->Radius, Falloff)) continue;
				const FVector Local = S.WorldToLocal.TransformFVector(Light->Location);
				FLOAT* Place = Registers[Uploaded];
				Place[0] = Local.X;
				Place[1] = Local.Y;
				Place[2] = Local.Z;
				Place[3] = Falloff;
				FLOAT* Colour = Registers[MaxLights + Uploaded];
				Colour[0] = Light->Colour.X;
				Colour[1] = Light->Colour.Y;
				Colour[2] = Light->Colour.Z;
				++Uploaded;
			}
			if (Uploaded) Mode = 2;
		}
		// The flag turns mode 2 into 3 and mode 0 into 1. With neither flag nor lights the pass
		// ends here, before any device state is touched.
		if (Callback->SettingA)
			Mode = Mode == 2 ? 3 : 1;
		else if (Mode == 0)
			return;

		FD3DStateCache& Cache = Device->StateCache;
		const INT Row = Params.FogVariant ? FogLightRows[Mode] : LightRows[Mode];
		Cache.SetVertexShader(Device->Programs.VertexA(Row, Format), Device->Programs.Declaration(Format));
		if (Params.PixelShader == PSA_LitTranslucent)
			BindPassPixelShader(RI, PSA_LitTranslucent, PSB_LitTranslucent);
		else if (Params.PixelShader == PSA_LitTranslucentFog)
			BindPassPixelShader(RI, PSA_LitTranslucentFog, PSB_LitTranslucentFog);
		else
			Cache.BindPixelShader(Device->Programs.PixelA(Params.PixelShader));

		const FLOAT FogAmount = FogAlpha(S);
		FLOAT* Surface = Registers[8];
		for (INT i = 0; i < 3; ++i) Surface[i] = Params.Color[i] * Params.LightScale[i];
		Surface[3] = FogAmount;
		FLOAT* Plain = Registers[9];
		for (INT i = 0; i < 3; ++i) Plain[i] = Params.Color[i];
		Plain[3] = Params.Opacity;
		FogPlane(S, Registers[10]);

		if (Params.FogVariant)
		{
			const FLOAT Fog[4] = { S.FogColor.R / 255.0f, S.FogColor.G / 255.0f, S.FogColor.B / 255.0f, FogAmount };
			D->SetPixelShaderConstantF(PREG_FogColour, Fog, 1);
			BindEngineTexture(RI, 3, ENGINETEX_FogLookup);
		}
		// All twelve rows go up at once, so slots without a light arrive as zeros, not as values
		// from an earlier draw.
		D->SetVertexShaderConstantF(VREG_Lights, &Registers[0][0], VREG_Count);
		RI->DrawCallbackFacing(Callback, Params.FacingA, Params.FacingB);
		Cache.CacheRenderState(CRS_AlphaBlendEnable, 1);
		// Set only once the draw was issued; the early returns leave it as the caller had it.
		Params.Drawn = 1;
	}
}
