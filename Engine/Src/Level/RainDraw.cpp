// A rain volume's drawing: its sheets in one draw through the preset's material.
#include "engine/Level/RainVolume.h"

#include "engine/Render/Material.h"
#include "engine/Render/MaterialPassCallback.h"
#include "engine/Render/RenderInterface.h"

namespace
{
	// Views that show the rain's outlines only (the outlines themselves are discarded).
	UBOOL IsOutlineView(INT ViewMode) { return ViewMode == 1 || (ViewMode >= 13 && ViewMode <= 15); }
	constexpr INT OverdrawView = 39;
}

void AERainVolume::RenderRain(FRenderInterface* RI, const FVector& ViewOrigin, const FVector& Forward, INT ViewMode, UBOOL HitTesting)
{
	// The world matrix and cull mode set here belong to the pushed state, so the exits after the
	// push pop it before leaving.
	if (!RI) return;
	RI->PushState();
	RI->SetCullMode(2);
	const FRainPreset* Preset = CurrentPreset();
	// A missing preset does not stop here. It goes on to BuildRainSheets, which returns 0 for it,
	// so nothing is drawn.
	if (IsOutlineView(ViewMode) || (Preset && !Preset->Material))
	{
		RI->SetTransform(TT_World, GetLocalToWorldMatrix(), 1.f, 1.f);
		RI->PopState();
		return;
	}
	// The sheets depend on the view, so they are rebuilt just before the draw that reads them.
	if (GetRainPrimitive() && !HitTesting && BuildRainSheets(ViewOrigin, Forward, RI->PassMode) > 0) DrawRainSheets(RI, ViewMode);
	RI->PopState();
}

void AERainVolume::DrawRainSheets(FRenderInterface* RI, INT ViewMode)
{
	const FRainPreset* Preset = CurrentPreset();
	if (!RI || !Primitive || !Preset || Primitive->Vertices.Vertices.Num() < 3) return;
	const INT First = RI->SetDynamicStream(&Primitive->Vertices, nullptr, 0);
	// The matrix has no scale because BuildRainSheets has already scaled the box. With scale here,
	// the volume's DrawScale would count twice.
	RI->SetTransform(TT_World, FMatrix::MakeRotation(Rotation) * FMatrix::MakeTranslation(Location.X, Location.Y, Location.Z), 1.f, 1.f);
	// A plain sheet has 6 vertices and gives 2 triangles, a slanted one can have 9 and gives 3.
	FDrawPrimitiveCallback Callback(PT_TriangleList, First, Primitive->Vertices.Vertices.Num() / 3);
	// Sheets are seen from both sides.
	Callback.CullMode = 0;
	UMaterial* M = Cast<UMaterial>(Preset->Material);
	if (ViewMode == OverdrawView)
		RI->DrawCallbackOverdraw(&Callback);
	else if (!M || !M->IsRenderable())
		RI->RenderBasicMaterialPass(&Callback, nullptr);
	else
	{
		// The conditional spans both comparisons: outside pass mode 11 either match is enough.
		const UBOOL InPass = RI->PassMode == 11 ? M->RenderFlag6() : M->RenderFlag4() == (RI->DrawPass == 2) || M->RenderFlag5() == (RI->DrawPass == 1);
		if (InPass && (M->RenderFlag7() || RI->RenderMode == 0)) M->SetOnRenderInterface(RI, &Callback);
	}
}
