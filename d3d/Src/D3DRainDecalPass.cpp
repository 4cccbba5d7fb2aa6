// A surface's rain decals: the live ones of the game's list, newest first, at
// most twenty, drawn four to a draw through the one shared rain material.
// Decals beyond the newest four are told to fade out, so a surface under
// heavy rain settles on its four latest marks instead of piling up.
#include "d3d/D3DRenderInterface.h"

#include "d3d/D3DRenderDevice.h"

#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/MeshBuiltinMaterials.h"
#include "engine/Render/RainDecals.h"
#include "engine/Scene/SceneLight.h"
#include "engine/Session/UnEngine.h"

using namespace d3d9;

namespace
{
	enum { VREG_DecalRows = 20, NumKept = FRainDecalPlaces::NUM };

	struct FCollected
	{
		FRainDecal* Decal;
		const FRainDecalMark* Mark;
	};
}

void FD3DRenderInterface::DrawRainDecals(FRainDecalOwner* Owner, FMaterialPassCallback* Callback, FRainDecal* FirstDecal, UMaterial* SurfaceMaterial)
{
	IDirect3DDevice9* D = Device ? Device->Direct3DDevice : nullptr;
	if (PassMode != 0 || !Owner || !Callback || !FirstDecal || !D) return;
	const FPrimitiveLightInfo* Lights = static_cast<const FPrimitiveLightInfo*>(Callback->PassData);
	if (Lights && Lights->SkipRainDecals) return;

	const DOUBLE Now = appFrameSeconds();
	const FRainDecalRing Ring = Owner->GetRainDecalRing();
	const BYTE Key = SurfaceMaterial ? SurfaceMaterial->GetRainDecalKey() : 0;

	FCollected Collected[RAINDECAL_MaxDrawn];
	INT Count = 0;
	// A ring whose links close on themselves would otherwise keep the walk going
	// when none of its decals can be drawn; no list is longer than the ring.
	INT Steps = Ring.Count > 0 ? Ring.Count : 1;
	for (FRainDecal* Decal = FirstDecal; Decal && Now < Decal->Expiry && Steps-- > 0;)
	{
		// A decal of an unknown kind or with no extent is passed over; the decals after it still draw.
		if (const FRainDecalMark* Mark = appRainDecalMarkOf(*Owner, *Decal, Key))
		{
			Collected[Count++] = { Decal, Mark };
			if (Count == RAINDECAL_MaxDrawn)
			{
				Decal->Link = 0;
				break;
			}
		}
		Decal = appFollowRainDecalLink(Ring, Decal->Link);
	}
	if (Count == 0) return;

	UGHX_rain_material* Material = appRainDecalMaterial();
	if (!Material) return;
	FRainDecalPlaces& Places = Material->DecalPlaces;
	Places.Bits = static_cast<BYTE>((Places.Bits & ~0x07) | ((SurfaceMaterial && SurfaceMaterial->GetRainDecalFlag()) ? 0x04 : 0));

	// The odd group goes first so that the last draw always holds the newest four.
	INT Next = Count - 1;
	INT GroupSize = Count % NumKept ? Count % NumKept : NumKept;
	while (Next >= 0)
	{
		FLOAT Rows[NumKept][3][4] = {};
		for (INT Place = 0; Place < NumKept; ++Place)
		{
			if (Place >= GroupSize)
			{
				Places.Value[Place] = 0.f;
				Places.Fade[Place] = 0.f;
				Places.Flags[Place] = 0;
				continue;
			}
			const INT Index = Next - Place;
			FRainDecal& Decal = *Collected[Index].Decal;
			if (Count > NumKept && Index >= NumKept && Now < Decal.FadeStart)
			{
				Decal.FadeStart = Now;
				Decal.Expiry = Now + RAINDECAL_FadeSeconds;
			}
			appRainDecalVertexRows(Decal, *Collected[Index].Mark, Rows[Place]);
			Places.Value[Place] = Collected[Index].Mark->Value;
			Places.Fade[Place] = appRainDecalFade(Decal, Now);
			Places.Flags[Place] = Decal.Flags;
		}
		D->SetVertexShaderConstantF(VREG_DecalRows, &Rows[0][0][0], 3 * GroupSize);
		Material->SetOnRenderInterface(this, Callback);
		Next -= GroupSize;
		GroupSize = NumKept;
	}
}
