// The per-vertex lights of characters: up to four lights in object space with
// their colours scaled and their falloffs, and the facing value after them.
#include "d3d/D3DPassRules.h"

#include "d3d/D3DBasicPassRules.h"
#include "d3d/D3DRenderDevice.h"
#include "d3d/D3DRenderInterface.h"

#include "engine/Scene/SceneLight.h"

namespace d3dpass
{
	UBOOL UploadCharacterDiffuseLights(FD3DRenderInterface* RI, const FSceneLight* const* Lights, INT Count, FLOAT Value, const FPlane& Scale)
	{
		// Positions c20-c23, colours with their falloffs c24-c27, the facing value c28.
		FLOAT Block[9][4] = {};
		INT Taken = 0;
		for (INT i = 0; i < Count && Taken < 4; ++i)
		{
			const FSceneLight* L = Lights[i];
			FLOAT Falloff = 0.f;
			// A light without a radius has no falloff to upload.
			if (!L || !LightFalloff(L->Radius, Falloff)) continue;
			const FVector Local = RI->CurrentState.WorldToLocal.TransformFVector(L->Location);
			FLOAT* Place = Block[Taken];
			Place[0] = Local.X;
			Place[1] = Local.Y;
			Place[2] = Local.Z;
			FLOAT* Colour = Block[4 + Taken];
			Colour[0] = L->Colour.X * Scale.X;
			Colour[1] = L->Colour.Y * Scale.Y;
			Colour[2] = L->Colour.Z * Scale.Z;
			Colour[3] = Falloff;
			++Taken;
		}
		if (!Taken) return 0;
		Block[8][0] = Block[8][1] = Block[8][2] = Value;
		Block[8][3] = 5.f;
		RI->Device->Direct3DDevice->SetVertexShaderConstantF(20, &Block[0][0], 9);
		return 1;
	}

	UBOOL UploadCharacterSpecularLights(FD3DRenderInterface* RI, const FSceneLight* const* Lights, INT Count, const FPlane& Scale)
	{
		// Positions c126-c129, specular colours with their falloffs c130-c133. The first four lights
		// are taken whether or not the diffuse lights drew them; one without a radius stays black.
		FLOAT Block[8][4] = {};
		INT Taken = 0;
		for (INT i = 0; i < Count && Taken < 4; ++i)
		{
			const FSceneLight* L = Lights[i];
			if (!L) continue;
			const FVector Local = RI->CurrentState.WorldToLocal.TransformFVector(L->Location);
			FLOAT* Place = Block[Taken];
			Place[0] = Local.X;
			Place[1] = Local.Y;
			Place[2] = Local.Z;
			FLOAT Falloff = 0.f;
			if (CharacterSpecularFalloff(L->Radius, Falloff))
			{
				FLOAT* Colour = Block[4 + Taken];
				Colour[0] = 4.f * L->SecondColour.X * Scale.X;
				Colour[1] = 4.f * L->SecondColour.Y * Scale.Y;
				Colour[2] = 4.f * L->SecondColour.Z * Scale.Z;
				Colour[3] = Falloff;
			}
			++Taken;
		}
		if (!Taken) return 0;
		RI->Device->Direct3DDevice->SetVertexShaderConstantF(126, &Block[0][0], 8);
		return 1;
	}
}
