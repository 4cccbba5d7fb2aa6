#pragma once
// Draws the UI's quads through the game's interface material: a run of quads
// becomes the render interface's quad list, and the one shared interface
// material, set to the run's texture, transform, pivot, blend and clamp,
// draws it.
#include "ui/Engine/GuiQuad.h"

class FRenderInterface;
class UCanvas;
class UGHX_gui_material;

namespace tarsk {

class GuiMaterialQuadSink : public QuadSink {
public:
	// The interface the quads go to, and the canvas whose waiting tiles go first (none: no canvas).
	void SetTarget(FRenderInterface* ri, UCanvas* canvas)
	{
		ri_ = ri;
		canvas_ = canvas;
	}
	void DrawQuads(const GuiMaterial& material, const V2_quad* quads, int count) override;

	// The shared interface material, made on first use and kept for the program's life.
	static UGHX_gui_material* SharedMaterial();

private:
	FRenderInterface* ri_ = nullptr;
	UCanvas* canvas_ = nullptr;
};

} // namespace tarsk
